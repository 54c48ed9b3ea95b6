// What the live view costs the recording: readings are published at the
// loggers' 12 a second to clients in another process on the loopback, and
// the benchmark measures how long each takes from the publishing call to the
// client's socket, the CPU the server adds to the program's process (against
// the same timer publishing to no server), and how long a publishing call
// and the timer's ticks are held up with many clients.
//
//   bench_live_view [--seconds S] [--phases 1,20,40]
//                                         the benchmark: S (20) seconds per phase,
//                                         one phase per number of clients

//   bench_live_view --clients N --port P  the clients' process it starts
//
// A last phase records from the simulator with the real program
// (--record --serve, beside this benchmark's folder) while 40 clients
// watch, and compares its raw file with what it printed.
//
// The figures are printed one per line: "latency median ...", "CPU with N
// clients ...", "publishing with N clients ...".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/numeric.h"
#include "bench/bench_support.h"
#include "display/live_view_server.h"
#include "sim/logger_sim.h"

namespace {

constexpr double kReadingsPerSecond = 12;

// Nanoseconds of the monotonic clock, which both processes share.
qint64 NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reading k of a run: its own tenth, so every message names its reading.
double TimeOf(int k) { return (k + 1) / 10.0; }
QString TextOf(int k) {
  return FormatByPicture(LoggerSimulator::AirFuelRatio(k / kReadingsPerSecond, 3),
                         QStringLiteral("##.00"));
}

// Runs the event loop until `done` or the deadline, looking every few milliseconds.
template <typename Done>
bool WaitUntil(Done done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > milliseconds) loop.quit();
  });
  look.start();
  if (!done()) loop.exec();
  return done();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1)));
  return values[index];
}

// The clients' side: N streams, each message stamped as it arrives; when all
// have heard the closing "stopped", one line per reading message goes out:
// "client time nanoseconds". With `lastSeconds` above 0 they give up
// waiting after that long, so a program that has ended without a word does
// not leave them waiting.
int RunClients(int count, quint16 port, double lastSeconds) {
  std::vector<std::unique_ptr<QWebSocket>> clients;
  QByteArray records;
  int finished = 0;
  std::vector<bool> done(size_t(count), false);
  const auto finish = [&](int c) {
    if (done[size_t(c)]) return;
    done[size_t(c)] = true;
    if (++finished == count) QCoreApplication::quit();
  };
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(port));
  for (int c = 0; c < count; ++c) {
    clients.push_back(std::make_unique<QWebSocket>());
    QWebSocket* socket = clients.back().get();
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [&, c](const QString& m) {
      const qint64 now = NowNs();
      const QJsonObject message = QJsonDocument::fromJson(m.toUtf8()).object();
      if (message.contains(QStringLiteral("time"))) {
        records += QByteArray::number(c) + ' ' +
                   QByteArray::number(message.value(QStringLiteral("time")).toDouble(), 'f', 1) +
                   ' ' + QByteArray::number(now) + '\n';
      } else if (!message.contains(QStringLiteral("history")) &&
                 message.value(QStringLiteral("state")).toString() == QStringLiteral("stopped")) {
        finish(c);
      }
    });

    socket->open(url);
  }
  if (lastSeconds > 0) QTimer::singleShot(int(lastSeconds * 1000), &QCoreApplication::quit);
  QCoreApplication::exec();
  std::fwrite(records.constData(), 1, size_t(records.size()), stdout);
  return 0;
}

struct Phase {
  int clients = 0;
  double cpuPercent = 0;
  std::vector<double> latenciesMs;
  qint64 expected = 0;
  std::vector<double> publishUs;
  double worstLateMs = 0;
  bool ok = true;
};

// Publishes for `seconds` at 12 a second; with no server the timer only
// makes each reading's text, which is what the recording does anyway.
Phase RunPhase(LiveViewServer* server, int clients, double seconds, const QString& self) {
  Phase phase;
  phase.clients = clients;
  QProcess process;
  if (server && clients > 0) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(self, {QStringLiteral("--clients"), QString::number(clients),
                         QStringLiteral("--port"), QString::number(server->Port())});
    if (!WaitUntil([&] { return server->ClientCount() >= clients; }, 30000)) {
      std::fprintf(stderr, "only %d of %d clients connected\n", server->ClientCount(), clients);
      phase.ok = false;
      return phase;
    }
  }
  const int total = int(seconds * kReadingsPerSecond);
  std::vector<qint64> publishedAt(size_t(total), 0);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(int(1000 / kReadingsPerSecond));
  int k = 0;
  QElapsedTimer clock;
  QEventLoop loop;
  qint64 previousTickNs = 0;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    // How much later than its interval this tick came after the last one.
    const qint64 tickNs = clock.nsecsElapsed();
    const double lateMs = double(tickNs - previousTickNs) / 1e6 - timer.interval();
    previousTickNs = tickNs;
    phase.worstLateMs = std::max(phase.worstLateMs, lateMs);
    const QString text = TextOf(k);
    if (server) {
      const qint64 before = NowNs();
      server->PublishReading(TimeOf(k), text);
      publishedAt[size_t(k)] = before;
      phase.publishUs.push_back(double(NowNs() - before) / 1e3);
    }
    if (++k == total) loop.quit();
  });
  const CpuSeconds cpuBefore = ProcessCpu();
  clock.start();
  timer.start();
  loop.exec();
  timer.stop();
  const double wall = double(clock.nsecsElapsed()) / 1e9;
  phase.cpuPercent = 100 * (ProcessCpu().Total() - cpuBefore.Total()) / wall;

  if (server && clients > 0) {
    server->PublishState(LiveViewState::Stopped);
    WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    phase.expected = qint64(total) * clients;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> fields = line.split(' ');
      if (fields.size() != 3) continue;
      const int index = qRound(fields[1].toDouble() * 10) - 1;
      if (index < 0 || index >= total) continue;
      phase.latenciesMs.push_back(double(fields[2].toLongLong() - publishedAt[size_t(index)]) /
                                  1e6);
    }
    server->PublishState(LiveViewState::Recording);
  }
  return phase;
}

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// The real program records the simulator for `seconds` with `clients`
// watching: is every reading in the raw file, on time, and at every client?
bool RunProgramPhase(int clients, double seconds, const QString& self) {
  QTemporaryDir folder;
  const QDir dir(folder.path());
  const QString program = dir.filePath(QStringLiteral("AFDataLogger"));
  dir.mkpath(QStringLiteral("ports"));
  if (!QFile::copy(QFileInfo(self).absolutePath() + QStringLiteral("/../AFDataLogger"), program) ||
      !QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                   dir.filePath(QStringLiteral("AFConfig.qmr")))) {
    std::fprintf(stderr, "the program or its settings could not be copied\n");
    return false;
  }
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqM9;
  options.warmupSeconds = 0;
  options.linkPath = dir.filePath(QStringLiteral("ports/com1"));
  if (!sim.Start(options)) {
    std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.ErrorText()));
    return false;
  }
  QProcess recorder;
  recorder.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  recorder.setProcessEnvironment(env);
  recorder.start(program, {QStringLiteral("--record"), QStringLiteral("--serve"),
                           QStringLiteral("127.0.0.1:0"), QStringLiteral("--seconds"),
                           QString::number(seconds + 3)});
  QString err;
  quint16 port = 0;
  WaitUntil(
      [&] {
        err += QString::fromLocal8Bit(recorder.readAllStandardError());
        const qsizetype at = err.indexOf(QStringLiteral("Live view: http://127.0.0.1:"));
        if (at >= 0) port = quint16(err.mid(at + 28).section(u'/', 0, 0).toUInt());
        return port != 0 || recorder.state() == QProcess::NotRunning;
      },
      30000);
  if (port == 0) {
    std::fprintf(stderr, "the program did not serve: %s\n", qPrintable(err));
    return false;
  }
  QProcess watchers;
  watchers.start(self, {QStringLiteral("--clients"), QString::number(clients),
                        QStringLiteral("--port"), QString::number(port),
                        QStringLiteral("--last-seconds"), QString::number(seconds + 13)});
  WaitUntil([&] { return recorder.state() == QProcess::NotRunning; }, int(seconds + 60) * 1000);
  WaitUntil([&] { return watchers.state() == QProcess::NotRunning; }, 60000);
  const QStringList raw = FileLines(dir.filePath(QStringLiteral("TCFiles/TempRAW.txt")));
  QFile outFile(dir.filePath(QStringLiteral("out.txt")));
  const QStringList printed =
      outFile.open(QIODevice::ReadOnly)
          ? QString::fromLatin1(outFile.readAll()).split(u'\n', Qt::SkipEmptyParts)
          : QStringList();
  double largestStep = 0;
  for (qsizetype i = 1; i < raw.size(); ++i)
    largestStep = std::max(largestStep, raw[i].section(u' ', 0, 0).toDouble() -
                                            raw[i - 1].section(u' ', 0, 0).toDouble());
  // How many clients heard each reading, by its time in tenths.
  QHash<qint64, int> heard;
  for (const QByteArray& line : watchers.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() == 3) ++heard[qRound64(fields[1].toDouble() * 10)];
  }
  // Every line from the first one a client heard on must have reached them all.
  qint64 expected = 0, reachedAll = 0;
  bool joined = false;
  for (const QString& line : raw) {
    const qint64 tenths = qRound64(line.section(u' ', 0, 0).toDouble() * 10);
    joined = joined || heard.contains(tenths);
    if (!joined) continue;
    ++expected;
    if (heard.value(tenths) == clients) ++reachedAll;
  }
  const bool whole = !raw.isEmpty() && raw == printed && recorder.exitCode() == 0;
  std::printf(
      "recording with %d clients: %lld lines in the raw file over %.0f s, %s standard output; "
      "largest step between two lines %.1f s; %lld of %lld readings since the clients joined "
      "reached all %d\n",
      clients, static_cast<long long>(raw.size()), seconds + 3,
      whole ? "the same as" : "NOT the same as", largestStep, static_cast<long long>(reachedAll),
      static_cast<long long>(expected), clients);
  return whole && largestStep < 0.25 && expected > 0 && reachedAll == expected;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto option = [&](const QString& name, double fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toDouble() : fallback;
  };
  if (args.contains(QStringLiteral("--clients")))
    return RunClients(int(option(QStringLiteral("--clients"), 1)),
                      quint16(option(QStringLiteral("--port"), 0)),
                      option(QStringLiteral("--last-seconds"), 0));
  const double seconds = option(QStringLiteral("--seconds"), 20);

  const Phase baseline = RunPhase(nullptr, 0, seconds, args[0]);
  std::printf("baseline: the same timer without a server: %.3f %% of one core\n",
              baseline.cpuPercent);

  LiveViewServer server;
  if (!server.Start(LiveViewAddress{})) {
    std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.ErrorText()));
    return 1;
  }
  server.SetSettings(kFuelGasoline, kLoggerRQM9);
  server.PublishState(LiveViewState::Recording);
  bool ok = true;
  QList<int> phases;
  const qsizetype phasesAt = args.indexOf(QStringLiteral("--phases"));
  for (const QString& count :
       (phasesAt >= 0 && phasesAt + 1 < args.size() ? args[phasesAt + 1]
                                                    : QStringLiteral("1,20,40"))
           .split(u','))
    if (count.toInt() > 0) phases.append(count.toInt());
  for (const int clients : phases) {
    const Phase phase = RunPhase(&server, clients, seconds, args[0]);
    ok = ok && phase.ok;
    if (!phase.ok) continue;
    std::printf("CPU with %d clients: %.3f %% of one core, %.3f %% added by the server\n", clients,
                phase.cpuPercent, phase.cpuPercent - baseline.cpuPercent);
    std::printf(
        "latency median %.3f ms, worst %.3f ms with %d clients (%zu of %lld messages arrived)\n",
        Percentile(phase.latenciesMs, 0.5), Percentile(phase.latenciesMs, 1.0), clients,
        phase.latenciesMs.size(), static_cast<long long>(phase.expected));
    std::printf(
        "publishing with %d clients: a call takes %.1f us median, %.1f us worst; "
        "the 12/s timer was at worst %.2f ms late\n",
        clients, Percentile(phase.publishUs, 0.5), Percentile(phase.publishUs, 1.0),
        phase.worstLateMs);
    if (qint64(phase.latenciesMs.size()) != phase.expected) ok = false;
  }
  std::printf("dropped clients: %d\n", server.DroppedClients());
  server.Stop();
  if (!RunProgramPhase(40, seconds, args[0])) ok = false;
  return ok ? 0 : 1;
}
