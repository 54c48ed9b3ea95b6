// The window's controls and menus, placed as they were designed in twips.
#include <QAction>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/main_window.h"
#include "app/layout_helpers.h"
#include "app/paths.h"
#include "app/wrap_button.h"
#include "display/picture_box.h"

namespace {

// Creates a label owned by `parent`, named from the Latin-1 `name`, and placed at `place`, which
// is already in pixels because callers pass it through TwipsRect.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& caption,
                  const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setFont(font);
  return label;
}

// An invalid colour leaves that palette role as it was. A valid background also switches on
// auto-fill, because a widget otherwise leaves its Window role unpainted and shows its parent's
// background through.
void SetColors(QWidget* widget, const QColor& text, const QColor& background) {
  QPalette palette = widget->palette();
  if (text.isValid()) palette.setColor(QPalette::WindowText, text);
  if (background.isValid()) {
    palette.setColor(QPalette::Window, background);
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

}  // namespace

// Builds every widget of the window's client area from design positions in twips, converted by
// TwipsRect, and stores each one in its member field or array slot. Child positions are relative
// to their parent widget, not to the client. The final resize adds the menu bar's size hint as it
// stands when this runs.
void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  // The chart frame reaches 7695 twips down; the client area is made tall
  // enough to show all of it.
  client->setMinimumSize(TwipsToPixels(10455 - 120), TwipsToPixels(7695 + 105));

  const QFont bold12 = SansFont(12, true);
  // The Label1 slots are not created in index order: 2 is the "Time" caption, 0 the boxed readout
  // beside "sec" (1), 3 the wrapping text area and 4 the fuel line.
  Label1[2] = MakeLabel(client, "Label1_2", TwipsRect(240, 60, 615, 340), QStringLiteral("Time"), bold12);
  Label1[0] = MakeLabel(client, "Label1_0", TwipsRect(240, 420, 1095, 375), QString(), bold12);
  Label1[0]->setFrameShape(QFrame::Box);
  // The readout starts empty and is drawn as black text on a white box.
  SetColors(Label1[0], Qt::black, Qt::white);
  Label1[1] = MakeLabel(client, "Label1_1", TwipsRect(1440, 420, 615, 375), QStringLiteral("sec"), bold12);

  const QFont bold135 = SansFont(13.5, true);
  // Indexed like Command1. The names are applied in the loop further down, only after slots 2 to 4
  // have been created inside Picture6.
  const char* const buttonNames[5] = {"Command1_0", "Command1_1", "Command1_2", "Command1_3",
                                      "Command1_4"};
  // Start and Stop share the 13.5-point bold font, and each is 615 twips tall with a 105-twip gap
  // between them (960 + 615 = 1575, next top 1680).
  Command1[0] = new QPushButton(QStringLiteral("Start <F1>"), client);
  Command1[0]->setGeometry(TwipsRect(240, 960, 1815, 615));
  Command1[1] = new QPushButton(QStringLiteral("Stop <F2>"), client);
  Command1[1]->setGeometry(TwipsRect(240, 1680, 1815, 615));
  Command1[0]->setFont(bold135);
  Command1[1]->setFont(bold135);

  // A 1455-twip-tall block that wraps its text from the top-left corner.
  Label1[3] = MakeLabel(client, "Label1_3", TwipsRect(240, 2400, 1815, 1455), QString(), SansFont(9.75, false));
  Label1[3]->setWordWrap(true);
  Label1[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1[4] = MakeLabel(client, "Label1_4", TwipsRect(240, 3960, 1935, 375), QStringLiteral("Fuel: Gasoline"),
                        SansFont(9.75, true));

  // The gauge panel: a black PictureBox. The eight Label10 labels get no geometry here, and they
  // ignore the mouse so clicks reach the panel under them.
  Picture5[0] = new PictureBox(client);
  Picture5[0]->setObjectName(QStringLiteral("Picture5_0"));
  Picture5[0]->setGeometry(TwipsRect(2280, 120, 4335, 4035));
  Picture5[0]->SetBackground(Qt::black);
  for (int i = 0; i < 8; ++i) {
    Label10[i] = new QLabel(Picture5[0]);
    Label10[i]->setObjectName(QStringLiteral("Label10_%1").arg(i));
    Label10[i]->setAlignment(Qt::AlignCenter);
    Label10[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  Label11[0] = new QLabel(Picture5[0]);
  Label11[0]->setObjectName(QStringLiteral("Label11_0"));
  Label11[0]->setGeometry(TwipsRect(960, 1200, 1695, 975));
  Label11[0]->setAlignment(Qt::AlignCenter);
  // If Liberation Sans is not installed, the SansSerif style hint makes Qt fall back to some
  // sans-serif family at 44.25 points.
  QFont readoutFont(QStringLiteral("Liberation Sans"));
  readoutFont.setStyleHint(QFont::SansSerif);
  readoutFont.setPointSizeF(44.25);
  Label11[0]->setFont(readoutFont);
  // Blue digits on a black fill that matches the panel.
  SetColors(Label11[0], QColor(0x00, 0x00, 0xFF), Qt::black);
  Label11[0]->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The ring and needle as designed; the gauge places them in its own units.
  Shape5[0] = ShapeControl{120, 120, 3375, 3135, Qt::white, 3};
  Line1[0] = LineControl{1800, 1680, 840, 2520, QColor(0x00, 0x00, 0xFF), 8};

  // Label3 heads the List1 columns. List1 has uniform item sizes, so Qt sizes every row from one
  // item instead of measuring each.
  Label3 = MakeLabel(client, "Label3", TwipsRect(6840, 120, 2655, 255), QStringLiteral("Time     A/F"),
                     SansFont(8.25, false));
  List1 = new QListWidget(client);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(TwipsRect(6840, 360, 1575, 3570));
  List1->setUniformItemSizes(true);
  List1->setFont(SansFont(8.25, false));
  // Empty line under the list, 3375 twips wide.
  Label7 = MakeLabel(client, "Label7", TwipsRect(6840, 3960, 3375, 255), QString(), SansFont(8.25, false));

  Picture2 = new QLabel(client);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setGeometry(TwipsRect(8640, 360, 1660, 1660));
  // Loaded from the Qt resource ":/logo.png". If that resource cannot be read, the pixmap is null
  // and the label shows nothing.
  Picture2->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
  Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Long caption on a 1695 × 1455-twip button, set in the same bold font as Start and Stop.
  Command3 = new WrapButton(QStringLiteral("Export Data To Notepad"), client);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command3->setGeometry(TwipsRect(8640, 2400, 1695, 1455));
  Command3->setFont(bold135);

  // The plain container for the chart strip at the bottom. Everything below is placed relative to
  // its top-left corner.
  Picture6 = new QWidget(client);
  Picture6->setObjectName(QStringLiteral("Picture6"));
  Picture6->setGeometry(TwipsRect(120, 4320, 10215, 3375));
  // Legend row at top 0, 255 twips tall: red text in slot 0, blue text in slot 1 (hidden), black
  // text in slot 2.
  Label15[0] = MakeLabel(Picture6, "Label15_0", TwipsRect(30, 0, 2175, 255), QString(), SansFont(8.25, false));
  SetColors(Label15[0], Qt::red, Qt::white);
  Label15[1] = MakeLabel(Picture6, "Label15_1", TwipsRect(2400, 0, 2415, 255), QString(), SansFont(8.25, false));
  SetColors(Label15[1], Qt::blue, Qt::white);
  Label15[1]->hide();
  Label15[2] = MakeLabel(Picture6, "Label15_2", TwipsRect(4920, 0, 2655, 255),
                         QStringLiteral("Time Divisions are 5 seconds"), SansFont(8.25, false));
  SetColors(Label15[2], Qt::black, Qt::white);
  const QFont small = SansFont(8.25, false);
  // Created right to left by index: Halt (4) at 7680, Cont. (3) at 8520 and Off (2) at 9360. Each
  // is 735 twips wide with an 840-twip step. All three start hidden.
  Command1[4] = new QPushButton(QStringLiteral("Halt"), Picture6);
  Command1[4]->setGeometry(TwipsRect(7680, 20, 735, 240));
  Command1[3] = new QPushButton(QStringLiteral("Cont."), Picture6);
  Command1[3]->setGeometry(TwipsRect(8520, 20, 735, 240));
  Command1[2] = new QPushButton(QStringLiteral("Off"), Picture6);
  Command1[2]->setGeometry(TwipsRect(9360, 20, 735, 240));
  for (int i = 2; i < 5; ++i) {
    Command1[i]->setFont(small);
    Command1[i]->hide();
  }
  // None of the five buttons takes keyboard focus, whether by click or by Tab.
  for (int i = 0; i < 5; ++i) {
    Command1[i]->setObjectName(QString::fromLatin1(buttonNames[i]));
    Command1[i]->setFocusPolicy(Qt::NoFocus);
  }
  // The three chart sections are 3375 twips wide but start 3360 apart, so each overlaps the next
  // by 15 twips. They start at 240, which overlaps the 255-tall legend row by 15 twips.
  const int sectionLefts[3] = {0, 3360, 6720};
  for (int i = 0; i < 3; ++i) {
    Picture3[i] = new PictureBox(Picture6);
    Picture3[i]->setObjectName(QStringLiteral("Picture3_%1").arg(i));
    Picture3[i]->setGeometry(TwipsRect(sectionLefts[i], 240, 3375, 3135));
    // A hidden "+" marker per section, sized to its text by adjustSize.
    Label2[i] = new QLabel(QStringLiteral("+"), Picture3[i]);
    Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    Label2[i]->setFont(SansFont(13.5, false));
    Label2[i]->adjustSize();
    Label2[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label2[i]->hide();
    // Two corner labels per section, in slots 2·i + k; section 1, for example, gets slots 2 and 3.
    // The k = 1 label sits at 2880, so its bottom (2880 + 255 = 3135) meets the section's bottom
    // exactly. MakeLabel gets an empty name because the indexed name is set on the next line.
    for (int k = 0; k < 2; ++k) {
      const int index = 2 * i + k;
      Label14[index] = MakeLabel(Picture3[i], "", TwipsRect(30, k == 0 ? 0 : 2880, 975, 255), QString(), small);
      Label14[index]->setObjectName(QStringLiteral("Label14_%1").arg(index));
      Label14[index]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
  }

  // Text1 and Picture1 are created hidden.
  Text1 = new TextHolder(client);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(TwipsRect(4920, 240, 1815, 1335));
  Text1->hide();
  Picture1 = new PictureBox(client);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(TwipsRect(5040, 2040, 855, 735));
  Picture1->hide();

  // Owned by the window; no interval is set and the timer is not started here.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));

  setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
  // The width is 10455 twips less 8 pixels. The height is the client's minimum plus the menu bar's
  // hint, so the central widget opens at exactly its minimum height.
  resize(TwipsToPixels(10455) - 8, client->minimumHeight() + menuBar()->sizeHint().height());
}

// Builds the menu bar and stores each menu and action in its member. The object names repeat the
// member names so the items can be found by name.
void MainWindow::BuildMenus() {
  // Appends an action to `menu`. When `checkable` is true the action holds a check state, which
  // this method never sets.
  auto action = [this](QMenu* menu, const char* name, const QString& caption, bool checkable = false) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(checkable);
    return item;
  };
  // The name goes on both the submenu and its menu action, so a lookup by name finds either
  // object.
  auto submenu = [](QMenu* parent, const char* name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
  };

  // Top-level menus hang off the menu bar rather than a QMenu, so the two names are set by hand
  // here.
  mnuFile = menuBar()->addMenu(QStringLiteral("File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  mnuNew = action(mnuFile, "mnuNew", QStringLiteral("New"));
  mnuOpen = action(mnuFile, "mnuOpen", QStringLiteral("Open"));
  mnuSave = action(mnuFile, "mnuSave", QStringLiteral("Save"));
  mnuSaveAs = action(mnuFile, "mnuSaveAs", QStringLiteral("Save As"));
  mnuFile->addSeparator();
  mnuExport = action(mnuFile, "mnuExport", QStringLiteral("Export Data to Notepad"));
  mnuFile->addSeparator();
  mnuPrint = action(mnuFile, "mnuPrint", QStringLiteral("Print"));
  mnuPrintSetup = action(mnuFile, "mnuPrintSetup", QStringLiteral("Windows Printer Setup"));
  mnuFile->addSeparator();
  mnuExit = action(mnuFile, "mnuExit", QStringLiteral("Exit"));
  // The usual desktop shortcuts; the captions stay as they are.
  mnuOpen->setShortcut(QKeySequence::Open);
  mnuSave->setShortcut(QKeySequence::Save);
  // Save As and Exit get explicit key combinations instead of standard keys.
  mnuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  mnuPrint->setShortcut(QKeySequence::Print);
  mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  mnuOptions = menuBar()->addMenu(QStringLiteral("Options"));
  mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
  mnuOptions->menuAction()->setObjectName(QStringLiteral("mnuOptions"));
  mnuStripChartTime = action(mnuOptions, "mnuStripChartTime", QStringLiteral("Strip Chart Recording Time"));
  mnuThickness = submenu(mnuOptions, "mnuThickness", QStringLiteral("Graph Line Thickness"));
  // The thickness and fuel items are each checkable on their own; no action group links them here.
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
  mnuAFSensorType = submenu(mnuOptions, "mnuAFSensorType", QStringLiteral("A/F Sensor Type"));
  // Hiding the submenu's action removes it from the Options menu, but its RQ-G7 and RQ-M9 actions
  // still exist for code to check.
  mnuAFSensorType->menuAction()->setVisible(false);
  mnuRQG7 = action(mnuAFSensorType, "mnuRQG7", QStringLiteral("RQ-G7"), true);
  mnuRQM9 = action(mnuAFSensorType, "mnuRQM9", QStringLiteral("RQ-M9"), true);
  mnuOptions->addSeparator();
  mnuDoNotRecordToFile = action(mnuOptions, "mnuDoNotRecordToFile", QStringLiteral("Do Not Record to a File"), true);
  mnuRecordToFile = action(mnuOptions, "mnuRecordToFile", QStringLiteral("Record All Data to File"), true);

  // A bare action on the menu bar: a click triggers it directly, with no dropdown.
  mnuComments = menuBar()->addAction(QStringLiteral("Record Comments"));
  mnuComments->setObjectName(QStringLiteral("mnuComments"));

  mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelpHelp = action(mnuHelp, "mnuHelpHelp", QStringLiteral("Help"));
  mnuAbout = action(mnuHelp, "mnuAbout", QStringLiteral("About D/A Dide Zidude"));
  mnuWeb = action(mnuHelp, "mnuWeb", QStringLiteral("Quenmorr on the Web"));
}
