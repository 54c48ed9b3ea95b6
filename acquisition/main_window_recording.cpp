// The recording loop: Start and Stop, the 100 ms tick that runs one pass
// (read a frame, stamp it, log it, plot it), and the switch for the raw
// recording file that keeps every line of a recording.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "app/clock.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/paths.h"
#include "app/prompts.h"
#include "display/chart_geometry.h"

namespace {
constexpr int kTickMilliseconds = 100;
const QString kRawFileFragment = QStringLiteral("\\TCFiles\\TempRAW.txt");
const QString kRawFileName = QStringLiteral("TempRAW.txt");
const QString kSaveTitle = QStringLiteral("Save Data?");

// Marks a pass (or Start's first read) as running for as long as it lives and
// puts back what was there before, so a Start run inside a pass's read does
// not clear the pass's own mark when it returns.
class PassMark {
 public:
  explicit PassMark(bool& running) : running_(running), before_(std::exchange(running, true)) {}
  ~PassMark() { running_ = before_; }
  PassMark(const PassMark&) = delete;
  PassMark& operator=(const PassMark&) = delete;

 private:
  bool& running_;
  bool before_;
};

// Creates the raw file afresh. The folder is made when it is missing; when
// the file still cannot be made the user is told once, with the path and the
// system's reason, and the recording goes on without it.
void CreateRawFile(AppState& st, Prompts& prompts, const QString& path) {
  if (st.rawFile) st.rawFile->close();
  st.rawFile.reset();
  QDir().mkpath(FolderBeforeLastSeparator(path));
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    prompts.Message(QStringLiteral("The raw recording file could not be created:\n\n") + path +
                    QStringLiteral("\n\n") + file->errorString() +
                    QStringLiteral("\n\nThe recording goes on without it."));
    return;
  }
  st.rawFile = std::move(file);
}

// One line of the raw file, handed to the system at once and put on the disk,
// so a crash or a power cut loses at most the line being written. A file that
// is not open (switched on during a recording, or closed by Help) takes nothing.
void WriteRawLine(AppState& st, const QString& line) {
  if (!st.rawFile || !st.rawFile->isOpen()) return;
  st.rawFile->write(line.toLatin1() + QByteArrayLiteral("\r\n"));
  st.rawFile->flush();
#ifdef Q_OS_UNIX
  ::fdatasync(st.rawFile->handle());
#endif
}
}  // namespace

void MainWindow::Command1_Click(int Index) {
  if (Index == 0)
    StartRecording();
  else
    StopRecording(Index);
}

void MainWindow::StartRecording() {
  // Stops asked for during a read that this Start interrupts come first, in
  // the order the user gave them.
  if (stopsPending_ > 0) {
    const bool running = std::exchange(passRunning_, false);
    while (stopsPending_ > 0) {
      --stopsPending_;
      StopRecording(1);
    }
    passRunning_ = running;
  }

  if (st.dataChanged == 1) {
    const PromptAnswer answer =
        sv.prompts->Message(QStringLiteral("Save this recorded data?"), PromptButtons::YesNoCancel,
                            PromptIcon::Question, kSaveTitle);
    if (answer == PromptAnswer::Cancel) return;
    if (answer == PromptAnswer::Yes) {
      SaveAs();
      st.stopFlag = 1;
      return;
    }
  }
  ++recordingGeneration_;

  // rawFile is only ever this recording's raw file: Stop offers no earlier one.
  const QString rawPath = JoinPath(sv.programFolder, kRawFileFragment);
  if (st.recordToFile == 1)
    CreateRawFile(st, *sv.prompts, rawPath);
  else
    st.rawFile.reset();

  st.dataChanged = 1;
  st.elapsedTime = 0;
  Text1->SetText(QString());
  {
    // Emptying the list is no choice of a row; the markers are hidden below.
    const QSignalBlocker quiet(List1);
    List1->clear();
  }
  Timer1->setInterval(kTickMilliseconds);
  if (!Timer1->isActive()) Timer1->start();
  st.frameDelimiter = QStringLiteral("\r\n");
  for (float& start : st.sectionStartTimes) start = 0;
  st.liveClockState = 2;
  liveClockOrigin_ = sv.clock->MonotonicSeconds();
  st.recordingActive = 0;
  st.pointX = 0;
  st.previousX = 0;
  st.previousY = 0;

  {
    const PassMark mark(passRunning_);
    // Idle until the port is open: a port that cannot be opened records nothing.
    st.stopFlag = 1;
    if (StartComm()) {
      st.stopFlag = 0;
      // The first frame is not logged; the first pass plots it as the chart's start.
      ReadComm();
    } else if (st.rawFile) {
      st.rawFile->close();
      st.rawFile.reset();
    }
  }
  for (QLabel* marker : Label2) marker->hide();

  while (!passRunning_ && stopsPending_ > 0) {
    --stopsPending_;
    StopRecording(1);
  }
}

void MainWindow::StopRecording(int) {
  st.stopFlag = 1;
  // Inside a pass the rest waits for the pass to end: it still logs its
  // reading, and that line belongs in the raw file before it is closed.
  if (passRunning_) {
    ++stopsPending_;
    return;
  }
  if (st.recordToFile == 1) {
    if (st.rawFile) st.rawFile->close();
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
        if (st.rawFile) ViewDocument(JoinPath(sv.programFolder, kRawFileFragment), kRawFileName);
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
  if (passRunning_) return;
  st.doingStripChart = 1;
  if (st.stopFlag == 1) {
    Label1[3]->setText(st.startHint);
    return;
  }
  RunPass();
}

void MainWindow::RunPass() {
  bool abandoned = false;
  {
    const PassMark mark(passRunning_);
    Label1[3]->setText(st.stopHint);
    if (st.recordingActive == 1) {
      const quint64 generation = recordingGeneration_;
      ReadComm();
      // A Start inside the read began a new recording; this reading belongs to none.
      abandoned = generation != recordingGeneration_;
      if (!abandoned) {
        const float elapsed = LiveClock() - st.startTimer;
        st.elapsedTime = ElapsedTenths(elapsed);
        if (st.elapsedTime < 0) sv.prompts->Message(QStringLiteral("Fix. Negative time."));
        Label1[0]->setText(ElapsedTimeText(st.elapsedTime));
        Label11[0]->setText(st.currentReading);
        st.lastLine = ReadingLineText(Label1[0]->text(), st.currentReading);
        Text1->Append(st.lastLine + st.frameDelimiter);
        List1->addItem(st.lastLine);
        if (st.recordToFile == 1) WriteRawLine(st, st.lastLine);
        List1->setCurrentRow(List1->count() - 1);
      }
    }
    if (!abandoned) {
      qint16 startOver = 0;
      qint16 useRecordedTime = 0;
      UpdateScreen(startOver, st.doingStripChart, st.elapsedTime, st.lastLine, useRecordedTime);
    }
  }
  while (!passRunning_ && stopsPending_ > 0) {
    --stopsPending_;
    StopRecording(1);
  }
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
