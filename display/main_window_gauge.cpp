// The dial gauge in Picture5(0): RedrawGauge draws the face (ticks) into the
// picture's retained image and places the labels, ring and needle; the needle
// and ring are painted over the image at every paint, so DrawGaugeNeedle only
// moves the needle's end and colours it, and never draws the face again.
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/paths.h"
#include "display/fuel_settings.h"
#include "display/gauge_geometry.h"
#include "display/picture_box.h"

namespace {

constexpr double kLabelPoints = 12;
// The widest dial number the ranges give ("20.0"), with a little air round it.
const QString kWidestLabel = QStringLiteral("88.0");
constexpr int kLabelPaddingPixels = 4;
// Set on the gauge picture once its needle and ring are held in gauge units
// rather than the twips they were designed in.
constexpr char kInGaugeUnits[] = "aflogGaugeUnits";
// The readout was designed 1695 twips wide, which holds "16.2" but not an
// RQ-M9 reading like "14.70" in its 44-point font; it is widened round its
// designed centre when the widest reading would not fit.
constexpr int kReadoutDesignWidthTwips = 1695;
const QString kWidestReading = QStringLiteral("88.88");

void SetTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

// The needle's pixels, widened by its pen, for repainting only what it covers.
QRect NeedleRect(const PictureBox& picture, const LineControl& needle) {
  const int margin = needle.width + 2;
  return QRectF(picture.ToPixels(needle.x1, needle.y1), picture.ToPixels(needle.x2, needle.y2))
      .normalized()
      .toAlignedRect()
      .adjusted(-margin, -margin, margin, margin);
}

void PaintRingAndNeedle(QPainter& painter, const PictureBox& picture, const ShapeControl& ring,
                        const LineControl& needle) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ring.borderColor, ring.borderWidth));
  painter.drawEllipse(QRectF(picture.ToPixels(ring.left, ring.top),
                             picture.ToPixels(ring.left + ring.width, ring.top + ring.height)));
  painter.setPen(QPen(needle.color, needle.width, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(picture.ToPixels(needle.x1, needle.y1), picture.ToPixels(needle.x2, needle.y2));
}

}  // namespace

void MainWindow::RedrawGauge(QWidget* frmIn, qint16 WhichOne) {
  // This program has one gauge, number 0, on the main window.
  if (WhichOne != 0) return;
  MainWindow* form = qobject_cast<MainWindow*>(frmIn);
  if (!form) form = this;
  PictureBox* picture = form->Picture5[WhichOne];
  LineControl& needle = Line1[WhichOne];

  picture->Cls();
  GaugeScale& gauge = st.gaugeScales[WhichOne];
  gauge = GaugeScaleFor(st.scaleMin, st.scaleMax);
  Label11[0]->clear();

  // Until the first redraw the needle's moving end is where it was designed,
  // in twips; it keeps that place on screen in the new units.
  const bool designUnits = !picture->property(kInGaugeUnits).toBool();
  const QPointF designEnd(TwipsToPixels(needle.x2), TwipsToPixels(needle.y2));

  const GaugeUserScale units =
      GaugeCoordinates(PixelsToTwips(picture->width()), PixelsToTwips(picture->height()));
  picture->SetScale(units.left, units.top, units.width, units.height);
  needle.x1 = 0;
  needle.y1 = 0;
  if (designUnits) {
    const QPointF end = picture->ToUser(designEnd);
    needle.x2 = end.x();
    needle.y2 = end.y();
  }

  QLabel* readout = form->Label11[WhichOne];
  // Transparent, so the needle shows through round the digits.
  readout->setAutoFillBackground(false);
  const QPoint readoutPlace = picture->ToPixels(kGaugeReadoutLeft, kGaugeReadoutTop).toPoint();
  const int designWidth = TwipsToPixels(kReadoutDesignWidthTwips);
  const int readoutWidth =
      std::max(designWidth, readout->fontMetrics().horizontalAdvance(kWidestReading) + 2);
  readout->setGeometry(readoutPlace.x() - (readoutWidth - designWidth) / 2, readoutPlace.y(),
                       readoutWidth, readout->height());

  QFont labelFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  labelFont.setStyleHint(QFont::SansSerif);
  labelFont.setPointSizeF(kLabelPoints);
  labelFont.setBold(true);
  const QFontMetrics metrics(labelFont);
  // Every dial number gets the same box, sized for the widest one in this font.
  const QSize labelSize(metrics.horizontalAdvance(kWidestLabel) + kLabelPaddingPixels,
                        metrics.height() + kLabelPaddingPixels / 2);
  const QPointF labelUnits = picture->ToUser(QPointF(labelSize.width(), labelSize.height())) -
                             picture->ToUser(QPointF(0, 0));
  for (int i = 0; i < kGaugeLabelCount; ++i) {
    QLabel* label = form->Label10[kGaugeLabelCount * WhichOne + i];
    label->setAutoFillBackground(false);
    label->setFont(labelFont);
    SetTextColor(label, PaletteColor(kBrightWhite));
    label->resize(labelSize);
    const QPointF topLeft = GaugeLabelTopLeft(i, labelUnits.x(), labelUnits.y());
    label->move(picture->ToPixels(topLeft.x(), topLeft.y()).toPoint());
    label->setAlignment(Qt::AlignCenter);
    label->setText(GaugeLabelText(gauge, i));
    label->setVisible(i != kHiddenGaugeLabel);
  }

  ShapeControl& ring = form->Shape5[WhichOne];
  ring.width = 2 * kGaugeRingRadius;
  ring.height = 2 * kGaugeRingRadius;
  ring.top = -kGaugeRingRadius;
  ring.left = -kGaugeRingRadius;

  for (const GaugeTick& tick : GaugeTicks())
    picture->DrawLine(tick.inner.x(), tick.inner.y(), tick.outer.x(), tick.outer.y(),
                      PaletteColor(kBrightWhite), 1);

  picture->SetOverlay([picture, &ring, &needle](QPainter& painter) {
    PaintRingAndNeedle(painter, *picture, ring, needle);
  });
  picture->setProperty(kInGaugeUnits, true);
  picture->update();
}

void MainWindow::DrawGaugeNeedle(qint16 WhichOne, float GaugeReading) {
  if (WhichOne != 0) return;
  PictureBox* picture = Picture5[WhichOne];
  LineControl& needle = Line1[WhichOne];
  const GaugeScale& gauge = st.gaugeScales[WhichOne];
  const QRect before = NeedleRect(*picture, needle);

  needle.color =
      PaletteColor(NeedleColorNumber(GaugeReading, st.fuelFactors[KnownFuel(st.fuelType)]));
  SetTextColor(Label11[0], needle.color);

  const QPointF end = NeedleEnd(NeedleAngle(gauge, GaugeReading));
  needle.x2 = end.x();
  needle.y2 = end.y();
  // Only the strip the needle left and the one it now covers are painted again.
  picture->update(before.united(NeedleRect(*picture, needle)));
}
