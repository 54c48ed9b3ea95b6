// The real program recording with --record --serve and no display: the
// simulator on a pseudo-terminal linked into a program folder of its own,
// WebSocket clients and raw connections on the address the program printed.
// The stream must say what standard output says, and nothing done to the
// server may cost the recording a line.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "base/reading_line.h"
#include "files/data_file.h"
#include "sim/logger_sim.h"
#include "tests/support/live_view_probe.h"

namespace {

constexpr int kWaitMs = 30000;

QStringList Lines(QByteArray bytes) {
  bytes.replace("\r\n", "\n");
  QStringList lines = QString::fromLatin1(bytes).split(u'\n');
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
  return lines;
}

// A program folder of its own with the program, the demo settings (RQ-M9 on
// port 1, raw file on) and the simulator linked in as port 1.
struct Recording {
  Recording() {
    copied = QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"),
                         Path(QStringLiteral("AFDataLogger")));
    QDir(folder.path()).mkpath(QStringLiteral("ports"));
    copied = copied && QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                                   Path(QStringLiteral("AFConfig.qmr")));
    program.setStandardOutputFile(Path(QStringLiteral("out.txt")));
  }
  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

  bool Plug(double unplugAfterSeconds = 0, double replugAfterSeconds = 0) {
    LoggerSimulator::Options options;
    options.model = LoggerSimulator::kRqM9;
    options.warmupSeconds = 0;
    options.unplugAfterSeconds = unplugAfterSeconds;
    options.replugAfterSeconds = replugAfterSeconds;
    options.linkPath = Path(QStringLiteral("ports/com1"));
    return sim.Start(options);
  }

  // Starts `--record --save run.qmr --serve SERVE` and more, with no display.
  bool Run(const QString& serve, const QStringList& more = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(Path(QStringLiteral("AFDataLogger")),
                  QStringList{QStringLiteral("--record"), QStringLiteral("--save"),
                              Path(QStringLiteral("run.qmr")), QStringLiteral("--serve"), serve} +
                      more);
    return program.waitForStarted(kWaitMs);
  }

  // Standard error so far.
  QString Err() {
    err += QString::fromLocal8Bit(program.readAllStandardError());
    return err;
  }
  // The address of the "Live view: ..." line on standard error, once it is there.
  QUrl WaitForAddress() {
    static const QRegularExpression line(QStringLiteral("^Live view: (http://\\S+)$"),
                                         QRegularExpression::MultilineOption);
    QRegularExpressionMatch match;
    const bool printed =
        QTest::qWaitFor([&] { return (match = line.match(Err())).hasMatch(); }, kWaitMs);
    return printed ? QUrl(match.captured(1)) : QUrl();
  }
  QStringList Printed() const {
    QFile file(Path(QStringLiteral("out.txt")));
    return file.open(QIODevice::ReadOnly) ? Lines(file.readAll()) : QStringList();
  }
  QStringList Raw() const {
    QFile file(Path(QStringLiteral("TCFiles/TempRAW.txt")));
    return file.open(QIODevice::ReadOnly) ? Lines(file.readAll()) : QStringList();
  }
  QStringList Saved() const {
    QFile file(Path(QStringLiteral("run.qmr")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const DataFileRead read = ReadDataFile(file.readAll());
    // An RQ-M9's lines end with a lone CR in the log.
    QStringList lines = Lines(read.log.toLatin1().replace("\r\n", "\n").replace('\r', '\n'));
    while (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
  }
  // Waits (the simulator sending meanwhile) for `count` more lines on standard output.
  bool WaitForMoreLines(qsizetype count) {
    const qsizetype target = Printed().size() + count;
    return QTest::qWaitFor(
               [&] {
                 return Printed().size() >= target || program.state() == QProcess::NotRunning;
               },
               kWaitMs) &&
           Printed().size() >= target;
  }
  // SIGTERM, as a service manager stops it, and the end.
  bool Stop() {
    program.terminate();
    return QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kWaitMs);
  }
  // The recording is whole: the same lines printed, in the raw file and in
  // the saved file, their times rising a tenth or so at a time (no line was
  // held back by the server).
  void CheckWhole() {
    const QStringList printed = Printed();
    QVERIFY2(printed.size() >= 10, qPrintable(printed.join(u'|')));
    QCOMPARE(Raw(), printed);
    QCOMPARE(Saved(), printed);
    for (qsizetype i = 1; i < printed.size(); ++i) {
      const double step = RowTime(printed.at(i)) - RowTime(printed.at(i - 1));
      QVERIFY2(step > 0 && step < 0.5, qPrintable(printed.at(i - 1) + " then " + printed.at(i)));
    }
  }

  QTemporaryDir folder;
  LoggerSimulator sim;
  QProcess program;
  QString err;
  bool copied = false;
};

QUrl StreamUrl(const QUrl& page) {
  QUrl url(page);
  url.setScheme(QStringLiteral("ws"));
  url.setPath(QStringLiteral("/live"));
  return url;
}

// The reading line a stream message stands for.
QString LineOf(const QJsonObject& message) {
  return ReadingLineText(ElapsedTimeText(message.value(QStringLiteral("time")).toDouble()),
                         message.value(QStringLiteral("reading")).toString());
}

// What one row of the security table does to the program's server.
enum class Attack { Request, OversizedHeader, HundredDropped, NeverReads, Disconnects };

}  // namespace

class TstLiveViewProgram : public QObject {
  Q_OBJECT
 private slots:
  void streamSaysWhatStandardOutputSays();
  void stateFollowsTheLogger();
  void security_data();
  void security();
  void portInUseRecordsWithoutIt();
  void pipeClosedByHeadStillSaves();
};

void TstLiveViewProgram::streamSaysWhatStandardOutputSays() {
  Recording r;
  QVERIFY(r.copied);
  QVERIFY2(r.Plug(), qPrintable(r.sim.ErrorText()));
  // Port 0: the line on standard error names the port the system gave.
  QVERIFY(r.Run(QStringLiteral("127.0.0.1:0"), {QStringLiteral("--seconds"), QStringLiteral("8")}));
  const QUrl page = r.WaitForAddress();
  QVERIFY2(page.isValid(), qPrintable(r.Err()));
  QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
  QVERIFY(page.port() > 0);
  QVERIFY(!page.hasQuery());
  QVERIFY(r.WaitForMoreLines(5));
  StreamClient client(StreamUrl(page));
  QVERIFY(client.WaitForMessages(1));
  QTRY_VERIFY_WITH_TIMEOUT(r.program.state() == QProcess::NotRunning, 60000);
  QCOMPARE(r.program.exitCode(), 0);
  r.CheckWhole();
  if (QTest::currentTestFailed()) return;

  // The history, then one message per line printed, with its time and text.
  const QJsonObject first = client.messages.first();
  QCOMPARE(first.value(QStringLiteral("state")).toString(), QStringLiteral("recording"));
  QCOMPARE(first.value(QStringLiteral("unit")).toString(), QStringLiteral("AFR"));
  const QJsonObject settings = first.value(QStringLiteral("settings")).toObject();
  QCOMPARE(settings.value(QStringLiteral("model")).toString(), QStringLiteral("RQ-M9"));
  QCOMPARE(settings.value(QStringLiteral("fuel")).toString(), QStringLiteral("Gasoline"));
  QStringList streamed;
  const QJsonArray history = first.value(QStringLiteral("history")).toArray();
  QVERIFY(!history.isEmpty());
  for (const QJsonValue& reading : history) streamed << LineOf(reading.toObject());
  for (qsizetype i = 1; i < client.messages.size(); ++i) {
    const QJsonObject message = client.messages.at(i);
    if (!message.contains(QStringLiteral("reading"))) continue;  // a change of state
    QCOMPARE(message.value(QStringLiteral("state")).toString(), QStringLiteral("recording"));
    QCOMPARE(message.value(QStringLiteral("unit")).toString(), QStringLiteral("AFR"));
    streamed << LineOf(message);
  }
  QCOMPARE(streamed, r.Printed());
}

void TstLiveViewProgram::stateFollowsTheLogger() {
  Recording r;
  QVERIFY(r.copied);
  // Unplugged after 4 seconds and back 3 seconds later.
  QVERIFY2(r.Plug(4, 3), qPrintable(r.sim.ErrorText()));
  QVERIFY(
      r.Run(QStringLiteral("127.0.0.1:0"), {QStringLiteral("--seconds"), QStringLiteral("12")}));
  const QUrl page = r.WaitForAddress();
  QVERIFY2(page.isValid(), qPrintable(r.Err()));
  StreamClient client(StreamUrl(page));
  QVERIFY(client.WaitForMessages(1));
  QTRY_VERIFY_WITH_TIMEOUT(r.program.state() == QProcess::NotRunning, 60000);
  QCOMPARE(r.program.exitCode(), 0);
  // The changes of state, each once, in order; no reading while the logger is away.
  QStringList states;
  for (const QJsonObject& message : client.messages) {
    if (!message.contains(QStringLiteral("state"))) continue;  // the settings
    const QString state = message.value(QStringLiteral("state")).toString();
    if (states.isEmpty() || states.constLast() != state) states << state;
    if (message.contains(QStringLiteral("reading"))) QCOMPARE(state, QStringLiteral("recording"));
  }
  if (states.constFirst() != QStringLiteral("recording")) states.removeFirst();
  QVERIFY2(states == (QStringList{QStringLiteral("recording"), QStringLiteral("waiting"),
                                  QStringLiteral("recording"), QStringLiteral("stopped")}),
           qPrintable(states.join(u' ') + QStringLiteral(" / ") + r.Err()));
}

void TstLiveViewProgram::security_data() {
  QTest::addColumn<int>("attack");
  // "{token}" stands for the token of the address the program printed.
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<int>("status");
  const int request = int(Attack::Request);
  QTest::newRow("no token") << request << GetRequest("/", "127.0.0.1") << 403;
  QTest::newRow("wrong token") << request
                               << GetRequest("/?token=0123456789abcdef0123456789abcdef",
                                             "127.0.0.1")
                               << 403;
  QTest::newRow("the stream without the token")
      << request << UpgradeRequest("/live", "127.0.0.1") << 403;
  QTest::newRow("right token") << request << GetRequest("/?token={token}", "127.0.0.1") << 200;
  QTest::newRow("parent folder /../")
      << request << GetRequest("/../etc/passwd?token={token}", "127.0.0.1") << 404;
  QTest::newRow("parent folder as %2e%2e")
      << request << GetRequest("/%2e%2e/%2e%2e/etc/passwd?token={token}", "127.0.0.1") << 404;
  QTest::newRow("parent folder with the slash as ..%2f")
      << request << GetRequest("/..%2f..%2fetc%2fpasswd?token={token}", "127.0.0.1") << 404;
  QTest::newRow("headers over 16 KB")
      << int(Attack::OversizedHeader)
      << GetRequest("/?token={token}", "127.0.0.1",
                    "X-Filler: " + QByteArray(17 * 1024, 'a') + "\r\n")
      << 431;
  QTest::newRow("100 connections opened and dropped at once")
      << int(Attack::HundredDropped) << QByteArray() << 0;
  QTest::newRow("a stream client that never reads")
      << int(Attack::NeverReads) << UpgradeRequest("/live?token={token}", "127.0.0.1") << 0;
  QTest::newRow("a browser that goes away mid-stream")
      << int(Attack::Disconnects) << QByteArray() << 0;
}

void TstLiveViewProgram::security() {
  QFETCH(int, attack);
  QFETCH(QByteArray, request);
  QFETCH(int, status);
  Recording r;
  QVERIFY(r.copied);
  QVERIFY2(r.Plug(), qPrintable(r.sim.ErrorText()));
  // Every address: the token is needed even from this computer.
  QVERIFY(r.Run(QStringLiteral("0.0.0.0:0")));
  const QUrl page = r.WaitForAddress();
  QVERIFY2(page.isValid(), qPrintable(r.Err()));
  const QString token = QUrlQuery(page).queryItemValue(QStringLiteral("token"));
  QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(token).hasMatch(),
           qPrintable(page.toString()));
  const QHostAddress host(QHostAddress::LocalHost);
  const auto port = static_cast<quint16>(page.port());
  request.replace("{token}", token.toLatin1());
  QVERIFY(r.WaitForMoreLines(5));

  switch (Attack(attack)) {
    case Attack::Request:
    case Attack::OversizedHeader: {
      RawConnection connection(host, port);
      QVERIFY(connection.WaitConnected());
      const RawReply reply = connection.Exchange(request);
      QCOMPARE(reply.Status(), status);
      if (status == 403) {
        QVERIFY2(reply.Whole() && reply.Body().isEmpty(), reply.bytes.constData());
        QVERIFY(!reply.bytes.contains("Sec-WebSocket-Accept"));
      }
      if (status == 200) QVERIFY(reply.Body().contains("id=\"reading\""));
      break;
    }
    case Attack::HundredDropped: {
      std::vector<std::unique_ptr<QTcpSocket>> sockets;
      for (int i = 0; i < 100; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(host, port);
      }
      QVERIFY(QTest::qWaitFor(
          [&] {
            for (const auto& socket : sockets)
              if (socket->state() == QAbstractSocket::ConnectingState) return false;
            return true;
          },
          kWaitMs));
      sockets.clear();
      break;
    }
    case Attack::NeverReads: {
      // It asks for the stream and then takes nothing off the line; it stays
      // connected while the recording goes on.
      auto stuck = std::make_unique<QTcpSocket>();
      stuck->setReadBufferSize(1024);
      stuck->connectToHost(host, port);
      QVERIFY(stuck->waitForConnected(kWaitMs));
      stuck->write(request);
      QVERIFY(r.WaitForMoreLines(30));
      stuck.release()->setParent(this);  // held open until the test ends
      break;
    }
    case Attack::Disconnects: {
      auto browser = std::make_unique<StreamClient>(StreamUrl(page));
      QVERIFY(browser->WaitForMessages(4));
      browser->Socket().abort();
      browser.reset();
      break;
    }
  }
  // The recording went on through it, and the server still answers.
  QVERIFY(r.WaitForMoreLines(10));
  StreamClient after(StreamUrl(page));
  QVERIFY(after.WaitForMessages(2));
  QVERIFY(after.messages.last().contains(QStringLiteral("reading")));
  QVERIFY(r.Stop());
  QCOMPARE(r.program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(r.program.exitCode() == 0, qPrintable(r.Err()));
  r.CheckWhole();
}

void TstLiveViewProgram::portInUseRecordsWithoutIt() {
  QTcpServer taken;
  QVERIFY(taken.listen(QHostAddress::LocalHost));
  Recording r;
  QVERIFY(r.copied);
  QVERIFY2(r.Plug(), qPrintable(r.sim.ErrorText()));
  const QString address = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
  QVERIFY(r.Run(address, {QStringLiteral("--seconds"), QStringLiteral("3")}));
  QTRY_VERIFY_WITH_TIMEOUT(r.program.state() == QProcess::NotRunning, 60000);
  // Said once, and the recording is kept all the same.
  const QStringList err = r.Err().split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(err.size(), 1);
  QVERIFY2(err.constFirst().startsWith(
               QStringLiteral("Live view: cannot listen on %1: ").arg(address)) &&
               err.constFirst().endsWith(QStringLiteral("Recording without it.")),
           qPrintable(err.constFirst()));
  QCOMPARE(r.program.exitCode(), 0);
  r.CheckWhole();
}

void TstLiveViewProgram::pipeClosedByHeadStillSaves() {
  Recording r;
  QVERIFY(r.copied);
  QVERIFY2(r.Plug(), qPrintable(r.sim.ErrorText()));
  // `AFDataLogger --record --serve ... | head -1`, with a browser watching.
  QProcess head;
  r.program.setStandardOutputProcess(&head);
  head.setStandardOutputFile(r.Path(QStringLiteral("head.txt")));
  QVERIFY(r.Run(QStringLiteral("127.0.0.1:0"), {QStringLiteral("--seconds"), QStringLiteral("6")}));
  head.start(QStringLiteral("head"), {QStringLiteral("-1")});
  QVERIFY(head.waitForStarted(kWaitMs));
  const QUrl page = r.WaitForAddress();
  QVERIFY2(page.isValid(), qPrintable(r.Err()));
  StreamClient client(StreamUrl(page));
  QVERIFY(client.WaitForMessages(1));
  QVERIFY(QTest::qWaitFor([&] { return head.state() == QProcess::NotRunning; }, kWaitMs));
  // The stream goes on after standard output has gone.
  const qsizetype heard = client.messages.size();
  QVERIFY(client.WaitForMessages(heard + 10));
  QTRY_VERIFY_WITH_TIMEOUT(r.program.state() == QProcess::NotRunning, 60000);
  QCOMPARE(r.program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(r.program.exitCode(), 0);
  QVERIFY2(r.Err().contains(QStringLiteral("Standard output was closed")), qPrintable(r.Err()));
  QFile headOut(r.Path(QStringLiteral("head.txt")));
  QVERIFY(headOut.open(QIODevice::ReadOnly));
  const QStringList first = Lines(headOut.readAll());
  QCOMPARE(first.size(), 1);
  const QStringList saved = r.Saved();
  QVERIFY2(saved.size() >= 30, qPrintable(saved.join(u'|')));
  QCOMPARE(r.Raw(), saved);
  QCOMPARE(saved.constFirst(), first.constFirst());
}

QTEST_MAIN(TstLiveViewProgram)
#include "tst_live_view_program.moc"
