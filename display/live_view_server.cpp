#include "display/live_view_server.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include "base/reading_line.h"
#include "display/live_view_gate.h"

// Outside any namespace, as Qt's resource initialisation wants.
static void InitLiveViewResources() { Q_INIT_RESOURCE(live_view); }

namespace {

const QString kPageResource = QStringLiteral(":/live_view/index.html");
// A client only ever says "pong" and "close"; anything bigger closes its stream.
constexpr quint64 kMaxIncomingBytes = 1024;
// With port 0 on the loopback, the port 127.0.0.1 got may be taken on ::1.
constexpr int kListenAttempts = 8;

// Qt's HTTP server warns on every WebSocket upgrade it is told not to make,
// which here is every request without the token: anyone on the network could
// fill the recorder's standard error with them. Those warnings are left out.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void QuietHttpServerWarnings(QLoggingCategory* category) {
  if (previousFilter) previousFilter(category);
  if (qstrcmp(category->categoryName(), "qt.httpserver") == 0)
    category->setEnabled(QtWarningMsg, false);
}
void InstallQuietFilter() {
  static const bool installed = [] {
    previousFilter = QLoggingCategory::installFilter(QuietHttpServerWarnings);
    return true;
  }();
  Q_UNUSED(installed);
}

// The host a browser elsewhere can reach when the server listens everywhere:
// the first IPv4 address of a network that is up, else the first IPv6 one
// that is not link-local, else the loopback.
QHostAddress ReachableAddress() {
  QHostAddress ipv6;
  for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
    const auto flags = network.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : network.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() == QAbstractSocket::IPv4Protocol) return ip;
      if (ipv6.isNull() && ip.protocol() == QAbstractSocket::IPv6Protocol && !ip.isLinkLocal())
        ipv6 = ip;
    }
  }
  return ipv6.isNull() ? QHostAddress(QHostAddress::LocalHost) : ipv6;
}

bool ListensEverywhere(const QHostAddress& host) {
  return host == QHostAddress(QHostAddress::Any) || host == QHostAddress(QHostAddress::AnyIPv4) ||
         host == QHostAddress(QHostAddress::AnyIPv6);
}

}  // namespace

// Qt's HTTP server with the live view's one rule for every request.
class LiveViewHttp : public QAbstractHttpServer {
 public:
  explicit LiveViewHttp(LiveViewServer& owner) : owner_(owner) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    const LiveViewAnswer answer = owner_.AnswerFor(request);
    if (answer == LiveViewAnswer::Stream) {
      // Qt 6.4 upgrades a WebSocket request only when it was handled; it
      // writes the handshake itself.
      owner_.ExpectStream(socket);
      return true;
    }
    // Any other request that asks for an upgrade is answered by the missing
    // handler, after which Qt closes it instead of upgrading it.
    if (!request.value("upgrade").isEmpty()) return false;
    Respond(request, socket, answer);
    return true;
  }

  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
    const LiveViewAnswer answer = owner_.AnswerFor(request);
    Respond(request, socket, answer == LiveViewAnswer::Stream ? LiveViewAnswer::NotFound : answer);
  }

 private:
  void Respond(const QHttpServerRequest& request, QTcpSocket* socket, LiveViewAnswer answer) {
    QHttpServerResponder responder = makeResponder(request, socket);
    switch (answer) {
      case LiveViewAnswer::Page:
        // The page fetches nothing from anywhere: no other site's script,
        // style, image or frame, and its own stream only.
        responder.write(owner_.page_,
                        {{"Content-Type", "text/html; charset=utf-8"},
                         {"Cache-Control", "no-store"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Referrer-Policy", "no-referrer"},
                         {"Content-Security-Policy",
                          "default-src 'none'; script-src 'unsafe-inline'; "
                          "style-src 'unsafe-inline'; img-src data:; connect-src 'self'; "
                          "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"}});
        return;
      case LiveViewAnswer::Forbidden:
        responder.write(QHttpServerResponder::StatusCode::Forbidden);
        return;
      case LiveViewAnswer::Stream:
      case LiveViewAnswer::NotFound:
        break;
    }
    responder.write(QHttpServerResponder::StatusCode::NotFound);
  }

  LiveViewServer& owner_;
};

LiveViewServer::LiveViewServer(QObject* parent)
    : QObject(parent), connections_(std::make_unique<LiveViewConnections>()) {
  InitLiveViewResources();
  InstallQuietFilter();
  QFile page(kPageResource);
  if (page.open(QIODevice::ReadOnly)) page_ = page.readAll();
  SetSettings(kFuelGasoline, kLoggerRQG7);
}

LiveViewServer::~LiveViewServer() { Stop(); }

bool LiveViewServer::Start(const LiveViewAddress& address, const QString& keepToken) {
  Stop();
  error_.clear();
  token_.clear();
  if (NeedsToken(address)) token_ = IsLiveViewToken(keepToken) ? keepToken : NewLiveViewToken();
  const bool loopbackPair = address.host.isNull();
  const QList<QHostAddress> hosts =
      loopbackPair ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost),
                                         QHostAddress(QHostAddress::LocalHostIPv6)}
                   : QList<QHostAddress>{address.host};
  for (int attempt = 0; attempt < kListenAttempts && !IsRunning(); ++attempt) {
    http_ = std::make_unique<LiveViewHttp>(*this);
    quint16 port = address.port;
    bool listening = true;
    for (const QHostAddress& host : hosts) {
      auto* gate = new LiveViewGate(*connections_, http_.get());
      if (!gate->listen(host, port)) {
        const QAbstractSocket::SocketError failure = gate->serverError();
        // A computer without IPv6 has no ::1; 127.0.0.1 serves alone.
        const bool noIpv6Loopback = loopbackPair &&
                                    host.protocol() == QAbstractSocket::IPv6Protocol &&
                                    failure != QAbstractSocket::AddressInUseError;
        if (noIpv6Loopback) continue;
        error_ = gate->errorString();
        listening = false;
        break;
      }
      port = gate->serverPort();
      http_->bind(gate);
    }
    if (listening) {
      port_ = port;
      host_ = address.host;
      break;
    }
    http_.reset();
    // Only an asked-for port 0 can be tried again with another.
    if (address.port != 0) break;
  }
  if (!IsRunning()) {
    token_.clear();
    return false;
  }
  if (idleMilliseconds_ > 0) connections_->SetIdleMilliseconds(idleMilliseconds_);
  connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, this,
          &LiveViewServer::TakeWebSockets);
  return true;
}

void LiveViewServer::Stop() {
  const bool hadClients = !clients_.isEmpty();
  // The streams go before the listeners that hold their sockets.
  for (QWebSocket* client : std::exchange(clients_, {})) {
    client->disconnect(this);
    client->abort();
    delete client;
  }
  http_.reset();
  port_ = 0;
  token_.clear();
  if (hadClients) emit ClientCountChanged(0);
}

bool LiveViewServer::IsRunning() const { return http_ != nullptr; }

QString LiveViewServer::Url() const {
  if (!IsRunning()) return QString();
  QHostAddress host = host_;
  if (host.isNull()) host = QHostAddress(QHostAddress::LocalHost);
  if (ListensEverywhere(host)) host = ReachableAddress();
  return LiveViewUrl(host, port_, token_);
}

void LiveViewServer::SetSettings(FuelType fuel, LoggerModel model) {
  const QJsonObject settings = LiveViewSettings(fuel, model);
  if (settings == settings_) return;
  settings_ = settings;
  unit_ = LiveViewUnit(fuel);
  const QString message = QString::fromUtf8(LiveViewSettingsMessage(settings_));
  for (QWebSocket* client : QList<QWebSocket*>(clients_)) Send(client, message);
}

void LiveViewServer::PublishReading(double elapsedTime, const QString& readingText) {
  if (!history_.isEmpty() && elapsedTime < lastTime_) history_.clear();
  lastTime_ = elapsedTime;
  const QByteArray message =
      LiveViewReadingMessage({elapsedTime, readingText, ReadingValue(readingText)}, unit_, state_);
  history_.append(message);
  if (clients_.isEmpty()) return;
  const QString text = QString::fromUtf8(message);
  for (QWebSocket* client : QList<QWebSocket*>(clients_)) Send(client, text);
}

void LiveViewServer::PublishState(LiveViewState state) {
  if (state == state_) return;
  state_ = state;
  const QString message = QString::fromUtf8(LiveViewStateMessage(state_, unit_));
  for (QWebSocket* client : QList<QWebSocket*>(clients_)) Send(client, message);
}

void LiveViewServer::Flush() {
  for (QWebSocket* client : clients_) client->flush();
}

int LiveViewServer::ConnectionCount() const { return connections_->Open(); }

int LiveViewServer::RefusedConnections() const { return connections_->Refused(); }

void LiveViewServer::SetIdleMilliseconds(int milliseconds) {
  idleMilliseconds_ = milliseconds;
  connections_->SetIdleMilliseconds(milliseconds);
}

LiveViewAnswer LiveViewServer::AnswerFor(const QHttpServerRequest& request) const {
  LiveViewRequest parts;
  parts.path = request.url().path();
  parts.isGet = request.method() == QHttpServerRequest::Method::Get;
  parts.wantsWebSocket = WantsWebSocket(request.value("upgrade"), request.value("connection"));
  parts.token = QUrlQuery(request.url()).queryItemValue(QStringLiteral("token")).toUtf8();
  parts.host = request.value("host");
  parts.origin = request.value("origin");
  return LiveViewAnswerFor(parts, token_);
}

void LiveViewServer::ExpectStream(QTcpSocket* socket) { connections_->ExpectStream(socket); }

void LiveViewServer::TakeWebSockets() {
  while (http_ && http_->hasPendingWebSocketConnections()) {
    QWebSocket* client = http_->nextPendingWebSocketConnection().release();
    if (!client) break;
    // Only a connection whose request was answered as the stream is taken;
    // Qt upgrades what it is told to, so this is the second look.
    if (!connections_->TakeExpectedStream(client->peerAddress(), client->peerPort()) ||
        client->requestUrl().path() != QStringLiteral("/live")) {
      client->abort();
      client->deleteLater();
      continue;
    }
    client->setParent(this);
    client->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    client->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    connect(client, &QWebSocket::disconnected, this, [this, client] { Forget(client); });
    clients_.append(client);
    emit ClientCountChanged(ClientCount());
    Send(client,
         QString::fromUtf8(LiveViewHistoryMessage(HistoryMessages(), settings_, state_, unit_)));
  }
}

void LiveViewServer::Send(QWebSocket* client, const QString& message) {
  // A client that cannot keep up is let go rather than kept in memory: the
  // readings go on for everyone else without waiting for it.
  if (client->bytesToWrite() > kMaxQueuedBytes) return Drop(client);
  client->sendTextMessage(message);
}

void LiveViewServer::Drop(QWebSocket* client) {
  ++dropped_;
  client->disconnect(this);
  client->abort();
  Forget(client);
}

void LiveViewServer::Forget(QWebSocket* client) {
  if (!clients_.removeOne(client)) return;
  client->disconnect(this);
  client->deleteLater();
  emit ClientCountChanged(ClientCount());
}

QList<QByteArray> LiveViewServer::HistoryMessages() const {
  QList<QByteArray> messages;
  messages.reserve(history_.size());
  for (qsizetype i = history_.firstIndex(); i <= history_.lastIndex(); ++i)
    messages.append(history_.at(i));
  return messages;
}
