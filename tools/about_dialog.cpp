/*
 * Builds a non-modal about box from controls placed at fixed twip positions, fills them with the
 * maker's details, product text and a program line, and wires OK and Print. The constructor must
 * call BuildControls before it connects buttons or sets texts, because both use the pointers that
 * BuildControls fills. OK, a left click on bare background, and any other accept or reject all end
 * in the overridden done, which runs the hand-back callback at most once. Print captures the box
 * as it is drawn and passes a drawing function to the printing hook the caller supplied, and that
 * hook picks the printer.
 */
#include "tools/about_dialog.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>

#include "base/layout_helpers.h"
#include "base/paths.h"
#include "tools/print_window.h"

namespace {

// Creates a label owned by `parent`, so Qt deletes it with the parent. It sits at an absolute
// rectangle and gets an object name so it can be found by name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font,
                  Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setFont(font);
  label->setAlignment(alignment);
  return label;
}

const QString kProductParagraph1 = QStringLiteral(
    "The D/A Dide Zidude shows the air/fuel ratio that your Quenmorr wideband logger "
    "measures, live on a dial, a strip chart and a list, and keeps every run on disk "
    "with your notes so you can open it again and study it reading by reading.");
const QString kProductParagraph2 = QStringLiteral(
    "Quenmorr Inc. designs and builds instruments for engine builders and tuners: "
    "wideband air/fuel gauges and loggers for gasoline, alcohol and gaseous fuels, "
    "exhaust gas temperature and boost gauges, and the programs that record them. "
    "Every Quenmorr logger sends plain text over a standard serial cable, so your "
    "readings are always yours to keep, print and export.\n\n"
    "For updates to this program and news of other Quenmorr products, visit our web "
    "site or write to us at the address above.");

}  // namespace

// CustomizeWindowHint with no title or button hints asks for a window without the default
// decorations; how much of this the window manager honours depends on the platform.
AboutDialog::AboutDialog(const QString& programKindName, std::function<void()> handBack,
                         Printing print, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint),
      handBack_(std::move(handBack)),
      print_(std::move(print)) {
  setObjectName(QStringLiteral("frmAbout"));
  // The dialog frees itself once closed, so a caller that holds its pointer must drop it when
  // handBack runs.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(QString());
  // Must come before the connects and setText calls below, which dereference the pointers it
  // fills.
  BuildControls();
  connect(cmdOK, &QPushButton::clicked, this, &AboutDialog::cmdOK_Click);
  connect(Command3D1, &QPushButton::clicked, this, &AboutDialog::Command3D1_Click);

  // Opening: the product notes and the program line.
  Label7->setText(kProductParagraph1);
  Label8->setText(kProductParagraph2);
  // The caller's name plus a fixed suffix: "Logger" would show as "Logger v1.1  A.007".
  Label2->setText(programKindName + QStringLiteral(" v1.1  A.007"));
}

void AboutDialog::BuildControls() {
  // The design's twip positions and sizes are turned into pixels. The fixed size stops resizing,
  // so the absolute layout holds.
  move(TwipsToPixels(1515), TwipsToPixels(1380));
  setFixedSize(TwipsToPixels(7095), TwipsToPixels(5655));
  const QFont bold = SansFont(8.25, true);
  const QFont plain = SansFont(8.25, false);

  // The pixmap comes from the resource file and is stretched to fill the box; a missing resource
  // leaves an empty framed box.
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(TwipsRect(120, 120, 1575, 1455));
  Image1->setFrameShape(QFrame::Box);
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap(QStringLiteral(":/maker.png")));

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsRect(120, 1680, 1575, 294));
  cmdOK->setFont(bold);
  // OK is the default button, so Enter accepts. Print has auto-default off, so focus on it does
  // not take Enter over.
  cmdOK->setDefault(true);
  Command3D1 = new QPushButton(QStringLiteral("Print"), this);
  Command3D1->setObjectName(QStringLiteral("Command3D1"));
  Command3D1->setGeometry(TwipsRect(120, 2040, 1575, 294));
  Command3D1->setFont(bold);
  Command3D1->setAutoDefault(false);

  Panel3D1 = new QFrame(this);
  Panel3D1->setObjectName(QStringLiteral("Panel3D1"));
  Panel3D1->setGeometry(TwipsRect(1920, 120, 5085, 2175));
  Panel3D1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3D1->setLineWidth(2);
  const Qt::Alignment centred = Qt::AlignCenter;
  // Label1 is a one-element array and only index 0 exists.
  Label1[0] = MakeLabel(Panel3D1, "Label1_0", TwipsRect(240, 120, 4575, 270), bold, centred);
  Label1[0]->setWordWrap(true);
  Label1[0]->setText(kMakerNameLine);
  Label3 = MakeLabel(Panel3D1, "Label3", TwipsRect(120, 360, 4620, 210), bold, centred);
  Label3->setText(kMakerPostalAddress);
  Label4 = MakeLabel(Panel3D1, "Label4", TwipsRect(240, 600, 4575, 225), bold, centred);
  Label4->setText(kMakerPhoneFax);
  Label10 = MakeLabel(Panel3D1, "Label10", TwipsRect(240, 960, 4575, 210), bold, centred);
  Label10->setText(kMakerWebAddress);
  Label6 = MakeLabel(Panel3D1, "Label6", TwipsRect(240, 1200, 4620, 195), plain, centred);
  Label6->setText(kMakerEmail);
  Label2 =
      MakeLabel(Panel3D1, "Label2", TwipsRect(60, 1500, 4935, 345), SansFont(12, true), centred);
  // Changes only the text colour to a dark blue on a copy of the palette, then sets it back, so
  // the rest of the label's palette is kept.
  QPalette programLine = Label2->palette();
  programLine.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
  Label2->setPalette(programLine);

  Panel3D2 = new QFrame(this);
  Panel3D2->setObjectName(QStringLiteral("Panel3D2"));
  Panel3D2->setGeometry(TwipsRect(120, 2520, 6855, 3015));
  Panel3D2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3D2->setLineWidth(2);
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
  // Both paragraphs wrap inside fixed rectangles, and text longer than its rectangle is clipped
  // rather than scrolled.
  Label7 = MakeLabel(Panel3D2, "Label7", TwipsRect(120, 120, 6615, 855), plain, left);
  Label7->setWordWrap(true);
  Label8 = MakeLabel(Panel3D2, "Label8", TwipsRect(120, 960, 6615, 2025), plain, left);
  Label8->setWordWrap(true);
}

// accept ends in the overridden done, which runs the hand-back.
void AboutDialog::cmdOK_Click() { accept(); }

void AboutDialog::Command3D1_Click() {
  // The box as it shows on the screen, printed at that size.
  const QImage picture = grab().toImage();
  // Only the horizontal logical DPI is passed; PrintFormImage scales both axes from it.
  const double screenDotsPerInch = logicalDpiX();
  // With no printing hook, Print does nothing.
  if (!print_) return;
  // The lambda captures picture and screenDotsPerInch by reference, so the hook must call it
  // before it returns rather than keep it.
  print_([&](QPrinter& printer) { return PrintFormImage(printer, picture, screenDotsPerInch); });
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
  // Only the box's own background counts: presses on the labels and panels
  // pass up to here too, but they lie over a control.
  backgroundPressed_ = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
  QDialog::mousePressEvent(event);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A click needs the press and the release both on bare background inside the box. Pressing on
  // the background and releasing over a label or outside only clears the flag.
  const bool click = backgroundPressed_ && rect().contains(at) && !childAt(at);
  backgroundPressed_ = false;
  if (click)
    accept();
  else
    QDialog::mouseReleaseEvent(event);
}

// done can be reached more than once, for instance by a reject after an accept; closed_ turns
// later calls into no-ops so handBack runs once.
void AboutDialog::done(int result) {
  if (closed_) return;
  closed_ = true;
  QDialog::done(result);
  // Runs after QDialog::done, so the box is already hidden when the caller gets control back.
  if (handBack_) handBack_();
}
