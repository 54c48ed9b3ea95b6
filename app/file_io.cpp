#include "app/file_io.h"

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
#include <windows.h>
#endif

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

#ifdef Q_OS_UNIX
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

  QSaveFile file(path);
  // A folder that takes no new files (a shared program folder) still lets a
  // file in it that the user may write be written, in place.
  file.setDirectWriteFallback(true);
  // Unbuffered, each write reaches the system at once; after a short write the
  // next one, for the rest, fails with the system's reason (a full disk).
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return WriteFailure(file.errorString(), true);
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    if (written <= 0) break;
    done += written;
  }
  if (done != bytes.size() || file.error() != QFileDevice::NoError) {
    const FileResult failure = WriteFailure(file.errorString(), false);
    // A new file beside the old one is dropped and the old one stays; a file
    // written in place keeps what reached it. A QSaveFile destroyed while open
    // removes the file it writes, in place the user's own, so it is always
    // committed.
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
