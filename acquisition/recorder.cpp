#include "acquisition/recorder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "acquisition/frame_reader.h"
#include "acquisition/port_names.h"
#include "acquisition/reading_line.h"
#include "acquisition/serial_port.h"
#include "app/clock.h"
#include "app/event_loop.h"
#include "app/paths.h"
#include "app/prompts.h"

namespace {
constexpr int kFirstPort = 1;
constexpr int kLastPort = 16;
// The budget is calibrated over this long, then multiplied by 4: a read gives
// up after about 3 seconds without a frame on any machine. That is long
// enough for an RQ-M9 line at 19200 baud to bring 5000 characters when the
// wrong model is chosen, so the format warning can come before the give-up.
constexpr double kCalibrationSeconds = 0.75;
constexpr int kPollBudgetMultiplier = 4;

// Where the user can do something about a port that will not open or went away.
QString PortHelpText() {
#ifdef Q_OS_WIN
  return QStringLiteral(
      "Check that the logger is connected and that no other program uses the port, or choose "
      "another port under Options, 'Com Port(s)'.");
#else
  return QStringLiteral(
      "Check that the logger is connected and that no other program uses the port, or choose "
      "another port under Options, 'Com Port(s)'.  To use serial ports on Linux your user must "
      "be in the 'dialout' group (sudo adduser $USER dialout, then log out and in again).");
#endif
}
// The wait of one poll: events are handled as they come, but the poll lasts
// its full time whatever arrives. `onWake` runs after each early wake-up and
// returns true to end the poll there.
template <typename OnWake>
bool WaitOutPoll(OnWake onWake) {
  const QDeadlineTimer pollEnd(kBriefWaitMilliseconds, Qt::PreciseTimer);
  while (!pollEnd.hasExpired()) {
    if (!WaitForEventsAtMost(static_cast<int>(pollEnd.remainingTime()))) return false;
    if (onWake()) return true;
  }
  return false;
}

void WaitOutPoll() {
  WaitOutPoll([] { return false; });
}
}  // namespace

QString PortOpenFailureText(int portNumber, const QString& device, const QString& reason) {
  return QStringLiteral("Com Port %1 (%2) could not be opened: %3\r\r%4")
      .arg(portNumber)
      .arg(device, reason, PortHelpText());
}

Recorder::Recorder(AppState& settings, SerialPort* port, Prompts& prompts, Clock& clock,
                   QObject* parent)
    : QObject(parent), settings_(settings), port_(port), prompts_(prompts), clock_(clock) {
  ConnectReconnect();
}

Recorder::~Recorder() {
  if (rs_.rawFile) rs_.rawFile->close();
}

void Recorder::MeasurePollBudget() {
  // Each iteration does the string work of one poll (an append and two
  // searches) and waits as long as a poll does, over a fixed span of the
  // monotonic clock, so the count measures how many polls fit in that time.
  rs_.receiveBuffer = QStringLiteral("fdj,afdas,adfs,asdfsa,dsfa,sdfa");
  const double deadline = clock_.MonotonicSeconds() + kCalibrationSeconds;
  qint32 count = 0;
  while (clock_.MonotonicSeconds() <= deadline) {
    rs_.receiveBuffer += QString();
    const int comma = rs_.receiveBuffer.indexOf(u',');
    if (comma >= 0 && !rs_.frameDelimiter.isEmpty() &&
        rs_.receiveBuffer.indexOf(rs_.frameDelimiter, comma + 1) >= 0) {
      (void)rs_.receiveBuffer.mid(2, 3);
    }
    WaitOutPoll();
    ++count;
  }
  rs_.pollBudget = qMax<qint32>(1, count) * kPollBudgetMultiplier;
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
  prompts_.Message(PortOpenFailureText(number, port_->DeviceName(), port_->ErrorText()),
                   PromptButtons::Ok, PromptIcon::Warning);
  return false;
}

void Recorder::ReadComm() {
  // The port hands over everything received and not yet read on every call,
  // so there is no input length to set.
  rs_.receiveBuffer.clear();
  rs_.currentReading.clear();
  rs_.frameDelimiter = FrameDelimiterFor(settings_.loggerModel);
  qint32 polls = 0;
  rs_.stopFlag = 0;
  bool gaveUp = false;
  bool lineLost = false;
  LetEventsRun();

  enum class Outcome { Waiting, Frame, PortClosed };
  // Takes what has arrived and looks for a frame in it.
  auto take = [&]() {
    rs_.receiveBuffer += QString::fromLatin1(port_->ReadAvailable());
    const double fuelFactor =
        settings_.fuelFactors[qBound<int>(0, settings_.fuelType, kFuelCount - 1)];
    if (const std::optional<FrameReading> frame = ReadingFromBuffer(
            rs_.receiveBuffer, rs_.frameDelimiter, settings_.loggerModel, fuelFactor)) {
      rs_.currentReading = frame->reading;
      if (frame->status) {
        emit StatusText(*frame->status);
        LetEventsRun();
      }
      return Outcome::Frame;
    }
    // A port that is not open cannot deliver a frame: the line went away under
    // it, or it was never opened (or a port scan closed it meanwhile).
    if (!port_->IsOpen()) {
      lineLost = port_->LineLost();
      return Outcome::PortClosed;
    }
    return Outcome::Waiting;
  };

  for (;;) {
    if (polls > rs_.pollBudget) {
      rs_.stopFlag = 1;
      gaveUp = true;
      break;
    }
    LetEventsRun();
    Outcome outcome = take();
    // The rest of the poll: it sleeps on the port and the event queue until
    // its time is up, and takes whatever wakes it at once. A poll lasts as
    // long as an iteration of the calibration whether the line is silent or
    // busy, so the patience is 2 to 4 seconds in every case.
    if (outcome == Outcome::Waiting)
      WaitOutPoll([&] { return (outcome = take()) != Outcome::Waiting; });
    if (outcome != Outcome::Waiting) break;
    ++polls;
    if (rs_.receiveBuffer.size() > kFormatWarningChars && rs_.formatWarningShown == 0)
      OnTextWithoutFrames();
  }
  lastReadPolls_ = polls;

  if (lineLost) {
    OnLineWentAway();
  } else if (gaveUp) {
    // Only this read's own give-up: a Stop clicked while it waited also sets
    // stopFlag, and that is no reason to claim the logger went quiet.
    OnNoFrameInPatience();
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
    prompts_.Message(QStringLiteral("The raw recording file could not be created:\n\n") + path +
                     QStringLiteral("\n\n") + file->errorString() +
                     QStringLiteral("\n\nThe recording goes on without it."));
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
  // cut loses at most the line being written. A file that is not open
  // (switched on during a recording, or closed by Help) takes nothing.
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

bool Recorder::ReadAndLogReading() {
  const quint64 generation = generation_;
  // Nothing is logged for the time the logger is away; the gap shows in the times.
  if (WaitingForLogger()) return false;
  ReadComm();
  if (generation != generation_ || WaitingForLogger()) return false;
  const float elapsed = LiveClock() - rs_.startTimer;
  rs_.elapsedTime = ElapsedTenths(elapsed);
  if (rs_.elapsedTime < 0) prompts_.Message(QStringLiteral("Fix. Negative time."));
  rs_.lastLine = ReadingLineText(ElapsedTimeText(rs_.elapsedTime), rs_.currentReading);
  // On the disk before anybody shows it.
  if (settings_.recordToFile == 1) WriteRawLine(rs_.lastLine);
  emit LineLogged(rs_.lastLine, rs_.elapsedTime, rs_.currentReading);
  return true;
}

Recorder::PassMark::PassMark(Recorder& recorder)
    : recorder_(recorder), before_(std::exchange(recorder.passRunning_, true)) {}

Recorder::PassMark::~PassMark() { recorder_.passRunning_ = before_; }

bool Recorder::RequestStop() {
  rs_.stopFlag = 1;
  if (!passRunning_) return true;
  ++stopsPending_;
  return false;
}

bool Recorder::TakePendingStop() {
  if (passRunning_ || stopsPending_ == 0) return false;
  --stopsPending_;
  return true;
}
