// What a recording costs while it waits for a logger that was pulled off the
// line: the real window records from the simulated logger, the simulator
// pulls its plug, and for 20 seconds (or --seconds N) the window's passes tick
// and the port is tried once a second while nothing comes back. Reports the
// CPU time of the whole process per wall-clock second of the wait.
//
//   bench_reconnect [--seconds N]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "acquisition/qt_serial_port.h"
#include "acquisition/reconnect.h"
#include "acquisition/recorder.h"
#include "base/system_clock.h"
#include "bench/bench_support.h"
#include "sim/logger_sim.h"
#include "window/main_window.h"

namespace {
// Runs the event loop until `done` holds or `milliseconds` have passed.
template <typename Done>
bool RunUntil(Done done, int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}
}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const BenchArguments arguments({QStringLiteral("--seconds")}, "bench_reconnect [--seconds N]");
  const double seconds = arguments.Number(QStringLiteral("--seconds"), 20, 1, 3600);

  QTemporaryDir folder;
  BenchPrompts prompts;
  SystemClock clock;
  NoLauncher launcher;
  QtSerialPort port(folder.path());
  LoggerSimulator logger;
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  options.framesPerSecond = 12;
  options.unplugAfterSeconds = 3;
  // Port 1 bound to the adapter's stable name, which goes away with the device.
  const QDir dir(folder.path());
  options.linkPath = dir.filePath(QStringLiteral("by-id/usb-Maker_Logger_0042-if00-port0"));
  if (!dir.mkpath(QStringLiteral("ports")) ||
      !QFile::link(options.linkPath, dir.filePath(QStringLiteral("ports/com1")))) {
    std::fprintf(stderr, "could not bind port 1\n");
    return 1;
  }
  if (!logger.Start(options)) {
    std::fprintf(stderr, "simulator: %s\n", qPrintable(logger.ErrorText()));
    return 1;
  }

  MainWindow window(Services{&prompts, &clock, &launcher, &port, folder.path()});
  window.StartUp();
  window.state().loggerModel = kLoggerRQG7;
  window.state().comPorts[0] = 1;
  window.state().recordToFile = 1;
  // Patient beyond the measurement, so the wait lasts all of it.
  window.recorder().reconnect().SetPatienceSeconds(seconds + 60);
  window.Command1_Click(0);
  if (!RunUntil([&] { return window.recorder().WaitingForLogger(); }, 30000)) {
    std::fprintf(stderr, "the recording never waited for the logger\n");
    return 1;
  }
  const int rowsAtLoss = window.List1->count();

  QTextStream out(stdout);
  out << "waiting for a pulled RQ-G7 logger, " << seconds << " s, " << rowsAtLoss
      << " readings before the loss\n";
  out.flush();
  const CpuSeconds cpuStart = ProcessCpu();
  QElapsedTimer wall;
  wall.start();
  // One plain event loop for the whole wait, so the benchmark adds no wake-ups of its own.
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
  const CpuSeconds cpuEnd = ProcessCpu();
  const double cpu = (cpuEnd.user - cpuStart.user) + (cpuEnd.system - cpuStart.system);
  const bool stillWaiting = window.recorder().WaitingForLogger();
  const int rowsLogged = window.List1->count() - rowsAtLoss;

  out << QStringLiteral("wall %1 s, CPU %2 s\n").arg(wallSeconds, 0, 'f', 2).arg(cpu, 0, 'f', 3);
  out << QStringLiteral("CPU while waiting: %1 % of one core\n")
             .arg(100 * cpu / wallSeconds, 0, 'f', 3);
  out << QStringLiteral("still waiting %1, lines logged during the wait %2, boxes %3\n")
             .arg(stillWaiting ? "yes" : "no")
             .arg(rowsLogged)
             .arg(prompts.messages);
  window.Command1_Click(1);
  return stillWaiting && rowsLogged == 0 ? 0 : 1;
}
