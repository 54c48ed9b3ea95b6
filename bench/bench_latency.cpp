// How long a reading takes from the line to the list: the simulated logger,
// on a thread of its own, stays silent by itself while the benchmark writes
// exact frames into the line at 12 frames a second, each with a value of its
// own; a real recording runs in the real main window (real clock, real port,
// 100 ms timer). Each frame's last byte is stamped as it goes out, each new
// row of the list as it is inserted; rows are matched to frames by their
// reading. A read drops the text before the first delimiter it sees (a frame
// already waiting when it begins), so not every frame makes a row; the
// figures are over the first 200 that did, and the frames sent are counted.
//
//   bench_latency [--frames N] [--fps F] [--model g7|m9]
//
// The last line is "latency median <ms> ms, worst <ms> ms ..." for scripts/bench.sh.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "acquisition/qt_serial_port.h"
#include "acquisition/recorder.h"
#include "base/launcher.h"
#include "base/numeric.h"
#include "base/prompts.h"
#include "base/system_clock.h"
#include "bench/bench_support.h"
#include "sim/logger_sim.h"
#include "window/main_window.h"

namespace {
// Frame `index` of the run and the reading the window shows for it. Every
// frame's reading differs from every other's: A/F 10.00, 10.01, ... for the
// RQ-G7; for the RQ-M9 lambda in steps of 0.001, which at 14.7 per lambda
// lands on readings 0.0147 apart, so none share a "##.00" text either.
constexpr int kFrameLimit = 1000;

struct Frame {
  QByteArray bytes;
  QString reading;
};

Frame FrameFor(qint16 model, int index) {
  if (model == kLoggerRQM9) {
    const double lambda = 0.700 + 0.001 * index;
    const QByteArray text = QByteArray::number(lambda, 'f', 3);
    return {text + '\r', FormatByPicture(NumericValue(QString::fromLatin1(text)) * 14.7,
                                         QStringLiteral("##.00"))};
  }
  const QByteArray text = QByteArray::number(10.0 + 0.01 * index, 'f', 2);
  return {text + "\r\n", QString::fromLatin1(text)};
}

// When each frame's last byte went out, by its reading; written by the
// logger's thread, read by the window's.
struct FrameLog {
  FrameLog() { clock.start(); }
  void Add(const QString& reading) {
    const qint64 now = clock.nsecsElapsed();
    const QMutexLocker lock(&mutex);
    sentAt.insert(reading, now);
  }
  std::optional<qint64> SentAt(const QString& reading) {
    const QMutexLocker lock(&mutex);
    const auto found = sentAt.constFind(reading);
    if (found == sentAt.constEnd()) return std::nullopt;
    return *found;
  }
  int Count() {
    const QMutexLocker lock(&mutex);
    return int(sentAt.size());
  }
  QElapsedTimer clock;
  QMutex mutex;
  QHash<QString, qint64> sentAt;
};

// The logger on a thread of its own, as the real one is a device of its own:
// its frames go out on time however busy the window's thread is. The
// simulator stays silent by itself; a precise timer writes the frames.
class LoggerThread : public QThread {
 public:
  LoggerThread(qint16 model, double framesPerSecond, const QString& link, FrameLog* log)
      : model_(model), framesPerSecond_(framesPerSecond), link_(link), log_(log) {}
  bool WaitUntilPlugged() {
    ready_.acquire();
    return error.isEmpty();
  }
  QString error;

 protected:
  void run() override {
    LoggerSimulator logger;
    LoggerSimulator::Options options;
    options.model = model_;
    options.mode = LoggerSimulator::Mode::Silence;
    options.linkPath = link_;
    if (!logger.Start(options)) error = logger.ErrorText();
    ready_.release();
    if (!error.isEmpty()) return;

    int index = 0;
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    pacer.setInterval(qMax(1, qRound(1000.0 / framesPerSecond_)));
    QObject::connect(&pacer, &QTimer::timeout, [&] {
      const Frame frame = FrameFor(model_, index);
      // Noted before it goes out: the window's thread may read the frame and
      // log its row before this thread runs again.
      if (index < kFrameLimit) log_->Add(frame.reading);
      if (index >= kFrameLimit || !logger.WriteRaw(frame.bytes)) {
        std::fprintf(stderr, "the logger stops at frame %d\n", index);
        exit();
        return;
      }
      ++index;
    });
    pacer.start();
    exec();
    logger.Stop();
  }

 private:
  qint16 model_;
  double framesPerSecond_;
  QString link_;
  FrameLog* log_;
  QSemaphore ready_;
};

double Percentile(QList<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const qsizetype index = qsizetype(fraction * double(values.size() - 1) + 0.5);
  return values[qBound<qsizetype>(0, index, values.size() - 1)];
}
}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const BenchArguments arguments(
      {QStringLiteral("--frames"), QStringLiteral("--fps"), QStringLiteral("--model")},
      "bench_latency [--frames N] [--fps F] [--model g7|m9]");
  // The values stay unique for 1000 frames (the RQ-M9's lambda up to 1.7).
  const int wanted = int(arguments.Number(QStringLiteral("--frames"), 200, 1, 300));
  const double framesPerSecond = arguments.Number(QStringLiteral("--fps"), 12, 0.1, 1000);
  const qint16 model =
      arguments.Choice(QStringLiteral("--model"), QStringLiteral("g7"), {"g7", "m9"}) == "g7"
          ? kLoggerRQG7
          : kLoggerRQM9;

  QTemporaryDir folder;
  BenchPrompts prompts;
  SystemClock clock;
  NoLauncher launcher;
  QtSerialPort port(folder.path());
  FrameLog sent;
  LoggerThread logger(model, framesPerSecond,
                      QDir(folder.path()).filePath(QStringLiteral("ports/com1")), &sent);
  logger.start();
  if (!logger.WaitUntilPlugged()) {
    std::fprintf(stderr, "simulator: %s\n", qPrintable(logger.error));
    return 1;
  }

  MainWindow window(Services{&prompts, &clock, &launcher, &port, folder.path()});
  window.StartUp();
  AppState& st = window.state();
  const Recorder& recorder = window.recorder();
  st.loggerModel = model;
  st.fuelType = 0;
  st.comPorts[0] = 1;
  st.recordToFile = 0;
  st.stripChartSeconds = 15;
  window.show();

  QList<double> latenciesMs;
  int unmatchedRows = 0;
  QEventLoop done;
  QObject::connect(&logger, &QThread::finished, &done, &QEventLoop::quit);
  QObject::connect(
      window.List1->model(), &QAbstractItemModel::rowsInserted, &window,
      [&](const QModelIndex&, int first, int last) {
        const qint64 now = sent.clock.nsecsElapsed();
        for (int row = first; row <= last; ++row) {
          const QString text = window.List1->model()->index(row, 0).data().toString().section(
              QStringLiteral("   "), 1);
          const std::optional<qint64> at = sent.SentAt(text);
          if (!at) {
            ++unmatchedRows;
            std::fprintf(stderr, "row without a frame: %s\n",
                         qPrintable(window.List1->model()->index(row, 0).data().toString()));
            continue;
          }
          latenciesMs << double(now - *at) / 1e6;
          if (latenciesMs.size() >= wanted) done.quit();
        }
      });

  std::printf(
      "frame-to-row latency: %s frames written at %g/s into a silent simulated "
      "logger, real recording in the real window (%s)\n",
      model == kLoggerRQM9 ? "RQ-M9" : "RQ-G7", framesPerSecond,
      qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
  // Start waits in its first read for a frame, which the logger sends meanwhile.
  window.Command1_Click(0);
  if (latenciesMs.size() < wanted && recorder.StopFlag() == 0 && logger.isRunning()) done.exec();
  const bool recording = recorder.StopFlag() == 0;
  window.Command1_Click(1);
  logger.quit();
  logger.wait();
  const int framesSent = sent.Count();

  if (latenciesMs.size() < wanted) {
    std::fprintf(stderr, "only %lld rows matched of %d wanted (%d frames sent, recording %s)\n",
                 static_cast<long long>(latenciesMs.size()), wanted, framesSent,
                 recording ? "running" : "stopped");
    return 1;
  }
  const double median = Percentile(latenciesMs, 0.5);
  const double worst = *std::max_element(latenciesMs.begin(), latenciesMs.end());
  std::printf("frames sent %d, rows matched %lld, rows without a frame %d, boxes %d\n", framesSent,
              static_cast<long long>(latenciesMs.size()), unmatchedRows, prompts.messages);
  std::printf("best %.1f ms, 90th percentile %.1f ms\n",
              *std::min_element(latenciesMs.begin(), latenciesMs.end()),
              Percentile(latenciesMs, 0.9));
  std::printf("latency median %.1f ms, worst %.1f ms over %lld frames\n", median, worst,
              static_cast<long long>(latenciesMs.size()));
  return unmatchedRows == 0 && prompts.messages == 0 ? 0 : 1;
}
