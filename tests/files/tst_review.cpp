#include <QLocale>
#include <QTest>

#include "files/review.h"

// Reading recorded lines back: rows, the nearest row, a time's section, the replot's lines.
class TstReview : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowParts_data();
  void rowParts();
  void nearestRow_data();
  void nearestRow();
  void sectionForTime_data();
  void sectionForTime();
  void replotLines();
  void replotLine_data();
  void replotLine();
};

using Times = QList<double>;

void TstReview::initTestCase() {
  // A decimal comma in the user's locale changes nothing read or written here.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstReview::rowParts_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<double>("time");
  QTest::addColumn<double>("reading");
  QTest::newRow("reading line") << "12.3   14.5" << 12.3 << 14.5;
  QTest::newRow("below one second") << ".5   13.9" << 0.5 << 13.9;
  QTest::newRow("error reading gives its number") << "7.1   14.700 T Error" << 7.1 << 14.7;
  QTest::newRow("reading that did not arrive") << "3.0   " << 3.0 << 0.0;
  QTest::newRow("no blank: time only") << "42.0" << 42.0 << 0.0;
}

void TstReview::rowParts() {
  QFETCH(QString, row);
  QTEST(RowTime(row), "time");
  QTEST(RowReading(row), "reading");
}

void TstReview::nearestRow_data() {
  QTest::addColumn<Times>("times");
  QTest::addColumn<double>("target");
  QTest::addColumn<int>("row");
  QTest::newRow("closest row") << Times{1, 2, 3, 4} << 2.8 << 2;
  QTest::newRow("halfway: the first of the two") << Times{1, 2, 3} << 2.5 << 1;
  QTest::newRow("equal times: the first row") << Times{1, 2, 2, 3} << 2.0 << 1;
  QTest::newRow("before every row") << Times{10, 11} << -50.0 << 0;
  QTest::newRow("after every row") << Times{10, 11} << 900.0 << 1;
  QTest::newRow("nothing within 100000 s gives row 0") << Times{5, 400000} << 250000.0 << 0;
  QTest::newRow("exactly 100000 s away is not closer") << Times{0, 100000} << 200000.0 << 0;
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
  QTest::newRow("a section's start time belongs to the one before")
      << 0.f << 15.f << 30.f << 15.0 << 0;
  QTest::newRow("filled chart, last") << 0.f << 15.f << 30.f << 44.9 << 2;
  QTest::newRow("wrapped: section 0 is the newest") << 45.f << 15.f << 30.f << 47.0 << 0;
  QTest::newRow("wrapped: oldest shown is section 1") << 45.f << 15.f << 30.f << 16.0 << 1;
  QTest::newRow("wrapped: section 2 up to section 0's start") << 45.f << 15.f << 30.f << 44.0 << 2;
  QTest::newRow("live, second section started") << 0.f << 15.3f << 0.f << 99.0 << 1;
}

void TstReview::sectionForTime() {
  QFETCH(float, start0);
  QFETCH(float, start1);
  QFETCH(float, start2);
  QFETCH(double, time);
  const float starts[3] = {start0, start1, start2};
  QTEST(SectionForTime(time, starts), "section");
}

void TstReview::replotLines() {
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r\n1.1   14.8\r\n\r\n")),
           QStringList({"1.0   14.7", "1.1   14.8", ""}));
  // A last line without CR LF is not a whole line; a lone CR stays in its line.
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r\n1.1   14.8")), QStringList({"1.0   14.7"}));
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r1.1   14.8\r\n")),
           QStringList({"1.0   14.7\r1.1   14.8"}));
  QCOMPARE(ReplotLines(QString()), QStringList());
}

void TstReview::replotLine_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("hasPair");
  QTest::addColumn<double>("time");
  QTest::addColumn<QString>("written");
  QTest::newRow("plain reading keeps one decimal") << "12.3   14.70" << true << 12.3 << "14.7";
  QTest::newRow("reading below one") << ".1   .98" << true << 0.1 << "1.0";
  QTest::newRow("negative time and reading") << "-2.0   -1" << true << -2.0 << "-1.0";
  QTest::newRow("warm-up error frame kept as recorded")
      << ".1   .000 Error" << true << 0.1 << ".000 Error";
  QTest::newRow("error frame with its temperature marker")
      << "3.2   14.700 T Error" << true << 3.2 << "14.700 T Error";
  QTest::newRow("reading that did not arrive stays empty") << "4.0   " << true << 4.0 << "";
  QTest::newRow("zero reading is a plain number") << "5.0   0" << true << 5.0 << "0.0";
  QTest::newRow("exponent is not a plain number") << "6.0   1E1" << true << 6.0 << "1E1";
  QTest::newRow("empty line ends the replot") << "" << false << 0.0 << "";
  QTest::newRow("single blanks only end the replot") << "1.0 14.7" << false << 0.0 << "";
}

void TstReview::replotLine() {
  QFETCH(QString, line);
  const ReplotLine parsed = ParseReplotLine(line);
  QTEST(parsed.hasPair, "hasPair");
  QTEST(parsed.time, "time");
  QTEST(parsed.hasPair ? ReplotReadingText(parsed.readingText) : QString(), "written");
}

QTEST_GUILESS_MAIN(TstReview)
#include "tst_review.moc"
