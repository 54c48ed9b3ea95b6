// The strip chart's entry points on the window: UpdateScreen hands each
// reading to the needle and the chart, and the lines a live chart's reused
// section lets go are cut from the log and the list here, since the chart
// knows neither.
#include <QAbstractItemModel>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

#include "base/numeric.h"
#include "base/prompts.h"
#include "display/chart_geometry.h"
#include "display/strip_chart.h"
#include "window/main_window.h"

namespace {
constexpr qint16 kFallbackPromptSeconds = 15;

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

void MainWindow::UpdateScreen(qint16& DoingStripChart, double RecordTime, const QString& LastText1,
                              qint16 UseRecordedTime, double Reading) {
  const bool laidOut = recorder_->RecordingActive() == 0;
  if (laidOut) ChartLayout();
  if (!std::exchange(holdNeedle_, false)) DrawGaugeNeedle(0, static_cast<float>(Reading));
  if (DoingStripChart == 2) {
    DoingStripChart = 1;
    return;
  }
  // Live and replayed readings are placed alike, by the time they were logged with.
  chart_->PlotPoint(Reading, RecordTime, LastText1, UseRecordedTime == 1, laidOut);
}

void MainWindow::ChartLayout() {
  // A damaged or missing section time is laid out, and kept from now on, as 15.
  st.stripChartSeconds = SectionSecondsForLayout(st.stripChartSeconds);
  const float now = chart_->Layout();
  // After any layout Start, Stop and the frame's "Off" show.
  for (QPushButton* button : {Command1[0], Command1[1], Command1[2]}) button->show();
  recorder_->SetTimeZero(now);
}

ChartSettings MainWindow::CurrentChartSettings() const {
  return ChartSettings{st.stripChartSeconds, st.lineThickness, st.scaleMin, st.scaleMax,
                       st.scaleFactor};
}

void MainWindow::TrimLogAndList(const QString& firstKept) {
  FlushPendingRows();
  // The selected row stays the same reading; only its index moves, which is
  // no new selection, so the review cursor is not asked to follow it.
  const QSignalBlocker quiet(List1);
  List1->Log().Trim(firstKept);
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
