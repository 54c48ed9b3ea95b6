#pragma once
// Whole-file reads and safe writes, with failures told in the error numbering
// the program has always shown its users (53 not found, 61 disk full,
// 70 permission denied, 75 path or file access error, 76 path not found).

#include <QByteArray>
#include <QString>

constexpr int kErrFileNotFound = 53;
constexpr int kErrDiskFull = 61;
constexpr int kErrReadPastEnd = 62;
constexpr int kErrPermissionDenied = 70;
constexpr int kErrPathFileAccess = 75;
constexpr int kErrPathNotFound = 76;

struct FileResult {
  int errorNumber = 0;  // 0 = success
  QString reason;       // the system's words for the failure
  bool ok() const { return errorNumber == 0; }
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and only
// then puts it in place of `path`. On any failure the earlier file stays as it was.
FileResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Reads the whole file.
FileResult ReadWholeFile(const QString& path, QByteArray& bytes);

// The program's error number for a C errno value.
int ErrorNumberForErrno(int error, bool reading);
