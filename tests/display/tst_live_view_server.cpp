/*
 * Starts a real LiveViewServer on local ports and drives it with the probe clients: StreamClient
 * speaks WebSocket and collects parsed messages, and RawConnection sends raw bytes and reads the
 * reply. The slots cover where the server listens, its tokens, the order of the history and the
 * live readings, state and settings broadcasts, clients joining and leaving, and a table of
 * hostile requests and connection abuse. PublishAndExpect and the tenths_ counter give every
 * published reading a later time, so order can be checked. Each security row ends by checking that
 * only the healthy stream is left, readings still flow and the page is still served.
 */
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "base/numeric.h"
#include "display/live_view_gate.h"
#include "display/live_view_server.h"
#include "tests/support/live_view_probe.h"

namespace {

// The reading texts an RQ-M9 sends for gasoline, as the readout shows them.
QString ReadingText(int i) {
  // The value cycles 12.0, 12.1 … 16.9 and repeats every 50 indices, so texts repeat but times
  // never do.
  return FormatByPicture(12.0 + (i % 50) * 0.1, QStringLiteral("##.00"));
}

// Times are kept as whole tenths and built with the same division everywhere, so exact QCOMPARE on
// doubles holds.
double Tenths(int tenths) { return tenths / 10.0; }

// What one row of the security table does to the server.
enum class Attack {
  Request,                // the row's request on a fresh connection; its status is checked
  HeadersNeverEnded,      // over 16 KB of headers that never end
  SecondRequestTooLarge,  // a good request, then one over 16 KB on the same connection
  HundredDropped,         // 100 connections opened and dropped at once
  PastConnectionLimit,    // connections held open past the limit
  NeverReads,             // a stream client that never reads
  Idle,                   // a connection that sends half a request and stops
  HandshakeFails,         // a WebSocket request the handshake refuses, left open
};

}  // namespace

// Message tests run against a live server with real sockets. The waits allow up to 20 seconds
// because connects, closes and client counts change asynchronously.
class TstLiveViewServer : public QObject {
  Q_OBJECT
 private slots:
  void loopbackByDefault();
  void networkNeedsToken();
  void portInUse();
  void streamOrder_data();
  void streamOrder();
  void stateAndSettings();
  void clientsComeAndGo();
  void clientsThatTalk();
  void security_data();
  void security();

 private:
  // A running server with one healthy stream client; false when it could not be had.
  bool StartWithClient(LiveViewServer& server, const LiveViewAddress& address,
                       std::unique_ptr<StreamClient>& client);
  // Publishes `count` readings and checks the client gets every one, in order.
  void PublishAndExpect(LiveViewServer& server, StreamClient& client, int count);

  // The last tenth published through PublishAndExpect. Slots that start a fresh server, or publish
  // on their own first, set it before the next call.
  int tenths_ = 0;
};

// The stream URL is taken from server.Url(), so the host, port and any token query carry over;
// only the scheme and path change. Success needs the first message (the history) to have arrived
// and exactly one client counted.
bool TstLiveViewServer::StartWithClient(LiveViewServer& server, const LiveViewAddress& address,
                                        std::unique_ptr<StreamClient>& client) {
  if (!server.Start(address)) {
    qWarning() << "cannot listen:" << server.ErrorText();
    return false;
  }
  QUrl url(server.Url());
  url.setScheme(QStringLiteral("ws"));
  url.setPath(QStringLiteral("/live"));
  client = std::make_unique<StreamClient>(url);
  return client->WaitForMessages(1) && server.ClientCount() == 1;
}

// Publishes count readings with rising times, waits until all arrived, then checks each by its
// index after the messages already held. Any other message slipping in between makes a comparison
// fail. With count 0 nothing is published or checked.
void TstLiveViewServer::PublishAndExpect(LiveViewServer& server, StreamClient& client, int count) {
  const qsizetype before = client.messages.size();
  const int first = tenths_ + 1;
  for (int i = 0; i < count; ++i) {
    ++tenths_;
    server.PublishReading(Tenths(tenths_), ReadingText(tenths_));
  }
  QVERIFY2(client.WaitForMessages(before + count),
           qPrintable(QStringLiteral("%1 of %2 readings arrived")
                          .arg(client.messages.size() - before)
                          .arg(count)));
  for (int i = 0; i < count; ++i) {
    const QJsonObject message = client.messages[before + i];
    QCOMPARE(message.value(QStringLiteral("time")).toDouble(), Tenths(first + i));
    QCOMPARE(message.value(QStringLiteral("reading")).toString(), ReadingText(first + i));
  }
}

void TstLiveViewServer::loopbackByDefault() {
  LiveViewServer server;
  QVERIFY2(server.Start(LiveViewAddress{}), qPrintable(server.ErrorText()));
  QVERIFY(server.Port() != 0);
  QVERIFY(server.Token().isEmpty());
  QCOMPARE(server.Url(), QStringLiteral("http://127.0.0.1:%1/").arg(server.Port()));
  RawConnection ipv4(QHostAddress::LocalHost, server.Port());
  QVERIFY(ipv4.WaitConnected());
  const RawReply& page = ipv4.Exchange(GetRequest("/", "127.0.0.1"));
  QCOMPARE(page.Status(), 200);
  for (const char* id : {"id=\"reading\"", "id=\"unit\"", "id=\"state\""})
    QVERIFY2(page.Body().contains(id), id);
  QVERIFY(page.bytes.contains("Content-Security-Policy: default-src 'none'"));

  // Checks that IPv6 loopback can be bound at all before expecting the server to answer there.
  // Skipping at this point keeps the IPv4 checks above.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHostIPv6)) QSKIP("this computer has no IPv6 loopback");
  probe.close();
  RawConnection ipv6(QHostAddress::LocalHostIPv6, server.Port());
  QVERIFY(ipv6.WaitConnected());
  QCOMPARE(ipv6.Exchange(GetRequest("/", "[::1]")).Status(), 200);
  // Nothing listens anywhere else.
  if (const auto lan = NetworkAddress()) {
    RawConnection outside(*lan, server.Port());
    QVERIFY(QTest::qWaitFor(
        [&] { return outside.Socket().state() == QAbstractSocket::UnconnectedState; }, 20000));
    QVERIFY(outside.reply.bytes.isEmpty());
  }
}

// Binding a network address generates a token and puts it in the URL. Each Start makes a new token
// unless a valid one is passed; an invalid one is replaced. Stop clears the token and the URL.
void TstLiveViewServer::networkNeedsToken() {
  const auto lan = NetworkAddress();
  if (!lan) QSKIP("this computer has no network address other than the loopback");
  LiveViewServer server;
  QVERIFY2(server.Start(LiveViewAddress{*lan, 0}), qPrintable(server.ErrorText()));
  const QString first = server.Token();
  QVERIFY(IsLiveViewToken(first));
  QCOMPARE(
      server.Url(),
      QStringLiteral("http://%1:%2/?token=%3").arg(lan->toString()).arg(server.Port()).arg(first));
  // A new token at every start, unless one is kept.
  QVERIFY(server.Start(LiveViewAddress{*lan, 0}));
  QVERIFY(IsLiveViewToken(server.Token()));
  QVERIFY(server.Token() != first);
  QVERIFY(server.Start(LiveViewAddress{*lan, 0}, first));
  QCOMPARE(server.Token(), first);
  QVERIFY(server.Start(LiveViewAddress{*lan, 0}, QStringLiteral("not a token")));
  QVERIFY(IsLiveViewToken(server.Token()));
  server.Stop();
  QVERIFY(!server.IsRunning());
  QVERIFY(server.Token().isEmpty());
  QVERIFY(server.Url().isEmpty());
}

// A Start that cannot bind leaves the server stopped, with error text and port 0.
void TstLiveViewServer::portInUse() {
  QTcpServer taken;
  QVERIFY(taken.listen(QHostAddress::LocalHost));
  LiveViewServer server;
  QVERIFY(
      !server.Start(LiveViewAddress{QHostAddress(QHostAddress::LocalHost), taken.serverPort()}));
  QVERIFY(!server.IsRunning());
  QVERIFY(!server.ErrorText().isEmpty());
  QCOMPARE(server.Port(), quint16(0));
}

// History keeps at most the last 600 readings. Times that start again at 0.1 mark a new recording,
// and the history then keeps only the readings since, so 30 readings with a restart after 20 leave
// 10.
void TstLiveViewServer::streamOrder_data() {
  QTest::addColumn<int>("before");     // readings before the client joins
  QTest::addColumn<int>("restartAt");  // the recording starts again after this many (0: never)
  QTest::addColumn<int>("history");    // readings in the history message
  QTest::newRow("joins before any reading") << 0 << 0 << 0;
  QTest::newRow("joins after a few readings") << 7 << 0 << 7;
  QTest::newRow("joins after more than the history keeps") << 650 << 0 << 600;
  QTest::newRow("joins after a new recording began") << 30 << 20 << 10;
}

void TstLiveViewServer::streamOrder() {
  QFETCH(int, before);
  QFETCH(int, restartAt);
  QFETCH(int, history);
  LiveViewServer server;
  QVERIFY(server.Start(LiveViewAddress{}));
  server.PublishState(LiveViewState::Recording);
  QList<QPair<double, QString>> published;
  for (int i = 0; i < before; ++i) {
    // After a restart the times begin again from a tenth.
    const int tenths = restartAt > 0 && i >= restartAt ? i - restartAt + 1 : i + 1;
    published.append({Tenths(tenths), ReadingText(i)});
    server.PublishReading(published.last().first, published.last().second);
  }
  StreamClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(server.Port())));
  QVERIFY(client.WaitForMessages(1));
  const QJsonObject first = client.messages.first();
  QCOMPARE(first.value(QStringLiteral("state")).toString(), QStringLiteral("recording"));
  QCOMPARE(first.value(QStringLiteral("unit")).toString(), QStringLiteral("AFR"));
  QCOMPARE(first.value(QStringLiteral("settings")).toObject().value(QStringLiteral("fuel")),
           QJsonValue(QStringLiteral("Gasoline")));
  const QJsonArray list = first.value(QStringLiteral("history")).toArray();
  QCOMPARE(list.size(), history);
  for (int i = 0; i < history; ++i) {
    // The history holds the last "history" published readings, oldest first.
    const auto& expected = published[published.size() - history + i];
    const QJsonObject reading = list[i].toObject();
    QCOMPARE(reading.value(QStringLiteral("time")).toDouble(), expected.first);
    QCOMPARE(reading.value(QStringLiteral("reading")).toString(), expected.second);
    // The numeric value must equal the reading text read as a number.
    QCOMPARE(reading.value(QStringLiteral("value")).toDouble(), expected.second.toDouble());
  }
  // Then one message per reading, as it is published.
  tenths_ = published.isEmpty() ? 0 : qRound(published.last().first * 10);
  PublishAndExpect(server, client, 5);
  // Six messages: the history plus the five readings, with nothing else in between.
  QCOMPARE(client.messages.size(), 6);
  QCOMPARE(client.messages.last().value(QStringLiteral("state")).toString(),
           QStringLiteral("recording"));
}

// A new server starts as stopped. A state change sends only state and unit, and repeating the same
// state sends nothing, which is why messages[2] is the reading. Readings carry the current unit
// and state.
void TstLiveViewServer::stateAndSettings() {
  LiveViewServer server;
  QVERIFY(server.Start(LiveViewAddress{}));
  StreamClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(server.Port())));
  QVERIFY(client.WaitForMessages(1));
  QCOMPARE(client.messages[0].value(QStringLiteral("state")).toString(), QStringLiteral("stopped"));

  server.PublishState(LiveViewState::Recording);
  QVERIFY(client.WaitForMessages(2));
  QCOMPARE(client.messages[1], QJsonObject({{"state", "recording"}, {"unit", "AFR"}}));
  // The same state again says nothing: the next message is the reading.
  server.PublishState(LiveViewState::Recording);
  server.PublishReading(0.1, QStringLiteral("14.70"));
  QVERIFY(client.WaitForMessages(3));
  QCOMPARE(client.messages[2].value(QStringLiteral("reading")).toString(), QStringLiteral("14.70"));

  server.PublishState(LiveViewState::WaitingForLogger);
  QVERIFY(client.WaitForMessages(4));
  QCOMPARE(client.messages[3].value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));

  server.SetSettings(kFuelLambda, kLoggerRQM9);
  QVERIFY(client.WaitForMessages(5));
  const QJsonObject settings = client.messages[4].value(QStringLiteral("settings")).toObject();
  QCOMPARE(settings.value(QStringLiteral("unit")).toString(), QStringLiteral("Lambda"));
  QCOMPARE(settings.value(QStringLiteral("model")).toString(), QStringLiteral("RQ-M9"));
  // Repeating the same settings sends nothing, so messages[5] is the reading, carrying the new
  // unit and the waiting state.
  server.SetSettings(kFuelLambda, kLoggerRQM9);
  server.PublishReading(0.2, QStringLiteral(".998"));
  QVERIFY(client.WaitForMessages(6));
  QCOMPARE(client.messages[5], QJsonObject({{"time", 0.2},
                                            {"reading", ".998"},
                                            {"value", 0.998},
                                            {"unit", "Lambda"},
                                            {"state", "waiting"}}));
  // A client joining now gets all of it in its first message.
  StreamClient late(QUrl(QStringLiteral("ws://[::1]:%1/live").arg(server.Port())));
  if (!late.WaitForMessages(1)) QSKIP("this computer has no IPv6 loopback");
  QCOMPARE(late.messages[0].value(QStringLiteral("unit")).toString(), QStringLiteral("Lambda"));
  QCOMPARE(late.messages[0].value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
  QCOMPARE(late.messages[0].value(QStringLiteral("history")).toArray().size(), 2);
}

void TstLiveViewServer::clientsComeAndGo() {
  LiveViewServer server;
  QVERIFY(server.Start(LiveViewAddress{}));
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(server.Port()));
  auto one = std::make_unique<StreamClient>(url);
  StreamClient two(url);
  QVERIFY(one->WaitForMessages(1) && two.WaitForMessages(1));
  QCOMPARE(server.ClientCount(), 2);
  QCOMPARE(server.ConnectionCount(), 2);
  PublishAndExpect(server, *one, 3);
  // This checks nothing by itself; the size check below confirms the second client got the same
  // three readings plus its history.
  PublishAndExpect(server, two, 0);
  QCOMPARE(two.messages.size(), 4);
  // A client that leaves takes its connection with it.
  one.reset();
  QTRY_COMPARE_WITH_TIMEOUT(server.ClientCount(), 1, 20000);
  QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 1, 20000);
  PublishAndExpect(server, two, 3);
  server.Stop();
  QTRY_VERIFY_WITH_TIMEOUT(!two.IsOpen(), 20000);
  QCOMPARE(server.ClientCount(), 0);
}

// 320 pings of 125 bytes, the most a WebSocket control frame may carry, add up to about 40 KB,
// well above the 16 KB header limit. They must not count as header bytes. A 4096-character text
// message must close only the client that sent it.
void TstLiveViewServer::clientsThatTalk() {
  LiveViewServer server;
  QVERIFY(server.Start(LiveViewAddress{}));
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(server.Port()));
  StreamClient pinging(url);
  StreamClient talking(url);
  QVERIFY(pinging.WaitForMessages(1) && talking.WaitForMessages(1));
  // Frames from a stream are not request headers: 40 KB of pings, with no
  // empty line among them, leave the stream as it was.
  int pongs = 0;
  connect(&pinging.Socket(), &QWebSocket::pong, this, [&] { ++pongs; });
  for (int i = 0; i < 320; ++i) pinging.Socket().ping(QByteArray(125, 'p'));
  QTRY_COMPARE_WITH_TIMEOUT(pongs, 320, 20000);
  // The earlier slots' counter is irrelevant here; this server is new.
  tenths_ = 0;
  PublishAndExpect(server, pinging, 5);
  // A message bigger than a client ever needs to send closes that stream alone.
  talking.Socket().sendTextMessage(QString(4096, u'x'));
  QTRY_VERIFY_WITH_TIMEOUT(!talking.IsOpen(), 20000);
  QTRY_COMPARE_WITH_TIMEOUT(server.ClientCount(), 1, 20000);
  PublishAndExpect(server, pinging, 5);
  QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 1, 20000);
}

// A status of 0 marks rows whose checks are in their own case of security(), not in a reply
// status.
void TstLiveViewServer::security_data() {
  QTest::addColumn<bool>("network");  // on an address that needs the token
  QTest::addColumn<int>("attack");
  // "{token}" stands for the server's token, "{short}" for it without its last digit.
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<int>("status");
  const int request = int(Attack::Request);
  // One header line of about 17 KB, above the 16 KB limit the row names give.
  const QByteArray filler = "X-Filler: " + QByteArray(17 * 1024, 'a') + "\r\n";
  // A well-formed token that is not the server's.
  const QByteArray wrong = "ffffffffffffffffffffffffffffffff";

  QTest::newRow("network: the page without the token is 403")
      << true << request << GetRequest("/", "lan") << 403;
  QTest::newRow("network: the page with a wrong token is 403")
      << true << request << GetRequest("/?token=" + wrong, "lan") << 403;
  QTest::newRow("network: a token one digit short is 403")
      << true << request << GetRequest("/?token={short}", "lan") << 403;
  QTest::newRow("network: the page with the token")
      << true << request << GetRequest("/?token={token}", "lan") << 200;
  QTest::newRow("network: the stream without the token is 403, never upgraded")
      << true << request << UpgradeRequest("/live", "lan") << 403;
  QTest::newRow("network: the stream with a wrong token is 403")
      << true << request << UpgradeRequest("/live?token=" + wrong, "lan") << 403;
  QTest::newRow("network: the stream with the token")
      << true << request << UpgradeRequest("/live?token={token}", "lan") << 101;
  QTest::newRow("network: nowhere without the token is 403, not 404")
      << true << request << GetRequest("/../etc/passwd", "lan") << 403;

  // Every parent-folder variant is expected as 404, because only "/" and "/live" exist. That
  // covers encoded dots, capitals, encoded slashes, double encoding, backslashes and dot segments
  // that would lead back to a real path.
  QTest::newRow("parent folder /../") << false << request << GetRequest("/../", "127.0.0.1") << 404;
  QTest::newRow("parent folder as %2e%2e")
      << false << request << GetRequest("/%2e%2e/%2e%2e/etc/passwd", "127.0.0.1") << 404;
  QTest::newRow("parent folder as %2E%2E in capitals")
      << false << request << GetRequest("/%2E%2E/", "127.0.0.1") << 404;
  QTest::newRow("parent folder with the slash as ..%2f")
      << false << request << GetRequest("/..%2f..%2fetc%2fpasswd", "127.0.0.1") << 404;
  QTest::newRow("parent folder encoded twice")
      << false << request << GetRequest("/%252e%252e/", "127.0.0.1") << 404;
  QTest::newRow("dot segments back to the page")
      << false << request << GetRequest("/live/../", "127.0.0.1") << 404;
  QTest::newRow("backslashes") << false << request << GetRequest("/..\\..\\", "127.0.0.1") << 404;
  QTest::newRow("the stream at a parent folder")
      << false << request << UpgradeRequest("/live/..", "127.0.0.1") << 404;
  QTest::newRow("a POST changes nothing")
      << false << request
      << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nhi") << 404;
  QTest::newRow("loopback: another site's name for 127.0.0.1 is 403")
      << false << request << GetRequest("/", "evil.example") << 403;
  QTest::newRow("loopback: another site's page opening the stream is 403")
      << false << request
      << UpgradeRequest("/live", "127.0.0.1", "Origin: https://evil.example\r\n") << 403;
  QTest::newRow("headers over 16 KB are 431")
      << false << request << GetRequest("/", "127.0.0.1", filler) << 431;
  QTest::newRow("headers over 16 KB that never end are 431")
      << false << int(Attack::HeadersNeverEnded) << QByteArray() << 431;
  QTest::newRow("a second request over 16 KB on a kept connection is 431")
      << false << int(Attack::SecondRequestTooLarge) << QByteArray() << 431;
  QTest::newRow("100 connections opened and dropped at once")
      << false << int(Attack::HundredDropped) << QByteArray() << 0;
  QTest::newRow("more than 64 connections: the rest are turned away with 503")
      << false << int(Attack::PastConnectionLimit) << QByteArray() << 503;
  QTest::newRow("a client that never reads is dropped")
      << false << int(Attack::NeverReads) << QByteArray() << 0;
  QTest::newRow("a connection that stops half way is closed")
      << false << int(Attack::Idle) << QByteArray() << 0;
  QTest::newRow("a stream request whose handshake fails does not keep its place")
      << false << int(Attack::HandshakeFails) << QByteArray() << 0;
}

// Network rows listen on a real address and skip when the machine has none. The idle and
// failed-handshake rows shorten the idle time to 500 ms so their waits stay short. The healthy
// client must see the history and the recording state before twelve readings.
void TstLiveViewServer::security() {
  QFETCH(bool, network);
  QFETCH(int, attack);
  QFETCH(QByteArray, request);
  QFETCH(int, status);
  QHostAddress host(QHostAddress::LocalHost);
  if (network) {
    const auto lan = NetworkAddress();
    if (!lan) QSKIP("this computer has no network address other than the loopback");
    host = *lan;
  }
  LiveViewServer server;
  if (Attack(attack) == Attack::Idle || Attack(attack) == Attack::HandshakeFails)
    server.SetIdleMilliseconds(500);
  std::unique_ptr<StreamClient> healthy;
  QVERIFY(StartWithClient(server, LiveViewAddress{network ? host : QHostAddress(), 0}, healthy));
  server.PublishState(LiveViewState::Recording);
  QVERIFY(healthy->WaitForMessages(2));
  tenths_ = 0;
  PublishAndExpect(server, *healthy, 12);
  // Substitutes the real token, the token minus its last digit, and the real address for the "lan"
  // placeholder in the Host line.
  request.replace("{token}", server.Token().toLatin1())
      .replace("{short}", server.Token().toLatin1().chopped(1))
      .replace("Host: lan", "Host: " + host.toString().toLatin1());

  switch (Attack(attack)) {
    // A 403 must be a complete reply with an empty body and no WebSocket accept header. Only a 101
    // adds a client. A refused upgrade and any 431 must close the connection.
    case Attack::Request: {
      RawConnection connection(host, server.Port());
      QVERIFY(connection.WaitConnected());
      const RawReply reply = connection.Exchange(request);
      QCOMPARE(reply.Status(), status);
      if (status == 403) {
        // Nothing but the refusal: no page, no handshake.
        QVERIFY2(reply.Whole() && reply.Body().isEmpty(), reply.bytes.constData());
        QVERIFY(!reply.bytes.contains("Sec-WebSocket-Accept"));
      }
      if (status == 101) {
        QTRY_COMPARE_WITH_TIMEOUT(server.ClientCount(), 2, 20000);
      } else {
        QCOMPARE(server.ClientCount(), 1);
      }
      if (request.contains("Upgrade:") && status != 101) QVERIFY(connection.WaitClosed());
      if (status == 431) QVERIFY(connection.WaitClosed());
      PublishAndExpect(server, *healthy, 12);
      break;
    }
    // Sends 1000-byte header lines, up to 40 (about 40 KB), and checks between writes that the
    // healthy stream still gets readings. It stops once the server closes, which must come with a
    // 431.
    case Attack::HeadersNeverEnded: {
      RawConnection connection(host, server.Port());
      QVERIFY(connection.WaitConnected());
      connection.Socket().write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      for (int i = 0; i < 40 && !connection.reply.closed; ++i) {
        connection.Socket().write("X-Filler: " + QByteArray(1000, 'b') + "\r\n");
        PublishAndExpect(server, *healthy, 1);
      }
      QVERIFY(connection.WaitClosed());
      QCOMPARE(connection.reply.Status(), status);
      break;
    }
    // The first request on the connection is served. The second, too large, gets 431 and a close,
    // so the limit is checked per request and not only for the first.
    case Attack::SecondRequestTooLarge: {
      RawConnection connection(host, server.Port());
      QVERIFY(connection.WaitConnected());
      QCOMPARE(connection.Exchange(GetRequest("/", "127.0.0.1")).Status(), 200);
      const QByteArray large =
          GetRequest("/", "127.0.0.1", "X-Filler: " + QByteArray(17 * 1024, 'c') + "\r\n");
      QCOMPARE(connection.Exchange(large).Status(), status);
      QVERIFY(connection.WaitClosed());
      break;
    }
    // Opens 100 sockets, waits until each has stopped connecting, then destroys them all at once.
    case Attack::HundredDropped: {
      std::vector<std::unique_ptr<QTcpSocket>> sockets;
      for (int i = 0; i < 100; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(host, server.Port());
      }
      QVERIFY(QTest::qWaitFor(
          [&] {
            for (const auto& socket : sockets)
              if (socket->state() == QAbstractSocket::ConnectingState ||
                  socket->state() == QAbstractSocket::HostLookupState)
                return false;
            return true;
          },
          20000));
      sockets.clear();
      PublishAndExpect(server, *healthy, 12);
      break;
    }
    // With the healthy stream holding one place, 70 raw connections fill the rest. kMaxConnections
    // − 1 are kept and the others must be closed with 503; for 64 places that is 63 kept and 7
    // turned away.
    case Attack::PastConnectionLimit: {
      // The healthy stream holds one place; 63 more are taken and held.
      std::vector<std::unique_ptr<RawConnection>> held;
      for (int i = 0; i < 70; ++i)
        held.push_back(std::make_unique<RawConnection>(host, server.Port()));
      QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), LiveViewConnections::kMaxConnections,
                                20000);
      auto turnedAway = [&] {
        int count = 0;
        for (const auto& connection : held)
          if (connection->reply.closed && connection->reply.Status() == status) ++count;
        return count;
      };
      QTRY_COMPARE_WITH_TIMEOUT(turnedAway(), 70 - (LiveViewConnections::kMaxConnections - 1),
                                20000);
      PublishAndExpect(server, *healthy, 12);
      break;
    }
    // Readings are published until the server reports a dropped client, at most 10000 rounds of
    // 20. The loop returns at once on a failure so it does not repeat failing checks thousands of
    // times.
    case Attack::NeverReads: {
      // A raw stream client that never reads: its socket stops taking bytes
      // from the line after the first kilobyte.
      QTcpSocket stuck;
      stuck.setReadBufferSize(1024);
      stuck.connectToHost(host, server.Port());
      QVERIFY(stuck.waitForConnected(20000));
      stuck.write(UpgradeRequest("/live", "127.0.0.1"));
      QTRY_COMPARE_WITH_TIMEOUT(server.ClientCount(), 2, 20000);
      // Readings go on at full speed; the healthy client keeps up, the stuck
      // one falls behind until it is let go.
      for (int round = 0; round < 10000 && server.DroppedClients() == 0; ++round) {
        PublishAndExpect(server, *healthy, 20);
        if (QTest::currentTestFailed()) return;
      }
      QCOMPARE(server.DroppedClients(), 1);
      QTRY_COMPARE_WITH_TIMEOUT(server.ClientCount(), 1, 20000);
      break;
    }
    // Half a request must be closed after the 500 ms idle time with nothing written back. The
    // healthy stream, quiet longer than that, must stay, so the idle limit does not apply to
    // streams.
    case Attack::Idle: {
      RawConnection half(host, server.Port());
      QVERIFY(half.WaitConnected());
      half.Socket().write("GET / HTTP/1.1\r\n");
      QVERIFY(half.WaitClosed());
      QVERIFY(half.reply.bytes.isEmpty());
      // The stream, older than the idle time, is still there.
      QVERIFY(healthy->IsOpen());
      QCOMPARE(server.ClientCount(), 1);
      break;
    }
    // The request carries no Sec-WebSocket-Key.
    case Attack::HandshakeFails: {
      // Asked for the stream rightly, but with no key to answer: Qt makes no
      // WebSocket of it and closes it, and its place is free again.
      RawConnection bad(host, server.Port());
      QVERIFY(bad.WaitConnected());
      bad.Socket().write(GetRequest("/live", "127.0.0.1",
                                    "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                    "Sec-WebSocket-Version: 13\r\n"));
      QVERIFY(bad.WaitClosed());
      QVERIFY(!bad.reply.bytes.contains("101"));
      QCOMPARE(server.ClientCount(), 1);
      break;
    }
  }
  // After a failure the shared checks below would only add noise.
  if (QTest::currentTestFailed()) return;
  // Whatever the row did, every connection it opened is gone again, the
  // readings go on, and the page is still served.
  QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 1, 20000);
  QCOMPARE(server.ClientCount(), 1);
  PublishAndExpect(server, *healthy, 12);
  RawConnection after(host, server.Port());
  QVERIFY(after.WaitConnected());
  const QByteArray page = network ? "/?token=" + server.Token().toLatin1() : QByteArray("/");
  const RawReply& reply = after.Exchange(GetRequest(page, host.toString().toLatin1()));
  QCOMPARE(reply.Status(), 200);
  QVERIFY(reply.Body().contains("id=\"reading\""));
}

QTEST_GUILESS_MAIN(TstLiveViewServer)
#include "tst_live_view_server.moc"
