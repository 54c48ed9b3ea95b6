// The strip chart: three sections side by side below the gauge, each holding
// `stripChartSeconds` of readings on its own retained image. Drawing fills
// them left to right; when the third is full the oldest is cleared and moved
// to the right, and the lines it held leave the log and the list, so those
// never hold more than the chart shows.
#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "acquisition/recorder.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/numeric.h"
#include "app/prompts.h"
#include "display/chart_geometry.h"
#include "display/picture_box.h"

namespace {
const QColor kTraceColor(255, 0, 0);
const QColor kGridColor(128, 128, 128);
constexpr qint16 kFallbackPromptSeconds = 15;
constexpr unsigned kReplotLinesPerEvents = 8;

const QString kTimePromptTitle = QStringLiteral("Enter Desired Strip Chart Recording Time");
const QString kTimeRetryText = QStringLiteral("Enter a value between 5 and 1500.  Try again.");

QString TimePromptText(qint16 seconds) {
  return QStringLiteral(
             "Enter the number seconds for 1 section of the Strip Chart graph.  There are 3 "
             "sections in the strip chart, so whatever you enter here multiplied by 3 will be the "
             "maximum time recorded.") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("Strip Chart time is currently set to ") +
         QString::number(seconds) + QStringLiteral(" seconds.");
}
}  // namespace

float MainWindow::LiveClock() { return recorder_->LiveClock(); }

void MainWindow::UpdateScreen(qint16& StartOverFlag, qint16& DoingStripChart, double& RecordTime,
                              QString& LastText1, qint16& UseRecordedTime) {
  const bool laidOut = rec.recordingActive == 0;
  if (laidOut) ChartLayout();
  if (st.firstLinePending == 1) {
    st.sectionFirstLines[st.chartSection] = LastText1;
    st.firstLinePending = 0;
  }
  const double reading = NumericValue(rec.currentReading);
  DrawGaugeNeedle(0, static_cast<float>(reading));
  const float y = NormaliseReading(reading, st.scaleMin, st.scaleMax, st.scaleFactor);
  if (DoingStripChart == 2) {
    DoingStripChart = 1;
    StartOverFlag = 1;
    return;
  }

  if (UseRecordedTime == 1) {
    st.pointX = static_cast<float>(RecordTime) - st.recordedSectionBase;
  } else if (st.liveClockState == 1) {
    st.pointX = LiveClock() - st.sectionClockBase;
  } else if (st.liveClockState == 2) {
    // The first live point after Start: the section clock starts here, so the
    // point keeps the x it was given (0).
    st.sectionClockBase = LiveClock() - st.previousX;
    st.liveClockState = 1;
  }
  // A replot replays tens of thousands of lines one after the other; letting
  // the events run after every eighth of them keeps clicks and menus prompt
  // (a few hundredths of a millisecond apart) at a fraction of the cost.
  static unsigned replayedLines = 0;
  if (UseRecordedTime != 1 || ++replayedLines % kReplotLinesPerEvents == 0) LetEventsRun();

  // A Start or an Open run during the events above may have laid the chart
  // out anew; the section index is read afresh so it is always in range.
  PictureBox* section = Picture3[st.chartSection % 3];
  const int penWidth = TracePenWidth(st.lineThickness);
  if (laidOut)
    section->DrawLine(st.pointX, y, st.pointX, y, kTraceColor, penWidth);
  else
    section->DrawLine(st.previousX, st.previousY, st.pointX, y, kTraceColor, penWidth);
  st.previousX = st.pointX;
  st.previousY = y;
  // A point exactly on the right edge still belongs to its section.
  if (st.pointX > static_cast<float>(st.stripChartSeconds)) ChangeSection(UseRecordedTime);
}

void MainWindow::ChartLayout() {
  st.chartWrapped = 0;
  Picture6->show();
  const int frameWidth = Picture6->width();
  for (int d = 0; d < 3; ++d) {
    PictureBox* section = Picture3[d];
    section->setGeometry(SlotLeftPixels(d, frameWidth), section->y(),
                         SectionWidthPixels(frameWidth), section->height());
  }
  for (qint16 d = 0; d < 3; ++d) {
    st.stripChartSeconds = SectionSecondsForLayout(st.stripChartSeconds);
    Picture3[d]->Cls();
    Picture3[d]->SetScale(0, kSectionTopY, st.stripChartSeconds, kSectionHeightY);
    Label14[2 * d]->setText(ScaleText(st.scaleMax));
    Label14[2 * d + 1]->setText(ScaleText(st.scaleMin));
    Command1[d]->show();
    st.chartSection = d;
    FinishSection();
  }
  Label15[0]->setText(QStringLiteral("A/F"));
  Label15[1]->setText(QStringLiteral("A/F2"));
  st.chartSection = 0;
  FinishSection();
  const float now = LiveClock();
  st.sectionClockBase = now;
  recorder_->SetTimeZero(now);
}

void MainWindow::FinishSection() {
  Picture6->show();
  if (st.chartWrapped == 1) TrimLogAndList();
  PictureBox* section = Picture3[st.chartSection];
  const double right = st.stripChartSeconds;
  section->DrawLine(0, 0, right, 0, kGridColor, 1, Qt::DotLine);
  section->DrawLine(0, 1, right, 1, kGridColor, 1, Qt::DotLine);
  for (const float x : GridLinePositions(st.stripChartSeconds))
    section->DrawLine(x, 0, x, 1, kGridColor, 1, Qt::DotLine);
  // Only the leftmost section carries the scale texts.
  for (int i = 0; i < 3; ++i) {
    const bool leftmost = Picture3[i]->x() == 0;
    Label14[2 * i]->setVisible(leftmost);
    Label14[2 * i + 1]->setVisible(leftmost);
  }
  st.firstLinePending = 1;
}

void MainWindow::ChangeSection(qint16 UseRecordedTime) {
  st.chartSection = static_cast<qint16>(st.chartSection + 1);
  if (st.chartSection == 3) {
    st.chartSection = 0;
    st.chartWrapped = 1;
  }
  const qint16 newest = st.chartSection;
  Picture3[newest]->Cls();
  if (st.chartWrapped == 1) {
    const std::array<int, 3> slotOf = SectionSlotsAfterChange(newest);
    const int frameWidth = Picture6->width();
    for (int i = 0; i < 3; ++i)
      Picture3[i]->move(SlotLeftPixels(slotOf[i], frameWidth), Picture3[i]->y());
  }
  LetEventsRun();
  FinishSection();
  const float now = LiveClock();
  st.sectionClockBase = now;
  if (UseRecordedTime == 1) {
    st.recordedSectionBase += static_cast<float>(st.stripChartSeconds);
    st.sectionStartTimes[newest] = st.recordedSectionBase;
  } else {
    st.sectionStartTimes[newest] = now - rec.startTimer;
  }
  // The next point's line starts at the new section's left edge.
  st.previousX = 0;
}

void MainWindow::TrimLogAndList() {
  const QString& firstKept = st.sectionFirstLines[(st.chartSection + 1) % 3];
  if (const auto offset = LogTrimOffset(Text1->Text(), firstKept); offset && *offset > 0)
    Text1->SetText(Text1->Text().mid(*offset));

  QStringList rows;
  rows.reserve(List1->count());
  for (int i = 0; i < List1->count(); ++i) rows.append(List1->item(i)->text());
  if (const qsizetype drop = ListRowsToRemove(rows, firstKept); drop > 0) {
    // The selected row stays the same reading; only its index moves, which is
    // no new selection, so the review cursor is not asked to follow it.
    const QSignalBlocker quiet(List1);
    List1->model()->removeRows(0, static_cast<int>(drop));
  }
}

void MainWindow::mnuStripChartTime_Click() {
  if (st.stripChartSeconds == 0) st.stripChartSeconds = kFallbackPromptSeconds;
  const QString current = PlainNumberText(static_cast<double>(st.stripChartSeconds));
  const QString prompt = TimePromptText(st.stripChartSeconds);
  for (;;) {
    const SectionTimeAnswer answer =
        ParseSectionTimeAnswer(sv.prompts->InputBox(prompt, kTimePromptTitle, current));
    if (!answer.given) return;
    if (answer.seconds) {
      st.stripChartSeconds = *answer.seconds;
      return;
    }
    sv.prompts->Message(kTimeRetryText);
  }
}
