// The strip chart on its own, without a window: a manual clock and settings
// held by the test, readings handed in as numbers, as the window hands them.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "acquisition/reading_line.h"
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
    for (int t = 0; t <= lastSecond; ++t) {
      clock = kLayoutClock + static_cast<float>(t);
      chart.TakeLine(LineAt(t));
      chart.PlotPoint(14.0, t, recorded, startsTrace);
      startsTrace = false;
    }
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
  // Live: t = 6, 12, 18 and 24 cross a right edge (x runs from 0 in each section).
  QTest::newRow("live, a point on the right edge stays in its section")
      << false << 5 << 0 << false << QList<int>{0, 1, 2} << 0.0f;
  QTest::newRow("live, the third section filling does not wrap")
      << false << 17 << 2 << false << QList<int>{0, 1, 2} << 12.0f;
  QTest::newRow("live, the first wrap puts section 0 on the right")
      << false << 18 << 0 << true << QList<int>{1, 2, 0} << 18.0f;
  QTest::newRow("live, the second wrap puts section 1 on the right")
      << false << 24 << 1 << true << QList<int>{2, 0, 1} << 24.0f;
  // Replot: every section spans exactly 5 recorded seconds.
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
  // The section just changed to is clear; one that was drawn in is not.
  const bool changedAtLastPoint = f.chart.PreviousX() == 0;
  QCOMPARE(AnyRed(f.chart.Section(section)), !changedAtLastPoint);
  QVERIFY(AnyRed(f.chart.Section(leftToRight.first())));
}

void TstStripChart::trimSignal_data() {
  QTest::addColumn<bool>("recorded");
  QTest::addColumn<int>("lastSecond");
  QTest::addColumn<QStringList>("released");
  QTest::newRow("live, nothing leaves before the wrap") << false << 17 << QStringList{};
  // t = 6 crossed into section 1, so the first line drawn there is t = 7.
  QTest::newRow("live, the first wrap keeps from section 1's first line")
      << false << 18 << QStringList{LineAt(7)};
  QTest::newRow("live, every later change keeps from the oldest section's first line")
      << false << 30 << QStringList{LineAt(7), LineAt(13), LineAt(19)};
  QTest::newRow("replot, the first wrap keeps from section 1's first line")
      << true << 16 << QStringList{LineAt(7)};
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
  f.Plot(17, false);
  QCOMPARE(reused.count(), 0);
}

void TstStripChart::sectionOfATime_data() {
  QTest::addColumn<int>("lastSecond");
  QTest::addColumn<double>("time");
  QTest::addColumn<int>("section");
  // Live, one reading a second: sections start at 0, 6, 12, then 18 (section 0 again).
  QTest::newRow("before the second section, in the first") << 8 << 3.0 << 0;
  QTest::newRow("after the second section started, in it") << 8 << 7.0 << 1;
  QTest::newRow("in the third section") << 14 << 13.0 << 2;
  QTest::newRow("wrapped: the newest time is in reused section 0") << 18 << 19.0 << 0;
  QTest::newRow("wrapped: the oldest time shown is in section 1") << 18 << 7.0 << 1;
  QTest::newRow("wrapped: a time that left the chart falls back to 0") << 18 << 3.0 << 0;
  QTest::newRow("a time exactly at a section start matches none and falls back to 0")
      << 14 << 12.0 << 0;
}

void TstStripChart::sectionOfATime() {
  QFETCH(int, lastSecond);
  QFETCH(double, time);
  ChartFixture f;
  f.BeginLive();
  f.Plot(lastSecond, false);
  QTEST(f.chart.SectionForTime(time), "section");
}

void TstStripChart::thicknessChangedMidRecordingAppliesToTheNextPoint() {
  ChartFixture f;
  f.BeginLive();
  f.Plot(1, false);
  f.settings.lineThickness = 2;
  f.clock = kLayoutClock + 4;
  f.chart.TakeLine(LineAt(4));
  f.chart.PlotPoint(14.0, 4, false, false);
  const PictureBox* box = f.chart.Section(0);
  auto redRowsAt = [box](double x) {
    const int column = qFloor(box->ToPixels(x, 0).x());
    int rows = 0;
    for (int r = 0; r < box->height(); ++r) rows += box->Image().pixel(column, r) == kRed;
    return rows;
  };
  QCOMPARE(redRowsAt(0.5), 1);
  QCOMPARE(redRowsAt(2.5), 4);
}

void TstStripChart::markerStandsAtTheRecordedTime() {
  ChartFixture f;
  f.BeginLive();
  f.Plot(8, false);  // section 1 starts at 6
  f.chart.ShowMarker(1, 8.0, 0.5);
  QVERIFY(f.chart.Marker(1)->isVisibleTo(&f.chart));
  QCOMPARE(f.chart.Marker(1)->pos(), f.chart.Section(1)->ToPixels(2.0 - 0.3, 0.55).toPoint());
  f.chart.HideMarkers();
  for (int i = 0; i < kSectionCount; ++i) QVERIFY(f.chart.Marker(i)->isHidden());
}

QTEST_MAIN(TstStripChart)
#include "tst_strip_chart.moc"
