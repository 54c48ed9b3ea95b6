#pragma once
// --serve [ADDR:]PORT: the live view, for the window or a recording without a
// screen, for this run only.
#include <QString>
#include <QTextStream>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "display/live_view_messages.h"

class HeadlessRecording;
class LiveViewFeed;
class LiveViewServer;

// The address --serve asks for, none when it was not given. False, with
// `error` for standard error, when its value is no address.
bool ReadServeOption(const CommandLineRequest& request, std::optional<LiveViewAddress>& address,
                     QString& error);

// The live view of a recording without a screen. It listens before the
// recording starts and says its address on standard error. A port it cannot
// have is said there too, and the recording goes on without it: the drive
// is worth more than the view of it.
class HeadlessLiveView {
 public:
  HeadlessLiveView(const LiveViewAddress& address, const HeadlessRecording& recording,
                   QTextStream& err);
  ~HeadlessLiveView();
  // Tells the clients the recording has ended, before the program does.
  void Finish();

 private:
  std::unique_ptr<LiveViewServer> server_;
  std::unique_ptr<LiveViewFeed> feed_;
};
