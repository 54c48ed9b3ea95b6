// A whole recording as a user runs it: the simulated RQ-G7 sends 12 frames a
// second, Start is pressed, the 100 ms timer runs the passes (read, stamp,
// log, list, raw file, gauge, strip chart) for 60 seconds (or --seconds N)
// with 5-second sections, so the chart wraps every 15 seconds and the log and
// the list are trimmed again and again. Reports the CPU time of the whole
// process (window, recording loop and simulator together) per wall-clock
// second, the readings logged per second, and the resident memory at 20 s
// and at the end, which must not grow once the chart has wrapped.
//
//   bench_recording [--seconds N] [--fps F] [--section S]
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "acquisition/qt_serial_port.h"
#include "acquisition/recorder.h"
#include "base/launcher.h"
#include "base/prompts.h"
#include "base/system_clock.h"
#include "base/window_pixels.h"
#include "bench/bench_support.h"
#include "sim/logger_sim.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window reaches the display as the program's own does.
  const PixelsOverSocket pixels;
  QApplication app(argc, argv);

  const BenchArguments arguments(
      {QStringLiteral("--seconds"), QStringLiteral("--fps"), QStringLiteral("--section")},
      "bench_recording [--seconds N] [--fps F] [--section S]");
  const double seconds = arguments.Number(QStringLiteral("--seconds"), 60, 0.1, 1e6);
  const double framesPerSecond = arguments.Number(QStringLiteral("--fps"), 12, 0.1, 1000);
  const int sectionSeconds = int(arguments.Number(QStringLiteral("--section"), 5, 1, 1500));

  QTemporaryDir folder;
  BenchPrompts prompts;
  SystemClock clock;
  NoLauncher launcher;
  QtSerialPort port(folder.path());
  LoggerSimulator logger;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqG7;
  options.framesPerSecond = framesPerSecond;
  options.linkPath = QDir(folder.path()).filePath(QStringLiteral("ports/com1"));
  if (!logger.Start(options)) {
    std::fprintf(stderr, "simulator: %s\n", qPrintable(logger.ErrorText()));
    return 1;
  }

  MainWindow window(Services{&prompts, &clock, &launcher, &port, folder.path()});
  window.StartUp();
  AppState& st = window.state();
  const Recorder& recorder = window.recorder();
  st.loggerModel = kLoggerRQG7;
  st.comPorts[0] = 1;
  st.stripChartSeconds = static_cast<qint16>(sectionSeconds);
  st.recordToFile = 1;
  window.show();

  qint64 logged = 0;
  QObject::connect(
      window.List1->model(), &QAbstractItemModel::rowsInserted, &window,
      [&logged](const QModelIndex&, int first, int last) { logged += last - first + 1; });

  QTextStream out(stdout);
  out << "Recording from the simulated RQ-G7 at " << framesPerSecond << " frames/s for " << seconds
      << " s, " << sectionSeconds << "-second sections, raw file on\n";
  out.flush();

  const double memorySample = qMin(20.0, seconds);
  long residentAtSample = -1;
  long residentBefore = ResidentKiB();
  const qint64 framesStart = logger.FramesSent();
  const double cpuStart = ProcessCpu().Total();
  QElapsedTimer wall;
  wall.start();

  window.Command1_Click(0);
  // A loop of its own: quitting the application would close the window, and
  // closing it ends the program the way Exit does.
  QEventLoop recording;
  QTimer::singleShot(qint64(memorySample * 1000), Qt::PreciseTimer, &window,
                     [&] { residentAtSample = ResidentKiB(); });
  QTimer::singleShot(qint64(seconds * 1000), Qt::PreciseTimer, &recording, &QEventLoop::quit);
  recording.exec();

  const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
  const double cpu = ProcessCpu().Total() - cpuStart;
  const long residentAtEnd = ResidentKiB();
  const qint64 frames = logger.FramesSent() - framesStart;
  const bool stillRecording = recorder.StopFlag() == 0;
  window.Command1_Click(1);  // the review question is answered No

  QFile raw(QDir(folder.path()).filePath(QStringLiteral("TCFiles/TempRAW.txt")));
  qint64 rawLines = -1;
  if (raw.open(QIODevice::ReadOnly)) rawLines = raw.readAll().count("\r\n");

  out << QStringLiteral("wall %1 s, CPU %2 s: %3 % of one core per wall second\n")
             .arg(wallSeconds, 0, 'f', 2)
             .arg(cpu, 0, 'f', 3)
             .arg(100 * cpu / wallSeconds, 0, 'f', 2);
  out << QStringLiteral("frames sent %1 (%2/s), readings logged %3 (%4/s), raw file lines %5\n")
             .arg(frames)
             .arg(double(frames) / wallSeconds, 0, 'f', 2)
             .arg(logged)
             .arg(double(logged) / wallSeconds, 0, 'f', 2)
             .arg(rawLines);
  out << QStringLiteral("list rows %1, log %2 characters at the end (three sections at most)\n")
             .arg(window.List1->count())
             .arg(window.Text1->Text().size());
  out << QStringLiteral("resident memory: %1 KiB before Start, %2 KiB at %3 s, %4 KiB at %5 s\n")
             .arg(residentBefore)
             .arg(residentAtSample)
             .arg(memorySample, 0, 'f', 0)
             .arg(residentAtEnd)
             .arg(wallSeconds, 0, 'f', 0);
  out << QStringLiteral("boxes shown: %1 (the review question at Stop only)\n")
             .arg(prompts.messages);
  out.flush();
  return stillRecording && logged > 0 && rawLines == logged ? 0 : 1;
}
