/*
 * Carries out the command-line actions that need no window: a recording on the event loop,
 * recovery of an interrupted recording, and an export or report of a data file. Each returns the
 * process exit code. The recording wires its prompts, port, live view and stop signals, then lets
 * its Finished signal end the event loop.
 */
#include "app/headless_main.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>

#include "acquisition/qt_serial_port.h"
#include "app/headless_recording.h"
#include "app/live_view_option.h"
#include "app/stop_signals.h"
#include "base/console_prompts.h"
#include "base/fuel_settings.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "base/system_clock.h"
#include "files/engine_beside.h"
#include "files/exchange_command.h"
#include "files/recover_command.h"

int RunRecording(const CommandLineRequest& request, const ProgramFolders& folders) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  // The request's recording options are kept, but the folders and device always come from the
  // program's folders and the request. An engine source given with the request wins; otherwise it
  // is read from the program's own settings file.
  HeadlessOptions options = request.recording;
  options.settingsFolder = folders.settings;
  options.workFolder = folders.work;
  options.documentsFolder = folders.documents;
  options.portDevice = request.recordDevice;
  if (!options.engineSource) options.engineSource = ReadEngineSource(OwnSettingsPath(folders));
#ifdef SIGPIPE
  // `--record | tee last.txt` stopped by Ctrl+C: tee ends first, and the next
  // line printed must fail as a write, not end the recording unsaved.
  std::signal(SIGPIPE, SIG_IGN);
#endif

  ConsolePrompts prompts(err);
  SystemClock clock;
  QtSerialPort port(folders.work);
  if (!request.recordDevice.isEmpty()) port.SetDevicePath(request.recordDevice);
  HeadlessRecording recording(options, &port, prompts, clock, out);
  // After the recording's own printing is wired, so a line is on standard
  // output before a browser sees it.
  std::optional<LiveViewAddress> serve;
  QString serveError;
  // The error text is not printed here, because main has already checked the same option and
  // stopped on a bad value.
  ReadServeOption(request, serve, serveError);
  std::unique_ptr<HeadlessLiveView> liveView;
  if (serve) {
    liveView = std::make_unique<HeadlessLiveView>(*serve, recording, err);
    // This runs directly on Finished, ahead of the queued exit below, so the live view tells its
    // clients the recording has ended before the event loop stops.
    QObject::connect(&recording, &HeadlessRecording::Finished, QCoreApplication::instance(),
                     [&liveView] { liveView->Finish(); });
  }
  StopSignals stopSignals;
  QObject::connect(&stopSignals, &StopSignals::StopAsked, &recording, &HeadlessRecording::Stop);
  // Start can call Finish synchronously, for example when the model switch fails or the logger is
  // lost at once. An exit asked before exec runs does nothing, so the exit is queued until the
  // loop is running.
  QObject::connect(&recording, &HeadlessRecording::Finished, QCoreApplication::instance(),
                   &QCoreApplication::exit, Qt::QueuedConnection);
  recording.Start();
  return QCoreApplication::exec();
}

int RunRecovery(const CommandLineRequest& request, const ProgramFolders& folders) {
  const RecoverOutcome outcome = RecoverInterrupted(
      folders.work, JoinPath(folders.documents, kAFDataFolder), request.recording.saveFile);
  // On success the path of the written data file goes to standard output; otherwise the outcome's
  // message goes to standard error.
  if (outcome.exitCode == 0)
    std::fputs(qPrintable(outcome.written + u'\n'), stdout);
  else
    std::fputs(qPrintable(outcome.message + u'\n'), stderr);
  return outcome.exitCode;
}

int RunConversion(const CommandLineRequest& request) {
  const QString program = kDefaultTitle;
  CommandOutcome outcome;
  // Without an output file the result goes beside the data file: "pdf" for a report, "table.csv"
  // for the mixture table, and the exchange format's own extension otherwise.
  if (request.action == CommandLineRequest::Action::Report) {
    const QString output = request.outputFile.isEmpty()
                               ? OutputPathFor(request.dataFile, QStringLiteral("pdf"))
                               : request.outputFile;
    outcome = ReportDataFile(request.dataFile, output, program);
  } else if (request.exportFormat == kMixtureTableFormat) {
    const QString output = request.outputFile.isEmpty()
                               ? OutputPathFor(request.dataFile, QStringLiteral("table.csv"))
                               : request.outputFile;
    outcome = ExportMixtureTable(request.dataFile, output);
  } else {
    // A format name that ExchangeFormatNamed does not know falls back to CSV.
    const ExchangeFormat format =
        ExchangeFormatNamed(request.exportFormat).value_or(ExchangeFormat::Csv);
    const QString output = request.outputFile.isEmpty()
                               ? OutputPathFor(request.dataFile, ExchangeExtension(format))
                               : request.outputFile;
    outcome = ExportDataFile(format, request.dataFile, output, program);
  }
  // Any message is printed, whether or not the exit code says failure.
  if (!outcome.message.isEmpty()) std::fputs(qPrintable(outcome.message + u'\n'), stderr);
  return outcome.exitCode;
}
