#include "display/strip_chart.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "base/event_loop.h"
#include "base/layout_helpers.h"
#include "display/picture_box.h"

namespace {
const QColor kTraceColor(255, 0, 0);
const QColor kGridColor(128, 128, 128);
// A replot replays tens of thousands of lines one after the other; letting
// the events run after every 64th of them keeps clicks and menus prompt
// (a fraction of a millisecond apart) at a fraction of the cost: each pass
// over the events is a call into the system.
constexpr unsigned kReplotLinesPerEvents = 64;
constexpr double kGapTolerance = 1e-6;
// Left edges of the sections as designed, in twips; a layout places them anew.
constexpr int kDesignLeftsTwips[kSectionCount] = {0, 3360, 6720};
// The "+" marker's centre stands this far right of and below its top-left
// corner, in section units.
constexpr double kMarkerOffsetX = 0.3;
constexpr double kMarkerOffsetY = 0.05;
// A marked reading's ring: dark blue stands out on the red trace and the grey grid.
const QColor kMarkColor(0, 0, 160);
constexpr double kMarkRadiusPixels = 4;
constexpr int kMarkPenPixels = 2;
}  // namespace

StripChart::StripChart(LiveClock liveClock, Settings settings, const QRect& place, QWidget* parent)
    : QWidget(parent), liveClock_(std::move(liveClock)), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("Picture6"));
  setGeometry(place);
  const QFont small = SansFont(8.25, false);
  captions_[0] = MakeDesignLabel(this, "Label15_0", TwipsRect(30, 0, 2175, 255), QString(), small);
  SetControlColors(captions_[0], Qt::red, Qt::white);
  captions_[1] =
      MakeDesignLabel(this, "Label15_1", TwipsRect(2400, 0, 2415, 255), QString(), small);
  SetControlColors(captions_[1], Qt::blue, Qt::white);
  captions_[1]->hide();
  captions_[2] = MakeDesignLabel(this, "Label15_2", TwipsRect(4920, 0, 2655, 255),
                                 QStringLiteral("Time Divisions are 5 seconds"), small);
  SetControlColors(captions_[2], Qt::black, Qt::white);

  for (int i = 0; i < kSectionCount; ++i) {
    sections_[i] = new PictureBox(this);
    sections_[i]->setObjectName(QStringLiteral("Picture3_%1").arg(i));
    sections_[i]->setGeometry(TwipsRect(kDesignLeftsTwips[i], 240, 3375, 3135));
    markers_[i] = new QLabel(QStringLiteral("+"), sections_[i]);
    markers_[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    markers_[i]->setFont(SansFont(13.5, false));
    markers_[i]->adjustSize();
    markers_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    markers_[i]->hide();
    sections_[i]->SetOverlay([this, i](QPainter& painter) { PaintMarks(i, painter); });
    for (int k = 0; k < 2; ++k) {
      const int index = 2 * i + k;
      scaleLabels_[index] = MakeDesignLabel(
          sections_[i], "", TwipsRect(30, k == 0 ? 0 : 2880, 975, 255), QString(), small);
      scaleLabels_[index]->setObjectName(QStringLiteral("Label14_%1").arg(index));
      scaleLabels_[index]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
  }
}

void StripChart::ResetForRecording() {
  ClearMarks();
  for (float& start : startTimes_) start = 0;
  skipBefore_ = 0;
  skipped_ = false;
  pointX_ = 0;
  previousX_ = 0;
  previousY_ = 0;
  previousTime_ = 0;
}

void StripChart::ResetForReplot() { ResetForRecording(); }

float StripChart::Layout() {
  const ChartSettings settings = settings_();
  show();
  const int frameWidth = width();
  for (int d = 0; d < kSectionCount; ++d) {
    PictureBox* section = sections_[d];
    section->setGeometry(section->x(), section->y(), SectionWidthPixels(frameWidth),
                         section->height());
  }
  layoutSeconds_ = SectionSecondsForLayout(settings.sectionSeconds);
  for (int d = 0; d < kSectionCount; ++d) {
    sections_[d]->SetScale(0, kSectionTopY, layoutSeconds_, kSectionHeightY);
    scaleLabels_[2 * d]->setText(ScaleText(settings.scaleMax));
    scaleLabels_[2 * d + 1]->setText(ScaleText(settings.scaleMin));
  }
  PlaceAfresh(0);
  captions_[0]->setText(QStringLiteral("A/F"));
  captions_[1]->setText(QStringLiteral("A/F2"));
  // Section 0's grid is drawn a second time, as it always was.
  FinishSection();
  return liveClock_();
}

void StripChart::PlaceAfresh(qint64 firstSection) {
  layoutSection_ = firstSection;
  timelineSection_ = firstSection;
  firstShownSection_ = firstSection;
  wrapped_ = false;
  PlaceInSlots();
  for (int d = 0; d < kSectionCount; ++d) {
    sections_[d]->Cls();
    firstLines_[d].clear();
    DropMarks(d);
    startTimes_[d] = 0;
    section_ = d;
    FinishSection();
  }
  section_ = SectionOnTimeline(firstSection);
  startTimes_[section_] = static_cast<float>(static_cast<double>(firstSection) * layoutSeconds_);
}

void StripChart::PlaceInSlots() {
  // The oldest section shown on the left, the ones after it to its right.
  const std::array<int, kSectionCount> slotOf =
      SectionSlotsAfterChange(SectionOnTimeline(firstShownSection_ + kSectionCount - 1));
  const int frameWidth = width();
  for (int d = 0; d < kSectionCount; ++d)
    sections_[d]->move(SlotLeftPixels(slotOf[d], frameWidth), sections_[d]->y());
}

void StripChart::SkipReplayBefore(qint64 timelineSection) {
  skipBefore_ = timelineSection;
  skipped_ = false;
}

void StripChart::PlotPoint(double reading, double recordTime, const QString& line,
                           bool useRecordedTime, bool startsTrace) {
  // A replot lets the events run now and then; a live point's run when its
  // pass returns to the loop, in the same repaint as the list and the readout.
  if (useRecordedTime && ++replayedLines_ % kReplotLinesPerEvents == 0) LetEventsRun();

  // A Start or an Open run during those events (or a section change's) may
  // have laid the chart out anew, and a menu may have changed the thickness:
  // the chart's state and the settings are read afresh after them.
  // Never back to an earlier section: a time before the one drawn (a clock
  // past midnight) stays in it, left of its edge.
  const qint64 target = std::max(timelineSection_, TimelineSectionOf(recordTime, layoutSeconds_));
  const ChartSettings scale = settings_();
  const float y = NormaliseReading(reading, scale.scaleMin, scale.scaleMax, scale.scaleFactor);
  if (useRecordedTime && target < skipBefore_) {
    // A section the chart will have let go when the replot ends is neither
    // drawn nor cleared; only the trace into the first point drawn starts here.
    previousTime_ = recordTime;
    previousY_ = y;
    skipped_ = true;
    return;
  }
  if (std::exchange(skipped_, false)) {
    PlaceAfresh(skipBefore_);
    previousX_ = static_cast<float>(previousTime_ - startTimes_[section_]);
  }

  // A step of a second, as the difference of two tenths gives it, is no gap.
  const bool gap = !(recordTime - previousTime_ <= kTraceGapSeconds + kGapTolerance);
  bool joined = !startsTrace && !gap;
  // Sections drawn before were cleared for later times: their lines left the chart.
  bool reused = false;
  if (target > timelineSection_) {
    if (target - timelineSection_ >= kSectionCount) {
      // Nothing drawn would stay on the chart: it starts afresh at the point.
      PlaceAfresh(target);
      joined = false;
      reused = true;
    } else {
      // The line towards the point runs on to the old section's right edge.
      if (joined)
        sections_[section_]->DrawLine(previousX_, previousY_,
                                      static_cast<float>(recordTime - startTimes_[section_]), y,
                                      kTraceColor, TracePenWidth(scale.lineThickness));
      while (timelineSection_ < target) {
        ChangeSection();
        reused = reused || wrapped_;
        // Its line comes in from the left of the new section.
        previousX_ -= layoutSeconds_;
      }
    }
  }

  pointX_ = static_cast<float>(recordTime - startTimes_[section_]);
  if (firstLinePending_) {
    firstLines_[section_] = line;
    firstLinePending_ = false;
  }
  if (reused && !useRecordedTime) emit SectionReused(FirstKeptLine());

  const ChartSettings settings = settings_();
  PictureBox* section = sections_[section_];
  const int penWidth = TracePenWidth(settings.lineThickness);
  if (joined)
    section->DrawLine(previousX_, previousY_, pointX_, y, kTraceColor, penWidth);
  else
    section->DrawLine(pointX_, y, pointX_, y, kTraceColor, penWidth);
  previousX_ = pointX_;
  previousY_ = y;
  previousTime_ = recordTime;
}

void StripChart::FinishSection() {
  show();
  PictureBox* section = sections_[section_];
  const double right = layoutSeconds_;
  section->DrawLine(0, 0, right, 0, kGridColor, 1, Qt::DotLine);
  section->DrawLine(0, 1, right, 1, kGridColor, 1, Qt::DotLine);
  for (const float x : GridLinePositions(layoutSeconds_))
    section->DrawLine(x, 0, x, 1, kGridColor, 1, Qt::DotLine);
  // Only the leftmost section carries the scale texts.
  for (int i = 0; i < kSectionCount; ++i) {
    const bool leftmost = sections_[i]->x() == 0;
    scaleLabels_[2 * i]->setVisible(leftmost);
    scaleLabels_[2 * i + 1]->setVisible(leftmost);
  }
  firstLinePending_ = true;
}

void StripChart::ChangeSection() {
  ++timelineSection_;
  section_ = SectionOnTimeline(timelineSection_);
  sections_[section_]->Cls();
  firstLines_[section_].clear();
  DropMarks(section_);
  // Once the sections laid out are full, every change reuses the oldest:
  // the newest goes to the right.
  if (timelineSection_ - layoutSection_ >= kSectionCount) {
    wrapped_ = true;
    firstShownSection_ = timelineSection_ - (kSectionCount - 1);
    PlaceInSlots();
  }
  LetEventsRun();
  FinishSection();
  startTimes_[section_] =
      static_cast<float>(static_cast<double>(timelineSection_) * layoutSeconds_);
}

QString StripChart::FirstKeptLine() const {
  // Oldest first: the sections after the newest one, then the newest.
  for (int step = 1; step <= kSectionCount; ++step) {
    const QString& line = firstLines_[(section_ + step) % kSectionCount];
    if (!line.isEmpty()) return line;
  }
  return QString();
}

double StripChart::ShownFromSeconds() const {
  return static_cast<double>(firstShownSection_) * layoutSeconds_;
}

int StripChart::SectionForTime(double t) const { return ::SectionForTime(t, startTimes_); }

void StripChart::HideMarkers(int keep) {
  for (int i = 0; i < kSectionCount; ++i)
    if (i != keep) markers_[i]->hide();
}

void StripChart::ShowMarker(int section, double recordedSeconds, double height) {
  const double x = recordedSeconds - startTimes_[section];
  QLabel* marker = markers_[section];
  marker->move(sections_[section]->ToPixels(x - kMarkerOffsetX, height + kMarkerOffsetY).toPoint());
  marker->show();
  // Raising a marker that is already on top only repaints it.
  if (marker->parent()->children().constLast() != marker) marker->raise();
}

void StripChart::MarkReadings(const QList<ChartMark>& readings) {
  ClearMarks();
  for (const ChartMark& mark : readings) {
    // Only a time in a section drawn and still shown; the newest section
    // holds nothing later than the last point yet.
    const qint64 timeline = TimelineSectionOf(mark.seconds, layoutSeconds_);
    if (timeline < firstShownSection_ || timeline > timelineSection_) continue;
    marks_[SectionOnTimeline(timeline)].append(mark);
  }
  for (PictureBox* section : sections_) section->update();
}

void StripChart::ClearMarks() {
  for (int d = 0; d < kSectionCount; ++d) DropMarks(d);
}

void StripChart::DropMarks(int section) {
  if (marks_[section].isEmpty()) return;
  marks_[section].clear();
  sections_[section]->update();
}

QList<ChartMark> StripChart::MarkedReadings() const {
  QList<ChartMark> marked;
  // The oldest section shown is the one after the newest.
  for (int step = 1; step <= kSectionCount; ++step)
    marked += marks_[(section_ + step) % kSectionCount];
  return marked;
}

void StripChart::PaintMarks(int section, QPainter& painter) const {
  if (marks_[section].isEmpty()) return;
  const ChartSettings scale = settings_();
  const PictureBox* box = sections_[section];
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kMarkColor, kMarkPenPixels));
  painter.setBrush(Qt::NoBrush);
  for (const ChartMark& mark : marks_[section]) {
    // Where the trace has the reading: the same time and the same height.
    const float y =
        NormaliseReading(mark.reading, scale.scaleMin, scale.scaleMax, scale.scaleFactor);
    const QPointF at = box->ToPixels(mark.seconds - startTimes_[section], y);
    painter.drawEllipse(at, kMarkRadiusPixels, kMarkRadiusPixels);
  }
  painter.restore();
}
