// Looking back over a recording: the replot of an opened file, and the review
// cursor placed from a chart click or a row of the reading list.
#include <QLabel>
#include <utility>

#include "base/clock.h"
#include "base/numeric.h"
#include "base/reading_line.h"
#include "display/chart_geometry.h"
#include "display/strip_chart.h"
#include "files/engine_beside.h"
#include "window/main_window.h"
#include "window/mixture_table_control.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
// The replot lets the window's events run after every line, as a recording
// does, so clicks and menus work while it runs. Putting each of tens of
// thousands of lines on the screen as it comes costs far more than replaying
// it, though, so while a replot runs the screen is brought up to date a few
// times a second. Everything drawn is the same.
class ReplotScreen {
 public:
  ReplotScreen(QWidget* client, Clock& clock) : client_(client), clock_(clock) {
    nextRefresh_ = clock_.MonotonicSeconds() + kRefreshSeconds;
    client_->setUpdatesEnabled(false);
  }
  ~ReplotScreen() { client_->setUpdatesEnabled(true); }
  // Before a line is drawn: true when a refresh is due, and the events run
  // by this line's drawing repaint the window.
  bool BeforeLine() {
    if (clock_.MonotonicSeconds() < nextRefresh_) return false;
    client_->setUpdatesEnabled(true);
    nextRefresh_ = clock_.MonotonicSeconds() + kRefreshSeconds;
    return true;
  }
  void AfterLine() { client_->setUpdatesEnabled(false); }

 private:
  static constexpr double kRefreshSeconds = 0.04;
  QWidget* client_;
  Clock& clock_;
  double nextRefresh_ = 0;
};

}  // namespace

void MainWindow::AnalyzeData() {
  st.doingStripChart = 1;
  mixtureTable_->ReplotStarting();
  // The log is replayed from its own text, a line at a time: a file of
  // hundreds of thousands of readings is not held a second time as lines.
  ReadingLog& log = List1->Log();
  const QString taken = log.Text();
  // The rows are made again from the text; their engine data are given back after.
  const QByteArray engine =
      engineForReplot_ ? *std::exchange(engineForReplot_, std::nullopt) : EngineBytesOfLog(log);
  log.Restart();
  // Rebuilt, the log and the list are about as long as the text taken, and
  // are given their room at once instead of growing into it by doubling.
  log.Reserve(taken.size(), taken.count(kLineEnd));
  recorder_->BeginReplay();
  chart_->ResetForReplot();
  // Of a long recording the chart keeps only its last sections; knowing
  // where the replay ends, it draws no section it would clear again.
  chart_->SkipReplayBefore(FirstShownSectionAfter(ReplotLineTimes(taken),
                                                  SectionSecondsForLayout(st.stripChartSeconds)));

  // Every line with a time is replayed, also readings that are 0 or no number
  // (a logger's warm-up error frames, a reading that did not arrive): they are
  // part of the recording, and dropping them here would drop them from the
  // file at the next save.
  ReplotScreen screen(centralWidget(), *sv.clock);
  // The readout, the needle and the list only change on the screen when it is
  // refreshed, so they are brought up to date then and after the last line,
  // not for every line.
  bool shown = true;
  double reading = 0;
  const auto show = [&] {
    Label1[0]->setText(ElapsedTimeText(recorder_->ElapsedTime()));
    Label11[0]->setText(recorder_->CurrentReading());
    FlushPendingRows();
    shown = true;
  };
  // Text after the last line end is no whole line, and is not replayed.
  for (qsizetype from = 0, end; (end = taken.indexOf(kLineEnd, from)) >= 0;
       from = end + kLineEnd.size()) {
    if (Ended()) break;
    const ReplotLine parsed = ParseReplotLine(taken.mid(from, end - from));
    if (!parsed.hasPair) break;
    const QString& line =
        recorder_->ReplayReading(parsed.time, ReplotReadingText(parsed.readingText));
    reading = ReadingValue(recorder_->CurrentReading());
    const QString timeText = ElapsedTimeText(parsed.time);
    // The row's time is its time text's number, its reading the reading's.
    log.ReplayLine(line, kLineEnd, NumericValue(timeText), reading);
    shown = false;
    if (screen.BeforeLine()) show();
    holdNeedle_ = !shown;
    UpdateScreen(st.doingStripChart, parsed.time, line, 1, reading);
    screen.AfterLine();
  }
  holdNeedle_ = false;
  if (!shown) {
    show();
    DrawGaugeNeedle(0, static_cast<float>(reading));
  }
  ApplyEngineAfterReplot(engine);
  mixtureTable_->ReplotDone();
  ShowHowMuchIsShown();
}

void MainWindow::ShowHowMuchIsShown() {
  // Every reading of the file stays in the log and the list; only the chart
  // keeps to its last sections, which the line under the list then says.
  const ReadingLog& rows = List1->Log();
  QString note;
  if (rows.Count() > 0 && !chart_->Shows(rows.Row(0)->Time())) {
    const double first = rows.Row(0)->Time();
    const double last = rows.Row(rows.Count() - 1)->Time();
    note = ShowingLastText(last - chart_->ShownFromSeconds(), last - first);
    // The list's end stands beside the chart, as at the end of a recording.
    List1->scrollToBottom();
  }
  Label7->setText(note);
}

void MainWindow::DrawGraphCursor(float& MousX, float& MousY, int& Index, qint16& FromListFlag) {
  (void)MousY;         // the height plays no part in choosing the reading
  (void)FromListFlag;  // a list selection and a chart click place the cursor alike
  FlushPendingRows();
  if (List1->count() == 0 || Index < 0 || Index >= kSectionCount) {
    chart_->HideMarkers();
    return;
  }
  // The marker shown again below stays up meanwhile: hiding and showing a
  // widget makes the toolkit ask the X server where the pointer is, and this
  // runs for every reading.
  chart_->HideMarkers(Index);

  const float target = MousX + chart_->SectionStartTime(Index);
  // The rows of a recording rise, and are searched by halves: this is the
  // cursor of every reading of a recording, which must not cost more as the
  // list grows, nor take long on an opened file of hundreds of thousands.
  const int best = static_cast<int>(List1->Log().Nearest(target));
  // Its time and reading, before the selection below may change the rows.
  const double rowTime = List1->item(best)->Time();
  const double reading = List1->item(best)->Reading();
  ShowEngineOfRow(best);

  // A changed selection runs the list handler at once, which places the
  // cursor in the row's own section; it finds this row again, so the nesting
  // ends there.
  List1->setCurrentRow(best);

  Label1[0]->setText(ElapsedTimeText(rowTime));
  // Not held to the scale: a reading above it puts the marker out of sight,
  // while the readout and the needle still show it.
  chart_->ShowMarker(Index, rowTime, (reading - st.scaleMin) * st.scaleFactor);
  Label11[0]->setText(FormatByPicture(
      reading, st.fuelType == 5 ? QStringLiteral("#0.00") : QStringLiteral("#0.0")));
  DrawGaugeNeedle(0, static_cast<float>(reading));
}

void MainWindow::List1_Click() {
  // Emptying the list leaves no row selected; there is no reading to show.
  const ReadingListItem* selected = List1->currentItem();
  if (!selected) return;
  const double t = selected->Time();
  const double reading = selected->Reading();
  int section = chart_->SectionForTime(t);
  clickX = static_cast<float>(t - chart_->SectionStartTime(section));
  clickY = static_cast<float>((reading - st.scaleMin) * st.scaleFactor);
  qint16 fromList = 1;
  DrawGraphCursor(clickX, clickY, section, fromList);
}

void MainWindow::Picture3_MouseDown(int Index, QPointF position) {
  (void)Index;  // the position is already in that section's units
  clickX = static_cast<float>(position.x());
  clickY = static_cast<float>(position.y());
}

void MainWindow::Picture3_Click(int Index) {
  qint16 fromList = 0;
  DrawGraphCursor(clickX, clickY, Index, fromList);
}
