// The program's own choice of how its window's pixels reach the X server
// holds only while its application object is made: the user's own setting
// wins, and programs it starts later see the environment the user gave it.
#include <QTest>

#include "base/window_pixels.h"

namespace {
constexpr char kVariable[] = "QT_XCB_NO_MITSHM";
}

class TstWindowPixels : public QObject {
  Q_OBJECT
 private slots:
  void choiceLastsWhileTheApplicationIsMade_data();
  void choiceLastsWhileTheApplicationIsMade();
  void cleanup() { qunsetenv(kVariable); }
};

void TstWindowPixels::choiceLastsWhileTheApplicationIsMade_data() {
  QTest::addColumn<bool>("userSet");
  QTest::addColumn<QByteArray>("userValue");
  QTest::addColumn<bool>("chosen");
  QTest::addColumn<QByteArray>("valueDuring");

  QTest::newRow("user left it unset") << false << QByteArray() << true << QByteArray("1");
  QTest::newRow("user asked for it") << true << QByteArray("1") << false << QByteArray("1");
  QTest::newRow("user set it empty") << true << QByteArray("") << false << QByteArray("");
  QTest::newRow("user set another value") << true << QByteArray("0") << false << QByteArray("0");
}

void TstWindowPixels::choiceLastsWhileTheApplicationIsMade() {
  QFETCH(bool, userSet);
  QFETCH(QByteArray, userValue);
  QFETCH(bool, chosen);
  QFETCH(QByteArray, valueDuring);
  if (userSet)
    qputenv(kVariable, userValue);
  else
    qunsetenv(kVariable);

  {
    const PixelsOverSocket pixels;
    QCOMPARE(pixels.Chosen(), chosen);
    QVERIFY(qEnvironmentVariableIsSet(kVariable));
    QCOMPARE(qgetenv(kVariable), valueDuring);
  }

  QCOMPARE(qEnvironmentVariableIsSet(kVariable), userSet);
  QCOMPARE(qgetenv(kVariable), userValue);
}

QTEST_GUILESS_MAIN(TstWindowPixels)
#include "tst_window_pixels.moc"
