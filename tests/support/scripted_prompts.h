#pragma once
// Prompts for tests: every prompt is recorded, and answered from a script set
// up before the code under test runs. A prompt the script did not expect fails
// the running test.

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "base/prompts.h"

class ScriptedPrompts : public Prompts {
 public:
  enum class Kind { Message, InputBox, OpenFile, SaveFile, PrinterSetup };
  struct Record {
    Kind kind;
    QString title;  // as shown: kDefaultTitle when the caller gave none
    QString text;   // message text or input prompt
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    QString defaultText;
    FileDialogRequest dialog;
    // The button a message box makes the default; none: the platform's choice.
    std::optional<PromptAnswer> defaultButton;
  };

  // Scripting the next prompts, in order.
  void Answer(PromptAnswer answer);      // next message box
  void Type(const QString& text);        // next input box ("" = Cancel)
  void ChooseFile(const QString& path);  // next file dialog
  void CancelFile();                     // next file dialog is cancelled
  void PrinterSetup(bool accept);
  // Runs `action` while the next prompt is "shown" (to act while a box is open).
  void During(std::function<void()> action);

  const QList<Record>& Log() const { return log_; }
  QStringList Texts() const;
  // Unused scripted answers (a test usually expects none left).
  int Pending() const { return static_cast<int>(script_.size()); }
  void Clear() {
    log_.clear();
    script_.clear();
  }

  PromptAnswer Message(const QString& text, PromptButtons buttons, PromptIcon icon,
                       const QString& title,
                       std::optional<PromptAnswer> defaultButton = std::nullopt) override;
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  std::optional<QString> OpenFileDialog(const FileDialogRequest& request) override;
  std::optional<QString> SaveFileDialog(const FileDialogRequest& request) override;
  bool PrinterSetupDialog(QPrinter& printer) override;

 private:
  struct Step {
    Kind kind;
    PromptAnswer answer = PromptAnswer::Ok;
    QString text;
    std::optional<QString> file;
    bool accept = false;
    std::function<void()> during;
  };
  Step Next(Kind kind, const Record& record);
  QList<Record> log_;
  std::deque<Step> script_;
};
