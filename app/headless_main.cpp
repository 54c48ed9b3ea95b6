#include "app/headless_main.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "acquisition/headless_recording.h"
#include "acquisition/qt_serial_port.h"
#include "app/console_prompts.h"
#include "app/stop_signals.h"
#include "app/system_clock.h"

int RunRecording(const CommandLineRequest& request, const ProgramFolders& folders) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  HeadlessOptions options = request.recording;
  options.settingsFolder = folders.settings;
  options.workFolder = folders.work;

  ConsolePrompts prompts(err);
  SystemClock clock;
  QtSerialPort port(folders.work);
  if (!request.recordDevice.isEmpty()) port.SetDevicePath(request.recordDevice);
  HeadlessRecording recording(options, &port, prompts, clock, out);
  StopSignals stopSignals;
  QObject::connect(&stopSignals, &StopSignals::StopAsked, &recording, &HeadlessRecording::Stop);
  QObject::connect(&recording, &HeadlessRecording::Finished, QCoreApplication::instance(),
                   &QCoreApplication::exit, Qt::QueuedConnection);
  recording.Start();
  return QCoreApplication::exec();
}
