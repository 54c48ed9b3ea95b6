// The dial gauge's entry points on the window; the Gauge draws the face and
// moves the needle.
#include "base/fuel_settings.h"
#include "display/gauge.h"
#include "window/main_window.h"

void MainWindow::RedrawGauge(QWidget* frmIn, qint16 WhichOne) {
  // This program has one gauge, number 0, on the main window.
  if (WhichOne != 0) return;
  MainWindow* form = qobject_cast<MainWindow*>(frmIn);
  if (!form) form = this;
  form->gauge_->Redraw(st.scaleMin, st.scaleMax);
}

void MainWindow::DrawGaugeNeedle(qint16 WhichOne, float GaugeReading) {
  if (WhichOne != 0) return;
  gauge_->ShowReading(GaugeReading, st.fuelFactors[KnownFuel(st.fuelType)]);
}
