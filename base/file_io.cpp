#include "base/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

bool IsSameFile(const QString& inputPath, const QString& outputPath) {
  const QFileInfo output(outputPath);
  if (!output.exists()) return false;
  if (output.canonicalFilePath() == QFileInfo(inputPath).canonicalFilePath()) return true;
#ifdef Q_OS_UNIX
  struct stat input {};
  struct stat out {};
  return ::stat(QFile::encodeName(inputPath).constData(), &input) == 0 &&
         ::stat(QFile::encodeName(outputPath).constData(), &out) == 0 &&
         input.st_dev == out.st_dev && input.st_ino == out.st_ino;
#else
  return false;
#endif
}

int ErrorNumberForErrno(int error, bool reading) {
  switch (error) {
    case ENOENT:
      return reading ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kErrDiskFull;
    default:
      return kErrPathFileAccess;
  }
}

namespace {

FileResult Failure(int error, bool reading, bool whileOpening = false) {
  return FileResult{ErrorNumberForErrno(error, reading),
                    QString::fromLocal8Bit(std::strerror(error)), whileOpening};
}

// QSaveFile tells a failure of the system only in words, those qt_error_string
// gives for the system's error code; the codes a write can meet are found again
// from their words. Any other failure is a path or file access error.
FileResult WriteFailure(const QString& reason, bool whileOpening) {
#ifdef Q_OS_WIN
  static const struct {
    DWORD code;
    int errorNumber;
  } kWriteErrors[] = {
      {ERROR_FILE_NOT_FOUND, kErrPathNotFound},        {ERROR_PATH_NOT_FOUND, kErrPathNotFound},
      {ERROR_ACCESS_DENIED, kErrPermissionDenied},     {ERROR_WRITE_PROTECT, kErrPermissionDenied},
      {ERROR_SHARING_VIOLATION, kErrPermissionDenied}, {ERROR_DISK_FULL, kErrDiskFull},
      {ERROR_HANDLE_DISK_FULL, kErrDiskFull},
  };
  for (const auto& error : kWriteErrors)
    if (reason == qt_error_string(static_cast<int>(error.code)))
      return FileResult{error.errorNumber, reason, whileOpening};
#else
  static const int kWriteErrors[] = {ENOENT, ENOTDIR, EACCES, EPERM, EROFS, ENOSPC, EFBIG,
#ifdef EDQUOT
                                     EDQUOT
#endif
  };
  for (int error : kWriteErrors)
    if (reason == qt_error_string(error))
      return FileResult{ErrorNumberForErrno(error, false), reason, whileOpening};
#endif
  return FileResult{kErrPathFileAccess, reason, whileOpening};
}

int SyncToDisk(int fd) {
#ifdef Q_OS_UNIX
  return ::fdatasync(fd);
#else
  // A file Qt opened by its native handle has no C runtime descriptor; its
  // commit() flushes it.
  return fd < 0 ? 0 : ::_commit(fd);
#endif
}

#ifdef Q_OS_UNIX
// Writes the file over its old content, which then cannot be kept should the
// write fail half way. The room for the new content is taken first, so a full
// disk refuses the save while the old content is still whole; the file's
// mode, owner and links stay as they are.
FileResult WriteInPlace(const QByteArray& name, const QByteArray& bytes) {
  // Read access too where it is given: the C library's stand-in for a file
  // system that cannot reserve room reads the blocks it fills.
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure(errno, false, true);
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure(error, false, true);
  }
  if (!bytes.isEmpty()) {
    if (const int error = ::posix_fallocate(fd, 0, bytes.size()); error != 0) {
      // Room taken beyond the old end before the disk ran out is given back.
      struct stat after {};
      if (::fstat(fd, &after) == 0 && after.st_size != before.st_size)
        (void)::ftruncate(fd, before.st_size);
      ::close(fd);
      return Failure(error, false);
    }
  }
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::pwrite(fd, bytes.constData() + done, bytes.size() - done, done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      return Failure(error, false);
    }
    done += written;
  }
  if (::ftruncate(fd, bytes.size()) != 0 || SyncToDisk(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure(error, false);
  }
  if (::close(fd) != 0) return Failure(errno, false);
  return {};
}

// A file saved through a new file belongs to whoever saved it; root, or a
// member of the old file's group, can give it back its owner and group.
void KeepOwnerAndGroup(const QByteArray& name, const struct stat& before) {
  struct stat after {};
  if (::stat(name.constData(), &after) != 0) return;
  if (after.st_uid == before.st_uid && after.st_gid == before.st_gid) return;
  if (::chown(name.constData(), before.st_uid, before.st_gid) != 0)
    (void)::chown(name.constData(), static_cast<uid_t>(-1), before.st_gid);
}
#endif

}  // namespace

FileResult SaveWholeFile(const QString& path, const QByteArray& bytes) {
  const QFileInfo existing(path);
  if (existing.isDir()) return Failure(EISDIR, false, true);
#ifdef Q_OS_UNIX
  const QByteArray name = QFile::encodeName(path);
  // A file the user may not write is refused as an open for writing refuses
  // it, with the system's own reason.
  if (existing.exists() && ::access(name.constData(), W_OK) != 0)
    return Failure(errno, false, true);
  struct stat before {};
  const bool existed = ::stat(name.constData(), &before) == 0;
#endif

  // Qt's own in-place fallback empties the file as it opens it, before a byte
  // of the new content is sure to fit; the in-place write is done here instead.
  QSaveFile file(path);
  // Unbuffered, each write reaches the system at once; after a short write the
  // next one, for the rest, fails with the system's reason (a full disk).
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
#ifdef Q_OS_UNIX
    // A folder that takes no new files (a shared program folder) still lets a
    // file in it that the user may write be written, in place.
    if (existed && file.errorString() == qt_error_string(EACCES)) return WriteInPlace(name, bytes);
#endif
    return WriteFailure(file.errorString(), true);
  }
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    if (written <= 0) break;
    done += written;
  }
  if (done != bytes.size() || file.error() != QFileDevice::NoError) {
    const FileResult failure = WriteFailure(file.errorString(), false);
    file.cancelWriting();
    file.commit();  // drops the new file; the old one stays
    return failure;
  }
  // commit() syncs too but does not say when the sync failed, and then puts
  // bytes the disk may never have taken in the old file's place.
  if (SyncToDisk(file.handle()) != 0) {
    const FileResult failure = Failure(errno, false);
    file.cancelWriting();
    file.commit();
    return failure;
  }
  if (!file.commit()) return WriteFailure(file.errorString(), false);
#ifdef Q_OS_UNIX
  if (existed) KeepOwnerAndGroup(name, before);
#endif
  return {};
}

#ifdef Q_OS_UNIX

FileResult ReadWholeFile(const QString& path, QByteArray& bytes) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY);
  if (fd < 0) return Failure(errno, true);
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Failure(error, true);
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  ::close(fd);
  return {};
}

#else

FileResult ReadWholeFile(const QString& path, QByteArray& bytes) {
  QFile file(path);
  if (!file.exists()) return FileResult{kErrFileNotFound, QStringLiteral("File not found")};
  if (!file.open(QIODevice::ReadOnly)) return FileResult{kErrPermissionDenied, file.errorString()};
  bytes = file.readAll();
  return {};
}

#endif
