// The Help menu's web command and about box, and the File menu's Print and
// Printer Setup.
#include <QApplication>

#include "base/clock.h"
#include "base/event_loop.h"
#include "base/launcher.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "display/picture_box.h"
#include "tools/about_dialog.h"
#include "tools/folder_walk.h"
#include "tools/print_window.h"
#include "tools/seek_dialog.h"
#include "window/main_window.h"

namespace {

#ifdef Q_OS_WIN
const QString kBrowserPath = QStringLiteral("C:\\Progra~1\\Intern~1\\iexplore.EXE");
const QString kBrowserFileName = QStringLiteral("Iexplore.exe");
#else
// The desktop's own choice of browser; when it can't be started, the seek
// window looks for Firefox's program file.
const QString kBrowserPath = QStringLiteral("xdg-open");
const QString kBrowserFileName = QStringLiteral("firefox");
#endif

// Print waits this long with the window's events running before it prints.
constexpr qint64 kPrintWaitSeconds = 2;

}  // namespace

void MainWindow::ViewWebSite(const QString& WebAddress, const QString& SiteName) {
  sv.prompts->Message(QStringLiteral("When you are finished viewing the '") + SiteName +
                      QStringLiteral("' web site, click on the [X] box in the upper right corner "
                                     "to return to the D/A Dide Zidude."));
  QString browserPath;
  for (;;) {
    if (browserPath.isEmpty()) browserPath = kBrowserPath;
    // The address is one argument as it stands: no shell ever sees it.
    if (sv.launcher->StartDetached(browserPath, {WebAddress})) return;
    sv.prompts->Message(
        QStringLiteral("Internet Explorer was not found where it was expected to be.  "
                       "The program will now search for it."));
    st.seekFileName = kBrowserFileName;
    ShowSeekDialogModally(SeekWindowContext(), this);
    if (!HoldsChosenPath(st.seekFileName)) break;
    browserPath = st.seekFileName;
  }
  sv.prompts->Message(QStringLiteral("We could not locate Internet Explorer on your computer.  "
                                     "Use your normal web browser and visit:\n\n    ") +
                      kMakerWebAddress +
                      QStringLiteral("\n\nTo see any info on recent updates on this and other "
                                     "Quenmorr products."));
}

void MainWindow::mnuWeb_Click() { ViewWebSite(kMakerWebAddress, kMakerWebAddress); }

void MainWindow::mnuPrint_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Picture1->show();
  Picture1->move(width() + TwipsToPixels(500), Picture1->y());
  Picture1->SetImage(GrabFormImage(this));

  // Between 2 and 3 seconds on the whole-second clock, the window's events
  // running all the while.
  const qint64 deadline = sv.clock->WholeSecondsNow() + kPrintWaitSeconds;
  while (sv.clock->WholeSecondsNow() <= deadline) WaitForEventsBriefly();

  const QImage picture = Picture1->Image();
  PrintOrSavePdf(*this, sv,
                 [&picture](QPrinter& printer) { return PrintImageFitted(printer, picture); });
  QApplication::restoreOverrideCursor();
}

void MainWindow::mnuPrintSetup_Click() {
  // Cancel, and whatever goes wrong in the dialog, change nothing.
  sv.prompts->PrinterSetupDialog(ProgramPrinter(*this));
}

void MainWindow::mnuAbout_Click() {
  if (!frmAbout)
    frmAbout = new AboutDialog(
        st.programKindName, [this] { Activate(); },
        [this](const std::function<bool(QPrinter&)>& draw) { PrintOrSavePdf(*this, sv, draw); },
        this);
  frmAbout->show();
  frmAbout->raise();
  frmAbout->activateWindow();
}

SeekContext MainWindow::SeekWindowContext() {
  return SeekContext{&st.seekFileName, sv.prompts, [this] { Activate(); }};
}
