/*
 * Checks, row by row, two searches behind the review cursor. NearestRow maps a time to the index
 * of the closest entry in a list of times, and SectionForTime maps a time to one of three chart
 * sections from their start times. Each _data slot fills a table that its matching slot fetches
 * and checks with QTEST, and initTestCase sets a German default locale before any row runs.
 */
#include <QLocale>
#include <QTest>

#include "base/reading_log.h"
#include "display/chart_geometry.h"

// The review cursor's search: the nearest row and a time's section.
class TstReview : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void nearestRow_data();
  void nearestRow();
  void sectionForTime_data();
  void sectionForTime();
};

using Times = QList<double>;

void TstReview::initTestCase() {
  // A decimal comma in the user's locale changes nothing read or written here.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstReview::nearestRow_data() {
  QTest::addColumn<Times>("times");
  QTest::addColumn<double>("target");
  QTest::addColumn<int>("row");
  QTest::newRow("closest row") << Times{1, 2, 3, 4} << 2.8 << 2;
  // On a tie the earlier row wins: 2.5 is 0.5 from both 2 and 3, and the expected index is 1.
  QTest::newRow("halfway: the first of the two") << Times{1, 2, 3} << 2.5 << 1;
  QTest::newRow("equal times: the first row") << Times{1, 2, 2, 3} << 2.0 << 1;
  QTest::newRow("before every row") << Times{10, 11} << -50.0 << 0;
  QTest::newRow("after every row") << Times{10, 11} << 900.0 << 1;
  // Only a row less than 100000 s from the target is chosen; with none that close the answer is
  // row 0, although 400000 is nearer than 5.
  QTest::newRow("nothing within 100000 s gives row 0") << Times{5, 400000} << 250000.0 << 0;
  QTest::newRow("exactly 100000 s away is not closer") << Times{0, 100000} << 200000.0 << 0;
  // An empty list gives -1, not 0.
  QTest::newRow("no rows") << Times{} << 1.0 << -1;
}

void TstReview::nearestRow() {
  QFETCH(Times, times);
  QFETCH(double, target);
  QTEST(NearestRow(times, target), "row");
}

void TstReview::sectionForTime_data() {
  QTest::addColumn<float>("start0");
  QTest::addColumn<float>("start1");
  QTest::addColumn<float>("start2");
  QTest::addColumn<double>("time");
  QTest::addColumn<int>("section");
  QTest::newRow("first section, others not started") << 0.f << 0.f << 0.f << 12.0 << 0;
  QTest::newRow("time 0 has no section after it: 0") << 0.f << 15.f << 30.f << 0.0 << 0;
  QTest::newRow("filled chart, middle") << 0.f << 15.f << 30.f << 20.0 << 1;
  // A section holds the times after its start up to and including the next start, so 15.0 falls in
  // section 0.
  QTest::newRow("a section's start time belongs to the one before")
      << 0.f << 15.f << 30.f << 15.0 << 0;
  QTest::newRow("filled chart, last") << 0.f << 15.f << 30.f << 44.9 << 2;
  QTest::newRow("wrapped: section 0 is the newest") << 45.f << 15.f << 30.f << 47.0 << 0;
  QTest::newRow("wrapped: oldest shown is section 1") << 45.f << 15.f << 30.f << 16.0 << 1;
  QTest::newRow("wrapped: section 2 up to section 0's start") << 45.f << 15.f << 30.f << 44.0 << 2;
  // A later start of 0 marks a section not begun, so 99 stays in section 1.
  QTest::newRow("live, second section started") << 0.f << 15.3f << 0.f << 99.0 << 1;
  // Readings are placed by their time: one on a section's right edge is drawn
  // in that section, also once the chart has wrapped.
  QTest::newRow("wrapped: a time on the oldest section's right edge is in it")
      << 45.f << 15.f << 30.f << 30.0 << 1;
  QTest::newRow("wrapped: a time on the middle section's right edge is in it")
      << 45.f << 15.f << 30.f << 45.0 << 2;
}

void TstReview::sectionForTime() {
  QFETCH(float, start0);
  QFETCH(float, start1);
  QFETCH(float, start2);
  QFETCH(double, time);
  const float starts[3] = {start0, start1, start2};
  QTEST(SectionForTime(time, starts), "section");
}

QTEST_GUILESS_MAIN(TstReview)
#include "tst_review.moc"
