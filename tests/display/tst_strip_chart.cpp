// The strip chart on its own, without a window: a manual clock and settings
// held by the test, readings handed in as numbers, as the window hands them.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "base/reading_line.h"
#include "display/chart_geometry.h"
#include "display/picture_box.h"
#include "display/strip_chart.h"

namespace {
// The chart is laid out this far into the live clock, so a section start
// counted from the clock's zero instead of the layout shows.
constexpr float kLayoutClock = 100;
const QRgb kRed = qRgb(255, 0, 0);

QString LineAt(double seconds) {
  return ReadingLineText(ElapsedTimeText(seconds), QStringLiteral("14.00"));
}

// Columns of the section that hold red, in section seconds (each column's left edge).
QList<double> RedColumns(const PictureBox* box) {
  QList<double> columns;
  const QImage& image = box->Image();
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) == kRed) {
        columns.append(box->ToUser(QPointF(x, 0)).x());
        break;
      }
  return columns;
}

// Readings a tenth apart from `from` to `to` seconds, both included.
QList<double> Tenths(int from, int to) {
  QList<double> times;
  for (int tenth = from; tenth <= to; ++tenth) times.append(tenth / 10.0);
  return times;
}

bool AnyRed(const PictureBox* box) {
  const QImage& image = box->Image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == kRed) return true;
  return false;
}

// A chart 681 x 225 pixels, as the window's frame, with 5-second sections
// and the 11..17 scale.
struct ChartFixture {
  ChartFixture()
      : chart([this] { return clock; }, [this] { return settings; }, QRect(0, 0, 681, 225),
              nullptr) {
    settings.sectionSeconds = 5;
    settings.scaleMin = 11;
    settings.scaleMax = 17;
    settings.scaleFactor = 1.0 / 6;
  }
  // A new live recording laid out at kLayoutClock, as Start and its first pass do.
  void BeginLive() {
    chart.ResetForRecording();
    clock = kLayoutClock;
    chart.Layout();
    startsTrace = true;
  }
  void BeginReplot() {
    chart.ResetForReplot();
    chart.Layout();
    startsTrace = true;
  }
  // One reading a second at 0, 1, .. `lastSecond` after the layout.
  void Plot(int lastSecond, bool recorded) {
    for (int t = 0; t <= lastSecond; ++t) PlotAt(t, recorded);
  }
  // One reading at `seconds` after the layout, with the live clock there too.
  void PlotAt(double seconds, bool recorded, double reading = 14.0) {
    clock = kLayoutClock + static_cast<float>(seconds);
    chart.PlotPoint(reading, seconds, LineAt(seconds), recorded, startsTrace);
    startsTrace = false;
  }
  // Where the sections stand, left to right.
  QList<int> SectionsLeftToRight() const {
    QList<int> order{0, 1, 2};
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return chart.Section(a)->x() < chart.Section(b)->x(); });
    return order;
  }

  float clock = 0;
  ChartSettings settings;
  bool startsTrace = true;
  StripChart chart;
};
}  // namespace

class TstStripChart : public QObject {
  Q_OBJECT
 private slots:
  void layoutReadsTheGivenClock();
  void wrap_data();
  void wrap();
  void trimSignal_data();
  void trimSignal();
  void sectionOfATime_data();
  void sectionOfATime();
  void readingsAfterAnAbsenceDrawnAtTheirTime_data();
  void readingsAfterAnAbsenceDrawnAtTheirTime();
  void liveAndReplotDrawAlike_data();
  void liveAndReplotDrawAlike();
  void gapWiderThanTheChartStartsItAfresh_data();
  void gapWiderThanTheChartStartsItAfresh();
  void thicknessChangedMidRecordingAppliesToTheNextPoint();
  void markerStandsAtTheRecordedTime();
};

void TstStripChart::layoutReadsTheGivenClock() {
  ChartFixture f;
  f.chart.ResetForRecording();
  f.clock = 42.5f;
  QCOMPARE(f.chart.Layout(), 42.5f);
  QCOMPARE(f.chart.CurrentSection(), 0);
  QCOMPARE(f.chart.Wrapped(), false);
  QCOMPARE(f.chart.Caption(0)->text(), QStringLiteral("A/F"));
  QCOMPARE(f.chart.ScaleLabel(0)->text(), QStringLiteral("17"));
  QCOMPARE(f.chart.ScaleLabel(1)->text(), QStringLiteral("11"));
  QCOMPARE(f.chart.Section(2)->ScaleWidth(), 5.0);
}

void TstStripChart::wrap_data() {
  QTest::addColumn<bool>("recorded");
  QTest::addColumn<int>("lastSecond");
  QTest::addColumn<int>("section");
  QTest::addColumn<bool>("wrapped");
  QTest::addColumn<QList<int>>("leftToRight");
  QTest::addColumn<float>("newestStart");
  // Live and replot alike: every section spans exactly 5 seconds of the
  // readings' times, its right edge included (t = 6, 11, 16 and 21 begin one).
  QTest::newRow("live, a point on the right edge stays in its section")
      << false << 5 << 0 << false << QList<int>{0, 1, 2} << 0.0f;
  QTest::newRow("live, the third section filling does not wrap")
      << false << 15 << 2 << false << QList<int>{0, 1, 2} << 10.0f;
  QTest::newRow("live, the first wrap puts section 0 on the right")
      << false << 18 << 0 << true << QList<int>{1, 2, 0} << 15.0f;
  QTest::newRow("live, the second wrap puts section 1 on the right")
      << false << 24 << 1 << true << QList<int>{2, 0, 1} << 20.0f;
  QTest::newRow("replot, the first wrap after three sections of recorded time")
      << true << 16 << 0 << true << QList<int>{1, 2, 0} << 15.0f;
  QTest::newRow("replot, before the wrap")
      << true << 15 << 2 << false << QList<int>{0, 1, 2} << 10.0f;
}

void TstStripChart::wrap() {
  QFETCH(bool, recorded);
  QFETCH(int, lastSecond);
  QFETCH(int, section);
  QFETCH(QList<int>, leftToRight);
  QFETCH(float, newestStart);
  ChartFixture f;
  recorded ? f.BeginReplot() : f.BeginLive();
  f.Plot(lastSecond, recorded);
  QCOMPARE(f.chart.CurrentSection(), section);
  QTEST(f.chart.Wrapped(), "wrapped");
  QCOMPARE(f.SectionsLeftToRight(), leftToRight);
  QCOMPARE(f.chart.SectionStartTime(section), newestStart);
  // Only the leftmost section shows the scale texts.
  for (int i = 0; i < kSectionCount; ++i) {
    QCOMPARE(f.chart.ScaleLabel(2 * i)->isHidden(), i != leftToRight.first());
    QCOMPARE(f.chart.ScaleLabel(2 * i + 1)->isHidden(), i != leftToRight.first());
  }
  // The newest section holds the last point, drawn at its time.
  QCOMPARE(f.chart.PreviousX(), static_cast<float>(lastSecond) - newestStart);
  QVERIFY(AnyRed(f.chart.Section(section)));
  QVERIFY(AnyRed(f.chart.Section(leftToRight.first())));
}

void TstStripChart::trimSignal_data() {
  QTest::addColumn<bool>("recorded");
  QTest::addColumn<int>("lastSecond");
  QTest::addColumn<QStringList>("released");
  QTest::newRow("live, nothing leaves before the wrap") << false << 15 << QStringList{};
  // t = 6 is the first time after section 0's right edge, drawn in section 1.
  QTest::newRow("live, the first wrap keeps from section 1's first line")
      << false << 18 << QStringList{LineAt(6)};
  QTest::newRow("live, every later change keeps from the oldest section's first line")
      << false << 30 << QStringList{LineAt(6), LineAt(11), LineAt(16)};
  QTest::newRow("replot lets no line go: every reading of the file stays")
      << true << 30 << QStringList{};
}

void TstStripChart::trimSignal() {
  QFETCH(bool, recorded);
  QFETCH(int, lastSecond);
  ChartFixture f;
  QSignalSpy reused(&f.chart, &StripChart::SectionReused);
  recorded ? f.BeginReplot() : f.BeginLive();
  f.Plot(lastSecond, recorded);
  QStringList released;
  for (const QList<QVariant>& signal : reused) released << signal.at(0).toString();
  QTEST(released, "released");

  // A new layout starts over: filling its sections lets nothing go.
  reused.clear();
  f.BeginLive();
  f.Plot(15, false);
  QCOMPARE(reused.count(), 0);
}

void TstStripChart::sectionOfATime_data() {
  QTest::addColumn<int>("lastSecond");
  QTest::addColumn<double>("time");
  QTest::addColumn<int>("section");
  // Live, one reading a second: sections start at 0, 5, 10, then 15 (section 0 again).
  QTest::newRow("before the second section, in the first") << 8 << 3.0 << 0;
  QTest::newRow("after the second section started, in it") << 8 << 7.0 << 1;
  QTest::newRow("in the third section") << 14 << 13.0 << 2;
  QTest::newRow("wrapped: the newest time is in reused section 0") << 18 << 19.0 << 0;
  QTest::newRow("wrapped: the oldest time shown is in section 1") << 18 << 7.0 << 1;
  QTest::newRow("wrapped: a time that left the chart falls back to 0") << 18 << 3.0 << 0;
  QTest::newRow("a time exactly at a section start belongs to the section before it")
      << 14 << 10.0 << 1;
}

void TstStripChart::sectionOfATime() {
  QFETCH(int, lastSecond);
  QFETCH(double, time);
  ChartFixture f;
  f.BeginLive();
  f.Plot(lastSecond, false);
  QTEST(f.chart.SectionForTime(time), "section");
}

void TstStripChart::readingsAfterAnAbsenceDrawnAtTheirTime_data() {
  QTest::addColumn<bool>("recorded");
  QTest::newRow("live: a 6-s logger absence across a section edge") << false;
  QTest::newRow("replot of the same readings") << true;
}

void TstStripChart::readingsAfterAnAbsenceDrawnAtTheirTime() {
  QFETCH(bool, recorded);
  ChartFixture f;
  f.settings.sectionSeconds = 15;
  recorded ? f.BeginReplot() : f.BeginLive();
  // The logger is away from 14.0 s to 19.8 s; the climb after it runs to 21.5 s.
  for (const double t : Tenths(0, 140)) f.PlotAt(t, recorded);
  for (const double t : Tenths(198, 215)) f.PlotAt(t, recorded, 11 + (t - 19.8) * 3);

  QCOMPARE(f.chart.CurrentSection(), 1);
  QCOMPARE(f.chart.SectionStartTime(1), 15.0f);
  QCOMPARE(f.chart.PointX(), 6.5f);
  // In section 1 the climb stands from 4.8 to 6.5 s, nothing before it.
  const QList<double> climb = RedColumns(f.chart.Section(1));
  QVERIFY(!climb.isEmpty());
  QVERIFY2(climb.first() > 4.6 && climb.first() <= 4.8, qPrintable(QString::number(climb.first())));
  QVERIFY2(climb.last() >= 6.4 && climb.last() < 6.7, qPrintable(QString::number(climb.last())));
  // The trace breaks across the absence: section 0 ends at 14.0 s, with no
  // line on to its right edge.
  const QList<double> before = RedColumns(f.chart.Section(0));
  QVERIFY2(before.last() < 14.2, qPrintable(QString::number(before.last())));
}

void TstStripChart::liveAndReplotDrawAlike_data() {
  QTest::addColumn<QList<double>>("times");
  QTest::newRow("absences of 2.6 s and of 8 s (two sections on), and the wrap")
      << Tenths(0, 73) + Tenths(99, 131) + Tenths(211, 268);
  QTest::newRow("a minute a tenth apart: twelve sections, nine of them let go") << Tenths(0, 600);
  QTest::newRow("a gap wider than the chart near the end starts it afresh")
      << Tenths(0, 400) + Tenths(641, 690);
  QTest::newRow("a gap wider than the chart, then two more sections")
      << Tenths(0, 120) + Tenths(401, 560);
}

void TstStripChart::liveAndReplotDrawAlike() {
  QFETCH(QList<double>, times);
  ChartFixture live, replot;
  live.settings.sectionSeconds = replot.settings.sectionSeconds = 5;
  live.BeginLive();
  replot.BeginReplot();
  // The replot knows where it ends, and passes over what it would clear again.
  replot.chart.SkipReplayBefore(FirstShownSectionAfter(times, 5));
  for (const double t : times) {
    const double reading = 12 + (qRound(t * 10) % 37) / 10.0;
    live.PlotAt(t, false, reading);
    replot.PlotAt(t, true, reading);
  }
  QCOMPARE(replot.chart.ShownFromSeconds(), live.chart.ShownFromSeconds());
  QCOMPARE(replot.chart.CurrentSection(), live.chart.CurrentSection());
  for (int i = 0; i < kSectionCount; ++i) {
    QCOMPARE(live.chart.SectionStartTime(i), replot.chart.SectionStartTime(i));
    QCOMPARE(live.chart.Section(i)->x(), replot.chart.Section(i)->x());
    QVERIFY2(live.chart.Section(i)->Image() == replot.chart.Section(i)->Image(),
             qPrintable(QStringLiteral("section %1").arg(i)));
  }
  QVERIFY(AnyRed(live.chart.Section(live.chart.CurrentSection())));
}

void TstStripChart::gapWiderThanTheChartStartsItAfresh_data() {
  QTest::addColumn<bool>("recorded");
  QTest::addColumn<QStringList>("released");
  // Live, the lines before the gap leave the log and the list with the chart.
  QTest::newRow("live: the lines before the gap leave with the chart")
      << false << QStringList{LineAt(70.1)};
  QTest::newRow("replot of a file with a 60-s gap lets no line go") << true << QStringList{};
}

void TstStripChart::gapWiderThanTheChartStartsItAfresh() {
  QFETCH(bool, recorded);
  ChartFixture f;
  f.settings.sectionSeconds = 15;
  QSignalSpy reused(&f.chart, &StripChart::SectionReused);
  recorded ? f.BeginReplot() : f.BeginLive();
  for (const double t : Tenths(0, 100)) f.PlotAt(t, recorded);
  for (const double t : Tenths(701, 800)) f.PlotAt(t, recorded);

  // 70.1 s lies in the fifth section of the timeline (60-75 s), drawn by
  // section 1 as sections take turns, which now stands on the left of a
  // chart laid out afresh.
  QCOMPARE(f.SectionsLeftToRight(), (QList<int>{1, 2, 0}));
  QCOMPARE(f.chart.Wrapped(), false);
  QCOMPARE(f.chart.SectionStartTime(1), 60.0f);
  QCOMPARE(f.chart.SectionStartTime(2), 75.0f);
  QCOMPARE(f.chart.SectionStartTime(0), 0.0f);
  QCOMPARE(f.chart.ShownFromSeconds(), 60.0);
  QCOMPARE(f.chart.CurrentSection(), 2);
  QVERIFY(RedColumns(f.chart.Section(1)).first() > 9.9);
  QVERIFY(!AnyRed(f.chart.Section(0)));
  QStringList released;
  for (const QList<QVariant>& signal : reused) released << signal.at(0).toString();
  QTEST(released, "released");
}

void TstStripChart::thicknessChangedMidRecordingAppliesToTheNextPoint() {
  ChartFixture f;
  f.BeginLive();
  f.Plot(1, false);
  f.settings.lineThickness = 2;
  f.PlotAt(2, false);
  const PictureBox* box = f.chart.Section(0);
  auto redRowsAt = [box](double x) {
    const int column = qFloor(box->ToPixels(x, 0).x());
    int rows = 0;
    for (int r = 0; r < box->height(); ++r) rows += box->Image().pixel(column, r) == kRed;
    return rows;
  };
  QCOMPARE(redRowsAt(0.5), 1);
  QCOMPARE(redRowsAt(1.5), 4);
}

void TstStripChart::markerStandsAtTheRecordedTime() {
  ChartFixture f;
  f.BeginLive();
  f.Plot(8, false);  // section 1 starts at 5
  f.chart.ShowMarker(1, 8.0, 0.5);
  QVERIFY(f.chart.Marker(1)->isVisibleTo(&f.chart));
  QCOMPARE(f.chart.Marker(1)->pos(), f.chart.Section(1)->ToPixels(3.0 - 0.3, 0.55).toPoint());
  f.chart.HideMarkers();
  for (int i = 0; i < kSectionCount; ++i) QVERIFY(f.chart.Marker(i)->isHidden());
}

QTEST_MAIN(TstStripChart)
#include "tst_strip_chart.moc"
