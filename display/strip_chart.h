#pragma once
// The strip chart, `Picture6`: three sections side by side (`Picture3(i)`),
// each holding a section time of readings on its own retained image, with
// their scale texts (`Label14`), review markers (`Label2`) and the captions
// above them (`Label15`). A reading is drawn in the section its time belongs
// to, live or replayed alike. Drawing fills the sections left to right; when
// the last is full the oldest is cleared and moved to the right, and a gap
// wider than the whole chart starts it afresh. A live chart says which lines
// have left it (SectionReused) so the window can cut them from the log and the
// list, which then never hold more than the chart shows; a replot keeps every
// line of its file.
//
// The chart owns its drawing state; it reads the live clock and its settings
// through the functions it is given, at the moment it needs them, so a
// thickness chosen in the middle of a recording applies from the next point.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "display/chart_geometry.h"

class QLabel;
class QPainter;
class PictureBox;

// Above the sections: the trace caption, a second trace's caption (hidden),
// and the note on the time divisions.
constexpr int kChartCaptionCount = 3;

// A reading picked out on the chart: its recorded time and its reading.
struct ChartMark {
  double seconds = 0;
  double reading = 0;
  bool operator==(const ChartMark&) const = default;
};

// What the chart is drawn with, as the settings hold it.
struct ChartSettings {
  // Outside 1..1500 a layout scales the sections to 15; the window stores
  // that value back, so grids and section changes see it too.
  qint16 sectionSeconds = 0;
  qint16 lineThickness = 0;  // 0 thin, 1 thick, 2 thickest
  double scaleMin = 0, scaleMax = 0, scaleFactor = 0;
};

class StripChart : public QWidget {
  Q_OBJECT
 public:
  // How the live clock is read: seconds, single precision as it always was.
  using LiveClock = std::function<float()>;
  using Settings = std::function<ChartSettings()>;

  // Placed at `place` in its parent, in pixels.
  StripChart(LiveClock liveClock, Settings settings, const QRect& place, QWidget* parent);

  PictureBox* Section(int i) const { return sections_[i]; }  // `Picture3(i)`
  // `Label14`: index 2i the top, 2i + 1 the bottom scale text of section i.
  QLabel* ScaleLabel(int index) const { return scaleLabels_[index]; }
  QLabel* Marker(int i) const { return markers_[i]; }    // `Label2(i)`
  QLabel* Caption(int i) const { return captions_[i]; }  // `Label15(i)`

  // Start of a live recording, and of a replot: no section has started yet.
  void ResetForRecording();
  void ResetForReplot();

  // A new chart: every section cleared, placed and given its grid, the scale
  // texts and captions set, section 0 the one drawn. Returns the live clock
  // it read, the chart's time zero.
  float Layout();
  // Draws one reading, whose line is `line`, at `recordTime` seconds after the
  // chart's time zero: a dot when `startsTrace` (the first point of a new
  // chart) or after a gap, else a line on from the previous point. A time in
  // a later section moves the chart on to it first. A replot
  // (`useRecordedTime`) lets the window's events run now and then; a live
  // point's run when its pass ends.
  void PlotPoint(double reading, double recordTime, const QString& line, bool useRecordedTime,
                 bool startsTrace);

  // A replot whose drawing will end with `timelineSection` as the oldest
  // section shown (FirstShownSectionAfter) need not draw the sections before
  // it, which would be cleared again: its points there are passed over, and
  // the chart is laid out afresh at that section by the first point after
  // them, with the same picture at the end. Reset by ResetForReplot.
  void SkipReplayBefore(qint64 timelineSection);

  int CurrentSection() const { return section_; }
  bool Wrapped() const { return wrapped_; }
  float PointX() const { return pointX_; }
  float PreviousX() const { return previousX_; }
  float PreviousY() const { return previousY_; }
  // Elapsed seconds at which section i's x is 0; 0 for a section not started.
  float SectionStartTime(int section) const { return startTimes_[section]; }
  // Puts a section's start back, as a chart restored without replaying it needs.
  void SetSectionStartTime(int section, float seconds) { startTimes_[section] = seconds; }
  // The section a recorded time is shown in.
  int SectionForTime(double t) const;
  // Elapsed seconds at the left edge of the oldest section still shown.
  double ShownFromSeconds() const;
  // True when a reading at `seconds` lies in a section on the chart.
  bool Shows(double seconds) const {
    return TimelineSectionOf(seconds, layoutSeconds_) >= firstShownSection_;
  }

  // The review cursor: every marker hidden (but `keep`'s), or section i's
  // marker placed at `recordedSeconds` and the normalised `height` and shown
  // over the trace.
  void HideMarkers(int keep = -1);
  void ShowMarker(int section, double recordedSeconds, double height);

  // Readings picked out with a ring over the trace (the readings of a
  // mixture table's cell), in place of those marked before. Only readings in
  // a section on the chart are marked; a section reused or cleared lets its
  // marks go with its trace.
  void MarkReadings(const QList<ChartMark>& readings);
  void ClearMarks();
  // The readings marked and still on the chart, oldest section first.
  QList<ChartMark> MarkedReadings() const;

 signals:
  // A live chart moved on to a section it had drawn before (or started
  // afresh after a long gap): every line before `firstKeptLine` (the first
  // drawn in the oldest section still shown) has left the chart.
  void SectionReused(const QString& firstKeptLine);

 private:
  // Clears every section and puts them in their places, with their grids;
  // `firstSection` of the timeline is drawn on the left.
  void PlaceAfresh(qint64 firstSection);
  // Each section to its slot, the oldest one shown on the left.
  void PlaceInSlots();
  // The section that draws a section of the timeline: they take turns.
  static int SectionOnTimeline(qint64 timelineSection) {
    return static_cast<int>(timelineSection % kSectionCount);
  }
  void FinishSection();
  void ChangeSection();
  // The first line drawn in the oldest section still shown that has one.
  QString FirstKeptLine() const;
  void PaintMarks(int section, QPainter& painter) const;
  void DropMarks(int section);

  LiveClock liveClock_;
  Settings settings_;
  PictureBox* sections_[kSectionCount] = {};
  QLabel* scaleLabels_[2 * kSectionCount] = {};
  QLabel* markers_[kSectionCount] = {};
  QLabel* captions_[kChartCaptionCount] = {};

  int section_ = 0;                // the section being drawn
  qint64 timelineSection_ = 0;     // which section of the timeline it shows
  qint64 firstShownSection_ = 0;   // the timeline's section in the oldest one shown
  qint64 layoutSection_ = 0;       // the timeline's section on the left after the layout
  qint64 skipBefore_ = 0;          // a replot draws from this section of the timeline on
  bool skipped_ = false;           // points before it were passed over
  qint16 layoutSeconds_ = 15;      // seconds per section since the layout
  bool wrapped_ = false;           // every section laid out was filled, and the oldest reused
  bool firstLinePending_ = false;  // the next line drawn is the first of section_
  QString firstLines_[kSectionCount];
  QList<ChartMark> marks_[kSectionCount];  // marked readings drawn in each section
  float startTimes_[kSectionCount] = {};
  float pointX_ = 0;
  float previousX_ = 0, previousY_ = 0;
  double previousTime_ = 0;  // recorded time of the previous point
  unsigned replayedLines_ = 0;
};
