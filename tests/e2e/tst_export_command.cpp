// The real program with --export and --report, no display of any kind: what
// it writes, its exit code and its one line on standard error.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "base/file_io.h"
#include "files/data_file.h"

// Each pair of slots is data-driven: a `_data` function lists rows, and its partner runs the real
// program once per row in a fresh temporary folder and checks the exit code, standard error and
// any file written.
class TstExportCommand : public QObject {
  Q_OBJECT
 private slots:
  void conversions_data();
  void conversions();
  void readingsAsTheFileHoldsThem_data();
  void readingsAsTheFileHoldsThem();
  void outputThatIsTheDataFileIsRefused_data();
  void outputThatIsTheDataFileIsRefused();
  void mixtureTable_data();
  void mixtureTable();
};

namespace {
// Returns "<missing>" for a file that cannot be read, so a missing output never equals an expected
// table and never starts with an expected prefix.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The program as a script runs it: no display of any kind.
int RunProgram(const QStringList& arguments, QString* errors) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), arguments);
  if (!program.waitForFinished(120000)) {
    program.kill();
    program.waitForFinished();
    *errors = QStringLiteral("did not end within two minutes");
    return -1;
  }
  *errors = QString::fromLocal8Bit(program.readAllStandardError());
  // The exit code only means something after a normal exit; a crash is reported as -1.
  return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}
}  // namespace

// Exit code 2 marks a data file that is missing or unusable, and 1 marks a bad output path or
// format. The csv row traces the log's three rows: ".1   .000 Error" becomes "0.1,,Error", "14.70"
// keeps both decimals, and ".3" with no reading keeps an empty AFR cell.
void TstExportCommand::conversions_data() {
  QTest::addColumn<QStringList>("arguments");  // DATA stands for the data file, DIR for its folder
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("written");  // relative to DIR; empty for none
  QTest::addColumn<QByteArray>("startsWith");
  QTest::addColumn<QString>("error");  // a text of the one line on standard error

  QTest::newRow("csv to --output")
      << QStringList{"--export", "csv", "DATA", "--output", "DIR/out.csv"} << 0 << "out.csv"
      << QByteArray("Time (s),AFR,Status\r\n0.1,,Error\r\n0.2,14.70,\r\n0.3,,\r\n") << "";
  // With no --output, the output goes beside the data file under its stem: run.qmr gives run.txt.
  QTest::newRow("txt beside the data file, rows as a replot shows them")
      << QStringList{"--export", "TXT", "DATA"} << 0 << "run.txt"
      << QByteArray(".1   .000 Error\r\n.2   14.70\r\n.3   \r\n") << "";
  QTest::newRow("msl with the comments as MARK lines")
      << QStringList{"--export", "msl", "DATA"} << 0 << "run.msl"
      << QByteArray("\"A/F Data Logger: RQ-M9 logger, Fuel: Gasoline, ") << "";
  QTest::newRow("report as a PDF") << QStringList{"--report", "DATA", "--output", "DIR/r.pdf"} << 0
                                   << "r.pdf" << QByteArray("%PDF") << "";
  // An existing file that is not a data file fails with exit 2, just like a path that is missing.
  QTest::newRow("not a data file: exit 2 with the Bad File reason")
      << QStringList{"--export", "csv", "DIR/notes.txt"} << 2 << "" << QByteArray()
      << "notes.txt: This is not a D/A Dide Zidude file and can not be used.";
  QTest::newRow("no such data file: exit 2")
      << QStringList{"--report", "DIR/gone.qmr"} << 2 << "" << QByteArray() << "gone.qmr";
  QTest::newRow("output folder missing: exit 1 with path and reason")
      << QStringList{"--export", "csv", "DATA", "--output", "DIR/none/out.csv"} << 1 << ""
      << QByteArray() << "none/out.csv: ";
  QTest::newRow("unknown format: exit 1")
      << QStringList{"--export", "xls", "DATA"} << 1 << "" << QByteArray()
      << "--export takes csv, msl, txt or table";
}

// Before the run the folder holds exactly two files, run.qmr (model 100, one comment line, a
// three-row log) and notes.txt, which is not a data file. The failure rows rely on that count.
void TstExportCommand::conversions() {
  QFETCH(QStringList, arguments);
  QTemporaryDir folder;
  const QString data = folder.filePath(QStringLiteral("run.qmr"));
  DataFileContent content;
  content.loggerModel = 100;
  content.comments = QStringLiteral("note\r\n");
  content.log = QStringLiteral(".1   .000 Error\r\n.2   14.70\r\n.3   \r\n");
  QVERIFY(SaveWholeFile(data, DataFileBytes(content)).ok());
  QVERIFY(SaveWholeFile(folder.filePath(QStringLiteral("notes.txt")), "Dear tuner\r\n").ok());
  // Replaces the placeholders in each argument, for example "DIR/out.csv" becomes the temporary
  // folder's path followed by "/out.csv".
  for (QString& argument : arguments) {
    argument.replace(QStringLiteral("DATA"), data);
    argument.replace(QStringLiteral("DIR"), folder.path());
  }

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), arguments);
  QVERIFY(program.waitForFinished(120000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  // The exit status is checked first, because a crashed process's exit code cannot be compared.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QFETCH(int, exitCode);
  QVERIFY2(program.exitCode() == exitCode, qPrintable(errors));

  QFETCH(QString, written);
  QFETCH(QByteArray, startsWith);
  if (!written.isEmpty()) {
    const QByteArray bytes = Contents(QDir(folder.path()).filePath(written));
    QVERIFY2(bytes.startsWith(startsWith), bytes.left(200).constData());
  }
  // In msl output the comment "note" becomes a MARK line placed just before the first reading row,
  // which has an empty AFR field and keeps its Error status.
  if (written == QStringLiteral("run.msl"))
    QVERIFY(Contents(folder.filePath(written)).contains("\r\nMARK 000 - note\r\n0.1\t\tError\r\n"));
  QFETCH(QString, error);
  if (error.isEmpty()) return;
  // One line, naming what failed; nothing is written.
  QCOMPARE(errors.count(u'\n'), 1);
  QVERIFY2(errors.contains(error), qPrintable(errors));
  // Still only run.qmr and notes.txt, so a failed command left no partial output behind.
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

// Fuel 5 writes the log in lambda and fuel 0 in AFR. Readings must come out with the digits the
// log holds. Worked mean for the lambda log: (.85 + .87 + .94 + 1.03 + 1.15) / 5 = 4.84 / 5 =
// 0.968, which is shown as 0.97.
void TstExportCommand::readingsAsTheFileHoldsThem_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("format");     // csv, txt, or pdf for --report
  QTest::addColumn<QStringList>("texts");  // in the file (pdf: in its text)
  const QString lambda =
      QStringLiteral(".1   .85\r\n.2   .87\r\n.3   .94\r\n.4   1.03\r\n.5   1.15\r\n");
  QTest::newRow("lambda csv: .85 is 0.85 (was rounded to 0.9)")
      << 5 << lambda << "csv"
      << QStringList{
             "Time (s),Lambda,Status\r\n0.1,0.85,\r\n0.2,0.87,\r\n0.3,0.94,\r\n"
             "0.4,1.03,\r\n0.5,1.15,\r\n"};
  QTest::newRow("RQ-M9 txt: 12.54 as the raw file has it (was 12.5)")
      << 0 << QStringLiteral(".1   12.54\r\n.2   12.46\r\n") << "txt"
      << QStringList{".1   12.54\r\n.2   12.46\r\n"};
  QTest::newRow("lambda report: minimum 0.85, mean 0.97 (were 0.90 and 0.98)")
      << 5 << lambda << "pdf"
      << QStringList{"Minimum: 0.85", "Maximum: 1.15", "Mean: 0.97", "Readings: 5"};
  // A time near 1.7e15 s must still give a report that ends and that prints both times with one
  // decimal.
  QTest::newRow("report of a row at 1.7e15 s ends (its tick loop never did)")
      << 0 << QStringLiteral("1700000000000000.0   14.7\r\n1700000000000000.5   14.8\r\n") << "pdf"
      << QStringList{"Readings: 2", "Time: 1700000000000000.0 to 1700000000000000.5 s"};
}

// The output is run.<format> beside the data file. The pdf rows use --report without --output and
// read the PDF back as text through pdftotext, and they are skipped when that tool is missing.
void TstExportCommand::readingsAsTheFileHoldsThem() {
  QFETCH(int, fuel);
  QFETCH(QString, log);
  QFETCH(QString, format);
  QFETCH(QStringList, texts);
  QTemporaryDir folder;
  const QString data = folder.filePath(QStringLiteral("run.qmr"));
  DataFileContent content;
  content.loggerModel = 100;
  content.fuelType = static_cast<qint16>(fuel);
  content.log = log;
  QVERIFY(SaveWholeFile(data, DataFileBytes(content)).ok());
  const QString output = folder.filePath(QStringLiteral("run.") + format);
  const QStringList arguments = format == QStringLiteral("pdf")
                                    ? QStringList{"--report", data}
                                    : QStringList{"--export", format, data};
  QString errors;
  QVERIFY2(RunProgram(arguments, &errors) == 0, qPrintable(errors));
  QString written = QString::fromLatin1(Contents(output));
  if (format == QStringLiteral("pdf")) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("poppler-utils (pdftotext) is not installed");
    QProcess text;
    // The "-" argument makes pdftotext write the text to its standard output instead of to a file.
    text.start(pdftotext, {output, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    written = QString::fromUtf8(text.readAllStandardOutput());
  }
  for (const QString& expected : texts)
    QVERIFY2(written.contains(expected), qPrintable(expected + QStringLiteral("\n") + written));
}

// In every row the output path resolves to the data file itself: by the default name, directly,
// through dot segments, or through a symbolic or hard link.
void TstExportCommand::outputThatIsTheDataFileIsRefused_data() {
  // DATA stands for the data file, DIR for its folder; LINK is a symbolic
  // link to the data file and HARD a second name of it.
  QTest::addColumn<QString>("dataName");
  QTest::addColumn<QStringList>("arguments");
  // A data file named run.txt is exported beside itself under the same stem and extension, so the
  // default output is the data file.
  QTest::newRow("fault: --export txt of a data file named run.txt wrote over it")
      << "run.txt" << QStringList{"--export", "txt", "DATA"};
  QTest::newRow("fault: --export csv with --output the data file itself wrote over it")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "DATA"};
  // DIR/./sub/../same.qmr resolves to DIR/same.qmr. The "sub" folder is created below so that
  // every step of the path exists.
  QTest::newRow("fault: --output spelled another way, through dot segments")
      << "same.qmr" << QStringList{"--export", "msl", "DATA", "--output", "DIR/./sub/../same.qmr"};
  QTest::newRow("fault: --output a symbolic link to the data file")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "LINK"};
  QTest::newRow("fault: --output a hard link to the data file")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "HARD"};
  QTest::newRow("fault: --export table with --output the data file wrote over it")
      << "same.qmr" << QStringList{"--export", "table", "DATA", "--output", "DATA"};
  QTest::newRow("fault: --report with --output the data file wrote over it")
      << "same.qmr" << QStringList{"--report", "DATA", "--output", "DATA"};
  QTest::newRow("fault: --report of a data file named run.pdf wrote over it")
      << "run.pdf" << QStringList{"--report", "DATA"};
}

void TstExportCommand::outputThatIsTheDataFileIsRefused() {
  QFETCH(QString, dataName);
  QFETCH(QStringList, arguments);
  QTemporaryDir folder;
  // Needed by the dot-segment row, whose path passes through sub/.
  QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
  const QString data = folder.filePath(dataName);
  DataFileContent content;
  content.loggerModel = 100;
  // This log separates its rows with bare carriage returns, not CR LF.
  content.log = QStringLiteral(".1   14.70\r.2   14.80\r");
  const QByteArray bytes = DataFileBytes(content);
  QVERIFY(SaveWholeFile(data, bytes).ok());
  const QString link = folder.filePath(QStringLiteral("link.csv"));
  const QString hard = folder.filePath(QStringLiteral("hard.csv"));
  QVERIFY(QFile::link(data, link));
  // POSIX link() makes hard.csv a second name for the same file, so no path comparison can tell it
  // from the data file, and it returns 0 on success.
  QCOMPARE(::link(QFile::encodeName(data).constData(), QFile::encodeName(hard).constData()), 0);
  for (QString& argument : arguments) {
    argument.replace(QStringLiteral("DATA"), data);
    argument.replace(QStringLiteral("DIR"), folder.path());
    argument.replace(QStringLiteral("LINK"), link);
    argument.replace(QStringLiteral("HARD"), hard);
  }

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), arguments);
  QVERIFY(program.waitForFinished(120000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 1, qPrintable(errors));
  // One line, naming the file; the recording is as it was.
  QCOMPARE(errors.count(u'\n'), 1);
  QVERIFY2(errors.contains(QStringLiteral("is the data file being read")), qPrintable(errors));
  // The data file must be byte for byte what was saved, whichever of its names the output took.
  QCOMPARE(Contents(data), bytes);
  // Three files, the data file, link.csv and hard.csv: the refused command created nothing.
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

// Runs the tests without a GUI application object, in keeping with the program itself being run
// with no display.
QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_export_command.moc"

void TstExportCommand::mixtureTable_data() {
  QTest::addColumn<QByteArray>("companion");  // beside the data file; "<none>" for no file
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QByteArray>("table");  // run.table.csv, exactly
  QTest::addColumn<QString>("error");     // a text of the one line on standard error
  const QByteArray header = "Time,RPM,Load,TPS,MAP,Speed,CLT\r\n";
  // The 800-rpm idle at 20 % load in 500/20; the pull at 3600 and 3700 rpm
  // and 95 and 100 % load in 3500/90 (100 % is in 90); the error frame in
  // between counts nowhere, nor does the row without a load.
  QByteArray cells = ",0,10,20,30,40,50,60,70,80,90\r\n0,,,,,,,,,,\r\n500,,,14.70,,,,,,,\r\n";
  // Rows 1000 to 7000 are empty except 3500, whose last cell, load 90, holds the pull's mean.
  for (int rpm = 1000; rpm <= 7000; rpm += 500)
    cells += QByteArray::number(rpm) + (rpm == 3500 ? ",,,,,,,,,,12.50\r\n" : ",,,,,,,,,,\r\n");
  QTest::newRow("the cells' means by rpm and load from the companion")
      << header +
             ".1,800,20.0,0.0,35,0,80\r\n.2,3600,95.0,90.0,98,60,85\r\n"
             ".3,3650,96.0,90.0,98,61,85\r\n.4,3700,100.0,99.0,99,62,85\r\n"
             ".5,3800,,99.0,99,62,85\r\n"
      << 0 << cells << "";
  QTest::newRow("no companion: exit 2, no empty table")
      << QByteArray("<none>") << 2 << QByteArray()
      << "run.qmr: has no engine data to make a mixture table of (";
  QTest::newRow("a companion without rpm: exit 2, no empty table")
      << header + ".1,,20.0,0.0,35,0,80\r\n"
      << 2 << QByteArray() << "run.qmr: no reading has an rpm and a load in ";
}

// The output name is always run.table.csv. On success standard error must be empty and the file
// must match exactly; on failure there must be one error line and no file.
void TstExportCommand::mixtureTable() {
  QFETCH(QByteArray, companion);
  QTemporaryDir folder;
  const QString data = folder.filePath(QStringLiteral("run.qmr"));
  DataFileContent content;
  content.loggerModel = 100;
  content.log = QStringLiteral(
      ".1   14.70\r\n.2   13.00\r\n.3   .000 Error\r\n.4   12.00\r\n"
      ".5   11.00\r\n");
  QVERIFY(SaveWholeFile(data, DataFileBytes(content)).ok());
  // The companion sits beside the data file under the data file's full name followed by
  // ".engine.csv".
  if (companion != "<none>")
    QVERIFY(SaveWholeFile(data + QStringLiteral(".engine.csv"), companion).ok());

  QString errors;
  QFETCH(int, exitCode);
  QVERIFY2(RunProgram({"--export", "table", data}, &errors) == exitCode, qPrintable(errors));
  const QString output = folder.filePath(QStringLiteral("run.table.csv"));
  QFETCH(QString, error);
  if (error.isEmpty()) {
    // QTEST compares the file with this row's "table" column, which lists every cell, empty ones
    // included.
    QTEST(Contents(output), "table");
    QVERIFY(errors.isEmpty());
  } else {
    QCOMPARE(errors.count(u'\n'), 1);
    QVERIFY2(errors.contains(error), qPrintable(errors));
    QVERIFY(!QFile::exists(output));
  }
}
