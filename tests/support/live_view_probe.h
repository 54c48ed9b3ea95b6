#pragma once
// What the live view's tests share: an address of this computer on a network,
// a stream client that keeps what it hears, and a raw HTTP exchange that
// sends exactly the bytes a test writes. Header only, for tests that link the
// widget-free libraries alone.
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <optional>

// An IPv4 address of a network interface that is up and is not the loopback:
// a listener there needs the token. None on a machine without a network.
inline std::optional<QHostAddress> NetworkAddress() {
  for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
    const auto flags = network.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : network.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
        return entry.ip();
  }
  return std::nullopt;
}

// A WebSocket client of the stream that keeps every message it gets, parsed.
class StreamClient : public QObject {
 public:
  explicit StreamClient(const QUrl& url) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& m) {
      messages.append(QJsonDocument::fromJson(m.toUtf8()).object());
    });
    socket_.open(url);
  }
  bool WaitForMessages(qsizetype count, int milliseconds = 20000) {
    return QTest::qWaitFor([&] { return messages.size() >= count; }, milliseconds);
  }
  bool IsOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  QWebSocket& Socket() { return socket_; }

  QList<QJsonObject> messages;

 private:
  QWebSocket socket_;
};

// What came back for bytes written on a fresh connection.
struct RawReply {
  QByteArray bytes;
  bool closed = false;  // the server closed the connection
  int Status() const {
    static const QRegularExpression line(QStringLiteral("^HTTP/1\\.1 (\\d{3}) "));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(bytes.left(32)));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  }
  QByteArray Body() const {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : bytes.mid(end + 4);
  }
  // The headers have ended, and the body as long as they say (a 101 has none).
  bool Whole() const {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return false;
    if (Status() == 101) return true;
    static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
    const QRegularExpressionMatch match = length.match(QString::fromLatin1(bytes.left(end)));
    return match.hasMatch() && Body().size() >= match.captured(1).toInt();
  }
};

// Keeps what one connection receives and whether it was closed.
class RawConnection : public QObject {
 public:
  RawConnection(const QHostAddress& host, quint16 port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, this,
                     [this] { reply.bytes += socket_.readAll(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] { reply.closed = true; });
    socket_.connectToHost(host, port);
  }
  bool WaitConnected(int milliseconds = 20000) {
    return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; },
                           milliseconds);
  }
  // Writes `bytes` and waits for a whole answer or the end of the connection.
  const RawReply& Exchange(const QByteArray& bytes, int milliseconds = 20000) {
    reply = RawReply();
    socket_.write(bytes);
    if (!QTest::qWaitFor([&] { return reply.closed || reply.Whole(); }, milliseconds))
      qWarning() << "no whole answer in time to" << bytes.left(40);
    return reply;
  }
  bool WaitClosed(int milliseconds = 20000) {
    return QTest::qWaitFor([&] { return reply.closed; }, milliseconds);
  }
  QTcpSocket& Socket() { return socket_; }

  RawReply reply;

 private:
  QTcpSocket socket_;
};

// A GET of `target`, with any extra header lines (each ended by CR LF).
inline QByteArray GetRequest(const QByteArray& target, const QByteArray& host,
                             const QByteArray& extra = QByteArray()) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

// The same asking to become a WebSocket, as a browser asks.
inline QByteArray UpgradeRequest(const QByteArray& target, const QByteArray& host,
                                 const QByteArray& extra = QByteArray()) {
  return GetRequest(target, host,
                    "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                        extra);
}
