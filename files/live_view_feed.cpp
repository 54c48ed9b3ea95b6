#include "files/live_view_feed.h"

#include <QTimerEvent>

#include "acquisition/reconnect.h"
#include "acquisition/recorder.h"
#include "base/app_state.h"
#include "display/live_view_server.h"

namespace {
// The recorder tells of its readings and of a lost line, but not of being
// started or stopped, nor is the menu's fuel a signal: while anybody watches,
// their state is looked at this often as well, which is soon enough for a
// page that shows it. Nobody watching, nothing wakes the program for it (a
// read waiting on a silent line sleeps through).
constexpr int kLookMilliseconds = 250;
}  // namespace

LiveViewState LiveViewStateOf(const Recorder& recorder) {
  if (recorder.StopFlag() != 0) return LiveViewState::Stopped;
  return recorder.WaitingForLogger() ? LiveViewState::WaitingForLogger : LiveViewState::Recording;
}

LiveViewFeed::LiveViewFeed(const Recorder& recorder, const AppState& settings,
                           LiveViewServer& server, QObject* parent)
    : QObject(parent), recorder_(recorder), settings_(settings), server_(server) {
  connect(&recorder_, &Recorder::LineLogged, this,
          [this](const QString&, double elapsedTime, const QString& readingText) {
            OnLineLogged(elapsedTime, readingText);
          });
  connect(&recorder_, &Recorder::LineLost, this, &LiveViewFeed::Refresh);
  connect(&recorder_, &Recorder::GaveUp, this, &LiveViewFeed::Refresh);
  connect(&recorder_, &Recorder::StatusText, this, &LiveViewFeed::Refresh);
  connect(&server_, &LiveViewServer::ClientCountChanged, this, [this](int count) {
    if (count > 0)
      look_.start(kLookMilliseconds, Qt::CoarseTimer, this);
    else
      look_.stop();
  });
  // After the new client's first message, which holds the state as last told.
  connect(&server_, &LiveViewServer::ClientCountChanged, this, &LiveViewFeed::Refresh,
          Qt::QueuedConnection);
  Refresh();
}

void LiveViewFeed::Refresh() {
  server_.SetSettings(settings_.fuelType, settings_.loggerModel);
  server_.PublishState(LiveViewStateOf(recorder_));
}

void LiveViewFeed::timerEvent(QTimerEvent* event) {
  if (event->timerId() != look_.timerId()) return QObject::timerEvent(event);
  Refresh();
}

void LiveViewFeed::OnLineLogged(double elapsedTime, const QString& readingText) {
  // A line is logged only while recording: a page that has not heard so yet
  // is told before it gets the reading.
  Refresh();
  server_.PublishReading(elapsedTime, readingText);
}
