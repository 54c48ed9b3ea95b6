#pragma once
// The review report: the figures of a whole recording and the one landscape
// PDF page that shows them with the chart and the comments. The page is drawn
// as vectors from the reading lines, never from a picture of the screen.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "base/engine_values.h"

// The gauge's colour zones, in the order the gauge climbs through them.
enum ReportZone { kZoneRich = 0, kZoneMiddle = 1, kZoneLean = 2, kZoneCount = 3 };

// A logger that sends nothing for longer than this was not there: the time
// until its next row counts in no zone. The list's rows are a tenth apart.
constexpr double kReportGapSeconds = 1.0;
// True when rows this far apart have a gap between them.
bool IsReportGap(double secondsBetweenRows);

struct ReportFigures {
  int readings = 0;  // the readings that are numbers; error frames are left out
  double minimum = 0;
  double maximum = 0;
  // The lowest and highest reading as the recording holds them, every digit.
  QString minimumText;
  QString maximumText;
  int decimals = 0;  // the most any reading has
  double mean = 0;
  double firstTime = 0;
  double lastTime = 0;
  // Fraction (0..1) of the time with readings spent in each zone: a reading
  // holds until the next row, unless that row comes after a gap; when all
  // readings share one time, each counts once.
  std::array<double, kZoneCount> share = {};
  // The gaps added up: how long the recording had no readings.
  double secondsWithoutReadings = 0;
};

// The figures of `readingLines` with the zones of the gauge for `fuelFactor`.
ReportFigures ReportFiguresFor(const QStringList& readingLines, double fuelFactor);

// What the page shows.
struct ReportContent {
  QString fileName;
  QDateTime date;
  qint16 loggerModel = 0;
  qint16 fuelType = 0;
  QStringList lines;  // reading lines
  // The engine's values beside each line (`engine[i]` beside `lines[i]`), or
  // none; rpm and throttle, when there are any, are drawn on the chart with
  // the readings, and a second page shows the mixture table.
  QList<EngineValues> engine;
  QString comments;
  QString programName;
};

// The pages as PDF bytes; empty if the PDF could not be made.
QByteArray ReviewReportPdf(const ReportContent& content);
