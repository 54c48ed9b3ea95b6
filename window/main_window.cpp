#include "window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "acquisition/recorder.h"
#include "acquisition/serial_port.h"
#include "base/clock.h"
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/program_folders.h"
#include "base/prompts.h"
#include "base/reading_line.h"
#include "base/settings_file.h"
#include "display/picture_box.h"
#include "display/strip_chart.h"
#include "files/comments_dialog.h"
#include "files/mixture_table_window.h"
#include "tools/about_dialog.h"
#include "tools/seek_dialog.h"
#include "window/live_view_dialog.h"
#include "window/mixture_table_control.h"

// The pictures live in the program's static library, whose resources must be
// registered by hand.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {
constexpr int kKeyStart = Qt::Key_F1;
constexpr int kKeyStop = Qt::Key_F2;
// Typed comments reach the disk this long after the typing pauses.
constexpr int kCommentsKeepMilliseconds = 500;
}  // namespace

MainWindow::MainWindow(const Services& services, QWidget* parent)
    : QMainWindow(parent),
      sv(services),
      // Parented only in the body: adopting a child sends this window an
      // event, which must not come before the window's own flags are set.
      recorder_(new Recorder(st, sv.port, *sv.prompts, *sv.clock, sv.folders.work)) {
  recorder_->setParent(this);
  InitResources();
  setObjectName(QStringLiteral("MainWindow"));
  BuildControls();
  BuildMenus();
  mixtureTable_ = new MixtureTableControl(
      *List1, *chart_, [this] { return st.fuelType; }, this);
  InitActionsConnections();
  create();
  windowHandle()->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::InitActionsConnections() {
  connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
  for (int i = 1; i < 5; ++i)
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
  commentsKeep_ = new QTimer(this);
  commentsKeep_->setSingleShot(true);
  commentsKeep_->setInterval(kCommentsKeepMilliseconds);
  connect(commentsKeep_, &QTimer::timeout, this, &MainWindow::KeepComments);
  connect(recorder_, &Recorder::LineLogged, this, &MainWindow::ShowLoggedLine);
  connect(recorder_, &Recorder::StatusText, Label7, &QLabel::setText);
  // Queued: the switch stops and starts the recording, which waits for the
  // read that found the model to finish.
  connect(recorder_, &Recorder::ModelSwitchAsked, this, &MainWindow::SwitchLoggerModel,
          Qt::QueuedConnection);
  connect(Command3, &QPushButton::clicked, this, &MainWindow::Command3_Click);
  connect(List1, &ReadingList::currentRowChanged, this, [this] { List1_Click(); });
  connect(chart_, &StripChart::SectionReused, this, &MainWindow::TrimLogAndList);
  for (int i = 0; i < kSectionCount; ++i) {
    connect(Picture3[i], &PictureBox::MouseDown, this,
            [this, i](Qt::MouseButton, QPointF position) { Picture3_MouseDown(i, position); });
    connect(Picture3[i], &PictureBox::Clicked, this, [this, i] { Picture3_Click(i); });
  }

  connect(mnuOpen, &QAction::triggered, this, &MainWindow::mnuOpen_Click);
  connect(mnuSave, &QAction::triggered, this, &MainWindow::mnuSave_Click);
  connect(mnuSaveAs, &QAction::triggered, this, &MainWindow::mnuSaveAs_Click);
  connect(mnuExport, &QAction::triggered, this, &MainWindow::mnuExport_Click);
  connect(mnuExportAs, &QAction::triggered, this, &MainWindow::mnuExportAs_Click);
  connect(mnuReviewReport, &QAction::triggered, this, &MainWindow::mnuReviewReport_Click);
  connect(mnuPrint, &QAction::triggered, this, &MainWindow::mnuPrint_Click);
  connect(mnuPrintSetup, &QAction::triggered, this, &MainWindow::mnuPrintSetup_Click);
  connect(mnuExit, &QAction::triggered, this, &MainWindow::mnuExit_Click);
  connect(mnuStripChartTime, &QAction::triggered, this, &MainWindow::mnuStripChartTime_Click);
  connect(mnuThin, &QAction::triggered, this, [this] { mnuThickness_Click(0); });
  connect(mnuThick, &QAction::triggered, this, [this] { mnuThickness_Click(1); });
  connect(mnuThickest, &QAction::triggered, this, [this] { mnuThickness_Click(2); });
  QAction* fuels[] = {mnuGasoline, mnuMethanol, mnuEthanol, mnuPropane, mnuCNG, mnuLambda};
  for (qint16 code = 0; code < 6; ++code)
    connect(fuels[code], &QAction::triggered, this, [this, code] { mnuFuel_Click(code); });
  connect(mnuComPort1, &QAction::triggered, this, &MainWindow::mnuComPort1_Click);
  connect(mnuComPortEngine, &QAction::triggered, this, &MainWindow::mnuComPortEngine_Click);
  connect(mnuRQG7, &QAction::triggered, this, &MainWindow::mnuRQG7_Click);
  connect(mnuRQM9, &QAction::triggered, this, &MainWindow::mnuRQM9_Click);
  connect(mnuDoNotRecordToFile, &QAction::triggered, this, &MainWindow::mnuDoNotRecordToFile_Click);
  connect(mnuRecordToFile, &QAction::triggered, this, &MainWindow::mnuRecordToFile_Click);
  connect(mnuComments, &QAction::triggered, this, &MainWindow::mnuComments_Click);
  connect(mnuMixtureTable, &QAction::triggered, this, &MainWindow::mnuMixtureTable_Click);
  connect(mixtureTable_, &MixtureTableControl::ExportAsked, this,
          &MainWindow::MixtureTableExport_Click);
  connect(mnuHelpHelp, &QAction::triggered, this, &MainWindow::mnuHelpHelp_Click);
  connect(mnuAbout, &QAction::triggered, this, &MainWindow::mnuAbout_Click);
  connect(mnuWeb, &QAction::triggered, this, &MainWindow::mnuWeb_Click);
  connect(mnuLiveView, &QAction::triggered, this, &MainWindow::mnuLiveView_Click);
  // Last, so the window has shown a line before the live view sends it.
  WireLiveView();
}

void MainWindow::StartUp() {
  // The recorder is born starting (stopFlag 0) and made idle at the end.
  // A folder that cannot be made shows itself when a file in it is written.
  CreateMissingFolders(sv.folders);
  LoadSaveConfig(0);
  LoadEngineChoice();
  SwitchToTC();
  RedrawGauge(this, 0);
  SetUntitled();
  st.doingStripChart = 2;
  Label15[1]->hide();
  UpdateScreen(st.doingStripChart, recorder_->ElapsedTime(), recorder_->LastLine(), 0,
               ReadingValue(recorder_->CurrentReading()));
  recorder_->GoIdle();
}

void MainWindow::SetUntitled() {
  st.currentFileName = QStringLiteral("Untitled");
  st.currentFilePath =
      JoinPath(sv.folders.documents, st.dataFolder + QStringLiteral("\\") + st.currentFileName);
  SetWindowTitleFromState();
}

void MainWindow::SetWindowTitleFromState() {
  setWindowTitle(QStringLiteral("A/F") + QStringLiteral(" Data Logger - Quenmorr Inc.   [ ") +
                 st.currentFileName + QStringLiteral(" ]"));
}

int MainWindow::LoadSaveConfig(qint16 SaveFlag) {
  const QString path = JoinPath(sv.folders.settings, kSettingsFileFragment);
  if (SaveFlag == 1) return SaveWholeFile(path, SettingsFileText(st)).errorNumber;
  QByteArray bytes;
  // A missing or unreadable settings file leaves the start values in place.
  const FileResult read = ReadWholeFile(path, bytes);
  if (read.ok()) ReadSettingsText(bytes, st);
  return read.errorNumber;
}

void MainWindow::ExitProcedure() {
  if (st.dataChanged == 1) {
    const PromptAnswer answer =
        sv.prompts->Message(QStringLiteral("Save this recorded data?"), PromptButtons::YesNoCancel,
                            PromptIcon::Question, QStringLiteral("Save Data?"));
    if (answer == PromptAnswer::Cancel) {
      st.quitCancelled = 1;
      return;
    }
    if (answer == PromptAnswer::Yes) SaveAs();
  }
  if (const int error = LoadSaveConfig(1); error != 0)
    sv.prompts->Message(QStringLiteral("Exit Err = ") + QStringLiteral(" %1").arg(error));
  EndProgram();
}

void MainWindow::EndProgram() {
  ended_ = true;
  Timer1->stop();
  recorder_->End();
  if (sv.port) sv.port->Close();
  ending_ = true;
  close();
  emit ProgramEnded();
}

void MainWindow::mnuExit_Click() { ExitProcedure(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!ending_) {
    st.quitCancelled = 0;
    ExitProcedure();
    if (st.quitCancelled == 1) {
      event->ignore();
      return;
    }
  }
  // The unload writes the settings once more; a failure here was already told.
  LoadSaveConfig(1);
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  KeepPicture1OutOfSight();
}

void MainWindow::KeepPicture1OutOfSight() {
  if (Picture1) Picture1->move(width() + TwipsToPixels(500), Picture1->y());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Key preview: every key of this window reaches its platform window once,
  // before any control sees it, so F1 and F2 work whatever has the focus.
  // The key is not consumed.
  if (watched == windowHandle() && event->type() == QEvent::KeyPress && !ended_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) {
      if (key->key() == kKeyStart)
        Command1_Click(0);
      else if (key->key() == kKeyStop)
        Command1_Click(1);
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        ChooseHighlightedMenuCommand())
      return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::ChooseHighlightedMenuCommand() {
  // A menu opened with the mouse and left with the arrow keys for a command of
  // the menu bar itself ("Record Comments") leaves that command highlighted,
  // but the keys go back to the window's controls and Return would do
  // nothing. Here Return chooses it, as it does for a menu's own items.
  QMenuBar* bar = menuBar();
  QAction* highlighted = bar->activeAction();
  if (!highlighted || highlighted->menu() || bar->hasFocus() || !highlighted->isEnabled())
    return false;
  // The menu bar lets go of the highlight first, as Escape makes it do.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &escape);
  highlighted->trigger();
  return true;
}

bool MainWindow::event(QEvent* event) {
  // The first showing counts as the first activation even where no window
  // manager activates the window.
  if (!firstActivationDone_ &&
      (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
    firstActivationDone_ = true;
    Activate();
  }
  return QMainWindow::event(event);
}

QStringList MainWindow::ListRows() {
  FlushPendingRows();
  return List1->Rows();
}

void MainWindow::FlushPendingRows() { List1->ShowHeldItems(); }

void MainWindow::Activate() {
  if (!ended_) SwitchToTC();
}

bool MainWindow::IsProgramWindow(const QWindow* window) const {
  if (!window) return false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() != window) continue;
    return widget == this || qobject_cast<CommentsDialog*>(widget) ||
           qobject_cast<SeekDialog*>(widget) || qobject_cast<AboutDialog*>(widget) ||
           qobject_cast<LiveViewDialog*>(widget) || qobject_cast<MixtureTableWindow*>(widget);
  }
  return false;
}
