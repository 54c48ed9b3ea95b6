// The strip chart on a real main window: layout, grid, trace, section changes
// and the trimming of the log and the list, driven point by point through
// UpdateScreen with the manual clock, as the recording loop and the replot
// drive it.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/reading_line.h"
#include "display/chart_geometry.h"
#include "display/picture_box.h"
#include "display/strip_chart.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"

namespace {
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGray = qRgb(128, 128, 128);

int Row(const PictureBox* box, double y) { return qFloor(box->ToPixels(0, y).y()); }
int Column(const PictureBox* box, double x) { return qFloor(box->ToPixels(x, 0).x()); }

// True when a pixel of `color` lies within one pixel of the user point (x, y).
bool ColorNear(const PictureBox* box, double x, double y, QRgb color) {
  const QPoint centre = box->ToPixels(x, y).toPoint();
  const QImage& image = box->Image();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = centre + QPoint(dx, dy);
      if (image.valid(p) && image.pixel(p) == color) return true;
    }
  return false;
}

QList<QPoint> PixelsOf(const PictureBox* box, QRgb color) {
  QList<QPoint> found;
  const QImage& image = box->Image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == color) found.append(QPoint(x, y));
  return found;
}

// 14.00 lies in the middle of the 11..17 scale.
QString LineAt(double seconds, const QString& reading = QStringLiteral("14.00")) {
  return ReadingLineText(ElapsedTimeText(seconds), reading);
}
}  // namespace

class TstStripChartWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startUpLaysOutThreeSections();
  void scaleTextsOnTheLeftmostSection_data();
  void scaleTextsOnTheLeftmostSection();
  void gridOfFifteenSecondSections();
  void firstLivePointIsADotAtZero();
  void readingsOutsideTheScaleHeldToTheGridLines();
  void traceWidthFollowsThickness_data();
  void traceWidthFollowsThickness();
  void pointOnTheRightEdgeStaysInItsSection();
  void wrapReusesTheOldestSectionAndTrims();
  void readingsAfterALoggerAbsenceDrawnAtTheirTime_data();
  void readingsAfterALoggerAbsenceDrawnAtTheirTime();
  void replotSectionsSpanRecordedTime();
  void stripChartTimeCommand_data();
  void stripChartTimeCommand();
  void marksStayWithTheSectionsShown();

 private:
  MainWindow& StartWindow();
  // Starts a live chart as Start does, with `seconds` per section.
  void BeginLive(qint16 seconds);
  // One reading of the recording loop at `atSeconds` after the chart began:
  // the line is logged and listed, then plotted.
  void PlotLive(double atSeconds, const QString& reading = QStringLiteral("14.00"));
  void PlotRecorded(double recordTime);

  std::unique_ptr<WindowFixture> fx;
  MainWindow* w = nullptr;
  double liveBase = 0;
};

void TstStripChartWindow::init() { fx = std::make_unique<WindowFixture>(); }

void TstStripChartWindow::cleanup() {
  QCOMPARE(fx->prompts.Pending(), 0);
  w = nullptr;
  fx.reset();
}

MainWindow& TstStripChartWindow::StartWindow() {
  w = &fx->Start();
  AppState& st = w->state();
  // The gasoline scale of an RQ-G7, set here so the chart does not lean on
  // the settings code.
  st.scaleMin = 11;
  st.scaleMax = 17;
  st.scaleFactor = 1.0 / 6;
  return *w;
}

void TstStripChartWindow::BeginLive(qint16 seconds) {
  StartWindow();
  AppState& st = w->state();
  st.stripChartSeconds = seconds;
  RecorderTestAccess::State(w->recorder()).recordingActive = 0;
  w->chart().ResetForRecording();
  st.doingStripChart = 1;
  w->Text1->SetText(QString());
  w->List1->clear();
  liveBase = fx->clock.monotonic;
}

void TstStripChartWindow::PlotLive(double atSeconds, const QString& reading) {
  AppState& st = w->state();
  fx->clock.monotonic = liveBase + atSeconds;
  const QString line = LineAt(atSeconds, reading);
  w->Text1->Append(line + QStringLiteral("\r\n"));
  w->List1->addItem(line);
  w->UpdateScreen(st.doingStripChart, atSeconds, line, 0, ReadingValue(reading));
}

void TstStripChartWindow::PlotRecorded(double recordTime) {
  AppState& st = w->state();
  const QString reading = QStringLiteral("14.7");
  w->UpdateScreen(st.doingStripChart, recordTime, LineAt(recordTime, reading), 1,
                  ReadingValue(reading));
}

void TstStripChartWindow::startUpLaysOutThreeSections() {
  StartWindow();
  const AppState& st = w->state();
  QCOMPARE(w->recorder().RecordingActive(), qint16(1));
  QCOMPARE(st.doingStripChart, qint16(1));
  // A missing setting (0) is laid out as 15 seconds.
  QCOMPARE(st.stripChartSeconds, qint16(15));
  const int frameWidth = w->Picture6->width();
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(w->Picture3[i]->x(), SlotLeftPixels(i, frameWidth));
    QCOMPARE(w->Picture3[i]->width(), SectionWidthPixels(frameWidth));
    QCOMPARE(w->Picture3[i]->ScaleWidth(), 15.0);
    QCOMPARE(w->Picture3[i]->ScaleTop(), 1.05);
    QCOMPARE(w->Picture3[i]->ScaleHeight(), -1.1);
    QVERIFY2(!w->Command1[i]->isHidden(), "Start, Stop and Off show after a layout");
  }
  QCOMPARE(w->Label15[0]->text(), QStringLiteral("A/F"));
  QCOMPARE(w->Label15[1]->text(), QStringLiteral("A/F2"));
  QVERIFY(w->Label15[1]->isHidden());
  QCOMPARE(w->Label15[2]->text(), QStringLiteral("Time Divisions are 5 seconds"));
  // Nothing is plotted at start-up.
  for (int i = 0; i < 3; ++i) QVERIFY(PixelsOf(w->Picture3[i], kRed).isEmpty());
}

void TstStripChartWindow::scaleTextsOnTheLeftmostSection_data() {
  QTest::addColumn<double>("scaleMin");
  QTest::addColumn<double>("scaleMax");
  QTest::addColumn<QString>("top");
  QTest::addColumn<QString>("bottom");
  QTest::newRow("gasoline RQ-M9 8..20") << 8.0 << 20.0 << "20"
                                        << "8";
  QTest::newRow("methanol RQ-G7 4.5..7.5") << 4.5 << 7.5 << "7.5"
                                           << "4.5";
  QTest::newRow("lambda RQ-G7 from single precision")
      << static_cast<double>(0.6f) << static_cast<double>(1.2f) << "1.2"
      << ".6";
}

void TstStripChartWindow::scaleTextsOnTheLeftmostSection() {
  QFETCH(double, scaleMin);
  QFETCH(double, scaleMax);
  QFETCH(QString, top);
  QFETCH(QString, bottom);
  StartWindow();
  AppState& st = w->state();
  st.scaleMin = scaleMin;
  st.scaleMax = scaleMax;
  st.scaleFactor = 1 / (scaleMax - scaleMin);
  RecorderTestAccess::State(w->recorder()).recordingActive = 0;
  st.doingStripChart = 2;
  qint16 useRecordedTime = 0;
  w->UpdateScreen(st.doingStripChart, w->recorder().ElapsedTime(), w->recorder().LastLine(),
                  useRecordedTime, ReadingValue(w->recorder().CurrentReading()));
  QCOMPARE(st.doingStripChart, qint16(1));
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(w->Label14[2 * i]->text(), top);
    QCOMPARE(w->Label14[2 * i + 1]->text(), bottom);
    QCOMPARE(w->Label14[2 * i]->isHidden(), i != 0);
    QCOMPARE(w->Label14[2 * i + 1]->isHidden(), i != 0);
  }
}

void TstStripChartWindow::gridOfFifteenSecondSections() {
  StartWindow();
  const PictureBox* box = w->Picture3[1];
  const int top = Row(box, 1);
  const int bottom = Row(box, 0);
  auto grayInColumns = [&](double x) {
    int count = 0;
    for (int c = Column(box, x) - 1; c <= Column(box, x) + 1; ++c)
      for (int r = top + 3; r < bottom - 2; ++r) count += box->Image().pixel(c, r) == kGray;
    return count;
  };
  for (const double x : {0.1, 5.0, 9.9})
    QVERIFY2(grayInColumns(x) > 20, qPrintable(QString::number(x)));
  // 14.8 would be past 14.5, and there is no line at 12 either.
  QCOMPARE(grayInColumns(14.8), 0);
  QCOMPARE(grayInColumns(12.0), 0);
  // The horizontal lines y = 0 and y = 1, dotted across the section.
  for (const double y : {0.0, 1.0}) {
    int count = 0;
    for (int c = 0; c < box->width(); ++c)
      for (int r = Row(box, y) - 1; r <= Row(box, y) + 1; ++r)
        count += box->Image().pixel(c, r) == kGray;
    QVERIFY2(count > box->width() / 4, qPrintable(QString::number(y)));
  }
}

void TstStripChartWindow::firstLivePointIsADotAtZero() {
  BeginLive(15);
  PlotLive(0, QStringLiteral("14.00"));
  const PictureBox* box = w->Picture3[0];
  const QList<QPoint> red = PixelsOf(box, kRed);
  QCOMPARE(red.size(), 1);
  QCOMPARE(red.first().x(), 0);
  QVERIFY(ColorNear(box, 0, 0.5, kRed));
  QCOMPARE(w->chart().PointX(), 0.0f);
  // The next point draws a line on from the dot.
  PlotLive(1, QStringLiteral("14.00"));
  QVERIFY(ColorNear(box, 0.5, 0.5, kRed));
  QVERIFY(ColorNear(box, 1, 0.5, kRed));
}

void TstStripChartWindow::readingsOutsideTheScaleHeldToTheGridLines() {
  BeginLive(15);
  const PictureBox* box = w->Picture3[0];
  PlotLive(0, QStringLiteral("25.00"));  // above 17
  QVERIFY2(ColorNear(box, 0, 1, kRed), "a reading above the scale lies on the top grid line");
  PlotLive(3, QStringLiteral("3.00"));  // below 11
  QVERIFY2(ColorNear(box, 3, 0, kRed), "a reading below the scale lies on the bottom grid line");
  PlotLive(6, QString());  // no reading is 0
  QVERIFY(ColorNear(box, 6, 0, kRed));
  PlotLive(9, QStringLiteral("99.9 Error"));
  QVERIFY(ColorNear(box, 9, 1, kRed));
  const int top = Row(box, 1);
  const int bottom = Row(box, 0);
  for (const QPoint& p : PixelsOf(box, kRed))
    QVERIFY2(p.y() >= top - 1 && p.y() <= bottom + 1, "nothing is drawn outside the band");
}

void TstStripChartWindow::traceWidthFollowsThickness_data() {
  QTest::addColumn<qint16>("thickness");
  QTest::addColumn<int>("rows");
  QTest::newRow("thin") << qint16(0) << 1;
  QTest::newRow("thick") << qint16(1) << 2;
  QTest::newRow("thickest") << qint16(2) << 4;
}

void TstStripChartWindow::traceWidthFollowsThickness() {
  QFETCH(qint16, thickness);
  QFETCH(int, rows);
  BeginLive(15);
  w->state().lineThickness = thickness;
  PlotLive(0);
  PlotLive(1);
  const PictureBox* box = w->Picture3[0];
  const int column = Column(box, 0.5);
  int red = 0;
  for (int r = 0; r < box->height(); ++r) red += box->Image().pixel(column, r) == kRed;
  QCOMPARE(red, rows);
}

void TstStripChartWindow::pointOnTheRightEdgeStaysInItsSection() {
  BeginLive(15);
  PlotLive(0);
  PlotLive(15.0);
  QCOMPARE(w->chart().PointX(), 15.0f);
  QCOMPARE(w->chart().CurrentSection(), 0);
  PlotLive(15.1);
  const StripChart& chart = w->chart();
  QCOMPARE(chart.CurrentSection(), 1);
  QCOMPARE(chart.Wrapped(), false);
  // The first point past the edge is drawn at its own time in the new
  // section, which starts a whole section time after the first.
  QCOMPARE(chart.SectionStartTime(1), 15.0f);
  QCOMPARE(chart.PreviousX(), static_cast<float>(15.1 - 15.0));
  QVERIFY(ColorNear(w->Picture3[1], 0.1, 0.5, kRed));
  PlotLive(16.1);
  QVERIFY(ColorNear(w->Picture3[1], 1, 0.5, kRed));
}

void TstStripChartWindow::wrapReusesTheOldestSectionAndTrims() {
  BeginLive(5);
  // One reading a second: t = 6, 11 and 16 are the first past a right edge.
  for (int t = 0; t <= 15; ++t) PlotLive(t);
  QCOMPARE(w->chart().CurrentSection(), 2);
  QCOMPARE(w->List1->count(), 16);
  PlotLive(16);

  const StripChart& chart = w->chart();
  const int frameWidth = w->Picture6->width();
  QCOMPARE(chart.CurrentSection(), 0);
  QCOMPARE(chart.Wrapped(), true);
  QCOMPARE(w->Picture3[0]->x(), SlotLeftPixels(2, frameWidth));
  QCOMPARE(w->Picture3[1]->x(), 0);
  QCOMPARE(w->Picture3[2]->x(), SlotLeftPixels(1, frameWidth));
  // The scale texts now show on section 1, the new leftmost.
  QCOMPARE(w->Label14[2]->text(), QStringLiteral("17"));
  QCOMPARE(w->Label14[3]->text(), QStringLiteral("11"));
  for (int i = 0; i < 6; ++i) QCOMPARE(w->Label14[i]->isHidden(), i / 2 != 1);
  // The first line drawn in section 1 was t = 6.
  QCOMPARE(w->List1->item(0)->text(), LineAt(6));
  QCOMPARE(w->List1->count(), 11);
  QVERIFY(w->Text1->Text().startsWith(LineAt(6) + QStringLiteral("\r\n")));
  QVERIFY(w->Text1->Text().endsWith(LineAt(16) + QStringLiteral("\r\n")));
  QCOMPARE(w->Text1->Text().count(QStringLiteral("\r\n")), 11);
  QCOMPARE(chart.SectionStartTime(0), 15.0f);
  // The reused section was cleared: only the trace on into the new point at
  // x = 1 is on it.
  QVERIFY(ColorNear(w->Picture3[0], 1, 0.5, kRed));
  for (const QPoint& p : PixelsOf(w->Picture3[0], kRed))
    QVERIFY2(p.x() <= Column(w->Picture3[0], 1) + 1, "the reused section is cleared");

  for (int t = 17; t <= 21; ++t) PlotLive(t);
  QVERIFY(ColorNear(w->Picture3[0], 3, 0.5, kRed));
  // The next change reuses section 1: section 2 goes left, 0 to the middle.
  QCOMPARE(chart.CurrentSection(), 1);
  QCOMPARE(w->Picture3[1]->x(), SlotLeftPixels(2, frameWidth));
  QCOMPARE(w->Picture3[2]->x(), 0);
  QCOMPARE(w->Picture3[0]->x(), SlotLeftPixels(1, frameWidth));
  QCOMPARE(w->List1->item(0)->text(), LineAt(11));
  QVERIFY(w->Text1->Text().startsWith(LineAt(11)));
  QVERIFY(!w->Label14[4]->isHidden());
  QVERIFY(w->Label14[2]->isHidden());
}

void TstStripChartWindow::readingsAfterALoggerAbsenceDrawnAtTheirTime_data() {
  QTest::addColumn<bool>("live");
  QTest::newRow("live: climb at 19.8-21.5 s after a 6-s absence drawn there, not at 15.3-17 s")
      << true;
  QTest::newRow("replot of the same readings") << false;
}

void TstStripChartWindow::readingsAfterALoggerAbsenceDrawnAtTheirTime() {
  QFETCH(bool, live);
  BeginLive(15);
  if (!live) w->chart().ResetForReplot();
  const auto plot = [&](double t, double reading) {
    const QString text = QString::number(reading, 'f', 2);
    if (live) {
      PlotLive(t, text);
    } else {
      w->UpdateScreen(w->state().doingStripChart, t, LineAt(t, text), 1, ReadingValue(text));
    }
  };
  // Lean cruise to 14.0 s; the logger is away for 5.8 s; a climb from 11 to
  // 16.1 follows it from 19.8 to 21.5 s.
  for (int tenth = 0; tenth <= 140; ++tenth) plot(tenth / 10.0, 16.5);
  for (int tenth = 198; tenth <= 215; ++tenth) plot(tenth / 10.0, 11 + (tenth - 198) * 0.3);

  const PictureBox* next = w->Picture3[1];
  QCOMPARE(w->chart().SectionStartTime(1), 15.0f);
  // The climb's first and last readings stand at their own times.
  QVERIFY(ColorNear(next, 4.8, NormaliseReading(11, 11, 17, 1.0 / 6), kRed));
  QVERIFY(ColorNear(next, 6.5, NormaliseReading(16.1, 11, 17, 1.0 / 6), kRed));
  for (const QPoint& p : PixelsOf(next, kRed))
    QVERIFY2(p.x() >= Column(next, 4.8) - 1, "nothing is drawn where no reading came");
  // No line runs from the last reading before the absence to the edge.
  const PictureBox* first = w->Picture3[0];
  for (const QPoint& p : PixelsOf(first, kRed))
    QVERIFY2(p.x() <= Column(first, 14.0) + 1, "the trace breaks across the absence");
}

void TstStripChartWindow::replotSectionsSpanRecordedTime() {
  StartWindow();
  AppState& st = w->state();
  st.stripChartSeconds = 5;
  RecorderTestAccess::State(w->recorder()).recordingActive = 0;
  w->chart().ResetForReplot();
  st.doingStripChart = 1;
  const StripChart& chart = w->chart();
  for (const double t : {0.0, 2.0, 5.0}) PlotRecorded(t);
  QCOMPARE(chart.CurrentSection(), 0);
  PlotRecorded(6.0);
  QCOMPARE(chart.CurrentSection(), 1);
  QCOMPARE(chart.SectionStartTime(1), 5.0f);
  // A gap wider than the chart starts it afresh with the section the next
  // line's time belongs to, not one section on per line.
  // 30 s lies in the timeline's sixth section (25-30 s), drawn by section 2.
  PlotRecorded(30.0);
  QCOMPARE(chart.CurrentSection(), 2);
  QCOMPARE(chart.Wrapped(), false);
  QCOMPARE(chart.SectionStartTime(2), 25.0f);
  QCOMPARE(w->Picture3[2]->x(), 0);
  PlotRecorded(31.0);
  QCOMPARE(chart.CurrentSection(), 0);
  QCOMPARE(chart.SectionStartTime(0), 30.0f);
}

void TstStripChartWindow::stripChartTimeCommand_data() {
  QTest::addColumn<qint16>("before");
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<qint16>("after");
  QTest::addColumn<int>("retries");
  QTest::newRow("4.9 refused, then 5 taken")
      << qint16(20) << QStringList{"4.9", "5"} << qint16(5) << 1;
  QTest::newRow("1500.5 refused, then 1500 taken")
      << qint16(20) << QStringList{"1500.5", "1500"} << qint16(1500) << 1;
  QTest::newRow("7.5 stores 8") << qint16(20) << QStringList{"7.5"} << qint16(8) << 0;
  QTest::newRow("8.5 stores 8") << qint16(20) << QStringList{"8.5"} << qint16(8) << 0;
  QTest::newRow("no number refused, then Cancel changes nothing")
      << qint16(20) << QStringList{"fast", ""} << qint16(20) << 1;
  QTest::newRow("Cancel at once") << qint16(30) << QStringList{""} << qint16(30) << 0;
  QTest::newRow("0 is shown as 15 and kept on Cancel")
      << qint16(0) << QStringList{""} << qint16(15) << 0;
}

void TstStripChartWindow::stripChartTimeCommand() {
  QFETCH(qint16, before);
  QFETCH(QStringList, answers);
  QFETCH(qint16, after);
  QFETCH(int, retries);
  StartWindow();
  w->state().stripChartSeconds = before;
  for (int i = 0; i < answers.size(); ++i) {
    fx->prompts.Type(answers[i]);
    if (i < retries) fx->prompts.Answer(PromptAnswer::Ok);
  }
  w->mnuStripChartTime->trigger();
  QCOMPARE(w->state().stripChartSeconds, after);

  const qint16 shown = before == 0 ? qint16(15) : before;
  const QString prompt =
      QStringLiteral(
          "Enter the number seconds for 1 section of the Strip Chart graph.  There are 3 sections "
          "in the strip chart, so whatever you enter here multiplied by 3 will be the maximum "
          "time recorded.\r\n\r\nStrip Chart time is currently set to ") +
      QString::number(shown) + QStringLiteral(" seconds.");
  const auto& log = fx->prompts.Log();
  QCOMPARE(log.size(), answers.size() + retries);
  int inputs = 0;
  for (const ScriptedPrompts::Record& record : log) {
    if (record.kind == ScriptedPrompts::Kind::InputBox) {
      ++inputs;
      QCOMPARE(record.title, QStringLiteral("Enter Desired Strip Chart Recording Time"));
      QCOMPARE(record.text, prompt);
      QCOMPARE(record.defaultText, QString::number(shown));
    } else {
      QCOMPARE(record.text, QStringLiteral("Enter a value between 5 and 1500.  Try again."));
      QCOMPARE(record.title, kDefaultTitle);
      QCOMPARE(record.buttons, PromptButtons::Ok);
    }
  }
  QCOMPARE(inputs, answers.size());
}

void TstStripChartWindow::marksStayWithTheSectionsShown() {
  BeginLive(5);
  for (int t = 0; t <= 15; ++t)
    PlotLive(t, t % 2 ? QStringLiteral("12.50") : QStringLiteral("14.00"));
  StripChart& chart = w->chart();
  const ChartMark idle{2, 14.0}, pull{9, 12.5}, last{14, 14.0};
  // Nothing is drawn at t = 17 yet.
  chart.MarkReadings({idle, pull, last, {17, 14.0}});
  QCOMPARE(chart.MarkedReadings(), (QList<ChartMark>{idle, pull, last}));
  // A ring in the mark's colour round the trace at t = 9 (x 4 of section 1), not on it.
  const QImage shown = w->Picture3[1]->grab().toImage();
  const QPointF centre = w->Picture3[1]->ToPixels(4, (12.5 - 11) / 6);
  int ring = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx)
      if (shown.pixel((centre + QPointF(dx, dy)).toPoint()) == qRgb(0, 0, 160)) ++ring;
  QVERIFY2(ring > 8, qPrintable(QString::number(ring)));
  QVERIFY(PixelsOf(w->Picture3[1], qRgb(0, 0, 160)).isEmpty());

  // The chart moves on and reuses section 0: the mark at t = 2 goes with its trace.
  PlotLive(16);
  QCOMPARE(chart.MarkedReadings(), (QList<ChartMark>{pull, last}));
  // A time that has left the chart is not marked again.
  chart.MarkReadings({idle, pull});
  QCOMPARE(chart.MarkedReadings(), QList<ChartMark>{pull});
  chart.ResetForRecording();
  QVERIFY(chart.MarkedReadings().isEmpty());
}

QTEST_MAIN(TstStripChartWindow)
#include "tst_strip_chart_window.moc"
