/*
 * Runs the command-line exports of a data file: an exchange format, a mixture table CSV, or a PDF
 * review report. Each command first refuses an output path that is the data file itself. It then
 * loads and parses the data file through Load and builds its content from the log's rows, plus
 * engine values from the companion file when there is one. The result is written with
 * SaveWholeFile. An empty CommandOutcome means success. Exit code 1 marks output failures (a
 * refused path, a failed write, a PDF that could not be made). Exit code 2 marks input failures.
 */
#include "files/exchange_command.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include "base/engine_file.h"
#include "base/file_io.h"
#include "base/fuel_settings.h"
#include "files/data_file.h"
#include "files/engine_beside.h"
#include "files/mixture_table.h"
#include "files/review_report.h"

namespace {

// failure stays empty when the file was read and parsed; read holds whatever ReadDataFile got.
struct LoadedFile {
  CommandOutcome failure;
  DataFileRead read;
  QDateTime date;
};

// The same refusals as Open's, each told in one line with the path.
LoadedFile Load(const QString& dataPath) {
  LoadedFile loaded;
  QByteArray bytes;
  // On a read failure, read and date keep their defaults.
  if (const FileResult opened = ReadWholeFile(dataPath, bytes); !opened.ok()) {
    loaded.failure = {2, dataPath + QStringLiteral(": ") + opened.reason};
    return loaded;
  }
  loaded.read = ReadDataFile(bytes);
  // A bad tag also makes ok() false, so it is checked first and its message wins over an error
  // number.
  if (loaded.read.badTag) {
    loaded.failure = {2, dataPath + QStringLiteral(": ") + BadFileMessage(kAFProgramKindName)};
  } else if (!loaded.read.ok()) {
    // With stage 36, a file that ended early reports "SaveAFFileEr:  62   36".
    loaded.failure = {2, dataPath + QStringLiteral(": ") +
                             SaveErrorMessage(loaded.read.errorNumber, kStageReading)};
  }
  // A data file keeps no date of its own; its last change is when it was saved.
  loaded.date = QFileInfo(dataPath).lastModified();
  return loaded;
}

// An export written over its own input would lose the recording it was made from.
CommandOutcome RefuseDataFileAsOutput(const QString& dataPath, const QString& outputPath) {
  // Refuses only when both paths name the same file.
  if (!IsSameFile(dataPath, outputPath)) return {};
  return {1, outputPath +
                 QStringLiteral(": is the data file being read; name another file with --output")};
}

CommandOutcome Write(const QString& outputPath, const QByteArray& bytes) {
  if (const FileResult written = SaveWholeFile(outputPath, bytes); !written.ok())
    return {1, outputPath + QStringLiteral(": ") + written.reason};
  return {};
}

}  // namespace

QString OutputPathFor(const QString& dataPath, const QString& extension) {
  const QFileInfo info(dataPath);
  // completeBaseName() drops only the last suffix: "/d/run.v2.dat" with "csv" gives
  // "/d/run.v2.csv".
  return info.dir().filePath(info.completeBaseName() + u'.' + extension);
}

CommandOutcome ExportDataFile(ExchangeFormat format, const QString& dataPath,
                              const QString& outputPath, const QString& programName) {
  // The refusal comes before any reading, so a refused run touches neither file.
  if (CommandOutcome refused = RefuseDataFileAsOutput(dataPath, outputPath); refused.exitCode != 0)
    return refused;
  const LoadedFile loaded = Load(dataPath);
  if (loaded.failure.exitCode != 0) return loaded.failure;
  ExchangeRecording recording;
  recording.lines = ReplotRowsOfLog(loaded.read.log);
  recording.comments = loaded.read.comments;
  recording.fuelType = loaded.read.fileFuelType;
  recording.loggerModel = loaded.read.fileLoggerModel;
  recording.date = loaded.date;
  recording.programName = programName;
  // Engine values are added only when the companion has bytes; they are paired with the rows by
  // the rows' texts.
  if (const QByteArray engine = ReadEngineBeside(dataPath); !engine.isEmpty())
    recording.engine = EngineValuesOf(engine, recording.lines);
  return Write(outputPath, ExchangeBytes(format, recording));
}

CommandOutcome ExportMixtureTable(const QString& dataPath, const QString& outputPath) {
  if (CommandOutcome refused = RefuseDataFileAsOutput(dataPath, outputPath); refused.exitCode != 0)
    return refused;
  const LoadedFile loaded = Load(dataPath);
  if (loaded.failure.exitCode != 0) return loaded.failure;
  const QString companionPath = EngineCompanionPath(dataPath);
  QByteArray companion;
  // Unlike the other exports, this one cannot go on without the companion, so failing to read it
  // is an input failure that carries the read error's reason.
  if (const FileResult read = ReadWholeFile(companionPath, companion); !read.ok())
    return {2, dataPath + QStringLiteral(": has no engine data to make a mixture table of (") +
                   companionPath + QStringLiteral(": ") + read.reason + u')'};
  const QStringList lines = ReplotRowsOfLog(loaded.read.log);
  const MixtureTable table = MixtureTable::Of(lines, EngineValuesOf(companion, lines));
  // When no reading has both an rpm and a load, nothing is written.
  if (table.CountedReadings() == 0)
    return {2, dataPath + QStringLiteral(": no reading has an rpm and a load in ") + companionPath +
                   QStringLiteral("; there is no mixture table to write")};
  return Write(outputPath, MixtureTableCsv(table));
}

CommandOutcome ReportDataFile(const QString& dataPath, const QString& outputPath,
                              const QString& programName) {
  if (CommandOutcome refused = RefuseDataFileAsOutput(dataPath, outputPath); refused.exitCode != 0)
    return refused;
  const LoadedFile loaded = Load(dataPath);
  if (loaded.failure.exitCode != 0) return loaded.failure;
  ReportContent content;
  content.fileName = QFileInfo(dataPath).fileName();
  content.date = loaded.date;
  content.loggerModel = loaded.read.fileLoggerModel;
  content.fuelType = loaded.read.fileFuelType;
  content.lines = ReplotRowsOfLog(loaded.read.log);
  content.comments = loaded.read.comments;
  content.programName = programName;
  if (const QByteArray engine = ReadEngineBeside(dataPath); !engine.isEmpty())
    content.engine = EngineValuesOf(engine, content.lines);
  const QByteArray pdf = ReviewReportPdf(content);
  // Empty PDF bytes count as failure, and the output file is not written.
  if (pdf.isEmpty()) return {1, outputPath + QStringLiteral(": the PDF could not be made")};
  return Write(outputPath, pdf);
}
