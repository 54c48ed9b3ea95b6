// The live view's choice in the program's own settings file, and how a choice
// starts, keeps or stops the server.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "display/live_view_server.h"
#include "files/live_view_choice.h"

// Slots run in the order declared; apply drives a real LiveViewServer, and the others read and
// write a settings file in a temporary folder.
class TstLiveViewChoice : public QObject {
  Q_OBJECT
 private slots:
  void read_data();
  void read();
  void writeKeepsOtherKeys();
  void apply();
};

void TstLiveViewChoice::read_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<bool>("on");
  QTest::addColumn<bool>("network");
  QTest::addColumn<int>("port");
  QTest::addColumn<QString>("token");
  // Read back only in the row that also sets Network and KeepAddress; the same text without
  // KeepAddress yields no token.
  const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
  QTest::newRow("no file: off on this computer at 8080")
      << QByteArray() << false << false << 8080 << QString();
  QTest::newRow("as the dialog writes it")
      << QByteArray("[LiveView]\nOn=true\nNetwork=true\nPort=9000\nKeepAddress=true\nToken=" +
                    token.toLatin1() + "\n")
      << true << true << 9000 << token;
  // 70000 is above any port number, so the read falls back to 8080 while On is still taken.
  QTest::newRow("a port out of range is the default")
      << QByteArray("[LiveView]\nOn=true\nPort=70000\n") << true << false << 8080 << QString();
  QTest::newRow("a token edited by hand is not taken")
      << QByteArray("[LiveView]\nOn=true\nNetwork=true\nKeepAddress=true\nToken=1234\n") << true
      << true << 8080 << QString();
  QTest::newRow("a token without keeping the address is not taken")
      << QByteArray("[LiveView]\nNetwork=true\nToken=" + token.toLatin1() + "\n") << false << true
      << 8080 << QString();
}

void TstLiveViewChoice::read() {
  QFETCH(QByteArray, ini);
  // Each row gets its own folder, so a file from one row never reaches the next.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("AFDataLogger.ini"));
  // An empty row writes nothing, so the read meets a missing file and must give the defaults.
  if (!ini.isEmpty()) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
  }
  const LiveViewChoice choice = ReadLiveViewChoice(path);
  QTEST(choice.on, "on");
  QTEST(choice.network, "network");
  // Cast so the value compares against the int column.
  QTEST(int(choice.port), "port");
  QTEST(choice.token, "token");
}

void TstLiveViewChoice::writeKeepsOtherKeys() {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("AFDataLogger.ini"));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Engine]\nPort=/dev/ttyUSB1\n");
  }
  LiveViewChoice choice;
  choice.on = true;
  choice.port = 8123;
  QVERIFY(WriteLiveViewChoice(path, choice));
  // The read equals what was written, so the Port key in the Engine group is not taken for the
  // live view's.
  QCOMPARE(ReadLiveViewChoice(path), choice);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll().contains("Port=/dev/ttyUSB1"));
  // A folder where the file should be takes nothing, and says so.
  QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("taken.ini"))));
  QVERIFY(!WriteLiveViewChoice(folder.filePath(QStringLiteral("taken.ini")), choice));
}

void TstLiveViewChoice::apply() {
  LiveViewServer server;
  LiveViewChoice choice;
  choice.on = true;
  choice.port = 0;  // any free port, so the row never meets a taken one
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QVERIFY(server.IsRunning());
  QVERIFY(server.Token().isEmpty());
  // The port the system picked is put into the choice, so the next apply sees no difference.
  const quint16 port = server.Port();
  choice.port = port;
  // Nothing changed: the server, and its clients, are left as they are.
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QCOMPARE(server.Port(), port);

  // Going onto the network gives the server a token, but the choice keeps none while KeepAddress
  // is off.
  choice.network = true;
  QVERIFY(ApplyLiveViewChoice(server, choice));
  const QString first = server.Token();
  QVERIFY(IsLiveViewToken(first));
  QVERIFY(choice.token.isEmpty());
  // With KeepAddress on, the server's current token is copied into the choice rather than
  // replaced.
  choice.keepAddress = true;
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QCOMPARE(server.Token(), first);
  QCOMPARE(choice.token, first);
  server.Stop();
  // Apply starts the stopped server again with the token kept in the choice.
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QCOMPARE(server.Token(), first);

  // Dropping KeepAddress clears the token from the choice, and turning the view off then stops the
  // server.
  choice.keepAddress = false;
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QVERIFY(choice.token.isEmpty());
  choice.on = false;
  QVERIFY(ApplyLiveViewChoice(server, choice));
  QVERIFY(!server.IsRunning());
}

QTEST_GUILESS_MAIN(TstLiveViewChoice)
#include "tst_live_view_choice.moc"
