// Port numbers to devices, line settings texts, and QtSerialPort on a real
// pseudo-terminal: the settings it applies, the reasons it gives, and what it
// does when the line goes away under it.
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "acquisition/port_names.h"
#include "acquisition/qt_serial_port.h"
#include "base/app_state.h"
#include "sim/logger_sim.h"

namespace {
// ok stays false when the device cannot be opened or tcgetattr fails; settings are zeroed in that
// case.
struct Termios {
  bool ok = false;
  termios settings{};
};

// The line settings of the pseudo-terminal as the system holds them.
Termios LineOf(const QString& device) {
  Termios result;
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal, and
  // O_NONBLOCK keeps open from waiting for the line. Line settings belong to the terminal, so a
  // second descriptor sees what the port applied.
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return result;
  result.ok = ::tcgetattr(fd, &result.settings) == 0;
  ::close(fd);
  return result;
}

// Adds this process's user and system CPU time, whole seconds plus microseconds divided by 1e6.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// In silent mode the simulator sends nothing by itself; these tests write their own bytes with
// WriteRaw.
LoggerSimulator::Options QuietLogger(const QString& link) {
  LoggerSimulator::Options options;
  options.mode = LoggerSimulator::Mode::Silence;
  options.linkPath = link;
  return options;
}
}  // namespace

class TstSerialPort : public QObject {
  Q_OBJECT
 private slots:
  void deviceForNumber_data();
  void deviceForNumber();
  void parseLineSettings_data();
  void parseLineSettings();
  void openAppliesLineSettings_data();
  void openAppliesLineSettings();
  void openFailureSaysWhy_data();
  void openFailureSaysWhy();
  void readHandsOverEverythingOnce();
  void openDropsWhatCameBefore();
  void unreadPortHoldsAtMost64KiB();
  void lostLineClosesAtOnceAndKeepsData();
};

// Worked mapping: a link in ports/comN wins, even when it points at nothing. Otherwise 1-4 map to
// ttyUSB(n-1), 5-8 to ttyACM(n-5), and 9-16 to ttyS(n-9). Numbers outside 1-16 give an empty name.
void TstSerialPort::deviceForNumber_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("device");  // "@" stands for the program's folder
  QTest::newRow("1 linked in ports/") << 1 << "@/ports/com1";
  QTest::newRow("3 linked to a missing device still counts") << 3 << "@/ports/com3";
  QTest::newRow("2 without link: first USB adapter slot") << 2 << "/dev/ttyUSB1";
  QTest::newRow("4 last USB adapter") << 4 << "/dev/ttyUSB3";
  QTest::newRow("5 first ACM modem") << 5 << "/dev/ttyACM0";
  QTest::newRow("8 last ACM modem") << 8 << "/dev/ttyACM3";
  QTest::newRow("9 first on-board port") << 9 << "/dev/ttyS0";
  QTest::newRow("16 last on-board port") << 16 << "/dev/ttyS7";
  QTest::newRow("0 is no port") << 0 << "";
  QTest::newRow("17 is no port") << 17 << "";
}

void TstSerialPort::deviceForNumber() {
  QFETCH(int, number);
  QFETCH(QString, device);
  QTemporaryDir folder;
  QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("ports")));
  // com1 links to /dev/null and com3 to a missing target; numbers with no link fall through to the
  // /dev names.
  QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("ports/com1"))));
  QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"),
                      folder.filePath(QStringLiteral("ports/com3"))));
  device.replace(u'@', folder.path());
  QCOMPARE(PortDeviceName(folder.path(), number), device);
}

void TstSerialPort::parseLineSettings_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("baud");
  QTest::addColumn<char>("parity");
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("stopBits");
  // LineSettingsFor gives each model's text, and an unknown model, 7 here, gets RQ-G7's.
  QTest::newRow("RQ-G7 settings") << LineSettingsFor(kLoggerRQG7) << true << 9600 << 'N' << 8 << 1;
  QTest::newRow("RQ-M9 settings") << LineSettingsFor(kLoggerRQM9) << true << 19200 << 'N' << 8 << 1;
  QTest::newRow("unknown model gets RQ-G7 settings")
      << LineSettingsFor(7) << true << 9600 << 'N' << 8 << 1;
  // Blanks around fields are dropped and lower-case parity is accepted.
  QTest::newRow("blanks and lower case") << " 4800 , e , 7 , 2 " << true << 4800 << 'E' << 7 << 2;
  QTest::newRow("three fields") << "9600,N,8" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("speed not a number") << "fast,N,8,1" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("speed 0") << "0,N,8,1" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("unknown parity") << "9600,X,8,1" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("nine data bits") << "9600,N,9,1" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("three stop bits") << "9600,N,8,3" << false << 0 << 'N' << 0 << 0;
  QTest::newRow("empty") << "" << false << 0 << 'N' << 0 << 0;
}

void TstSerialPort::parseLineSettings() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  const LineSettings line = ParseLineSettings(text);
  QCOMPARE(line.valid, valid);
  // Invalid rows check only the flag; their other columns are never read.
  if (!valid) return;
  QTEST(int(line.baud), "baud");
  QTEST(line.parity, "parity");
  QTEST(line.dataBits, "dataBits");
  QTEST(line.stopBits, "stopBits");
}

// A pseudo-terminal keeps 8 data bits and no parity whatever it is asked
// (the kernel resets them), so speed and stop bits are what can be seen here;
// the parsing of the other fields is checked above.
void TstSerialPort::openAppliesLineSettings_data() {
  QTest::addColumn<QString>("settings");
  // Holds termios B constants, because cfgetispeed and cfgetospeed return those and not plain
  // numbers.
  QTest::addColumn<uint>("speed");
  QTest::addColumn<bool>("twoStopBits");
  QTest::newRow("RQ-M9 19200,N,8,1") << "19200,N,8,1" << uint(B19200) << false;
  QTest::newRow("RQ-G7 9600,N,8,1") << "9600,N,8,1" << uint(B9600) << false;
  QTest::newRow("4800,N,8,2") << "4800,N,8,2" << uint(B4800) << true;
}

void TstSerialPort::openAppliesLineSettings() {
  QFETCH(QString, settings);
  QFETCH(uint, speed);
  QFETCH(bool, twoStopBits);
  QTemporaryDir folder;
  LoggerSimulator sim;
  LoggerSimulator::Options options = QuietLogger(folder.filePath(QStringLiteral("ports/com2")));
  options.baud = 2400;  // the simulator's own speed, so every row has to change it
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  QtSerialPort port(folder.path());
  // Number 2 resolves to the ports/com2 link that the simulator made.
  QVERIFY2(port.Open(2, settings), qPrintable(port.ErrorText()));
  QVERIFY(port.IsOpen());
  QCOMPARE(port.DeviceName(), folder.filePath(QStringLiteral("ports/com2")));

  // Reads the settings through the slave path, not the link, to see what the kernel holds.
  const Termios line = LineOf(sim.SlavePath());
  QVERIFY(line.ok);
  QCOMPARE(uint(::cfgetispeed(&line.settings)), speed);
  QCOMPARE(uint(::cfgetospeed(&line.settings)), speed);
  // The CSTOPB bit means two stop bits.
  QCOMPARE(bool(line.settings.c_cflag & CSTOPB), twoStopBits);
}

void TstSerialPort::openFailureSaysWhy_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("linkTo");  // empty: no link for this number
  QTest::addColumn<QString>("settings");
  QTest::addColumn<QString>("reason");
  // The first two reasons are the system's own error texts; the last two are the port's messages
  // for bad settings and a bad number.
  QTest::newRow("link to a device that is not there") << 2 << "/nonexistent/ttyUSB9"
                                                      << "9600,N,8,1"
                                                      << "No such file or directory";
  QTest::newRow("link to a plain file") << 2 << "@file"
                                        << "9600,N,8,1"
                                        << "Inappropriate ioctl for device";
  QTest::newRow("settings text not understood") << 2 << "@pty"
                                                << "9600,N,8"
                                                << "The line settings \"9600,N,8\" are not valid.";
  QTest::newRow("number outside 1..16") << 0 << ""
                                        << "9600,N,8,1"
                                        << "There is no port number 0.";
}

void TstSerialPort::openFailureSaysWhy() {
  QFETCH(int, number);
  QFETCH(QString, linkTo);
  QFETCH(QString, settings);
  QFETCH(QString, reason);
  QTemporaryDir folder;
  LoggerSimulator sim;
  const QString link = folder.filePath(QStringLiteral("ports/com%1").arg(number));
  // "@pty" and "@file" are markers for a linked simulator and a link to an ordinary file.
  if (linkTo == QStringLiteral("@pty")) {
    QVERIFY2(sim.Start(QuietLogger(link)), qPrintable(sim.ErrorText()));
  } else if (linkTo == QStringLiteral("@file")) {
    QFile plain(folder.filePath(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("ports")));
    QVERIFY(QFile::link(plain.fileName(), link));
  } else if (!linkTo.isEmpty()) {
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("ports")));
    QVERIFY(QFile::link(linkTo, link));
  }
  QtSerialPort port(folder.path());
  QVERIFY(!port.Open(number, settings));
  QVERIFY(!port.IsOpen());
  // A failed open is not reported as a lost line.
  QVERIFY(!port.LineLost());
  QCOMPARE(port.ErrorText(), reason);
  // The device name is kept after a failed open whenever a link was made.
  if (!linkTo.isEmpty()) QCOMPARE(port.DeviceName(), link);
}

void TstSerialPort::readHandsOverEverythingOnce() {
  QTemporaryDir folder;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(QuietLogger(folder.filePath(QStringLiteral("ports/com1")))),
           qPrintable(sim.ErrorText()));
  QtSerialPort port(folder.path());
  QVERIFY2(port.Open(1, QStringLiteral("19200,N,8,1")), qPrintable(port.ErrorText()));
  QCOMPARE(port.ReadAvailable(), QByteArray());
  QVERIFY(sim.WriteRaw("0.99\r"));
  // The second write ends in the middle of a value. ReadAvailable passes the partial "1.0" through
  // unchanged.
  QVERIFY(sim.WriteRaw("1.01\r1.0"));
  QByteArray received;
  // Each retry appends what the port has taken in since the last one, because the bytes may arrive
  // in several pieces.
  QTRY_COMPARE((received += port.ReadAvailable()), QByteArray("0.99\r1.01\r1.0"));
  // A further read is empty, so no byte is handed over twice.
  QCOMPARE(port.ReadAvailable(), QByteArray());
}

void TstSerialPort::openDropsWhatCameBefore() {
  QTemporaryDir folder;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(QuietLogger(folder.filePath(QStringLiteral("ports/com1")))),
           qPrintable(sim.ErrorText()));
  QtSerialPort port(folder.path());
  QByteArray received;

  // Sent while nobody listened: it waits in the system's buffer of the line.
  QVERIFY(sim.WriteRaw("stale 14.1\r\n"));
  QTest::qWait(100);
  QVERIFY(port.Open(1, QStringLiteral("9600,N,8,1")));
  QVERIFY(sim.WriteRaw("fresh 14.2\r\n"));
  QTRY_COMPARE((received += port.ReadAvailable()), QByteArray("fresh 14.2\r\n"));

  // Taken in by the open port but never read by the program.
  QVERIFY(sim.WriteRaw("unread 14.3\r\n"));
  QTest::qWait(100);
  // Opening the port again, while it is already open, discards the bytes it took in but never
  // handed over.
  QVERIFY(port.Open(1, QStringLiteral("9600,N,8,1")));
  QVERIFY(sim.WriteRaw("fresh 14.4\r\n"));
  received.clear();
  QTRY_COMPARE((received += port.ReadAvailable()), QByteArray("fresh 14.4\r\n"));
}

void TstSerialPort::unreadPortHoldsAtMost64KiB() {
  QTemporaryDir folder;
  LoggerSimulator sim;
  QVERIFY2(sim.Start(QuietLogger(folder.filePath(QStringLiteral("ports/com1")))),
           qPrintable(sim.ErrorText()));
  QtSerialPort port(folder.path());
  QVERIFY(port.Open(1, QStringLiteral("19200,N,8,1")));
  // Far more than the port keeps, sent while nobody reads it, until the line is full.
  QByteArray sent;
  // At most 64 chunks of 2048 bytes (128 KiB). Each chunk is one letter, cycling a to z, so the
  // order can be checked.
  for (int chunk = 0; chunk < 64; ++chunk) {
    const QByteArray bytes(2048, char('a' + chunk % 26));
    if (!sim.WriteRaw(bytes)) {
      // BytesSent is the total the line accepted, so this keeps only the accepted head of the
      // chunk that failed.
      sent += bytes.left(sim.BytesSent() - sent.size());  // the part the line took
      break;
    }
    sent += bytes;
    // The short waits let the port drain the line into its own buffer between chunks.
    QTest::qWait(2);
  }
  QTest::qWait(50);
  // The line filled up: the port stopped taking bytes in well before 128 KiB.
  QVERIFY2(sent.size() > 64 * 1024 && sent.size() < 128 * 1024,
           qPrintable(QString::number(sent.size())));
  const QByteArray first = port.ReadAvailable();
  // The first read is capped at exactly 64 KiB and holds the oldest bytes, in order.
  QCOMPARE(first.size(), 64 * 1024);
  QCOMPARE(first, sent.left(first.size()));
  // The rest waited in the line and follows in order.
  QByteArray rest;
  // What stayed in the pseudo-terminal arrives once the port reads again.
  QTRY_COMPARE((rest += port.ReadAvailable()).size(), sent.size() - first.size());
  QCOMPARE(first + rest, sent);
}

void TstSerialPort::lostLineClosesAtOnceAndKeepsData() {
  QTemporaryDir folder;
  const QString link = folder.filePath(QStringLiteral("ports/com1"));
  LoggerSimulator sim;
  QVERIFY2(sim.Start(QuietLogger(link)), qPrintable(sim.ErrorText()));
  QtSerialPort port(folder.path());
  QVERIFY(port.Open(1, QStringLiteral("9600,N,8,1")));
  QVERIFY(sim.WriteRaw("12.8\r\n12"));
  QTest::qWait(50);  // the port takes the bytes in before the line goes
  sim.Stop();
  // The loss is noticed asynchronously, so this waits for it.
  QTRY_VERIFY(port.LineLost());
  QVERIFY(!port.IsOpen());
  QCOMPARE(port.ErrorText(),
           QStringLiteral("The device went away (was the logger or its adapter unplugged?)"));
  QCOMPARE(port.DeviceName(), link);
  // Bytes taken in before the loss, including the partial "12", can still be read once, and then
  // the reads are empty.
  QCOMPARE(port.ReadAvailable(), QByteArray("12.8\r\n12"));
  QCOMPARE(port.ReadAvailable(), QByteArray());

  // A line gone does not keep the program busy: the port reports it once and
  // is closed, so the event loop goes back to sleep.
  const double cpuBefore = ProcessCpuSeconds();
  QTest::qWait(500);
  const double cpuUsed = ProcessCpuSeconds() - cpuBefore;
  // Less than 0.1 s of CPU over half a second of waiting.
  QVERIFY2(cpuUsed < 0.1, qPrintable(QStringLiteral("%1 s of CPU in 0.5 s").arg(cpuUsed)));

  // Plugged in again: the next open starts clean.
  LoggerSimulator again;
  QVERIFY2(again.Start(QuietLogger(link)), qPrintable(again.ErrorText()));
  QVERIFY(port.Open(1, QStringLiteral("9600,N,8,1")));
  QVERIFY(!port.LineLost());
  // The reopened port has no error text, no lost-line flag and no leftover bytes from before.
  QVERIFY(port.ErrorText().isEmpty());
  QCOMPARE(port.ReadAvailable(), QByteArray());
}

// Runs without widgets, because none of these tests needs a window.
QTEST_GUILESS_MAIN(TstSerialPort)
#include "tst_serial_port.moc"
