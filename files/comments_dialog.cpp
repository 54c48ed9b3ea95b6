#include "files/comments_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QWindow>
#include <utility>

#include "base/layout_helpers.h"
#include "base/paths.h"

namespace {

const QColor kLightGray(192, 192, 192);

// The editor shows CR LF and lone CR alike as line breaks.
QString EditorLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The editor's text as typed, lines ended by LF. toPlainText() would turn a
// no-break space (byte A0 of a data file) into a plain blank.
QString EditorText(const QPlainTextEdit& editor) {
  QString text = editor.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

}  // namespace

CommentsDialog::CommentsDialog(const QString& comments, QWidget* owner, WindowTest isProgramWindow)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      original_(comments),
      isProgramWindow_(std::move(isProgramWindow)) {
  if (!isProgramWindow_)
    isProgramWindow_ = [owner](const QWindow* window) {
      return owner && window == owner->windowHandle();
    };
  setObjectName(QStringLiteral("frmComments"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Comments"));
  setFont(SansFont(8.25, true));
  QPalette gray = palette();
  gray.setColor(QPalette::Window, kLightGray);
  setPalette(gray);
  setAutoFillBackground(true);
  // The client area as designed; the place is where the window was designed to appear.
  setFixedSize(TwipsToPixels(6420), TwipsToPixels(2775));
  move(TwipsToPixels(2085), TwipsToPixels(2865));

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setGeometry(TwipsRect(90, 90, 6225, 1905));
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the buttons rather than being typed into the comments.
  Text1->setTabChangesFocus(true);
  Text1->setPlainText(comments);

  const QColor windowBackground = QApplication::palette().color(QPalette::Base);
  const char* names[2] = {"Command1_0", "Command1_1"};
  const QString captions[2] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  const QRect places[2] = {TwipsRect(3600, 2160, 1275, 375), TwipsRect(5040, 2160, 1275, 375)};
  for (int i = 0; i < 2; ++i) {
    Command1[i] = new QPushButton(captions[i], this);
    Command1[i]->setObjectName(QString::fromLatin1(names[i]));
    Command1[i]->setGeometry(places[i]);
    QPalette button = Command1[i]->palette();
    button.setColor(QPalette::Button, windowBackground);
    Command1[i]->setPalette(button);
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  }

  Label1 = new QLabel(QStringLiteral("Tip:  Enter comments to describe the specs in this file.  "
                                     "These will be printed with reports and saved when you save "
                                     "this file."),
                      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(TwipsRect(90, 2070, 3345, 735));
  Label1->setFont(SansFont(8.25, false));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setAutoFillBackground(true);
  QPalette labelColors = Label1->palette();
  labelColors.setColor(QPalette::Window, kLightGray);
  Label1->setPalette(labelColors);

  connect(qApp, &QGuiApplication::focusWindowChanged, this, &CommentsDialog::FocusWindowChanged);
}

QString CommentsDialog::EditedText() const {
  const QString shown = EditorText(*Text1);
  // Untouched comments keep their own line breaks, whatever they were.
  if (shown == EditorLines(original_)) return original_;
  QString text = shown;
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

void CommentsDialog::Command1_Click(int Index) {
  if (closing_) return;
  if (Index == 0) emit CommentsAccepted(EditedText());
  close();
}

void CommentsDialog::FocusWindowChanged(QWindow* now) {
  if (closing_ || now == nullptr) return;  // another program took the focus: not ours to judge
  if (now == windowHandle()) {
    wasActive_ = true;
    promptCameSince_ = false;
    return;
  }
  // The editor's own context menu is part of this window.
  if (now->type() == Qt::Popup || now->type() == Qt::ToolTip) return;
  if (!isProgramWindow_(now)) {
    // A message box or a dialog ("Not receiving data." during a recording):
    // it comes and goes, and what was typed stays.
    promptCameSince_ = true;
    connect(now, &QWindow::visibleChanged, this, &CommentsDialog::PromptVisibleChanged,
            Qt::UniqueConnection);
    return;
  }
  if (promptCameSince_) {
    // A box has gone and the window manager handed the activation to the
    // main window, which the user did not choose: this window takes it back,
    // once, so a later click on the main window closes it again.
    promptCameSince_ = false;
    if (wasActive_) activateWindow();
    return;
  }
  // Another window of the program became the active one: close without taking the text.
  if (wasActive_) close();
}

void CommentsDialog::PromptVisibleChanged(bool visible) {
  // The box has gone: the user goes on typing where they were.
  if (!visible && promptCameSince_ && wasActive_ && !closing_) activateWindow();
}

void CommentsDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Command1_Click(1);
    return;
  }
  QWidget::keyPressEvent(event);
}

void CommentsDialog::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  event->accept();
  emit Closed();
}
