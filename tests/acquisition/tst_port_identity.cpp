// The port list's lines, the adapter found behind a port, and the binding of
// a port number to an adapter's stable link.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/port_identity.h"
#include "acquisition/port_names.h"

namespace {
// Builds a PortIdentity with only the number, device and opens fields set. Every other field keeps
// the struct's default, so each row sets only the fields its case needs.
PortIdentity Port(int number, const QString& device, bool opens = true) {
  PortIdentity port;
  port.number = number;
  port.device = device;
  port.opens = opens;
  return port;
}

// Breaks inside the hint are CR, as they are everywhere in the list text. The list adds this hint
// after an empty line, and only when some port is refused.
const QString kHint = QStringLiteral(
    "To use serial ports on Linux your user must be in the 'dialout' group:\rsudo adduser $USER "
    "dialout, then log out and in again.");
}  // namespace

// Lets QTest data columns carry a whole list of ports, which the list rows pass as one value.
Q_DECLARE_METATYPE(QList<PortIdentity>)

class TstPortIdentity : public QObject {
  Q_OBJECT
 private slots:
  void list_data();
  void list();
  void adapterFoundThroughByIdLink_data();
  void adapterFoundThroughByIdLink();
  void bindMakesThePortFollowTheAdapter();
  void bindLeavesAFileThatIsNoLink();
};

// Each row pairs ports with the exact text PortIdentityList must give. A line is the number
// right-aligned in five columns, two spaces, then the device. Details follow after two more
// spaces, joined by ", ", with the serial prefixed "serial ". The by-id link's file name, without
// its directory, comes last in parentheses.
void TstPortIdentity::list_data() {
  QTest::addColumn<QList<PortIdentity>>("ports");
  QTest::addColumn<QString>("expected");

  PortIdentity usb = Port(1, QStringLiteral("/dev/ttyUSB0"));
  usb.description = QStringLiteral("FT232R USB UART");
  usb.manufacturer = QStringLiteral("FTDI");
  usb.serialNumber = QStringLiteral("A10K3X");
  usb.byIdPath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3X-if00-port0");
  QTest::newRow("USB adapter with description, maker, serial and by-id name")
      << QList<PortIdentity>{usb}
      << "    1  /dev/ttyUSB0  FT232R USB UART, FTDI, serial A10K3X  "
         "(usb-FTDI_FT232R_USB_UART_A10K3X-if00-port0)";

  PortIdentity acm = Port(5, QStringLiteral("/dev/ttyACM0"));
  acm.description = QStringLiteral("Logger");
  acm.manufacturer = QStringLiteral("Logger");
  // Maker and description are equal, so the expected line shows "Logger" once, with no ", Logger"
  // after it.
  QTest::newRow("maker the same as the description is said once")
      << QList<PortIdentity>{acm} << "    5  /dev/ttyACM0  Logger";

  PortIdentity linked = Port(12, QStringLiteral("/opt/af/ports/com12"));
  linked.target = QStringLiteral("/dev/pts/3");
  // A device that is a link shows " = " and the device it leads to. This port has no description,
  // so only the number, the link and its target appear.
  QTest::newRow("a ports link names the device it leads to")
      << QList<PortIdentity>{linked} << "   12  /opt/af/ports/com12 = /dev/pts/3";

  // Nothing about the port can be read, so its description must not appear. The line shows only
  // the refusal text.
  PortIdentity denied = Port(2, QStringLiteral("/dev/ttyUSB1"), false);
  denied.accessDenied = true;
  denied.description = QStringLiteral("not shown: nothing of it could be read");
  // Port 9 is listed before port 2, so the output follows the input order, not the port numbers.
  // The hint follows after CR CR because one port is refused.
  QTest::newRow("a port this user may not open, with the group hint")
      << QList<PortIdentity>{Port(9, QStringLiteral("/dev/ttyS0")), denied}
      << "    9  /dev/ttyS0\r    2  /dev/ttyUSB1  exists, but your user may not open it\r\r" +
             kHint;

  // A port that neither opens nor is marked accessDenied gives no line. When no line is left, the
  // whole text is empty, with no hint.
  QTest::newRow("ports that neither open nor are refused are left out")
      << QList<PortIdentity>{Port(3, QStringLiteral("/dev/ttyUSB2"), false)} << "";
}

void TstPortIdentity::list() {
  QFETCH(QList<PortIdentity>, ports);
  QFETCH(QString, expected);
  QCOMPARE(PortIdentityList(ports), expected);
}

void TstPortIdentity::adapterFoundThroughByIdLink_data() {
  QTest::addColumn<bool>("byLink");
  QTest::addColumn<bool>("linkedInById");
  QTest::newRow("device named directly, listed in by-id") << false << true;
  QTest::newRow("device behind a ports link, listed in by-id") << true << true;
  QTest::newRow("device not in by-id has no stable name") << false << false;
}

// A plain file stands in for the device node, and a temporary directory stands in for the by-id
// folder. IdentifyPort is pointed at that folder through its last argument.
void TstPortIdentity::adapterFoundThroughByIdLink() {
  QFETCH(bool, byLink);
  QFETCH(bool, linkedInById);
  QTemporaryDir dir;
  const QString node = dir.filePath(QStringLiteral("ttyUSB0"));
  QFile file(node);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const QString byId = dir.filePath(QStringLiteral("by-id"));
  QVERIFY(QDir().mkpath(byId));
  const QString stable = byId + QStringLiteral("/usb-Maker_Logger_0042-if00-port0");
  // Another adapter's link comes first and must not be taken for this one.
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("ttyUSB1")),
                      byId + QStringLiteral("/usb-Aaa_Other_0001-if00-port0")));
  // The link target is relative. It resolves from the by-id directory back to the node, so it only
  // matches if the relative target is taken from the link's own folder.
  if (linkedInById) QVERIFY(QFile::link(QStringLiteral("../ttyUSB0"), stable));
  QString device = node;
  if (byLink) {
    // com4 is a link to the node. IdentifyPort must then report the node's canonical path as the
    // target, while keeping com4 as the device.
    device = dir.filePath(QStringLiteral("com4"));
    QVERIFY(QFile::link(node, device));
  }

  const PortIdentity port = IdentifyPort(4, device, true, false, byId);

  QCOMPARE(port.number, 4);
  QCOMPARE(port.device, device);
  // Target is filled only when the device is reached through a link, and is empty when the node is
  // named directly.
  QCOMPARE(port.target, byLink ? QFileInfo(node).canonicalFilePath() : QString());
  // byIdPath is the full path of the matching link in by-id. It is empty when no link leads to the
  // node, even though another adapter's link is present.
  QCOMPARE(port.byIdPath, linkedInById ? stable : QString());
}

void TstPortIdentity::bindMakesThePortFollowTheAdapter() {
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("work"));
  const QString stable = dir.filePath(QStringLiteral("usb-Maker_Logger_0042-if00-port0"));
  // The stable link points at a device that does not exist. Binding must still work, because it
  // deals with the link itself, not with whether the adapter is plugged in.
  QVERIFY(QFile::link(QStringLiteral("/nonexistent/ttyUSB7"), stable));
  // An older binding of the same number is replaced.
  QVERIFY(QDir().mkpath(work + QStringLiteral("/ports")));
  // An existing link for number 2 points elsewhere. PortBoundTo compares the link's target, so it
  // reports false until the bind replaces the link.
  QVERIFY(QFile::link(QStringLiteral("/nonexistent/old"), PortLinkPath(work, 2)));
  QVERIFY(!PortBoundTo(work, 2, stable));

  QString error;
  QVERIFY2(BindPortToAdapter(work, 2, stable, &error), qPrintable(error));

  QVERIFY(PortBoundTo(work, 2, stable));
  // The port link leads to the by-id link, not to the device behind it. If the adapter returns
  // under another device name, com2 still reaches it.
  QCOMPARE(QFileInfo(PortLinkPath(work, 2)).symLinkTarget(), stable);
  QCOMPARE(PortDeviceName(work, 2), work + QStringLiteral("/ports/com2"));
  // Binding number 2 leaves number 3 unbound.
  QVERIFY(!PortBoundTo(work, 3, stable));
}

void TstPortIdentity::bindLeavesAFileThatIsNoLink() {
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ports"))));
  // A regular file with content sits where port 1's link would go.
  QFile file(PortLinkPath(dir.path(), 1));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("mine");
  file.close();

  QString error;
  // The bind must fail with a message and leave the file's content untouched.
  QVERIFY(!BindPortToAdapter(dir.path(), 1, dir.filePath(QStringLiteral("by-id")), &error));

  QVERIFY(!error.isEmpty());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TstPortIdentity)
#include "tst_port_identity.moc"
