// Looking back over a recording: the replot of an opened file, and the review
// cursor placed from a chart click or a row of the reading list.
#include <QLabel>
#include <QListWidget>

#include "acquisition/reading_line.h"
#include "app/clock.h"
#include "app/main_window.h"
#include "app/numeric.h"
#include "display/strip_chart.h"
#include "files/review.h"

namespace {

// The replot lets the window's events run after every line, as a recording
// does, so clicks and menus work while it runs. Putting each of tens of
// thousands of lines on the screen as it comes costs far more than replaying
// it, though, so while a replot runs the screen is brought up to date a few
// times a second, and the list lays out its rows a batch at a time instead of
// all of them again after every row added. Everything drawn is the same.
class ReplotScreen {
 public:
  ReplotScreen(QWidget* client, QListWidget* list, Clock& clock)
      : client_(client), list_(list), clock_(clock), listLayout_(list->layoutMode()) {
    list_->setLayoutMode(QListView::Batched);
    nextRefresh_ = clock_.MonotonicSeconds() + kRefreshSeconds;
    client_->setUpdatesEnabled(false);
  }
  ~ReplotScreen() {
    // The rows still waiting for their batch are laid out now, so the list
    // is complete when the replot returns.
    list_->setLayoutMode(listLayout_);
    list_->doItemsLayout();
    client_->setUpdatesEnabled(true);
  }
  // Before a line is drawn: when a refresh is due, the events run by this
  // line's drawing repaint the window.
  void BeforeLine() {
    if (clock_.MonotonicSeconds() < nextRefresh_) return;
    client_->setUpdatesEnabled(true);
    nextRefresh_ = clock_.MonotonicSeconds() + kRefreshSeconds;
  }
  void AfterLine() { client_->setUpdatesEnabled(false); }

 private:
  static constexpr double kRefreshSeconds = 0.04;
  QWidget* client_;
  QListWidget* list_;
  Clock& clock_;
  const QListView::LayoutMode listLayout_;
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
  ReplotScreen screen(centralWidget(), List1, *sv.clock);
  for (const QString& line : lines) {
    if (Ended()) break;
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) break;
    rec.elapsedTime = parsed.time;
    Label1[0]->setText(ElapsedTimeText(rec.elapsedTime));
    rec.currentReading = ReplotReadingText(parsed.readingText);
    const double reading = ReadingValue(rec.currentReading);
    Label11[0]->setText(rec.currentReading);
    rec.lastLine = ReadingLineText(Label1[0]->text(), rec.currentReading);
    Text1->Append(rec.lastLine + QStringLiteral("\r\n"));
    List1->addItem(rec.lastLine);
    qint16 startOver = 0;
    qint16 useRecordedTime = 1;
    screen.BeforeLine();
    UpdateScreen(startOver, st.doingStripChart, rec.elapsedTime, rec.lastLine, useRecordedTime,
                 reading);
    screen.AfterLine();
  }
}

void MainWindow::DrawGraphCursor(float& MousX, float& MousY, int& Index, qint16& FromListFlag) {
  (void)MousY;         // the height plays no part in choosing the reading
  (void)FromListFlag;  // a list selection and a chart click place the cursor alike
  chart_->HideMarkers();
  if (List1->count() == 0 || Index < 0 || Index >= kSectionCount) return;

  const float target = MousX + chart_->SectionStartTime(Index);
  const QStringList rows = ListRows();
  QList<double> rowTimes;
  rowTimes.reserve(rows.size());
  for (const QString& row : rows) rowTimes.append(RowTime(row));
  const int best = NearestRow(rowTimes, target);
  const QString bestText = rows[best];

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
  QListWidgetItem* selected = List1->currentItem();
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
