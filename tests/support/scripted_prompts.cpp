/*
 * Answers prompts from a queue of scripted steps and logs every prompt asked. The scripting
 * methods push steps onto the back of the queue. Each prompt method builds a Record and hands it
 * to Next, which logs it, checks the front step's kind and pops that step. A test therefore
 * scripts every answer, and any During action, before running the code that prompts, in the order
 * the prompts will appear.
 */
#include "tests/support/scripted_prompts.h"

#include <QTest>

namespace {
const char* KindName(ScriptedPrompts::Kind kind) {
  switch (kind) {
    case ScriptedPrompts::Kind::Message:
      return "message box";
    case ScriptedPrompts::Kind::InputBox:
      return "input box";
    case ScriptedPrompts::Kind::OpenFile:
      return "open dialog";
    case ScriptedPrompts::Kind::SaveFile:
      return "save dialog";
    case ScriptedPrompts::Kind::PrinterSetup:
      return "printer set-up";
  }
  // Reached only for a value outside the listed kinds, since each case returns.
  return "prompt";
}
}  // namespace

void ScriptedPrompts::Answer(PromptAnswer answer) {
  script_.push_back(Step{Kind::Message, answer, {}, {}, false, {}});
}
void ScriptedPrompts::Type(const QString& text) {
  script_.push_back(Step{Kind::InputBox, PromptAnswer::Ok, text, {}, false, {}});
}
void ScriptedPrompts::ChooseFile(const QString& path) {
  script_.push_back(Step{Kind::OpenFile, PromptAnswer::Ok, {}, path, false, {}});
}
void ScriptedPrompts::CancelFile() {
  script_.push_back(Step{Kind::OpenFile, PromptAnswer::Cancel, {}, std::nullopt, false, {}});
}
void ScriptedPrompts::PrinterSetup(bool accept) {
  script_.push_back(Step{Kind::PrinterSetup, PromptAnswer::Ok, {}, {}, accept, {}});
}
void ScriptedPrompts::During(std::function<void()> action) {
  // During attaches to the most recently scripted step, so it must follow the Answer, Type, file
  // or printer call it belongs to.
  if (script_.empty()) {
    QTest::qFail("During() needs a scripted prompt before it", __FILE__, __LINE__);
    return;
  }
  script_.back().during = std::move(action);
}

QStringList ScriptedPrompts::Texts() const {
  QStringList texts;
  for (const Record& record : log_) texts << record.text;
  return texts;
}

ScriptedPrompts::Step ScriptedPrompts::Next(Kind kind, const Record& record) {
  // The prompt is logged before the check, so an unexpected prompt still shows up in Log and
  // Texts.
  log_.append(record);
  // File dialogs are scripted alike for open and save.
  auto matches = [kind](Kind scripted) {
    // No method scripts a SaveFile step, so a save dialog is answered by a step made with
    // ChooseFile or CancelFile.
    const bool fileKind = kind == Kind::OpenFile || kind == Kind::SaveFile;
    return scripted == kind || (fileKind && scripted == Kind::OpenFile);
  };
  if (script_.empty() || !matches(script_.front().kind)) {
    const QByteArray message =
        QStringLiteral("Unexpected %1: \"%2\" (title \"%3\")")
            .arg(QString::fromLatin1(KindName(kind)), record.text, record.title)
            .toLocal8Bit();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    // qFail only records the failure, and the caller still gets an answer. Here that answer is a
    // cancel with no text, no file and no acceptance, so the code under test takes its cancel
    // path.
    Step none{kind, PromptAnswer::Cancel, {}, std::nullopt, false, {}};
    return none;
  }
  Step step = script_.front();
  // The step leaves the queue before its action runs, so a prompt raised inside the action is
  // matched against the following step.
  script_.pop_front();
  if (step.during) step.during();
  return step;
}

PromptAnswer ScriptedPrompts::Message(const QString& text, PromptButtons buttons, PromptIcon icon,
                                      const QString& title,
                                      std::optional<PromptAnswer> defaultButton) {
  Record record{Kind::Message, title.isEmpty() ? kDefaultTitle : title, text, buttons, icon, {}, {},
                defaultButton};
  const Step step = Next(Kind::Message, record);
  // A box with only an OK button answers Ok whatever was scripted, yet it still consumes a
  // scripted step.
  if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
  return step.answer;
}

QString ScriptedPrompts::InputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) {
  Record record{Kind::InputBox,
                title.isEmpty() ? kDefaultTitle : title,
                prompt,
                PromptButtons::Ok,
                PromptIcon::None,
                defaultText,
                {},
                std::nullopt};
  return Next(Kind::InputBox, record).text;
}

std::optional<QString> ScriptedPrompts::OpenFileDialog(const FileDialogRequest& request) {
  Record record{Kind::OpenFile,    request.dialogTitle, request.dialogTitle,
                PromptButtons::Ok, PromptIcon::None,    request.fileName,
                request,           std::nullopt};
  return Next(Kind::OpenFile, record).file;
}

std::optional<QString> ScriptedPrompts::SaveFileDialog(const FileDialogRequest& request) {
  Record record{Kind::SaveFile,    request.dialogTitle, request.dialogTitle,
                PromptButtons::Ok, PromptIcon::None,    request.fileName,
                request,           std::nullopt};
  return Next(Kind::SaveFile, record).file;
}

bool ScriptedPrompts::PrinterSetupDialog(QPrinter&) {
  Record record{Kind::PrinterSetup, {}, {}, PromptButtons::Ok,
                PromptIcon::None,   {}, {}, std::nullopt};
  // The printer is left untouched, and only the scripted acceptance is returned.
  return Next(Kind::PrinterSetup, record).accept;
}
