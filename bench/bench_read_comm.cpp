// What the frame reader costs while it waits: ReadComm called back to back
// against the simulated RQ-M9 sending 12 frames a second, for 30 seconds (or
// --seconds N). Reports the CPU time of the whole process (window, reader and
// simulator together) per wall-clock second, and the readings per second.
// Afterwards one read against a silent logger shows how long the patience
// lasts.
//
//   bench_read_comm [--seconds N] [--model g7|m9] [--fps F]
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "acquisition/qt_serial_port.h"
#include "acquisition/recorder.h"
#include "base/launcher.h"
#include "base/prompts.h"
#include "base/system_clock.h"
#include "bench/bench_support.h"
#include "sim/logger_sim.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
  // The platform is read when QApplication is built, so offscreen has to be set before it; a
  // platform already chosen in the environment is left as it is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const BenchArguments arguments(
      {QStringLiteral("--seconds"), QStringLiteral("--model"), QStringLiteral("--fps")},
      "bench_read_comm [--seconds N] [--model g7|m9] [--fps F]");
  const double seconds = arguments.Number(QStringLiteral("--seconds"), 30, 0.1, 1e6);
  const double framesPerSecond = arguments.Number(QStringLiteral("--fps"), 12, 0.1, 1000);
  // Only "g7" picks the RQ-G7; every other answer picks the RQ-M9.
  const qint16 model =
      arguments.Choice(QStringLiteral("--model"), QStringLiteral("m9"), {"g7", "m9"}) == "g7"
          ? kLoggerRQG7
          : kLoggerRQM9;

  QTemporaryDir folder;
  BenchPrompts prompts;
  SystemClock clock;
  NoLauncher launcher;
  QtSerialPort port(folder.path());
  LoggerSimulator logger;
  LoggerSimulator::Options options;
  options.model = model;
  options.framesPerSecond = framesPerSecond;
  options.warmupSeconds = 0;
  // The simulator's link lies in the same folder the port was given, and the window is set to port
  // 1 below, so the window's reads reach the simulator without a real serial device.
  options.linkPath = QDir(folder.path()).filePath(QStringLiteral("ports/com1"));
  if (!logger.Start(options)) {
    std::fprintf(stderr, "simulator: %s\n", qPrintable(logger.ErrorText()));
    return 1;
  }

  MainWindow window(Services{&prompts, &clock, &launcher, &port, folder.path()});
  window.StartUp();
  AppState& st = window.state();
  const Recorder& recorder = window.recorder();
  // These settings are written after StartUp, so they override whatever StartUp set, and before
  // StartComm, which opens the port for this model.
  st.loggerModel = model;
  st.fuelType = 0;
  st.fuelFactors[0] = 1.0;
  st.comPorts[0] = 1;
  if (!window.StartComm()) {
    std::fprintf(stderr, "could not open the simulator's port: %s\n", qPrintable(prompts.last));
    return 1;
  }

  QTextStream out(stdout);
  out << "ReadComm back to back, " << (model == kLoggerRQM9 ? "RQ-M9" : "RQ-G7") << " at "
      << framesPerSecond << " frames/s, " << seconds << " s; patience " << recorder.PollBudget()
      << " x 10 ms\n";
  out.flush();

  qint64 reads = 0, readings = 0, giveUps = 0;
  QElapsedTimer wall;
  // The CPU and frame counts start only after start-up and the port opening, so that work is not
  // counted.
  const CpuSeconds cpuStart = ProcessCpu();
  wall.start();
  const qint64 framesStart = logger.FramesSent();
  // ReadComm is called back to back with no event loop in between, so the process's CPU is what
  // the reader spends waiting for and parsing frames. A read counts as a reading when it leaves a
  // current reading, and as a give-up when it leaves the stop flag at 1.
  while (wall.elapsed() < qint64(seconds * 1000)) {
    window.ReadComm();
    ++reads;
    if (!recorder.CurrentReading().isEmpty()) ++readings;
    if (recorder.StopFlag() == 1) ++giveUps;
  }
  const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
  const CpuSeconds cpuEnd = ProcessCpu();
  const double user = cpuEnd.user - cpuStart.user, system = cpuEnd.system - cpuStart.system;
  const qint64 frames = logger.FramesSent() - framesStart;

  out << QStringLiteral("wall %1 s, CPU %2 s (user %3, system %4)\n")
             .arg(wallSeconds, 0, 'f', 2)
             .arg(user + system, 0, 'f', 3)
             .arg(user, 0, 'f', 3)
             .arg(system, 0, 'f', 3);
  // For example, 0.3 s of CPU over 30 s of wall time prints 1.00 % of one core.
  out << QStringLiteral("CPU per wall second: %1 % of one core\n")
             .arg(100 * (user + system) / wallSeconds, 0, 'f', 2);
  out << QStringLiteral("frames sent %1 (%2/s), reads %3, readings %4 (%5/s), give-ups %6\n")
             .arg(frames)
             .arg(double(frames) / wallSeconds, 0, 'f', 2)
             .arg(reads)
             .arg(readings)
             .arg(double(readings) / wallSeconds, 0, 'f', 2)
             .arg(giveUps);
  out.flush();

  // The patience of one read against a logger that has gone quiet.
  options.mode = LoggerSimulator::Mode::Silence;
  // The same options in Silence mode start the simulator again, and StartComm opens the port again
  // against it.
  if (!logger.Start(options) || !window.StartComm()) {
    std::fprintf(stderr, "could not restart the simulator silent\n");
    return 1;
  }
  const CpuSeconds quietStart = ProcessCpu();
  QElapsedTimer quiet;
  quiet.start();
  // One read against a logger that sends nothing, so its wall time is the whole patience, and the
  // prompt it leaves is printed beside it.
  window.ReadComm();
  const double quietSeconds = double(quiet.nsecsElapsed()) / 1e9;
  const CpuSeconds quietEnd = ProcessCpu();
  const double quietCpu = (quietEnd.user - quietStart.user) + (quietEnd.system - quietStart.system);
  out << QStringLiteral("silent logger: gave up after %1 s (\"%2\"), CPU %3 % of one core\n")
             .arg(quietSeconds, 0, 'f', 2)
             .arg(prompts.last)
             .arg(100 * quietCpu / quietSeconds, 0, 'f', 2);
  // The run passes only when the live stretch had no give-ups and at least one reading.
  return giveUps == 0 && readings > 0 ? 0 : 1;
}
