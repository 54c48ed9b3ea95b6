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
  // For a failed write: true when the file could not be opened for writing at
  // all, false when it failed while its bytes were written and put in place.
  bool whileOpening = false;
  bool ok() const { return errorNumber == 0; }
};

// Writes `bytes` as the whole content of `path` with QSaveFile: into a new
// file beside it that takes the old one's place only once every byte is on
// the disk (synced, and a failed sync is a failed save), so a crash, a full
// or a failing disk leaves the earlier file as it was.
// A file the user may not write is refused, as an open for writing refuses it;
// in a folder that takes no new files, a file that may be written is written in
// place once the disk has room for all of it, so a full disk leaves it whole;
// a symbolic link is followed, and the file keeps its mode (and its owner and
// group, where the system lets the program keep them).
FileResult SaveWholeFile(const QString& path, const QByteArray& bytes);

// Reads the whole file.
FileResult ReadWholeFile(const QString& path, QByteArray& bytes);

// True when `outputPath` is an existing file that is `inputPath` under any
// name: the same canonical path (links followed), or on Unix the same file
// behind a second hard link. A command must not write over what it reads.
bool IsSameFile(const QString& inputPath, const QString& outputPath);

// The program's error number for a C errno value.
int ErrorNumberForErrno(int error, bool reading);
