// A recording whose program died (a crash, a kill, a power cut) is given back
// at the next start, or kept in a file of its own; never written over.
#include "acquisition/recording_guard.h"
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/prompts.h"
#include "files/data_file.h"
#include "window/main_window.h"

void MainWindow::OfferInterruptedRecording() {
  RecordingGuard guard(sv.folders.work);
  const std::optional<InterruptedRecording> found = guard.FindInterrupted();
  if (!found) return;
  const bool again =
      sv.prompts->Message(InterruptedQuestion(*found), PromptButtons::YesNo, PromptIcon::Question,
                          QString(), PromptAnswer::Yes) == PromptAnswer::Yes;
  // Read before the files move; the readings themselves are in `found`.
  QByteArray comments;
  if (!found->commentsPath.isEmpty()) ReadWholeFile(found->commentsPath, comments);
  QByteArray engine;
  if (!found->enginePath.isEmpty()) ReadWholeFile(found->enginePath, engine);

  // Moved aside either way, and before the replot: the question is asked
  // once, and a second crash before a Save still finds the recording.
  QString error;
  const std::optional<QString> moved = guard.MoveAside(*found, &error);
  if (!moved)
    sv.prompts->Message(NotMovedAsideText(*found, error) +
                            QStringLiteral("  It is offered again at the next start."),
                        PromptButtons::Ok, PromptIcon::Warning);
  if (again) {
    engineForReplot_ = engine;
    ShowInterrupted(*found, QString::fromLatin1(comments));
  } else if (moved) {
    sv.prompts->Message(KeptAsideText(*moved), PromptButtons::Ok, PromptIcon::Information);
  }
}

void MainWindow::ShowInterrupted(const InterruptedRecording& recording, const QString& comments) {
  st.comments = comments;
  Text1->SetText(recording.log);
  List1->clear();  // AnalyzeData fills it again
  // The recording's fuel is applied as an opened file's is; its logger model,
  // as an opened file's, is not.
  const qint16 fuel = recording.mark.fuelType;
  if (fuel >= 0 && fuel < kFuelCount && fuel != st.fuelType) {
    sv.prompts->Message(FuelChangeMessage(st.fuelNames[fuel], st.fuelNames[st.fuelType]));
    st.fuelType = fuel;
    UpdateForm();
  }
  AnalyzeData();
  // It belongs to no file yet: Save asks for a name, and Exit asks to save.
  SetUntitled();
  st.dataChanged = 1;
  update();
  LetEventsRun();
}
