#pragma once
// Where everything on the dial gauge goes, in the gauge's own user coordinates:
// (0, 0) is the centre, x grows to the right, y downwards, and the shorter side
// of the picture runs from -1 to 1. The dial sweeps 270 degrees over the scale:
// 45 degrees per label step (a sixth of the range), 11.25 per tick (a 24th),
// with the gap at the bottom. No widgets here; the Gauge puts the results on
// its picture and labels.

#include <QList>
#include <QPointF>
#include <QString>

// How the dial gauge maps a reading to its needle angle.
struct GaugeScale {
  float gaugeMin = 0;
  float gaugeMax = 0;
  double radiansPerUnit = 0;   // 3.1416 / ((4/6) * (gaugeMax - gaugeMin))
  double zeroAngleOffset = 0;  // (5/6) * (gaugeMax - gaugeMin)
};

constexpr int kGaugeLabelCount = 8;
// The label at the bottom of the dial sits in the gap and is never shown.
constexpr int kHiddenGaugeLabel = 4;
constexpr double kGaugeLabelRadius = 0.7;
// The labels at 9 and 3 o'clock sit this much nearer the centre, clear of the ticks.
constexpr double kGaugeSideLabelInset = 0.08;
constexpr double kGaugeRingRadius = 0.9;
constexpr double kGaugeNeedleLength = 0.8;
// Top-left corner of the digital readout; its size stays as designed.
constexpr double kGaugeReadoutLeft = -0.36;
constexpr double kGaugeReadoutTop = -0.15;
constexpr int kGaugeTickCount = 25;

// A picture box's user coordinate system: left and top edges, width and height.
struct GaugeUserScale {
  double left = 0, top = 0, width = 0, height = 0;
};
// The coordinates for a picture of the given outer size in twips: the shorter
// side runs -1..1 and the longer one keeps the aspect. A side of at most 100
// twips counts as 100, so a collapsed picture still gets a usable scale.
GaugeUserScale GaugeCoordinates(double widthTwips, double heightTwips);

// The needle mapping for the range scaleMin .. scaleMax (held in single precision).
GaugeScale GaugeScaleFor(double scaleMin, double scaleMax);

// "###" when a label step is exactly 6, "##.0" otherwise.
QString GaugeLabelFormat(const GaugeScale& scale);
// Label i (0 at the top, then counter-clockwise): 0 the middle of the range,
// 3 the low end at the lower left, 5 the high end at the lower right.
float GaugeLabelValue(const GaugeScale& scale, int i);
// The caption of label i; empty for the hidden bottom label.
QString GaugeLabelText(const GaugeScale& scale, int i);
// Top-left corner of label i, for labels `labelWidth` x `labelHeight` in user units.
QPointF GaugeLabelTopLeft(int i, double labelWidth, double labelHeight);

struct GaugeTick {
  QPointF inner;
  QPointF outer;
};
// The 25 ticks, from the lower left clockwise over the top to the lower right;
// every second one, starting with the first, is longer (13 in all).
QList<GaugeTick> GaugeTicks();

// The needle's angle in radians, counter-clockwise from 3 o'clock, held in
// single precision. Readings outside the range stop at the nearer end.
float NeedleAngle(const GaugeScale& scale, float reading);
// The needle's moving end for an angle; the fixed end is the centre.
QPointF NeedleEnd(float angle);
// The palette number of needle and readout: light green up to and including
// 13.74 x fuelFactor, yellow up to and including 15.99 x fuelFactor, light red above.
int NeedleColorNumber(double reading, double fuelFactor);
// The two limits behind those colours for a fuel factor: green up to and
// including `rich`, yellow up to and including `lean`, light red above.
struct NeedleZoneLimits {
  double rich = 0;
  double lean = 0;
};
NeedleZoneLimits NeedleZonesFor(double fuelFactor);
