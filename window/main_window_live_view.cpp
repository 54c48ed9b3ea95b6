// The live view in a browser: its server, fed by the recorder, and the
// dialog of Options > Live View in Browser...
#include "base/program_folders.h"
#include "display/live_view_server.h"
#include "files/live_view_choice.h"
#include "files/live_view_feed.h"
#include "window/live_view_dialog.h"
#include "window/main_window.h"

void MainWindow::WireLiveView() {
  liveView_ = new LiveViewServer(this);
  liveViewFeed_ = new LiveViewFeed(*recorder_, st, *liveView_, this);
}

QString MainWindow::StartLiveView(const std::optional<LiveViewAddress>& commandLine) {
  liveViewFeed_->Refresh();
  if (commandLine) {
    // For this run only: the dialog's kept choice stays as it is.
    if (!liveView_->Start(*commandLine))
      return LiveViewFailureText(LiveViewAddressText(*commandLine), liveView_->ErrorText());
    return LiveViewAnnouncement(*liveView_);
  }
  LiveViewChoice choice = ReadLiveViewChoice(OwnSettingsPath(sv.folders));
  if (!choice.on) return QString();
  if (!ApplyLiveViewChoice(*liveView_, choice))
    return LiveViewFailureText(LiveViewAddressText(LiveViewAddressOf(choice)),
                               liveView_->ErrorText());
  return LiveViewAnnouncement(*liveView_);
}

void MainWindow::mnuLiveView_Click() {
  liveViewFeed_->Refresh();
  if (!frmLiveView) {
    frmLiveView = new LiveViewDialog(*liveView_, OwnSettingsPath(sv.folders), this);
    frmLiveView->setAttribute(Qt::WA_DeleteOnClose);
    connect(frmLiveView, &QDialog::finished, this, &MainWindow::Activate);
  }
  frmLiveView->show();
  frmLiveView->raise();
  frmLiveView->activateWindow();
}
