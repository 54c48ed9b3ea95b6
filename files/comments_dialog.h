#pragma once
// The comments window: the user's free text about a recording, saved with it
// in the data file. It does not block the main window; OK hands the text
// back, while Cancel, or another of the program's own windows (the main
// window, file seek, about) becoming active, closes it and drops what was
// typed. Message boxes and file dialogs coming and going leave it open.
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWindow;

class CommentsDialog : public QWidget {
  Q_OBJECT
 public:
  // Tells whether a window is one of the program's own windows.
  using WindowTest = std::function<bool(const QWindow*)>;

  // `owner` is the main window: the comments window stays in front of it and
  // goes with it. `isProgramWindow` tells the windows whose activation closes
  // this one; without it only the owner counts.
  CommentsDialog(const QString& comments, QWidget* owner, WindowTest isProgramWindow = {});

  // Controls, named as the window has always named them.
  QPlainTextEdit* Text1 = nullptr;
  QPushButton* Command1[2] = {};  // 0 OK, 1 Cancel
  QLabel* Label1 = nullptr;       // the tip

  // OK (0) or Cancel (1).
  void Command1_Click(int Index);

  // The text as it would be taken by OK: the comments exactly as they came in
  // when the user did not change them, otherwise the editor's lines joined by
  // CR LF, the line break the data file and the rest of the program use.
  QString EditedText() const;

 signals:
  void CommentsAccepted(const QString& comments);
  // The window has closed, whichever way.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FocusWindowChanged(QWindow* now);
  void PromptVisibleChanged(bool visible);

  QString original_;
  WindowTest isProgramWindow_;
  bool wasActive_ = false;
  // A window that is not one of the program's own (a message box) has become
  // active since this one last was.
  bool promptCameSince_ = false;
  bool closing_ = false;
};
