#include "sim/logger_sim.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/engine_model.h"

namespace {

constexpr double kStoichiometric = 14.7;

// The line is 8N1: a start bit, eight data bits and a stop bit per byte.
constexpr int kBitsPerByte = 10;
// Frames and noise wait here for the line; a full queue drops new frames
// rather than letting the backlog grow, as a logger cannot send faster than
// its baud rate either.
constexpr qsizetype kBacklogBytes = 64;
// The finest step of the pacing: a frame leaves a few bytes at a time, the way
// a real line delivers it to the reader.
constexpr qint64 kMinTickNs = 4'000'000;
// After a late tick, at most this much line time is made up at once.
constexpr qint64 kMaxCreditNs = 20'000'000;
// Nobody reads the slave and its buffer is full: look again this much later.
constexpr qint64 kBlockedRetryNs = 50'000'000;

// The mixture over the engine's driving cycle: stoichiometric at idle, going
// rich after the tip-in as the pull builds, lean on the overrun after the
// lift-off, back to stoichiometric as the engine returns to idle.
enum class Level { Idle, Rich, Lean };
struct CyclePoint {
  double at;
  Level level;
};
using engine_model::kCycleSeconds;
constexpr CyclePoint kCycle[] = {
    {0, Level::Idle},
    {engine_model::kTipInSeconds, Level::Idle},
    {engine_model::kTipInSeconds + 3, Level::Rich},
    {engine_model::kLiftOffSeconds, Level::Rich},
    {engine_model::kLiftOffSeconds + 2, Level::Lean},
    {engine_model::kLiftOffSeconds + 7, Level::Lean},
    {engine_model::kIdleAgainSeconds, Level::Idle},
    {kCycleSeconds, Level::Idle},
};

// SplitMix64: a good spread from consecutive keys, so each (seed, stream, key)
// gives an independent-looking number without keeping any generator state.
quint64 Mix(quint64 x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A number in [0, 1) from the seed, a purpose and a key.
double Unit(quint64 seed, quint64 stream, quint64 key) {
  const quint64 bits = Mix(Mix(seed ^ Mix(stream)) + key);
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

enum Stream : quint64 { kRichStream = 1, kLeanStream = 2, kNoiseStream = 3 };

double LevelValue(Level level, double rich, double lean) {
  switch (level) {
    case Level::Rich:
      return rich;
    case Level::Lean:
      return lean;
    case Level::Idle:
      break;
  }
  return kStoichiometric;
}

}  // namespace

LoggerSimulator::LoggerSimulator(QObject* parent) : QObject(parent) {
  tick_.setSingleShot(true);
  tick_.setTimerType(Qt::PreciseTimer);
  connect(&tick_, &QTimer::timeout, this, &LoggerSimulator::OnTick);
  replug_.setSingleShot(true);
  connect(&replug_, &QTimer::timeout, this, &LoggerSimulator::Replug);
}

LoggerSimulator::~LoggerSimulator() { Stop(); }

int LoggerSimulator::DefaultBaud(int model) { return model == kRqM9 ? 19200 : 9600; }

double LoggerSimulator::DefaultWarmupSeconds(int model) { return model == kRqM9 ? 3 : 0; }

double LoggerSimulator::AirFuelRatio(double seconds, quint64 seed) {
  const double t = std::max(0.0, seconds);
  const double cycle = std::floor(t / kCycleSeconds);
  const double within = t - cycle * kCycleSeconds;
  // Each pull and each overrun is a little different, as no two runs are alike.
  const auto cycleKey = static_cast<quint64>(cycle);
  const double rich = 11.5 + 1.3 * Unit(seed, kRichStream, cycleKey);
  const double lean = 16.0 + 2.0 * Unit(seed, kLeanStream, cycleKey);

  double base = kStoichiometric;
  for (size_t i = 0; i + 1 < std::size(kCycle); ++i) {
    const CyclePoint& from = kCycle[i];
    const CyclePoint& to = kCycle[i + 1];
    if (within < from.at || within >= to.at) continue;
    // A cosine ease: the mixture swings over a couple of seconds, never jumps.
    const double u = (within - from.at) / (to.at - from.at);
    const double ease = (1 - std::cos(std::numbers::pi * u)) / 2;
    const double a = LevelValue(from.level, rich, lean);
    base = a + (LevelValue(to.level, rich, lean) - a) * ease;
    break;
  }
  // The sensor jitters more the further the mixture is from stoichiometric.
  const double amplitude = 0.05 + 0.03 * std::abs(base - kStoichiometric);
  const auto noiseKey = static_cast<quint64>(std::llround(t * 1000));
  return base + amplitude * (2 * Unit(seed, kNoiseStream, noiseKey) - 1);
}

QByteArray LoggerSimulator::FrameText(int model, double seconds, quint64 seed,
                                      double warmupSeconds) {
  if (model == kRqM9) {
    if (seconds < warmupSeconds) {
      // The heater report changes as the sensor warms: a bare flag first, then
      // the reason, then just the flag with an empty reading before it.
      const double progress = seconds / warmupSeconds;
      if (progress < 0.3) return QByteArrayLiteral("Not-R\r");
      if (progress < 0.8) return QByteArrayLiteral("0.000\tNot-Ready Heater Temp low\r");
      return QByteArrayLiteral("0.000\tNot-Ready\r");
    }
    return QByteArray::number(AirFuelRatio(seconds, seed) / kStoichiometric, 'f', 3) + '\r';
  }
  // Two decimals, the second left off when it is a zero: "14.7", "12.85".
  QByteArray text = QByteArray::number(AirFuelRatio(seconds, seed), 'f', 2);
  if (text.endsWith('0')) text.chop(1);
  return text + "\r\n";
}

double LoggerSimulator::EngineSeconds() const {
  return options_.startSeconds + double(clock_.nsecsElapsed()) / 1e9;
}

bool LoggerSimulator::Start(const Options& options) {
  Stop();
  error_.clear();
  if (options.model != kRqG7 && options.model != kRqM9) {
    error_ = QStringLiteral("Unknown logger model %1.").arg(options.model);
    return false;
  }
  if (!(options.framesPerSecond > 0 && options.framesPerSecond <= 1000)) {
    error_ = QStringLiteral("The frame rate must be above 0 and at most 1000 per second.");
    return false;
  }
  if (options.baud < 0 || options.unplugAfterSeconds < 0 || options.replugAfterSeconds < 0 ||
      options.startSeconds < 0) {
    error_ = QStringLiteral(
        "The baud rate, the start and the unplug and replug times cannot be negative.");
    return false;
  }
  options_ = options;
  frameModel_ = options.model;
  if (options.mode == Mode::OtherModel) frameModel_ = options.model == kRqM9 ? kRqG7 : kRqM9;
  // The warm-up belongs to the logger that is really on the line.
  warmupSeconds_ =
      options.warmupSeconds >= 0 ? options.warmupSeconds : DefaultWarmupSeconds(frameModel_);
  const int baud = options.baud > 0 ? options.baud : DefaultBaud(options.model);
  byteNs_ = std::max<qint64>(1, 1'000'000'000LL * kBitsPerByte / baud);

  baud_ = baud;
  if (!OpenLine()) {
    const QString kept = error_;
    Stop();
    error_ = kept;
    return false;
  }

  pending_.clear();
  frameIndex_ = 0;
  lineFreeAtNs_ = 0;
  blocked_ = false;
  garbageState_ = options.seed;
  bytesSent_ = 0;
  framesSent_ = 0;
  unplugAtNs_ =
      options.unplugAfterSeconds > 0 ? std::llround(options.unplugAfterSeconds * 1e9) : -1;
  clock_.start();
  // The first frame goes out from the event loop, never from inside Start.
  tick_.start(0);
  return true;
}

bool LoggerSimulator::OpenLine() {
  if (!line_.Open(baud_, options_.linkPath)) {
    error_ = line_.ErrorText();
    return false;
  }
  input_ = new QSocketNotifier(line_.Master(), QSocketNotifier::Read, this);
  connect(input_, &QSocketNotifier::activated, this, &LoggerSimulator::DrainInput);
  return true;
}

void LoggerSimulator::CloseLine() {
  tick_.stop();
  delete input_;
  input_ = nullptr;
  // The link goes with the device; a replug makes it again for the new device.
  line_.Close();
  pending_.clear();
}

void LoggerSimulator::Replug() {
  // A new device, as the system gives a USB adapter that comes back, at the
  // same link; the frames go on from the simulator's own clock.
  if (!OpenLine()) {
    const QString kept = error_;
    CloseLine();
    error_ = kept;
    return;
  }
  lineFreeAtNs_ = 0;
  blocked_ = false;
  tick_.start(0);
  emit Replugged();
}

void LoggerSimulator::Stop() {
  replug_.stop();
  CloseLine();
}

bool LoggerSimulator::WriteRaw(const QByteArray& bytes) {
  if (!line_.IsOpen()) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(line_.Master(), bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += n;
  }
  bytesSent_ += done;
  return done == bytes.size();
}

void LoggerSimulator::OnTick() {
  const qint64 now = clock_.nsecsElapsed();
  if (unplugAtNs_ >= 0 && now >= unplugAtNs_) {
    unplugAtNs_ = -1;
    if (options_.replugAfterSeconds > 0) {
      CloseLine();
      replug_.start(std::chrono::milliseconds(std::llround(options_.replugAfterSeconds * 1000)));
    } else {
      Stop();
    }
    emit Unplugged();
    return;
  }
  Enqueue(now);
  SendDue(now);
  ScheduleNext(now);
}

void LoggerSimulator::Enqueue(qint64 now) {
  // An idle line starts the next byte now; a busy one carries on from where
  // its last byte ended, making up a late tick only a little.
  const bool wasIdle = pending_.isEmpty();
  switch (options_.mode) {
    case Mode::Silence:
      return;
    case Mode::Garbage:
      while (pending_.size() < kBacklogBytes) {
        garbageState_ = Mix(garbageState_);
        pending_ += char(' ' + garbageState_ % 95);  // printable ASCII only
      }
      break;
    case Mode::Normal:
    case Mode::OtherModel: {
      const double fps = options_.framesPerSecond;
      if (now < std::ceil(double(frameIndex_) * 1e9 / fps)) return;
      // A tick that comes late sends the newest frame, not every one it missed.
      frameIndex_ = std::max(frameIndex_, static_cast<qint64>(std::floor(double(now) * fps / 1e9)));
      if (pending_.size() < kBacklogBytes) {
        // The warm-up is the sensor's, counted from the run's start; the
        // readings follow the engine wherever its cycle started.
        const double runSeconds = double(frameIndex_) / fps;
        pending_ +=
            runSeconds < warmupSeconds_
                ? FrameText(frameModel_, runSeconds, options_.seed, warmupSeconds_)
                : FrameText(frameModel_, options_.startSeconds + runSeconds, options_.seed, 0);
      }
      ++frameIndex_;
      break;
    }
  }
  if (wasIdle && !pending_.isEmpty()) lineFreeAtNs_ = std::max(lineFreeAtNs_, now);
}

void LoggerSimulator::SendDue(qint64 now) {
  if (pending_.isEmpty() || !line_.IsOpen()) return;
  lineFreeAtNs_ = std::max(lineFreeAtNs_, now - kMaxCreditNs);
  if (now < lineFreeAtNs_) return;
  const qsizetype due = std::min<qsizetype>(pending_.size(), (now - lineFreeAtNs_) / byteNs_ + 1);
  const ssize_t n = ::write(line_.Master(), pending_.constData(), size_t(due));
  if (n < 0) {
    // EAGAIN: the slave's buffer is full because nobody reads the port.
    blocked_ = true;
    return;
  }
  blocked_ = n < due;
  if (options_.mode != Mode::Garbage) {
    // The last byte of a frame appears nowhere else in it.
    const char frameEnd = frameModel_ == kRqM9 ? '\r' : '\n';
    framesSent_ += QByteArrayView(pending_.constData(), n).count(frameEnd);
  }
  bytesSent_ += n;
  pending_.remove(0, n);
  lineFreeAtNs_ += n * byteNs_;
}

void LoggerSimulator::ScheduleNext(qint64 now) {
  if (!line_.IsOpen()) return;
  qint64 next = std::numeric_limits<qint64>::max();
  if (!pending_.isEmpty())
    next = blocked_ ? now + kBlockedRetryNs : std::max(lineFreeAtNs_, now + kMinTickNs);
  if (options_.mode == Mode::Normal || options_.mode == Mode::OtherModel) {
    const auto frameDue =
        static_cast<qint64>(std::ceil(double(frameIndex_) * 1e9 / options_.framesPerSecond));
    next = std::min(next, frameDue);
  }
  if (unplugAtNs_ >= 0) next = std::min(next, unplugAtNs_);
  if (next == std::numeric_limits<qint64>::max()) return;  // silent for good
  const qint64 waitMs = std::max<qint64>(0, (next - now + 999'999) / 1'000'000);
  tick_.start(std::chrono::milliseconds(waitMs));
}

void LoggerSimulator::DrainInput() {
  // A logger ignores what is sent to it; reading it away keeps a program that
  // writes to the port from ever filling the line and blocking.
  char sink[256];
  for (;;) {
    const ssize_t n = ::read(line_.Master(), sink, sizeof sink);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // Anything else will not get better; stop listening instead of spinning.
    if (input_) input_->setEnabled(false);
    return;
  }
}
