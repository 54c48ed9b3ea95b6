// The real program with --export and --report, no display of any kind: what
// it writes, its exit code and its one line on standard error.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/file_io.h"
#include "files/data_file.h"

class TstExportCommand : public QObject {
  Q_OBJECT
 private slots:
  void conversions_data();
  void conversions();
  void outputThatIsTheDataFileIsRefused_data();
  void outputThatIsTheDataFileIsRefused();
};

namespace {
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
}  // namespace

void TstExportCommand::conversions_data() {
  QTest::addColumn<QStringList>("arguments");  // DATA stands for the data file, DIR for its folder
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("written");  // relative to DIR; empty for none
  QTest::addColumn<QByteArray>("startsWith");
  QTest::addColumn<QString>("error");  // a text of the one line on standard error

  QTest::newRow("csv to --output")
      << QStringList{"--export", "csv", "DATA", "--output", "DIR/out.csv"} << 0 << "out.csv"
      << QByteArray("Time (s),AFR,Status\r\n0.1,,Error\r\n0.2,14.7,\r\n0.3,,\r\n") << "";
  QTest::newRow("txt beside the data file, rows as a replot shows them")
      << QStringList{"--export", "TXT", "DATA"} << 0 << "run.txt"
      << QByteArray(".1   .000 Error\r\n.2   14.7\r\n.3   \r\n") << "";
  QTest::newRow("msl with the comments as MARK lines")
      << QStringList{"--export", "msl", "DATA"} << 0 << "run.msl"
      << QByteArray("\"A/F Data Logger: RQ-M9 logger, Fuel: Gasoline, ") << "";
  QTest::newRow("report as a PDF") << QStringList{"--report", "DATA", "--output", "DIR/r.pdf"} << 0
                                   << "r.pdf" << QByteArray("%PDF") << "";
  QTest::newRow("not a data file: exit 2 with the Bad File reason")
      << QStringList{"--export", "csv", "DIR/notes.txt"} << 2 << "" << QByteArray()
      << "notes.txt: This is not a D/A Dide Zidude file and can not be used.";
  QTest::newRow("no such data file: exit 2")
      << QStringList{"--report", "DIR/gone.qmr"} << 2 << "" << QByteArray() << "gone.qmr";
  QTest::newRow("output folder missing: exit 1 with path and reason")
      << QStringList{"--export", "csv", "DATA", "--output", "DIR/none/out.csv"} << 1 << ""
      << QByteArray() << "none/out.csv: ";
  QTest::newRow("unknown format: exit 1") << QStringList{"--export", "xls", "DATA"} << 1 << ""
                                          << QByteArray() << "--export takes csv, msl or txt";
}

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
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QFETCH(int, exitCode);
  QVERIFY2(program.exitCode() == exitCode, qPrintable(errors));

  QFETCH(QString, written);
  QFETCH(QByteArray, startsWith);
  if (!written.isEmpty()) {
    const QByteArray bytes = Contents(QDir(folder.path()).filePath(written));
    QVERIFY2(bytes.startsWith(startsWith), bytes.left(200).constData());
  }
  if (written == QStringLiteral("run.msl"))
    QVERIFY(Contents(folder.filePath(written)).contains("\r\nMARK 000 - note\r\n0.1\t\tError\r\n"));
  QFETCH(QString, error);
  if (error.isEmpty()) return;
  // One line, naming what failed; nothing is written.
  QCOMPARE(errors.count(u'\n'), 1);
  QVERIFY2(errors.contains(error), qPrintable(errors));
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

void TstExportCommand::outputThatIsTheDataFileIsRefused_data() {
  // DATA stands for the data file, DIR for its folder; LINK is a symbolic
  // link to the data file and HARD a second name of it.
  QTest::addColumn<QString>("dataName");
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("fault: --export txt of a data file named run.txt wrote over it")
      << "run.txt" << QStringList{"--export", "txt", "DATA"};
  QTest::newRow("fault: --export csv with --output the data file itself wrote over it")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "DATA"};
  QTest::newRow("fault: --output spelled another way, through dot segments")
      << "same.qmr" << QStringList{"--export", "msl", "DATA", "--output", "DIR/./sub/../same.qmr"};
  QTest::newRow("fault: --output a symbolic link to the data file")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "LINK"};
  QTest::newRow("fault: --output a hard link to the data file")
      << "same.qmr" << QStringList{"--export", "csv", "DATA", "--output", "HARD"};
  QTest::newRow("fault: --report with --output the data file wrote over it")
      << "same.qmr" << QStringList{"--report", "DATA", "--output", "DATA"};
  QTest::newRow("fault: --report of a data file named run.pdf wrote over it")
      << "run.pdf" << QStringList{"--report", "DATA"};
}

void TstExportCommand::outputThatIsTheDataFileIsRefused() {
  QFETCH(QString, dataName);
  QFETCH(QStringList, arguments);
  QTemporaryDir folder;
  QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub")));
  const QString data = folder.filePath(dataName);
  DataFileContent content;
  content.loggerModel = 100;
  content.log = QStringLiteral(".1   14.70\r.2   14.80\r");
  const QByteArray bytes = DataFileBytes(content);
  QVERIFY(SaveWholeFile(data, bytes).ok());
  const QString link = folder.filePath(QStringLiteral("link.csv"));
  const QString hard = folder.filePath(QStringLiteral("hard.csv"));
  QVERIFY(QFile::link(data, link));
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
  QCOMPARE(Contents(data), bytes);
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_export_command.moc"
