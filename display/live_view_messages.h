#pragma once
// The live view's words on the wire, apart from any socket: the JSON messages
// of the stream, the access token and how it is compared, which requests get
// which answer, the size rule for request headers, and the forms of a
// listening address. The server sends and enforces what these make.
#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "base/fuel_settings.h"

// What the recorder is doing, as the page shows it.
enum class LiveViewState { Stopped, Recording, WaitingForLogger };
// "stopped", "recording" or "waiting" in the stream's messages.
QString LiveViewStateName(LiveViewState state);

// "Lambda" for the lambda readout, "AFR" for every fuel.
QString LiveViewUnit(FuelType fuel);

// One logged reading: its line's elapsed seconds, its text as the window's
// readout shows it, and the number the needle and the chart take from it.
struct LiveViewReading {
  double time = 0;
  QString reading;
  double value = 0;
};

// {"time":12.3,"reading":"14.70","value":14.7,"unit":"AFR","state":"recording"}
// The time is written to the tenth its line shows; a value too large to be a
// number (a damaged frame of digits) is null.
QByteArray LiveViewReadingMessage(const LiveViewReading& reading, const QString& unit,
                                  LiveViewState state);
// {"state":"waiting","unit":"AFR"}, sent when the recorder's state changes.
QByteArray LiveViewStateMessage(LiveViewState state, const QString& unit);

// What the page needs to draw the window's gauge for a fuel and logger model,
// all taken from the window's own gauge rules: the model and fuel names, the
// unit, the gauge's range and needle mapping, the dial's labels (centres, in
// the gauge's units where the shorter side runs -1..1) and ticks, and the
// colour zones with their palette colours.
QJsonObject LiveViewSettings(FuelType fuel, LoggerModel model);
// {"settings":{...}}, sent when the fuel or the logger model changes.
QByteArray LiveViewSettingsMessage(const QJsonObject& settings);
// The first message on every stream: {"history":[reading messages, oldest
// first],"settings":{...},"state":"recording","unit":"AFR"}. The readings are
// the messages as they were sent, so a client reads both the same way.
QByteArray LiveViewHistoryMessage(const QList<QByteArray>& readingMessages,
                                  const QJsonObject& settings, LiveViewState state,
                                  const QString& unit);

// A new access token: 128 bits from the system's random source, written as 32
// lower-case hexadecimal digits so it can stand in a URL as it is.
QString NewLiveViewToken();
// True when a kept token has the form NewLiveViewToken makes.
bool IsLiveViewToken(const QString& token);
// Whether `given` is `expected`, in a time that does not depend on where they
// differ, so the token cannot be guessed a digit at a time. An empty
// `expected` matches nothing.
bool LiveViewTokensMatch(QByteArrayView given, QByteArrayView expected);

// The parts of a request that decide its answer.
struct LiveViewRequest {
  QString path;  // decoded, as the URL gives it
  bool isGet = true;
  bool wantsWebSocket = false;  // "Upgrade: websocket" with "Connection: upgrade"
  QByteArray token;             // the ?token= value, decoded
  QByteArray host;              // the Host header
  QByteArray origin;            // the Origin header; empty when none was sent
};
// True for a request that asks to become a WebSocket: an Upgrade header naming
// websocket and a Connection header listing upgrade, both in any case.
bool WantsWebSocket(QByteArrayView upgradeHeader, QByteArrayView connectionHeader);

enum class LiveViewAnswer { Page, Stream, Forbidden, NotFound };
// The one rule for every request. With a token (a listener on the network)
// every request needs it, or it is Forbidden. Without one (this computer
// only) the Host must name the loopback and a WebSocket's Origin, when sent,
// must be a loopback page: otherwise another web site open in the user's
// browser could read the stream (by a WebSocket of its own, or by pointing
// its name at 127.0.0.1). Then only GET / (the page) and the WebSocket at
// /live exist; every other method, path or form of one is NotFound.
LiveViewAnswer LiveViewAnswerFor(const LiveViewRequest& request, const QString& requiredToken);

// True for a Host header or an Origin's host that names this computer's
// loopback: 127.0.0.0/8, ::1 or localhost, with or without a port.
bool IsLoopbackHostHeader(QByteArrayView host);
bool IsLoopbackOrigin(QByteArrayView origin);

// Counts the header bytes of the requests on one connection as they arrive:
// from a request's first byte to the empty line that ends its headers. The
// live view takes no request bodies, so whatever follows an empty line starts
// the next request.
class RequestHeaderMeter {
 public:
  explicit RequestHeaderMeter(qsizetype limitBytes) : limit_(limitBytes) {}
  // False once a request's headers have run past the limit; it stays false.
  bool Feed(QByteArrayView bytes);
  // Requests whose headers have ended within the limit so far.
  int CompleteHeaders() const { return complete_; }

 private:
  qsizetype limit_;
  qsizetype pending_ = 0;
  bool atLineStart_ = false;
  bool over_ = false;
  int complete_ = 0;
};

// Where the server listens: a null host means this computer only (127.0.0.1
// and ::1). Port 0 takes any free port.
struct LiveViewAddress {
  QHostAddress host;
  quint16 port = 0;
};
// "[ADDR:]PORT": "8080" or "localhost:8080" is this computer only;
// "127.0.0.1:8080", "0.0.0.0:8080", "[::]:8080", "192.168.1.20:8080" listen
// there. Host names other than localhost are not looked up.
std::optional<LiveViewAddress> ParseLiveViewAddress(const QString& text);
// A listener anywhere but the loopback needs the token.
bool NeedsToken(const LiveViewAddress& address);
// "http://HOST:PORT/", with "?token=..." when a token is given; an IPv6 host
// in brackets.
QString LiveViewUrl(const QHostAddress& host, quint16 port, const QString& token);
