#include "display/live_view_gate.h"

#include <QTcpSocket>
#include <QTimerEvent>

namespace {

// Fixed answers for what never reaches the HTTP server.
constexpr char kTooManyConnections[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kHeadersTooLarge[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\n"
    "Connection: close\r\n\r\n";

// Says `answer` and closes once it is written; the socket goes when it is closed.
void Turnaway(QTcpSocket* socket, const char* answer) {
  // Qt's HTTP parser, when it has the socket, must not read another byte of it.
  QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  socket->write(answer);
  socket->disconnectFromHost();
}

}  // namespace

LiveViewConnections::LiveViewConnections(QObject* parent) : QObject(parent) {}

void LiveViewConnections::ExpectStream(QTcpSocket* socket) {
  if (auto* connection =
          socket->findChild<LiveViewConnection*>(QString(), Qt::FindDirectChildrenOnly))
    connection->SetStreamExpected();
}

bool LiveViewConnections::TakeExpectedStream(const QHostAddress& peer, quint16 port) {
  for (LiveViewConnection* connection : open_) {
    if (connection->PeerPort() == port && connection->Peer().isEqual(peer) &&
        connection->StreamExpected()) {
      connection->SetStream();
      return true;
    }
  }
  return false;
}

LiveViewConnection::LiveViewConnection(QTcpSocket* socket, LiveViewConnections& connections)
    : QObject(socket),
      socket_(socket),
      connections_(connections),
      peer_(socket->peerAddress()),
      peerPort_(socket->peerPort()) {
  connections_.open_.append(this);
  emit connections_.OpenChanged(connections_.Open());
  idle_.start(connections_.IdleMilliseconds(), this);
  connect(socket_, &QTcpSocket::readyRead, this, &LiveViewConnection::OnReadyRead);
}

LiveViewConnection::~LiveViewConnection() {
  connections_.open_.removeOne(this);
  emit connections_.OpenChanged(connections_.Open());
}

void LiveViewConnection::SetStream() {
  stream_ = true;
  idle_.stop();
}

void LiveViewConnection::timerEvent(QTimerEvent* event) {
  if (event->timerId() != idle_.timerId()) return QObject::timerEvent(event);
  idle_.stop();
  if (!stream_) socket_->abort();
}

void LiveViewConnection::OnReadyRead() {
  // Handing over emits readyRead again for the HTTP server; those bytes are
  // already counted.
  if (inReadyRead_) return;
  // Before the hand-over the bytes stay in the socket's buffer and are only
  // peeked at; after it, Qt's parser takes all there is each time, so what
  // is in the buffer when this runs (first of the socket's readers) is new.
  const QByteArray buffered = socket_->peek(socket_->bytesAvailable());
  const int before = meter_.CompleteHeaders();
  const bool withinLimit = meter_.Feed(QByteArrayView(buffered).sliced(metered_));
  metered_ = handedOver_ ? 0 : buffered.size();
  if (!withinLimit) return RefuseTooLarge();
  if (meter_.CompleteHeaders() == before) return;
  if (!stream_) idle_.start(connections_.IdleMilliseconds(), this);
  if (handedOver_) return;
  handedOver_ = true;
  metered_ = 0;
  inReadyRead_ = true;
  emit FirstRequestReady();
  inReadyRead_ = false;
}

void LiveViewConnection::RefuseTooLarge() {
  ++connections_.refused_;
  idle_.stop();
  Turnaway(socket_, kHeadersTooLarge);
}

LiveViewGate::LiveViewGate(LiveViewConnections& connections, QObject* parent)
    : QTcpServer(parent), connections_(connections) {}

void LiveViewGate::incomingConnection(qintptr handle) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(handle)) {
    delete socket;
    return;
  }
  if (connections_.Open() >= LiveViewConnections::kMaxConnections) {
    ++connections_.refused_;
    Turnaway(socket, kTooManyConnections);
    return;
  }
  socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                          LiveViewConnections::kSendBufferBytes);
  auto* connection = new LiveViewConnection(socket, connections_);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(connection, &LiveViewConnection::FirstRequestReady, this,
          [this, socket] { HandOver(socket); });
}

void LiveViewGate::HandOver(QTcpSocket* socket) {
  // Qt's HTTP server takes new connections when the listener says it has
  // one, and starts reading at the next readyRead; the request is already
  // in the buffer, so that comes at once.
  addPendingConnection(socket);
  emit newConnection();
  emit socket->readyRead();
}
