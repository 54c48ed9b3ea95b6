// The strip chart's arithmetic, without a window.
#include <QTest>

#include "display/chart_geometry.h"

using FloatList = QList<float>;
using Slots = std::array<int, 3>;
// Declaring the three-slot array as a metatype lets it serve as a QTest column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Slots)

class TstChartGeometry : public QObject {
  Q_OBJECT
 private slots:
  void normaliseReading_data();
  void normaliseReading();
  void sectionSecondsForLayout_data();
  void sectionSecondsForLayout();
  void gridLinePositions_data();
  void gridLinePositions();
  void tracePenWidth_data();
  void tracePenWidth();
  void scaleText_data();
  void scaleText();
  void sectionSlotsAfterChange_data();
  void sectionSlotsAfterChange();
  void slotPixels();
  void timelineSectionOf_data();
  void timelineSectionOf();
  void firstShownSectionAfter_data();
  void firstShownSectionAfter();
  void showingLastText_data();
  void showingLastText();
  void sectionTimeAnswer_data();
  void sectionTimeAnswer();
};

// The fourth argument passed below is the reciprocal of the scale's span, and the rows expect the
// result clamped to 0..1. For 14 on 11..17: (14 − 11) × 1/6 = 0.5.
void TstChartGeometry::normaliseReading_data() {
  QTest::addColumn<double>("reading");
  QTest::addColumn<double>("scaleMin");
  QTest::addColumn<double>("scaleMax");
  QTest::addColumn<float>("expected");
  QTest::newRow("middle of 11..17") << 14.0 << 11.0 << 17.0 << 0.5f;
  QTest::newRow("exactly the minimum lies on the lower line") << 11.0 << 11.0 << 17.0 << 0.0f;
  QTest::newRow("below the minimum is held to the lower line") << 3.0 << 11.0 << 17.0 << 0.0f;
  QTest::newRow("exactly the maximum lies on the upper line") << 17.0 << 11.0 << 17.0 << 1.0f;
  QTest::newRow("above the maximum is held to the upper line") << 25.0 << 11.0 << 17.0 << 1.0f;
  // A missing reading of 0 lies below an 8..20 scale, so it is drawn on the lower line like any
  // other low value.
  QTest::newRow("no reading (0) with an 8..20 scale") << 0.0 << 8.0 << 20.0 << 0.0f;
  QTest::newRow("lambda 0.9 on 0.6..1.2") << 0.9 << 0.6 << 1.2 << 0.5f;
  // Infinity exceeds any maximum and must be clamped to 1 rather than coming out as NaN.
  QTest::newRow("an endless reading is held to the top")
      << std::numeric_limits<double>::infinity() << 11.0 << 17.0 << 1.0f;
}

void TstChartGeometry::normaliseReading() {
  QFETCH(double, reading);
  QFETCH(double, scaleMin);
  QFETCH(double, scaleMax);
  QFETCH(float, expected);
  QCOMPARE(NormaliseReading(reading, scaleMin, scaleMax, 1.0 / (scaleMax - scaleMin)), expected);
}

// Stored values from 1 to 1500 are kept, even those the menu would not offer. Anything else,
// including the 0 of an absent setting, becomes 15.
void TstChartGeometry::sectionSecondsForLayout_data() {
  QTest::addColumn<qint16>("stored");
  QTest::addColumn<qint16>("expected");
  QTest::newRow("0 from a missing setting becomes 15") << qint16(0) << qint16(15);
  QTest::newRow("2000 becomes 15") << qint16(2000) << qint16(15);
  QTest::newRow("negative becomes 15") << qint16(-4) << qint16(15);
  QTest::newRow("3 stays 3 (below the menu's 5)") << qint16(3) << qint16(3);
  QTest::newRow("1 stays") << qint16(1) << qint16(1);
  QTest::newRow("1500 stays") << qint16(1500) << qint16(1500);
  QTest::newRow("1501 becomes 15") << qint16(1501) << qint16(15);
}

void TstChartGeometry::sectionSecondsForLayout() {
  QFETCH(qint16, stored);
  QFETCH(qint16, expected);
  QCOMPARE(SectionSecondsForLayout(stored), expected);
}

// Lines start at 0.1 s and step by 4.9 s, summed in single precision, while a position is no more
// than seconds − 0.5. For 10 s the limit is 9.5, so 0.1 and 5.0 are drawn and 9.9 is not.
void TstChartGeometry::gridLinePositions_data() {
  QTest::addColumn<qint16>("seconds");
  QTest::addColumn<int>("count");
  QTest::addColumn<FloatList>("first");  // the leading positions
  QTest::addColumn<float>("last");
  // s1 to s3 are built by float additions, so they carry the same rounding as a running
  // single-precision sum.
  const float s1 = 0.1f;
  const float s2 = s1 + 4.9f;
  const float s3 = s2 + 4.9f;
  QTest::newRow("5 s: only 0.1") << qint16(5) << 1 << FloatList{s1} << s1;
  QTest::newRow("10 s: 9.9 is beyond 9.5") << qint16(10) << 2 << FloatList{s1, s2} << s2;
  QTest::newRow("15 s: 0.1, 5.0 and 9.9") << qint16(15) << 3 << FloatList{s1, s2, s3} << s3;
  // 0.1 + 6 x 4.9 comes to 29.4999981 in single precision: still drawn.
  QTest::newRow("30 s: the sum near 29.5 is drawn")
      << qint16(30) << 7 << FloatList{s1, s2, s3} << 29.4999981f;
  // The single-precision sum reaches 1499.50439, past 1499.5, where the exact
  // sum 1499.5 would still be drawn.
  QTest::newRow("1500 s: the single-precision sum stops one line early")
      << qint16(1500) << 306 << FloatList{s1, s2, s3} << 1494.60437f;
}

void TstChartGeometry::gridLinePositions() {
  QFETCH(qint16, seconds);
  QFETCH(int, count);
  QFETCH(FloatList, first);
  QFETCH(float, last);
  const QList<float> positions = GridLinePositions(seconds);
  QCOMPARE(positions.size(), count);
  QCOMPARE(positions.mid(0, first.size()), first);
  QCOMPARE(positions.last(), last);
  // These two checks hold for every row: the last line is inside the limit, and one more 4.9 step
  // would pass it.
  QVERIFY(static_cast<double>(positions.last()) <= seconds - 0.5);
  QVERIFY(static_cast<double>(positions.last() + 4.9f) > seconds - 0.5);
}

void TstChartGeometry::tracePenWidth_data() {
  QTest::addColumn<qint16>("thickness");
  QTest::addColumn<int>("pixels");
  // Thickness 0, 1 and 2 give 1, 2 and 4 pixels; any other stored value falls back to 1.
  QTest::newRow("thin") << qint16(0) << 1;
  QTest::newRow("thick") << qint16(1) << 2;
  QTest::newRow("thickest") << qint16(2) << 4;
  QTest::newRow("damaged setting 3 draws thin") << qint16(3) << 1;
  QTest::newRow("damaged setting -1 draws thin") << qint16(-1) << 1;
}

void TstChartGeometry::tracePenWidth() {
  QFETCH(qint16, thickness);
  QFETCH(int, pixels);
  QCOMPARE(TracePenWidth(thickness), pixels);
}

// Values below 1 lose their leading zero, and whole numbers show no decimal point.
void TstChartGeometry::scaleText_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole number") << 20.0 << "20";
  QTest::newRow("one decimal") << 4.5 << "4.5";
  // The scale arrives through a single-precision working value.
  QTest::newRow("0.6 from single precision, no leading zero") << static_cast<double>(0.6f) << ".6";
  QTest::newRow("0.3 from single precision") << static_cast<double>(0.3f) << ".3";
  QTest::newRow("1.2 from single precision") << static_cast<double>(1.2f) << "1.2";
}

void TstChartGeometry::scaleText() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(ScaleText(value), text);
}

// Each Slots element is the screen slot, 0 left to 2 right, of the section with that index. The
// newest section takes slot 2, the one after it modulo 3 takes slot 0, and the remaining one takes
// slot 1. Traced for newest 0: section 0 gets 2, section 1 gets 0 and section 2 gets 1.
void TstChartGeometry::sectionSlotsAfterChange_data() {
  QTest::addColumn<int>("newest");
  QTest::addColumn<Slots>("expected");  // slot of section 0, 1, 2
  QTest::newRow("first wrap: 0 newest on the right, 1 left, 2 middle") << 0 << Slots{2, 0, 1};
  QTest::newRow("then 1 newest: 2 left, 0 middle") << 1 << Slots{1, 2, 0};
  QTest::newRow("then 2 newest: back to the first order") << 2 << Slots{0, 1, 2};
}

void TstChartGeometry::sectionSlotsAfterChange() {
  QFETCH(int, newest);
  QFETCH(Slots, expected);
  QCOMPARE(SectionSlotsAfterChange(newest), expected);
}

// Both fractional lefts round to the nearest pixel rather than down; truncating 226.77 would start
// slot 1 at 226.
void TstChartGeometry::slotPixels() {
  // The chart frame is 681 pixels wide (10215 twips).
  QCOMPARE(SlotLeftPixels(0, 681), 0);
  QCOMPARE(SlotLeftPixels(1, 681), 227);  // 226.77
  QCOMPARE(SlotLeftPixels(2, 681), 454);  // 453.55
  QCOMPARE(SectionWidthPixels(681), 227);
}

// The rows fit section = ceil(seconds / sectionSeconds) − 1, held at 0 at least. 15.0 / 15 = 1
// gives section 0, 15.1 / 15 gives section 1, and 13333.3 / 15 = 888.9 gives 888.
void TstChartGeometry::timelineSectionOf_data() {
  QTest::addColumn<double>("seconds");
  QTest::addColumn<qint16>("sectionSeconds");
  QTest::addColumn<qint64>("section");
  QTest::newRow("time 0 is in the first section") << 0.0 << qint16(15) << qint64(0);
  QTest::newRow("inside the first section") << 7.3 << qint16(15) << qint64(0);
  QTest::newRow("a time on the right edge stays in its section") << 15.0 << qint16(15) << qint64(0);
  QTest::newRow("just past the edge: the next section") << 15.1 << qint16(15) << qint64(1);
  QTest::newRow("after a 6-s absence across the edge: where the time is")
      << 19.8 << qint16(15) << qint64(1);
  QTest::newRow("a 200,000-row log's last reading") << 13333.3 << qint16(15) << qint64(888);
  // Negative times and NaN both come out as section 0, never a negative index.
  QTest::newRow("a time before zero stays in the first section") << -3.0 << qint16(15) << qint64(0);
  QTest::newRow("1500-second sections") << 4500.0 << qint16(1500) << qint64(2);
  // 1.7e15 / 5 is 3.4e14, so the section index needs 64 bits; it is far past the 32-bit range.
  QTest::newRow("an imported row at 1.7e15 s") << 1.7e15 << qint16(5) << qint64(339999999999999);
  QTest::newRow("no number is in the first section")
      << std::numeric_limits<double>::quiet_NaN() << qint16(15) << qint64(0);
}

void TstChartGeometry::timelineSectionOf() {
  QFETCH(double, seconds);
  QFETCH(qint16, sectionSeconds);
  QTEST(TimelineSectionOf(seconds, sectionSeconds), "section");
}

// FirstShownSectionAfter is given 15-second sections, three shown at once. A reading in section
// first + 3 moves the first on by one. A gap wider than the chart restarts it at the section of
// the reading after the gap.
void TstChartGeometry::firstShownSectionAfter_data() {
  QTest::addColumn<QList<double>>("times");
  QTest::addColumn<qint64>("section");
  QTest::newRow("nothing drawn: the layout's first") << QList<double>{} << qint64(0);
  QTest::newRow("within the three sections laid out") << QList<double>{0, 20, 44.9} << qint64(0);
  QTest::newRow("the fourth section: the first has gone")
      << QList<double>{0, 20, 45.1} << qint64(1);
  QTest::newRow("readings hours apart: each starts the chart afresh")
      << QList<double>{0.1, 6000, 13333.3} << qint64(888);
  // 10 lies in section 0 and 70.1 in section 4, 60.1 s later, so the chart restarts at 4. 80, in
  // section 5, keeps it there.
  QTest::newRow("a gap wider than the chart starts it afresh at the reading after it")
      << QList<double>{0.1, 10, 70.1, 80} << qint64(4);
  QTest::newRow("a gap of two sections is no fresh start")
      << QList<double>{0.1, 10, 40} << qint64(0);
  // After the restart at 4, 120 falls in section 7, because 120 / 15 is exactly 8 and a right edge
  // stays in its section. The first shown section therefore becomes 5.
  QTest::newRow("after a fresh start the chart moves on again")
      << QList<double>{0.1, 70.1, 80, 100, 120} << qint64(5);
  // 50, in section 3, has moved the first to 1. The late 3-second reading in section 0 does not
  // move it back.
  QTest::newRow("a time before the one drawn stays in its section")
      << QList<double>{0.1, 20, 40, 50, 3} << qint64(1);
}

void TstChartGeometry::firstShownSectionAfter() {
  QFETCH(QList<double>, times);
  QTEST(FirstShownSectionAfter(times, 15), "section");
}

// Whole seconds are shown unless both numbers round to the same one. 44.8 and 45.1 both round to
// 45, so tenths are used instead.
void TstChartGeometry::showingLastText_data() {
  QTest::addColumn<double>("shown");
  QTest::addColumn<double>("recording");
  QTest::addColumn<QString>("text");
  QTest::newRow("the end of a long log") << 43.3 << 13333.2 << "showing the last 43 s of 13333 s";
  QTest::newRow("the whole chart of 15-s sections")
      << 45.0 << 180.0 << "showing the last 45 s of 180 s";
  QTest::newRow("close enough to look equal: tenths")
      << 44.8 << 45.1 << "showing the last 44.8 s of 45.1 s";
}

void TstChartGeometry::showingLastText() {
  QFETCH(double, shown);
  QFETCH(double, recording);
  QTEST(ShowingLastText(shown, recording), "text");
}

// Only an empty answer counts as not given. A number is taken when it lies in 5..1500 before
// rounding, so 4.9 and 1500.5 are refused although they would round into range. An accepted value
// is rounded half to even, giving 8 for both 7.5 and 8.5.
void TstChartGeometry::sectionTimeAnswer_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("given");
  QTest::addColumn<int>("seconds");  // -1: refused
  QTest::newRow("cancel or empty field") << "" << false << -1;
  QTest::newRow("4.9 is refused") << "4.9" << true << -1;
  QTest::newRow("5 is taken") << "5" << true << 5;
  QTest::newRow("1500 is taken") << "1500" << true << 1500;
  QTest::newRow("1500.5 is refused") << "1500.5" << true << -1;
  QTest::newRow("7.5 stores 8") << "7.5" << true << 8;
  QTest::newRow("8.5 stores 8") << "8.5" << true << 8;
  QTest::newRow("blanks around the number") << "  30 " << true << 30;
  QTest::newRow("no number is refused like one below 5") << "abc" << true << -1;
  QTest::newRow("only blanks are refused") << "   " << true << -1;
  // 1e400 overflows a double and is refused rather than clamped to 1500.
  QTest::newRow("a huge number is refused") << "1e400" << true << -1;
}

void TstChartGeometry::sectionTimeAnswer() {
  QFETCH(QString, answer);
  QFETCH(bool, given);
  QFETCH(int, seconds);
  const SectionTimeAnswer parsed = ParseSectionTimeAnswer(answer);
  QCOMPARE(parsed.given, given);
  // A seconds value of −1 in a row means no stored value is expected, so the optional must be
  // empty exactly then.
  QCOMPARE(parsed.seconds.has_value(), seconds >= 0);
  if (parsed.seconds) QCOMPARE(int(*parsed.seconds), seconds);
}

QTEST_GUILESS_MAIN(TstChartGeometry)
#include "tst_chart_geometry.moc"
