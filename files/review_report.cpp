#include "files/review_report.h"

#include <algorithm>

#include "acquisition/reading_line.h"
#include "app/app_state.h"
#include "app/palette.h"
#include "display/gauge_geometry.h"

namespace {

struct Point {
  double time = 0;
  bool valid = false;  // a number; an error frame or a missing reading is not
  double reading = 0;
};

QList<Point> PointsOf(const QStringList& lines) {
  QList<Point> points;
  points.reserve(lines.size());
  for (const QString& line : lines) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) continue;
    Point point;
    point.time = parsed.time;
    point.valid = IsPlainNumber(parsed.readingText);
    if (point.valid) point.reading = ReadingValue(parsed.readingText);
    points.append(point);
  }
  return points;
}

int ZoneOf(double reading, double fuelFactor) {
  switch (NeedleColorNumber(reading, fuelFactor)) {
    case kLightRed:
      return kZoneLean;
    case kYellow:
      return kZoneMiddle;
    default:
      return kZoneRich;
  }
}

}  // namespace

ReportFigures ReportFiguresFor(const QStringList& readingLines, double fuelFactor) {
  ReportFigures figures;
  const QList<Point> points = PointsOf(readingLines);
  if (!points.isEmpty()) {
    figures.firstTime = points.first().time;
    figures.lastTime = points.last().time;
  }
  double sum = 0;
  std::array<double, kZoneCount> seconds = {};
  std::array<double, kZoneCount> counts = {};
  for (qsizetype i = 0; i < points.size(); ++i) {
    const Point& point = points[i];
    if (!point.valid) continue;
    if (figures.readings == 0) {
      figures.minimum = figures.maximum = point.reading;
    } else {
      figures.minimum = std::min(figures.minimum, point.reading);
      figures.maximum = std::max(figures.maximum, point.reading);
    }
    ++figures.readings;
    sum += point.reading;
    const int zone = ZoneOf(point.reading, fuelFactor);
    counts[zone] += 1;
    // A time that goes backwards (a recording spliced by hand) adds nothing.
    if (i + 1 < points.size()) seconds[zone] += std::max(0.0, points[i + 1].time - point.time);
  }
  if (figures.readings == 0) return figures;
  figures.mean = sum / figures.readings;
  double total = seconds[0] + seconds[1] + seconds[2];
  const std::array<double, kZoneCount>& weights = total > 0 ? seconds : counts;
  if (total <= 0) total = figures.readings;
  for (int zone = 0; zone < kZoneCount; ++zone) figures.share[zone] = weights[zone] / total;
  return figures;
}
