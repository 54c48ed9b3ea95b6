// The real program with --export and --report, no display of any kind: what
// it writes, its exit code and its one line on standard error.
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

QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_export_command.moc"
