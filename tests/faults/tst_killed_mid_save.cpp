// The program killed outright (SIGKILL) in the middle of writing a large file
// the user keeps: the file is afterwards the earlier one, whole, never a torn
// mix of the two; left alone, the program writes the new one whole. A
// preloaded library (held_write.cpp) lets the first 4096 bytes of the save
// through and holds every later write until the kill, so the kill lands in
// the middle of the save for certain.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "files/data_file.h"

namespace {
constexpr int kLines = 100000;  // about 1.7 MB of readings

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A long recording's reading lines, each ended by CR LF.
QByteArray ReadingLines(int count) {
  QByteArray lines;
  lines.reserve(count * 18);
  for (int i = 1; i <= count; ++i)
    lines += QByteArray::number(i / 10) + '.' + QByteArray::number(i % 10) + "   14.70\r\n";
  return lines;
}

QByteArray DataFile(const QByteArray& lines) {
  DataFileContent content;
  content.log = QString::fromLatin1(lines);
  return DataFileBytes(content);
}

struct Program {
  Program() {
    copied = QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), Path("AFDataLogger"));
  }
  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
  void Start(QProcess& program, const QStringList& arguments, bool held) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    if (held) {
      env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(AFLOG_HELD_WRITE_LIBRARY));
      env.insert(QStringLiteral("AFLOG_HELD_WRITE_FOLDER"),
                 QFileInfo(Path("out")).canonicalFilePath());
      env.insert(QStringLiteral("AFLOG_HELD_WRITE_SIGN"), Path("saving"));
      // A sanitizer build wants its runtime loaded first; the library comes first.
      QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
      if (!sanitizer.isEmpty()) sanitizer += u':';
      env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + "verify_asan_link_order=0");
    }
    program.setProcessEnvironment(env);
    program.start(Path("AFDataLogger"), arguments);
  }
  QTemporaryDir folder;
  bool copied = false;
};
}  // namespace

class TstKilledMidSave : public QObject {
  Q_OBJECT
 private slots:
  void killedMidSaveLeavesTheEarlierFile_data();
  void killedMidSaveLeavesTheEarlierFile();
};

void TstKilledMidSave::killedMidSaveLeavesTheEarlierFile_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("a data file: --recover --save over an earlier recording") << "recover";
  QTest::newRow("an export: --export csv over an earlier export") << "export";
}

void TstKilledMidSave::killedMidSaveLeavesTheEarlierFile() {
  QFETCH(QString, command);
  Program p;
  QVERIFY(p.copied);
  const QByteArray lines = ReadingLines(kLines);
  QString output;
  QStringList arguments;
  QByteArray earlier;
  if (command == "recover") {
    QVERIFY(Put(p.Path("TCFiles/Interrupted 2026-12-14 05-43-18.txt"), lines));
    output = p.Path("out/run.qmr");
    earlier = DataFile(".1   14.70\r\n.2   14.65\r\n");
    arguments = {QStringLiteral("--recover"), QStringLiteral("--save"), output};
  } else {
    QVERIFY(Put(p.Path("run.qmr"), DataFile(lines)));
    output = p.Path("out/run.csv");
    earlier = "Time (s),AFR,Status\r\n0.1,12.5,\r\n";
    arguments = {QStringLiteral("--export"), QStringLiteral("csv"), p.Path("run.qmr"),
                 QStringLiteral("--output"), output};
  }
  QVERIFY(Put(output, earlier));

  QProcess killed;
  p.Start(killed, arguments, true);
  QVERIFY2(killed.waitForStarted(10000), qPrintable(killed.errorString()));
  // The sign comes once the new file has taken its first bytes; the rest of
  // the save waits for the kill.
  QTRY_VERIFY_WITH_TIMEOUT(
      QFile::exists(p.Path("saving")) || killed.state() == QProcess::NotRunning, 60000);
  QVERIFY2(killed.state() == QProcess::Running,
           qPrintable(QString::fromLocal8Bit(killed.readAllStandardError())));
  killed.kill();
  QVERIFY(killed.waitForFinished(30000));
  QCOMPARE(killed.exitStatus(), QProcess::CrashExit);
  QCOMPARE(Contents(output), earlier);
  // The new file had no name yet (it gets one only as it takes the earlier
  // one's place), so nothing torn is left beside it either.
  QCOMPARE(QDir(p.Path("out")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QFileInfo(output).fileName()});

  // Left alone, the same command writes the new file whole.
  QProcess whole;
  p.Start(whole, arguments, false);
  QVERIFY(whole.waitForFinished(120000));
  QVERIFY2(whole.exitCode() == 0, qPrintable(QString::fromLocal8Bit(whole.readAllStandardError())));
  const QByteArray written = Contents(output);
  if (command == "recover") {
    const DataFileRead read = ReadDataFile(written);
    QVERIFY(read.ok());
    QCOMPARE(read.log, QString::fromLatin1(lines) + QStringLiteral("\r\n"));
  } else {
    QCOMPARE(written.count("\r\n"), kLines + 1);
    QVERIFY(written.endsWith("\r\n" + QByteArray::number(kLines / 10) + ".0,14.70,\r\n"));
  }
}

QTEST_GUILESS_MAIN(TstKilledMidSave)
#include "tst_killed_mid_save.moc"
