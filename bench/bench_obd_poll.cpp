// What polling the OBD-II adapter costs: the simulated ELM327 (afsim --obd, a
// process of its own, so its work is not counted here) answers on its
// pseudo-terminal, and the adapter's dialogue polls it for 20 seconds (or
// --seconds N) as fast as it answers, up to its ten rounds a second. Reports the rounds and
// requests per second and the CPU time of this process per wall-clock second.
//
//   bench_obd_poll [--seconds N] [--answer-ms MS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "acquisition/obd_adapter.h"
#include "acquisition/qt_obd_port.h"
#include "base/system_clock.h"
#include "bench/bench_support.h"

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
  QCoreApplication app(argc, argv);
  const BenchArguments arguments({QStringLiteral("--seconds"), QStringLiteral("--answer-ms")},
                                 "bench_obd_poll [--seconds N] [--answer-ms MS]");
  const double seconds = arguments.Number(QStringLiteral("--seconds"), 20, 1, 3600);
  const double answerMs = arguments.Number(QStringLiteral("--answer-ms"), 25, 0, 10000);

  QProcess afsim;
  afsim.start(
      QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/afsim"),
      {QStringLiteral("--obd"), QStringLiteral("--obd-answer-ms"), QString::number(answerMs),
       QStringLiteral("--duration"), QString::number(seconds + 60)});
  if (!afsim.waitForStarted() ||
      !RunUntil([&] { return afsim.peek(4096).count('\n') >= 2; }, 10000)) {
    std::fprintf(stderr, "afsim did not start\n");
    return 1;
  }
  afsim.readLine();  // the logger's device, not needed here
  const QString device = QString::fromLocal8Bit(afsim.readLine().trimmed());

  SystemClock clock;
  QtObdPort port;
  ObdAdapter adapter(&port, clock);
  adapter.Start(device);
  if (!RunUntil([&] { return adapter.Rounds() >= 5; }, 30000)) {
    std::fprintf(stderr, "the adapter did not start polling (state %d)\n",
                 int(adapter.CurrentState()));
    return 1;
  }

  const qint64 rounds = adapter.Rounds();
  const qint64 requests = adapter.RequestsAnswered();
  const CpuSeconds before = ProcessCpu();
  QElapsedTimer wall;
  wall.start();
  {
    // One wait for the whole stretch, so only the adapter wakes the process.
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
  }
  const double elapsed = wall.elapsed() / 1000.0;
  const CpuSeconds after = ProcessCpu();

  std::printf(
      "OBD-II polling: %.2f %% of one core, %.1f rounds/s, %.1f requests/s "
      "(%.0f s, the car answering in %.0f ms, %s)\n",
      100 * (after.Total() - before.Total()) / elapsed, (adapter.Rounds() - rounds) / elapsed,
      (adapter.RequestsAnswered() - requests) / elapsed, elapsed, answerMs,
      adapter.UsesMultiPidRequests() ? "several PIDs per request" : "one PID per request");
  adapter.Stop();
  afsim.terminate();
  afsim.waitForFinished();
  return 0;
}
