/*
 * Turns the program's argument list into one CommandLineRequest. ParseCommandLine declares every
 * option on a QCommandLineParser, then checks in a fixed order and returns at the first check that
 * decides: parser refusal, help, version, --serve conflicts, --recover, --record, record options
 * given alone, --export or --report, and last the plain data file. Relative paths are resolved
 * against the working folder and cleaned. ApplicationKindFor and WindowSystemNamed then pick the
 * application object the request needs.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "app/record_options.h"

// Example: "-platform xcb" is refused by the parser and sets parserRefused. With DISPLAY set,
// WindowSystemNamed is true and a Window is chosen, so the window system may still take the
// option. Without a window system the failure goes to the console. A report gets an offscreen
// application for its fonts.
ApplicationKind ApplicationKindFor(const CommandLineRequest& request, bool windowSystemNamed) {
  switch (request.action) {
    case CommandLineRequest::Action::Run:
      return ApplicationKind::Window;
    case CommandLineRequest::Action::Report:
      return ApplicationKind::OffscreenGui;
    case CommandLineRequest::Action::Fail:
      return request.parserRefused && windowSystemNamed ? ApplicationKind::Window
                                                        : ApplicationKind::Console;
    default:
      return ApplicationKind::Console;
  }
}

// The scan stops at "--" because what follows is positional, not an option. A variable that is set
// but empty does not count.
bool WindowSystemNamed(const QStringList& arguments) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
      return true;
  }
  return false;
}

namespace {
// --export FORMAT DATAFILE [--output FILE] and --report DATAFILE --output FILE.
bool ReadConversion(const QCommandLineParser& parser, const QCommandLineOption& exportOption,
                    const QCommandLineOption& report, const QCommandLineOption& output,
                    const QString& workingFolder, CommandLineRequest& request) {
  // ReadConversion returns false only when none of --export, --report and --output is set, so the
  // caller goes on to open a plain file. A true return means the request is already final.
  const bool exporting = parser.isSet(exportOption);
  if (!exporting && !parser.isSet(report)) {
    if (!parser.isSet(output)) return false;
    request.action = CommandLineRequest::Action::Fail;
    request.text = QStringLiteral("--output goes with --export or --report.");
    request.exitCode = 2;
    return true;
  }
  const QStringList files = parser.positionalArguments();
  // Fail is set before the checks, so each failing branch only writes its text and keeps exit code
  // 1. Only the success branch replaces the action.
  request.action = CommandLineRequest::Action::Fail;
  if (exporting && parser.isSet(report)) {
    request.text = QStringLiteral("--export and --report cannot be asked for at once.");
  } else if (files.size() != 1) {
    request.text = QStringLiteral("--%1 needs one data file; %2 were given.")
                       .arg(exporting ? QStringLiteral("export") : QStringLiteral("report"))
                       .arg(files.size());
  } else if (exporting && !QStringList{QStringLiteral("csv"), QStringLiteral("msl"),
                                       QStringLiteral("txt"), kMixtureTableFormat}
                               .contains(parser.value(exportOption).toLower())) {
    request.text = QStringLiteral("--export takes csv, msl, txt or table, not \"%1\".")
                       .arg(parser.value(exportOption));
  } else {
    request.action =
        exporting ? CommandLineRequest::Action::Export : CommandLineRequest::Action::Report;
    request.exportFormat = parser.value(exportOption).toLower();
    // Example: working folder "/home/u" with "../d/run.txt" gives "/home/d/run.txt".
    request.dataFile = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(files.first()));
    if (parser.isSet(output))
      request.outputFile =
          QDir::cleanPath(QDir(workingFolder).absoluteFilePath(parser.value(output)));
  }
  return true;
}
}  // namespace

CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& workingFolder) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Records and shows the air/fuel ratio that an A/F logger sends over a "
                     "serial port."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A data file to open, as File > Open does."),
                               QStringLiteral("[FILE]"));
  // These are the names of --record's own options. ReadRecordOptions reads through the same
  // object, so both sides agree on each option.
  const RecordOptionNames record;
  record.AddTo(parser);
  const QCommandLineOption exportOption(
      QStringLiteral("export"),
      QStringLiteral("Writes the data file FILE as csv, msl or txt (Export.txt's format), or "
                     "its mixture table by rpm and load as CSV (table; needs its engine data), "
                     "and ends; no window."),
      QStringLiteral("FORMAT"));
  const QCommandLineOption report(
      QStringLiteral("report"),
      QStringLiteral("Writes the review report of the data file FILE as a PDF page and ends."));
  const QCommandLineOption output(
      QStringLiteral("output"),
      QStringLiteral("With --export or --report: the file to write (default: FILE with the "
                     "format's extension)."),
      QStringLiteral("OUTPUT"));
  parser.addOptions({exportOption, report, output});
  const QCommandLineOption recover(
      QStringLiteral("recover"),
      QStringLiteral("Writes the latest interrupted recording (one a crash or a power cut "
                     "ended) as a data file, to --save FILE or into the data folder, prints "
                     "its path and ends; no window."));
  parser.addOption(recover);
  const QCommandLineOption serve(
      QStringLiteral("serve"),
      QStringLiteral("With the window or --record: shows the gauge and the chart in a browser at "
                     "[ADDR:]PORT. PORT alone is this computer only; any other ADDR (0.0.0.0 "
                     "for every network) needs the address printed on standard error, token "
                     "and all."),
      QStringLiteral("[ADDR:]PORT"));
  parser.addOption(serve);

  CommandLineRequest request;
  // An unknown option or a missing value ends here with exit code 1. parserRefused lets
  // ApplicationKindFor still hand the line to a window system.
  if (!parser.parse(arguments)) {
    request.action = CommandLineRequest::Action::Fail;
    request.text = parser.errorText();
    request.parserRefused = true;
    return request;
  }
  // --help-all comes with the help option; parse() leaves it to the caller,
  // and the window system's own options it would add are none of ours.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    request.action = CommandLineRequest::Action::ShowText;
    request.text = parser.helpText();
    return request;
  }
  if (parser.isSet(version)) {
    request.action = CommandLineRequest::Action::ShowText;
    request.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                   QCoreApplication::applicationVersion() + QLatin1Char('\n');
    return request;
  }
  // --serve only makes sense with a live recording or the window. With the three one-shot actions
  // it fails with exit 2 before any of them is looked at.
  if (parser.isSet(serve) &&
      (parser.isSet(recover) || parser.isSet(exportOption) || parser.isSet(report))) {
    request.action = CommandLineRequest::Action::Fail;
    request.text = QStringLiteral("--serve goes with --record or the window.");
    request.exitCode = 2;
    return request;
  }
  // The address is copied before the branches, so Record and Run both carry it. It is empty when
  // --serve was not given.
  request.serve = parser.value(serve);
  if (parser.isSet(recover)) {
    request.action = CommandLineRequest::Action::Fail;
    // The checks for --recover run in this order: a conflicting command (exit 1), a data file
    // (exit 1), an option belonging to --record (exit 2), then --output (exit 2). --save is the
    // one record option it accepts.
    for (const QCommandLineOption& other : {record.record, exportOption, report}) {
      if (!parser.isSet(other)) continue;
      request.text = QStringLiteral("--recover and --%1 cannot be asked for at once.")
                         .arg(other.names().constFirst());
      return request;
    }
    if (!parser.positionalArguments().isEmpty()) {
      request.text = QStringLiteral(
          "--recover opens no data file; use --save FILE to name the data file it writes.");
      return request;
    }
    for (const QCommandLineOption& option :
         {record.port, record.model, record.fuel, record.seconds, record.reconnectSeconds}) {
      if (!parser.isSet(option)) continue;
      request.text = QStringLiteral("--%1 goes with --record.").arg(option.names().constFirst());
      request.exitCode = 2;
      return request;
    }
    if (parser.isSet(output)) {
      request.text = QStringLiteral("--output goes with --export or --report.");
      request.exitCode = 2;
      return request;
    }
    request.action = CommandLineRequest::Action::Recover;
    // Without --save, saveFile stays empty, and the data folder is used.
    if (parser.isSet(record.save))
      request.recording.saveFile =
          QDir::cleanPath(QDir(workingFolder).absoluteFilePath(parser.value(record.save)));
    return request;
  }
  if (parser.isSet(record.record)) {
    if (!parser.positionalArguments().isEmpty()) {
      request.action = CommandLineRequest::Action::Fail;
      request.text = QStringLiteral(
          "--record opens no data file; use --save FILE to name the "
          "file the recording is saved to.");
      return request;
    }
    QString error;
    // On failure ReadRecordOptions fills `error`, and that text is reported unchanged.
    if (!ReadRecordOptions(parser, record, request.recording, request.recordDevice, error)) {
      request.action = CommandLineRequest::Action::Fail;
      request.text = error;
      return request;
    }
    // Only a given save name is made absolute. An empty one stays empty.
    if (!request.recording.saveFile.isEmpty())
      request.recording.saveFile =
          QDir::cleanPath(QDir(workingFolder).absoluteFilePath(request.recording.saveFile));
    request.action = CommandLineRequest::Action::Record;
    return request;
  }
  // With neither --record nor --recover, any record option fails with exit 2. Options are compared
  // by their names, and --save gets its own text because --recover takes it too.
  for (const QCommandLineOption& option :
       {record.port, record.model, record.fuel, record.seconds, record.save,
        record.reconnectSeconds, record.enginePort}) {
    if (!parser.isSet(option)) continue;
    request.action = CommandLineRequest::Action::Fail;
    request.text = QStringLiteral("--%1 goes with --record.").arg(option.names().constFirst());
    if (option.names() == record.save.names())
      request.text = QStringLiteral("--save goes with --record or --recover.");
    request.exitCode = 2;
    return request;
  }
  // Reaching this point means no record options were given, so an export or report request is
  // complete once ReadConversion has handled it.
  if (ReadConversion(parser, exportOption, report, output, workingFolder, request)) return request;
  const QStringList files = parser.positionalArguments();
  // The window opens at most one file. With none, fileToOpen stays empty and the request stays
  // Run.
  if (files.size() > 1) {
    request.action = CommandLineRequest::Action::Fail;
    request.text =
        QStringLiteral("Only one data file can be opened; %1 were given.").arg(files.size());
    return request;
  }
  if (!files.isEmpty())
    request.fileToOpen = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(files.first()));
  return request;
}
