/*
 * Works out the review report's figures from reading lines. PointsOf parses each replot line into
 * a time and, when the reading is a plain number, its text and value. ReportFiguresFor then walks
 * the points once. Each reading holds until the next row, so the step to that row goes to the
 * reading's gauge zone, unless IsReportGap marks the step as time without readings. Minimum,
 * maximum, mean and decimals come only from the numeric readings.
 */
#include "files/review_report.h"

#include <algorithm>

#include "base/app_state.h"
#include "base/palette.h"
#include "base/reading_line.h"
#include "display/gauge_geometry.h"

namespace {

struct Point {
  double time = 0;
  bool valid = false;  // a number; an error frame or a missing reading is not
  double reading = 0;
  QString text;  // the reading as the replot writes it: every digit, a zero before the point
};

// Rows are a tenth apart at best; half of that covers the error of tenths in binary.
constexpr double kTimeToleranceSeconds = 0.05;

QList<Point> PointsOf(const QStringList& lines) {
  QList<Point> points;
  points.reserve(lines.size());
  for (const QString& line : lines) {
    const ReplotLine parsed = ParseReplotLine(line);
    // A line without a time and reading pair is dropped, so it neither counts nor splits a time
    // step.
    if (!parsed.hasPair) continue;
    Point point;
    point.time = parsed.time;
    point.valid = IsPlainNumber(parsed.readingText);
    if (point.valid) {
      point.text = ReplotReadingText(parsed.readingText);
      point.reading = ReadingValue(point.text);
    }
    points.append(point);
  }
  return points;
}

// Light red on the needle means lean and yellow means middle; any other colour counts as rich.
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

bool IsReportGap(double secondsBetweenRows) {
  // With rows a tenth apart, a step of 1.04 s is not a gap but a step of 1.06 s is.
  return secondsBetweenRows > kReportGapSeconds + kTimeToleranceSeconds;
}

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
    // A time that goes backwards (a recording spliced by hand) adds nothing.
    const double step = i + 1 < points.size() ? std::max(0.0, points[i + 1].time - point.time) : 0;
    const bool gap = IsReportGap(step);
    if (gap) figures.secondsWithoutReadings += step;
    // An error frame's step still counts toward gaps, but it adds to no zone.
    if (!point.valid) continue;
    if (figures.readings == 0 || point.reading < figures.minimum) {
      figures.minimum = point.reading;
      figures.minimumText = point.text;
    }
    if (figures.readings == 0 || point.reading > figures.maximum) {
      figures.maximum = point.reading;
      figures.maximumText = point.text;
    }
    figures.decimals = std::max(figures.decimals, DecimalPlaces(point.text));
    ++figures.readings;
    sum += point.reading;
    const int zone = ZoneOf(point.reading, fuelFactor);
    counts[zone] += 1;
    if (!gap) seconds[zone] += step;
  }
  if (figures.readings == 0) return figures;
  figures.mean = sum / figures.readings;
  double total = seconds[0] + seconds[1] + seconds[2];
  // Example: three readings all at time 5 give a total of 0, so counts are used and each zone's
  // share is its readings over 3.
  const std::array<double, kZoneCount>& weights = total > 0 ? seconds : counts;
  if (total <= 0) total = figures.readings;
  for (int zone = 0; zone < kZoneCount; ++zone) figures.share[zone] = weights[zone] / total;
  return figures;
}
