/*
 * Shows every Prompts request with Qt's own widgets, each one modal over parent_. A message box's
 * title, icon, buttons and default button are translated into QMessageBox settings, and the button
 * that was pressed is translated back into a PromptAnswer. Before any text is shown, ForDisplay
 * turns the program's CR line breaks into LF. The file dialogs take their filter through
 * QtNameFilter and give back the chosen path with native separators.
 */
#include "base/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// The program's texts break lines with CR (two CRs for a blank line); Qt's
// boxes break on LF.
QString ForDisplay(const QString& text) {
  QString shown = text;
  // CR LF has to become one LF before lone CRs are replaced; otherwise each CR LF would turn into
  // two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');
  return shown;
}

}  // namespace

QString QtNameFilter(const QString& filter) {
  // The filter alternates label and patterns. "Text (*.txt)|*.txt;*.log|All Files (*.*)|*.*" gives
  // "Text (*.txt *.log);;All Files (*)". A final label that has no pattern after it is left out.
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*")).replace(u';', u' ');
    QString label = parts[i];
    // The label keeps only the text before its own parenthesis, because the patterns are added
    // again in Qt's form. A label without '(' gives indexOf -1, and left(-1) returns the whole
    // label.
    label = label.left(label.indexOf(u'(')).trimmed();
    filters << QStringLiteral("%1 (%2)").arg(label, patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

PromptAnswer QtPrompts::Message(const QString& text, PromptButtons buttons, PromptIcon icon,
                                const QString& title, std::optional<PromptAnswer> defaultButton) {
  QMessageBox box(parent_);
  box.setWindowTitle(title.isEmpty() ? kDefaultTitle : title);
  // Plain text, so characters such as '<' in a message are shown as typed and never read as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ForDisplay(text));
  switch (icon) {
    case PromptIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case PromptIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case PromptIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case PromptIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case PromptIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  switch (buttons) {
    case PromptButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case PromptButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case PromptButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  if (defaultButton) {
    switch (*defaultButton) {
      case PromptAnswer::Ok:
        box.setDefaultButton(QMessageBox::Ok);
        break;
      case PromptAnswer::Yes:
        box.setDefaultButton(QMessageBox::Yes);
        break;
      case PromptAnswer::No:
        box.setDefaultButton(QMessageBox::No);
        break;
      case PromptAnswer::Cancel:
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    }
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
    default:
      // Any other result counts as Ok only in an Ok-only box and as Cancel in the others. This
      // includes the Ok button itself and a box closed without pressing Yes, No or Cancel.
      return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
  }
}

QString QtPrompts::InputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(parent_, title.isEmpty() ? kDefaultTitle : title, ForDisplay(prompt),
                            QLineEdit::Normal, defaultText, &ok);
  // On Cancel the empty text is returned even if the user had typed something, as the Prompts
  // contract promises.
  return ok ? answer : QString();
}

std::optional<QString> QtPrompts::OpenFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(parent_, request.dialogTitle, request.initDir, QtNameFilter(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // An empty proposed name leaves the dialog's own selection alone.
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // A cancelled dialog, or one accepted with nothing selected, gives no path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Qt always reports '/' separators. They are turned into the platform's own separator here, so
  // the path matches the ones JoinPath builds.
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::optional<QString> QtPrompts::SaveFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(parent_, request.dialogTitle, request.initDir, QtNameFilter(request.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is switched off only when the kFlagOverwritePrompt bit is missing. With
  // flags 4098 the bit of value 2 is set, so the dialog asks before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kFlagOverwritePrompt));
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

bool QtPrompts::PrinterSetupDialog(QPrinter& printer) {
  // The dialog writes the user's choices straight into `printer`; the result only says whether it
  // was accepted.
  QPrintDialog dialog(&printer, parent_);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  return dialog.exec() == QDialog::Accepted;
}
