#include "display/gauge_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "base/palette.h"

namespace {
// The dial has always been laid out with pi to four decimals; labels and ticks
// sit where that puts them.
constexpr double kPi = 3.1416;
constexpr double kFullTurn = 6.283;
constexpr double kMinimumSideTwips = 100;
// Zone limits for gasoline; other fuels scale them by their factor.
constexpr double kLeanLimit = 15.99;
constexpr double kRichLimit = 13.74;
}  // namespace

GaugeUserScale GaugeCoordinates(double widthTwips, double heightTwips) {
  const double w = std::max(widthTwips, kMinimumSideTwips);
  const double h = std::max(heightTwips, kMinimumSideTwips);
  GaugeUserScale scale;
  if (w > h) {
    scale.height = 2;
    scale.top = -1;
    scale.width = 2 * w / h;
    scale.left = -scale.width / 2;
  } else {
    scale.width = 2;
    scale.left = -1;
    scale.height = 2 * h / w;
    scale.top = -scale.height / 2;
  }
  return scale;
}

GaugeScale GaugeScaleFor(double scaleMin, double scaleMax) {
  GaugeScale scale;
  scale.gaugeMin = static_cast<float>(scaleMin);
  scale.gaugeMax = static_cast<float>(scaleMax);
  const float range = scale.gaugeMax - scale.gaugeMin;
  // Two thirds of the range is 180 degrees; the top of the dial is five sixths
  // of the range above the low end's angle, which gives the 3 o'clock zero.
  scale.radiansPerUnit = kPi / ((4.0 / 6.0) * range);
  scale.zeroAngleOffset = (5.0 / 6.0) * range;
  return scale;
}

namespace {
float LabelStep(const GaugeScale& scale) { return (scale.gaugeMax - scale.gaugeMin) / 6; }
}  // namespace

QString GaugeLabelFormat(const GaugeScale& scale) {
  return LabelStep(scale) == 6.0f ? QStringLiteral("###") : QStringLiteral("##.0");
}

float GaugeLabelValue(const GaugeScale& scale, int i) {
  const float step = LabelStep(scale);
  const float mid = (scale.gaugeMin + scale.gaugeMax) / 2;
  if (i < 4) return scale.gaugeMin + static_cast<float>(3 - i) * step;
  return mid + static_cast<float>(8 - i) * step;
}

QString GaugeLabelText(const GaugeScale& scale, int i) {
  if (i == kHiddenGaugeLabel) return QString();
  return FormatByPicture(GaugeLabelValue(scale, i), GaugeLabelFormat(scale));
}

QPointF GaugeLabelTopLeft(int i, double labelWidth, double labelHeight) {
  const double a = (i / 8.0) * 2 * kPi;
  double left = -kGaugeLabelRadius * std::sin(a) - labelWidth / 2;
  if (i == 6) left -= kGaugeSideLabelInset;
  if (i == 2) left += kGaugeSideLabelInset;
  const double top = -kGaugeLabelRadius * std::cos(a) - labelHeight / 2;
  return QPointF(left, top);
}

QList<GaugeTick> GaugeTicks() {
  QList<GaugeTick> ticks;
  ticks.reserve(kGaugeTickCount);
  // 32 places round the dial; 13..19 fall in the gap at the bottom.
  for (int i = 0; i < 32; ++i) {
    if (i >= 13 && i <= 19) continue;
    const double c = (i / 32.0) * 2 * kPi;
    const double inner = i % 2 == 0 ? 0.8 : 0.85;
    ticks.append({QPointF(inner * std::sin(c), -inner * std::cos(c)),
                  QPointF(kGaugeRingRadius * std::sin(c), -kGaugeRingRadius * std::cos(c))});
  }
  // Listed from the lower left clockwise: 20..31, then 0..12.
  std::rotate(ticks.begin(), ticks.begin() + 13, ticks.end());
  return ticks;
}

float NeedleAngle(const GaugeScale& scale, float reading) {
  const float range = scale.gaugeMax - scale.gaugeMin;
  float offset = reading - scale.gaugeMin;
  if (offset < 0)
    offset = 0;
  else if (offset > range)
    offset = range;
  double theta = scale.radiansPerUnit * (scale.zeroAngleOffset - offset);
  // Past 3 o'clock the angle would go negative; a full turn keeps it in 0..2 pi.
  if (offset >= scale.zeroAngleOffset) theta += kFullTurn;
  return static_cast<float>(theta);
}

QPointF NeedleEnd(float angle) {
  const double theta = angle;
  return QPointF(kGaugeNeedleLength * std::cos(theta), -kGaugeNeedleLength * std::sin(theta));
}

int NeedleColorNumber(double reading, double fuelFactor) {
  const NeedleZoneLimits zones = NeedleZonesFor(fuelFactor);
  if (reading > zones.lean) return kLightRed;
  if (reading > zones.rich) return kYellow;
  return kLightGreen;
}

NeedleZoneLimits NeedleZonesFor(double fuelFactor) {
  return {kRichLimit * fuelFactor, kLeanLimit * fuelFactor};
}
