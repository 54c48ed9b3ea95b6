#include "display/strip_chart.h"

#include <QLabel>

#include "app/event_loop.h"
#include "app/layout_helpers.h"
#include "display/picture_box.h"

namespace {
const QColor kTraceColor(255, 0, 0);
const QColor kGridColor(128, 128, 128);
// A replot replays tens of thousands of lines one after the other; letting
// the events run after every 64th of them keeps clicks and menus prompt
// (a fraction of a millisecond apart) at a fraction of the cost: each pass
// over the events is a call into the system.
constexpr unsigned kReplotLinesPerEvents = 64;
// Left edges of the sections as designed, in twips; a layout places them anew.
constexpr int kDesignLeftsTwips[kSectionCount] = {0, 3360, 6720};
// The "+" marker's centre stands this far right of and below its top-left
// corner, in section units.
constexpr double kMarkerOffsetX = 0.3;
constexpr double kMarkerOffsetY = 0.05;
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
  for (float& start : startTimes_) start = 0;
  liveClockState_ = 2;
  pointX_ = 0;
  previousX_ = 0;
  previousY_ = 0;
}

void StripChart::ResetForReplot() {
  previousX_ = 0;
  previousY_ = 0;
  recordedSectionBase_ = 0;
  for (float& start : startTimes_) start = 0;
}

float StripChart::Layout() {
  const ChartSettings settings = settings_();
  wrapped_ = false;
  show();
  const int frameWidth = width();
  for (int d = 0; d < kSectionCount; ++d) {
    PictureBox* section = sections_[d];
    section->setGeometry(SlotLeftPixels(d, frameWidth), section->y(),
                         SectionWidthPixels(frameWidth), section->height());
  }
  const qint16 seconds = SectionSecondsForLayout(settings.sectionSeconds);
  for (int d = 0; d < kSectionCount; ++d) {
    sections_[d]->Cls();
    sections_[d]->SetScale(0, kSectionTopY, seconds, kSectionHeightY);
    scaleLabels_[2 * d]->setText(ScaleText(settings.scaleMax));
    scaleLabels_[2 * d + 1]->setText(ScaleText(settings.scaleMin));
    section_ = d;
    FinishSection();
  }
  captions_[0]->setText(QStringLiteral("A/F"));
  captions_[1]->setText(QStringLiteral("A/F2"));
  section_ = 0;
  FinishSection();
  const float now = liveClock_();
  sectionClockBase_ = now;
  clockZero_ = now;
  return now;
}

void StripChart::TakeLine(const QString& line) {
  if (!firstLinePending_) return;
  firstLines_[section_] = line;
  firstLinePending_ = false;
}

void StripChart::PlotPoint(double reading, double recordTime, bool useRecordedTime,
                           bool startsTrace) {
  const ChartSettings scale = settings_();
  const float y = NormaliseReading(reading, scale.scaleMin, scale.scaleMax, scale.scaleFactor);
  if (useRecordedTime) {
    pointX_ = static_cast<float>(recordTime) - recordedSectionBase_;
  } else if (liveClockState_ == 1) {
    pointX_ = liveClock_() - sectionClockBase_;
  } else if (liveClockState_ == 2) {
    // The first live point after Start: the section clock starts here, so the
    // point keeps the x it was given (0).
    sectionClockBase_ = liveClock_() - previousX_;
    liveClockState_ = 1;
  }
  // A live point's events run when its pass returns to the loop, in the same
  // repaint as the list and the readout; a replot lets them run now and then.
  if (useRecordedTime && ++replayedLines_ % kReplotLinesPerEvents == 0) LetEventsRun();

  // A Start or an Open run during the events above may have laid the chart
  // out anew, and a menu may have changed the thickness: the section and the
  // settings are read afresh.
  const ChartSettings settings = settings_();
  PictureBox* section = sections_[section_ % kSectionCount];
  const int penWidth = TracePenWidth(settings.lineThickness);
  if (startsTrace)
    section->DrawLine(pointX_, y, pointX_, y, kTraceColor, penWidth);
  else
    section->DrawLine(previousX_, previousY_, pointX_, y, kTraceColor, penWidth);
  previousX_ = pointX_;
  previousY_ = y;
  // A point exactly on the right edge still belongs to its section.
  if (pointX_ > static_cast<float>(settings.sectionSeconds)) ChangeSection(useRecordedTime);
}

void StripChart::FinishSection() {
  show();
  if (wrapped_) emit SectionReused(firstLines_[NextSection(section_)]);
  const qint16 seconds = settings_().sectionSeconds;
  PictureBox* section = sections_[section_];
  const double right = seconds;
  section->DrawLine(0, 0, right, 0, kGridColor, 1, Qt::DotLine);
  section->DrawLine(0, 1, right, 1, kGridColor, 1, Qt::DotLine);
  for (const float x : GridLinePositions(seconds))
    section->DrawLine(x, 0, x, 1, kGridColor, 1, Qt::DotLine);
  // Only the leftmost section carries the scale texts.
  for (int i = 0; i < kSectionCount; ++i) {
    const bool leftmost = sections_[i]->x() == 0;
    scaleLabels_[2 * i]->setVisible(leftmost);
    scaleLabels_[2 * i + 1]->setVisible(leftmost);
  }
  firstLinePending_ = true;
}

void StripChart::ChangeSection(bool useRecordedTime) {
  const int newest = NextSection(section_);
  if (newest == 0) wrapped_ = true;
  section_ = newest;
  sections_[newest]->Cls();
  if (wrapped_) {
    const std::array<int, kSectionCount> slotOf = SectionSlotsAfterChange(newest);
    const int frameWidth = width();
    for (int i = 0; i < kSectionCount; ++i)
      sections_[i]->move(SlotLeftPixels(slotOf[i], frameWidth), sections_[i]->y());
  }
  LetEventsRun();
  FinishSection();
  const float now = liveClock_();
  sectionClockBase_ = now;
  if (useRecordedTime) {
    recordedSectionBase_ += static_cast<float>(settings_().sectionSeconds);
    startTimes_[newest] = recordedSectionBase_;
  } else {
    startTimes_[newest] = now - clockZero_;
  }
  // The next point's line starts at the new section's left edge.
  previousX_ = 0;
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
