#pragma once
// Everything the program asks or tells the user goes through Prompts, so tests
// can script the answers and read back every text that was shown.

#include <QString>
#include <optional>

class QPrinter;

// Title shown by every message box that names no title of its own.
inline const QString kDefaultTitle = QStringLiteral("A/F Data Logger");

enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptAnswer { Ok, Yes, No, Cancel };

// Bits of a file dialog's flags: ask before replacing a file (save), and
// offer only files that exist (open).
constexpr int kFlagOverwritePrompt = 2;
constexpr int kFlagFileMustExist = 4096;

// The properties the program sets on a file dialog before showing it.
struct FileDialogRequest {
  QString filter;       // "All Files (*.*)|*.*"
  QString fileName;     // proposed name
  QString dialogTitle;  // "Save a File", "Open a File"
  int flags = 0;        // kFlagOverwritePrompt, kFlagFileMustExist
  QString initDir;      // folder shown first
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // A modal message box. An empty title shows kDefaultTitle. `defaultButton`
  // is the button Return presses; without it the platform chooses.
  virtual PromptAnswer Message(const QString& text, PromptButtons buttons = PromptButtons::Ok,
                               PromptIcon icon = PromptIcon::None, const QString& title = QString(),
                               std::optional<PromptAnswer> defaultButton = std::nullopt) = 0;
  // A one-line input box; returns the empty text on Cancel.
  virtual QString InputBox(const QString& prompt, const QString& title,
                           const QString& defaultText) = 0;
  // File dialogs: the chosen full path, or nothing on Cancel.
  virtual std::optional<QString> OpenFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileDialog(const FileDialogRequest& request) = 0;
  // The platform's printer set-up dialog for `printer`; false on Cancel.
  virtual bool PrinterSetupDialog(QPrinter& printer) = 0;
};
