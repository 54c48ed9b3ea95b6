#pragma once
// The live view: a page for a phone or a second screen, served by the program
// itself, with the dial gauge, the reading, the recorder's state and a strip
// chart, and a WebSocket stream of the readings behind it. It runs on the
// program's one event loop and never waits for a client.
//
// What it serves:
//   GET /      the page (HTML, CSS and script from the program's resources)
//   GET /live  upgraded to a WebSocket: first one message with the recent
//              history and the settings, then one message per reading and
//              one per change of the recorder's state or of the settings
//              (the formats are those of live_view_messages.h)
// Anything else is 404. On this computer only (the default) no token is
// needed; a listener on any other address wants ?token= on every request, or
// answers 403 and nothing else.
#include <QContiguousCache>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "display/live_view_messages.h"

class QWebSocket;
class QTcpSocket;
class QHttpServerRequest;
class LiveViewConnections;
class LiveViewHttp;

class LiveViewServer : public QObject {
  Q_OBJECT
 public:
  // The readings the history keeps: about a minute at the loggers' pace.
  static constexpr int kHistoryReadings = 600;
  // Bytes a stream may have waiting to go out (beyond what the kernel holds)
  // before its client counts as fallen behind and is dropped: a few minutes
  // of readings, far more than a phone on a weak network lags.
  static constexpr qint64 kMaxQueuedBytes = 64 * 1024;

  explicit LiveViewServer(QObject* parent = nullptr);
  ~LiveViewServer() override;

  // Starts listening on `address`; a running server is stopped first. A
  // listener anywhere but on the loopback needs the token: `keepToken` when
  // it is one (IsLiveViewToken), else a new one. False when it cannot
  // listen; ErrorText says why. The history, state and settings are kept
  // across a stop and start.
  bool Start(const LiveViewAddress& address, const QString& keepToken = QString());
  // Closes every connection and stops listening.
  void Stop();
  bool IsRunning() const;
  QString ErrorText() const { return error_; }

  // The port listened on (the one chosen when 0 was asked for).
  quint16 Port() const { return port_; }
  // The token every request needs; empty on the loopback.
  QString Token() const { return token_; }
  // The address to open in a browser, with ?token= when one is needed. On
  // every address (0.0.0.0, ::) it names this computer's first network
  // address, which a phone on the same network can reach.
  QString Url() const;

  // The fuel and logger model the page's gauge and unit follow.
  void SetSettings(FuelType fuel, LoggerModel model);
  // A reading for the page. The caller passes it on only once it is logged
  // and written to the raw file: call this after those, never before. The
  // text is the reading as the window's readout shows it; its value is taken
  // from it as the needle takes it (ReadingValue). A reading earlier than the
  // last one begins a new recording: the history starts afresh.
  void PublishReading(double elapsedTime, const QString& readingText);
  // The recorder's state; a change is sent to every client.
  void PublishState(LiveViewState state);

  // Hands what the streams have waiting to the system now, without waiting
  // for the event loop: the program is about to end.
  void Flush();

  // Streams open now.
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  // TCP connections open now, streams included.
  int ConnectionCount() const;
  // Streams dropped for falling behind since the server was made.
  int DroppedClients() const { return dropped_; }
  // Connections turned away (too many, headers too large) since the server was made.
  int RefusedConnections() const;
  // Tests shorten the time after which an idle connection is closed.
  void SetIdleMilliseconds(int milliseconds);

 signals:
  void ClientCountChanged(int count);

 private:
  friend class LiveViewHttp;
  // The answer for a request, by the rule of LiveViewAnswerFor.
  LiveViewAnswer AnswerFor(const QHttpServerRequest& request) const;
  // Writes the page or the refusal; a stream is upgraded by Qt instead.
  void Respond(const QHttpServerRequest& request, QTcpSocket* socket, LiveViewAnswer answer);
  void ExpectStream(QTcpSocket* socket);
  void TakeWebSockets();
  void Send(QWebSocket* client, const QString& message);
  void Drop(QWebSocket* client);
  void Forget(QWebSocket* client);
  QList<QByteArray> HistoryMessages() const;

  // Declared first so it outlives the connections that report to it.
  std::unique_ptr<LiveViewConnections> connections_;
  std::unique_ptr<LiveViewHttp> http_;
  QList<QWebSocket*> clients_;
  QString error_;
  QString token_;
  QHostAddress host_;
  quint16 port_ = 0;
  QByteArray page_;
  QContiguousCache<QByteArray> history_{kHistoryReadings};
  double lastTime_ = 0;
  LiveViewState state_ = LiveViewState::Stopped;
  QJsonObject settings_;
  QString unit_;
  int dropped_ = 0;
  int idleMilliseconds_ = 0;
};
