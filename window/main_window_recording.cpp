// The recording loop: Start and Stop, the 100 ms tick that runs one pass
// (read a frame, stamp it, log it, plot it), and the switch for the raw
// recording file that keeps every line of a recording.
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include "acquisition/recorder.h"
#include "base/event_loop.h"
#include "base/paths.h"
#include "base/program_folders.h"
#include "base/prompts.h"
#include "base/reading_line.h"
#include "display/strip_chart.h"
#include "window/main_window.h"

namespace {
const QString kSaveTitle = QStringLiteral("Save Data?");
}  // namespace

void MainWindow::Command1_Click(int Index) {
  if (Index == 0)
    StartRecording();
  else
    StopRecording(Index);
}

void MainWindow::FinishPendingStops() {
  while (recorder_->TakePendingStop()) StopRecording(1);
}

void MainWindow::StartRecording() {
  // Stops asked for during a read that this Start interrupts come first, in
  // the order the user gave them.
  recorder_->FinishPendingStopsNow([this] { StopRecording(1); });

  // Another window (or a recording without one) records in this folder:
  // nothing here may touch its port or its raw file, nor ask to save first.
  if (const std::optional<qint64> holder = recorder_->RecordingElsewhere())
    return RefuseStart(*holder);

  if (st.dataChanged == 1) {
    const PromptAnswer answer =
        sv.prompts->Message(QStringLiteral("Save this recorded data?"), PromptButtons::YesNoCancel,
                            PromptIcon::Question, kSaveTitle);
    if (answer == PromptAnswer::Cancel) return;
    if (answer == PromptAnswer::Yes) {
      SaveAs();
      recorder_->Halt();
      return;
    }
  }

  const Recorder::StartResult started = recorder_->Start([this] {
    st.dataChanged = 1;
    {
      // Emptying the list is no choice of a row; the markers are hidden below.
      const QSignalBlocker quiet(List1);
      List1->Log().Restart();
    }
    // Whatever an opened file left there is no word on this recording.
    Label7->clear();
    Timer1->setInterval(kTickMilliseconds);
    if (!Timer1->isActive()) Timer1->start();
    chart_->ResetForRecording();
    // The comments are this recording's too until they change.
    KeepComments();
  });
  if (started == Recorder::StartResult::Refused) return RefuseStart(recorder_->RefusedBy());
  for (QLabel* marker : Label2) marker->hide();
  FinishPendingStops();
}

void MainWindow::RefuseStart(qint64 holder) {
  sv.prompts->Message(AnotherRecorderText(holder) +
                          QStringLiteral("  Only one program at a time can record in a program "
                                         "folder; this window can still open, review, export "
                                         "and print files."),
                      PromptButtons::Ok, PromptIcon::Information);
}

void MainWindow::StopRecording(int) {
  // Inside a pass the rest waits for the pass to end: it still logs its
  // reading, and that line belongs in the raw file before it is closed.
  if (!recorder_->Stop()) return;
  if (st.recordToFile == 1) {
    if (st.dataChanged == 1) {
      const PromptAnswer answer = sv.prompts->Message(
          QStringLiteral("Review this RAW recorded data file also in Notepad?") +
              QStringLiteral("\r\r") +
              QStringLiteral("From there you can decide to modify it or save it."),
          PromptButtons::YesNoCancel, PromptIcon::Question, kSaveTitle);
      if (answer == PromptAnswer::Yes) {
        // Only this recording's own raw file is shown; when it made none (the
        // file could not be made, or the switch came on after its Start)
        // there is nothing of it to show.
        if (recorder_->MadeRawFile()) ViewDocument(recorder_->RawPath(), kRawFileName);
        return;
      }
      if (answer == PromptAnswer::Cancel) return;
    }
    LetEventsRun();
  }
  for (QLabel* marker : Label2) marker->hide();
}

void MainWindow::Timer1_Timer() {
  // One pass at a time: a tick that falls due while a pass or Start's first
  // read waits for its frame starts nothing.
  if (recorder_->PassRunning()) return;
  st.doingStripChart = 1;
  if (recorder_->StopFlag() == 1) {
    // A recording that ended by itself (no frame, the logger lost) ends on
    // the disk here too.
    recorder_->ReleaseIfEnded();
    Label1[3]->setText(st.startHint);
    return;
  }
  RunPass();
}

void MainWindow::RunPass() {
  {
    const Recorder::PassMark mark(*recorder_);
    Label1[3]->setText(st.stopHint);
    // A Start inside the read began a new recording; that reading belongs to none.
    const bool abandoned = recorder_->RecordingActive() == 1 && !recorder_->ReadAndLogReading();
    if (!abandoned) {
      UpdateScreen(st.doingStripChart, recorder_->ElapsedTime(), recorder_->LastLine(), 0,
                   ReadingValue(recorder_->CurrentReading()));
    }
  }
  FinishPendingStops();
}

void MainWindow::ShowLoggedLine(const QString& line, double elapsedTime,
                                const QString& readingText) {
  List1->Log().LogLine(line, recorder_->FrameDelimiter(), recorder_->LastEngine());
  const int newest = List1->count() - 1;
  ShowEngineOfRow(newest);
  // Selecting the new row runs the review cursor, which sets the time and the
  // readout itself; they are written here only when it does not run.
  if (List1->currentRow() != newest) {
    List1->setCurrentRow(newest);
    return;
  }
  Label1[0]->setText(ElapsedTimeText(elapsedTime));
  Label11[0]->setText(readingText);
}

void MainWindow::mnuRecordToFile_Click() {
  st.recordToFile = 1;
  sv.prompts->Message(
      QStringLiteral("Program will now record ALL data to a file temporary file called:") +
      QStringLiteral("\r\r") + QStringLiteral("   TempRaw.txt") + QStringLiteral("\r\r") +
      QStringLiteral("After a recording session, the program will ask if you want to view the RAW "
                     "data in Notepad.  From Notepad you can decide to save this data to any name "
                     "of your chosing, in any location on the computer."));
  UpdateForm();
}

void MainWindow::mnuDoNotRecordToFile_Click() {
  st.recordToFile = 0;
  sv.prompts->Message(QStringLiteral("Program will no longer record ALL data to a file."));
  UpdateForm();
}
