// The recording lock and the mark of a recording in progress: what a crash
// leaves, what the next start finds, and where it is moved aside.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/recording_guard.h"

namespace {
// Parent folders are made first and any old content is truncated. A failed QVERIFY returns from
// this helper only, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A lock file as QLockFile writes it, for a holder that is not this process.
void WriteLockFile(const QString& path, qint64 pid, const QString& host) {
  WriteFile(path, QByteArray::number(pid) + '\n' + QByteArrayLiteral("AFDataLogger\n") +
                      host.toUtf8() + '\n');
}

// The id of a process that has run and ended.
qint64 EndedProcessId() {
  QProcess process;
  process.start(QStringLiteral("true"), {});
  process.waitForFinished();
  return process.processId() ? process.processId() : 999999;
}

// Began, then logger model 100, then fuel type 5.
const RecordingMark kMark{QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), 100, 5};
}  // namespace

class TestRecordingGuard : public QObject {
  Q_OBJECT
 private slots:
  void readingsOfRawText_data();
  void readingsOfRawText();
  void markRoundTrip();
  void secondLockInTheFolderIsRefused();
  void lockThatCannotBeMadeSaysWhy();
  void staleLockIsTakenOver_data();
  void staleLockIsTakenOver();
  void findInterrupted_data();
  void findInterrupted();
  void moveAsideKeepsEverything();
  void moveThatFailsMovesNothing();
  void texts_data();
  void texts();
};

void TestRecordingGuard::readingsOfRawText_data() {
  // ReadingsOfRawText counts only lines ended by CR LF, so a torn last line adds nothing to count,
  // lastSeconds or log. lastSeconds is the stamp of the last whole line: ".3" gives 0.3 and "4.4"
  // gives 4.4.
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<int>("count");
  QTest::addColumn<double>("lastSeconds");
  QTest::addColumn<QString>("log");
  QTest::newRow("whole lines") << QByteArray(".1   14.70\r\n.3   14.65\r\n") << 2 << 0.3
                               << QStringLiteral(".1   14.70\r\n.3   14.65\r\n");
  QTest::newRow("line cut short by the kill is left out")
      << QByteArray(".1   14.70\r\n.3   14.6") << 1 << 0.1 << QStringLiteral(".1   14.70\r\n");
  QTest::newRow("reading that did not arrive is a reading line")
      << QByteArray("4.4   \r\n") << 1 << 4.4 << QStringLiteral("4.4   \r\n");
  QTest::newRow("nothing but a torn line") << QByteArray(".1   14") << 0 << 0.0 << QString();
  QTest::newRow("empty file") << QByteArray() << 0 << 0.0 << QString();
}

void TestRecordingGuard::readingsOfRawText() {
  QFETCH(QByteArray, raw);
  const RawReadings readings = ReadingsOfRawText(raw);
  // QTEST compares with the current row's column of the given name.
  QTEST(int(readings.count), "count");
  QTEST(readings.lastSeconds, "lastSeconds");
  QTEST(readings.log, "log");
}

void TestRecordingGuard::markRoundTrip() {
  const std::optional<RecordingMark> read = ParseRecordingMark(RecordingMarkBytes(kMark));
  QVERIFY(read);
  QCOMPARE(read->began, kMark.began);
  QCOMPARE(read->loggerModel, kMark.loggerModel);
  QCOMPARE(read->fuelType, kMark.fuelType);
  // QByteArrayLiteral keeps the embedded NUL bytes, so the parser sees them, and it rejects these
  // bytes.
  QVERIFY(!ParseRecordingMark(QByteArrayLiteral("\0\0garbage")));
  // The colons of the time become dashes in the file name.
  QCOMPARE(InterruptedFileName(kMark.began), QStringLiteral("Interrupted 2026-12-14 05-43-18.txt"));
}

// The lock belongs to the guard and not to the process: a second guard in the same process is
// refused and sees this process as the holder.
void TestRecordingGuard::secondLockInTheFolderIsRefused() {
  QTemporaryDir work;
  RecordingGuard first(work.path());
  RecordingGuard second(work.path());
  QVERIFY(first.Lock().taken);
  const LockAttempt refused = second.Lock();
  QVERIFY(refused.HeldElsewhere());
  QCOMPARE(refused.holderPid, QCoreApplication::applicationPid());
  first.Unlock();
  QVERIFY(second.Lock().taken);
}

void TestRecordingGuard::lockThatCannotBeMadeSaysWhy() {
  // A file where the folder should be takes no lock; that is no other
  // program recording, and the reason is the system's.
  QTemporaryDir work;
  // A plain file named TCFiles stands where the folder should be.
  WriteFile(QDir(work.path()).filePath(QStringLiteral("TCFiles")), "not a folder");
  RecordingGuard guard(work.path());
  const LockAttempt attempt = guard.Lock();
  QVERIFY(!attempt.taken);
  QVERIFY(!attempt.HeldElsewhere());
  QVERIFY2(!attempt.failure.isEmpty(), "the reason is given");
  QVERIFY(!guard.Locked());
}

// A lock is stale when its pid has ended on this host, or when it was written on another host, or
// when the lock file is empty.
void TestRecordingGuard::staleLockIsTakenOver_data() {
  QTest::addColumn<qint64>("pid");
  QTest::addColumn<QString>("host");
  QTest::newRow("process that no longer runs") << EndedProcessId() << QSysInfo::machineHostName();
  // The process id names a process that runs here, this one, but the lock was
  // written on another computer, where that id means nothing.
  QTest::newRow("another host name")
      << qint64(QCoreApplication::applicationPid()) << QStringLiteral("elsewhere.example");
  QTest::newRow("fault: an empty lock file (a power cut as it was made) refused every Start")
      << qint64(0) << QString();
}

void TestRecordingGuard::staleLockIsTakenOver() {
  QFETCH(qint64, pid);
  QFETCH(QString, host);
  QTemporaryDir work;
  RecordingGuard guard(work.path());
  // The pid 0 row writes an empty file instead of a lock record.
  if (pid == 0)
    WriteFile(guard.LockPath(), QByteArray());
  else
    WriteLockFile(guard.LockPath(), pid, host);
  QVERIFY(guard.Lock().taken);
  QVERIFY(guard.Locked());
}

// A recording is found only when it is marked, has at least one reading line, and is not locked by
// a running holder. A mark with no reading line is cleared; a found or held mark stays.
void TestRecordingGuard::findInterrupted_data() {
  QTest::addColumn<bool>("marked");
  QTest::addColumn<QByteArray>("raw");
  QTest::addColumn<bool>("heldByARunningProgram");
  QTest::addColumn<bool>("found");
  QTest::addColumn<bool>("markStays");
  const QByteArray lines(".1   14.70\r\n.2   14.65\r\n12.3   13.10\r\n");
  QTest::newRow("marked raw file of a dead program") << true << lines << false << true << true;
  QTest::newRow("clean end leaves no mark") << false << lines << false << false << false;
  QTest::newRow("marked but no reading line: mark cleared")
      << true << QByteArray() << false << false << false;
  QTest::newRow("recording still running elsewhere") << true << lines << true << false << true;
}

void TestRecordingGuard::findInterrupted() {
  QFETCH(bool, marked);
  QFETCH(QByteArray, raw);
  QFETCH(bool, heldByARunningProgram);
  QFETCH(bool, found);
  QFETCH(bool, markStays);
  QTemporaryDir work;
  RecordingGuard recorder(work.path());
  WriteFile(recorder.RawPath(), raw);
  if (marked) QVERIFY(recorder.Mark(kMark));
  // A lock taken in this process stands for a program still recording.
  if (heldByARunningProgram) QVERIFY(recorder.Lock().taken);

  RecordingGuard next(work.path());
  const std::optional<InterruptedRecording> interrupted = next.FindInterrupted();
  QCOMPARE(bool(interrupted), found);
  QCOMPARE(QFile::exists(next.MarkPath()), markStays);
  if (!interrupted) return;
  // Three lines; seconds is the last stamp, 12.3; log is the raw bytes read as Latin-1.
  QCOMPARE(interrupted->readingCount, 3);
  QCOMPARE(interrupted->seconds, 12.3);
  QCOMPARE(interrupted->mark.began, kMark.began);
  QCOMPARE(interrupted->mark.fuelType, kMark.fuelType);
  QCOMPARE(interrupted->log, QString::fromLatin1(raw));
}

void TestRecordingGuard::moveAsideKeepsEverything() {
  QTemporaryDir work;
  RecordingGuard guard(work.path());
  const QByteArray first(".1   14.70\r\n");
  const QByteArray second(".1   12.00\r\n.2   12.10\r\n");
  const QString tc = work.filePath(QStringLiteral("TCFiles"));

  // Two interrupted recordings begun in the same second keep both files.
  for (const QByteArray& raw : {first, second}) {
    WriteFile(guard.RawPath(), raw);
    // Both raws begin ".1 ", so both comments read "typed .1 ".
    WriteFile(guard.CommentsPath(), "typed " + raw.left(3));
    QVERIFY(guard.Mark(kMark));
    const std::optional<InterruptedRecording> interrupted = guard.FindInterrupted();
    QVERIFY(interrupted);
    QString error;
    // A successful move removes the mark and the raw file from their live paths.
    QVERIFY2(guard.MoveAside(*interrupted, &error), qPrintable(error));
    QVERIFY(!QFile::exists(guard.MarkPath()));
    QVERIFY(!QFile::exists(guard.RawPath()));
  }
  const QString name = QDir(tc).filePath(QStringLiteral("Interrupted 2026-12-14 05-43-18.txt"));
  const QString numbered =
      QDir(tc).filePath(QStringLiteral("Interrupted 2026-12-14 05-43-18 (2).txt"));
  QCOMPARE(ReadFile(name), first);
  QCOMPARE(ReadFile(numbered), second);
  QCOMPARE(ReadFile(CommentsPathBeside(numbered)), QByteArray("typed .1 "));
  QCOMPARE(guard.NewestInterruptedFile().isEmpty(), false);
  // The mark travels too: the recording moved aside still says when it
  // began and with which logger and fuel.
  QVERIFY(!QFile::exists(guard.MarkPath()));
  // ReadInterruptedFile reads the moved file together with the mark and comments beside it.
  const std::optional<InterruptedRecording> kept = ReadInterruptedFile(numbered);
  QVERIFY(kept);
  QCOMPARE(kept->mark.began, kMark.began);
  QCOMPARE(kept->mark.loggerModel, kMark.loggerModel);
  QCOMPARE(kept->mark.fuelType, kMark.fuelType);
  QCOMPARE(kept->readingCount, 2);
  QCOMPARE(kept->log, QString::fromLatin1(second));
  QCOMPARE(kept->commentsPath, CommentsPathBeside(numbered));
}

void TestRecordingGuard::moveThatFailsMovesNothing() {
  // Renaming into a folder that is a file fails; the raw file, its mark and
  // its comments all stay where they are, to be offered again.
  QTemporaryDir work;
  RecordingGuard guard(work.path());
  WriteFile(guard.RawPath(), ".1   14.70\r\n");
  WriteFile(guard.CommentsPath(), "typed");
  QVERIFY(guard.Mark(kMark));
  std::optional<InterruptedRecording> interrupted = guard.FindInterrupted();
  QVERIFY(interrupted);
  // With rawPath pointed at a file that does not exist, MoveAside fails and leaves everything in
  // place.
  interrupted->rawPath = QDir(work.path()).filePath(QStringLiteral("TCFiles/missing.txt"));
  QString error;
  QVERIFY(!guard.MoveAside(*interrupted, &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(QFile::exists(guard.MarkPath()));
  QVERIFY(QFile::exists(guard.CommentsPath()));
  QVERIFY(QFile::exists(guard.RawPath()));
  // One reading takes the singular form. The text adds the system's error and then the rawPath
  // kept in the record.
  QCOMPARE(NotMovedAsideText(*interrupted, error),
           QStringLiteral("The interrupted recording (begun 2026-12-14 05:43:18, 1 reading) could "
                          "not be moved aside: ") +
               error + QStringLiteral(".  It stays in ") + interrupted->rawPath +
               QStringLiteral("."));
}

void TestRecordingGuard::texts_data() {
  QTest::addColumn<int>("readings");
  QTest::addColumn<double>("seconds");
  QTest::addColumn<QString>("question");
  // Paragraphs are parted by two CRs; the count takes "reading" or "readings" by number.
  QTest::newRow("many readings")
      << 57 << 5.7
      << QStringLiteral(
             "The last recording was interrupted.  It began 2026-12-14 05:43:18 and holds "
             "57 readings over 5.7 seconds.\r\rShow it again?  Yes brings it back "
             "unsaved, to review and save; No keeps it in a file of its own.");
  QTest::newRow("one reading under a second")
      << 1 << 0.1
      << QStringLiteral(
             "The last recording was interrupted.  It began 2026-12-14 05:43:18 and holds "
             "1 reading over 0.1 seconds.\r\rShow it again?  Yes brings it back "
             "unsaved, to review and save; No keeps it in a file of its own.");
}

void TestRecordingGuard::texts() {
  QFETCH(int, readings);
  QFETCH(double, seconds);
  InterruptedRecording recording;
  recording.mark = kMark;
  recording.readingCount = readings;
  recording.seconds = seconds;
  QTEST(InterruptedQuestion(recording), "question");
  // The same singular and plural rule holds in the text shown when a recording is moved aside at
  // Start.
  QCOMPARE(MovedAsideBeforeStartText(recording, QStringLiteral("/p/TCFiles/Interrupted x.txt")),
           QStringLiteral("An interrupted recording (begun 2026-12-14 05:43:18, %1) was moved "
                          "aside before this one began: /p/TCFiles/Interrupted x.txt")
               .arg(readings == 1 ? QStringLiteral("1 reading")
                                  : QStringLiteral("%1 readings").arg(readings)));
}

QTEST_GUILESS_MAIN(TestRecordingGuard)
#include "tst_recording_guard.moc"
