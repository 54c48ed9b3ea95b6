// The File menu's Save, Save As and Open, and the procedure that writes and
// reads the data file for them.
#include <QFileInfo>

#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "files/data_file.h"
#include "files/engine_beside.h"
#include "files/exchange_file.h"
#include "files/file_name.h"
#include "window/main_window.h"

namespace {

const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*");
const QString kUntitled = QStringLiteral("Untitled");

QString FuelName(const AppState& st, qint16 fuel) {
  return fuel >= 0 && fuel < kFuelCount ? st.fuelNames[fuel] : QString();
}

}  // namespace

void MainWindow::LoadSaveAFFile(qint16 LoadFlag) {
  // Each failure is told here with its number and stage and goes no further:
  // the title, the current file and dataChanged change only once all went
  // well, or to "no file" after a read that had replaced what was on screen.
  auto fail = [this](int errorNumber, int stage) {
    sv.prompts->Message(SaveErrorMessage(errorNumber, stage));
  };

  // A save whose engine data did not go beside it leaves the data unsaved.
  qint16 changedAfter = 0;
  if (LoadFlag == 0) {
    DataFileContent content;
    content.loggerModel = st.loggerModel;
    content.channelCount = st.channelCount;
    content.fuelType = st.fuelType;
    content.comments = st.comments;
    content.log = Text1->Text();
    // The earlier file is replaced only once every line is safely on disk.
    const FileResult written = SaveWholeFile(st.dataFilePath, DataFileBytes(content));
    if (!written.ok()) return fail(written.errorNumber, WriteStageFor(written));
    if (!SaveEngineWithDataFile()) changedAfter = 1;
  } else {
    // Whatever is read replots without the engine data of what was shown.
    engineForReplot_ = QByteArray();
    QByteArray bytes;
    const FileResult opened = ReadWholeFile(st.dataFilePath, bytes);
    if (!opened.ok()) {
      // A file in a folder that does not exist is "path not found".
      const bool folderMissing = opened.errorNumber == kErrFileNotFound &&
                                 !QFileInfo(QFileInfo(st.dataFilePath).absolutePath()).isDir();
      return fail(folderMissing ? kErrPathNotFound : opened.errorNumber, kStageReading);
    }
    const DataFileRead read = ReadDataFile(bytes);
    if (read.badTag) {
      // A CSV or MSL log (an export of ours or another tool's) replots as a
      // data file does; anything else is refused as before.
      QString refusal;
      if (const std::optional<ExchangeRead> exchange = ReadExchangeFile(bytes, &refusal)) {
        AdoptExchangeRead(*exchange);
        return;
      }
      // A log the user meant to open says what kept it out.
      sv.prompts->Message(BadFileMessage(st.programKindName) + QStringLiteral("\n\n") +
                              NameAfterLastSeparator(st.dataFilePath) + QStringLiteral(": ") +
                              refusal,
                          PromptButtons::Ok, PromptIcon::None, QStringLiteral("Bad File"));
      return;
    }
    // What was read before a failure stays, as it always has.
    using Reached = DataFileRead::Reached;
    if (read.reached >= Reached::ChannelCount) st.channelCount = read.channelCount;
    if (read.reached >= Reached::Comments) st.comments = read.comments;
    if (read.reached >= Reached::Log) {
      Text1->SetText(read.log);
      List1->clear();  // AnalyzeData fills it again
    }
    if (!read.ok()) {
      // The comments or the log on screen now come from the damaged file and
      // belong to no file: they are unsaved, and Save asks for a name rather
      // than write them over the file that was current.
      if (read.reached >= Reached::Comments) {
        SetUntitled();
        st.dataChanged = 1;
      }
      return fail(read.errorNumber, kStageReading);
    }
    // The file's logger model is never applied; its fuel is.
    if (read.fileFuelType != st.fuelType) {
      sv.prompts->Message(
          FuelChangeMessage(FuelName(st, read.fileFuelType), FuelName(st, st.fuelType)));
      st.fuelType = read.fileFuelType;
      UpdateForm();
    }
    engineForReplot_ = ReadEngineBeside(st.dataFilePath);
  }

  st.currentFilePath = st.dataFilePath;
  SetCurrentFileName();
  SetWindowTitleFromState();
  st.dataChanged = changedAfter;
  update();
  LetEventsRun();
}

void MainWindow::SetCurrentFileName() {
  st.currentFileName =
      CurrentFileNameFor(st.currentFilePath, JoinPath(sv.folders.documents, st.dataFolder));
}

void MainWindow::SaveAs() {
  FileDialogRequest request;
  request.filter = kAllFilesFilter;
  request.fileName = NameAfterLastSeparator(st.currentFilePath);
  request.dialogTitle = QStringLiteral("Save a File");
  request.flags = kFlagOverwritePrompt;
  request.initDir = JoinPath(sv.folders.documents, st.dataFolder);
  const std::optional<QString> chosen = sv.prompts->SaveFileDialog(request);
  if (!chosen || chosen->isEmpty()) return;

  const SaveTarget target = SaveTargetFor(*chosen);
  if (target.shortened) {
    sv.prompts->Message(ShortenedNameMessage(target.name));
    // The dialog asked about the long name only; the short one may be another
    // recording, which is never replaced without asking.
    if (QFileInfo::exists(target.path) &&
        sv.prompts->Message(ReplaceShortenedMessage(target.name), PromptButtons::YesNo,
                            PromptIcon::Question, kReplaceShortenedTitle) != PromptAnswer::Yes)
      return;
  }
  st.dataFilePath = target.path;
  LoadSaveAFFile(0);
}

void MainWindow::mnuSaveAs_Click() { SaveAs(); }

void MainWindow::mnuSave_Click() {
  if (st.currentFileName == kUntitled) {
    SaveAs();
    // Still untitled: the user cancelled (or the write failed and was told),
    // so there is nothing to write under the start-up name.
    if (st.currentFileName == kUntitled) return;
  }
  st.dataFilePath = st.currentFilePath;
  LoadSaveAFFile(0);
}

void MainWindow::mnuOpen_Click() {
  if (st.dataChanged == 1 &&
      sv.prompts->Message(QStringLiteral("Save any new data recorded?"), PromptButtons::YesNo,
                          PromptIcon::Question,
                          QStringLiteral("Save New Data?")) == PromptAnswer::Yes)
    SaveAs();

  FileDialogRequest request;
  request.filter = kAllFilesFilter;
  request.dialogTitle = QStringLiteral("Open a File");
  request.flags = kFlagFileMustExist;
  request.initDir = JoinPath(sv.folders.documents, st.dataFolder);
  const std::optional<QString> chosen = sv.prompts->OpenFileDialog(request);
  if (!chosen) return;
  OpenDataFile(*chosen);
}

void MainWindow::OpenDataFile(const QString& Path) {
  st.dataFilePath = Path;
  if (st.dataFilePath.isEmpty()) return;
  LoadSaveAFFile(1);
  // Whatever the read left in the log is replotted, also after a failure.
  AnalyzeData();
}
