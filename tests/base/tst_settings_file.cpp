/*
 * Checks the settings text written by SettingsFileText and read back by ReadSettingsText against
 * an AppState. The format is fifteen CRLF-ended lines at fixed places, numbers padded with blanks,
 * three lines always written empty, and the fuel type never stored. UserRun gives a state whose
 * stored fields are all set away from their defaults, so each written line can be told apart. The
 * reading rows show what the reader makes of short, damaged or differently ended files. The last
 * test holds the demo settings file to exactly what the writer produces.
 */
#include <QFile>
#include <QTest>

#include "base/app_state.h"
#include "base/settings_file.h"
#include "base/text_fields.h"

class TstSettingsFile : public QObject {
  Q_OBJECT
 private slots:
  void writesFifteenLinesExactly();
  void roundTripKeepsEveryField();
  void readingEdgeCases_data();
  void readingEdgeCases();
  void reservedDroppedLinesWrittenEmpty();
  void demoSettingsAreWhatTheProgramWrites();
};

namespace {
// Each value differs from the others and from zero, so a field read into the wrong place shows.
// The negative port and reserved number test the sign, and the reserved text holds a comma that
// must come back as plain text.
AppState UserRun() {
  AppState state;
  state.stripChartSeconds = 30;
  state.lineThickness = 1;
  state.loggerModel = 100;
  state.comPorts[0] = 3;
  state.comPorts[1] = 7;
  state.comPorts[2] = -4;
  state.comPorts[3] = 16;
  state.recordToFile = 1;
  state.settingsReserved3 = "kept, with a comma";
  state.settingsReserved4 = "four";
  state.settingsReserved5 = "five";
  state.settingsReserved7 = -12;
  state.fuelType = 3;  // never stored
  return state;
}
}  // namespace

void TstSettingsFile::writesFifteenLinesExactly() {
  const QByteArray text = SettingsFileText(UserRun());
  const QByteArray expected =
      " 30 \r\n\r\nkept, with a comma\r\nfour\r\nfive\r\n 1 \r\n-12 \r\n\r\n\r\n 100 \r\n"
      " 3 \r\n 7 \r\n-4 \r\n 16 \r\n 1 \r\n";
  QCOMPARE(text, expected);
  QCOMPARE(text.count("\r\n"), 15);
}

void TstSettingsFile::roundTripKeepsEveryField() {
  const AppState written = UserRun();
  AppState read;
  ReadSettingsText(SettingsFileText(written), read);
  QCOMPARE(read.stripChartSeconds, written.stripChartSeconds);
  QCOMPARE(read.lineThickness, written.lineThickness);
  QCOMPARE(read.loggerModel, written.loggerModel);
  for (int i = 0; i < 4; ++i) QCOMPARE(read.comPorts[i], written.comPorts[i]);
  QCOMPARE(read.recordToFile, written.recordToFile);
  QCOMPARE(read.settingsReserved3, written.settingsReserved3);
  QCOMPARE(read.settingsReserved4, written.settingsReserved4);
  QCOMPARE(read.settingsReserved5, written.settingsReserved5);
  QCOMPARE(read.settingsReserved7, written.settingsReserved7);
  // fuelType was 3 when written but is not in the file, so the fresh state read back keeps its 0.
  QCOMPARE(read.fuelType, qint16(0));
  // A second write of what was read is the same file.
  QCOMPARE(SettingsFileText(read), SettingsFileText(written));
}

void TstSettingsFile::readingEdgeCases_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<int>("thickness");
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("port");
  QTest::addColumn<int>("recordToFile");
  QTest::newRow("only the first line") << QByteArray(" 20 \r\n") << 20 << 0 << 0 << 0 << 0;
  QTest::newRow("empty file") << QByteArray() << 0 << 0 << 0 << 0 << 0;
  QTest::newRow("lone CR line ends")
      << QByteArray(" 25 \r\r\r\r\r 2 \r 0 \r\r\r 100 \r 5 \r") << 25 << 2 << 100 << 5 << 0;
  QTest::newRow("no number reads as 0")
      << QByteArray("abc\r\n\r\n\r\n\r\n\r\n 1 \r\n 0 \r\n\r\n\r\n 100 \r\n 4 \r\n") << 0 << 1
      << 100 << 4 << 0;
  // 65539 does not fit the 16-bit port field, so the reader stores 0 rather than a wrapped value.
  QTest::newRow("number beyond 16 bits reads as 0")
      << QByteArray(" 15 \r\n\r\n\r\n\r\n\r\n 1 \r\n 0 \r\n\r\n\r\n 100 \r\n 65539 \r\n") << 15 << 1
      << 100 << 0 << 0;
  QTest::newRow("numbers without blanks")
      << QByteArray("10\r\n\r\n\r\n\r\n\r\n2\r\n0\r\n\r\n\r\n100\r\n9\r\n0\r\n0\r\n0\r\n1\r\n")
      << 10 << 2 << 100 << 9 << 1;
  QTest::newRow("lines 2, 8, 9 with content are dropped")
      << QByteArray(
             " 15 \r\njunk\r\n\r\n\r\n\r\n 0 \r\n 0 \r\nx\r\ny\r\n 0 \r\n 2 \r\n 0 \r\n 0 \r\n 0 "
             "\r\n 1 \r\n")
      << 15 << 0 << 0 << 2 << 1;
}

void TstSettingsFile::readingEdgeCases() {
  QFETCH(QByteArray, file);
  AppState state;
  ReadSettingsText(file, state);
  QTEST(int(state.stripChartSeconds), "seconds");
  QTEST(int(state.lineThickness), "thickness");
  QTEST(int(state.loggerModel), "model");
  QTEST(int(state.comPorts[0]), "port");
  QTEST(int(state.recordToFile), "recordToFile");
}

void TstSettingsFile::reservedDroppedLinesWrittenEmpty() {
  AppState state;
  // Only nine lines are given. The written text is split on LF, so each element still ends in its
  // CR and lines[n] is line n+1.
  ReadSettingsText(" 15 \r\njunk\r\nthree\r\nfour\r\nfive\r\n 0 \r\n 7 \r\nx\r\ny\r\n", state);
  const QList<QByteArray> lines = SettingsFileText(state).split('\n');
  QCOMPARE(lines[1], QByteArray("\r"));
  QCOMPARE(lines[2], QByteArray("three\r"));
  QCOMPARE(lines[6], QByteArray(" 7 \r"));
  QCOMPARE(lines[7], QByteArray("\r"));
  QCOMPARE(lines[8], QByteArray("\r"));
}

void TstSettingsFile::demoSettingsAreWhatTheProgramWrites() {
  // The demo and the end-to-end tests start from this file; a hand edit that
  // the program would not write (a lost blank, an LF alone) must not slip in.
  QFile demo(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"));
  // AFLOG_SOURCE_DIR is joined to the path by the preprocessor, so the file is read from the
  // source tree rather than from beside the test binary.
  QVERIFY(demo.open(QIODevice::ReadOnly));
  AppState state;
  // Only these four fields differ from a fresh AppState; every other line is written from its
  // defaults.
  state.stripChartSeconds = 15;
  state.loggerModel = kLoggerRQM9;
  state.comPorts[0] = 1;
  state.recordToFile = 1;
  QCOMPARE(demo.readAll(), SettingsFileText(state));
}

QTEST_GUILESS_MAIN(TstSettingsFile)
#include "tst_settings_file.moc"
