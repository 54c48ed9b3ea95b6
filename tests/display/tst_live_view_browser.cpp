// The live view's page in a real browser: Debian's chromium, headless, driven
// through its DevTools protocol over a WebSocket, opening the page of a
// server the test feeds. Nothing is fetched from anywhere but this computer.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "base/numeric.h"
#include "base/palette.h"
#include "base/reading_line.h"
#include "display/gauge_geometry.h"
#include "display/live_view_server.h"
#include "sim/logger_sim.h"
#include "tests/support/live_view_probe.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr double kReadingsPerSecond = 12;

// One page of the browser, attached through the browser's DevTools endpoint.
class DevTools : public QObject {
 public:
  // The message handler is connected before the socket opens, so no reply can arrive unseen. Only
  // messages carrying an "id" (replies to commands) are kept; protocol events have none and are
  // dropped. Returns false if the socket is not connected within kWaitMs.
  bool Open(const QUrl& endpoint) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& m) {
      const QJsonObject message = QJsonDocument::fromJson(m.toUtf8()).object();
      if (message.contains(QStringLiteral("id")))
        replies_.insert(message.value(QStringLiteral("id")).toInt(), message);
    });
    socket_.open(endpoint);
    return QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; },
                           kWaitMs);
  }

  // Sends a command and waits for its result; none on an error or no answer.
  std::optional<QJsonObject> Call(const QString& method, const QJsonObject& params = {},
                                  bool inPage = true) {
    // Ids start at 1 and grow per DevTools object; the reply is matched to its command only by
    // this number.
    const int id = ++lastId_;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    // Browser-level commands (Target.*, Browser.close) go without a session; page commands need
    // the session that OpenPage stored, which is empty before it succeeds.
    if (inPage) command.insert(QStringLiteral("sessionId"), session_);
    socket_.sendTextMessage(
        QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
    // qWaitFor spins the event loop, which is what lets the handler in Open receive and store the
    // reply.
    if (!QTest::qWaitFor([&] { return replies_.contains(id); }, kWaitMs)) {
      qWarning() << method << "got no answer";
      return std::nullopt;
    }
    // take removes the reply, so replies_ holds only answers not yet collected.
    const QJsonObject reply = replies_.take(id);
    if (reply.contains(QStringLiteral("error"))) {
      qWarning() << method << reply.value(QStringLiteral("error"));
      return std::nullopt;
    }
    return reply.value(QStringLiteral("result")).toObject();
  }

  // Opens `url` in a new page and attaches to it.
  bool OpenPage(const QString& url) {
    // The page is created at browser level, then attached with "flatten" so its session's commands
    // travel over this same socket tagged with the session id.
    const auto target = Call(QStringLiteral("Target.createTarget"), {{"url", url}}, false);
    if (!target) return false;
    const auto attached =
        Call(QStringLiteral("Target.attachToTarget"),
             {{"targetId", target->value(QStringLiteral("targetId"))}, {"flatten", true}}, false);
    if (!attached) return false;
    // Kept for ClosePage, which names the page by this target id.
    target_ = target->value(QStringLiteral("targetId")).toString();
    session_ = attached->value(QStringLiteral("sessionId")).toString();
    return !session_.isEmpty();
  }

  // Closes the page; a page left open in front keeps the others from drawing.
  bool ClosePage() {
    return Call(QStringLiteral("Target.closeTarget"), {{"targetId", target_}}, false).has_value();
  }

  // The value of a script expression in the page; none when it threw.
  std::optional<QJsonValue> Evaluate(const QString& expression) {
    const auto result =
        Call(QStringLiteral("Runtime.evaluate"),
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // A script that throws still gets a normal reply, carrying "exceptionDetails", so that case is
    // checked apart from a protocol error. awaitPromise makes an expression that yields a promise
    // report the promise's resolved value.
    if (!result || result->contains(QStringLiteral("exceptionDetails"))) return std::nullopt;
    return result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
  }

  // Gives "<no page>" when the script fails, such as when no element has this id, so a text
  // comparison then fails instead of matching an empty string.
  QString Text(const QString& id) {
    const auto value =
        Evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(id));
    return value ? value->toString() : QStringLiteral("<no page>");
  }

  // Waits until the element's text is `text`.
  bool WaitForText(const QString& id, const QString& text) {
    // Each poll is a full Runtime.evaluate round trip, repeated until the text matches or kWaitMs
    // passes.
    return QTest::qWaitFor([&] { return Text(id) == text; }, kWaitMs);
  }

 private:
  QWebSocket socket_;
  // Replies waiting to be collected, keyed by command id: filled by the handler connected in Open,
  // drained by Call.
  QHash<int, QJsonObject> replies_;
  QString target_;
  QString session_;
  int lastId_ = 0;
};

// What the page's needle and colour rule give for these values, as the page computes them.
QJsonArray PageNeedles(DevTools& page, const QList<double>& values) {
  QStringList list;
  for (const double value : values) list << QString::number(value, 'g', 17);
  const auto result =
      page.Evaluate(QStringLiteral("(() => { const s = liveView.settings();"
                                   " return [%1].map(v => [liveView.needleAngle(s.gauge, v), "
                                   "liveView.zoneColor(s.zones, v)]);"
                                   "})()")
                        .arg(list.join(u',')));
  return result ? result->toArray() : QJsonArray();
}

}  // namespace

// The test functions share one server, browser and page and run in declaration order, each
// building on what the earlier ones published.
class TstLiveViewBrowser : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void readingFollowsStream();
  void needleRule_data();
  void needleRule();
  void reconnectFillsGap();
  void tokenGoesToStream();
  void programPageFollowsTheRecording();
  void screenshots_data();
  void screenshots();

 private:
  // Publishes the simulated engine's readings for `seconds` more, at the loggers' pace.
  QString PublishSeconds(LiveViewServer& server, double seconds);
  bool StartBrowser();

  // Serves the page the browser opens; its settings and state carry over from one test function to
  // the next.
  LiveViewServer server_;
  QProcess chromium_;
  QTemporaryDir profile_;
  DevTools page_;
  // Readings published so far across all test functions; reading n is stamped at n / 12 seconds,
  // so times keep rising until screenshots resets it.
  int readings_ = 0;
};

// Publishes round(seconds * 12) readings: 0.5 s gives 6 and 45 s gives 540. Each text is the
// simulator's air-fuel ratio at that reading's time, formatted "##.00". Returns the last text
// sent, or an empty string when the count rounds to 0.
QString TstLiveViewBrowser::PublishSeconds(LiveViewServer& server, double seconds) {
  QString text;
  const int count = qRound(seconds * kReadingsPerSecond);
  for (int i = 0; i < count; ++i, ++readings_) {
    const double at = readings_ / kReadingsPerSecond;
    text = FormatByPicture(LoggerSimulator::AirFuelRatio(at, 7), QStringLiteral("##.00"));
    server.PublishReading(ElapsedTenths(static_cast<float>(at)), text);
  }
  return text;
}

bool TstLiveViewBrowser::StartBrowser() {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty()) return false;
  // Its own chatter goes to a file beside the profile, read when something fails.
  chromium_.setStandardOutputFile(QProcess::nullDevice());
  chromium_.setStandardErrorFile(profile_.filePath(QStringLiteral("chromium.log")));
  // Port 0 lets the browser choose a free debugging port, which is why the port must then be read
  // from the profile. The temporary profile keeps each run apart from any other browser settings.
  chromium_.start(
      chromium,
      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
       QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
       QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
       QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
       QStringLiteral("--user-data-dir=") + profile_.path(),
       QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--window-size=1280,720"),
       QStringLiteral("about:blank")});
  if (!chromium_.waitForStarted(kWaitMs)) return false;
  // The browser writes the port it took and its endpoint's path into the profile.
  QStringList lines;
  // The file may exist before both lines are written, so the wait lasts until it has two non-empty
  // lines: the port, then the endpoint path. The first start is given 60 seconds rather than
  // kWaitMs.
  const bool found = QTest::qWaitFor(
      [&] {
        QFile file(profile_.filePath(QStringLiteral("DevToolsActivePort")));
        if (!file.open(QIODevice::ReadOnly)) return false;
        lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return lines.size() >= 2;
      },
      60000);
  if (!found) return false;
  // The path line already begins with a slash, so it is appended straight after the port.
  return page_.Open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(lines[0], lines[1])));
}

// The 45 seconds of history are published before the page opens, so the page's first view starts
// from a stream that already has a past.
void TstLiveViewBrowser::initTestCase() {
  if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
    QSKIP("chromium is not installed (scripts/setup.sh installs it)");
  QVERIFY(profile_.isValid());
  QVERIFY2(server_.Start(LiveViewAddress{}), qPrintable(server_.ErrorText()));
  server_.SetSettings(kFuelGasoline, kLoggerRQM9);
  server_.PublishState(LiveViewState::Recording);
  PublishSeconds(server_, 45);
  QVERIFY2(StartBrowser(), "chromium did not start or its DevTools endpoint did not answer");
  QVERIFY(page_.OpenPage(server_.Url()));
}

// Asks the browser to close over DevTools, and kills the process only if it is still running after
// kWaitMs.
void TstLiveViewBrowser::cleanupTestCase() {
  if (chromium_.state() == QProcess::NotRunning) return;
  page_.Call(QStringLiteral("Browser.close"), {}, false);
  if (!chromium_.waitForFinished(kWaitMs)) {
    chromium_.kill();
    chromium_.waitForFinished(kWaitMs);
  }
}

void TstLiveViewBrowser::readingFollowsStream() {
  // The history gives the page the latest reading at once.
  QString last = PublishSeconds(server_, 0.5);
  QVERIFY2(page_.WaitForText(QStringLiteral("reading"), last),
           qPrintable(page_.Text(QStringLiteral("reading")) + " is not " + last));
  QCOMPARE(page_.Text(QStringLiteral("unit")), QStringLiteral("AFR"));
  QCOMPARE(page_.Text(QStringLiteral("state")), QStringLiteral("Recording"));
  // Then every reading as it comes, the readout's text exactly as sent.
  for (const QString& text : {QStringLiteral("11.25"), QStringLiteral("14.70"),
                              QStringLiteral(".000 Error"), QStringLiteral("16.02")}) {
    // readings_++ keeps each fixed text later in time than everything published before it.
    server_.PublishReading(ElapsedTenths(static_cast<float>(readings_++ / kReadingsPerSecond)),
                           text);
    QVERIFY2(page_.WaitForText(QStringLiteral("reading"), text),
             qPrintable(page_.Text(QStringLiteral("reading")) + " is not " + text));
  }
  // The page shows each server state as its own wording, checked here in both directions.
  server_.PublishState(LiveViewState::WaitingForLogger);
  QVERIFY(page_.WaitForText(QStringLiteral("state"), QStringLiteral("Waiting for the logger")));
  server_.PublishState(LiveViewState::Recording);
  QVERIFY(page_.WaitForText(QStringLiteral("state"), QStringLiteral("Recording")));
}

void TstLiveViewBrowser::needleRule_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<int>("model");
  QTest::addColumn<QList<double>>("values");
  // Values are chosen on both sides of each colour edge, such as 13.74 and 13.75, and at the scale
  // ends and past them.
  QTest::newRow("gasoline with RQ-G7: ends, middle and zone edges")
      << int(kFuelGasoline) << int(kLoggerRQG7)
      << QList<double>{0, 11, 12, 13.74, 13.75, 14, 15.99, 16, 17, 20};
  // The lambda row uses the gasoline edges divided by 14.7, so the colour changes at the same
  // mixture as on gasoline.
  QTest::newRow("lambda with RQ-M9: the limits divided by 14.7")
      << int(kFuelLambda) << int(kLoggerRQM9)
      << QList<double>{0.2, 0.3, 13.74 / 14.7, 0.935, 1.0, 15.99 / 14.7, 1.088, 1.5, 2};
  QTest::newRow("methanol with RQ-G7")
      << int(kFuelMethanol) << int(kLoggerRQG7) << QList<double>{4, 6.07, 6.08, 7.06, 7.07, 8};
}

// Changes the server's settings, then compares, value by value, the page's needle and colour with
// what the window computes for the same logger's scale.
void TstLiveViewBrowser::needleRule() {
  QFETCH(int, fuel);
  QFETCH(int, model);
  QFETCH(QList<double>, values);
  server_.SetSettings(static_cast<FuelType>(fuel), static_cast<LoggerModel>(model));
  const QString modelName = LoggerModelName(static_cast<LoggerModel>(model));
  // The settings reach the page over its stream, so the check waits until the page reports the new
  // model and unit before asking for needles.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const auto shown = page_.Evaluate(QStringLiteral("liveView.settings().model"));
        const auto unit = page_.Evaluate(QStringLiteral("liveView.settings().unit"));
        return shown && unit && shown->toString() == modelName &&
               unit->toString() == LiveViewUnit(static_cast<FuelType>(fuel));
      },
      kWaitMs));
  const StripChartScale range =
      StripChartScaleFor(static_cast<FuelType>(fuel), static_cast<LoggerModel>(model));
  const GaugeScale scale = GaugeScaleFor(range.scaleMin, range.scaleMax);
  const QJsonArray page = PageNeedles(page_, values);
  QCOMPARE(page.size(), values.size());
  for (qsizetype i = 0; i < values.size(); ++i) {
    // The window's functions take a float, so the page's value is narrowed the same way before the
    // window computes its answer.
    const float value = static_cast<float>(values[i]);
    // The window's needle end and colour for the same reading.
    const QPointF window = NeedleEnd(NeedleAngle(scale, value));
    const double angle = page[i].toArray()[0].toDouble();
    const QPointF shown = NeedleEnd(static_cast<float>(angle));
    const QString context = QStringLiteral("reading %1").arg(values[i]);
    // The window adds 6.283 rather than a whole turn past 3 o'clock, a
    // difference far below a pixel.
    QVERIFY2(std::abs(shown.x() - window.x()) < 1e-3 && std::abs(shown.y() - window.y()) < 1e-3,
             qPrintable(context));
    const QString colour =
        PaletteColor(NeedleColorNumber(value, FuelFactor(static_cast<FuelType>(fuel)))).name();
    // The reading's context is appended to both sides so a failed comparison names the reading
    // that differed.
    QCOMPARE(page[i].toArray()[1].toString() + " " + context, colour + " " + context);
  }
}

void TstLiveViewBrowser::reconnectFillsGap() {
  server_.SetSettings(kFuelGasoline, kLoggerRQM9);
  QString last = PublishSeconds(server_, 0.5);
  QVERIFY(page_.WaitForText(QStringLiteral("reading"), last));
  // readings_ - 1 is the index of the last reading published, and so the last the page heard
  // before the server stops.
  const double heard = ElapsedTenths(static_cast<float>((readings_ - 1) / kReadingsPerSecond));
  const quint16 port = server_.Port();
  server_.Stop();
  QVERIFY(QTest::qWaitFor(
      [&] {
        const auto link =
            page_.Evaluate(QStringLiteral("document.getElementById('link').dataset.link"));
        return link && link->toString() == QStringLiteral("lost");
      },
      kWaitMs));
  // Readings go on while the page cannot hear them.
  const int firstMissed = readings_;
  last = PublishSeconds(server_, 3);
  int missedAfterHeard = 0;
  // Only readings stamped after the last heard time count, using the same ElapsedTenths conversion
  // and the same "later than" test as the page's filter below.
  for (int i = firstMissed; i < readings_; ++i)
    if (ElapsedTenths(static_cast<float>(i / kReadingsPerSecond)) > heard) ++missedAfterHeard;
  // Restarting on the old port lets the page's existing address reach the server again.
  QVERIFY2(server_.Start(LiveViewAddress{QHostAddress(), port}), qPrintable(server_.ErrorText()));
  QVERIFY(page_.WaitForText(QStringLiteral("reading"), last));
  const auto filled = page_.Evaluate(
      QStringLiteral("liveView.points().filter(p => p.time > %1).length").arg(heard));
  QVERIFY(filled);
  // The page must hold exactly the readings sent while it was cut off, none lost and none doubled.
  QCOMPARE(filled->toInt(), missedAfterHeard);
  QCOMPARE(
      page_.Evaluate(QStringLiteral("document.getElementById('link').dataset.link"))->toString(),
      QStringLiteral("live"));
}

void TstLiveViewBrowser::tokenGoesToStream() {
  // Uses a second server bound to a network address rather than the loopback, opened in a second
  // page of the same browser.
  const auto lan = NetworkAddress();
  if (!lan) QSKIP("this computer has no network address other than the loopback");
  LiveViewServer network;
  QVERIFY2(network.Start(LiveViewAddress{*lan, 0}), qPrintable(network.ErrorText()));
  network.PublishState(LiveViewState::Recording);
  network.PublishReading(0.1, QStringLiteral("13.31"));
  DevTools other;
  // The browser is already running, so the endpoint is read again from the port file it wrote at
  // start.
  QFile file(profile_.filePath(QStringLiteral("DevToolsActivePort")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QVERIFY(other.Open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(lines[0], lines[1]))));
  QVERIFY(other.OpenPage(network.Url()));
  QVERIFY(other.WaitForText(QStringLiteral("reading"), QStringLiteral("13.31")));
  network.PublishReading(0.2, QStringLiteral("13.52"));
  QVERIFY(other.WaitForText(QStringLiteral("reading"), QStringLiteral("13.52")));
  // One page is connected now; the count must fall to 0 once that page closes.
  QCOMPARE(network.ClientCount(), 1);
  QVERIFY(other.ClosePage());
  QTRY_COMPARE_WITH_TIMEOUT(network.ClientCount(), 0, kWaitMs);
}

void TstLiveViewBrowser::programPageFollowsTheRecording() {
  // The real program recording the simulator, as `AFDataLogger --record
  // --serve 127.0.0.1:0` in a program folder of its own, with no display.
  QTemporaryDir folder;
  const QDir dir(folder.path());
  QVERIFY(dir.mkpath(QStringLiteral("ports")));
  // The built program and a demo configuration are copied into a fresh folder, so the run uses no
  // settings of this computer.
  QVERIFY(QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"),
                      dir.filePath(QStringLiteral("AFDataLogger"))));
  QVERIFY(QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                      dir.filePath(QStringLiteral("AFConfig.qmr"))));
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqM9;
  options.warmupSeconds = 0;
  // The simulator's link appears where the program looks for its port, inside the copied folder's
  // "ports" directory.
  options.linkPath = dir.filePath(QStringLiteral("ports/com1"));
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without these variables the program gets no display to open, so it must run headless as the
  // --record mode allows.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  program.setProcessEnvironment(env);
  program.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
  program.start(
      dir.filePath(QStringLiteral("AFDataLogger")),
      {QStringLiteral("--record"), QStringLiteral("--serve"), QStringLiteral("127.0.0.1:0")});
  QVERIFY(program.waitForStarted(kWaitMs));
  QString err;
  QString url;
  QVERIFY(QTest::qWaitFor(
      [&] {
        err += QString::fromLocal8Bit(program.readAllStandardError());
        // The URL is the rest of the line after "Live view: ", whose 11 characters are skipped; it
        // is taken only once a newline shows the line is complete.
        const qsizetype at = err.indexOf(QStringLiteral("Live view: "));
        if (at >= 0 && err.indexOf(u'\n', at) > at)
          url = err.mid(at + 11, err.indexOf(u'\n', at) - at - 11);
        return !url.isEmpty();
      },
      kWaitMs));
  // The readings the program printed, as their reading texts.
  const auto printed = [&] {
    QFile out(dir.filePath(QStringLiteral("out.txt")));
    QStringList readings;
    if (!out.open(QIODevice::ReadOnly)) return readings;
    for (const QString& line : QString::fromLatin1(out.readAll()).split(u'\n', Qt::SkipEmptyParts))
      readings << line.section(QStringLiteral("   "), 1);
    return readings;
  };

  DevTools other;
  QFile file(profile_.filePath(QStringLiteral("DevToolsActivePort")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QVERIFY(other.Open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(lines[0], lines[1]))));
  QVERIFY(other.OpenPage(url));
  QVERIFY(other.WaitForText(QStringLiteral("state"), QStringLiteral("Recording")));
  QCOMPARE(other.Text(QStringLiteral("unit")), QStringLiteral("AFR"));
  // The readout changes as the simulator's readings come, each one a line
  // the program printed.
  QStringList seen;
  QVERIFY2(QTest::qWaitFor(
               [&] {
                 const QString shown = other.Text(QStringLiteral("reading"));
                 // Empty text and a repeat of the last shown reading are not added, so the five
                 // entries are five distinct changes of the readout.
                 if (!shown.isEmpty() && (seen.isEmpty() || seen.constLast() != shown))
                   seen << shown;
                 return seen.size() >= 5;
               },
               kWaitMs),
           qPrintable(seen.join(u' ')));
  const QStringList readings = printed();
  // Every reading the page showed must be one the program itself printed.
  for (const QString& shown : seen) QVERIFY2(readings.contains(shown), qPrintable(shown));
  QVERIFY(other.ClosePage());
  // The program must end with exit code 0 after being asked to terminate.
  program.terminate();
  QVERIFY(program.waitForFinished(kWaitMs));
  QCOMPARE(program.exitCode(), 0);
}

void TstLiveViewBrowser::screenshots_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("mobile");
  QTest::addColumn<QString>("name");
  QTest::newRow("a phone held upright") << 390 << 844 << true << "live-view-phone.png";
  QTest::newRow("a wide screen") << 1280 << 720 << false << "live-view-wide.png";
}

void TstLiveViewBrowser::screenshots() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, mobile);
  QFETCH(QString, name);
  server_.SetSettings(kFuelGasoline, kLoggerRQM9);
  server_.PublishState(LiveViewState::Recording);
  // A recording of its own, begun afresh: its time starts again at 0, which
  // clears the page's chart of what the other tests sent.
  readings_ = 0;
  const QString last = PublishSeconds(server_, 50);
  // Brought to the front because a page left behind others does not draw, and the screenshot needs
  // a drawn frame.
  QVERIFY(page_.Call(QStringLiteral("Page.bringToFront")));
  QVERIFY(page_.Call(
      QStringLiteral("Emulation.setDeviceMetricsOverride"),
      {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}}));
  QVERIFY(page_.WaitForText(QStringLiteral("reading"), last));
  // Two frames, so the new size is laid out and drawn.
  QVERIFY(page_.Evaluate(QStringLiteral(
      "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))")));
  const auto shot = page_.Call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
  QVERIFY(shot);
  const QByteArray png =
      QByteArray::fromBase64(shot->value(QStringLiteral("data")).toString().toLatin1());
  QImage image;
  QVERIFY(image.loadFromData(png, "PNG"));
  // deviceScaleFactor 1 makes the image exactly the emulated size in pixels.
  QCOMPARE(image.size(), QSize(width, height));
  // Something was drawn: the white dial and the colour of the readings.
  int white = 0, zoned = 0;
  const QList<QRgb> zones{PaletteColor(kLightGreen).rgb(), PaletteColor(kYellow).rgb(),
                          PaletteColor(kLightRed).rgb()};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Forcing the alpha byte to full makes the comparison depend only on the colour channels.
      const QRgb pixel = image.pixel(x, y) | 0xff000000;
      if (pixel == 0xffffffff) ++white;
      if (zones.contains(pixel)) ++zoned;
    }
  // Over 2000 pixels of each kind shows a drawn dial and coloured readings, not a blank or
  // half-loaded page.
  QVERIFY2(
      white > 2000 && zoned > 2000,
      qPrintable(QStringLiteral("%1 white and %2 zone-coloured pixels").arg(white).arg(zoned)));
  // AFLOG_SCREENSHOT_DIR, when set, chooses where the pictures go; otherwise they go to a folder
  // in the build directory.
  const QString folder = qEnvironmentVariable(
      "AFLOG_SCREENSHOT_DIR", QStringLiteral(AFLOG_BINARY_DIR "/live-view-screenshots"));
  QVERIFY(QDir().mkpath(folder));
  QFile file(QDir(folder).filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(png), png.size());
  qInfo().noquote() << "screenshot:" << file.fileName();
}

QTEST_GUILESS_MAIN(TstLiveViewBrowser)
#include "tst_live_view_browser.moc"
