#pragma once
// The program's one main window. It owns AppState and every control, and its
// procedures (named as the program has always named them) wire the controls
// to the subsystem objects and the widget-free logic of the folders below.
// The procedures of each subsystem live in their own main_window_*.cpp here.

#include <QMainWindow>
#include <QPointer>
#include <optional>

#include "acquisition/recorder.h"
#include "base/app_state.h"
#include "base/reading_log.h"
#include "base/services.h"
#include "display/chart_geometry.h"
#include "display/live_view_messages.h"
#include "display/reading_list.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QWindow;
class PictureBox;
class Gauge;
class StripChart;
class EnginePanel;
struct PortIdentity;
struct ChartSettings;
struct LineControl;
struct ShapeControl;
class CommentsDialog;
class AboutDialog;
class LiveViewDialog;
class LiveViewFeed;
class LiveViewServer;
struct SeekContext;
struct ExchangeRead;
struct InterruptedRecording;
class MixtureTableControl;

// The hidden text box of the recording log: the text of the reading log the
// list shows, exactly, line breaks included (CR LF, or a lone CR from an
// RQ-M9). Save writes it; Open puts a file's log in it for the replot.
class TextHolder : public QWidget {
 public:
  TextHolder(ReadingLog& log, QWidget* parent) : QWidget(parent), log_(log) {}
  const QString& Text() const { return log_.Text(); }
  void SetText(const QString& text) { log_.SetText(text); }
  void Append(const QString& text) { log_.AppendText(text); }

 private:
  ReadingLog& log_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(const Services& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load event: everything that happens before the window is first shown.
  void StartUp();
  // Once the window is up, before anything else: a recording that a dead
  // program left in the folder is offered back (Yes: replotted as unsaved
  // data) or kept in a file of its own (No). Either way it is asked once.
  void OfferInterruptedRecording();

  AppState& state() { return st; }
  // The recording: port, frame reader, pass and its state.
  Recorder& recorder() { return *recorder_; }
  // The dial gauge and the strip chart, each owning its own drawing state.
  Gauge& gauge() { return *gauge_; }
  StripChart& chart() { return *chart_; }
  // The mixture table of the recording on screen, and its window.
  MixtureTableControl& mixtureTable() { return *mixtureTable_; }
  const Services& services() const { return sv; }
  // True once the exit procedure has ended the program.
  bool Ended() const { return ended_; }

  // ---- Application core ----
  // Reads (SaveFlag 0) or writes (SaveFlag 1) the settings file. Returns the
  // failure's error number, 0 on success.
  int LoadSaveConfig(qint16 SaveFlag);
  void ExitProcedure();
  void SetWindowTitleFromState();
  // No current file: the start-up name "Untitled" in the data folder, and the title.
  void SetUntitled();

  // ---- Fuel and logger settings, gauge ----
  void UpdateForm();
  void SwitchToTC();
  void RedrawGauge(QWidget* frmIn, qint16 WhichOne);
  void DrawGaugeNeedle(qint16 WhichOne, float GaugeReading);

  // ---- Serial port and frame reader ----
  // Opens the logger's port; false (after telling the user why) when it cannot.
  bool StartComm();
  void ReadComm();

  // ---- Recording loop and strip chart ----
  void Command1_Click(int Index);
  void Timer1_Timer();
  // `Reading` is the number of the reading whose line is `LastText1`, logged
  // at `RecordTime`; UseRecordedTime 1 places it by that time (a replot), 0
  // by the live clock. DoingStripChart 2 (start-up) lays the chart out, plots
  // nothing and becomes 1.
  void UpdateScreen(qint16& DoingStripChart, double RecordTime, const QString& LastText1,
                    qint16 UseRecordedTime, double Reading);

  // ---- Data file, review cursor ----
  void LoadSaveAFFile(qint16 LoadFlag);
  void SetCurrentFileName();
  void SaveAs();
  // Reads the data file at `Path` and replots it: Open after its dialog, and
  // a file named on the command line.
  void OpenDataFile(const QString& Path);
  void AnalyzeData();
  // A CSV or MSL log that Open read: its rows and comments take the place of
  // a data file's, ready for AnalyzeData.
  void AdoptExchangeRead(const ExchangeRead& read);
  void DrawGraphCursor(float& MousX, float& MousY, int& Index, qint16& FromListFlag);
  void List1_Click();

  // ---- Export, comments, documents, tools ----
  void ViewDocument(const QString& DocPath, const QString& DocName);
  void ViewWebSite(const QString& WebAddress, const QString& SiteName);
  // What the file-seek window works on: seekFileName, the prompts, and this
  // window to hand activation back to.
  SeekContext SeekWindowContext();

  // ---- Controls (names as the window has always had them) ----
  // The gauge's and the chart's controls are theirs; these point at them.
  QLabel* Label1[5] = {};           // 0 time readout, 1 "sec", 2 "Time", 3 hint, 4 fuel caption
  QPushButton* Command1[5] = {};    // 0 Start, 1 Stop, 2 Off, 3 Cont., 4 Halt
  PictureBox* Picture5[1] = {};     // dial gauge
  QLabel* Label10[8] = {};          // dial numbers
  QLabel* Label11[1] = {};          // digital readout
  LineControl* Line1[1] = {};       // needle
  ShapeControl* Shape5[1] = {};     // ring
  QLabel* Label3 = nullptr;         // heading over the list
  ReadingList* List1 = nullptr;     // the reading list
  QLabel* Label7 = nullptr;         // logger status text
  QLabel* Picture2 = nullptr;       // logo
  QPushButton* Command3 = nullptr;  // export
  QWidget* Picture6 = nullptr;      // strip-chart frame
  QLabel* Label15[3] = {};          // trace captions and the time-division note
  PictureBox* Picture3[kSectionCount] = {};  // chart sections
  QLabel* Label2[kSectionCount] = {};        // review markers, one per section
  QLabel* Label14[2 * kSectionCount] = {};   // scale texts: 2i top, 2i+1 bottom of section i
  TextHolder* Text1 = nullptr;               // the recording log
  PictureBox* Picture1 = nullptr;            // hidden work picture for printing
  QTimer* Timer1 = nullptr;

  QMenu* mnuFile = nullptr;
  QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr,
          *mnuExport = nullptr, *mnuPrint = nullptr, *mnuPrintSetup = nullptr, *mnuExit = nullptr;
  QAction *mnuExportAs = nullptr, *mnuReviewReport = nullptr;
  QMenu* mnuOptions = nullptr;
  QAction* mnuStripChartTime = nullptr;
  QMenu* mnuThickness = nullptr;
  QAction *mnuThin = nullptr, *mnuThick = nullptr, *mnuThickest = nullptr;
  QMenu* mnuFuelType = nullptr;
  QAction *mnuGasoline = nullptr, *mnuMethanol = nullptr, *mnuEthanol = nullptr,
          *mnuPropane = nullptr, *mnuCNG = nullptr, *mnuLambda = nullptr;
  QMenu* mnuComPorts = nullptr;
  QAction* mnuComPort1 = nullptr;
  QAction* mnuComPortEngine = nullptr;
  QMenu* mnuAFSensorType = nullptr;
  QAction *mnuRQG7 = nullptr, *mnuRQM9 = nullptr;
  QAction *mnuDoNotRecordToFile = nullptr, *mnuRecordToFile = nullptr;
  QAction* mnuLiveView = nullptr;
  QAction* mnuComments = nullptr;
  QAction* mnuMixtureTable = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction *mnuHelpHelp = nullptr, *mnuAbout = nullptr, *mnuWeb = nullptr;

  // Last mouse press on a chart section, in that section's units.
  float clickX = 0, clickY = 0;

  // Menu commands and control events.
  void mnuOpen_Click();
  void mnuSave_Click();
  void mnuSaveAs_Click();
  void mnuExport_Click();
  void mnuExportAs_Click();
  void mnuReviewReport_Click();
  void mnuPrint_Click();
  void mnuPrintSetup_Click();
  void mnuExit_Click();
  void mnuStripChartTime_Click();
  void mnuThickness_Click(qint16 thickness);
  void mnuFuel_Click(qint16 fuel);
  void mnuComPort1_Click();
  // The OBD-II adapter's port, or None (main_window_engine.cpp).
  void mnuComPortEngine_Click();
  void mnuRQG7_Click();
  void mnuRQM9_Click();
  // The model the recorder found on the line, chosen as the A/F Sensor Type
  // menu would choose it; a recording under way starts again with it.
  void SwitchLoggerModel(qint16 loggerModel);
  void mnuDoNotRecordToFile_Click();
  void mnuRecordToFile_Click();
  void mnuComments_Click();
  void mnuLiveView_Click();
  void mnuMixtureTable_Click();
  // The table window's Export button: the table as CSV, to a file the user names.
  void MixtureTableExport_Click();
  void mnuHelpHelp_Click();
  void mnuAbout_Click();
  void mnuWeb_Click();
  void Command3_Click();
  void Picture3_MouseDown(int Index, QPointF position);
  void Picture3_Click(int Index);

  // The window becomes the program's active window again: after start-up, and
  // when one of the program's own windows (comments, file seek, about) closes
  // or gives way. Message boxes and file dialogs closing do not count.
  void Activate();
  // True for this window and the program's own windows (comments, file seek,
  // about); message boxes, input boxes and file dialogs are not among them.
  bool IsProgramWindow(const QWindow* window) const;

  // The program's own windows that, when they close, hand activation back.
  QPointer<CommentsDialog> frmComments;
  QPointer<AboutDialog> frmAbout;
  QPointer<LiveViewDialog> frmLiveView;

  // ---- Live view in a browser ----
  // The server every logged reading goes to, listening or not.
  LiveViewServer& liveView() { return *liveView_; }
  // Starts the live view at start-up: where the command line asks for this
  // run only, else as the user last left it in the dialog. The line for
  // standard error: its address, or why it is not on; empty when it is off.
  QString StartLiveView(const std::optional<LiveViewAddress>& commandLine);

 signals:
  // The exit procedure has ended the program; main() quits the application.
  void ProgramEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void InitActionsConnections();
  // Makes the live view's server and feeds it the recorder's lines and state.
  void WireLiveView();
  void KeepPicture1OutOfSight();
  bool ChooseHighlightedMenuCommand();
  void EndProgram();

  // Strip chart pieces.
  void ChartLayout();
  ChartSettings CurrentChartSettings() const;
  // Cuts the lines before `firstKept` from the log and the list.
  void TrimLogAndList(const QString& firstKept);
  float LiveClock();
  // The text of every row of the reading list, top to bottom (replayed rows
  // still held back included).
  QStringList ListRows();

  void StopRecording(int Index);
  void StartRecording();
  // The message for a Start while the program with process id `holder`
  // records in this folder.
  void RefuseStart(qint64 holder);
  void RunPass();
  void FinishPendingStops();
  // A reading line the recorder logged: the readout, the log and the list.
  void ShowLoggedLine(const QString& line, double elapsedTime, const QString& readingText);
  // The comments as they would be saved now: the comments window's text while
  // it is open, else the comments taken.
  QString CommentsNow() const;
  // Keeps them beside the raw file of a recording in progress.
  void KeepComments();
  // The interrupted recording `recording`, with the comments kept for it,
  // replotted as an opened file would be, but unsaved and with no file.
  void ShowInterrupted(const InterruptedRecording& recording, const QString& comments);
  // The ports 1..16 tried one by one: the numbers that open, and what each is.
  struct PortScan {
    QString available;
    QList<PortIdentity> identities;
  };
  PortScan ScanPorts();
  // ---- Engine data (main_window_engine.cpp) ----
  // The adapter's port as the program's own settings file keeps it.
  void LoadEngineChoice();
  // The panel tells what the adapter does while no values come.
  void WatchEngineAdapter();
  // Beside the data file just written: its engine data, or no stale ones.
  // False (after saying so) when they could not be.
  bool SaveEngineWithDataFile();
  // The panel shows the engine's values of row `row` of the list.
  void ShowEngineOfRow(qsizetype row);
  // After a replot's rows are rebuilt, each gets its values again.
  void ApplyEngineAfterReplot(const QByteArray& companion);
  // After a port number was chosen: offer to keep it bound to its adapter.
  void OfferAdapterBinding(const PortIdentity& port);
  // Puts the replayed rows still held back into the list.
  void FlushPendingRows();
  // Under the list: how much of an opened recording the chart shows, when
  // not all of it.
  void ShowHowMuchIsShown();
  // The file an export or report goes to, or nothing when the user cancels.
  std::optional<QString> AskWhereToSave(const QString& title, const QString& filter,
                                        const QString& suffix);

  AppState st;
  Services sv;
  Recorder* recorder_;
  Gauge* gauge_ = nullptr;                       // a child of the window
  StripChart* chart_ = nullptr;                  // a child of the window
  MixtureTableControl* mixtureTable_ = nullptr;  // a child of the window
  EnginePanel* enginePanel_ = nullptr;
  // The engine data the next replot gives its rows: an opened file's (empty
  // for none), or, when not set, those the rows had before it.
  std::optional<QByteArray> engineForReplot_;
  bool engineAdapterWatched_ = false;  // the recorder makes its adapter once
  bool ended_ = false;
  bool ending_ = false;
  bool firstActivationDone_ = false;  // the first activation or showing has run Activate
  // Set for one UpdateScreen of a replot whose line the screen will not show.
  bool holdNeedle_ = false;
  // Typed comments are kept beside the raw file once the typing pauses.
  QTimer* commentsKeep_ = nullptr;
  LiveViewServer* liveView_ = nullptr;  // a child of the window
  LiveViewFeed* liveViewFeed_ = nullptr;
};
