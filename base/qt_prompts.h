#pragma once
#include "base/prompts.h"

class QWidget;

class QtPrompts : public Prompts {
 public:
  // Boxes and dialogs are shown over `parent` (the main window, once it exists).
  void SetParent(QWidget* parent) { parent_ = parent; }

  PromptAnswer Message(const QString& text, PromptButtons buttons, PromptIcon icon,
                       const QString& title,
                       std::optional<PromptAnswer> defaultButton = std::nullopt) override;
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  std::optional<QString> OpenFileDialog(const FileDialogRequest& request) override;
  std::optional<QString> SaveFileDialog(const FileDialogRequest& request) override;
  bool PrinterSetupDialog(QPrinter& printer) override;

 private:
  QWidget* parent_ = nullptr;
};

// "All Files (*.*)|*.*" as a Qt name filter: "All Files (*)".
QString QtNameFilter(const QString& filter);
