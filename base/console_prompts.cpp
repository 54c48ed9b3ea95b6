/*
 * Answers every prompt without a user. A message is printed to the stored error stream as one
 * line. Any other request returns its cancelled value: an empty string, no file or false.
 */
#include "base/console_prompts.h"

#include <QRegularExpression>

QString OneLine(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  // Works on a copy because replace changes the string in place. For example, "a\r\n\r\nb" becomes
  // "a  b", and surrounding blanks are trimmed.
  return QString(text).replace(breaks, QStringLiteral("  ")).trimmed();
}

PromptAnswer ConsolePrompts::Message(const QString& text, PromptButtons buttons, PromptIcon,
                                     const QString&, std::optional<PromptAnswer>) {
  err_ << OneLine(text) << Qt::endl;
  // An Ok-only message answers Ok; any other button set answers No, whatever default button is
  // passed.
  return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
}

QString ConsolePrompts::InputBox(const QString&, const QString&, const QString&) {
  return QString();
}

std::optional<QString> ConsolePrompts::OpenFileDialog(const FileDialogRequest&) {
  return std::nullopt;
}

std::optional<QString> ConsolePrompts::SaveFileDialog(const FileDialogRequest&) {
  return std::nullopt;
}

bool ConsolePrompts::PrinterSetupDialog(QPrinter&) { return false; }
