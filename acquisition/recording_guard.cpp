#include "acquisition/recording_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/file_io.h"
#include "base/paths.h"
#include "base/program_folders.h"
#include "base/reading_line.h"

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kInterruptedPattern = QStringLiteral("Interrupted *.txt");
const QString kRawEnding = QStringLiteral(".txt");
const QString kCommentsSuffix = QStringLiteral(".comments.txt");
const QString kMarkSuffix = QStringLiteral(".recording");
// As EngineCompanionPath names it beside a raw file.
const QString kEngineSuffix = QStringLiteral(".engine.csv");
// The files beside a raw file that travel with it when it is moved aside.
// The mark comes last: until it has moved, the next start still finds the
// recording (or, its raw file gone already, clears a mark with nothing behind it).
const QString kTravellingEndings[] = {kCommentsSuffix, kEngineSuffix, kMarkSuffix};
const QString kBeganFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A rename or a new file is on the disk only once its folder is.
void SyncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  (void)folder;
#endif
}

// Why no file can be made in `folder`, in the system's words.
QString WhyNoFileIn(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return qt_error_string(ENOENT);
  // A full disk still makes an empty file; the first bytes tell.
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".AFDataLogger-XXXXXX")));
  if (!probe.open() || probe.write(QByteArrayLiteral("0\n")) != 2 || !probe.flush())
    return probe.errorString();
  return QStringLiteral("the lock file could not be made");
}

// Takes `lock` without waiting. A lock written on another computer (a program
// folder on a stick, a host renamed) cannot be checked there and is taken
// over, and so is one that names no process at all (cut short by a power
// cut between its making and its writing, which would otherwise refuse every
// recording from then on); the system's own lock on the file still refuses a
// holder that runs.
LockAttempt TakeLock(QLockFile& lock) {
  LockAttempt attempt;
  if (lock.tryLock(0)) {
    attempt.taken = true;
    return attempt;
  }
  if (lock.error() != QLockFile::LockFailedError) {
    attempt.failure = WhyNoFileIn(QFileInfo(QFileInfo(lock.fileName()).absolutePath()).filePath());
    return attempt;
  }
  qint64 pid = 0;
  QString host, application;
  const bool named = lock.getLockInfo(&pid, &host, &application);
  const bool elsewhere = named && !host.isEmpty() && host != QSysInfo::machineHostName();
  if (!named || elsewhere) {
    // Its holder may also have just let it go.
    lock.removeStaleLockFile();
    if (lock.tryLock(0)) {
      attempt.taken = true;
      return attempt;
    }
  }
  attempt.holderPid = pid;
  return attempt;
}

QString BeganText(const InterruptedRecording& recording) {
  return recording.mark.began.toString(kBeganFormat);
}

QString ReadingsText(qsizetype count) {
  return count == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(count);
}

}  // namespace

QString CompanionPath(const QString& rawPath, const QString& ending) {
  QString path = rawPath;
  if (path.endsWith(kRawEnding)) path.chop(kRawEnding.size());
  return path + ending;
}

QString CommentsPathBeside(const QString& rawPath) {
  return CompanionPath(rawPath, kCommentsSuffix);
}

QString MarkPathBeside(const QString& rawPath) { return CompanionPath(rawPath, kMarkSuffix); }

std::optional<InterruptedRecording> ReadInterruptedFile(const QString& path) {
  QByteArray rawBytes;
  if (!ReadWholeFile(path, rawBytes).ok()) return std::nullopt;
  InterruptedRecording found;
  found.rawPath = path;
  QByteArray markBytes;
  std::optional<RecordingMark> mark;
  if (ReadWholeFile(MarkPathBeside(path), markBytes).ok()) mark = ParseRecordingMark(markBytes);
  found.mark = mark.value_or(RecordingMark{QFileInfo(path).lastModified(), 0, 0});
  const RawReadings readings = ReadingsOfRawText(rawBytes);
  found.log = readings.log;
  found.readingCount = readings.count;
  found.seconds = readings.lastSeconds;
  if (QFile::exists(CommentsPathBeside(path))) found.commentsPath = CommentsPathBeside(path);
  if (QFile::exists(CompanionPath(path, kEngineSuffix)))
    found.enginePath = CompanionPath(path, kEngineSuffix);
  return found;
}

QString InterruptedQuestion(const InterruptedRecording& recording) {
  return QStringLiteral(
             "The last recording was interrupted.  It began %1 and holds %2 over %3 seconds."
             "\r\rShow it again?  Yes brings it back unsaved, to review and save; No keeps it "
             "in a file of its own.")
      .arg(BeganText(recording), ReadingsText(recording.readingCount),
           QString::number(recording.seconds, 'f', 1));
}

QString KeptAsideText(const QString& movedTo) {
  return QStringLiteral("The interrupted recording is kept in:\r\r") + movedTo;
}

QString MovedAsideBeforeStartText(const InterruptedRecording& recording, const QString& movedTo) {
  return QStringLiteral(
             "An interrupted recording (begun %1, %2) was moved aside before this one began: %3")
      .arg(BeganText(recording), ReadingsText(recording.readingCount), movedTo);
}

QString NotMovedAsideText(const InterruptedRecording& recording, const QString& reason) {
  return QStringLiteral(
             "The interrupted recording (begun %1, %2) could not be moved aside: %3.  It stays "
             "in %4.")
      .arg(BeganText(recording), ReadingsText(recording.readingCount), reason, recording.rawPath);
}

RawReadings ReadingsOfRawText(const QByteArray& bytes) {
  RawReadings readings;
  qsizetype from = 0;
  for (;;) {
    const qsizetype end = bytes.indexOf(kLineEnd, from);
    // Text after the last CR LF is a line the end of the program cut short.
    if (end < 0) break;
    const QString line = QString::fromLatin1(bytes.constData() + from, end - from);
    from = end + kLineEnd.size();
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) continue;
    readings.log += line + QStringLiteral("\r\n");
    ++readings.count;
    readings.lastSeconds = parsed.time;
  }
  return readings;
}

QByteArray RecordingMarkBytes(const RecordingMark& mark) {
  return QByteArrayLiteral("began=") + mark.began.toString(Qt::ISODate).toLatin1() + kLineEnd +
         QByteArrayLiteral("logger=") + QByteArray::number(mark.loggerModel) + kLineEnd +
         QByteArrayLiteral("fuel=") + QByteArray::number(mark.fuelType) + kLineEnd;
}

std::optional<RecordingMark> ParseRecordingMark(const QByteArray& bytes) {
  RecordingMark mark;
  bool any = false;
  for (const QByteArray& rawLine : bytes.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = line.left(equals);
    const QByteArray value = line.mid(equals + 1);
    bool ok = false;
    if (key == "began") {
      const QDateTime began = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
      if (!began.isValid()) continue;
      mark.began = began;
      any = true;
    } else if (key == "logger") {
      const int model = value.toInt(&ok);
      if (ok) mark.loggerModel = static_cast<qint16>(model);
    } else if (key == "fuel") {
      const int fuel = value.toInt(&ok);
      if (ok) mark.fuelType = static_cast<qint16>(fuel);
    }
  }
  if (!any) return std::nullopt;
  return mark;
}

QString InterruptedFileName(const QDateTime& began) {
  return QStringLiteral("Interrupted ") + began.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
         QStringLiteral(".txt");
}

RecordingGuard::RecordingGuard(QString workFolder) : work_(std::move(workFolder)) {}

RecordingGuard::~RecordingGuard() = default;

QString RecordingGuard::RawPath() const { return JoinPath(work_, kRawFileFragment); }
QString RecordingGuard::CommentsPath() const { return CommentsPathBeside(RawPath()); }
QString RecordingGuard::MarkPath() const { return MarkPathBeside(RawPath()); }
QString RecordingGuard::LockPath() const {
  return JoinPath(work_, kTcFolderFragment + QStringLiteral("\\TempRAW.lock"));
}

LockAttempt RecordingGuard::Lock() {
  if (Locked()) return LockAttempt{true, 0, QString()};
  QDir().mkpath(JoinPath(work_, kTcFolderFragment));
  auto lock = std::make_unique<QLockFile>(LockPath());
  // A recording holds the lock for hours without touching it: only a dead
  // holder makes it stale, never its age.
  lock->setStaleLockTime(0);
  const LockAttempt attempt = TakeLock(*lock);
  if (attempt.taken) lock_ = std::move(lock);
  return attempt;
}

void RecordingGuard::Unlock() { lock_.reset(); }

bool RecordingGuard::Locked() const { return lock_ && lock_->isLocked(); }

bool RecordingGuard::Mark(const RecordingMark& mark) {
  const bool written = SaveWholeFile(MarkPath(), RecordingMarkBytes(mark)).ok();
  SyncFolder(JoinPath(work_, kTcFolderFragment));
  return written;
}

void RecordingGuard::ClearMark() {
  const bool marked = QFile::exists(MarkPath());
  QFile::remove(CommentsPath());
  QFile::remove(MarkPath());
  if (marked) SyncFolder(JoinPath(work_, kTcFolderFragment));
}

std::optional<InterruptedRecording> RecordingGuard::FindInterrupted() {
  // Our own recording's mark is no interrupted one.
  if (Locked()) return std::nullopt;
  QByteArray markBytes;
  if (!ReadWholeFile(MarkPath(), markBytes).ok()) return std::nullopt;
  {
    // A program that still runs and holds the lock is recording: its mark
    // means what it says.
    QLockFile probe(LockPath());
    probe.setStaleLockTime(0);
    if (TakeLock(probe).HeldElsewhere()) return std::nullopt;
  }
  InterruptedRecording found;
  found.rawPath = RawPath();
  // Without a readable time the mark's own file tells when the recording began.
  found.mark = ParseRecordingMark(markBytes).value_or(
      RecordingMark{QFileInfo(MarkPath()).lastModified(), 0, 0});
  QByteArray rawBytes;
  const RawReadings readings =
      ReadWholeFile(found.rawPath, rawBytes).ok() ? ReadingsOfRawText(rawBytes) : RawReadings{};
  if (readings.count == 0) {
    // Nothing was recorded before the end: there is nothing to give back.
    ClearMark();
    return std::nullopt;
  }
  found.log = readings.log;
  found.readingCount = readings.count;
  found.seconds = readings.lastSeconds;
  if (QFile::exists(CommentsPath())) found.commentsPath = CommentsPath();
  if (QFile::exists(CompanionPath(found.rawPath, kEngineSuffix)))
    found.enginePath = CompanionPath(found.rawPath, kEngineSuffix);
  return found;
}

std::optional<QString> RecordingGuard::MoveAside(const InterruptedRecording& recording,
                                                 QString* error) {
  const QDir folder(JoinPath(work_, kTcFolderFragment));
  const QString name = InterruptedFileName(recording.mark.began);
  const auto taken = [](const QString& path) {
    if (QFileInfo::exists(path)) return true;
    for (const QString& ending : kTravellingEndings)
      if (QFileInfo::exists(CompanionPath(path, ending))) return true;
    return false;
  };
  QString target = folder.filePath(name);
  for (int n = 2; taken(target); ++n) {
    QString numbered = name;
    numbered.insert(numbered.size() - kRawEnding.size(), QStringLiteral(" (%1)").arg(n));
    target = folder.filePath(numbered);
  }
  QFile raw(recording.rawPath);
  if (!raw.rename(target)) {
    if (error) *error = raw.errorString();
    return std::nullopt;
  }
  for (const QString& ending : kTravellingEndings) {
    const QString companion = CompanionPath(recording.rawPath, ending);
    if (QFileInfo::exists(companion)) QFile::rename(companion, CompanionPath(target, ending));
  }
  SyncFolder(folder.path());
  // A mark that would not move must not make the next start ask again.
  ClearMark();
  return target;
}

QString RecordingGuard::NewestInterruptedFile() const {
  const QDir folder(JoinPath(work_, kTcFolderFragment));
  const QFileInfoList files = folder.entryInfoList({kInterruptedPattern}, QDir::Files, QDir::Time);
  for (const QFileInfo& file : files)
    if (!file.fileName().endsWith(kCommentsSuffix)) return file.filePath();
  return QString();
}
