#include "acquisition/recorder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "acquisition/frame_reader.h"
#include "acquisition/port_names.h"
#include "acquisition/serial_port.h"
#include "base/clock.h"
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "base/reading_line.h"

namespace {
// One unit of the read's patience (pollBudget).
constexpr qint64 kPatienceUnitMs = 10;

// Where the user can do something about a port that will not open. Group
// membership is worth a word only when the system refused this user: for a
// device that is not there it sends the user after the wrong cause. A device
// given by its path was chosen on no menu, so the menu is no help either.
QString PortHelpText(bool accessDenied, bool chosenByNumber) {
  QString text =
      QStringLiteral("Check that the logger is connected and that no other program uses the port");
  text += chosenByNumber ? QStringLiteral(", or choose another port under Options, 'Com Port(s)'.")
                         : QStringLiteral(".");
#ifndef Q_OS_WIN
  if (accessDenied)
    text += QStringLiteral(
        "  To use serial ports on Linux your user must be in the 'dialout' group (sudo adduser "
        "$USER dialout, then log out and in again).");
#else
  Q_UNUSED(accessDenied);
#endif
  return text;
}

QString RawFileNotCreatedText(const QString& path, const QString& reason) {
  return QStringLiteral("The raw recording file could not be created:\n\n") + path +
         QStringLiteral("\n\n") + reason + QStringLiteral("\n\nThe recording goes on without it.");
}
}  // namespace

QString PortOpenFailureText(const QString& port, const QString& reason, bool accessDenied,
                            bool chosenByNumber) {
  return QStringLiteral("%1 could not be opened: %2\r\r%3")
      .arg(port, reason, PortHelpText(accessDenied, chosenByNumber));
}

Recorder::Recorder(AppState& settings, SerialPort* port, Prompts& prompts, Clock& clock,
                   QString workFolder, QObject* parent)
    : QObject(parent),
      settings_(settings),
      port_(port),
      prompts_(prompts),
      clock_(clock),
      guard_(std::move(workFolder)) {
  ConnectReconnect();
}

Recorder::~Recorder() { End(); }

QString AnotherRecorderText(qint64 pid) {
  return QStringLiteral("Another A/F Data Logger is recording in this program folder") +
         (pid > 0 ? QStringLiteral(" (process %1).").arg(pid) : QStringLiteral("."));
}

Recorder::StartResult Recorder::Start(const std::function<void()>& prepare) {
  // A tick during a box of this Start (a recording moved aside, a raw file
  // that cannot be made) runs no pass, nor ends the recording being begun.
  const PassMark mark(*this);
  // Under this recorder's own lock the mark is its own recording's.
  const bool rawFileFree = guard_.Locked() || MoveAsideInterrupted();
  const LockAttempt lock = guard_.Lock();
  if (lock.HeldElsewhere()) {
    refusedBy_ = lock.holderPid;
    return StartResult::Refused;
  }

  // rawFile is only ever this recording's raw file: Stop offers no earlier one.
  if (settings_.recordToFile == 1 && rawFileFree && lock.taken) {
    OpenRawFile(RawPath());
    MarkRecording();
  } else {
    CloseRawFile();
    // Without the lock another program may write the raw file too, so none
    // is kept; the recording itself goes on.
    if (settings_.recordToFile == 1 && rawFileFree && !lock.taken)
      prompts_.Message(RawFileNotCreatedText(RawPath(), lock.failure));
  }
  if (prepare) prepare();
  BeginRecording();
  StartEngine();

  // Idle until the port is open: a port that cannot be opened records nothing.
  rs_.stopFlag = 1;
  if (!StartComm()) {
    StopEngine();
    CloseRawFile();
    Release();
    return StartResult::PortNotOpened;
  }
  rs_.stopFlag = 0;
  // The first frame is not logged; the first pass plots it as the chart's start.
  ReadComm();
  return StartResult::Started;
}

bool Recorder::Stop() {
  rs_.stopFlag = 1;
  if (passRunning_) {
    ++stopsPending_;
    return false;
  }
  if (settings_.recordToFile == 1 && rs_.rawFile) rs_.rawFile->close();
  StopEngine();
  Release();
  return true;
}

void Recorder::ReleaseIfEnded() {
  if (rs_.stopFlag == 1 && !passRunning_) {
    StopEngine();
    Release();
  }
}

void Recorder::End() {
  rs_.stopFlag = 1;
  if (rs_.rawFile) rs_.rawFile->close();
  StopEngine();
  Release();
}

std::optional<qint64> Recorder::RecordingElsewhere() {
  if (guard_.Locked()) return std::nullopt;
  const LockAttempt lock = guard_.Lock();
  if (lock.taken) guard_.Unlock();
  if (!lock.HeldElsewhere()) return std::nullopt;
  return lock.holderPid;
}

bool Recorder::MoveAsideInterrupted() {
  const std::optional<InterruptedRecording> found = guard_.FindInterrupted();
  if (!found) return true;
  QString error;
  if (const std::optional<QString> moved = guard_.MoveAside(*found, &error)) {
    prompts_.Message(MovedAsideBeforeStartText(*found, *moved), PromptButtons::Ok,
                     PromptIcon::Information);
    return true;
  }
  prompts_.Message(NotMovedAsideText(*found, error) +
                       QStringLiteral("  This recording goes on without the raw file."),
                   PromptButtons::Ok, PromptIcon::Warning);
  return false;
}

void Recorder::MarkRecording() {
  if (!rs_.rawFile) return;
  RecordingMark mark;
  mark.began = QDateTime::fromSecsSinceEpoch(clock_.WholeSecondsNow());
  mark.loggerModel = settings_.loggerModel;
  mark.fuelType = settings_.fuelType;
  // Without a mark the recording goes on; only a crash would go unnoticed.
  marked_ = guard_.Mark(mark);
}

void Recorder::Release() {
  if (marked_) guard_.ClearMark();
  marked_ = false;
  guard_.Unlock();
}

void Recorder::KeepComments(const QString& text) {
  if (!marked_) return;
  const QString path = guard_.CommentsPath();
  // No file for no comments, until there were some.
  if (text.isEmpty() && !QFileInfo::exists(path)) return;
  SaveWholeFile(path, text.toLatin1());
}

void Recorder::GoIdle() {
  rs_.stopFlag = 1;
  rs_.receiveBuffer.clear();
}

bool Recorder::ReopenPort() {
  if (!StartComm()) return false;
  rs_.stopFlag = 0;
  return true;
}

bool Recorder::StartComm() {
  port_->Close();
  qint16& number = settings_.comPorts[0];
  if (number < kFirstPort || number > kLastPort) number = kFirstPort;
  if (port_->Open(number, LineSettingsFor(settings_.loggerModel))) return true;

  // Recording from a port that is not open would log empty readings until the
  // user noticed; say why instead, and leave the loop idle before the box
  // lets a timer tick in.
  rs_.stopFlag = 1;
  prompts_.Message(PortOpenFailureText(PortText(port_->DeviceName()), port_->ErrorText(),
                                       port_->AccessDenied(), !namePortByDevice_),
                   PromptButtons::Ok, PromptIcon::Warning);
  return false;
}

QString Recorder::PortText(const QString& device) const {
  if (namePortByDevice_) return device;
  return QStringLiteral("Com Port %1 (%2)").arg(settings_.comPorts[0]).arg(device);
}

void Recorder::ReadComm() {
  // The port hands over everything received and not yet read on every call,
  // so there is no input length to set.
  rs_.receiveBuffer.clear();
  rs_.currentReading.clear();
  rs_.frameDelimiter = FrameDelimiterFor(settings_.loggerModel);
  rs_.stopFlag = 0;
  readLostLine_ = false;
  readFoundOtherModel_ = false;
  LetEventsRun();

  enum class Outcome { Waiting, Frame, PortClosed };
  // Takes what has arrived and looks for a frame in it.
  auto take = [&]() {
    const QString received = QString::fromLatin1(port_->ReadAvailable());
    rs_.receiveBuffer += received;
    KeepRecentText(received);
    const double fuelFactor =
        settings_.fuelFactors[qBound<int>(0, settings_.fuelType, kFuelCount - 1)];
    if (const std::optional<FrameReading> frame = ReadingFromBuffer(
            rs_.receiveBuffer, rs_.frameDelimiter, settings_.loggerModel, fuelFactor)) {
      rs_.currentReading = frame->reading;
      if (frame->status) emit StatusText(*frame->status);
      return Outcome::Frame;
    }
    // A port that is not open cannot deliver a frame: the line went away under
    // it, or it was never opened (or a port scan closed it meanwhile).
    if (!port_->IsOpen()) return Outcome::PortClosed;
    return Outcome::Waiting;
  };

  // One deadline for the whole read. The wait sleeps until an event comes:
  // bytes on the port, a click, a tick, or the patience timer, which is there
  // only to wake the last wait. Nothing polls, so a quiet line costs nothing.
  const qint64 patienceMs = (qint64(qMax(0, rs_.pollBudget)) + 1) * kPatienceUnitMs;
  QElapsedTimer waited;
  waited.start();
  qint64 pausedMs = 0;  // time a box of this read was open, which the patience does not count
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  const auto remainingMs = [&] { return patienceMs + pausedMs - waited.elapsed(); };

  Outcome outcome = take();
  bool gaveUp = false;
  while (outcome == Outcome::Waiting) {
    if (remainingMs() <= 0) {
      gaveUp = true;
      break;
    }
    // Started again whenever it is idle: a box that paused the patience moves
    // the deadline past the timer's.
    if (!wake.isActive()) wake.start(static_cast<int>(remainingMs()));
    WaitForEvents();
    outcome = take();
    if (outcome == Outcome::Waiting && rs_.receiveBuffer.size() > kFormatWarningChars &&
        rs_.formatWarningShown == 0) {
      QElapsedTimer box;
      box.start();
      OnTextWithoutFrames();
      pausedMs += box.elapsed();
      // Taken without asking, the model found ends this read; the caller switches.
      if (readFoundOtherModel_) break;
    }
  }
  lastReadPolls_ =
      gaveUp ? rs_.pollBudget + 1 : static_cast<qint32>(waited.elapsed() / kPatienceUnitMs);

  if (outcome == Outcome::PortClosed && port_->LineLost()) {
    readLostLine_ = true;
    OnLineWentAway();
  } else if (gaveUp) {
    // Only this read's own give-up: a Stop clicked while it waited also sets
    // stopFlag, and that is no reason to claim the logger went quiet.
    rs_.stopFlag = 1;
    OnNoFrameInPatience();
  } else if (outcome == Outcome::Frame) {
    OnFrameMaybeOfOtherModel();
  }
}

void Recorder::OpenRawFile(const QString& path) {
  // The file is created afresh. The folder is made when it is missing; when
  // the file still cannot be made the user is told once, with the path and
  // the system's reason, and the recording goes on without it.
  CloseRawFile();
  QDir().mkpath(FolderBeforeLastSeparator(path));
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    prompts_.Message(RawFileNotCreatedText(path, file->errorString()));
    return;
  }
  rs_.rawFile = std::move(file);
}

void Recorder::CloseRawFile() {
  if (rs_.rawFile) rs_.rawFile->close();
  rs_.rawFile.reset();
}

void Recorder::WriteRawLine(const QString& line) {
  // Handed to the system at once and put on the disk, so a crash or a power
  // cut loses at most the line being written. A file that is not open (the
  // switch turned on during a recording, or the program ending while a pass
  // waited for its frame) takes nothing.
  if (!rs_.rawFile || !rs_.rawFile->isOpen()) return;
  rs_.rawFile->write(line.toLatin1() + QByteArrayLiteral("\r\n"));
  rs_.rawFile->flush();
#ifdef Q_OS_UNIX
  ::fdatasync(rs_.rawFile->handle());
#endif
}

void Recorder::BeginRecording() {
  ++generation_;
  rs_.elapsedTime = 0;
  rs_.frameDelimiter = QStringLiteral("\r\n");
  liveClockOrigin_ = clock_.MonotonicSeconds();
  rs_.recordingActive = 0;
  recentText_.clear();
  otherModelAsked_ = false;
}

float Recorder::LiveClock() const {
  // The monotonic clock, not the time of day: a recording that runs past
  // midnight keeps counting up.
  return static_cast<float>(clock_.MonotonicSeconds() - liveClockOrigin_);
}

void Recorder::SetTimeZero(float liveClock) {
  rs_.startTimer = liveClock;
  rs_.recordingActive = 1;
}

void Recorder::BeginReplay() {
  rs_.frameDelimiter = QStringLiteral("\r\n");
  rs_.recordingActive = 0;
}

const QString& Recorder::ReplayReading(double seconds, const QString& readingText) {
  rs_.elapsedTime = seconds;
  rs_.currentReading = readingText;
  rs_.lastLine = ReadingLineText(ElapsedTimeText(seconds), readingText);
  return rs_.lastLine;
}

bool Recorder::ReadAndLogReading() {
  const quint64 generation = generation_;
  // Nothing is logged for the time the logger is away; the gap shows in the times.
  if (WaitingForLogger()) return false;
  ReadComm();
  // The engine's state when the frame came, not when the line is made.
  const double readAt = clock_.MonotonicSeconds();
  if (generation != generation_ || WaitingForLogger() || readLostLine_ || readFoundOtherModel_)
    return false;
  const float elapsed = LiveClock() - rs_.startTimer;
  rs_.elapsedTime = ElapsedTenths(elapsed);
  if (rs_.elapsedTime < 0) prompts_.Message(QStringLiteral("Fix. Negative time."));
  rs_.lastLine = ReadingLineText(ElapsedTimeText(rs_.elapsedTime), rs_.currentReading);
  // On the disk before anybody shows it.
  if (settings_.recordToFile == 1) WriteRawLine(rs_.lastLine);
  TakeEngineValues(rs_.lastLine, readAt);
  emit LineLogged(rs_.lastLine, rs_.elapsedTime, rs_.currentReading, lastEngine_);
  return true;
}

Recorder::PassMark::PassMark(Recorder& recorder)
    : recorder_(recorder), before_(std::exchange(recorder.passRunning_, true)) {}

Recorder::PassMark::~PassMark() { recorder_.passRunning_ = before_; }

bool Recorder::TakePendingStop() {
  if (passRunning_ || stopsPending_ == 0) return false;
  --stopsPending_;
  return true;
}
