#include "app/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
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
FileResult Failure(int error, bool reading) {
  return FileResult{ErrorNumberForErrno(error, reading), QString::fromLocal8Bit(std::strerror(error))};
}
}  // namespace

#ifdef Q_OS_UNIX

FileResult WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  const QByteArray target = QFile::encodeName(path);
  if (QFileInfo(path).isDir()) return FileResult{kErrPathFileAccess, QStringLiteral("Is a directory")};
  QByteArray temp = target + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Failure(errno, false);
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ::unlink(temp.constData());
      return Failure(error, false);
    }
    data += written;
    left -= written;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return Failure(error, false);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.constData());
    return Failure(error, false);
  }
  // mkstemp creates the file for the owner only; a saved file gets the usual rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.constData(), 0666 & ~mask);
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int error = errno;
    ::unlink(temp.constData());
    return Failure(error, false);
  }
  return {};
}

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

FileResult WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return FileResult{kErrPathFileAccess, file.errorString()};
  if (file.write(bytes) != bytes.size()) return FileResult{kErrDiskFull, file.errorString()};
  if (!file.commit()) return FileResult{kErrPathFileAccess, file.errorString()};
  return {};
}

FileResult ReadWholeFile(const QString& path, QByteArray& bytes) {
  QFile file(path);
  if (!file.exists()) return FileResult{kErrFileNotFound, QStringLiteral("File not found")};
  if (!file.open(QIODevice::ReadOnly)) return FileResult{kErrPermissionDenied, file.errorString()};
  bytes = file.readAll();
  return {};
}

#endif
