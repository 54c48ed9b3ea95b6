#pragma once
// The strip chart's arithmetic, apart from any widget: where a reading lies in
// a section, where the grid lines stand, where the sections sit after the
// chart has scrolled, which lines survive when the oldest section is reused,
// and which section a recorded time falls in.
//
// A section's user coordinates: x runs from 0 at its left edge to the section
// time at its right edge; y is the normalised reading, 0 at the scale's
// minimum and 1 at its maximum, with 0.05 to spare above and below.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The chart has three sections side by side; the time prompt tells the user
// that the recording it keeps is three times the section time.
constexpr int kSectionCount = 3;

// The edges of a section in y: the top edge is 1.05, and the height runs
// downwards over 1.1, so 0 and 1 lie 0.05 inside the edges.
constexpr double kSectionTopY = 1.05;
constexpr double kSectionHeightY = -1.1;
// Shortest and longest section the user may choose, in seconds.
constexpr int kMinSectionSeconds = 5;
constexpr int kMaxSectionSeconds = 1500;

// A reading as a height between the grid lines: at or below the scale's
// minimum 0, above its maximum 1, in between (reading - min) * factor.
float NormaliseReading(double reading, double scaleMin, double scaleMax, double scaleFactor);

// The section time a chart is laid out with: a stored value outside 1..1500
// (a damaged or missing setting) becomes 15.
qint16 SectionSecondsForLayout(qint16 stripChartSeconds);

// x of each vertical grid line: 0.1, then 4.9 further each time, summed in
// single precision, while the sum stays within half a second of the right
// edge. 15-second sections get 0.1, 5.0 and 9.9.
QList<float> GridLinePositions(qint16 stripChartSeconds);

// Pen width of the trace in pixels: thin 1, thick 2, thickest 4; anything else 1.
int TracePenWidth(qint16 lineThickness);

// The text of a scale end beside the leftmost section: the single-precision
// value's plain text ("20", "4.5", ".6").
QString ScaleText(double value);

// The section drawn after `section`: the next one to the right, and after the
// last one the first again, which is how the chart wraps.
int NextSection(int section);
// The slot (0 left, 1 middle, 2 right) of each section once the chart has
// scrolled and `newestSection` is being drawn: the newest on the right, the
// oldest still shown (the one drawn after it) on the left.
std::array<int, kSectionCount> SectionSlotsAfterChange(int newestSection);
// Left edge in pixels of a slot in a frame `frameWidth` pixels wide (0, a
// third and two thirds, as 0.333 and 0.666 of the width), and a section's width.
int SlotLeftPixels(int slot, int frameWidth);
int SectionWidthPixels(int frameWidth);

// The section of the chart's timeline a reading's time belongs to, counting
// from 0 at the chart's time zero: section k holds the times after k section
// times up to k + 1 section times, its right edge included, and section 0 also
// time 0 and anything before it. Live and replayed points are placed alike,
// so a reading is drawn at its own time however the readings before it came.
qint64 TimelineSectionOf(double seconds, qint16 sectionSeconds);

// The timeline section a chart laid out before the readings at `times` (in
// the order drawn) shows on its left once they are drawn: two before the last
// one drawn, or the one where a gap wider than the whole chart started it
// afresh, whichever is later.
qint64 FirstShownSectionAfter(const QList<double>& times, qint16 sectionSeconds);

// Readings further apart than this are not joined by the trace: the logger was
// away (a pulled cable, a reconnect) and a line across the gap would show
// readings that never came. A recording's readings are a tenth apart.
constexpr double kTraceGapSeconds = 1.0;

// The section a recorded time belongs to, from the elapsed seconds at which
// each section starts: the first section i whose start lies before t and whose
// follower n = NextSection(i) is older than it, not started yet (0), or starts
// at or after t (a time on a section's right edge is drawn in that section).
// 0 when no section qualifies.
int SectionForTime(double t, const float sectionStartTimes[kSectionCount]);

// What the line under the list says when the chart (or the list) shows only
// the end of an opened recording: "showing the last 45 s of 13333 s", whole
// seconds, or tenths where whole seconds would make the two look equal.
QString ShowingLastText(double shownSeconds, double recordingSeconds);

// The answer to the section time question. Empty when the user gave none
// (Cancel or an empty field); otherwise the accepted seconds, or nothing when
// the answer lies outside 5..1500 (an answer that is no number counts as 0).
struct SectionTimeAnswer {
  bool given = false;
  std::optional<qint16> seconds;
};
SectionTimeAnswer ParseSectionTimeAnswer(const QString& answer);
