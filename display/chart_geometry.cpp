#include "display/chart_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace {
constexpr qint16 kFallbackSectionSeconds = 15;
constexpr float kFirstGridX = 0.1f;
// 4.9, not 5: the divisions have always been drawn this way, and the users'
// printed charts line up with it.
constexpr float kGridStep = 4.9f;
constexpr double kGridRightMargin = 0.5;
constexpr double kSlotFractions[kSectionCount] = {0.0, 0.333, 0.666};
constexpr double kSectionFraction = 0.333;
}  // namespace

float NormaliseReading(double reading, double scaleMin, double scaleMax, double scaleFactor) {
  if (reading <= scaleMin) return 0.0f;
  if (reading > scaleMax) return 1.0f;
  return static_cast<float>((reading - scaleMin) * scaleFactor);
}

qint16 SectionSecondsForLayout(qint16 stripChartSeconds) {
  if (stripChartSeconds < 1 || stripChartSeconds > kMaxSectionSeconds)
    return kFallbackSectionSeconds;
  return stripChartSeconds;
}

QList<float> GridLinePositions(qint16 stripChartSeconds) {
  QList<float> positions;
  const double limit = stripChartSeconds - kGridRightMargin;
  // The running sum stays single precision on purpose: at 1500-second
  // sections it passes 1499.5 just before the exact sum would reach it.
  for (float x = kFirstGridX; static_cast<double>(x) <= limit; x += kGridStep) positions.append(x);
  return positions;
}

int TracePenWidth(qint16 lineThickness) {
  switch (lineThickness) {
    case 1:
      return 2;
    case 2:
      return 4;
    default:
      return 1;
  }
}

QString ScaleText(double value) { return PlainNumberText(static_cast<float>(value)); }

int NextSection(int section) { return (section + 1) % kSectionCount; }

std::array<int, kSectionCount> SectionSlotsAfterChange(int newestSection) {
  std::array<int, kSectionCount> slotOf{};
  // From the right: the newest, then the ones before it; the oldest ends on
  // the left, next to be reused.
  int section = newestSection % kSectionCount;
  for (int slot = kSectionCount - 1; slot >= 0; --slot) {
    slotOf[section] = slot;
    section = (section + kSectionCount - 1) % kSectionCount;
  }
  return slotOf;
}

int SectionForTime(double t, const float sectionStartTimes[kSectionCount]) {
  for (int i = 0; i < kSectionCount; ++i) {
    const double start = sectionStartTimes[i];
    const double next = sectionStartTimes[NextSection(i)];
    if (t > start && (next < start || next == 0 || t <= next)) return i;
  }
  return 0;
}

qint64 TimelineSectionOf(double seconds, qint16 sectionSeconds) {
  // Beyond 2^53 seconds a section number is no longer exact; such a time is
  // no reading's anyway (an imported row at 1.7e15 s still gets a section).
  constexpr double kLastSection = 9007199254740992.0;
  if (sectionSeconds <= 0 || !(seconds > sectionSeconds)) return 0;
  const double section = std::ceil(seconds / sectionSeconds) - 1;
  return static_cast<qint64>(std::min(section, kLastSection));
}

qint64 FirstShownSectionAfter(const QList<double>& times, qint16 sectionSeconds) {
  qint64 drawn = 0;
  qint64 laidOut = 0;
  for (const double t : times) {
    const qint64 section = std::max(drawn, TimelineSectionOf(t, sectionSeconds));
    if (section - drawn >= kSectionCount) laidOut = section;
    drawn = section;
  }
  return std::max(laidOut, drawn - (kSectionCount - 1));
}

int SlotLeftPixels(int slot, int frameWidth) {
  return static_cast<int>(std::lround(kSlotFractions[slot % kSectionCount] * frameWidth));
}

int SectionWidthPixels(int frameWidth) {
  return static_cast<int>(std::lround(kSectionFraction * frameWidth));
}

QString ShowingLastText(double shownSeconds, double recordingSeconds) {
  const auto text = [](double seconds, int decimals) {
    return QString::number(seconds, 'f', decimals);
  };
  int decimals = 0;
  if (std::round(shownSeconds) == std::round(recordingSeconds)) decimals = 1;
  return QStringLiteral("showing the last %1 s of %2 s")
      .arg(text(shownSeconds, decimals), text(recordingSeconds, decimals));
}

SectionTimeAnswer ParseSectionTimeAnswer(const QString& answer) {
  SectionTimeAnswer result;
  if (answer.isEmpty()) return result;
  result.given = true;
  const double value = NumericValue(answer);
  if (!(value >= kMinSectionSeconds && value <= kMaxSectionSeconds)) return result;
  result.seconds = static_cast<qint16>(RoundHalfEven(value));
  return result;
}
