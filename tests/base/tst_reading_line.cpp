/*
 * Data-driven tests for the reading-line helpers, run under a German default locale so that any
 * use of the user's decimal comma would show up. Elapsed seconds are rounded to tenths and turned
 * into time text, then joined with a reading into one line, which RowTime, RowReading and
 * ReadingValue read back. Replot text is split into CR LF lines, and each line is parsed into a
 * time and a reading text. replotLineTimes checks that ReplotLineTimes matches a loop over
 * ReplotLines and ParseReplotLine that stops at the first line without a pair.
 */
#include <QLocale>
#include <QTest>

#include "base/reading_line.h"

// The reading line written and read back: the time stamp, the line, the
// reading's number, a row's parts and the replot's lines.
class TstReadingLine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void elapsedTenths_data();
  void elapsedTenths();
  void readingLine_data();
  void readingLine();
  void readingValue_data();
  void readingValue();
  void rowParts_data();
  void rowParts();
  void replotLines();
  void replotLine_data();
  void replotLine();
  void replotLineTimes_data();
  void replotLineTimes();
};

void TstReadingLine::initTestCase() {
  // A decimal comma in the user's locale changes nothing read or written here.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstReadingLine::elapsedTenths_data() {
  QTest::addColumn<float>("seconds");
  QTest::addColumn<double>("tenths");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << 0.0f << 0.0 << ".0";
  // Halves round upward: 0.05 gives 0.1 and -0.05 gives 0, and only -0.06, past the half, goes
  // down to -0.1.
  QTest::newRow("a half tenth goes up") << 0.05f << 0.1 << ".1";
  QTest::newRow("just below a half tenth goes down") << 0.049f << 0.0 << ".0";
  QTest::newRow("0.25 goes up to 0.3") << 0.25f << 0.3 << ".3";
  QTest::newRow("half a second") << 0.5f << 0.5 << ".5";
  // Below one second the text has no leading zero (.5). From one second on it has one (1.0).
  QTest::newRow("one second") << 0.96f << 1.0 << "1.0";
  QTest::newRow("long recording") << 3599.94f << 3599.9 << "3599.9";
  // A negative value that rounds to zero is written .0, with no minus sign.
  QTest::newRow("negative half tenth goes up to 0") << -0.05f << 0.0 << ".0";
  QTest::newRow("negative rounds down past a half") << -0.06f << -0.1 << "-.1";
}

void TstReadingLine::elapsedTenths() {
  QFETCH(float, seconds);
  QFETCH(double, tenths);
  QFETCH(QString, text);
  const double rounded = ElapsedTenths(seconds);
  QCOMPARE(rounded, tenths);
  // The time text is made from the already rounded value, the same way a recording writes it.
  QCOMPARE(ElapsedTimeText(rounded), text);
}

void TstReadingLine::readingLine_data() {
  QTest::addColumn<double>("elapsed");
  QTest::addColumn<QString>("reading");
  QTest::addColumn<QString>("line");
  // A line is the time text, three blanks and the reading as received. The blanks stay even when
  // the reading is empty, so that line ends in them.
  QTest::newRow("below one second") << 0.5 << "14.70"
                                    << ".5   14.70";
  QTest::newRow("after a minute") << 61.2 << "12.85"
                                  << "61.2   12.85";
  QTest::newRow("error reading") << 2.0 << ".000 T Error"
                                 << "2.0   .000 T Error";
  QTest::newRow("no reading came") << 3.1 << ""
                                   << "3.1   ";
}

void TstReadingLine::readingLine() {
  QFETCH(double, elapsed);
  QFETCH(QString, reading);
  QFETCH(QString, line);
  QCOMPARE(ReadingLineText(ElapsedTimeText(elapsed), reading), line);
}

void TstReadingLine::readingValue_data() {
  QTest::addColumn<QString>("reading");
  QTest::addColumn<double>("value");
  QTest::newRow("RQ-M9 reading with two decimals") << "14.70" << 14.7;
  QTest::newRow("lambda reading below one") << ".98" << 0.98;
  QTest::newRow("reading that did not arrive is 0") << "" << 0.0;
  // The number before an error word counts, so .000 Error reads as 0 and 14.700 T Error as 14.7.
  QTest::newRow("warm-up error frame is 0") << ".000 Error" << 0.0;
  QTest::newRow("error frame gives its number") << "14.700 T Error" << 14.7;
  QTest::newRow("reading above any scale") << "99.9 Error" << 99.9;
  QTest::newRow("negative reading") << "-1.5" << -1.5;
}

void TstReadingLine::readingValue() {
  QFETCH(QString, reading);
  // QTEST compares the result with the current row's column named value.
  QTEST(ReadingValue(reading), "value");
  // The number of a line's reading is the number the chart was handed.
  QTEST(RowReading(ReadingLineText(ElapsedTimeText(2.5), reading)), "value");
}

void TstReadingLine::rowParts_data() {
  QTest::addColumn<QString>("row");
  QTest::addColumn<double>("time");
  QTest::addColumn<double>("reading");
  QTest::newRow("reading line") << "12.3   14.5" << 12.3 << 14.5;
  QTest::newRow("below one second") << ".5   13.9" << 0.5 << 13.9;
  QTest::newRow("error reading gives its number") << "7.1   14.700 T Error" << 7.1 << 14.7;
  QTest::newRow("reading that did not arrive") << "3.0   " << 3.0 << 0.0;
  // Without the three blanks the whole row is the time, and the reading is 0.
  QTest::newRow("no blank: time only") << "42.0" << 42.0 << 0.0;
}

void TstReadingLine::rowParts() {
  QFETCH(QString, row);
  QTEST(RowTime(row), "time");
  QTEST(RowReading(row), "reading");
}

void TstReadingLine::replotLines() {
  // Lines end only at CR LF, and the empty line between two CR LF pairs is kept as an empty entry.
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r\n1.1   14.8\r\n\r\n")),
           QStringList({"1.0   14.7", "1.1   14.8", ""}));
  // A last line without CR LF is not a whole line; a lone CR stays in its line.
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r\n1.1   14.8")), QStringList({"1.0   14.7"}));
  QCOMPARE(ReplotLines(QStringLiteral("1.0   14.7\r1.1   14.8\r\n")),
           QStringList({"1.0   14.7\r1.1   14.8"}));
  // An empty text gives no lines at all, not a single empty one.
  QCOMPARE(ReplotLines(QString()), QStringList());
}

void TstReadingLine::replotLine_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("hasPair");
  QTest::addColumn<double>("time");
  QTest::addColumn<QString>("written");
  QTest::newRow("plain reading keeps its decimals (was rounded to one)")
      << "12.3   14.70" << true << 12.3 << "14.70";
  QTest::newRow("RQ-M9 reading keeps its second decimal (12.54 was 12.5)")
      << "12.4   12.54" << true << 12.4 << "12.54";
  QTest::newRow("reading below one gains its zero (.98 was 1.0)")
      << ".1   .98" << true << 0.1 << "0.98";
  QTest::newRow("every digit kept, however many")
      << "1.0   14.123456789012345678" << true << 1.0 << "14.123456789012345678";
  QTest::newRow("sign and leading zeros as a number writes them")
      << "1.0   +014.7" << true << 1.0 << "14.7";
  QTest::newRow("point without decimals gains one") << "1.0   14." << true << 1.0 << "14.0";
  QTest::newRow("negative below one") << "1.0   -.5" << true << 1.0 << "-0.5";
  QTest::newRow("negative time and reading") << "-2.0   -1" << true << -2.0 << "-1.0";
  QTest::newRow("warm-up error frame kept as recorded")
      << ".1   .000 Error" << true << 0.1 << ".000 Error";
  QTest::newRow("error frame with its temperature marker")
      << "3.2   14.700 T Error" << true << 3.2 << "14.700 T Error";
  // An empty reading after the three blanks still counts as a pair, and it is written back empty.
  QTest::newRow("reading that did not arrive stays empty") << "4.0   " << true << 4.0 << "";
  QTest::newRow("zero reading is a plain number") << "5.0   0" << true << 5.0 << "0.0";
  QTest::newRow("exponent is not a plain number") << "6.0   1E1" << true << 6.0 << "1E1";
  // Without three blanks in a row there is no pair, the time is 0, and the replot stops at that
  // line.
  QTest::newRow("empty line ends the replot") << "" << false << 0.0 << "";
  QTest::newRow("single blanks only end the replot") << "1.0 14.7" << false << 0.0 << "";
}

void TstReadingLine::replotLine() {
  QFETCH(QString, line);
  const ReplotLine parsed = ParseReplotLine(line);
  QTEST(parsed.hasPair, "hasPair");
  QTEST(parsed.time, "time");
  // The reading text is only compared when there is a pair; otherwise an empty string stands in
  // both places.
  QTEST(parsed.hasPair ? ReplotReadingText(parsed.readingText) : QString(), "written");
}

void TstReadingLine::replotLineTimes_data() {
  QTest::addColumn<QString>("log");
  QTest::addColumn<QList<double>>("times");
  QTest::newRow("every whole line") << "1.0   14.7\r\n1.1   14.8\r\n" << QList<double>{1.0, 1.1};
  QTest::newRow("up to the first line without a pair of blanks, as the replot stops")
      << "1.0   14.7\r\n\r\n3.0   14.9\r\n"
      << QList<double>{1.0};
  QTest::newRow("a last line without CR LF is not replayed")
      << "1.0   14.7\r\n1.1   14.8" << QList<double>{1.0};
  // The single blank in the first line stops the replot at once, even though the second line has a
  // pair.
  QTest::newRow("a pair in the next line does not count for this one")
      << "1.0 14.7\r\n1.1   14.8\r\n"
      << QList<double>{};
  QTest::newRow("an error reading's line has its time") << "12.5   .000 Error\r\n"
                                                        << QList<double>{12.5};
  QTest::newRow("no text") << "" << QList<double>{};
}

void TstReadingLine::replotLineTimes() {
  QFETCH(QString, log);
  QTEST(ReplotLineTimes(log), "times");
  // The times the replot itself takes from the same lines.
  QList<double> replayed;
  // This is the loop the replot itself runs: take each whole line and stop at the first one
  // without a pair.
  for (const QString& line : ReplotLines(log)) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) break;
    replayed.append(parsed.time);
  }
  QCOMPARE(ReplotLineTimes(log), replayed);
}

QTEST_GUILESS_MAIN(TstReadingLine)
#include "tst_reading_line.moc"
