#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#include "acquisition/qt_serial_port.h"
#include "app/command_line.h"
#include "app/headless_main.h"
#include "app/live_view_option.h"
#include "base/program_folders.h"
#include "base/qt_launcher.h"
#include "base/qt_prompts.h"
#include "base/system_clock.h"
#include "base/window_pixels.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral(AFLOG_APP_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(AFLOG_VERSION));
  // The command line decides which application object to make: the window's
  // aborts the program where there is no display, and nothing but the window
  // needs one, not even a slip on the command line.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLineRequest asked = ParseCommandLine(arguments, QDir::currentPath());
  std::optional<LiveViewAddress> serve;
  QString serveError;
  if ((asked.action == CommandLineRequest::Action::Run ||
       asked.action == CommandLineRequest::Action::Record) &&
      !ReadServeOption(asked, serve, serveError)) {
    std::fputs(qPrintable(serveError + u'\n'), stderr);
    return 1;
  }
  const ApplicationKind kind = ApplicationKindFor(asked, WindowSystemNamed(arguments));
  // The report draws text, which needs fonts, but never a screen.
  if (kind == ApplicationKind::OffscreenGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> app;
  {
    // Read once, when the application connects to the display.
    const PixelsOverSocket pixels;
    if (kind == ApplicationKind::Console)
      app = std::make_unique<QCoreApplication>(argc, argv);
    else
      app = std::make_unique<QApplication>(argc, argv);
  }
  // Read again as the application has it: the window system's own options
  // (-platform, -style) are taken out by now.
  const CommandLineRequest request = ParseCommandLine(app->arguments(), QDir::currentPath());
  if (request.action == CommandLineRequest::Action::ShowText ||
      request.action == CommandLineRequest::Action::Fail) {
    const bool failed = request.action == CommandLineRequest::Action::Fail;
    std::fputs(qPrintable(request.text + (failed ? QStringLiteral("\n") : QString())),
               failed ? stderr : stdout);
    return failed ? request.exitCode : 0;
  }
  if (request.action == CommandLineRequest::Action::Export ||
      request.action == CommandLineRequest::Action::Report)
    return RunConversion(request);
  const ProgramFolders folders = ProgramFoldersFor(QCoreApplication::applicationDirPath(),
                                                   QCoreApplication::applicationName());
  if (request.action == CommandLineRequest::Action::Record) return RunRecording(request, folders);
  if (request.action == CommandLineRequest::Action::Recover) return RunRecovery(request, folders);
  QGuiApplication::setDesktopFileName(QStringLiteral(AFLOG_APP_ID));
  QtPrompts prompts;
  SystemClock clock;
  QtLauncher launcher;
  QtSerialPort port(folders.work);
  Services services{&prompts, &clock, &launcher, &port, folders};

  MainWindow window(services);
  prompts.SetParent(&window);
  QObject::connect(&window, &MainWindow::ProgramEnded, app.get(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.StartUp();
  if (const QString line = window.StartLiveView(serve); !line.isEmpty())
    std::fputs(qPrintable(line + u'\n'), stderr);
  window.show();
  // Before anything else, a recording a dead program left is offered back.
  QMetaObject::invokeMethod(
      &window, [&window] { window.OfferInterruptedRecording(); }, Qt::QueuedConnection);
  // Once the window is up, as if the user had chosen the file in File > Open.
  if (!request.fileToOpen.isEmpty())
    QMetaObject::invokeMethod(
        &window, [&window, &request] { window.OpenDataFile(request.fileToOpen); },
        Qt::QueuedConnection);
  return app->exec();
}
