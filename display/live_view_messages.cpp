/*
 * Builds the live view's wire formats and access rules, with no socket involved. The reading,
 * state, settings and history messages are written as compact JSON. The settings object from
 * LiveViewSettings is built once and passed into both the settings message and the history
 * message. The history message splices already-written reading messages into one object rather
 * than re-encoding them. Access is decided by LiveViewAnswerFor: either the token must match in
 * constant time, or the Host and Origin headers must name the loopback. RequestHeaderMeter, the
 * address parser and the URL builder keep the listener's limits and the address forms consistent
 * with that rule.
 */
#include "display/live_view_messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <cmath>

#include "base/palette.h"
#include "display/gauge_geometry.h"

namespace {

// Doubled for the hex form: 32 digits, which IsLiveViewToken requires, and four quint32 words in
// NewLiveViewToken.
constexpr int kTokenBytes = 16;  // 128 bits
// Compared exactly with the decoded path, so forms such as "/live/" or "/index.html" fall through
// to NotFound.
const QString kPagePath = QStringLiteral("/");
const QString kStreamPath = QStringLiteral("/live");

// Writes no spaces or newlines, and an object's text always starts with '{';
// LiveViewHistoryMessage depends on that first brace.
QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Elapsed times are tenths; the nearest double to the tenth writes as "12.3"
// and not as the "12.300000000000001" that 0.1 x 123 would give.
double ToTenth(double seconds) { return std::round(seconds * 10) / 10; }

// The fuel's own name, without the caption's "Fuel: " in front.
QString FuelShortName(FuelType fuel) {
  // Lambda takes this name whatever FuelName holds; any other name loses the prefix only when it
  // is present, so "Fuel: X" becomes "X".
  if (KnownFuel(fuel) == kFuelLambda) return QStringLiteral("Lambda");
  QString name = FuelName(fuel);
  const QString prefix = QStringLiteral("Fuel: ");
  if (name.startsWith(prefix)) name.remove(0, prefix.size());
  return name;
}

QJsonObject GaugeObject(const GaugeScale& scale) {
  QJsonArray labels;
  for (int i = 0; i < kGaugeLabelCount; ++i) {
    if (i == kHiddenGaugeLabel) continue;
    // A label of no size has its top-left corner at its centre.
    const QPointF centre = GaugeLabelTopLeft(i, 0, 0);
    labels.append(QJsonObject{{QStringLiteral("text"), GaugeLabelText(scale, i)},
                              {QStringLiteral("value"), GaugeLabelValue(scale, i)},
                              {QStringLiteral("x"), centre.x()},
                              {QStringLiteral("y"), centre.y()}});
  }
  // Each tick becomes a flat array of four numbers, the inner point before the outer one.
  QJsonArray ticks;
  for (const GaugeTick& tick : GaugeTicks())
    ticks.append(QJsonArray{tick.inner.x(), tick.inner.y(), tick.outer.x(), tick.outer.y()});
  return QJsonObject{
      {QStringLiteral("min"), static_cast<double>(scale.gaugeMin)},
      {QStringLiteral("max"), static_cast<double>(scale.gaugeMax)},
      {QStringLiteral("radiansPerUnit"), scale.radiansPerUnit},
      {QStringLiteral("zeroAngleOffset"), scale.zeroAngleOffset},
      {QStringLiteral("needleLength"), kGaugeNeedleLength},
      {QStringLiteral("ringRadius"), kGaugeRingRadius},
      {QStringLiteral("readoutTop"), kGaugeReadoutTop},
      {QStringLiteral("labels"), labels},
      {QStringLiteral("ticks"), ticks},
  };
}

// True when a header's comma-separated list holds `item`, in any case.
bool HasListItem(QByteArrayView list, QByteArrayView item) {
  // Each part is trimmed, so "keep-alive, Upgrade" holds "upgrade"; an empty header splits into
  // one empty part, which matches no non-empty item.
  for (const QByteArray& part : list.toByteArray().split(','))
    if (part.trimmed().compare(item, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QString LiveViewStateName(LiveViewState state) {
  switch (state) {
    case LiveViewState::Recording:
      return QStringLiteral("recording");
    case LiveViewState::WaitingForLogger:
      return QStringLiteral("waiting");
    case LiveViewState::Stopped:
      // Stopped falls through to the shared return, so any value outside the three cases also
      // reads "stopped".
      break;
  }
  return QStringLiteral("stopped");
}

QString LiveViewUnit(FuelType fuel) {
  return KnownFuel(fuel) == kFuelLambda ? QStringLiteral("Lambda") : QStringLiteral("AFR");
}

QByteArray LiveViewReadingMessage(const LiveViewReading& reading, const QString& unit,
                                  LiveViewState state) {
  // NaN and infinity have no JSON number form, so the page receives null instead.
  const QJsonValue value = std::isfinite(reading.value) ? QJsonValue(reading.value) : QJsonValue();
  // Only the time is rounded: 12.34 becomes 123.4, which rounds to 123 and then divides back to
  // 12.3. The value passes through unrounded.
  return Compact(QJsonObject{{QStringLiteral("time"), ToTenth(reading.time)},
                             {QStringLiteral("reading"), reading.reading},
                             {QStringLiteral("value"), value},
                             {QStringLiteral("unit"), unit},
                             {QStringLiteral("state"), LiveViewStateName(state)}});
}

QByteArray LiveViewStateMessage(LiveViewState state, const QString& unit) {
  return Compact(QJsonObject{{QStringLiteral("state"), LiveViewStateName(state)},
                             {QStringLiteral("unit"), unit}});
}

QJsonObject LiveViewSettings(FuelType fuel, LoggerModel model) {
  const StripChartScale range = StripChartScaleFor(fuel, model);
  const GaugeScale scale = GaugeScaleFor(range.scaleMin, range.scaleMax);
  const NeedleZoneLimits zones = NeedleZonesFor(FuelFactor(fuel));
  // The rich and lean limits come from the fuel's factor, while the range comes from the fuel
  // together with the model, so the zones and the dial are derived separately.
  const QJsonObject zoneObject{
      {QStringLiteral("rich"), zones.rich},
      {QStringLiteral("lean"), zones.lean},
      {QStringLiteral("richColor"), PaletteColor(kLightGreen).name()},
      {QStringLiteral("middleColor"), PaletteColor(kYellow).name()},
      {QStringLiteral("leanColor"), PaletteColor(kLightRed).name()},
  };
  return QJsonObject{
      {QStringLiteral("model"), LoggerModelName(model)},
      {QStringLiteral("fuel"), FuelShortName(fuel)},
      {QStringLiteral("unit"), LiveViewUnit(fuel)},
      {QStringLiteral("gauge"), GaugeObject(scale)},
      {QStringLiteral("zones"), zoneObject},
  };
}

QByteArray LiveViewSettingsMessage(const QJsonObject& settings) {
  return Compact(QJsonObject{{QStringLiteral("settings"), settings}});
}

QByteArray LiveViewHistoryMessage(const QList<QByteArray>& readingMessages,
                                  const QJsonObject& settings, LiveViewState state,
                                  const QString& unit) {
  // The readings are already JSON objects; they are joined as they stand
  // rather than parsed and written again.
  qsizetype size = 64;
  // The estimate is 64 bytes for the fixed text plus each message and its comma. For example, two
  // 80-byte readings give 226, and 4096 more is left for the settings.
  for (const QByteArray& message : readingMessages) size += message.size() + 1;
  QByteArray text;
  text.reserve(size + 4096);
  text += "{\"history\":[";
  for (qsizetype i = 0; i < readingMessages.size(); ++i) {
    if (i > 0) text += ',';
    text += readingMessages[i];
  }
  text += "],";
  // The rest as a JSON object of its own, without its opening brace.
  const QByteArray rest = Compact(QJsonObject{{QStringLiteral("settings"), settings},
                                              {QStringLiteral("state"), LiveViewStateName(state)},
                                              {QStringLiteral("unit"), unit}});
  // Dropping the leading '{' lets the object's keys continue after "],", and its closing brace
  // closes the whole message. With no readings the result starts {"history":[],"settings":...
  text += QByteArrayView(rest).sliced(1);
  return text;
}

QString NewLiveViewToken() {
  quint32 words[kTokenBytes / sizeof(quint32)];
  // fillRange fills the whole four-word array, that is 16 bytes; toHex writes them as 32
  // lower-case digits.
  QRandomGenerator::system()->fillRange(words);
  const QByteArray bytes(reinterpret_cast<const char*>(words), kTokenBytes);
  return QString::fromLatin1(bytes.toHex());
}

bool IsLiveViewToken(const QString& token) {
  if (token.size() != 2 * kTokenBytes) return false;
  // Only lower case passes, matching toHex, so a kept token in upper case fails and Start makes a
  // new one.
  for (const QChar c : token)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

bool LiveViewTokensMatch(QByteArrayView given, QByteArrayView expected) {
  // An empty expected token fails before the loop, so it cannot be matched by an empty given
  // token.
  if (expected.isEmpty()) return false;
  // Every byte of the expected token is looked at whatever the given one
  // holds; only the lengths, which are no secret, steer the loop.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return difference == 0;
}

bool WantsWebSocket(QByteArrayView upgradeHeader, QByteArrayView connectionHeader) {
  return HasListItem(upgradeHeader, "websocket") && HasListItem(connectionHeader, "upgrade");
}

LiveViewAnswer LiveViewAnswerFor(const LiveViewRequest& request, const QString& requiredToken) {
  // The two branches are exclusive: with a token, Host and Origin are not checked; without one, no
  // token is asked for. Either check comes before the method and path, so a refused request gets
  // 403 even on an unknown path.
  if (!requiredToken.isEmpty()) {
    if (!LiveViewTokensMatch(request.token, requiredToken.toLatin1()))
      return LiveViewAnswer::Forbidden;
  } else {
    if (!IsLoopbackHostHeader(request.host)) return LiveViewAnswer::Forbidden;
    // A missing Origin is let through, since only browsers send one.
    if (request.wantsWebSocket && !request.origin.isEmpty() && !IsLoopbackOrigin(request.origin))
      return LiveViewAnswer::Forbidden;
  }
  if (!request.isGet) return LiveViewAnswer::NotFound;
  // The page answers only a plain request and the stream only an upgrade, so GET /live without an
  // upgrade, or an upgrade at /, is NotFound.
  if (request.path == kPagePath && !request.wantsWebSocket) return LiveViewAnswer::Page;
  if (request.path == kStreamPath && request.wantsWebSocket) return LiveViewAnswer::Stream;
  return LiveViewAnswer::NotFound;
}

bool IsLoopbackHostHeader(QByteArrayView host) {
  if (host.isEmpty()) return false;
  const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host));
  if (!url.isValid() || !url.userInfo().isEmpty() || !url.path().isEmpty()) return false;
  const QString name = url.host();
  if (name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(name);
  return !address.isNull() && address.isLoopback();
}

bool IsLoopbackOrigin(QByteArrayView origin) {
  const QUrl url(QString::fromLatin1(origin));
  if (!url.isValid() ||
      (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
    return false;
  // An origin is a scheme, a host and a port, nothing more.
  if (!url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
    return false;
  QString host = url.host();
  if (host.contains(u':')) host = u'[' + host + u']';
  if (url.port() >= 0) host += u':' + QString::number(url.port());
  return IsLoopbackHostHeader(host.toLatin1());
}

bool RequestHeaderMeter::Feed(QByteArrayView bytes) {
  if (over_) return false;
  // State persists between calls, so a request may arrive split at any byte.
  for (const char c : bytes) {
    // Every byte, CR and LF included, counts before it is looked at. "GET / HTTP/1.1\r\n\r\n" is
    // 18 bytes: a limit of 17 trips on its final LF before the request is counted complete.
    if (++pending_ > limit_) {
      over_ = true;
      return false;
    }
    if (c == '\n') {
      // CR leaves atLineStart_ as it is, so both "\r\n\r\n" and "\n\n" end the headers.
      // atLineStart_ starts false, so a newline at the very start of a request is not read as an
      // empty line.
      if (atLineStart_) {
        // An empty line: the headers are whole, the next byte begins a new request.
        ++complete_;
        pending_ = 0;
        atLineStart_ = false;
      } else {
        atLineStart_ = true;
      }
    } else if (c != '\r') {
      atLineStart_ = false;
    }
  }
  return true;
}

std::optional<LiveViewAddress> ParseLiveViewAddress(const QString& text) {
  QString host;
  QString port = text.trimmed();
  // The last colon is used so IPv6 colons stay in the host. "[::]:8080" gives "::" and 8080, while
  // a bare "::1" splits into ":" and "1", and ":" fails setAddress.
  const qsizetype colon = port.lastIndexOf(u':');
  if (colon >= 0) {
    host = port.left(colon);
    port = port.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    // A colon with nothing before it, as in ":8080", is refused rather than read as the loopback.
    if (host.isEmpty()) return std::nullopt;
  }
  if (port.isEmpty()) return std::nullopt;
  for (const QChar c : port)
    if (!c.isDigit() || c.unicode() > 0x7f) return std::nullopt;
  bool ok = false;
  const uint number = port.toUInt(&ok);
  // toUInt reports an overflow through ok. Port 0 passes, meaning any free port.
  if (!ok || number > 65535) return std::nullopt;
  LiveViewAddress address;
  address.port = static_cast<quint16>(number);
  // A null host stands for the loopback pair, and no name lookup is made.
  if (host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
    return address;
  if (!address.host.setAddress(host)) return std::nullopt;
  // "::" means every address, IPv4 as well, as it does to most servers.
  if (address.host == QHostAddress(QHostAddress::AnyIPv6)) address.host = QHostAddress::Any;
  return address;
}

bool NeedsToken(const LiveViewAddress& address) {
  return !address.host.isNull() && !address.host.isLoopback();
}

QString LiveViewUrl(const QHostAddress& host, quint16 port, const QString& token) {
  QString name = host.toString();
  if (host.protocol() == QAbstractSocket::IPv6Protocol) name = u'[' + name + u']';
  QString url = QStringLiteral("http://%1:%2/").arg(name).arg(port);
  // Appended as it is: a token of hex digits needs no URL escaping.
  if (!token.isEmpty()) url += QStringLiteral("?token=") + token;
  return url;
}
