// The window's controls and menus, placed as they were designed in twips.
#include <QAction>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "base/layout_helpers.h"
#include "base/paths.h"
#include "display/engine_panel.h"
#include "display/gauge.h"
#include "display/picture_box.h"
#include "display/strip_chart.h"
#include "window/main_window.h"
#include "window/wrap_button.h"

// Makes each child of a new central widget, places it with TwipsRect, and keeps pointers in the
// fields and arrays that the recording, review and menu handlers use. The gauge and the strip
// chart build their own inner widgets, and the window only takes pointers to them. The window's
// size is set last, from the finished client area.
void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  // The chart frame reaches 7695 twips down; the client area is made tall
  // enough to show all of it.
  client->setMinimumSize(TwipsToPixels(10455 - 120), TwipsToPixels(7695 + 105));

  // One bold 12-point font is shared by the three time labels below.
  const QFont bold12 = SansFont(12, true);
  // The indices do not follow screen order: [2] is the caption, [1] the unit, and the boxed
  // black-on-white [0] is where ShowLoggedLine, DrawGraphCursor and the replot write the elapsed
  // time.
  Label1[2] = MakeDesignLabel(client, "Label1_2", TwipsRect(240, 60, 615, 340),
                              QStringLiteral("Time"), bold12);
  Label1[0] =
      MakeDesignLabel(client, "Label1_0", TwipsRect(240, 420, 1095, 375), QString(), bold12);
  Label1[0]->setFrameShape(QFrame::Box);
  SetControlColors(Label1[0], Qt::black, Qt::white);
  Label1[1] = MakeDesignLabel(client, "Label1_1", TwipsRect(1440, 420, 615, 375),
                              QStringLiteral("sec"), bold12);

  const QFont bold135 = SansFont(13.5, true);
  // Indexed like Command1; the names are applied only once all five buttons exist, so every slot 0
  // to 4 must be filled before that loop runs.
  const char* const buttonNames[5] = {"Command1_0", "Command1_1", "Command1_2", "Command1_3",
                                      "Command1_4"};
  // Command1_Click starts a recording for index 0 and stops one for every other index.
  Command1[0] = new QPushButton(QStringLiteral("Start <F1>"), client);
  Command1[0]->setGeometry(TwipsRect(240, 960, 1815, 615));
  Command1[1] = new QPushButton(QStringLiteral("Stop <F2>"), client);
  Command1[1]->setGeometry(TwipsRect(240, 1680, 1815, 615));
  Command1[0]->setFont(bold135);
  Command1[1]->setFont(bold135);

  // This label shows st.stopHint during each pass and st.startHint once the stop flag is seen.
  // Word wrap with top-left alignment lets a long hint fill the tall box downward.
  Label1[3] = MakeDesignLabel(client, "Label1_3", TwipsRect(240, 2400, 1815, 1455), QString(),
                              SansFont(9.75, false));
  Label1[3]->setWordWrap(true);
  Label1[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1[4] = MakeDesignLabel(client, "Label1_4", TwipsRect(240, 3960, 1935, 375),
                              QStringLiteral("Fuel: Gasoline"), SansFont(9.75, true));

  // The gauge owns its numbers, readout, needle and ring. The arrays below are aliases into it, so
  // writing Label11[0] changes the gauge's own readout. Line1 and Shape5 hold addresses that stay
  // valid only while gauge_ exists.
  gauge_ = new Gauge(TwipsRect(2280, 120, 4335, 4035), client);
  Picture5[0] = gauge_;
  for (int i = 0; i < kGaugeLabelCount; ++i) Label10[i] = gauge_->Number(i);
  Label11[0] = gauge_->Readout();
  Line1[0] = &gauge_->Needle();
  Shape5[0] = &gauge_->Ring();

  // The spaces line the two words up over the list's time and A/F columns.
  Label3 = MakeDesignLabel(client, "Label3", TwipsRect(6840, 120, 2655, 255),
                           QStringLiteral("Time     A/F"), SansFont(8.25, false));
  List1 = new ReadingList(client);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(TwipsRect(6840, 360, 1575, 3570));
  List1->setFont(SansFont(8.25, false));
  // Emptied at each Start; ShowHowMuchIsShown writes here when the chart shows only the last part
  // of a file.
  Label7 = MakeDesignLabel(client, "Label7", TwipsRect(6840, 3960, 3375, 255), QString(),
                           SansFont(8.25, false));

  Picture2 = new QLabel(client);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(TwipsRect(8640, 360, 1660, 1660));
  Picture2->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
  Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  enginePanel_ = new EnginePanel(TwipsRect(8640, 2025, 1695, 375), client);

  Command3 = new WrapButton(QStringLiteral("Export Data To Notepad"), client);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setGeometry(TwipsRect(8640, 2400, 1695, 1455));
  Command3->setFont(bold135);

  // The chart calls these lambdas each time it needs the clock or the settings, so later settings
  // changes reach it. They capture this, and the chart is a child of client, so it goes away with
  // the window.
  chart_ = new StripChart([this] { return LiveClock(); }, [this] { return CurrentChartSettings(); },
                          TwipsRect(120, 4320, 10215, 3375), client);
  Picture6 = chart_;
  for (int i = 0; i < kChartCaptionCount; ++i) Label15[i] = chart_->Caption(i);
  for (int i = 0; i < kSectionCount; ++i) {
    Picture3[i] = chart_->Section(i);
    Label2[i] = chart_->Marker(i);
  }
  // Each section has two scale labels, so this array is twice kSectionCount long.
  for (int i = 0; i < 2 * kSectionCount; ++i) Label14[i] = chart_->ScaleLabel(i);
  const QFont small = SansFont(8.25, false);
  // These are children of the chart frame, so their rectangles are measured from its corner. Left
  // to right they read Halt, Cont., Off.
  Command1[4] = new QPushButton(QStringLiteral("Halt"), Picture6);
  Command1[4]->setGeometry(TwipsRect(7680, 20, 735, 240));
  Command1[3] = new QPushButton(QStringLiteral("Cont."), Picture6);
  Command1[3]->setGeometry(TwipsRect(8520, 20, 735, 240));
  Command1[2] = new QPushButton(QStringLiteral("Off"), Picture6);
  Command1[2]->setGeometry(TwipsRect(9360, 20, 735, 240));
  // Only the three frame buttons get the small font and start hidden.
  for (int i = 2; i < 5; ++i) {
    Command1[i]->setFont(small);
    Command1[i]->hide();
  }
  // None of the five buttons takes keyboard focus, so a click leaves focus where it was.
  for (int i = 0; i < 5; ++i) {
    Command1[i]->setObjectName(QString::fromLatin1(buttonNames[i]));
    Command1[i]->setFocusPolicy(Qt::NoFocus);
  }
  // The frame's buttons lie under the sections, whose top row they touch.
  for (int i = 2; i < 5; ++i) Command1[i]->lower();
  // Text1 is never shown. It holds text for List1's log, and ShowInterrupted loads a recovered log
  // through it.
  Text1 = new TextHolder(List1->Log(), client);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(TwipsRect(4920, 240, 1815, 1335));
  Text1->hide();
  Picture1 = new PictureBox(client);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(TwipsRect(5040, 2040, 855, 735));
  Picture1->hide();

  // Made stopped and with no interval; StartRecording sets kTickMilliseconds and starts it. Each
  // tick runs Timer1_Timer.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));

  setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
  // The height adds the menu bar's size hint as it is at this moment to the client's minimum
  // height.
  resize(TwipsToPixels(10455) - 8, client->minimumHeight() + menuBar()->sizeHint().height());
}

// Every item gets an object name equal to its field name. The submenu helper puts that name on
// both the QMenu and its menu action, and the top-level menus below do the same by hand.
void MainWindow::BuildMenus() {
  auto action = [this](QMenu* menu, const char* name, const QString& caption,
                       bool checkable = false) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(checkable);
    return item;
  };
  auto submenu = [](QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
  };

  mnuFile = menuBar()->addMenu(QStringLiteral("File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  mnuNew = action(mnuFile, "mnuNew", QStringLiteral("New"));
  mnuOpen = action(mnuFile, "mnuOpen", QStringLiteral("Open"));
  mnuSave = action(mnuFile, "mnuSave", QStringLiteral("Save"));
  mnuSaveAs = action(mnuFile, "mnuSaveAs", QStringLiteral("Save As"));
  mnuFile->addSeparator();
  mnuExport = action(mnuFile, "mnuExport", QStringLiteral("Export Data to Notepad"));
  mnuExportAs = action(mnuFile, "mnuExportAs", QStringLiteral("Export As…"));
  mnuReviewReport = action(mnuFile, "mnuReviewReport", QStringLiteral("Review Report…"));
  mnuFile->addSeparator();
  mnuPrint = action(mnuFile, "mnuPrint", QStringLiteral("Print"));
  mnuPrintSetup = action(mnuFile, "mnuPrintSetup", QStringLiteral("Windows Printer Setup"));
  mnuFile->addSeparator();
  mnuExit = action(mnuFile, "mnuExit", QStringLiteral("Exit"));
  // The usual desktop shortcuts; the captions stay as they are.
  mnuOpen->setShortcut(QKeySequence::Open);
  mnuSave->setShortcut(QKeySequence::Save);
  // Save As and Exit are given explicit key combinations instead of standard keys.
  mnuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  mnuPrint->setShortcut(QKeySequence::Print);
  mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  mnuOptions = menuBar()->addMenu(QStringLiteral("Options"));
  mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
  mnuOptions->menuAction()->setObjectName(QStringLiteral("mnuOptions"));
  mnuStripChartTime =
      action(mnuOptions, "mnuStripChartTime", QStringLiteral("Strip Chart Recording Time"));
  mnuThickness = submenu(mnuOptions, "mnuThickness", QStringLiteral("Graph Line Thickness"));
  // No action group is made here, so nothing in this method keeps only one thickness or one fuel
  // checked.
  mnuThin = action(mnuThickness, "mnuThin", QStringLiteral("Thin"), true);
  mnuThick = action(mnuThickness, "mnuThick", QStringLiteral("Thick"), true);
  mnuThickest = action(mnuThickness, "mnuThickest", QStringLiteral("Thickest"), true);
  mnuFuelType = submenu(mnuOptions, "mnuFuelType", QStringLiteral("Fuel Type"));
  mnuGasoline = action(mnuFuelType, "mnuGasoline", QStringLiteral("Gasoline"), true);
  mnuMethanol = action(mnuFuelType, "mnuMethanol", QStringLiteral("Methanol"), true);
  mnuEthanol = action(mnuFuelType, "mnuEthanol", QStringLiteral("Ethanol"), true);
  mnuPropane = action(mnuFuelType, "mnuPropane", QStringLiteral("Propane"), true);
  mnuCNG = action(mnuFuelType, "mnuCNG", QStringLiteral("CNG"), true);
  mnuLambda = action(mnuFuelType, "mnuLambda", QStringLiteral("Lambda Readout"), true);
  mnuOptions->addSeparator();
  mnuComPorts = submenu(mnuOptions, "mnuComPorts", QStringLiteral("Com Port(s)"));
  mnuComPort1 = action(mnuComPorts, "mnuComPort1", QStringLiteral("Com Port for 1st Logger"));
  mnuComPortEngine =
      action(mnuComPorts, "mnuComPortEngine", QStringLiteral("Com Port for Engine Data (OBD-II)"));
  mnuAFSensorType = submenu(mnuOptions, "mnuAFSensorType", QStringLiteral("A/F Sensor Type"));
  // The sensor submenu and its two items are built and named but hidden from the menu.
  mnuAFSensorType->menuAction()->setVisible(false);
  mnuRQG7 = action(mnuAFSensorType, "mnuRQG7", QStringLiteral("RQ-G7"), true);
  mnuRQM9 = action(mnuAFSensorType, "mnuRQM9", QStringLiteral("RQ-M9"), true);
  mnuOptions->addSeparator();
  // This pair is checkable. mnuRecordToFile_Click and mnuDoNotRecordToFile_Click set
  // st.recordToFile and then call UpdateForm.
  mnuDoNotRecordToFile =
      action(mnuOptions, "mnuDoNotRecordToFile", QStringLiteral("Do Not Record to a File"), true);
  mnuRecordToFile =
      action(mnuOptions, "mnuRecordToFile", QStringLiteral("Record All Data to File"), true);
  mnuOptions->addSeparator();
  mnuLiveView = action(mnuOptions, "mnuLiveView", QStringLiteral("Live View in Browser..."));

  // These two are plain actions on the menu bar with no menu under them. Clicking the bar entry
  // triggers them.
  mnuComments = menuBar()->addAction(QStringLiteral("Record Comments"));
  mnuComments->setObjectName(QStringLiteral("mnuComments"));
  mnuMixtureTable = menuBar()->addAction(QStringLiteral("Mixture Table"));
  mnuMixtureTable->setObjectName(QStringLiteral("mnuMixtureTable"));
  // The shortcut belongs to an action on the window's menu bar, so F4 opens Mixture Table from
  // anywhere in the window.
  mnuMixtureTable->setShortcut(QKeySequence(Qt::Key_F4));

  mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelpHelp = action(mnuHelp, "mnuHelpHelp", QStringLiteral("Help"));
  mnuAbout = action(mnuHelp, "mnuAbout", QStringLiteral("About D/A Dide Zidude"));
  mnuWeb = action(mnuHelp, "mnuWeb", QStringLiteral("Quenmorr on the Web"));
}
