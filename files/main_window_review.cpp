// Looking back over a recording: the replot of an opened file, and the review
// cursor placed from a chart click or a row of the reading list.
#include <QLabel>
#include <cmath>

#include "acquisition/reading_line.h"
#include "app/clock.h"
#include "app/main_window.h"
#include "app/numeric.h"
#include "display/strip_chart.h"
#include "files/review.h"

namespace {

// Within this of the newest row's time the newest row is the nearest, when
// rows are at least kRisingRowSeconds (0.05 s) apart.
constexpr double kNewestRowReachSeconds = 0.02;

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
  rec.frameDelimiter = QStringLiteral("\r\n");
  const QStringList lines = ReplotLines(Text1->Text());
  Text1->SetText(QString());
  List1->clear();
  rec.recordingActive = 0;
  chart_->ResetForReplot();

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
    Label1[0]->setText(ElapsedTimeText(rec.elapsedTime));
    Label11[0]->setText(rec.currentReading);
    FlushPendingRows();
    shown = true;
  };
  for (const QString& line : lines) {
    if (Ended()) break;
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) break;
    rec.elapsedTime = parsed.time;
    rec.currentReading = ReplotReadingText(parsed.readingText);
    reading = ReadingValue(rec.currentReading);
    rec.lastLine = ReadingLineText(ElapsedTimeText(rec.elapsedTime), rec.currentReading);
    Text1->Append(rec.lastLine + QStringLiteral("\r\n"));
    pendingRows_.append(rec.lastLine);
    shown = false;
    if (screen.BeforeLine()) show();
    holdNeedle_ = !shown;
    qint16 startOver = 0;
    qint16 useRecordedTime = 1;
    UpdateScreen(startOver, st.doingStripChart, rec.elapsedTime, rec.lastLine, useRecordedTime,
                 reading);
    screen.AfterLine();
  }
  holdNeedle_ = false;
  if (!shown) {
    show();
    DrawGaugeNeedle(0, static_cast<float>(reading));
  }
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
  const int newest = List1->count() - 1;
  const QString newestText = List1->item(newest)->text();
  int best = newest;
  QString bestText = newestText;
  // Rows half a tenth or more apart: none lies nearer than the newest to a
  // time this close to it. This is the cursor of every reading of a
  // recording, which must not cost more as the list grows.
  if (!listRowsRising_ || std::fabs(RowTime(newestText) - target) >= kNewestRowReachSeconds) {
    const QStringList rows = ListRows();
    QList<double> rowTimes;
    rowTimes.reserve(rows.size());
    for (const QString& row : rows) rowTimes.append(RowTime(row));
    best = NearestRow(rowTimes, target);
    bestText = rows[best];
  }

  // A changed selection runs the list handler at once, which places the
  // cursor in the row's own section; it finds this row again, so the nesting
  // ends there.
  List1->setCurrentRow(best);

  const double rowTime = RowTime(bestText);
  Label1[0]->setText(ElapsedTimeText(rowTime));
  const double reading = RowReading(bestText);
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
  const QString row = selected->text();
  const double t = RowTime(row);
  const double reading = RowReading(row);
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
