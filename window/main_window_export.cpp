// Export of the reading list, and the comments window.
#include <QPlainTextEdit>
#include <QTimer>

#include "acquisition/recorder.h"
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "files/comments_dialog.h"
#include "files/export_file.h"
#include "window/main_window.h"

void MainWindow::Command3_Click() {
  if (recorder_->StopFlag() != 1) {
    // A running recording ends exactly as the Stop button ends it, questions
    // included; whatever the answers, the export goes on with what was recorded.
    Command1_Click(1);
    LetEventsRun();
  }
  const QString path = JoinPath(sv.folders.work, kExportFileFragment);
  const QStringList rows = ListRows();
  // An export that cannot be written says where and why, and opens no viewer
  // on a stale or missing file.
  if (const FileResult written = SaveWholeFile(path, ExportFileBytes(rows)); !written.ok()) {
    sv.prompts->Message(QStringLiteral("The readings could not be exported to:\n\n") + path +
                            QStringLiteral("\n\n") + written.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
    return;
  }
  ViewDocument(path, kExportFileName);
}

void MainWindow::mnuExport_Click() { Command3_Click(); }

QString MainWindow::CommentsNow() const {
  return frmComments && frmComments->isVisible() ? frmComments->EditedText() : st.comments;
}

void MainWindow::KeepComments() { recorder_->KeepComments(CommentsNow()); }

void MainWindow::mnuComments_Click() {
  if (!frmComments) {
    // Each opening starts from the comments as they are now.
    frmComments = new CommentsDialog(
        st.comments, this, [this](const QWindow* window) { return IsProgramWindow(window); });
    connect(frmComments, &CommentsDialog::CommentsAccepted, this,
            [this](const QString& text) { st.comments = text; });
    // What is typed during a recording outlives a crash of the program.
    connect(frmComments->Text1, &QPlainTextEdit::textChanged, commentsKeep_,
            qOverload<>(&QTimer::start));
    connect(frmComments, &CommentsDialog::Closed, this, [this] {
      // Whatever was typed and not taken is gone now; the comments taken stay.
      commentsKeep_->stop();
      recorder_->KeepComments(st.comments);
    });
    connect(frmComments, &CommentsDialog::Closed, this, &MainWindow::Activate);
  }
  frmComments->show();
  frmComments->raise();
  frmComments->activateWindow();
}
