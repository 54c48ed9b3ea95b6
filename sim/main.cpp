// afsim: a wideband logger on a pseudo-terminal, for trying the program on a
// desk without an engine. Prints the device to open, one line, then sends
// frames until the duration is up, it unplugs itself, or it is told to stop.
// With --replug-after it comes back after an unplug and prints the new device.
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

namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up.
void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const char byte = char(signalNumber);
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

bool InstallSignalHandlers() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    if (::sigaction(signalNumber, &action, nullptr) != 0) return false;
  return true;
}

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
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const double parsed = parser.value(name).toDouble(&ok);
  if (!ok || !std::isfinite(parsed) || parsed < 0) return false;
  *value = parsed;
  return true;
}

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
  };
  parser.addOptions(options);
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
  double baud = 0;
  double duration = 0;
  if (!ParseNumber(parser, QStringLiteral("rate"), &sim.framesPerSecond) ||
      !ParseNumber(parser, QStringLiteral("baud"), &baud) ||
      !ParseNumber(parser, QStringLiteral("warmup"), &sim.warmupSeconds) ||
      !ParseNumber(parser, QStringLiteral("unplug-after"), &sim.unplugAfterSeconds) ||
      !ParseNumber(parser, QStringLiteral("replug-after"), &sim.replugAfterSeconds) ||
      !ParseNumber(parser, QStringLiteral("duration"), &duration))
    return Fail(
        QStringLiteral("--rate, --baud, --warmup, --unplug-after, --replug-after and --duration "
                       "take numbers of 0 or more"));
  if (baud != std::floor(baud) || baud > 4'000'000)
    return Fail(QStringLiteral("--baud takes a whole number"));
  sim.baud = int(baud);
  if (parser.isSet(QStringLiteral("seed"))) {
    bool ok = false;
    sim.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) return Fail(QStringLiteral("--seed takes a whole number of 0 or more"));
  }
  sim.linkPath = parser.value(QStringLiteral("link"));

  if (!InstallSignalHandlers())
    return Fail(QStringLiteral("cannot set up signal handling: %1").arg(qt_error_string(errno)));
  QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });

  LoggerSimulator simulator;
  if (!simulator.Start(sim)) return Fail(simulator.ErrorText());
  // A logger that comes back keeps the simulator running; it prints each new device.
  if (sim.replugAfterSeconds > 0)
    QObject::connect(&simulator, &LoggerSimulator::Replugged, &app, [&simulator] {
      std::printf("%s\n", qPrintable(simulator.SlavePath()));
      std::fflush(stdout);
    });
  else
    QObject::connect(&simulator, &LoggerSimulator::Unplugged, &app, &QCoreApplication::quit);
  if (duration > 0)
    QTimer::singleShot(std::chrono::milliseconds(std::llround(duration * 1000)), &app,
                       &QCoreApplication::quit);

  std::printf("%s\n", qPrintable(simulator.SlavePath()));
  std::fflush(stdout);

  const int status = app.exec();
  simulator.Stop();  // removes the link before the program goes
  return status;
}
