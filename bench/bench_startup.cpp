// Start-up as a user meets it: from just before the main window is built to
// the moment its window is exposed. The real services (message boxes, clock, launcher, serial
// port) over a fresh program folder whose settings select the RQ-M9 on port 1.
// Each run is a process of its own, so every run pays the cold costs (fonts,
// styles, pictures) that a user's start-up pays.
//
//   bench_startup [--repeat N] [--shown]
//
// --shown starts on the display in DISPLAY (offscreen platform by default).
// The last line is "startup median <ms> ms ..." for scripts/bench.sh.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "acquisition/qt_serial_port.h"
#include "base/qt_launcher.h"
#include "base/qt_prompts.h"
#include "base/system_clock.h"
#include "window/main_window.h"

namespace {

// RQ-M9 on port 1, raw file on, 15-second chart sections.
const QByteArray kSettings(
    " 15 \r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n\r\n\r\n 100 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n");

// Ends `loop` when the watched window is first exposed on the screen.
class ExposeWatcher : public QObject {
 public:
  ExposeWatcher(QWindow* window, QEventLoop* loop) : window_(window), loop_(loop) {}
  bool exposed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && !exposed) {
      exposed = true;
      loop_->quit();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWindow* window_;
  QEventLoop* loop_;
};

// One start-up in this process; prints "run <window ms> <application ms>".
int OneStartUp(int argc, char* argv[]) {
  QElapsedTimer applicationTimer;
  applicationTimer.start();
  QApplication app(argc, argv);
  const double applicationMs = applicationTimer.nsecsElapsed() / 1e6;

  QTemporaryDir folder;
  for (const char* sub : {"AFFiles", "TCFiles", "Text", "ports"}) QDir(folder.path()).mkpath(sub);
  QFile settings(QDir(folder.path()).filePath(QStringLiteral("AFConfig.qmr")));
  if (!settings.open(QIODevice::WriteOnly) || settings.write(kSettings) != kSettings.size())
    return 1;
  settings.close();

  QtPrompts prompts;
  SystemClock clock;
  QtLauncher launcher;
  QtSerialPort port(folder.path());

  QElapsedTimer timer;
  timer.start();
  MainWindow window(Services{&prompts, &clock, &launcher, &port, folder.path()});
  prompts.SetParent(&window);
  QEventLoop shown;
  ExposeWatcher watcher(window.windowHandle(), &shown);
  window.windowHandle()->installEventFilter(&watcher);
  window.StartUp();
  window.show();
  if (!watcher.exposed) shown.exec();
  const double windowMs = timer.nsecsElapsed() / 1e6;

  std::printf("run %.1f %.1f %s\n", windowMs, applicationMs,
              qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
  // The window goes without the exit procedure: nothing to save, nothing to ask.
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  int repeat = 5;
  bool shown = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--child") {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      return OneStartUp(argc, argv);
    }
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = QByteArray(argv[++i]).toInt();
    } else if (arg == "--shown") {
      shown = true;
    } else {
      std::fprintf(stderr, "usage: bench_startup [--repeat N] [--shown]\n");
      return 2;
    }
  }
  if (repeat < 1) repeat = 1;

  QCoreApplication app(argc, argv);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!shown && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QList<double> windowMs;
  QString platform;
  for (int run = 1; run <= repeat; ++run) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
      std::fprintf(stderr, "run %d failed: %s\n", run, qPrintable(child.errorString()));
      return 1;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 4 || fields[0] != "run") {
      std::fprintf(stderr, "run %d printed no result\n", run);
      return 1;
    }
    windowMs << fields[1].toDouble();
    platform = QString::fromLatin1(fields[3]);
    std::printf("run %d: window shown after %7.1f ms (QApplication before it: %5.1f ms)\n", run,
                fields[1].toDouble(), fields[2].toDouble());
  }
  QList<double> sorted = windowMs;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.size() % 2 == 1
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  std::printf("startup median %.1f ms, worst %.1f ms over %d runs (%s platform)\n", median,
              sorted.last(), repeat, qPrintable(platform));
  return 0;
}
