// Options > Live View in Browser... in a real window: on and off, this
// computer or the network, the address shown, its QR code read back by a
// real decoder (zbarimg), and the choice kept in AFDataLogger.ini alone; and
// the window's recording reaching the stream.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include "base/program_folders.h"
#include "base/reading_line.h"
#include "display/live_view_server.h"
#include "files/live_view_choice.h"
#include "sim/logger_sim.h"
#include "tests/support/live_view_probe.h"
#include "tests/support/window_fixture.h"
#include "window/live_view_dialog.h"

namespace {

// What zbarimg reads in `image`; empty when it finds no code.
QString Decode(const QImage& image, const QString& folder) {
  // zbarimg reads files, not memory, so the image is first written as a PNG into the given folder;
  // a failed save returns a marker text that cannot equal an address, so the comparison fails with
  // a visible reason.
  const QString path = folder + QStringLiteral("/code.png");
  if (!image.save(path, "PNG")) return QStringLiteral("<not saved>");
  QProcess zbar;
  // --raw prints only the decoded payload with no symbol-type prefix, and -q drops the summary;
  // -Sdisable turns every symbology off before -Sqrcode.enable turns QR back on, so no other
  // barcode kind can be reported.
  zbar.start(QStringLiteral("zbarimg"),
             {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
              QStringLiteral("-Sqrcode.enable"), path});
  // Waits up to 30 seconds and returns a marker text on timeout; trimmed() removes the newline
  // zbarimg prints after the payload.
  if (!zbar.waitForFinished(30000)) return QStringLiteral("<zbarimg did not end>");
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// A port nobody listens on just now.
quint16 FreePort() {
  // listen() with its default port of 0 lets the system pick an unused port; the server closes
  // when it goes out of scope, so the port is free again when returned.
  QTcpServer probe;
  probe.listen(QHostAddress::Any);
  return probe.serverPort();
}

// A missing or unreadable file gives a marker byte string rather than empty bytes, so a
// before-and-after comparison still holds when the file never existed.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

class TstLiveViewDialog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void lastItemOfOptions();
  void onAndOff_data();
  void onAndOff();
  void keptAddressSurvivesARestart();
  void takenPortIsSaid();
  void recordingReachesTheStream();
};

// QSKIP in initTestCase skips every test function of the class, not only the ones that decode a QR
// code.
void TstLiveViewDialog::initTestCase() {
  if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
    QSKIP("zbarimg is not installed (scripts/setup.sh installs zbar-tools)");
}

void TstLiveViewDialog::lastItemOfOptions() {
  WindowFixture f;
  MainWindow& w = f.Start();
  QCOMPARE(w.mnuOptions->actions().constLast(), w.mnuLiveView);
  QCOMPARE(w.mnuLiveView->text(), QStringLiteral("Live View in Browser..."));
  w.mnuLiveView->trigger();
  QVERIFY(w.frmLiveView);
  QVERIFY(w.frmLiveView->isVisible());
  // Off until the user turns it on: nothing listens, nothing is shown.
  QVERIFY(!w.frmLiveView->findChild<QCheckBox*>(QStringLiteral("liveViewOn"))->isChecked());
  QVERIFY(!w.liveView().IsRunning());
  QVERIFY(w.frmLiveView->Address().isEmpty());
  QVERIFY(w.frmLiveView->QrCode().isNull());
}

void TstLiveViewDialog::onAndOff_data() {
  QTest::addColumn<bool>("network");
  // Each row runs onAndOff once; the bool chooses which radio button is checked.
  QTest::newRow("on this computer only: no token") << false;
  QTest::newRow("on the network: the token in the address") << true;
}

void TstLiveViewDialog::onAndOff() {
  QFETCH(bool, network);
  WindowFixture f;
  MainWindow& w = f.Start();
  // Snapshot taken before the dialog is touched; the last check compares against it to show the
  // live view choice goes only to its own ini.
  const QString settingsFile = f.Path(QStringLiteral("AFConfig.qmr"));
  const QByteArray settingsBefore = Bytes(settingsFile);
  w.mnuLiveView->trigger();
  LiveViewDialog* dialog = w.frmLiveView;
  QVERIFY(dialog);
  const quint16 port = FreePort();
  dialog->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(port);
  dialog
      ->findChild<QRadioButton*>(network ? QStringLiteral("network")
                                         : QStringLiteral("thisComputer"))
      ->setChecked(true);
  // The box is checked after the port and the mode are set, so the server is already running with
  // both by the checks that follow.
  dialog->findChild<QCheckBox*>(QStringLiteral("liveViewOn"))->setChecked(true);

  LiveViewServer& server = w.liveView();
  QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
  QCOMPARE(server.Port(), port);
  const QString address = dialog->Address();
  if (network) {
    // On the network the token travels as a query: port 8123 with token T gives an address ending
    // ":8123/?token=T".
    QVERIFY(IsLiveViewToken(server.Token()));
    QVERIFY2(address.endsWith(QStringLiteral(":%1/?token=%2").arg(port).arg(server.Token())),
             qPrintable(address));
  } else {
    QVERIFY(server.Token().isEmpty());
    QCOMPARE(address, QStringLiteral("http://127.0.0.1:%1/").arg(port));
  }
  QCOMPARE(address, server.Url());
  QCOMPARE(Decode(dialog->QrCode(), f.folder.path()), address);
  // The page answers at the address shown.
  RawConnection connection(QHostAddress(QUrl(address).host()), port);
  QVERIFY(connection.WaitConnected());
  const QUrl url(address);
  // The request target is rebuilt from the shown address: "/" alone, or "/?token=..." in the
  // network row, so the token itself is what the page accepts.
  const QByteArray target = "/" + (url.hasQuery() ? "?" + url.query().toLatin1() : QByteArray());
  // The Host header is host:port from the same URL.
  QCOMPARE(connection
               .Exchange(GetRequest(target, url.host().toLatin1() + ":" + QByteArray::number(port)))
               .Status(),
           200);

  const QString ini = OwnSettingsPath(f.folder.path());
  LiveViewChoice kept = ReadLiveViewChoice(ini);
  QVERIFY(kept.on);
  QCOMPARE(kept.network, network);
  QCOMPARE(kept.port, port);

  // Unchecking stops the server at once, clears the address and the code, and writes the off state
  // to the ini.
  dialog->findChild<QCheckBox*>(QStringLiteral("liveViewOn"))->setChecked(false);
  QVERIFY(!server.IsRunning());
  QVERIFY(dialog->Address().isEmpty());
  QVERIFY(dialog->QrCode().isNull());
  QVERIFY(!ReadLiveViewChoice(ini).on);
  // The format's settings file knows nothing of it.
  QCOMPARE(Bytes(settingsFile), settingsBefore);
}

void TstLiveViewDialog::keptAddressSurvivesARestart() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.mnuLiveView->trigger();
  LiveViewDialog* dialog = w.frmLiveView;
  dialog->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(FreePort());
  dialog->findChild<QRadioButton*>(QStringLiteral("network"))->setChecked(true);
  dialog->findChild<QCheckBox*>(QStringLiteral("liveViewOn"))->setChecked(true);
  QVERIFY(w.liveView().IsRunning());
  // The token made at this start; ticking keepAddress must store this one rather than make a new
  // one.
  const QString unkept = w.liveView().Token();
  dialog->findChild<QCheckBox*>(QStringLiteral("keepAddress"))->setChecked(true);
  // Keeping the address shown keeps its token; the server is not restarted.
  QCOMPARE(w.liveView().Token(), unkept);
  const QString address = dialog->Address();
  const QString ini = OwnSettingsPath(f.folder.path());
  QCOMPARE(ReadLiveViewChoice(ini).token, unkept);
  // A key to the readings: the file is its owner's alone.
  QCOMPARE(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther),
           QFileDevice::Permissions());
  dialog->close();

  // The next start of the program: the same address, without the dialog.
  w.liveView().Stop();
  // With the dialog closed, stopping and then starting with nullopt takes the choice from the ini,
  // as a new program start does.
  const QString line = w.StartLiveView(std::nullopt);
  QCOMPARE(line, QStringLiteral("Live view: ") + address);
  QCOMPARE(w.liveView().Token(), unkept);
  // Not kept: a new token at every start.
  LiveViewChoice choice = ReadLiveViewChoice(ini);
  // Clearing keepAddress and the stored token means the next start has no kept token to reuse.
  choice.keepAddress = false;
  choice.token.clear();
  QVERIFY(WriteLiveViewChoice(ini, choice));
  w.liveView().Stop();
  QVERIFY(w.StartLiveView(std::nullopt).startsWith(QStringLiteral("Live view: http://")));
  QVERIFY(IsLiveViewToken(w.liveView().Token()));
  QVERIFY(w.liveView().Token() != unkept);
  // The command line's address is for that run only and is not kept.
  w.liveView().Stop();
  QVERIFY(w.StartLiveView(LiveViewAddress{QHostAddress(), 0})
              .startsWith(QStringLiteral("Live view: http://127.0.0.1:")));
  // The ini still equals the choice written before, so the command-line address was not saved.
  QCOMPARE(ReadLiveViewChoice(ini), choice);
}

void TstLiveViewDialog::takenPortIsSaid() {
  // Held open for the whole test so the server's listen on this port fails.
  QTcpServer taken;
  QVERIFY(taken.listen(QHostAddress::Any));
  WindowFixture f;
  MainWindow& w = f.Start();
  w.mnuLiveView->trigger();
  LiveViewDialog* dialog = w.frmLiveView;
  dialog->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(taken.serverPort());
  dialog->findChild<QCheckBox*>(QStringLiteral("liveViewOn"))->setChecked(true);
  // The failed start leaves the server stopped, and the label names the port before the reason.
  QVERIFY(!w.liveView().IsRunning());
  const QString status = dialog->findChild<QLabel*>(QStringLiteral("status"))->text();
  QVERIFY2(
      status.startsWith(
          QStringLiteral("The live view could not start on port %1: ").arg(taken.serverPort())),
      qPrintable(status));
  QVERIFY(dialog->Address().isEmpty());
  QVERIFY(dialog->QrCode().isNull());
  // Another port, and it starts.
  auto* port = dialog->findChild<QSpinBox*>(QStringLiteral("port"));
  port->setValue(FreePort());
  // QSpinBox::setValue does not emit editingFinished, so the signal is emitted by hand as if the
  // user had finished typing the new port.
  emit port->editingFinished();
  QVERIFY(w.liveView().IsRunning());
  QCOMPARE(w.liveView().Port(), quint16(port->value()));
  QVERIFY(!dialog->Address().isEmpty());
}

void TstLiveViewDialog::recordingReachesTheStream() {
  WindowFixture f;
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  // The simulated logger sends 20 frames a second with no warm-up, through the fixture's
  // ports/com1 link.
  options.model = kLoggerRQG7;
  options.warmupSeconds = 0;
  options.framesPerSecond = 20;
  options.linkPath = f.Path(QStringLiteral("ports/com1"));
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  MainWindow& w = f.Start(400);
  w.state().loggerModel = kLoggerRQG7;
  w.state().recordToFile = 1;
  // The first logger's port is set to 1, the number in the simulator's ports/com1 link.
  w.state().comPorts[0] = 1;
  QVERIFY(w.StartLiveView(LiveViewAddress{}).startsWith(QStringLiteral("Live view: http://")));
  StreamClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(w.liveView().Port())));
  // The first message arrives on connecting and reports the state before any recording: stopped.
  QVERIFY(client.WaitForMessages(1));
  QCOMPARE(client.messages[0].value(QStringLiteral("state")).toString(), QStringLiteral("stopped"));

  // Start, six passes by hand, Stop.
  w.Command1_Click(0);
  // Timer1 is stopped so its ticks come only from the loop below, each after moving the fixture
  // clock by 0.1 s, six in all.
  w.Timer1->stop();
  for (int i = 0; i < 6; ++i) {
    f.clock.Advance(0.1);
    w.Timer1_Timer();
  }
  // Queued before Stop because stopping asks about the raw file; without an answer in the queue
  // the test would have nothing to reply with.
  f.prompts.Answer(PromptAnswer::No);  // the raw file's review question
  w.Command1_Click(1);
  // Messages arrive over the socket asynchronously, so this polls events for up to 20 s until the
  // last one says stopped.
  QTRY_COMPARE_WITH_TIMEOUT(client.messages.last().value(QStringLiteral("state")).toString(),
                            QStringLiteral("stopped"), 20000);
  QStringList streamed;
  QStringList states;
  // Message 0 is the initial state and is skipped; each later message is either a reading, turned
  // into the list's row text with its elapsed time, or a state change.
  for (const QJsonObject& message : client.messages.mid(1)) {
    if (message.contains(QStringLiteral("reading")))
      streamed << ReadingLineText(ElapsedTimeText(message.value(QStringLiteral("time")).toDouble()),
                                  message.value(QStringLiteral("reading")).toString());
    else
      states << message.value(QStringLiteral("state")).toString();
  }
  // The rows of the list, as the raw file has them, and the state around them.
  QCOMPARE(streamed, w.List1->Rows());
  // At least three readings from six passes, so the equal lists are not both empty.
  QVERIFY2(streamed.size() >= 3, qPrintable(streamed.join(u'|')));
  QFile raw(w.recorder().RawPath());
  QVERIFY(raw.open(QIODevice::ReadOnly));
  // The raw file's CRLF-separated lines, empty ones dropped, must equal the streamed rows in
  // order.
  QCOMPARE(QString::fromLatin1(raw.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
           streamed);
  // After the initial message only two states arrive, one on Start and one on Stop.
  QCOMPARE(states, (QStringList{QStringLiteral("recording"), QStringLiteral("stopped")}));
}

QTEST_MAIN(TstLiveViewDialog)
#include "tst_live_view_dialog.moc"
