/*
 * Reads the optional --serve address and runs a live view beside a recording that has no window.
 * The feed is built on the recording's recorder and settings before the server listens. If the
 * server cannot start, the feed is dropped, so Finish later does nothing.
 */
#include "app/live_view_option.h"

#include "app/headless_recording.h"
#include "display/live_view_server.h"
#include "files/live_view_choice.h"
#include "files/live_view_feed.h"

bool ReadServeOption(const CommandLineRequest& request, std::optional<LiveViewAddress>& address,
                     QString& error) {
  address.reset();
  // Without --serve the answer is true with no address, so a missing option never counts as an
  // error.
  if (request.serve.isEmpty()) return true;
  address = ParseLiveViewAddress(request.serve);
  if (address) return true;
  error = QStringLiteral(
              "--serve: [ADDR:]PORT, such as 8080, localhost:8080 or 0.0.0.0:8080, not \"%1\".")
              .arg(request.serve);
  return false;
}

HeadlessLiveView::HeadlessLiveView(const LiveViewAddress& address,
                                   const HeadlessRecording& recording, QTextStream& err)
    : server_(std::make_unique<LiveViewServer>()) {
  feed_ = std::make_unique<LiveViewFeed>(recording.recorder(), recording.settings(), *server_);
  // On failure the reason goes to standard error and the recording goes on without a view.
  if (!server_->Start(address)) {
    feed_.reset();
    err << LiveViewFailureText(LiveViewAddressText(address), server_->ErrorText())
        << QStringLiteral(". Recording without it.") << Qt::endl;
    return;
  }
  err << LiveViewAnnouncement(*server_) << Qt::endl;
}

HeadlessLiveView::~HeadlessLiveView() = default;

void HeadlessLiveView::Finish() {
  if (!feed_) return;
  // The last refresh and flush reach the clients before the program exits.
  feed_->Refresh();
  server_->Flush();
}
