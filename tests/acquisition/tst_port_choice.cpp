// Opening the logger's port for a recording (StartComm), and the command that
// tries ports 1 to 16 and lets the user choose one.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include "acquisition/port_identity.h"
#include "tests/acquisition/line_fixture.h"
#include "tests/support/recorder_access.h"
#include "tests/support/unprivileged.h"

namespace {
// The first box the scan shows, before it tries any port.
const QString kNotice = QStringLiteral(
    "Click OK and the program will check to see what com ports seem to be available.  This may "
    "take 20-60 seconds.");
// Shown each time a typed answer is turned down. The input box then comes back.
const QString kRetry =
    QStringLiteral("You must enter a number between 1 and 16.  Try again or click cancel.");
const QString kTitle = QStringLiteral("Select Com Port Number");
// Put in the port list in place of the numbers when none opened.
const QString kNoPorts = QStringLiteral("No Com Ports appear to be available");
// Follows the list only when ports exist but could not be opened for lack of rights.
const QString kNoAccessHint = QStringLiteral(
    "To use serial ports on Linux your user must be in the 'dialout' group:\rsudo adduser $USER "
    "dialout, then log out and in again.");

// The line of the port list for port `number` behind a link to `device`.
QString LinkedLine(int number, const QString& link, const QString& device) {
  // The number is right-aligned in five places, and arg(link, device) fills %2 and %3 in one call.
  // LinkedLine(1, L, D) gives "    1  L = D".
  return QStringLiteral("%1  %2 = %3").arg(number, 5).arg(link, device);
}

// The input box's text: the fixed question, then the list, whose first line follows three spaces.
QString ScanPrompt(const QString& list) {
  return QStringLiteral(
             "Select Com Port Number, a number from 1-16.\r\rAvailable Com Ports on this computer "
             "appear to be:\r\r   ") +
         list;
}

speed_t SpeedOf(const QString& device) {
  // Opens read-only and non-blocking, and without taking the line as controlling terminal. This
  // way the open does not wait on modem lines and leaves the terminal's settings as StartComm set
  // them.
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  // B0 stands for "could not read the speed", and no test row expects it.
  if (fd < 0) return B0;
  termios settings{};
  const bool ok = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return ok ? ::cfgetispeed(&settings) : B0;
}

// Links every port number not in `keep` to a device that is not there, so the
// devices of this machine cannot answer for them.
bool LinkOthersToNothing(LineFixture& f, const QList<int>& keep) {
  // The ports folder is made first, because QFile::link does not make folders.
  QDir().mkpath(f.Path(QStringLiteral("ports")));
  for (int n = 1; n <= 16; ++n) {
    if (keep.contains(n)) continue;
    // Gives up at the first link that cannot be made, such as one whose name is already taken.
    if (!QFile::link(QStringLiteral("/nonexistent/tty%1").arg(n), f.PortLink(n))) return false;
  }
  return true;
}

// A simulated logger in Silence mode, of model RQ-G7 unless told otherwise. These tests only open
// ports and do not talk to the logger.
LoggerSimulator::Options QuietLogger(int model = kLoggerRQG7) {
  LoggerSimulator::Options options;
  options.model = model;
  options.mode = LoggerSimulator::Mode::Silence;
  return options;
}
}  // namespace

// Lets PromptAnswer be a column of a QtTest data table.
Q_DECLARE_METATYPE(PromptAnswer)

class TstPortChoice : public QObject {
  Q_OBJECT
 private slots:
  void startCommUsesPortOneForNumbersOutOfRange_data();
  void startCommUsesPortOneForNumbersOutOfRange();
  void startCommSpeedFollowsTheModel_data();
  void startCommSpeedFollowsTheModel();
  void startCommTellsWhyThePortWillNotOpen_data();
  void startCommTellsWhyThePortWillNotOpen();
  void scanListsThePortsThatOpen_data();
  void scanListsThePortsThatOpen();
  void scanWithNoPortsSaysSo();
  void scanNamesTheGroupWhenNoPortMayBeOpened_data();
  void scanNamesTheGroupWhenNoPortMayBeOpened();
  void answers_data();
  void answers();
  void chosenAdapterIsBoundToItsNumber_data();
  void chosenAdapterIsBoundToItsNumber();
  void scanDuringRecordingStopsItFirst();
};

// A stored number outside 1 to 16 must be replaced by port 1, and 1 and 16 must be kept.
void TstPortChoice::startCommUsesPortOneForNumbersOutOfRange_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("used");
  QTest::newRow("0 of a missing setting") << 0 << 1;
  QTest::newRow("17") << 17 << 1;
  QTest::newRow("-3") << -3 << 1;
  QTest::newRow("1 stays") << 1 << 1;
  QTest::newRow("16 stays") << 16 << 16;
}

void TstPortChoice::startCommUsesPortOneForNumbersOutOfRange() {
  QFETCH(int, stored);
  QFETCH(int, used);
  LineFixture f;
  // The simulator goes in at the number StartComm is expected to end up using, so opening it is
  // what shows the right port was chosen.
  QVERIFY2(f.Plug(f.sim, QuietLogger(), used), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  // Set after Start, so it is what StartComm reads.
  w.state().comPorts[0] = qint16(stored);
  // A recording is running. The check below shows a successful StartComm does not stop it.
  RecorderTestAccess::State(w.recorder()).stopFlag = 0;

  QVERIFY(w.StartComm());
  // StartComm writes the corrected number back to the setting, so 17 becomes 1 and stays 1.
  QCOMPARE(w.state().comPorts[0], qint16(used));
  QVERIFY(f.port.IsOpen());
  QCOMPARE(f.port.DeviceName(), f.PortLink(used));
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  // A port that opens shows no box at all.
  QCOMPARE(f.prompts.Log().size(), 0);
}

void TstPortChoice::startCommSpeedFollowsTheModel_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<uint>("speed");
  QTest::newRow("RQ-M9 at 19200") << int(kLoggerRQM9) << uint(B19200);
  QTest::newRow("RQ-G7 at 9600") << int(kLoggerRQG7) << uint(B9600);
}

void TstPortChoice::startCommSpeedFollowsTheModel() {
  QFETCH(int, model);
  QFETCH(uint, speed);
  LineFixture f;
  LoggerSimulator::Options options = QuietLogger(model);
  options.baud = 4800;  // neither model's speed, so StartComm has to set it
  QVERIFY2(f.Plug(f.sim, options, 4), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(qint16(model), 100);
  w.state().comPorts[0] = 4;
  QVERIFY(w.StartComm());
  // The slave side's input speed is read after StartComm, which must have changed it from the
  // simulator's 4800.
  QCOMPARE(uint(SpeedOf(f.sim.SlavePath())), speed);
}

void TstPortChoice::startCommTellsWhyThePortWillNotOpen_data() {
  QTest::addColumn<bool>("deviceThere");  // there, but this user may not open it
  QTest::addColumn<QString>("reason");
  QTest::addColumn<bool>("groupHint");
  QTest::newRow("fault: a device that is not there got the 'dialout' hint")
      << false << "No such file or directory" << false;
  QTest::newRow("a device this user may not open: the 'dialout' hint")
      << true << "Permission denied" << true;
}

void TstPortChoice::startCommTellsWhyThePortWillNotOpen() {
  QFETCH(bool, deviceThere);
  QFETCH(QString, reason);
  QFETCH(bool, groupHint);
  // root is not bound by file permissions, so the refusal case cannot arise. The case is run again
  // as an unprivileged user and skipped when that cannot be done.
  if (deviceThere && ::geteuid() == 0) {
    const UnprivilegedRun run = RunCurrentCaseUnprivileged();
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  LineFixture f;
  QVERIFY(QDir().mkpath(f.Path(QStringLiteral("ports"))));
  // What /dev/ttyUSB0 (root:dialout, rw-rw----) is to a user outside the group.
  const QString device =
      deviceThere ? f.Path(QStringLiteral("ttyUSB7")) : QStringLiteral("/nonexistent/ttyUSB7");
  if (deviceThere) {
    // Makes an empty file and then removes every permission bit. Opening it as a normal user then
    // fails with "Permission denied".
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
  }
  // Port 3 leads to the device, or to a path that does not exist.
  QVERIFY(QFile::link(device, f.PortLink(3)));
  MainWindow& w = f.Start(kLoggerRQM9, 100);
  w.state().comPorts[0] = 3;
  RecorderTestAccess::State(w.recorder()).stopFlag = 0;  // a recording runs
  // Queues the Ok for the one warning box StartComm is expected to show.
  f.prompts.Answer(PromptAnswer::Ok);

  QVERIFY(!w.StartComm());

  QVERIFY(!f.port.IsOpen());
  // A port that will not open stops the running recording, which sets the stop flag to 1.
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  // A failed open keeps the chosen number; only numbers out of range are replaced.
  QCOMPARE(w.state().comPorts[0], qint16(3));
  QCOMPARE(f.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& box = f.prompts.Log().constFirst();
  // The box names the number, the link path and the system's reason. The hint about the group is
  // added only for "Permission denied".
  QString expected = QStringLiteral(
                         "Com Port 3 (%1) could not be opened: %2\r\r"
                         "Check that the logger is connected and that no other program uses the "
                         "port, or choose another port under Options, 'Com Port(s)'.")
                         .arg(f.PortLink(3), reason);
  // Only a refusal is the group's business.
  if (groupHint)
    expected += QStringLiteral(
        "  To use serial ports on Linux your user must be in the 'dialout' group (sudo "
        "adduser $USER dialout, then log out and in again).");
  QCOMPARE(box.text, expected);
  QCOMPARE(box.title, kDefaultTitle);
  QCOMPARE(box.buttons, PromptButtons::Ok);
  QCOMPARE(box.icon, PromptIcon::Warning);
}

void TstPortChoice::scanListsThePortsThatOpen_data() {
  QTest::addColumn<bool>("othersFallBack");
  QTest::newRow("1 and 3 linked, others linked to missing devices") << false;
  QTest::newRow("1 and 3 linked, others fall back to this machine's devices") << true;
}

void TstPortChoice::scanListsThePortsThatOpen() {
  QFETCH(bool, othersFallBack);
  LineFixture f;
  // Without these links, numbers other than 1 and 3 reach whatever this machine has. The second
  // row lets that happen and adds such ports to what it expects.
  if (!othersFallBack) QVERIFY(LinkOthersToNothing(f, {1, 3}));
  LoggerSimulator second;
  QVERIFY2(f.Plug(f.sim, QuietLogger(), 1), qPrintable(f.sim.ErrorText()));
  QVERIFY2(f.Plug(second, QuietLogger(), 3), qPrintable(second.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  w.state().comPorts[0] = 3;

  // Numbers without a link fall back to this machine's own devices; one that
  // opens here (an on-board /dev/ttyS0, say) is rightly listed as well.
  // Below the numbers, what each one is: here the link and the simulator's device.
  QString expected = QStringLiteral(" 1, 3");
  QStringList lines{LinkedLine(1, f.PortLink(1), f.sim.SlavePath()),
                    LinkedLine(3, f.PortLink(3), second.SlavePath())};
  // The probe gets a folder that does not exist, so for each number it reaches only what the
  // fallback offers, as the scan does for numbers without a link.
  QtSerialPort probe(QDir::tempPath() + QStringLiteral("/no-such-program-folder"));
  for (int n = 1; n <= 16 && othersFallBack; ++n) {
    if (n == 1 || n == 3) continue;
    if (probe.Open(n, QStringLiteral("9600,N,8,1"))) {
      qInfo("port %d (%s) opens on this machine", n, qPrintable(probe.DeviceName()));
      // Appends ", n", so a port 5 that opens here turns " 1, 3" into " 1, 3, 5".
      expected = QStringLiteral("%1, %2").arg(expected).arg(n);
      // What this machine's own device is depends on the machine.
      lines << PortIdentityLine(
          IdentifyPort(n, probe.DeviceName(), true, false, SerialByIdFolder()));
    }
    // Closed after every try, also after a failed open, so the next number starts from a closed
    // probe.
    probe.Close();
  }
  expected += QStringLiteral("\r\r") + lines.join(u'\r');
  // Three scripted answers in order: Ok to the notice, "1" typed in the input box, and Ok to the
  // confirmation.
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Type(QStringLiteral("1"));
  f.prompts.Answer(PromptAnswer::Ok);

  w.mnuComPort1_Click();

  const QList<ScriptedPrompts::Record>& log = f.prompts.Log();
  // The notice, the input box and the confirmation, and no more boxes.
  QCOMPARE(log.size(), 3);
  QCOMPARE(log[0].text, kNotice);
  QCOMPARE(log[0].title, kDefaultTitle);
  QCOMPARE(log[0].buttons, PromptButtons::Ok);
  QCOMPARE(log[1].kind, ScriptedPrompts::Kind::InputBox);
  QCOMPARE(log[1].text, ScanPrompt(expected));
  QCOMPARE(log[1].title, kTitle);
  // The input box offers the stored number 3.
  QCOMPARE(log[1].defaultText, QStringLiteral("3"));
  QCOMPARE(log[2].text, QStringLiteral("Com Port now set to  1 ."));
  QCOMPARE(w.state().comPorts[0], qint16(1));
  // Every number was tried under the busy pointer, and the pointer is back.
  QCOMPARE(f.port.openCursors, QList<Qt::CursorShape>(16, Qt::WaitCursor));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // The choice takes effect at the next Start; no tried port stays open.
  QVERIFY(!f.port.IsOpen());
}

void TstPortChoice::scanWithNoPortsSaysSo() {
  LineFixture f;
  // All sixteen numbers lead nowhere, so no port opens.
  QVERIFY(LinkOthersToNothing(f, {}));
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  w.state().comPorts[0] = 5;
  f.prompts.Answer(PromptAnswer::Ok);
  // An empty typed answer counts as Cancel.
  f.prompts.Type(QString());

  w.mnuComPort1_Click();

  QCOMPARE(f.prompts.Log().size(), 2);
  QCOMPARE(f.prompts.Log()[1].text,
           ScanPrompt(QStringLiteral("No Com Ports appear to be available")));
  // Cancel leaves the stored 5 as it was.
  QCOMPARE(w.state().comPorts[0], qint16(5));
}

void TstPortChoice::scanNamesTheGroupWhenNoPortMayBeOpened_data() {
  QTest::addColumn<bool>("devicesThere");
  QTest::newRow("every port a device this user may not open") << true;
  QTest::newRow("every port a device that is not there") << false;
}

void TstPortChoice::scanNamesTheGroupWhenNoPortMayBeOpened() {
  QFETCH(bool, devicesThere);
  // root opens a file with no permission bits anyway, so the case runs as an unprivileged user, or
  // is skipped when it cannot.
  if (::geteuid() == 0) {
    const UnprivilegedRun run = RunCurrentCaseUnprivileged();
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  LineFixture f;
  QVERIFY(QDir().mkpath(f.Path(QStringLiteral("ports"))));
  // A device with no rights for anyone: what /dev/ttyUSB0 (root:dialout,
  // rw-rw----) is to a user outside the group.
  const QString device =
      devicesThere ? f.Path(QStringLiteral("ttyUSB0")) : QStringLiteral("/nonexistent/ttyUSB0");
  if (devicesThere) {
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
  }
  // All sixteen numbers lead to the same device, so every one of them is refused in the same way.
  for (int n = 1; n <= 16; ++n) QVERIFY(QFile::link(device, f.PortLink(n)));
  // Each refused number is listed as such, and the hint follows them.
  QString list = kNoPorts;
  if (devicesThere) {
    QStringList lines;
    for (int n = 1; n <= 16; ++n)
      lines << LinkedLine(n, f.PortLink(n), QFileInfo(device).canonicalFilePath()) +
                   QStringLiteral("  exists, but your user may not open it");
    // The refused lines and the group hint appear only when the device exists. A missing device
    // gives only the "no ports" text.
    list += QStringLiteral("\r\r") + lines.join(u'\r') + QStringLiteral("\r\r") + kNoAccessHint;
  }
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Type(QString());

  w.mnuComPort1_Click();

  QCOMPARE(f.prompts.Log().size(), 2);
  QCOMPARE(f.prompts.Log()[1].text, ScanPrompt(list));
  // The port object reports a refusal only in the case where the device was there.
  QCOMPARE(f.port.AccessDenied(), devicesThere);
}

void TstPortChoice::chosenAdapterIsBoundToItsNumber_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::newRow("Yes links the number to the adapter's stable name") << PromptAnswer::Yes;
  QTest::newRow("No leaves the number as it was") << PromptAnswer::No;
}

void TstPortChoice::chosenAdapterIsBoundToItsNumber() {
  QFETCH(PromptAnswer, answer);
  LineFixture f;
  QVERIFY(LinkOthersToNothing(f, {2}));
  QVERIFY2(f.Plug(f.sim, QuietLogger(), 2), qPrintable(f.sim.ErrorText()));
  // The system's stable names, as udev makes them for USB adapters.
  const QString byId = f.Path(QStringLiteral("by-id"));
  QVERIFY(QDir().mkpath(byId));
  const QString stable = byId + QStringLiteral("/usb-Maker_Logger_Cable_0042-if00-port0");
  QVERIFY(QFile::link(f.sim.SlavePath(), stable));
  // Points the search for stable names at the test's own folder. The guard unsets it on every
  // exit, also when a check fails and returns early.
  qputenv("AFLOG_SERIAL_BY_ID", QFile::encodeName(byId));
  const auto unset = qScopeGuard([] { qunsetenv("AFLOG_SERIAL_BY_ID"); });
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  // Four scripted answers: Ok to the notice, "2" typed, Ok to the confirmation, and the row's
  // answer to the question about binding.
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Type(QStringLiteral("2"));
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Answer(answer);

  w.mnuComPort1_Click();

  const QList<ScriptedPrompts::Record>& log = f.prompts.Log();
  QCOMPARE(log.size(), 4);
  // The stable name follows the port's line in parentheses, because that link leads to the
  // simulator's device.
  QCOMPARE(log[1].text,
           ScanPrompt(QStringLiteral(" 2\r\r") + LinkedLine(2, f.PortLink(2), f.sim.SlavePath()) +
                      QStringLiteral("  (usb-Maker_Logger_Cable_0042-if00-port0)")));
  QCOMPARE(log[3].text, QStringLiteral("Always use this adapter "
                                       "(usb-Maker_Logger_Cable_0042-if00-port0) as Com Port 2?"
                                       "\r\rThe number then follows the adapter when it comes "
                                       "back under another device name after a replug or a "
                                       "restart."));
  QCOMPARE(log[3].buttons, PromptButtons::YesNo);
  const QFileInfo link(f.PortLink(2));
  // Yes changes port 2's link to point at the stable name, while No leaves it pointing at the
  // device itself.
  QCOMPARE(link.symLinkTarget(), answer == PromptAnswer::Yes ? stable : f.sim.SlavePath());
  // Either way port 2 still reaches the logger.
  QVERIFY(w.StartComm());
  // Every queued answer was used, so StartComm asked nothing.
  QCOMPARE(f.prompts.Pending(), 0);

  // Bound already: the next choice of the same number asks nothing more.
  if (answer != PromptAnswer::Yes) return;
  // The second round queues only three answers: the notice, the typed "2" and the confirmation.
  // Seven records in all means no question about binding came.
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Type(QStringLiteral("2"));
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuComPort1_Click();
  QCOMPARE(f.prompts.Log().size(), 7);
  QCOMPARE(f.prompts.Pending(), 0);
}

void TstPortChoice::answers_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<QStringList>("typed");  // "" is Cancel
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("defaultText");
  const QStringList none;
  // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4.
  QTest::newRow("2.5 halves to even 2")
      << 7 << QStringList{"2.5"} << QStringList{"Com Port now set to  2 ."} << 2 << "7";
  QTest::newRow("3.5 halves to even 4")
      << 7 << QStringList{"3.5"} << QStringList{"Com Port now set to  4 ."} << 4 << "7";
  QTest::newRow("12 with blanks around it")
      << 7 << QStringList{"  12  "} << QStringList{"Com Port now set to  12 ."} << 12 << "7";
  // 16.4 would round to 16, and 0.6 to 1, yet both are turned down. So the range is checked on the
  // typed number, before rounding.
  QTest::newRow("16.4 is above 16, refused")
      << 7 << QStringList{"16.4", ""} << QStringList{kRetry} << 7 << "7";
  QTest::newRow("0.6 is below 1, refused")
      << 7 << QStringList{"0.6", ""} << QStringList{kRetry} << 7 << "7";
  QTest::newRow("1.4 rounds to 1")
      << 7 << QStringList{"1.4"} << QStringList{"Com Port now set to  1 ."} << 1 << "7";
  QTest::newRow("0 refused, then 5")
      << 7 << QStringList{"0", "5"} << QStringList{kRetry, "Com Port now set to  5 ."} << 5 << "7";
  QTest::newRow("17, -2 and text refused, then Cancel")
      << 7 << QStringList{"17", "-2", "port three", ""} << QStringList{kRetry, kRetry, kRetry} << 7
      << "7";
  QTest::newRow("only blanks refused")
      << 7 << QStringList{"   ", ""} << QStringList{kRetry} << 7 << "7";
  QTest::newRow("Cancel changes nothing") << 9 << QStringList{""} << none << 9 << "9";
  // A stored 0 is offered as "1", and even Cancel leaves the setting at 1.
  QTest::newRow("stored 0 is offered as 1") << 0 << QStringList{""} << none << 1 << "1";
}

void TstPortChoice::answers() {
  QFETCH(int, stored);
  QFETCH(QStringList, typed);
  QFETCH(QStringList, messages);
  QFETCH(int, result);
  QFETCH(QString, defaultText);
  LineFixture f;
  QVERIFY(LinkOthersToNothing(f, {}));
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  w.state().comPorts[0] = qint16(stored);
  f.prompts.Answer(PromptAnswer::Ok);
  QStringList expected{kNotice};
  int message = 0;
  // Each typed answer brings one input box. Each non-empty answer also brings one message box (the
  // retry text or the confirmation), which needs an Ok.
  for (const QString& answer : typed) {
    f.prompts.Type(answer);
    expected << ScanPrompt(QStringLiteral("No Com Ports appear to be available"));
    if (message < messages.size() && !answer.isEmpty()) {
      f.prompts.Answer(PromptAnswer::Ok);
      expected << messages[message++];
    }
  }
  // Every expected message must belong to one typed answer, or the row is wrong.
  QCOMPARE(message, messages.size());

  w.mnuComPort1_Click();

  // Texts gives every box's text in the order shown, so the order of input boxes and messages is
  // checked too.
  QCOMPARE(f.prompts.Texts(), expected);
  for (const ScriptedPrompts::Record& record : f.prompts.Log()) {
    if (record.kind != ScriptedPrompts::Kind::InputBox) continue;
    QCOMPARE(record.title, kTitle);
    QCOMPARE(record.defaultText, defaultText);
  }
  // No queued answer was left over, so the scan asked exactly as often as the row expects.
  QCOMPARE(f.prompts.Pending(), 0);
  QCOMPARE(w.state().comPorts[0], qint16(result));
}

void TstPortChoice::scanDuringRecordingStopsItFirst() {
  LineFixture f;
  QVERIFY(LinkOthersToNothing(f, {}));
  MainWindow& w = f.Start(kLoggerRQG7, 100);
  RecorderTestAccess::State(w.recorder()).stopFlag = 0;  // a recording runs
  w.state().recordToFile = 0;
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.Type(QString());

  w.mnuComPort1_Click();

  // Choosing a port while recording stops the recording first, which sets the stop flag to 1.
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  // Only the notice and the input box. Stopping the recording brought no box of its own.
  QCOMPARE(f.prompts.Log().size(), 2);
}

// A full GUI application, because the scan changes QApplication's override cursor, and the test
// checks it.
QTEST_MAIN(TstPortChoice)
#include "tst_port_choice.moc"
