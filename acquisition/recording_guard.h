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

// Where the comments typed during the recording of a raw file are kept:
// "X.comments.txt" beside "X.txt".
QString CommentsPathBeside(const QString& rawPath);

// "Interrupted YYYY-MM-DD HH-MM-SS.txt" for a recording begun at `began`.
QString InterruptedFileName(const QDateTime& began);

class RecordingGuard {
 public:
  // `workFolder` holds "TCFiles".
  explicit RecordingGuard(QString workFolder);
  ~RecordingGuard();
  RecordingGuard(const RecordingGuard&) = delete;
  RecordingGuard& operator=(const RecordingGuard&) = delete;

  QString RawPath() const;
  QString CommentsPath() const;
  QString MarkPath() const;
  QString LockPath() const;

  // Takes the folder's recording lock for a recording about to start. False
  // when another program that is still running holds it; `holderPid` then
  // says which (0 when it cannot be told). Holding it already is success.
  bool Lock(qint64* holderPid = nullptr);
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
  // Moves an interrupted recording's raw file (and its comments) to
  // "TCFiles/Interrupted YYYY-MM-DD HH-MM-SS.txt" (" (2)" and so on before the
  // extension when that name is taken) and clears the mark. The new path, or
  // nothing when the move failed (`error` says why; the mark then stays).
  std::optional<QString> MoveAside(const InterruptedRecording& recording, QString* error = nullptr);

  // The newest "Interrupted ….txt" file of the folder, or empty.
  QString NewestInterruptedFile() const;

 private:
  QString work_;
  std::unique_ptr<QLockFile> lock_;
};
