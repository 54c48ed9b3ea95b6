#include "app/headless_main.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "acquisition/headless_recording.h"
#include "acquisition/qt_serial_port.h"
#include "app/console_prompts.h"
#include "app/record_options.h"
#include "app/stop_signals.h"
#include "app/system_clock.h"

namespace {
constexpr int kExitUsage = 2;
}

bool WantsNoWindow(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--record" || arg == "--help" || arg == "-h" || arg == "--help-all" ||
        arg == "--version" || arg == "-v")
      return true;
  }
  return false;
}

int RunWithoutWindow(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("AFDataLogger"));
  QCoreApplication::setApplicationVersion(QStringLiteral(AFLOG_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Records the air/fuel ratio a wideband logger sends over a serial port.\n"
      "Without options it opens the window; with --record it records without one, printing "
      "each reading line to standard output."));
  parser.addHelpOption();
  parser.addVersionOption();
  const RecordOptionNames names;
  names.AddTo(parser);
  parser.process(app);  // --help, --version and unknown options end here

  QTextStream out(stdout);
  QTextStream err(stderr);
  HeadlessOptions options;
  options.programFolder = QCoreApplication::applicationDirPath();
  QString device;
  QString error;
  if (!ReadRecordOptions(parser, names, options, device, error)) {
    err << error << Qt::endl;
    return kExitUsage;
  }

  ConsolePrompts prompts(err);
  SystemClock clock;
  QtSerialPort port(options.programFolder);
  if (!device.isEmpty()) port.SetDevicePath(device);
  HeadlessRecording recording(options, &port, prompts, clock, out);
  StopSignals stopSignals;
  QObject::connect(&stopSignals, &StopSignals::StopAsked, &recording, &HeadlessRecording::Stop);
  QObject::connect(&recording, &HeadlessRecording::Finished, &app, &QCoreApplication::exit,
                   Qt::QueuedConnection);
  recording.Start();
  return app.exec();
}
