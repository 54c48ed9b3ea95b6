#pragma once
// One recording at a time in a working folder, and a trace of each recording
// that tells the next start whether it ended cleanly.
//
// While a recording runs, its program holds "TCFiles/TempRAW.lock" (a
// QLockFile: a lock left by a process that no longer runs, or written on
// another computer, is stale and taken over). A recording that keeps a raw
// file also leaves "TCFiles/TempRAW.recording" beside it, on the disk before
// the first reading line, saying when it began and with which logger and
// fuel; a clean end removes it. A program that dies mid-recording (a crash, a
// kill, a power cut) leaves it behind, and the raw file it describes is then
// an interrupted recording, which is offered back or moved aside, never
// written over.
//
// Files beside the raw file are named by its base name and an ending
// ("TempRAW.recording", "TempRAW.comments.txt", "TempRAW.engine.csv"). Every one of them travels
// with the raw file when it is moved aside, so a file the program keeps
// beside the raw file from now on is added to the endings that travel
// (recording_guard.cpp) and nothing else changes.
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

// What the mark of a recording in progress says.
struct RecordingMark {
  QDateTime began;  // local time
  qint16 loggerModel = 0;
  qint16 fuelType = 0;
};

// A recording whose program died before it ended.
struct InterruptedRecording {
  RecordingMark mark;
  QString rawPath;
  // The comments typed during the recording, when they were kept; else empty.
  QString commentsPath;
  // The engine data recorded beside it, when there were any; else empty.
  QString enginePath;
  // Its reading lines, each ended by CR LF, as the raw file holds them (a
  // line the kill cut short is left out).
  QString log;
  qsizetype readingCount = 0;
  double seconds = 0;  // the last reading's elapsed time
};

// The reading lines of a raw file's text: each whole line that holds a
// reading line's time and blanks, ended by CR LF; the count and the last time.
struct RawReadings {
  QString log;
  qsizetype count = 0;
  double lastSeconds = 0;
};
RawReadings ReadingsOfRawText(const QByteArray& bytes);

// The mark's bytes and back; nullopt for a mark that says nothing usable.
QByteArray RecordingMarkBytes(const RecordingMark& mark);
std::optional<RecordingMark> ParseRecordingMark(const QByteArray& bytes);

// A file beside a raw file: "X.txt" and ".comments.txt" give "X.comments.txt".
QString CompanionPath(const QString& rawPath, const QString& ending);
// Where the comments typed during the recording of a raw file are kept:
// "X.comments.txt" beside "X.txt".
QString CommentsPathBeside(const QString& rawPath);
// Where the mark of a raw file's recording is: "X.recording" beside "X.txt".
QString MarkPathBeside(const QString& rawPath);

// The recording kept in a raw file that was moved aside (an "Interrupted …"
// file), with what its mark and comments beside it say. Without a mark, the
// file's own time stands for when it began. Nothing when it cannot be read.
std::optional<InterruptedRecording> ReadInterruptedFile(const QString& path);

// Texts for the user. The question asked at start-up, and where a recording
// went. `began` is written "2026-12-14 05:43:18".
QString InterruptedQuestion(const InterruptedRecording& recording);
QString KeptAsideText(const QString& movedTo);
// One line: a Start, or --record, found an interrupted recording and moved it.
QString MovedAsideBeforeStartText(const InterruptedRecording& recording, const QString& movedTo);
// The move failed: the recording stays where it is.
QString NotMovedAsideText(const InterruptedRecording& recording, const QString& reason);

// The outcome of taking the folder's recording lock.
struct LockAttempt {
  bool taken = false;
  // Not taken, and `failure` empty: another program that still runs holds it
  // (its process id, 0 when it cannot be told).
  qint64 holderPid = 0;
  // Not taken because no lock could be made there at all (a read-only or full
  // disk): the system's reason.
  QString failure;
  bool HeldElsewhere() const { return !taken && failure.isEmpty(); }
};

// "Interrupted YYYY-MM-DD HH-MM-SS.txt" for a recording begun at `began`.
QString InterruptedFileName(const QDateTime& began);

class RecordingGuard {
 public:
  // `workFolder` holds "TCFiles".
  explicit RecordingGuard(QString workFolder);
  ~RecordingGuard();
  RecordingGuard(const RecordingGuard&) = delete;
  RecordingGuard& operator=(const RecordingGuard&) = delete;

  // The folder that holds "TCFiles" (and the "ports" links).
  const QString& WorkFolder() const { return work_; }
  QString RawPath() const;
  QString CommentsPath() const;
  QString MarkPath() const;
  QString LockPath() const;

  // Takes the folder's recording lock for a recording about to start.
  // Holding it already is success.
  LockAttempt Lock();
  void Unlock();
  bool Locked() const;

  // Puts the mark of a recording in progress on the disk (synced, and the
  // folder with it). False when it could not be written: the recording then
  // goes on, but a crash would not be noticed.
  bool Mark(const RecordingMark& mark);
  // A clean end: the mark goes, with the comments kept for it.
  void ClearMark();

  // The recording a dead program left, when there is one with at least one
  // reading line. A mark with nothing to recover behind it is cleared here;
  // a mark whose recording is still running (its program holds the lock) is
  // no interrupted recording.
  std::optional<InterruptedRecording> FindInterrupted();
  // Moves an interrupted recording's raw file, and every file beside it, to
  // "TCFiles/Interrupted YYYY-MM-DD HH-MM-SS.txt" (" (2)" and so on before the
  // extension when that name or a companion's is taken); its mark goes with
  // it, so the folder's is cleared. The new path, or nothing when the move
  // failed (`error` says why; nothing was moved and the mark stays).
  std::optional<QString> MoveAside(const InterruptedRecording& recording, QString* error = nullptr);

  // The newest "Interrupted ….txt" file of the folder, or empty.
  QString NewestInterruptedFile() const;

 private:
  QString work_;
  std::unique_ptr<QLockFile> lock_;
};
