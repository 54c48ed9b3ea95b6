// afsim: a wideband logger on a pseudo-terminal, for trying the program on a
// desk without an engine. Prints the device to open, one line, then sends
// frames until the duration is up, it unplugs itself, or it is told to stop.
// With --replug-after it comes back after an unplug and prints the new device.
// With --obd an ELM327 OBD-II adapter on the same simulated engine answers on
// a second pseudo-terminal, printed on the second line; SIGUSR1 then switches
// the ignition off and on, SIGUSR2 pulls the adapter out and plugs it back.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "sim/logger_sim.h"
#include "sim/obd_sim.h"

namespace {

// A self-pipe: OnSignal writes into [1], and main's notifier reads [0]. Both ends stay -1 until
// InstallSignalHandlers makes the pipe.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up.
void OnSignal(int signalNumber) {
  // The write below can change errno, and the interrupted code must see its own value again when
  // the handler returns.
  const int savedErrno = errno;
  // The signal number goes through the pipe as one byte, and main's reader turns each byte back
  // into an int.
  const char byte = char(signalNumber);
  // The pipe is non-blocking, so when it is full the byte is dropped and the handler never blocks;
  // the result is deliberately ignored.
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

// With the adapter, SIGUSR1 and SIGUSR2 work its switches; otherwise they stay as they were.
bool InstallSignalHandlers(bool obd) {
  // Non-blocking on both ends: the handler's write cannot block, and main's read loop ends instead
  // of waiting once the pipe is empty. O_CLOEXEC keeps the ends out of any program this one
  // executes.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes most system calls that a signal interrupts resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  // These three reach the else branch of main's reader, which quits the event loop, so Stop still
  // runs afterwards.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    if (::sigaction(signalNumber, &action, nullptr) != 0) return false;
  // Without --obd these two keep their default action, which ends the process.
  if (obd)
    for (int signalNumber : {SIGUSR1, SIGUSR2})
      if (::sigaction(signalNumber, &action, nullptr) != 0) return false;
  return true;
}

// Accepts the name in any case with surrounding spaces, or the model number itself: " rq-m9 " and
// "100" both give kRqM9. On failure *model is left as it was.
bool ParseModel(const QString& text, int* model) {
  const QString name = text.trimmed().toUpper();
  if (name == QLatin1String("RQ-G7") || name == QLatin1String("0")) {
    *model = LoggerSimulator::kRqG7;
  } else if (name == QLatin1String("RQ-M9") || name == QLatin1String("100")) {
    *model = LoggerSimulator::kRqM9;
  } else {
    return false;
  }
  return true;
}

bool ParseMode(const QString& text, LoggerSimulator::Mode* mode) {
  const QString name = text.trimmed().toLower();
  if (name == QLatin1String("normal"))
    *mode = LoggerSimulator::Mode::Normal;
  else if (name == QLatin1String("silence"))
    *mode = LoggerSimulator::Mode::Silence;
  else if (name == QLatin1String("garbage"))
    *mode = LoggerSimulator::Mode::Garbage;
  else if (name == QLatin1String("other-model"))
    *mode = LoggerSimulator::Mode::OtherModel;
  else
    return false;
  return true;
}

// A number option that is absent keeps `fallback`; one that is not a number
// (or is negative) is an error.
bool ParseNumber(const QCommandLineParser& parser, const QString& name, double* value) {
  // An absent option returns true without touching *value, so the caller's initial value is the
  // default.
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const double parsed = parser.value(name).toDouble(&ok);
  // NaN, infinities and negatives fail, but 0 passes here: --rate 0 gets through and is refused
  // later by LoggerSimulator::Start, which wants a rate above 0.
  if (!ok || !std::isfinite(parsed) || parsed < 0) return false;
  *value = parsed;
  return true;
}

bool ParseBus(const QString& text, ObdSimulator::Bus* bus) {
  const QString name = text.trimmed().toLower();
  if (name == QLatin1String("can"))
    *bus = ObdSimulator::Bus::Can;
  else if (name == QLatin1String("kline"))
    *bus = ObdSimulator::Bus::KLine;
  else
    return false;
  return true;
}

// "04,0C,11": hex PIDs, as the OBD-II standard numbers them.
bool ParsePids(const QString& text, QList<quint8>* pids) {
  pids->clear();
  // Empty items are skipped, so "04,,0C" parses. A list with no items at all leaves pids empty and
  // fails below.
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    // Base 16: "04,0C,11" gives 4, 12 and 17. Zero and anything above 0xFF are refused.
    const uint pid = item.trimmed().toUInt(&ok, 16);
    if (!ok || pid == 0 || pid > 0xFF) return false;
    *pids += quint8(pid);
  }
  return !pids->isEmpty();
}

// Prints one device path per line. The flush matters when stdout is a pipe: C fully buffers it
// then, and a script waiting for the line would otherwise see nothing.
void PrintDevice(const QString& device) {
  std::printf("%s\n", qPrintable(device));
  std::fflush(stdout);
}

// Reports on stderr and returns 2, which main returns as the exit status.
int Fail(const QString& message) {
  std::fprintf(stderr, "afsim: %s\n", qPrintable(message));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("afsim"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Simulates an A/F logger on a pseudo-terminal and prints the device to open."));
  parser.addHelpOption();
  const QList<QCommandLineOption> options = {
      {QStringLiteral("model"), QStringLiteral("Logger model: RQ-G7 or RQ-M9 (default RQ-G7)."),
       QStringLiteral("name")},
      {QStringLiteral("rate"), QStringLiteral("Frames per second (default 12)."),
       QStringLiteral("fps")},
      {QStringLiteral("baud"), QStringLiteral("Emulated line speed (default: the model's)."),
       QStringLiteral("baud")},
      {QStringLiteral("warmup"),
       QStringLiteral("Seconds of not-ready frames (default 3 for RQ-M9, 0 for RQ-G7)."),
       QStringLiteral("seconds")},
      {QStringLiteral("mode"),
       QStringLiteral("normal, silence, garbage or other-model (default normal)."),
       QStringLiteral("mode")},
      {QStringLiteral("unplug-after"),
       QStringLiteral("Pull the plug after this many seconds (default 0: never)."),
       QStringLiteral("seconds")},
      {QStringLiteral("replug-after"),
       QStringLiteral("After an unplug, come back on a new device at the same --link this many "
                      "seconds later (default 0: never)."),
       QStringLiteral("seconds")},
      {QStringLiteral("link"),
       QStringLiteral("Make a symbolic link to the device here, e.g. <program>/ports/com1."),
       QStringLiteral("path")},
      {QStringLiteral("seed"), QStringLiteral("Seed of the readings (default 1)."),
       QStringLiteral("n")},
      {QStringLiteral("duration"),
       QStringLiteral("Stop after this many seconds (default 0: until interrupted)."),
       QStringLiteral("seconds")},
      {QStringLiteral("start-at"),
       QStringLiteral("Start this many seconds into the engine's 36 s driving cycle: idle, a "
                      "full-throttle pull from 8 s, lift-off at 20 s, idle again from 30 s "
                      "(default 0)."),
       QStringLiteral("seconds")},
      {QStringLiteral("obd"),
       QStringLiteral("Also simulate an ELM327 OBD-II adapter on the same engine, on a second "
                      "pseudo-terminal printed on the second line.")},
      {QStringLiteral("obd-link"),
       QStringLiteral(
           "Make a symbolic link to the adapter's device here, e.g. <program>/ports/com2."),
       QStringLiteral("path")},
      {QStringLiteral("obd-baud"),
       QStringLiteral("The adapter's speed, which the program must find (default 38400)."),
       QStringLiteral("baud")},
      {QStringLiteral("obd-bus"),
       QStringLiteral("The car's bus: can (several PIDs per request) or kline (one at a time) "
                      "(default can)."),
       QStringLiteral("bus")},
      {QStringLiteral("obd-pids"),
       QStringLiteral("The mode 01 PIDs the car supports, in hex (default "
                      "04,05,0B,0C,0D,0F,11,1C,21,2F,33)."),
       QStringLiteral("list")},
      {QStringLiteral("obd-clone"),
       QStringLiteral("Behave like a cheap clone: \"ELM327 v2.1\", spaces kept after ATS0.")},
      {QStringLiteral("obd-answer-ms"),
       QStringLiteral("The car's time to answer a request (default 25)."), QStringLiteral("ms")},
      {QStringLiteral("obd-unplug-after"),
       QStringLiteral("Pull the adapter out after this many seconds (default 0: never)."),
       QStringLiteral("seconds")},
      {QStringLiteral("obd-replug-after"),
       QStringLiteral("After that, plug it back on a new device at the same --obd-link this many "
                      "seconds later (default 0: never)."),
       QStringLiteral("seconds")},
      {QStringLiteral("ignition-off-after"),
       QStringLiteral("Switch the ignition off after this many seconds: the adapter stays, the "
                      "car stops answering (default 0: never)."),
       QStringLiteral("seconds")},
      {QStringLiteral("ignition-off-for"),
       QStringLiteral("Switch it on again this many seconds later (default 0: stays off)."),
       QStringLiteral("seconds")},
  };
  parser.addOptions(options);
  // process exits the program by itself on --help and on unknown options or missing option values.
  parser.process(app);
  if (!parser.positionalArguments().isEmpty())
    return Fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

  LoggerSimulator::Options sim;
  if (parser.isSet(QStringLiteral("model")) &&
      !ParseModel(parser.value(QStringLiteral("model")), &sim.model))
    return Fail(QStringLiteral("--model takes RQ-G7 or RQ-M9"));
  if (parser.isSet(QStringLiteral("mode")) &&
      !ParseMode(parser.value(QStringLiteral("mode")), &sim.mode))
    return Fail(QStringLiteral("--mode takes normal, silence, garbage or other-model"));
  // Read as a double so ParseNumber can serve, then checked to be whole below. 0 stays 0, which
  // Options takes as the model's own speed.
  double baud = 0;
  double duration = 0;
  double startAt = 0;
  if (!ParseNumber(parser, QStringLiteral("rate"), &sim.framesPerSecond) ||
      !ParseNumber(parser, QStringLiteral("baud"), &baud) ||
      !ParseNumber(parser, QStringLiteral("warmup"), &sim.warmupSeconds) ||
      !ParseNumber(parser, QStringLiteral("unplug-after"), &sim.unplugAfterSeconds) ||
      !ParseNumber(parser, QStringLiteral("replug-after"), &sim.replugAfterSeconds) ||
      !ParseNumber(parser, QStringLiteral("duration"), &duration) ||
      !ParseNumber(parser, QStringLiteral("start-at"), &startAt))
    return Fail(
        QStringLiteral("--rate, --baud, --warmup, --unplug-after, --replug-after, --duration and "
                       "--start-at take numbers of 0 or more"));
  // "9600.5" fails the whole-number test, and the 4,000,000 ceiling keeps the int conversion in
  // range.
  if (baud != std::floor(baud) || baud > 4'000'000)
    return Fail(QStringLiteral("--baud takes a whole number"));
  sim.baud = int(baud);
  if (parser.isSet(QStringLiteral("seed"))) {
    bool ok = false;
    sim.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) return Fail(QStringLiteral("--seed takes a whole number of 0 or more"));
  }
  // An unset --link yields an empty path, which Options takes as no link.
  sim.linkPath = parser.value(QStringLiteral("link"));
  sim.startSeconds = startAt;

  const bool obd = parser.isSet(QStringLiteral("obd"));
  ObdSimulator::Options adapter;
  if (obd) {
    // The adapter's Options defaults are the fallbacks, so an absent option keeps them.
    double obdBaud = adapter.baud;
    double answerMs = adapter.answerMilliseconds;
    if (!ParseNumber(parser, QStringLiteral("obd-baud"), &obdBaud) ||
        !ParseNumber(parser, QStringLiteral("obd-answer-ms"), &answerMs) ||
        !ParseNumber(parser, QStringLiteral("obd-unplug-after"), &adapter.unplugAfterSeconds) ||
        !ParseNumber(parser, QStringLiteral("obd-replug-after"), &adapter.replugAfterSeconds) ||
        !ParseNumber(parser, QStringLiteral("ignition-off-after"),
                     &adapter.ignitionOffAfterSeconds) ||
        !ParseNumber(parser, QStringLiteral("ignition-off-for"), &adapter.ignitionOffForSeconds))
      return Fail(
          QStringLiteral("--obd-baud, --obd-answer-ms, --obd-unplug-after, --obd-replug-after, "
                         "--ignition-off-after and --ignition-off-for take numbers of 0 or more"));
    // Only whole speeds that PseudoTerminal::KnowsBaud accepts pass.
    if (obdBaud != std::floor(obdBaud) || !PseudoTerminal::KnowsBaud(int(obdBaud)))
      return Fail(QStringLiteral("--obd-baud takes a serial port speed such as 38400"));
    // Also keeps the int conversion below in range.
    if (answerMs > 10000) return Fail(QStringLiteral("--obd-answer-ms takes at most 10000"));
    adapter.baud = int(obdBaud);
    adapter.answerMilliseconds = int(answerMs);
    if (parser.isSet(QStringLiteral("obd-bus")) &&
        !ParseBus(parser.value(QStringLiteral("obd-bus")), &adapter.bus))
      return Fail(QStringLiteral("--obd-bus takes can or kline"));
    if (parser.isSet(QStringLiteral("obd-pids")) &&
        !ParsePids(parser.value(QStringLiteral("obd-pids")), &adapter.pids))
      return Fail(QStringLiteral("--obd-pids takes hex PIDs separated by commas, e.g. 04,0C,11"));
    adapter.clone = parser.isSet(QStringLiteral("obd-clone"));
    adapter.linkPath = parser.value(QStringLiteral("obd-link"));
  } else {
    // Adapter options without --obd are errors rather than being silently ignored.
    for (const char* name :
         {"obd-link", "obd-baud", "obd-bus", "obd-pids", "obd-clone", "obd-answer-ms",
          "obd-unplug-after", "obd-replug-after", "ignition-off-after", "ignition-off-for"})
      if (parser.isSet(QLatin1String(name)))
        return Fail(QStringLiteral("--%1 needs --obd").arg(QLatin1String(name)));
  }

  // Installed before either simulator starts, so an interrupt from then on goes through the pipe
  // and ends in the cleanup after exec. The message carries the errno that pipe2 or sigaction
  // left.
  if (!InstallSignalHandlers(obd))
    return Fail(QStringLiteral("cannot set up signal handling: %1").arg(qt_error_string(errno)));
  LoggerSimulator simulator;
  ObdSimulator adapterSimulator;
  // Watches the pipe's read end; each activation drains every pending byte.
  QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&adapterSimulator] {
    char bytes[16];
    ssize_t n = 0;
    // The loop ends when read returns -1 on the empty non-blocking pipe, so signals that arrived
    // together are all handled in one activation.
    while ((n = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        const int signalNumber = bytes[i];
        // SIGUSR1 and SIGUSR2 bytes only arrive with --obd, since only then are their handlers
        // installed. SIGUSR1 flips the ignition; SIGUSR2 unplugs a running adapter and replugs one
        // that is out.
        if (signalNumber == SIGUSR1) {
          adapterSimulator.SetIgnition(!adapterSimulator.IgnitionOn());
        } else if (signalNumber == SIGUSR2) {
          if (adapterSimulator.IsRunning())
            adapterSimulator.Unplug();
          else
            adapterSimulator.Replug();
        } else {
          // SIGINT, SIGTERM and SIGHUP all end up here.
          QCoreApplication::quit();
        }
      }
    }
  });

  // On a failed start main returns before exec, with ErrorText as the message.
  if (!simulator.Start(sim)) return Fail(simulator.ErrorText());
  // A logger that comes back keeps the simulator running; it prints each new device.
  if (sim.replugAfterSeconds > 0)
    QObject::connect(&simulator, &LoggerSimulator::Replugged, &app,
                     [&simulator] { PrintDevice(simulator.SlavePath()); });
  else
    QObject::connect(&simulator, &LoggerSimulator::Unplugged, &app, &QCoreApplication::quit);
  // adapterSimulator also starts only after the logger, because its engineSeconds reads the
  // logger's clock. Both objects live on main's stack until after the Stop calls, so the reference
  // captures stay valid.
  if (obd) {
    // One engine behind both: the adapter reads the logger's clock.
    adapter.engineSeconds = [&simulator] { return simulator.EngineSeconds(); };
    if (!adapterSimulator.Start(adapter)) return Fail(adapterSimulator.ErrorText());
    QObject::connect(&adapterSimulator, &ObdSimulator::Replugged, &app,
                     [&adapterSimulator] { PrintDevice(adapterSimulator.SlavePath()); });
  }
  // A duration of 0 sets no timer: the program runs until a signal or an unplug without replug.
  if (duration > 0)
    QTimer::singleShot(std::chrono::milliseconds(std::llround(duration * 1000)), &app,
                       &QCoreApplication::quit);

  // Printed only after both have started, so the logger's device is always the first line and the
  // adapter's the second.
  PrintDevice(simulator.SlavePath());
  if (obd) PrintDevice(adapterSimulator.SlavePath());

  // exec returns the code that quit gives, 0, and main passes it on as the exit status.
  const int status = app.exec();
  // Both remove their links before the program goes.
  adapterSimulator.Stop();
  simulator.Stop();
  return status;
}
