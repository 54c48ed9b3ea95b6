#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "app/record_options.h"

bool AsksOnlyForText(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "--") return false;
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version", "--record"})
      if (argument == option) return true;
  }
  return false;
}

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
  const RecordOptionNames record;
  record.AddTo(parser);

  CommandLineRequest request;
  if (!parser.parse(arguments)) {
    request.action = CommandLineRequest::Action::Fail;
    request.text = parser.errorText();
    return request;
  }
  if (parser.isSet(help)) {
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
  if (parser.isSet(record.record)) {
    if (!parser.positionalArguments().isEmpty()) {
      request.action = CommandLineRequest::Action::Fail;
      request.text = QStringLiteral(
          "--record opens no data file; use --save FILE to name the "
          "file the recording is saved to.");
      return request;
    }
    QString error;
    if (!ReadRecordOptions(parser, record, request.recording, request.recordDevice, error)) {
      request.action = CommandLineRequest::Action::Fail;
      request.text = error;
      return request;
    }
    if (!request.recording.saveFile.isEmpty())
      request.recording.saveFile =
          QDir::cleanPath(QDir(workingFolder).absoluteFilePath(request.recording.saveFile));
    request.action = CommandLineRequest::Action::Record;
    return request;
  }
  for (const QCommandLineOption& option :
       {record.port, record.model, record.fuel, record.seconds, record.save}) {
    if (!parser.isSet(option)) continue;
    request.action = CommandLineRequest::Action::Fail;
    request.text = QStringLiteral("--%1 goes with --record.").arg(option.names().constFirst());
    return request;
  }
  const QStringList files = parser.positionalArguments();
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
