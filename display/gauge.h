#pragma once
// The dial gauge, `Picture5(0)`: a picture box holding the dial face (its
// ticks) in a retained image, the dial numbers (`Label10`), the digital
// readout (`Label11(0)`), the ring (`Shape5`) drawn into the face, and the
// needle (`Line1`), which is painted over the face at every paint so moving
// the needle never draws the face again.

#include <QColor>

#include "display/gauge_geometry.h"
#include "display/picture_box.h"

class QLabel;

// The needle, in the gauge's user coordinates (twips until the first redraw).
struct LineControl {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  QColor color;
  int width = 1;
};

// The ring, in the gauge's user coordinates.
struct ShapeControl {
  double left = 0, top = 0, width = 0, height = 0;
  QColor borderColor;
  int borderWidth = 1;
};

class Gauge : public PictureBox {
  Q_OBJECT
 public:
  // Placed at `place` in its parent, in pixels.
  Gauge(const QRect& place, QWidget* parent);

  QLabel* Number(int i) const { return numbers_[i]; }  // `Label10(i)`
  QLabel* Readout() const { return readout_; }         // `Label11(0)`
  LineControl& Needle() { return needle_; }            // `Line1(0)`
  ShapeControl& Ring() { return ring_; }               // `Shape5(0)`
  // The mapping of readings to needle angles since the last Redraw.
  const GaugeScale& Scale() const { return scale_; }

  // Draws the face for the range scaleMin .. scaleMax: ticks, numbers, ring,
  // and the readout placed and cleared. The needle keeps its place.
  void Redraw(double scaleMin, double scaleMax);
  // Points the needle at `reading` and colours needle and readout by how rich
  // or lean it is for the fuel's factor (1 for gasoline).
  void ShowReading(float reading, double fuelFactor);

 private:
  QLabel* numbers_[kGaugeLabelCount] = {};
  QLabel* readout_ = nullptr;
  LineControl needle_;
  ShapeControl ring_;
  GaugeScale scale_;
  // False until the first Redraw: the needle and ring are still held in the
  // twips they were designed in.
  bool inGaugeUnits_ = false;
};
