#include <QApplication>

#include "acquisition/qt_serial_port.h"
#include "app/headless_main.h"
#include "app/main_window.h"
#include "app/qt_launcher.h"
#include "app/qt_prompts.h"
#include "app/system_clock.h"

int main(int argc, char* argv[]) {
  // Decided before any application object exists: a run without a window
  // must not need a display.
  if (WantsNoWindow(argc, argv)) return RunWithoutWindow(argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("AFDataLogger"));
  const QString programFolder = QCoreApplication::applicationDirPath();

  QtPrompts prompts;
  SystemClock clock;
  QtLauncher launcher;
  QtSerialPort port(programFolder);
  Services services{&prompts, &clock, &launcher, &port, programFolder};

  MainWindow window(services);
  prompts.SetParent(&window);
  QObject::connect(&window, &MainWindow::ProgramEnded, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.StartUp();
  window.show();
  return app.exec();
}
