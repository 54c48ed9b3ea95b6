/*
 * Checks the exchange formats against exact bytes and exact readings. ExchangeRowFor splits one
 * reading line into time, value and status. ExchangeBytes writes a whole ExchangeRecording as CSV,
 * MSL or plain export text. ReadExchangeFile turns CSV or MSL bytes, from this program or from
 * other tools, into a log of reading lines with comments and a lambda flag, or refuses them with a
 * reason. The round trip writes through ExchangeBytes, reads back through ReadExchangeFile and
 * compares the rows a replot shows.
 */
#include <QLocale>
#include <QTest>

#include "files/exchange_file.h"

// CSV and MSL logs: written from reading lines, read back from ours and from
// files written the way other tools write them.
class TstExchangeFile : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowOfAReadingLine_data();
  void rowOfAReadingLine();
  void wholeFiles_data();
  void wholeFiles();
  void readsOtherToolsLogs_data();
  void readsOtherToolsLogs();
  void refusesWhatIsNoLog_data();
  void refusesWhatIsNoLog();
  void roundTrip_data();
  void roundTrip();
};

namespace {
// Logger model 100, the date and the program name are fixed, so the MSL title line is the same
// every run; only the lines, fuel and comments vary.
ExchangeRecording Recording(const QStringList& lines, qint16 fuel = 0,
                            const QString& comments = QString()) {
  ExchangeRecording recording;
  recording.lines = lines;
  recording.comments = comments;
  recording.fuelType = fuel;
  recording.loggerModel = 100;
  recording.date = QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7));
  recording.programName = QStringLiteral("A/F Data Logger");
  return recording;
}
}  // namespace

void TstExchangeFile::initTestCase() {
  // A decimal comma in the user's locale must not reach a file.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstExchangeFile::rowOfAReadingLine_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("status");
  // The time keeps its decimals, and the value stays as shown, trailing zero included.
  QTest::newRow("reading as shown") << "12.3   14.70"
                                    << "12.3"
                                    << "14.70"
                                    << "";
  // A leading point gets a 0 in front, in the time and the value alike.
  QTest::newRow("no digit before the point gains a zero") << ".5   .80"
                                                          << "0.5"
                                                          << "0.80"
                                                          << "";
  // ".000 Error" gives an empty value with status Error; a value followed by "T Error" gives
  // status T, and the value is dropped.
  QTest::newRow("not-ready frame: no value, Error") << "1.0   .000 Error"
                                                    << "1.0"
                                                    << ""
                                                    << "Error";
  QTest::newRow("sensor warming: no value, T") << "1.1   14.700 T Error"
                                               << "1.1"
                                               << ""
                                               << "T";
  // A time with nothing after it gives an empty value and an empty status.
  QTest::newRow("reading that did not arrive: both empty") << "1.2   "
                                                           << "1.2"
                                                           << ""
                                                           << "";
  // Text that is not a number goes whole into the status, comma included; quoting is left to the
  // writer.
  QTest::newRow("other text kept as the status") << "1.3   ab,c"
                                                 << "1.3"
                                                 << ""
                                                 << "ab,c";
}

void TstExchangeFile::rowOfAReadingLine() {
  QFETCH(QString, line);
  const ExchangeRow row = ExchangeRowFor(line);
  QTEST(row.time, "time");
  QTEST(row.value, "value");
  QTEST(row.status, "status");
}

void TstExchangeFile::wholeFiles_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<QByteArray>("bytes");
  const QStringList lines = {".1   14.70", ".2   .000 Error", "10.3   ab,\"c\""};
  // The third line's status holds a comma and quotes, which CSV wraps in quotes with the inner
  // quotes doubled, while MSL, being tab-separated, writes it as is.
  QTest::newRow("CSV: AFR header, status quoted when it must be")
      << int(ExchangeFormat::Csv) << 0 << "not in a CSV\r\n"
      << QByteArray(
             "Time (s),AFR,Status\r\n0.1,14.70,\r\n0.2,,Error\r\n10.3,,\"ab,\"\"c\"\"\"\r\n");
  // Fuel 5 renames the value column Lambda; the values themselves are written unchanged.
  QTest::newRow("CSV: lambda readout names Lambda")
      << int(ExchangeFormat::Csv) << 5 << ""
      << QByteArray(
             "Time (s),Lambda,Status\r\n0.1,14.70,\r\n0.2,,Error\r\n10.3,,\"ab,\"\"c\"\"\"\r\n");
  // MSL puts the logger model, fuel and date in a quoted title, then names and units; each comment
  // line becomes a MARK line numbered in three digits from 000, an empty one included, with its
  // tab turned into a blank.
  QTest::newRow("MSL: title, names, units, comments as MARK lines at the start")
      << int(ExchangeFormat::Msl) << 0 << "first\r\n\r\nthird\tpart\r\n"
      << QByteArray(
             "\"A/F Data Logger: RQ-M9 logger, Fuel: Gasoline, 2026-05-04T09:08:07\"\r\n"
             "Time\tAFR\tStatus\r\ns\tAFR\t\r\n"
             "MARK 000 - first\r\nMARK 001 - \r\nMARK 002 - third part\r\n"
             "0.1\t14.70\t\r\n0.2\t\tError\r\n10.3\t\tab,\"c\"\r\n");
  // Txt writes the reading lines themselves with CR LF, with no header and no comments.
  QTest::newRow("txt: the export file's rows")
      << int(ExchangeFormat::Txt) << 0 << "ignored\r\n"
      << QByteArray(".1   14.70\r\n.2   .000 Error\r\n10.3   ab,\"c\"\r\n");
}

// The same three lines as in the rows are rebuilt here, because the rows carry only the expected
// bytes.
void TstExchangeFile::wholeFiles() {
  QFETCH(int, format);
  QFETCH(int, fuel);
  QFETCH(QString, comments);
  const QStringList lines = {".1   14.70", ".2   .000 Error", "10.3   ab,\"c\""};
  QTEST(
      ExchangeBytes(ExchangeFormat(format), Recording(lines, static_cast<qint16>(fuel), comments)),
      "bytes");
}

void TstExchangeFile::readsOtherToolsLogs_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<bool>("lambda");
  // Quoted headers are matched by the words inside them ("afr1 [AFR]" counts as AFR), the units
  // line is skipped, LF alone ends a row, and times get one decimal: 0.00 becomes .0 and 0.05
  // becomes .1.
  QTest::newRow("spreadsheet CSV: quoted headers with units, a units line, LF ends")
      << QByteArray(
             "\"Time (s)\",\"RPM\",\"afr1 [AFR]\"\n\"s\",\"rpm\",\"AFR\"\n"
             "0.00,850,14.7\n0.05,900,\"13.9\"\n")
      << ".0   14.7\r\n.1   13.9\r\n"
      << "" << false;
  // A second quoted title line is skipped, Lambda1 is found by name, and the MARK line becomes a
  // comment without its number prefix; 12.125 becomes 12.1 and 12.250 becomes 12.3, 0.872 becomes
  // 0.87, and .95 stays as written.
  QTest::newRow("engine computer MSL: title, capture date, Lambda1 in the third column")
      << QByteArray(
             "\"MS2Extra comms342h2: MS2\"\r\n\"Capture Date: Sun Nov 15 2026\"\r\n"
             "Time\tSecL\tLambda1\tRPM\r\ns\tsec\tLambda\tRPM\r\n"
             "MARK 000 - Manual - first pull\r\n"
             "12.125\t12\t0.872\t3100\r\n12.250\t12\t.95\t3200\r\n")
      << "12.1   0.87\r\n12.3   .95\r\n"
      << "Manual - first pull\r\n"
      << true;
  // With both columns present, AFR is used; names match in any case, the UTF-8 byte-order mark is
  // ignored, and time is taken from its own column wherever it stands, giving 2.0.
  QTest::newRow("AFR preferred over Lambda, any case, byte-order mark")
      << QByteArray("\xEF\xBB\xBFLAMBDA,time,Afr\r\n1.0,2.0,14.7\r\n") << "2.0   14.7\r\n"
      << "" << false;
  // An empty value with Error becomes ".000 Error", with T it becomes ".000 T Error", and with no
  // status the line keeps only its time.
  QTest::newRow("empty value with Error status is a not-ready reading")
      << QByteArray("Time (s),AFR,Status\r\n0.1,,Error\r\n0.2,,T\r\n0.3,,\r\n")
      << ".1   .000 Error\r\n.2   .000 T Error\r\n.3   \r\n"
      << "" << false;
  // Values with three decimals are rounded to two, 0.995 to 1.00 and 1.125 to 1.13, while .8 stays
  // as written; the Lambda column sets the lambda flag.
  QTest::newRow("three-decimal lambda keeps two decimals (was a 0.1 staircase)")
      << QByteArray("Time,Lambda\r\n0.0,0.853\r\n0.1,0.995\r\n0.2,1.125\r\n0.3,.8\r\n")
      << ".0   0.85\r\n.1   1.00\r\n.2   1.13\r\n.3   .8\r\n"
      << "" << true;
  // Exponent forms are read as numbers: 1.47E1 is written 14.70 and 1e-1 becomes .1.
  QTest::newRow("number in another form gets two decimals")
      << QByteArray("Time,AFR\r\n1e-1,1.47E1\r\n") << ".1   14.70\r\n"
      << "" << false;
  // Tab-separated, a single comma is a decimal comma: 0,100 gives .1 and 14,700 gives 14.70, 13,2
  // keeps one decimal, 12 none, and time 2 becomes 2.0.
  QTest::newRow("tab and decimal commas: 0,100 is a tenth (was read as 100 s and 14700)")
      << QByteArray("Time\tAFR\r\n0,100\t14,700\r\n1,500\t13,2\r\n2\t12\r\n")
      << ".1   14.70\r\n1.5   13.2\r\n2.0   12\r\n"
      << "" << false;
  // The RPM column's points, such as 850.5, are not weighed against the decimal commas of the time
  // and AFR columns; the units line is skipped.
  QTest::newRow("German spreadsheet: semicolons, decimal commas, points elsewhere")
      << QByteArray(
             "Time (s);RPM;AFR;Status\r\ns;1/min;AFR;\r\n0,1;850.5;14,7;\r\n"
             "0,2;900.0;;Error\r\n")
      << ".1   14.7\r\n.2   .000 Error\r\n"
      << "" << false;
  // Quotes are removed before a decimal comma is looked for, so "0,5" is half a second even in a
  // comma-separated file.
  QTest::newRow("CSV with decimal commas in quoted fields")
      << QByteArray("\"Time\",\"AFR\"\r\n\"0,5\",\"14,7\"\r\n") << ".5   14.7\r\n"
      << "" << false;
}

// Each accepted file is checked only through its log, its comments and its lambda flag.
void TstExchangeFile::readsOtherToolsLogs() {
  QFETCH(QByteArray, file);
  const std::optional<ExchangeRead> read = ReadExchangeFile(file);
  QVERIFY(read);
  QTEST(read->log, "log");
  QTEST(read->comments, "comments");
  QTEST(read->lambda, "lambda");
}

// Files without usable columns share one reason; number-form clashes name the offending line,
// counted from the file's start, its text, and the earlier line that set the other form.
void TstExchangeFile::refusesWhatIsNoLog_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("reason");
  const QString noColumns = QStringLiteral("no Time and AFR/Lambda columns found");
  QTest::newRow("empty file") << QByteArray() << noColumns;
  QTest::newRow("plain text") << QByteArray("Dear tuner,\r\nthe car runs lean.\r\n") << noColumns;
  QTest::newRow("CSV without an AFR or lambda column")
      << QByteArray("Time,RPM\r\n0.1,900\r\n") << noColumns;
  QTest::newRow("CSV without a time column") << QByteArray("RPM,AFR\r\n900,14.7\r\n") << noColumns;
  // A data file with a lowercase tag gets the same reason as plain text.
  QTest::newRow("data file with a lowercase tag")
      << QByteArray("qmr-af-uego*1.10\r\n 0 \r\n 1 \r\n0\r\n") << noColumns;
  // An O2 column counts as neither AFR nor Lambda.
  QTest::newRow("MSL whose only oxygen column is O2 (was refused without a reason)")
      << QByteArray(
             "\"MS2Extra comms342h2: MS2\"\r\nTime\tRPM\tO2\r\ns\tRPM\tV\r\n0.0\t850\t0.45\r\n")
      << noColumns;
  // Once decimal commas are seen, a later point is refused instead of being read as a thousands
  // separator.
  QTest::newRow("decimal commas, then a point (was read as thousands)")
      << QByteArray("Time\tAFR\r\n0,1\t14,7\r\n0,2\t14,8\r\n0.3\t14,9\r\n")
      << "line 4: \"0.3\" has a decimal point, line 2 a decimal comma";
  QTest::newRow("points, then a decimal comma")
      << QByteArray("Time;AFR\r\n0.1;14.7\r\n0.2;14,8\r\n")
      << "line 3: \"14,8\" has a decimal comma, line 2 a decimal point";
  // A number with both a comma and a point is refused at once, with no earlier line needed.
  QTest::newRow("thousands comma and a point in one number")
      << QByteArray("Time\tAFR\r\n1,000.5\t14.7\r\n")
      << "line 2: \"1,000.5\" has a comma and a point";
  // Two commas in one number are refused even though one of them alone would be a decimal comma.
  QTest::newRow("two commas in one number")
      << QByteArray("Time\tAFR\r\n0,1\t14,7\r\n1,000,5\t14,7\r\n")
      << "line 3: \"1,000,5\" has more than one comma";
  // The quoted title spans two lines and counts as two, so the row holding 1.0 is the file's fifth
  // line.
  QTest::newRow("line counted in the file, a quoted line break included")
      << QByteArray("\"A\r\ntitle\"\r\nTime;AFR\r\n0,1;14,7\r\n0,2;1.0\r\n")
      << "line 5: \"1.0\" has a decimal point, line 4 a decimal comma";
}

// ReadExchangeFile must return nothing and fill the reason passed by pointer; the reason starts
// empty, so a refusal without a reason fails the comparison.
void TstExchangeFile::refusesWhatIsNoLog() {
  QFETCH(QByteArray, file);
  QString reason;
  QVERIFY(!ReadExchangeFile(file, &reason));
  QTEST(reason, "reason");
}

// CSV keeps no comments, so both CSV rows expect none; MSL brings them back through its MARK
// lines, the empty middle line included.
void TstExchangeFile::roundTrip_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<QString>("expectedComments");
  const QString comments = QStringLiteral("Warm engine\r\n\r\nthird gear pull\r\n");
  QTest::newRow("CSV, gasoline") << int(ExchangeFormat::Csv) << 0 << comments << "";
  QTest::newRow("CSV, lambda readout") << int(ExchangeFormat::Csv) << 5 << comments << "";
  QTest::newRow("MSL keeps the comments") << int(ExchangeFormat::Msl) << 0 << comments << comments;
  QTest::newRow("MSL without comments") << int(ExchangeFormat::Msl) << 5 << ""
                                        << "";
}

// The log mixes a not-ready frame, a warming frame with value 1.000, plain readings and a missing
// reading at 3600.0; reading back must give six rows and set the lambda flag exactly when the fuel
// is 5.
void TstExchangeFile::roundTrip() {
  QFETCH(int, format);
  QFETCH(int, fuel);
  QFETCH(QString, comments);
  const QString log = QStringLiteral(
      ".1   .000 Error\r\n.2   1.000 T Error\r\n.3   14.70\r\n1.4   15.1\r\n"
      "100.5   .82\r\n3600.0   \r\n");
  const QByteArray bytes =
      ExchangeBytes(ExchangeFormat(format),
                    Recording(ReadingLinesOfLog(log), static_cast<qint16>(fuel), comments));
  const std::optional<ExchangeRead> read = ReadExchangeFile(bytes);
  QVERIFY(read);
  QCOMPARE(read->rows, 6);
  QCOMPARE(read->lambda, fuel == 5);
  QTEST(read->comments, "expectedComments");
  // The rows a replot shows are the same, error frames with the logger's own
  // text for a not-ready frame.
  QStringList expected = ReplotRowsOfLog(log);
  // The warming frame's value is lost in the exchange file, so it comes back as ".000 T Error";
  // every other row must equal the original's replot rows.
  expected[1] = QStringLiteral(".2   .000 T Error");
  QCOMPARE(ReplotRowsOfLog(read->log), expected);
}

QTEST_GUILESS_MAIN(TstExchangeFile)
#include "tst_exchange_file.moc"
