// Whether a reading costs more as the list grows. The real window, shown,
// records from a port that always has the next RQ-G7 frame waiting, on a
// clock that moves on a sixth of a second per pass (the readings a recording
// logs a second), with 1,500-second sections: three sections hold 27,000
// rows. The passes run back to back (the 100 ms tick is stopped so that every
// pass is this benchmark's): read, log line, list row, review cursor, gauge
// and chart point, and the repaint that follows. The CPU time and the wall
// time per reading are measured over --readings passes near an empty list and
// again near a full one (--rows, filled by the same passes), and printed side
// by side. The raw file is off: its disk flush does not depend on the list.
//
//   bench_list_growth [--rows N] [--readings N] [--grab PNG]
//
// --grab saves a picture of the window after the last pass.
//
// The last line is "per reading: <µs> µs CPU near <n> rows, <µs> µs CPU near
// <n> rows ..." for scripts/bench.sh.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "acquisition/serial_port.h"
#include "bench/bench_support.h"
#include "tests/support/manual_clock.h"
#include "window/main_window.h"

namespace {
// A line that never makes a read wait: every read finds one whole frame
// (each with a reading of its own) between two delimiters.
class FramePort : public SerialPort {
 public:
  void Close() override { open_ = false; }
  bool Open(int, const QString&) override { return open_ = true; }
  bool IsOpen() const override { return open_; }
  QByteArray ReadAvailable() override {
    if (!open_) return {};
    const int step = int(frames_++ % 700);
    return "\r\n" + QByteArray::number(11.0 + 0.01 * step, 'f', 2) + "\r\n";
  }
  bool LineLost() const override { return false; }
  QString DeviceName() const override { return QStringLiteral("frames"); }
  QString ErrorText() const override { return {}; }
  bool AccessDenied() const override { return false; }

 private:
  bool open_ = false;
  qint64 frames_ = 0;
};

struct Block {
  int rowsBefore = 0;
  int readings = 0;
  double cpuMicroseconds = 0;   // per reading
  double wallMicroseconds = 0;  // per reading
};

constexpr double kSecondsPerReading = 1.0 / 6.0;
}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const BenchArguments arguments(
      {QStringLiteral("--rows"), QStringLiteral("--readings"), QStringLiteral("--grab")},
      "bench_list_growth [--rows N] [--readings N] [--grab PNG]");
  const int fullRows = int(arguments.Number(QStringLiteral("--rows"), 26500, 1000, 26900));
  const int readings = int(arguments.Number(QStringLiteral("--readings"), 600, 10, 5000));
  const QString grabPath = arguments.Text(QStringLiteral("--grab"));

  QTemporaryDir folder;
  BenchPrompts prompts;
  ManualClock clock;
  NoLauncher launcher;
  FramePort port;
  MainWindow live(Services{&prompts, &clock, &launcher, &port, folder.path()});
  live.StartUp();
  AppState& st = live.state();
  st.loggerModel = kLoggerRQG7;
  st.fuelType = 0;
  st.fuelFactors[0] = 1.0;
  st.comPorts[0] = 1;
  st.stripChartSeconds = 1500;
  st.recordToFile = 0;
  live.show();
  QApplication::processEvents();

  live.Command1_Click(0);
  if (live.recorder().StopFlag() != 0) {
    std::fprintf(stderr, "the recording did not start\n");
    return 1;
  }
  if (QTimer* tick = live.findChild<QTimer*>(QStringLiteral("Timer1"))) tick->stop();

  auto pass = [&] {
    clock.Advance(kSecondsPerReading);
    live.Timer1_Timer();
    // What the pass changed is painted and sent, as when it returns to the loop.
    QApplication::processEvents();
  };
  auto measure = [&] {
    Block block;
    block.rowsBefore = live.List1->count();
    const double cpuStart = ProcessCpu().Total();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < readings; ++i) pass();
    block.wallMicroseconds = double(wall.nsecsElapsed()) / 1e3 / readings;
    block.cpuMicroseconds = (ProcessCpu().Total() - cpuStart) * 1e6 / readings;
    block.readings = live.List1->count() - block.rowsBefore;
    return block;
  };

  QTextStream out(stdout);
  out << "Passes back to back, window shown, RQ-G7 frames always waiting, 1500-s sections, "
      << readings << " readings per block\n";
  out.flush();

  pass();  // the first row, so the empty list's one-time work is not counted
  const Block nearEmpty = measure();
  QElapsedTimer filling;
  filling.start();
  while (live.List1->count() < fullRows - readings && live.recorder().StopFlag() == 0) pass();
  out << QStringLiteral("filled to %1 rows in %2 s\n")
             .arg(live.List1->count())
             .arg(double(filling.elapsed()) / 1e3, 0, 'f', 1);
  const Block nearFull = measure();
  const int rowsAtEnd = live.List1->count();

  if (!grabPath.isEmpty() && !live.grab().save(grabPath))
    std::fprintf(stderr, "could not save %s\n", qPrintable(grabPath));
  live.Command1_Click(1);

  for (const Block& block : {nearEmpty, nearFull})
    out << QStringLiteral("from %1 rows: %2 readings, %3 us CPU and %4 us wall per reading\n")
               .arg(block.rowsBefore)
               .arg(block.readings)
               .arg(block.cpuMicroseconds, 0, 'f', 1)
               .arg(block.wallMicroseconds, 0, 'f', 1);
  out << QStringLiteral("per reading: %1 us CPU near %2 rows, %3 us CPU near %4 rows (ratio %5)\n")
             .arg(nearEmpty.cpuMicroseconds, 0, 'f', 1)
             .arg(nearEmpty.rowsBefore)
             .arg(nearFull.cpuMicroseconds, 0, 'f', 1)
             .arg(nearFull.rowsBefore)
             .arg(nearFull.cpuMicroseconds / nearEmpty.cpuMicroseconds, 0, 'f', 2);
  out.flush();
  // Every pass must have logged its reading, or the figures are not per reading.
  const bool allLogged = nearEmpty.readings == readings && nearFull.readings == readings &&
                         rowsAtEnd == nearFull.rowsBefore + readings;
  if (!allLogged) std::fprintf(stderr, "a pass logged no row\n");
  return allLogged ? 0 : 1;
}
