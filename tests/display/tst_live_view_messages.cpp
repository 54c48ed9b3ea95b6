/*
 * Exercises the live view's pure helpers without opening any socket. It covers the JSON builders
 * for readings, state, settings and history messages, token creation and comparison, and the gate
 * that answers a request with the page, the stream, Forbidden or NotFound. It also covers loopback
 * checks on Host and Origin, WebSocket upgrade detection, the request header size meter, listen
 * address parsing and URL building. Most slots are table-driven through their _data partner.
 * Several results are parsed back with Parse, so the checks compare what a page would read rather
 * than only raw bytes.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <cmath>
#include <limits>

#include "base/fuel_settings.h"
#include "display/live_view_messages.h"

namespace {

// Returns the top-level object of the message text. On a parse error it only warns, printing the
// text, and the null document then yields an empty object, so the comparison that follows fails
// instead of the test stopping here.
QJsonObject Parse(const QByteArray& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) qWarning() << error.errorString() << text;
  return document.object();
}

}  // namespace

// QTest runs each slot once per row its _data partner adds, and QTEST_GUILESS_MAIN at the end runs
// every slot without a GUI event loop.
class TstLiveViewMessages : public QObject {
  Q_OBJECT
 private slots:
  void readingMessage_data();
  void readingMessage();
  void stateMessage();
  void settings_data();
  void settings();
  void historyMessage_data();
  void historyMessage();
  void tokens();
  void tokensMatch_data();
  void tokensMatch();
  void answer_data();
  void answer();
  void loopbackHost_data();
  void loopbackHost();
  void wantsWebSocket_data();
  void wantsWebSocket();
  void headerMeter_data();
  void headerMeter();
  void parseAddress_data();
  void parseAddress();
  void url_data();
  void url();
};

// The expected bytes are compared exactly, so they fix both the key order (alphabetical: reading,
// state, time, unit, value) and the number form: 4.0 must be written as 4 and 0.0 as 0.
void TstLiveViewMessages::readingMessage_data() {
  QTest::addColumn<double>("time");
  QTest::addColumn<QString>("reading");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("unit");
  QTest::addColumn<int>("state");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("RQ-M9 gasoline reading while recording")
      << 12.3 << "14.70" << 14.7 << "AFR" << int(LiveViewState::Recording)
      << QByteArray(
             R"({"reading":"14.70","state":"recording","time":12.3,"unit":"AFR","value":14.7})");
  // 0.1 * 3 is not exactly 0.3 as a double, yet the bytes must say 0.3. The writer therefore has
  // to print a short form rather than every significant digit of the computed time.
  QTest::newRow("a tenth made by multiplying writes as the line shows it")
      << 0.1 * 3 << ".965" << 0.965 << "Lambda" << int(LiveViewState::Recording)
      << QByteArray(
             R"({"reading":".965","state":"recording","time":0.3,"unit":"Lambda","value":0.965})");
  QTest::newRow("an error reading keeps its text")
      << 4.0 << ".000 Error" << 0.0 << "AFR" << int(LiveViewState::WaitingForLogger)
      << QByteArray(
             R"({"reading":".000 Error","state":"waiting","time":4,"unit":"AFR","value":0})");
  // Infinity has no JSON form, so the numeric value must become null while the reading text keeps
  // "9e999" exactly as received.
  QTest::newRow("a value beyond any number is null, not a broken message")
      << 1.5 << "9e999" << std::numeric_limits<double>::infinity() << "AFR"
      << int(LiveViewState::Stopped)
      << QByteArray(
             R"({"reading":"9e999","state":"stopped","time":1.5,"unit":"AFR","value":null})");
  // The raw string expects the quote and the backslash escaped in the bytes, and the parse at the
  // end of readingMessage checks that they read back as the original text.
  QTest::newRow("quotes and backslashes in a reading stay inside the string")
      << 2.0 << "1\"2\\" << 1.0 << "AFR" << int(LiveViewState::Recording)
      << QByteArray(R"({"reading":"1\"2\\","state":"recording","time":2,"unit":"AFR","value":1})");
}

// The state column holds the enum as an int and is cast back here. The reading itself is passed
// brace-initialized as time, text and value.
void TstLiveViewMessages::readingMessage() {
  QFETCH(double, time);
  QFETCH(QString, reading);
  QFETCH(double, value);
  QFETCH(QString, unit);
  QFETCH(int, state);
  QFETCH(QByteArray, expected);
  const QByteArray message =
      LiveViewReadingMessage({time, reading, value}, unit, static_cast<LiveViewState>(state));
  QCOMPARE(message, expected);
  // Besides byte equality, the reading text has to survive a real parse, which catches output that
  // matches the expected bytes only by accident of escaping.
  QCOMPARE(Parse(message).value(QStringLiteral("reading")).toString(), reading);
}

// State-only messages carry just state and unit, again in alphabetical key order.
// LiveViewStateName yields the same lowercase names that appear inside the messages.
void TstLiveViewMessages::stateMessage() {
  QCOMPARE(LiveViewStateMessage(LiveViewState::WaitingForLogger, QStringLiteral("AFR")),
           QByteArray(R"({"state":"waiting","unit":"AFR"})"));
  QCOMPARE(LiveViewStateMessage(LiveViewState::Stopped, QStringLiteral("Lambda")),
           QByteArray(R"({"state":"stopped","unit":"Lambda"})"));
  QCOMPARE(LiveViewStateName(LiveViewState::Recording), QStringLiteral("recording"));
}

// Each row pairs a fuel and logger model with the expected dial range, zone bounds and dial
// labels. Labels step 1.0 on the RQ-G7 (11 to 17) and 2.0 on the RQ-M9 (8 to 20), going
// counter-clockwise from the top down to the minimum, then from the maximum back round.
void TstLiveViewMessages::settings_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("fuelName");
  QTest::addColumn<QString>("modelName");
  QTest::addColumn<QString>("unit");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<double>("rich");
  QTest::addColumn<double>("lean");
  // From the top of the dial counter-clockwise, the bottom one left out.
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("gasoline with RQ-G7")
      << int(kFuelGasoline) << int(kLoggerRQG7) << "Gasoline"
      << "RQ-G7"
      << "AFR" << 11.0 << 17.0 << 13.74 << 15.99
      << QStringList{"14.0", "13.0", "12.0", "11.0", "17.0", "16.0", "15.0"};
  QTest::newRow("gasoline with RQ-M9")
      << int(kFuelGasoline) << int(kLoggerRQM9) << "Gasoline"
      << "RQ-M9"
      << "AFR" << 8.0 << 20.0 << 13.74 << 15.99
      << QStringList{"14.0", "12.0", "10.0", "8.0", "20.0", "18.0", "16.0"};
  // The zones are gasoline's scaled by one factor, 0.442: 13.74 × 0.442 = 6.07308 and 15.99 ×
  // 0.442 = 7.06758. The dial itself spans only 4.5 to 7.5.
  QTest::newRow("methanol with RQ-G7: zones scale with the fuel")
      << int(kFuelMethanol) << int(kLoggerRQG7) << "Methanol"
      << "RQ-G7"
      << "AFR" << 4.5 << 7.5 << 6.07308 << 7.06758
      << QStringList{"6.0", "5.5", "5.0", "4.5", "7.5", "7.0", "6.5"};
  // The zones are the gasoline bounds divided by 14.7, about 0.9347 and 1.0878. Labels below 1
  // lose their leading zero, as the reading texts do.
  QTest::newRow("lambda with RQ-G7: labels without a leading zero")
      << int(kFuelLambda) << int(kLoggerRQG7) << "Lambda"
      << "RQ-G7"
      << "Lambda" << 0.6 << 1.2 << 13.74 / 14.7 << 15.99 / 14.7
      << QStringList{".9", ".8", ".7", ".6", "1.2", "1.1", "1.0"};
  // The CNG zones are gasoline's times 0.99 (13.74 × 0.99 = 13.6026, 15.99 × 0.99 = 15.8301),
  // while the range and labels equal the gasoline RQ-M9 row.
  QTest::newRow("CNG with RQ-M9") << int(kFuelCNG) << int(kLoggerRQM9) << "CNG"
                                  << "RQ-M9"
                                  << "AFR" << 8.0 << 20.0 << 13.6026 << 15.8301
                                  << QStringList{"14.0", "12.0", "10.0", "8.0",
                                                 "20.0", "18.0", "16.0"};
}

// Builds the settings for the row, serializes them into a message and parses them back, so every
// check below sees only what survives the JSON text.
void TstLiveViewMessages::settings() {
  QFETCH(int, fuel);
  QFETCH(int, model);
  QFETCH(QString, fuelName);
  QFETCH(QString, modelName);
  QFETCH(QString, unit);
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(double, rich);
  QFETCH(double, lean);
  QFETCH(QStringList, labels);
  // Through the wire and back, as the page gets it.
  const QJsonObject settings =
      Parse(LiveViewSettingsMessage(
                LiveViewSettings(static_cast<FuelType>(fuel), static_cast<LoggerModel>(model))))
          .value(QStringLiteral("settings"))
          .toObject();
  QCOMPARE(settings.value(QStringLiteral("fuel")).toString(), fuelName);
  QCOMPARE(settings.value(QStringLiteral("model")).toString(), modelName);
  QCOMPARE(settings.value(QStringLiteral("unit")).toString(), unit);
  const QJsonObject gauge = settings.value(QStringLiteral("gauge")).toObject();
  // Min and max are expected after a round trip through float, so a row value such as 0.6 matches
  // only as float(0.6) widened back to double.
  QCOMPARE(gauge.value(QStringLiteral("min")).toDouble(), double(float(min)));
  QCOMPARE(gauge.value(QStringLiteral("max")).toDouble(), double(float(max)));
  const double range = double(float(max)) - double(float(min));
  // For the RQ-G7 gasoline row the range is 6, so radiansPerUnit is 3.1416 / 4 ≈ 0.785 (45° per
  // unit) and zeroAngleOffset is 5.0. qFuzzyCompare on doubles allows only about one part in
  // 10^12, so the product has to be computed from 3.1416 as written, not from a more exact pi.
  QVERIFY(qFuzzyCompare(gauge.value(QStringLiteral("radiansPerUnit")).toDouble(),
                        3.1416 / ((4.0 / 6.0) * range)));
  QVERIFY(qFuzzyCompare(gauge.value(QStringLiteral("zeroAngleOffset")).toDouble(),
                        (5.0 / 6.0) * range));
  QStringList texts;
  // Only the label texts and their order are checked here; label positions are left unchecked.
  for (const QJsonValue label : gauge.value(QStringLiteral("labels")).toArray())
    texts << label.toObject().value(QStringLiteral("text")).toString();
  QCOMPARE(texts, labels);
  const QJsonArray ticks = gauge.value(QStringLiteral("ticks")).toArray();
  // Every row expects the same 25 ticks, whatever its range.
  QCOMPARE(ticks.size(), 25);
  // From the lower left over the top; the first tick is a long one, at the
  // ring's radius on the outside.
  const QJsonArray first = ticks.first().toArray();
  // Each tick is an array of four numbers: elements 0 and 1 are its inner end at radius 0.8, and
  // elements 2 and 3 its outer end at radius 0.9. A first point with x < 0 and y > 0 lies lower
  // left, so y grows downward as on a screen.
  QVERIFY(qFuzzyCompare(std::hypot(first[2].toDouble(), first[3].toDouble()), 0.9));
  QVERIFY(qFuzzyCompare(std::hypot(first[0].toDouble(), first[1].toDouble()), 0.8));
  QVERIFY(first[0].toDouble() < 0 && first[1].toDouble() > 0);
  const QJsonObject zones = settings.value(QStringLiteral("zones")).toObject();
  QVERIFY(qFuzzyCompare(zones.value(QStringLiteral("rich")).toDouble(), rich));
  QVERIFY(qFuzzyCompare(zones.value(QStringLiteral("lean")).toDouble(), lean));
  // The three zone colours are the same for every fuel and model.
  QCOMPARE(zones.value(QStringLiteral("richColor")).toString(), QStringLiteral("#00ff00"));
  QCOMPARE(zones.value(QStringLiteral("middleColor")).toString(), QStringLiteral("#ffff00"));
  QCOMPARE(zones.value(QStringLiteral("leanColor")).toString(), QStringLiteral("#ff0000"));
}

// The 600-reading row matches the history limit that the server tests see in a live stream.
void TstLiveViewMessages::historyMessage_data() {
  QTest::addColumn<int>("readings");
  QTest::newRow("no reading yet") << 0;
  QTest::newRow("one reading") << 1;
  QTest::newRow("a full history") << 600;
}

// Builds standalone reading messages with time i / 10 and reading texts that cycle 12 to 16 (i %
// 5). It then checks that the history embeds each one, parsed, in the same order and unchanged.
void TstLiveViewMessages::historyMessage() {
  QFETCH(int, readings);
  QList<QByteArray> messages;
  for (int i = 0; i < readings; ++i)
    messages << LiveViewReadingMessage({i / 10.0, QString::number(12 + i % 5), 12.0 + i % 5},
                                       QStringLiteral("AFR"), LiveViewState::Recording);
  const QJsonObject settings = LiveViewSettings(kFuelPropane, kLoggerRQM9);
  // State and unit are passed separately from the readings, so the history can say "waiting" while
  // every reading in it says "recording".
  const QJsonObject history = Parse(LiveViewHistoryMessage(
      messages, settings, LiveViewState::WaitingForLogger, QStringLiteral("AFR")));
  QCOMPARE(history.value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
  QCOMPARE(history.value(QStringLiteral("unit")).toString(), QStringLiteral("AFR"));
  // The settings object is compared whole, so the history message must carry it exactly as
  // LiveViewSettings built it.
  QCOMPARE(history.value(QStringLiteral("settings")).toObject(), settings);
  const QJsonArray list = history.value(QStringLiteral("history")).toArray();
  QCOMPARE(list.size(), readings);
  for (int i = 0; i < readings; ++i) QCOMPARE(list[i].toObject(), Parse(messages[i]));
}

// Fifty fresh tokens must each be 32 characters long, valid, and all different, since the set ends
// with 50 entries. The rejected strings show the form is strict: empty, one uppercase hex letter,
// 31 or 33 characters, and a non-hex character all fail.
void TstLiveViewMessages::tokens() {
  QSet<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString token = NewLiveViewToken();
    QCOMPARE(token.size(), 32);
    QVERIFY2(IsLiveViewToken(token), qPrintable(token));
    seen.insert(token);
  }
  QCOMPARE(seen.size(), 50);
  QVERIFY(!IsLiveViewToken(QString()));
  QVERIFY(!IsLiveViewToken(QStringLiteral("0123456789abcdef0123456789abcdeF")));
  QVERIFY(!IsLiveViewToken(QStringLiteral("0123456789abcdef0123456789abcde")));
  QVERIFY(!IsLiveViewToken(QStringLiteral("0123456789abcdef0123456789abcdefa")));
  QVERIFY(!IsLiveViewToken(QStringLiteral("0123456789abcdef0123456789abcde&")));
}

// Matching is exact and case-sensitive. Differences at the first and at the last digit both fail,
// and so do prefixes and extensions. Two empty values do not match, so an empty expected token
// admits no one.
void TstLiveViewMessages::tokensMatch_data() {
  QTest::addColumn<QByteArray>("given");
  QTest::addColumn<QByteArray>("expected");
  QTest::addColumn<bool>("match");
  const QByteArray token = "00112233445566778899aabbccddeeff";
  QTest::newRow("the same token") << token << token << true;
  QTest::newRow("last digit differs")
      << QByteArray("00112233445566778899aabbccddeefe") << token << false;
  QTest::newRow("first digit differs")
      << QByteArray("10112233445566778899aabbccddeeff") << token << false;
  QTest::newRow("a prefix of it") << token.left(31) << token << false;
  QTest::newRow("it and one more") << token + "0" << token << false;
  QTest::newRow("nothing given") << QByteArray() << token << false;
  QTest::newRow("no token to match: nothing matches") << QByteArray() << QByteArray() << false;
  QTest::newRow("in upper case") << token.toUpper() << token << false;
}

void TstLiveViewMessages::tokensMatch() {
  QFETCH(QByteArray, given);
  QFETCH(QByteArray, expected);
  QFETCH(bool, match);
  QCOMPARE(LiveViewTokensMatch(given, expected), match);
}

// An empty "required" means the server listens on loopback only. There the Host must name a
// loopback address, and an Origin, when sent, must be loopback too. With a required token, Host
// and Origin are not checked, but the token must match. Only a GET of "/" without upgrade is the
// page, and only "/live" with the upgrade is the stream; every other path, method or mix is
// NotFound.
void TstLiveViewMessages::answer_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("isGet");
  QTest::addColumn<bool>("webSocket");
  QTest::addColumn<QByteArray>("token");
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<QByteArray>("origin");
  QTest::addColumn<QString>("required");
  QTest::addColumn<int>("answer");
  const QString none;
  const QString token = QStringLiteral("00112233445566778899aabbccddeeff");
  const QByteArray right = token.toLatin1();
  const QByteArray local = "127.0.0.1:8080";
  const QByteArray lan = "192.168.1.20:8080";
  // The answers are stored as ints because the columns hold plain ints; the test compares
  // int(LiveViewAnswerFor(...)) against them.
  const int page = int(LiveViewAnswer::Page), stream = int(LiveViewAnswer::Stream),
            forbidden = int(LiveViewAnswer::Forbidden), missing = int(LiveViewAnswer::NotFound);
  QTest::newRow("loopback: the page")
      << "/" << true << false << QByteArray() << local << QByteArray() << none << page;
  QTest::newRow("loopback: the stream, from the page's own origin")
      << "/live" << true << true << QByteArray() << local << QByteArray("http://127.0.0.1:8080")
      << none << stream;
  QTest::newRow("loopback: the stream from a tool that sends no origin")
      << "/live" << true << true << QByteArray() << QByteArray("[::1]:8080") << QByteArray() << none
      << stream;
  // The host name is matched without regard to case: "LocalHost" is accepted as localhost.
  QTest::newRow("loopback: localhost by name")
      << "/" << true << false << QByteArray() << QByteArray("LocalHost:8080") << QByteArray()
      << none << page;
  QTest::newRow("loopback: another site's page opening the stream is refused")
      << "/live" << true << true << QByteArray() << local << QByteArray("https://evil.example")
      << none << forbidden;
  QTest::newRow("loopback: a name pointed at 127.0.0.1 by another site is refused")
      << "/" << true << false << QByteArray() << QByteArray("evil.example:8080") << QByteArray()
      << none << forbidden;
  QTest::newRow("loopback: no Host at all is refused")
      << "/" << true << false << QByteArray() << QByteArray() << QByteArray() << none << forbidden;
  QTest::newRow("network: the page with the token")
      << "/" << true << false << right << lan << QByteArray() << token << page;
  QTest::newRow("network: the stream with the token, from any origin")
      << "/live" << true << true << right << lan << QByteArray("http://192.168.1.20:8080") << token
      << stream;
  QTest::newRow("network: no token")
      << "/" << true << false << QByteArray() << lan << QByteArray() << token << forbidden;
  QTest::newRow("network: wrong token")
      << "/" << true << false << QByteArray("00112233445566778899aabbccddeefe") << lan
      << QByteArray() << token << forbidden;
  QTest::newRow("network: the stream without the token")
      << "/live" << true << true << QByteArray() << lan << QByteArray() << token << forbidden;
  // With a token required and none given, even a path that would be NotFound answers Forbidden.
  // The token is checked before the path, so a refusal reveals nothing about which paths exist.
  QTest::newRow("network: no token is 403 even where nothing is")
      << "/etc/passwd" << true << false << QByteArray() << lan << QByteArray() << token
      << forbidden;
  QTest::newRow("parent folder") << "/../" << true << false << QByteArray() << local << QByteArray()
                                 << none << missing;
  // The path arrives already decoded, so this row only checks that the decoded dot segment is
  // refused.
  QTest::newRow("parent folder, decoded from %2e%2e")
      << "/../etc/passwd" << true << false << QByteArray() << local << QByteArray() << none
      << missing;
  QTest::newRow("dot segments that lead back to the page")
      << "/live/../" << true << false << QByteArray() << local << QByteArray() << none << missing;
  // An empty path is not taken as "/".
  QTest::newRow("an empty path") << "" << true << false << QByteArray() << local << QByteArray()
                                 << none << missing;
  QTest::newRow("the page by another name")
      << "/index.html" << true << false << QByteArray() << local << QByteArray() << none << missing;
  QTest::newRow("the stream without the upgrade")
      << "/live" << true << false << QByteArray() << local << QByteArray() << none << missing;
  QTest::newRow("the page asked to become a WebSocket")
      << "/" << true << true << QByteArray() << local << QByteArray() << none << missing;
  QTest::newRow("a POST to the page changes nothing")
      << "/" << false << false << QByteArray() << local << QByteArray() << none << missing;
}

// Fills a LiveViewRequest from the row. "required" is the token the server expects, empty in
// loopback mode.
void TstLiveViewMessages::answer() {
  QFETCH(QString, path);
  QFETCH(bool, isGet);
  QFETCH(bool, webSocket);
  QFETCH(QByteArray, token);
  QFETCH(QByteArray, host);
  QFETCH(QByteArray, origin);
  QFETCH(QString, required);
  QFETCH(int, answer);
  LiveViewRequest request;
  request.path = path;
  request.isGet = isGet;
  request.wantsWebSocket = webSocket;
  request.token = token;
  request.host = host;
  request.origin = origin;
  QCOMPARE(int(LiveViewAnswerFor(request, required)), answer);
}

// Any 127/8 address, bracketed ::1 and the name localhost count as loopback, with or without a
// port. Credentials in front, a path after the host, a longer name that merely starts with
// "localhost", and an empty header do not.
void TstLiveViewMessages::loopbackHost_data() {
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<bool>("loopback");
  QTest::newRow("127.0.0.1 with a port") << QByteArray("127.0.0.1:8080") << true;
  QTest::newRow("127.0.0.1 without") << QByteArray("127.0.0.1") << true;
  QTest::newRow("elsewhere in 127/8") << QByteArray("127.1.2.3:80") << true;
  QTest::newRow("::1 in brackets") << QByteArray("[::1]:8080") << true;
  QTest::newRow("localhost") << QByteArray("localhost:8080") << true;
  QTest::newRow("a LAN address") << QByteArray("192.168.1.20:8080") << false;
  QTest::newRow("a name") << QByteArray("example.com") << false;
  QTest::newRow("a name that starts like localhost")
      << QByteArray("localhost.evil.example") << false;
  QTest::newRow("credentials in front") << QByteArray("user@127.0.0.1") << false;
  QTest::newRow("a path after it") << QByteArray("127.0.0.1/x") << false;
  QTest::newRow("empty") << QByteArray() << false;
}

void TstLiveViewMessages::loopbackHost() {
  QFETCH(QByteArray, host);
  QFETCH(bool, loopback);
  QCOMPARE(IsLoopbackHostHeader(host), loopback);
  // An origin is a scheme and a host.
  if (!host.isEmpty()) QCOMPARE(IsLoopbackOrigin("http://" + host), loopback);
}

// Both headers are needed. "websocket" in Upgrade matches in any case, and Connection may be a
// comma list holding "upgrade" in any case.
void TstLiveViewMessages::wantsWebSocket_data() {
  QTest::addColumn<QByteArray>("upgrade");
  QTest::addColumn<QByteArray>("connection");
  QTest::addColumn<bool>("wants");
  QTest::newRow("as browsers send it") << QByteArray("websocket") << QByteArray("Upgrade") << true;
  QTest::newRow("in other cases, in a list")
      << QByteArray("WebSocket") << QByteArray("keep-alive, upgrade") << true;
  QTest::newRow("no Connection: upgrade")
      << QByteArray("websocket") << QByteArray("keep-alive") << false;
  QTest::newRow("another protocol") << QByteArray("h2c") << QByteArray("Upgrade") << false;
  QTest::newRow("neither") << QByteArray() << QByteArray() << false;
}

void TstLiveViewMessages::wantsWebSocket() {
  QFETCH(QByteArray, upgrade);
  QFETCH(QByteArray, connection);
  QFETCH(bool, wants);
  QCOMPARE(WantsWebSocket(upgrade, connection), wants);
}

// "complete" counts finished header blocks and "within" says whether every Feed stayed under the
// limit. The rows show the end of the headers is found across piece boundaries, one byte at a
// time, and with bare LF line ends.
void TstLiveViewMessages::headerMeter_data() {
  QTest::addColumn<QList<QByteArray>>("pieces");
  QTest::addColumn<int>("complete");
  QTest::addColumn<bool>("within");
  const QByteArray request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  QTest::newRow("a request in one piece") << QList<QByteArray>{request} << 1 << true;
  QTest::newRow("its end split across pieces")
      << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: x\r\n\r", "\n"} << 1 << true;
  QTest::newRow("a byte at a time") << [&] {
    QList<QByteArray> bytes;
    for (const char c : request) bytes << QByteArray(1, c);
    return bytes;
  }() << 1 << true;
  QTest::newRow("lines ended by LF alone")
      << QList<QByteArray>{"GET / HTTP/1.1\nHost: x\n\n"} << 1 << true;
  QTest::newRow("not ended yet") << QList<QByteArray>{"GET / HTTP/1.1\r\nHost: x\r\n"} << 0 << true;
  QTest::newRow("two requests on one connection")
      << QList<QByteArray>{request + request} << 2 << true;
  // "GET /" (5) + 62 + " HTTP/1.1\r\n\r\n" (13) is exactly 80 bytes and passes. With 63 the
  // headers are 81 bytes: Feed fails and the block is not counted as complete.
  QTest::newRow("exactly at the limit")
      << QList<QByteArray>{"GET /" + QByteArray(62, 'a') + " HTTP/1.1\r\n\r\n"} << 1 << true;
  QTest::newRow("one byte past the limit")
      << QList<QByteArray>{"GET /" + QByteArray(63, 'a') + " HTTP/1.1\r\n\r\n"} << 0 << false;
  // 100 bytes with no end of headers fail too, so the limit applies to headers that are still
  // unfinished.
  QTest::newRow("past the limit and never ended")
      << QList<QByteArray>{QByteArray(50, 'x'), QByteArray(50, 'x')} << 0 << false;
  // Each request is measured on its own.
  QTest::newRow("two requests together past it, each within")
      << QList<QByteArray>{"GET /" + QByteArray(50, 'a') + " HTTP/1.1\r\n\r\n",
                           "GET /" + QByteArray(50, 'b') + " HTTP/1.1\r\n\r\n"}
      << 2 << true;
  // The first request is 35 bytes and completes; the 90 bytes after it pass the limit on their
  // own.
  QTest::newRow("a second request past it")
      << QList<QByteArray>{request, QByteArray(90, 'x')} << 1 << false;
}

// Every piece is fed even after a failure, because Feed is called before "&& ok" is evaluated, so
// later pieces still reach the meter.
void TstLiveViewMessages::headerMeter() {
  QFETCH(QList<QByteArray>, pieces);
  QFETCH(int, complete);
  QFETCH(bool, within);
  // A limit of 80 bytes: "GET /" + 62 + " HTTP/1.1\r\n\r\n" is exactly 80.
  RequestHeaderMeter meter(80);
  bool ok = true;
  for (const QByteArray& piece : pieces) ok = meter.Feed(piece) && ok;
  QCOMPARE(ok, within);
  QCOMPARE(meter.CompleteHeaders(), complete);
  // Once over, it stays over.
  if (!within) QVERIFY(!meter.Feed("\r\n\r\n"));
}

// An empty host in a row means the parse yields a null address, taken as this computer only. A
// port alone or localhost gives that null host without a token. An explicit loopback address is
// kept and still needs no token. Any other address, the wildcards included, needs a token. Names
// other than localhost are refused, and the port must be 0 to 65535 in plain digits.
void TstLiveViewMessages::parseAddress_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QString>("host");  // empty: this computer only
  QTest::addColumn<int>("port");
  QTest::addColumn<bool>("token");
  QTest::newRow("a port alone is this computer only") << "8080" << true << "" << 8080 << false;
  QTest::newRow("any free port") << "0" << true << "" << 0 << false;
  QTest::newRow("localhost is this computer only")
      << "localhost:9000" << true << "" << 9000 << false;
  QTest::newRow("127.0.0.1 alone") << "127.0.0.1:8080" << true << "127.0.0.1" << 8080 << false;
  QTest::newRow("::1 alone") << "[::1]:8080" << true << "::1" << 8080 << false;
  QTest::newRow("every IPv4 address") << "0.0.0.0:8080" << true << "0.0.0.0" << 8080 << true;
  QTest::newRow("every address, IPv4 too") << "[::]:8080" << true << "::" << 8080 << true;
  QTest::newRow("one LAN address") << "192.168.1.20:80" << true << "192.168.1.20" << 80 << true;
  QTest::newRow("blanks round it") << " 8080 " << true << "" << 8080 << false;
  QTest::newRow("empty") << "" << false << "" << 0 << false;
  QTest::newRow("a host name is not looked up") << "logger.example:80" << false << "" << 0 << false;
  QTest::newRow("no port") << "192.168.1.20:" << false << "" << 0 << false;
  QTest::newRow("no host before the colon") << ":8080" << false << "" << 0 << false;
  QTest::newRow("a port too large") << "65536" << false << "" << 0 << false;
  QTest::newRow("a negative port") << "-1" << false << "" << 0 << false;
  QTest::newRow("a port with letters") << "80a" << false << "" << 0 << false;
}

void TstLiveViewMessages::parseAddress() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  QFETCH(QString, host);
  QFETCH(int, port);
  QFETCH(bool, token);
  const std::optional<LiveViewAddress> address = ParseLiveViewAddress(text);
  QCOMPARE(address.has_value(), valid);
  if (!valid) return;
  QCOMPARE(address->port, quint16(port));
  // "[::]" must parse to QHostAddress::Any, the dual-stack wildcard, rather than to the IPv6-only
  // address that QHostAddress("::") would give.
  if (host.isEmpty())
    QVERIFY(address->host.isNull());
  else if (host == QStringLiteral("::"))
    QCOMPARE(address->host, QHostAddress(QHostAddress::Any));
  else
    QCOMPARE(address->host, QHostAddress(host));
  // NeedsToken is expected true exactly for the rows whose host is neither null nor a loopback
  // address.
  QCOMPARE(NeedsToken(*address), token);
}

// The port is always written, even 80. IPv6 hosts go in brackets, and the token is appended as a
// query only when it is non-empty.
void TstLiveViewMessages::url_data() {
  QTest::addColumn<QString>("host");
  QTest::addColumn<int>("port");
  QTest::addColumn<QString>("token");
  QTest::addColumn<QString>("url");
  QTest::newRow("loopback, no token") << "127.0.0.1" << 8080 << ""
                                      << "http://127.0.0.1:8080/";
  QTest::newRow("a LAN address with its token")
      << "192.168.1.20" << 80 << "00112233445566778899aabbccddeeff"
      << "http://192.168.1.20:80/?token=00112233445566778899aabbccddeeff";
  QTest::newRow("IPv6 in brackets") << "fd00::20" << 8080 << "ab"
                                    << "http://[fd00::20]:8080/?token=ab";
}

void TstLiveViewMessages::url() {
  QFETCH(QString, host);
  QFETCH(int, port);
  QFETCH(QString, token);
  QFETCH(QString, url);
  QCOMPARE(LiveViewUrl(QHostAddress(host), quint16(port), token), url);
}

QTEST_GUILESS_MAIN(TstLiveViewMessages)
#include "tst_live_view_messages.moc"
