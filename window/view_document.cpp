// Showing text documents in an outside viewer, and the Help command.
#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/launcher.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "tools/viewer_chain.h"
#include "window/main_window.h"

void MainWindow::ViewDocument(const QString& DocPath, const QString& DocName) {
  // The notice comes first and always, even when no viewer will start.
  sv.prompts->Message(ViewerNotice(DocName));
  // The path is one argument: a program folder with blanks in its name still
  // opens the right file.
  for (const QString& viewer : TextViewerChain()) {
    if (sv.launcher->StartDetached(viewer, {DocPath})) return;
  }
  sv.prompts->Message(kViewerNotFound);
}

void MainWindow::mnuHelpHelp_Click() {
  // Help closes nothing: the one file the program keeps open is the raw file
  // of a running recording, and closing it here would silently end that
  // file while the recording goes on.
  LetEventsRun();
  const QString helpPath = JoinPath(sv.folders.text, st.textFolder + kHelpFileName);
  const QString copyPath = JoinPath(sv.folders.work, st.textFolder + kHelpCopyFileName);
  QByteArray text;
  if (const FileResult read = ReadWholeFile(helpPath, text); !read.ok()) {
    sv.prompts->Message(QStringLiteral("The help text could not be read:\n\n") + helpPath +
                            QStringLiteral("\n\n") + read.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
    return;
  }
  // The copy replaces the last one, edits the user saved into it included.
  if (const FileResult written = SaveWholeFile(copyPath, text); !written.ok()) {
    sv.prompts->Message(QStringLiteral("The help text could not be copied to:\n\n") + copyPath +
                            QStringLiteral("\n\n") + written.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
    return;
  }
  ViewDocument(copyPath, QString());
}
