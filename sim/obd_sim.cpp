#include "sim/obd_sim.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
// The line is 8N1: a start bit, eight data bits and a stop bit per byte.
constexpr int kBitsPerByte = 10;
// Answers leave a few bytes at a time, as a real line hands them over.
constexpr int kPieceBytes = 8;
// An AT command is the chip's own business: answered at once.
constexpr qint64 kCommandNs = 1 * kNsPerMs;
// When no control unit answers, the chip waits this long before "NO DATA"
// (its AT ST default).
constexpr qint64 kNoAnswerNs = 200 * kNsPerMs;
// The chip's command line; a longer one is not understood.
constexpr qsizetype kBufferBytes = 64;
// At most this many PIDs in one request.
constexpr int kMostPids = 6;
// A long CAN answer: the first frame carries 6 bytes, the others 7, the last padded.
constexpr int kFirstFrameBytes = 6;
constexpr int kNextFrameBytes = 7;
constexpr char kPadding = char(0xAA);

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (const int value : values) bytes += char(value);
  return bytes;
}

int Clamp255(double value) { return std::clamp(int(std::lround(value)), 0, 255); }

int Percent255(double percent) { return Clamp255(percent * 255 / 100); }

}  // namespace

QList<quint8> ObdSimulator::DefaultPids() {
  // Load, coolant, manifold pressure, rpm, speed, intake air, throttle, the
  // OBD standard, distance with the MIL on, fuel level, barometric pressure.
  return {0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x0F, 0x11, 0x1C, 0x21, 0x2F, 0x33};
}

QByteArray ObdSimulator::PidData(quint8 pid, const engine_model::EngineState& state) {
  switch (pid) {
    case 0x04:
      return QByteArray(1, char(Percent255(state.loadPercent)));
    case 0x05:
      return QByteArray(1, char(Clamp255(state.coolantC + 40)));
    case 0x0B:
      return QByteArray(1, char(Clamp255(state.manifoldKpa)));
    case 0x0C: {
      const int quarters = std::clamp(int(std::lround(state.rpm * 4)), 0, 0xFFFF);
      return Bytes({quarters >> 8, quarters & 0xFF});
    }
    case 0x0D:
      return QByteArray(1, char(Clamp255(state.speedKmh)));
    case 0x0F:  // intake air, a warm summer day
      return QByteArray(1, char(30 + 40));
    case 0x11:
      return QByteArray(1, char(Percent255(state.throttlePercent)));
    case 0x1C:  // EOBD
      return QByteArray(1, char(6));
    case 0x21:  // no distance with the MIL on
      return QByteArray(2, char(0));
    case 0x2F:  // fuel level, a little over half
      return QByteArray(1, char(Percent255(55)));
    case 0x33:  // barometric pressure
      return QByteArray(1, char(101));
    default:
      return {};
  }
}

ObdSimulator::ObdSimulator(QObject* parent) : QObject(parent) {
  flush_.setSingleShot(true);
  flush_.setTimerType(Qt::PreciseTimer);
  connect(&flush_, &QTimer::timeout, this, &ObdSimulator::Flush);
  events_.setSingleShot(true);
  connect(&events_, &QTimer::timeout, this, &ObdSimulator::OnEvent);
}

ObdSimulator::~ObdSimulator() { Stop(); }

bool ObdSimulator::Start(const Options& options) {
  Stop();
  error_.clear();
  if (!PseudoTerminal::KnowsBaud(options.baud)) {
    error_ =
        QStringLiteral("The adapter's speed %1 is not one a serial port offers.").arg(options.baud);
    return false;
  }
  if (options.answerMilliseconds < 0 || options.searchMilliseconds < 0 ||
      options.resetMilliseconds < 0 || options.startSeconds < 0 || options.unplugAfterSeconds < 0 ||
      options.replugAfterSeconds < 0 || options.ignitionOffAfterSeconds < 0 ||
      options.ignitionOffForSeconds < 0) {
    error_ = QStringLiteral("The adapter's times cannot be negative.");
    return false;
  }
  options_ = options;
  pieceNs_ = std::max<qint64>(1, 1'000'000'000LL * kBitsPerByte * kPieceBytes / options.baud);
  if (!OpenLine()) return false;
  clock_.start();
  ignitionOn_ = true;
  requestsAnswered_ = 0;
  multiPidAnswers_ = 0;
  auto at = [](double seconds) { return seconds > 0 ? std::llround(seconds * 1e9) : -1; };
  unplugAtNs_ = at(options.unplugAfterSeconds);
  replugAtNs_ = -1;
  ignitionOffAtNs_ = at(options.ignitionOffAfterSeconds);
  ignitionOnAtNs_ = -1;
  OnEvent();
  return true;
}

void ObdSimulator::Stop() {
  flush_.stop();
  events_.stop();
  delete input_;
  input_ = nullptr;
  line_.Close();
  out_.clear();
}

bool ObdSimulator::OpenLine() {
  if (!line_.Open(options_.baud, options_.linkPath)) {
    error_ = line_.ErrorText();
    return false;
  }
  out_.clear();
  input_ = new QSocketNotifier(line_.Master(), QSocketNotifier::Read, this);
  connect(input_, &QSocketNotifier::activated, this, &ObdSimulator::OnInput);
  PowerUp();
  return true;
}

void ObdSimulator::PowerUp() {
  echo_ = true;
  lineFeeds_ = true;
  spaces_ = true;
  protocolFound_ = false;
  buffer_.clear();
  lastCommand_.clear();
  busy_ = false;
  resetting_ = false;
}

double ObdSimulator::EngineSeconds() const {
  if (options_.engineSeconds) return options_.engineSeconds();
  return options_.startSeconds + double(clock_.nsecsElapsed()) / 1e9;
}

void ObdSimulator::Unplug() {
  if (!line_.IsOpen()) return;
  Stop();
  if (options_.replugAfterSeconds > 0)
    replugAtNs_ = clock_.nsecsElapsed() + std::llround(options_.replugAfterSeconds * 1e9);
  OnEvent();
  emit Unplugged();
}

bool ObdSimulator::Replug() {
  if (line_.IsOpen()) return true;
  replugAtNs_ = -1;
  if (!OpenLine()) return false;
  OnEvent();
  emit Replugged();
  return true;
}

void ObdSimulator::SetIgnition(bool on) {
  if (ignitionOn_ == on) return;
  ignitionOn_ = on;
  emit IgnitionChanged(on);
}

void ObdSimulator::OnEvent() {
  const qint64 now = clock_.nsecsElapsed();
  auto due = [now](qint64& at) {
    if (at < 0 || now < at) return false;
    at = -1;
    return true;
  };
  if (due(ignitionOffAtNs_)) {
    SetIgnition(false);
    if (options_.ignitionOffForSeconds > 0)
      ignitionOnAtNs_ = now + std::llround(options_.ignitionOffForSeconds * 1e9);
  }
  if (due(ignitionOnAtNs_)) SetIgnition(true);
  if (due(unplugAtNs_)) {
    Unplug();
    return;  // Unplug has looked at the events again
  }
  if (due(replugAtNs_)) {
    Replug();
    return;
  }
  qint64 next = std::numeric_limits<qint64>::max();
  for (const qint64 at : {ignitionOffAtNs_, ignitionOnAtNs_, unplugAtNs_, replugAtNs_})
    if (at >= 0) next = std::min(next, at);
  if (next == std::numeric_limits<qint64>::max()) {
    events_.stop();
    return;
  }
  events_.start(std::chrono::milliseconds((next - now + kNsPerMs - 1) / kNsPerMs));
}

void ObdSimulator::OnInput() {
  char bytes[256];
  for (;;) {
    const ssize_t n = ::read(line_.Master(), bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EAGAIN: all read. Anything else will not get better; stop listening
      // instead of spinning.
      if (n == 0 || errno != EAGAIN) input_->setEnabled(false);
      return;
    }
    // At another speed than its own the chip hears noise, and the program
    // hears noise from it.
    const bool garbled = line_.SlaveBaud() != options_.baud;
    for (ssize_t i = 0; i < n && !hung_; ++i) {
      if (garbled) {
        if (echo_) Say(QByteArray(1, char(bytes[i] | 0x80)), 0);
        if (buffer_.size() < kBufferBytes) buffer_ += char(0x80);
        continue;
      }
      TakeByte(bytes[i]);
    }
  }
}

void ObdSimulator::TakeByte(char byte) {
  if (resetting_ || hung_) return;
  if (busy_) {
    // Any byte while it answers a request stops the chip; the byte is lost.
    out_.clear();
    busy_ = false;
    Say(Line("STOPPED") + Line({}) + '>', kCommandNs);
    return;
  }
  if (echo_) Say(byte == '\r' && lineFeeds_ ? QByteArray("\r\n") : QByteArray(1, byte), 0);
  if (byte == '\r') {
    QByteArray command = std::exchange(buffer_, {});
    // A bare CR repeats the last command, as the chip does.
    if (command.isEmpty()) command = lastCommand_;
    Execute(command);
    return;
  }
  // Spaces and control characters are no part of a command.
  if (byte == ' ' || uchar(byte) < 0x20) return;
  if (buffer_.size() < kBufferBytes) buffer_ += char(std::toupper(uchar(byte)));
}

void ObdSimulator::Execute(const QByteArray& command) {
  emit CommandReceived(command);
  if (command.isEmpty()) {
    Say(QByteArray(1, '>'), kCommandNs);
    return;
  }
  lastCommand_ = command;
  if (command.startsWith("AT")) {
    ExecuteAt(command.sliced(2));
    return;
  }
  ExecuteRequest(command);
}

void ObdSimulator::ExecuteAt(const QByteArray& command) {
  const QByteArray identity = options_.clone ? "ELM327 v2.1" : "ELM327 v1.5";
  auto ok = [this] { Answer(Line("OK"), kCommandNs); };
  if (command == "Z" || command == "WS") {
    // The chip restarts: settings back to their defaults, the banner after a while.
    PowerUp();
    resetting_ = true;
    Answer(Line({}) + Line({}) + Line(identity), options_.resetMilliseconds * kNsPerMs);
  } else if (command == "I") {
    Answer(Line(identity), kCommandNs);
  } else if (command == "@1") {
    Answer(Line("OBDII to RS232 Interpreter"), kCommandNs);
  } else if (command == "E0" || command == "E1") {
    echo_ = command == "E1";
    ok();
  } else if (command == "L0" || command == "L1") {
    lineFeeds_ = command == "L1";
    ok();
  } else if (command == "S0" || command == "S1") {
    // A clone says OK and goes on with its spaces.
    if (!options_.clone) spaces_ = command == "S1";
    ok();
  } else if (command == "H0") {
    // Headers are not simulated, so only "off" is taken.
    ok();
  } else if (command == "D") {
    echo_ = lineFeeds_ = spaces_ = true;
    ok();
  } else if ((command.size() == 3 && command.startsWith("SP")) ||
             (command.size() == 4 && command.startsWith("SPA"))) {
    protocolFound_ = false;
    ok();
  } else if (command == "DP") {
    Answer(Line(options_.bus == Bus::Can ? "AUTO, ISO 15765-4 (CAN 11/500)" : "AUTO, ISO 9141-2"),
           kCommandNs);
  } else if (command == "DPN") {
    Answer(Line(options_.bus == Bus::Can ? "A6" : "A3"), kCommandNs);
  } else if (command == "RV") {
    // A running engine charges the battery.
    Answer(Line(ignitionOn_ ? "14.2V" : "12.5V"), kCommandNs);
  } else {
    Answer(Line("?"), kCommandNs);
  }
}

void ObdSimulator::ExecuteRequest(const QByteArray& command) {
  const QByteArray bytes = QByteArray::fromHex(command);
  const bool hex =
      command.size() % 2 == 0 && std::all_of(command.begin(), command.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      });
  if (!hex || bytes.size() < 2 || bytes.size() > 1 + kMostPids) {
    Answer(Line("?"), kCommandNs);
    return;
  }
  busy_ = true;
  qint64 delayNs = options_.answerMilliseconds * kNsPerMs;
  if (!protocolFound_) {
    Say(Line("SEARCHING..."), kCommandNs);
    delayNs = options_.searchMilliseconds * kNsPerMs;
    if (!ignitionOn_) {
      Answer(Line("UNABLE TO CONNECT"), delayNs);
      return;
    }
    protocolFound_ = true;
  }
  const QByteArray noData = Line("NO DATA");
  const auto mode = quint8(bytes[0]);
  const QByteArray pids = bytes.sliced(1);
  // Only mode 01 is simulated; a K-line car ignores a request for several PIDs.
  if (!ignitionOn_ || mode != 0x01 || (options_.bus == Bus::KLine && pids.size() > 1)) {
    Answer(noData, std::max(delayNs, kNoAnswerNs));
    return;
  }
  const engine_model::EngineState state =
      engine_model::EngineAt(EngineSeconds() + double(delayNs) / 1e9);
  QByteArray message(1, char(0x41));
  int answered = 0;
  for (const char byte : pids) {
    const auto pid = quint8(byte);
    QByteArray data;
    if (pid % 0x20 == 0 && pid <= 0x20)
      data = SupportedMap(pid);
    else if (options_.pids.contains(pid))
      data = PidData(pid, state);
    if (data.isEmpty()) continue;
    message += char(pid) + data;
    ++answered;
  }
  if (answered == 0) {
    Answer(noData, std::max(delayNs, kNoAnswerNs));
    return;
  }
  ++requestsAnswered_;
  if (pids.size() > 1) ++multiPidAnswers_;
  Answer(Frames(message), delayNs);
}

QByteArray ObdSimulator::SupportedMap(quint8 base) const {
  quint32 map = 0;
  for (const quint8 pid : options_.pids)
    if (pid > base && pid <= base + 0x20) map |= 1u << (0x20 - (pid - base));
  // The last bit of a map says the next one exists.
  const bool more = std::any_of(options_.pids.begin(), options_.pids.end(),
                                [base](quint8 pid) { return pid > base + 0x20; });
  if (more) map |= 1;
  // A map with nothing in it is not answered, as a car without those PIDs does not.
  if (map == 0) return {};
  return Bytes({int(map >> 24), int(map >> 16) & 0xFF, int(map >> 8) & 0xFF, int(map & 0xFF)});
}

QByteArray ObdSimulator::Frames(const QByteArray& message) const {
  if (options_.bus == Bus::KLine || message.size() <= kNextFrameBytes) return Line(Hex(message));
  // A long CAN answer: its byte count, then the frames numbered 0..F and round again.
  QByteArray text = Line(QByteArray::number(message.size(), 16).toUpper().rightJustified(3, '0'));
  qsizetype at = 0;
  for (int index = 0; at < message.size(); ++index) {
    const int size = index == 0 ? kFirstFrameBytes : kNextFrameBytes;
    QByteArray frame = message.mid(at, size);
    at += size;
    frame.resize(size, kPadding);
    const QByteArray number = QByteArray::number(index % 16, 16).toUpper() + ':';
    text += Line(number + (spaces_ ? " " : "") + Hex(frame));
  }
  return text;
}

QByteArray ObdSimulator::Hex(QByteArrayView bytes) const {
  // The genuine chip puts a space after every byte, the last one too.
  QByteArray text;
  for (const char byte : bytes) {
    text += QByteArray(1, byte).toHex().toUpper();
    if (spaces_) text += ' ';
  }
  return text;
}

QByteArray ObdSimulator::Line(const QByteArray& text) const {
  return text + (lineFeeds_ ? "\r\n" : "\r");
}

void ObdSimulator::Answer(const QByteArray& text, qint64 delayNs) {
  busy_ = true;
  Say(text + Line({}) + '>', delayNs);
}

void ObdSimulator::Say(const QByteArray& bytes, qint64 delayNs) {
  if (!line_.IsOpen() || bytes.isEmpty()) return;
  const qint64 now = clock_.nsecsElapsed();
  qint64 due = std::max(now + delayNs, out_.empty() ? 0 : out_.back().dueNs + pieceNs_);
  for (qsizetype at = 0; at < bytes.size(); at += kPieceBytes, due += pieceNs_)
    out_.push_back({due, bytes.mid(at, kPieceBytes)});
  if (!flush_.isActive() || out_.front().dueNs <= now) Flush();
}

void ObdSimulator::Flush() {
  const qint64 now = clock_.nsecsElapsed();
  while (!out_.empty() && out_.front().dueNs <= now) {
    const QByteArray bytes = out_.front().bytes;
    out_.pop_front();
    // Nobody reads the line and its buffer is full: what the chip says is lost.
    [[maybe_unused]] const ssize_t written =
        ::write(line_.Master(), bytes.constData(), bytes.size());
    if (bytes.contains('>')) {
      // The prompt: ready for the next command.
      busy_ = false;
      resetting_ = false;
    }
  }
  if (out_.empty()) {
    flush_.stop();
    return;
  }
  flush_.start(std::chrono::milliseconds((out_.front().dueNs - now + kNsPerMs - 1) / kNsPerMs));
}
