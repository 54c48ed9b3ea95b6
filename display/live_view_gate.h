#pragma once
// The door of the live view's server. Every TCP connection comes through a
// LiveViewGate before Qt's HTTP server sees a byte of it, because that server
// (Qt 6.4) has no limits of its own: the gate turns away connections past
// the limit, holds each one until its first request's headers are whole and
// within their size, goes on measuring the headers of the requests after it,
// and closes connections that sit idle. A connection that has become the
// stream is left open for as long as it lasts.
#include <QBasicTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include "display/live_view_messages.h"

class QTcpSocket;
class LiveViewConnection;

// What the gates of one server share: the open connections (127.0.0.1 and
// ::1 count together) and the limits on them.
class LiveViewConnections : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxConnections = 64;
  static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
  // A connection that is not a stream is closed this long after it opened or
  // after its last request's headers ended: enough for a page to load, short
  // enough that idle or dribbling connections cannot keep the places taken.
  static constexpr int kIdleMilliseconds = 30000;
  // The kernel's send buffer of each connection; with it the bytes a stalled
  // client holds up stay where the server can see and bound them.
  static constexpr int kSendBufferBytes = 64 * 1024;

  explicit LiveViewConnections(QObject* parent = nullptr);

  // Connections open now, streams included.
  int Open() const { return static_cast<int>(open_.size()); }
  // Connections turned away (too many, headers too large) since this was made.
  int Refused() const { return refused_; }
  // Tests shorten the idle time.
  void SetIdleMilliseconds(int milliseconds) { idleMilliseconds_ = milliseconds; }
  int IdleMilliseconds() const { return idleMilliseconds_; }

  // The socket's request was accepted as the stream: the WebSocket Qt makes
  // of it will be taken.
  void ExpectStream(QTcpSocket* socket);
  // True when the WebSocket from this peer was made of a connection accepted
  // as the stream; from then on it is never closed for being idle. Until
  // then the idle time runs, so a handshake that fails frees its place.
  bool TakeExpectedStream(const QHostAddress& peer, quint16 port);

 signals:
  void OpenChanged(int open);

 private:
  friend class LiveViewConnection;
  friend class LiveViewGate;
  QList<LiveViewConnection*> open_;
  int refused_ = 0;
  int idleMilliseconds_ = kIdleMilliseconds;
};

// One accepted connection's state, a child of its socket so it goes with it.
class LiveViewConnection : public QObject {
  Q_OBJECT
 public:
  LiveViewConnection(QTcpSocket* socket, LiveViewConnections& connections);
  ~LiveViewConnection() override;

  QHostAddress Peer() const { return peer_; }
  quint16 PeerPort() const { return peerPort_; }
  bool StreamExpected() const { return streamExpected_; }
  void SetStreamExpected() { streamExpected_ = true; }
  // It is a stream now: it stays open for as long as the client wants.
  void SetStream();

 signals:
  // The first request's headers are whole: the HTTP server may have it.
  void FirstRequestReady();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void OnReadyRead();
  // Answers "431" and closes; Qt's parser sees nothing more of it.
  void RefuseTooLarge();

  QTcpSocket* socket_;
  LiveViewConnections& connections_;
  RequestHeaderMeter meter_{LiveViewConnections::kMaxHeaderBytes};
  QBasicTimer idle_;
  QHostAddress peer_;
  quint16 peerPort_ = 0;
  qsizetype metered_ = 0;  // bytes at the head of the socket's buffer already fed
  bool handedOver_ = false;
  bool streamExpected_ = false;
  bool stream_ = false;
  bool inReadyRead_ = false;
};

class LiveViewGate : public QTcpServer {
  Q_OBJECT
 public:
  LiveViewGate(LiveViewConnections& connections, QObject* parent = nullptr);

 protected:
  void incomingConnection(qintptr handle) override;

 private:
  void HandOver(QTcpSocket* socket);

  LiveViewConnections& connections_;
};
