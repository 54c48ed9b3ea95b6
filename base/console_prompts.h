#pragma once
// Prompts for a run without a screen: every message goes to standard error
// as one line, and nobody is there to answer (a question is answered No, an
// input box or a file dialog is cancelled).
#include <QTextStream>

#include "base/prompts.h"

class ConsolePrompts : public Prompts {
 public:
  explicit ConsolePrompts(QTextStream& err) : err_(err) {}
  PromptAnswer Message(const QString& text, PromptButtons buttons, PromptIcon icon,
                       const QString& title,
                       std::optional<PromptAnswer> defaultButton = std::nullopt) override;
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  std::optional<QString> OpenFileDialog(const FileDialogRequest& request) override;
  std::optional<QString> SaveFileDialog(const FileDialogRequest& request) override;
  bool PrinterSetupDialog(QPrinter& printer) override;

 private:
  QTextStream& err_;
};

// A message box's text on one line: each run of line breaks becomes two blanks.
QString OneLine(const QString& text);
