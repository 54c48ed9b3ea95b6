#pragma once
// What the live view's server is told about a recording: each reading line
// the recorder logged (after it is in the raw file), the recorder's state and
// the fuel and logger model the gauge follows. The window and the recorder
// without a screen each make one over their recorder and settings.
#include <QBasicTimer>
#include <QObject>

#include "display/live_view_messages.h"

struct AppState;
class LiveViewServer;
class Recorder;

// The recorder's state as the page names it.
LiveViewState LiveViewStateOf(const Recorder& recorder);

class LiveViewFeed : public QObject {
  Q_OBJECT
 public:
  // The recorder's readings and state, and the fuel and model of `settings`,
  // go to `server` for as long as this lives. Make it after whatever prints
  // or shows the recorder's lines is connected, so the server hears each
  // line last.
  LiveViewFeed(const Recorder& recorder, const AppState& settings, LiveViewServer& server,
               QObject* parent = nullptr);

  // Tells the server the state and settings as they are now (the server
  // passes on only what changed). Call it before the server starts, so its
  // first clients hear the state as it is.
  void Refresh();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void OnLineLogged(double elapsedTime, const QString& readingText);

  const Recorder& recorder_;
  const AppState& settings_;
  LiveViewServer& server_;
  QBasicTimer look_;
};
