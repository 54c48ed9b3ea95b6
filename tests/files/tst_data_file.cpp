/*
 * Checks the data file's bytes in both directions. DataFileBytes turns a DataFileContent into
 * bytes that are compared with a fixture. ReadDataFile turns bytes into a DataFileRead, and each
 * row compares its flags, error number, reached stage and fields column by column. The reading
 * rows go from whole fixtures down to hand-built fragments, so every early end or bad value shows
 * how far the reader got. A write, read and write again shows that a save of read comments gives
 * the same bytes, and the message helpers are held to their exact text.
 */
#include <QFile>
#include <QLocale>
#include <QTest>

#include "base/file_io.h"
#include "files/data_file.h"

// The data file's bytes, written and read without any window.
class TstDataFile : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void writesTheFourteenLineExample();
  // Each _data slot fills QTest rows; the slot of the same name without the suffix then runs once
  // per row.
  void reading_data();
  void reading();
  void savedAgainIsTheSameFile_data();
  void savedAgainIsTheSameFile();
  void messages();
};

namespace {

using Reached = DataFileRead::Reached;

// Loads a named fixture from the tests/fixtures folder under the AFLOG_SOURCE_DIR string macro; a
// missing fixture ends the whole run through qFatal instead of failing one row.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(AFLOG_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) qFatal("fixture %s missing", name);
  return file.readAll();
}

// The fixed lines 1 to 8 for fuel `fuel` and logger model `model`.
QByteArray Head(const QByteArray& fuel = "0", const QByteArray& model = " 0 ") {
  // The model line defaults to blanks around the number, like the channel count line, while the
  // fuel line defaults to a bare 0; comments, markers and log lines are appended after these eight
  // lines by each row.
  return "QMR-AF-UEGO*1.10\r\n" + model + "\r\n 1 \r\n" + fuel + "\r\n" +
         QByteArray("A/F1\r\n").repeated(4);
}

}  // namespace

// Runs once before every row of every test, so the German default holds for all writing and
// reading here.
void TstDataFile::initTestCase() {
  // Numbers in the file never follow the user's locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Writes a one-channel file with fuel 2 and a two-line log that already ends in CR LF, then
// compares it byte for byte with the fixture; the count of 14 and the absence of doubled CR or LF
// show that no line is broken twice.
void TstDataFile::writesTheFourteenLineExample() {
  DataFileContent content;
  content.loggerModel = 0;
  content.channelCount = 1;
  content.fuelType = 2;
  content.comments = QStringLiteral("Warm engine, third gear pull");
  content.log = QStringLiteral("12.3   14.5\r\n12.4   14.6\r\n");
  const QByteArray bytes = DataFileBytes(content);
  QCOMPARE(bytes, Fixture("data_fourteen_lines"));
  QCOMPARE(bytes.count("\r\n"), 14);
  QVERIFY(!bytes.contains("\r\r") && !bytes.contains("\n\n"));
}

// Each row gives the bytes and what ReadDataFile must report: badTag, the error number (0 for
// none), how far it got, and the model, channels, fuel, comments and log read by then; fields
// never reached stay 0 or empty.
void TstDataFile::reading_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("badTag");
  QTest::addColumn<int>("errorNumber");
  QTest::addColumn<Reached>("reached");
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<QString>("log");

  // Reading is not the inverse of writing: the comments come back with a CR LF, and the log keeps
  // the empty line before its closing marker.
  QTest::newRow("fourteen-line example, empty line kept at the log's end")
      << Fixture("data_fourteen_lines") << false << 0 << Reached::Everything << 0 << 1 << 2
      << "Warm engine, third gear pull\r\n"
      << "12.3   14.5\r\n12.4   14.6\r\n\r\n";
  // Lone CR breaks come back as CR LF in both the comments and the log, and model 100 is read from
  // this fixture.
  QTest::newRow("RQ-M9 log with lone CR breaks comes back with CR LF")
      << Fixture("data_rq_m9_lone_cr") << false << 0 << Reached::Everything << 100 << 1 << 0
      << "RQ-M9 on the bench\r\n"
      << ".1   14.41\r\n.2   14.55\r\n.3   14.70\r\n\r\n";
  // A comment line reading -9999 is taken as the marker, so the text after it is read as the log.
  QTest::newRow("comment line -9999 ends the comments early")
      << Fixture("data_comment_marker_line") << false << 0 << Reached::Everything << 0 << 1 << 0
      << "first note\r\n"
      << "second note\r\n";
  // The comments were read and the log begun, but the bytes ended before any log line; the log
  // stays empty and reached is Log.
  QTest::newRow("file ending after the first marker reads past the end")
      << Fixture("data_ends_after_first_marker") << false << kErrReadPastEnd << Reached::Log << 0
      << 1 << 0 << "cut short\r\n"
      << "";
  // The tag is compared with case, so badTag is set with error 0, and nothing after the tag is
  // read.
  QTest::newRow("lowercase tag is a bad file")
      << Fixture("data_lowercase_tag") << true << 0 << Reached::Nothing << 0 << 0 << 0 << ""
      << "";
  // Without a closing marker the log ends where the bytes end, and its last line gets no CR LF;
  // this is no error and counts as Everything.
  QTest::newRow("missing closing marker keeps the last line without a break")
      << Fixture("data_missing_closing_marker") << false << 0 << Reached::Everything << 0 << 1 << 0
      << "\r\n"
      << "12.3   14.5\r\n12.4   14.6";
  QTest::newRow("logger line 100 is read") << Fixture("data_logger_line_100") << false << 0
                                           << Reached::Everything << 100 << 1 << 0 << "\r\n"
                                           << "1.0   14.7\r\n\r\n";
  // The fault: fuel 7 failed only after both sections were read, so a failed
  // Open left the damaged file's comments and log on screen.
  QTest::newRow("fuel 7 fails where it is read, before the comments and the log")
      << Fixture("data_fuel_out_of_range") << false << kErrSubscriptOutOfRange
      << Reached::ChannelCount << 0 << 1 << 7 << ""
      << "";

  QTest::newRow("empty file") << QByteArray() << false << kErrReadPastEnd << Reached::Nothing << 0
                              << 0 << 0 << ""
                              << "";
  // The tag alone passes the check, so badTag stays false; yet reached is Nothing, as for an empty
  // file.
  QTest::newRow("tag only") << QByteArray("QMR-AF-UEGO*1.10\r\n") << false << kErrReadPastEnd
                            << Reached::Nothing << 0 << 0 << 0 << ""
                            << "";
  // The tag line must match whole, so one trailing blank makes a bad file.
  QTest::newRow("tag with a trailing blank is a bad file")
      << QByteArray("QMR-AF-UEGO*1.10 \r\n") << true << 0 << Reached::Nothing << 0 << 0 << 0 << ""
      << "";
  // Channel count 3 with one label: channels is 3, the fuel line "0" was read, and the missing
  // labels end the read at ChannelCount.
  QTest::newRow("ends inside the channel labels")
      << QByteArray("QMR-AF-UEGO*1.10\r\n 0 \r\n 3 \r\n0\r\nA/F1\r\n") << false << kErrReadPastEnd
      << Reached::ChannelCount << 0 << 3 << 0 << ""
      << "";
  // 70000 does not fit the count, so reading stops with kErrOverflow before anything counts as
  // reached, and channels stays 0.
  QTest::newRow("channel count beyond 16 bits overflows")
      << QByteArray("QMR-AF-UEGO*1.10\r\n 0 \r\n 70000 \r\n") << false << kErrOverflow
      << Reached::Nothing << 0 << 0 << 0 << ""
      << "";
  // The fuel " 2.5 " gives 2, so halves go to the even neighbour (3.5 would give 4); the lone LF
  // stays inside its comment line, and only CR LF or a lone CR ends a line.
  QTest::newRow("fuel 2.5 rounds to even, lone LF stays in a line")
      << Head(" 2.5 ") + "a\nb\r\n-9999\r\n1.0   14.7\r\n-9999\r\n"
      << false << 0 << Reached::Everything << 0 << 1 << 2 << "a\nb\r\n"
      << "1.0   14.7\r\n";
  // Fuel text without a number reads as 0 and raises no error.
  QTest::newRow("fuel without a number is gasoline")
      << Head("x") + "\r\n-9999\r\n-9999\r\n"
      << false << 0 << Reached::Everything << 0 << 1 << 0 << "\r\n"
      << "";
  // Every break is a lone CR, even in the tag and fixed lines; each comes back as CR LF, and the
  // log has no empty line because the marker directly follows its last line.
  QTest::newRow("lone CR line ends in the fixed lines")
      << QByteArray(
             "QMR-AF-UEGO*1.10\r 0 \r 1 \r3\rA/F1\rA/F1\rA/F1\rA/F1\rc\r-9999\r1.0   9\r-9999\r")
      << false << 0 << Reached::Everything << 0 << 1 << 3 << "c\r\n"
      << "1.0   9\r\n";
}

// QTEST compares each field with the row's column of that name; the int casts match the numeric
// fields to the int columns.
void TstDataFile::reading() {
  QFETCH(QByteArray, file);
  const DataFileRead read = ReadDataFile(file);
  QTEST(read.badTag, "badTag");
  QTEST(read.errorNumber, "errorNumber");
  QTEST(read.reached, "reached");
  QTEST(int(read.fileLoggerModel), "model");
  QTEST(int(read.channelCount), "channels");
  QTEST(int(read.fileFuelType), "fuel");
  QTEST(read.comments, "comments");
  QTEST(read.log, "log");
}

// Each row pairs written comments with what ReadDataFile returns: one CR LF is added unless the
// text already ends in one, so an empty text reads as a single empty line.
void TstDataFile::savedAgainIsTheSameFile_data() {
  QTest::addColumn<QString>("comments");
  QTest::addColumn<QString>("commentsReadBack");
  QTest::newRow("empty comments are one empty line") << ""
                                                     << "\r\n";
  QTest::newRow("one line without a break") << "Dyno run 3"
                                            << "Dyno run 3\r\n";
  QTest::newRow("one line with CR LF does not grow") << "Dyno run 3\r\n"
                                                     << "Dyno run 3\r\n";
  QTest::newRow("two lines") << "Dyno run 3\r\nboost 0.8 bar"
                             << "Dyno run 3\r\nboost 0.8 bar\r\n";
  QTest::newRow("a trailing empty line is kept, not doubled") << "a\r\n\r\n"
                                                              << "a\r\n\r\n";
  QTest::newRow("lone LF inside a line") << "a\nb"
                                         << "a\nb\r\n";
}

// Writes, reads back, then writes again with the read comments in place of the originals; equal
// bytes show that the CR LF added on reading is the same one the writer adds, so one more save
// does not grow the file.
void TstDataFile::savedAgainIsTheSameFile() {
  QFETCH(QString, comments);
  DataFileContent content;
  content.fuelType = 4;
  content.comments = comments;
  content.log = QStringLiteral("1.0   14.7\r\n1.1   14.8\r\n");
  const QByteArray first = DataFileBytes(content);

  const DataFileRead read = ReadDataFile(first);
  QVERIFY(read.ok());
  QTEST(read.comments, "commentsReadBack");
  // The replot rebuilds the log without the empty line before the marker.
  QCOMPARE(read.log, content.log + QStringLiteral("\r\n"));
  // Only the comments are swapped, because the read log carries the extra empty line and would
  // change the bytes.
  DataFileContent again = content;
  again.comments = read.comments;
  QCOMPARE(DataFileBytes(again), first);
}

// SaveErrorMessage joins the error number and the stage number behind a fixed prefix, each padded
// with blanks.
void TstDataFile::messages() {
  QCOMPARE(SaveErrorMessage(kErrReadPastEnd, kStageReading),
           QStringLiteral("SaveAFFileEr:  62   36"));
  QCOMPARE(SaveErrorMessage(kErrPathNotFound, kStageOpenForWriting),
           QStringLiteral("SaveAFFileEr:  76   34"));
  // In the three cases shown, the FileResult's last field decides the stage: true gives open for
  // writing, false gives writing, whatever the error number.
  QCOMPARE(WriteStageFor(FileResult{kErrDiskFull, QString(), false}), kStageWriting);
  QCOMPARE(WriteStageFor(FileResult{kErrPathFileAccess, QString(), true}), kStageOpenForWriting);
  // A write error other than a full disk is still a failure of the writing.
  QCOMPARE(WriteStageFor(FileResult{kErrPermissionDenied, QString(), false}), kStageWriting);
  // The file's fuel name appears twice and the program's once, each inserted as given.
  QCOMPARE(
      FuelChangeMessage(QStringLiteral("Fuel: Methanol"), QStringLiteral("Fuel: Gasoline")),
      QStringLiteral("This file was set up for Fuel: Methanol but the program is currently set "
                     "up for Fuel: Gasoline.  The program will be changed to Fuel: Methanol "
                     "to match this data file."));
  // The program kind name is inserted as given.
  QCOMPARE(BadFileMessage(QStringLiteral("D/A Dide Zidude")),
           QStringLiteral("This is not a D/A Dide Zidude file and can not be used."));
}

QTEST_GUILESS_MAIN(TstDataFile)
#include "tst_data_file.moc"
