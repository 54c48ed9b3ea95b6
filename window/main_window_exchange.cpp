// Recordings for other tools: Export As (CSV, MSL, the export file's text),
// Open's adoption of such a file, and the review report.
#include <QDateTime>
#include <QFileInfo>

#include "acquisition/recorder.h"
#include "base/clock.h"
#include "base/engine_file.h"
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/fuel_settings.h"
#include "base/paths.h"
#include "base/program_folders.h"
#include "base/prompts.h"
#include "files/data_file.h"
#include "files/engine_beside.h"
#include "files/exchange_file.h"
#include "files/review_report.h"
#include "window/main_window.h"

namespace {

const QString kExportFilter =
    QStringLiteral("CSV (*.csv)|*.csv|MSL log (*.msl)|*.msl|Export text (*.txt)|*.txt");
const QString kReportFilter = QStringLiteral("PDF (*.pdf)|*.pdf");

ExchangeFormat FormatForPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("msl")) return ExchangeFormat::Msl;
  if (suffix == QStringLiteral("txt")) return ExchangeFormat::Txt;
  return ExchangeFormat::Csv;
}

QString BaseName(const QString& path) { return QFileInfo(path).completeBaseName(); }

}  // namespace

std::optional<QString> MainWindow::AskWhereToSave(const QString& title, const QString& filter,
                                                  const QString& suffix) {
  // Offered beside the data files, named after the recording on screen.
  FileDialogRequest request;
  request.filter = filter;
  request.fileName = BaseName(st.currentFilePath) + suffix;
  request.dialogTitle = title;
  request.flags = kFlagOverwritePrompt;
  request.initDir = JoinPath(sv.folders.documents, st.dataFolder);
  std::optional<QString> chosen = sv.prompts->SaveFileDialog(request);
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  return chosen;
}

void MainWindow::AdoptExchangeRead(const ExchangeRead& read) {
  st.comments = read.comments;
  Text1->SetText(read.log);
  List1->clear();  // AnalyzeData fills it again
  engineForReplot_ = read.engine.isEmpty()
                         ? QByteArray()
                         : EngineCompanionBytes(ReadingLinesOfLog(read.log), read.engine);
  // The gauge and the chart need the readout the file holds: lambda, or an
  // air/fuel ratio (the fuel chosen stays unless it was the lambda readout).
  const qint16 fuel = read.lambda ? kFuelLambda : (st.fuelType == kFuelLambda ? 0 : st.fuelType);
  if (fuel != st.fuelType) {
    sv.prompts->Message(FuelChangeMessage(st.fuelNames[fuel], st.fuelNames[st.fuelType]));
    st.fuelType = fuel;
    UpdateForm();
  }
  // Not a data file: Save asks for a name rather than write the data file's
  // format over the CSV or MSL file.
  SetUntitled();
  st.dataChanged = 0;
  update();
  LetEventsRun();
}

void MainWindow::mnuExportAs_Click() {
  if (recorder_->StopFlag() != 1) {
    // As Export does: the recording ends first, and what it holds is exported.
    Command1_Click(1);
    LetEventsRun();
  }
  QStringList lines = ListRows();
  QByteArray engine = EngineBytesOfLog(List1->Log());
  const QString rawPath = recorder_->RawPath();
  QByteArray raw;
  if (QFileInfo(rawPath).size() > 0 && ReadWholeFile(rawPath, raw).ok()) {
    const PromptAnswer answer = sv.prompts->Message(
        QStringLiteral("Export the whole raw file TempRAW.txt (every reading of the last "
                       "recording)?\n\nNo exports the readings on the chart."),
        PromptButtons::YesNoCancel, PromptIcon::Question, QStringLiteral("Export As"));
    if (answer == PromptAnswer::Cancel) return;
    if (answer == PromptAnswer::Yes) {
      lines = ReadingLinesOfLog(QString::fromLatin1(raw));
      engine.clear();
      ReadWholeFile(recorder_->EnginePath(), engine);
    }
  }

  const std::optional<QString> chosen =
      AskWhereToSave(QStringLiteral("Export As"), kExportFilter, QStringLiteral(".csv"));
  if (!chosen) return;

  ExchangeRecording recording;
  recording.lines = lines;
  recording.comments = st.comments;
  recording.fuelType = st.fuelType;
  recording.loggerModel = st.loggerModel;
  recording.date = QDateTime::fromSecsSinceEpoch(sv.clock->WholeSecondsNow());
  recording.programName = kDefaultTitle;
  if (!engine.isEmpty()) recording.engine = EngineValuesOf(engine, lines);
  const QByteArray bytes = ExchangeBytes(FormatForPath(*chosen), recording);
  if (const FileResult written = SaveWholeFile(*chosen, bytes); !written.ok())
    sv.prompts->Message(QStringLiteral("The recording could not be exported to:\n\n") + *chosen +
                            QStringLiteral("\n\n") + written.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
}

void MainWindow::mnuReviewReport_Click() {
  const std::optional<QString> chosen =
      AskWhereToSave(QStringLiteral("Review Report"), kReportFilter, QStringLiteral(".pdf"));
  if (!chosen) return;

  ReportContent content;
  content.fileName = st.currentFileName;
  // A saved recording dates from its file; one not yet saved from now.
  const QFileInfo current(st.currentFilePath);
  content.date = current.exists() ? current.lastModified()
                                  : QDateTime::fromSecsSinceEpoch(sv.clock->WholeSecondsNow());
  content.loggerModel = st.loggerModel;
  content.fuelType = st.fuelType;
  content.lines = ListRows();
  // The list keeps only the chart's three sections of a long recording; the
  // report shows the whole of it, which a saved, unchanged file still holds.
  QByteArray saved;
  if (st.dataChanged == 0 && current.exists() && ReadWholeFile(st.currentFilePath, saved).ok()) {
    if (const DataFileRead read = ReadDataFile(saved); read.ok())
      content.lines = ReplotRowsOfLog(read.log);
  }
  content.comments = st.comments;
  content.programName = kDefaultTitle;
  // The engine data of whichever rows are shown: the saved file's beside it.
  const QByteArray engine = content.lines.size() > List1->Log().Count()
                                ? ReadEngineBeside(st.currentFilePath)
                                : EngineBytesOfLog(List1->Log());
  if (!engine.isEmpty()) content.engine = EngineValuesOf(engine, content.lines);
  const QByteArray pdf = ReviewReportPdf(content);
  const FileResult written =
      pdf.isEmpty() ? FileResult{kErrPathFileAccess, QStringLiteral("the PDF could not be made")}
                    : SaveWholeFile(*chosen, pdf);
  if (!written.ok())
    sv.prompts->Message(QStringLiteral("The review report could not be written to:\n\n") + *chosen +
                            QStringLiteral("\n\n") + written.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
}
