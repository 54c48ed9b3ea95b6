#pragma once
// The strip chart, `Picture6`: three sections side by side (`Picture3(i)`),
// each holding a section time of readings on its own retained image, with
// their scale texts (`Label14`), review markers (`Label2`) and the captions
// above them (`Label15`). Drawing fills the sections left to right; when the
// last is full the oldest is cleared and moved to the right, and the chart
// says which lines have left it (SectionReused) so the window can cut them
// from the log and the list, which then never hold more than the chart shows.
//
// The chart owns its drawing state; it reads the live clock and its settings
// through the functions it is given, at the moment it needs them, so a
// thickness chosen in the middle of a recording applies from the next point.

#include <QString>
#include <QWidget>
#include <functional>

#include "display/chart_geometry.h"

class QLabel;
class PictureBox;

// Above the sections: the trace caption, a second trace's caption (hidden),
// and the note on the time divisions.
constexpr int kChartCaptionCount = 3;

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

  // Start of a live recording: no section has started yet, and the section
  // clock starts at the first live point, which is drawn at x = 0.
  void ResetForRecording();
  // Start of a replot: x comes from the recorded times from 0 on.
  void ResetForReplot();

  // A new chart: every section cleared, placed and given its grid, the scale
  // texts and captions set, section 0 the one drawn. Returns the live clock
  // it read, the chart's time zero.
  float Layout();
  // The line of the reading about to be handed to PlotPoint; the first line
  // drawn in each section is kept, to say where the log is cut when that
  // section is reused.
  void TakeLine(const QString& line);
  // Draws one reading: a dot when `startsTrace` (the first point of a new
  // chart), else a line on from the previous point. Its x comes from
  // `recordTime` when `useRecordedTime` (a replot), else from the live
  // clock. A point past the right edge changes the section after it is drawn.
  // Lets the window's events run before it draws.
  void PlotPoint(double reading, double recordTime, bool useRecordedTime, bool startsTrace);

  int CurrentSection() const { return section_; }
  bool Wrapped() const { return wrapped_; }
  float PointX() const { return pointX_; }
  float PreviousX() const { return previousX_; }
  float PreviousY() const { return previousY_; }
  float RecordedSectionBase() const { return recordedSectionBase_; }
  // 2 = the section clock starts at the next live point, 1 = running, 0 = no
  // live recording since the program started.
  qint16 LiveClockState() const { return liveClockState_; }
  // Elapsed seconds at which section i's x is 0; 0 for a section not started.
  float SectionStartTime(int section) const { return startTimes_[section]; }
  // Puts a section's start back, as a chart restored without replaying it needs.
  void SetSectionStartTime(int section, float seconds) { startTimes_[section] = seconds; }
  // The section a recorded time is shown in.
  int SectionForTime(double t) const;

  // The review cursor: every marker hidden (but `keep`'s), or section i's
  // marker placed at `recordedSeconds` and the normalised `height` and shown
  // over the trace.
  void HideMarkers(int keep = -1);
  void ShowMarker(int section, double recordedSeconds, double height);

 signals:
  // Drawing has moved on to the oldest section: every line before
  // `firstKeptLine` (the first drawn in the oldest section still shown) has
  // left the chart.
  void SectionReused(const QString& firstKeptLine);

 private:
  void FinishSection();
  void ChangeSection(bool useRecordedTime);

  LiveClock liveClock_;
  Settings settings_;
  PictureBox* sections_[kSectionCount] = {};
  QLabel* scaleLabels_[2 * kSectionCount] = {};
  QLabel* markers_[kSectionCount] = {};
  QLabel* captions_[kChartCaptionCount] = {};

  int section_ = 0;                // the section being drawn
  bool wrapped_ = false;           // drawing went from the last section back to the first
  bool firstLinePending_ = false;  // the next line taken is the first of section_
  QString firstLines_[kSectionCount];
  float startTimes_[kSectionCount] = {};
  float clockZero_ = 0;         // live clock at the layout
  float sectionClockBase_ = 0;  // live clock at the current section's x = 0
  qint16 liveClockState_ = 0;
  float pointX_ = 0;
  float previousX_ = 0, previousY_ = 0;
  float recordedSectionBase_ = 0;  // replot: recorded time at the current section's x = 0
  unsigned replayedLines_ = 0;
};
