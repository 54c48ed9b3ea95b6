// The engine data beside a data file: which port choices are taken, what a
// save without engine data does to a file of that name, and the exchange
// formats' engine columns read back as they were written.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "base/engine_file.h"
#include "base/reading_log.h"
#include "display/engine_panel.h"
#include "files/engine_beside.h"
#include "files/exchange_file.h"

namespace {
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}
// True only when the file opened and every byte was written.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
// Only rpm, load and throttle are set; the other channels keep whatever a fresh EngineValues
// holds.
EngineValues Values(std::optional<double> rpm, std::optional<double> load,
                    std::optional<double> tps) {
  EngineValues values;
  values[EngineChannel::Rpm] = rpm;
  values[EngineChannel::Load] = load;
  values[EngineChannel::Throttle] = tps;
  return values;
}
}  // namespace

class TstEngineBeside : public QObject {
  Q_OBJECT
 private slots:
  void choiceTyped_data();
  void choiceTyped();
  void choiceKeptInTheProgramsOwnFile();
  void saveWithoutEngineData_data();
  void saveWithoutEngineData();
  void exchangeColumnsRoundTrip_data();
  void exchangeColumnsRoundTrip();
  void panelText_data();
  void panelText();
};

// Each row gives the typed text, whether ParseEngineSource accepts it, and the device path and
// port number it yields.
void TstEngineBeside::choiceTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("port");
  // "none" in any letters and "0" both give an accepted source with no device and port 0.
  QTest::newRow("None in any case") << "none" << true << "" << 0;
  QTest::newRow("0 is none") << "0" << true << "" << 0;
  // Blanks around a port number are allowed.
  QTest::newRow("a port number") << " 5 " << true << "" << 5;
  QTest::newRow("a device") << "/dev/rfcomm0" << true << "/dev/rfcomm0" << 0;
  // 17 is refused while 5 is taken.
  QTest::newRow("17 is no port") << "17" << false << "" << 0;
  // Only an absolute device path is taken; a bare name is refused.
  QTest::newRow("a relative path would follow the working folder") << "ttyUSB0" << false << "" << 0;
  QTest::newRow("empty") << "" << false << "" << 0;
}

// Each accepted source is turned back into text and parsed again, and it must give the same
// source, so what is written for it reads back unchanged.
void TstEngineBeside::choiceTyped() {
  QFETCH(QString, typed);
  QFETCH(bool, taken);
  QFETCH(QString, device);
  QFETCH(int, port);
  const std::optional<EngineSource> source = ParseEngineSource(typed);
  QCOMPARE(source.has_value(), taken);
  if (!taken) return;
  QCOMPARE(source->device, device);
  QCOMPARE(source->portNumber, port);
  QCOMPARE(ParseEngineSource(EngineSourceText(*source)), source);
}

// The choice lives in an ini file in a temporary folder: a missing file gives a default
// EngineSource, then a device and then a port are written and read back, the second write
// replacing the first.
void TstEngineBeside::choiceKeptInTheProgramsOwnFile() {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("AFDataLogger.ini"));
  QCOMPARE(ReadEngineSource(ini), EngineSource{});
  QVERIFY(WriteEngineSource(ini, EngineSource{QStringLiteral("/dev/rfcomm0"), 0}));
  QCOMPARE(ReadEngineSource(ini), (EngineSource{QStringLiteral("/dev/rfcomm0"), 0}));
  QVERIFY(WriteEngineSource(ini, EngineSource{QString(), 2}));
  QCOMPARE(ReadEngineSource(ini), (EngineSource{QString(), 2}));
  // A value nobody could have chosen is no choice.
  QVERIFY(Write(ini, "[EngineData]\nPort=99\n"));
  // Port 99 in the EngineData section reads back as the default, as if nothing were stored.
  QCOMPARE(ReadEngineSource(ini), EngineSource{});
}

void TstEngineBeside::saveWithoutEngineData_data() {
  QTest::addColumn<QByteArray>("before");  // at NAME.engine.csv; empty: no file
  QTest::addColumn<bool>("stays");
  // A file beginning with EngineCompanionHeader counts as the program's own and is removed by a
  // save without engine data.
  QTest::newRow("an earlier save's engine data go: they are not this recording's")
      << EngineCompanionHeader() + "1.0,900,20.0,1.0,,,\r\n"
      << false;
  // Text without that header is left in place byte for byte.
  QTest::newRow("a file of the user's with that name stays") << QByteArray("my notes\r\n") << true;
  QTest::newRow("no file, nothing made") << QByteArray() << false;
}

// run.qmr itself is never created; SaveEngineBeside needs only its path to place the companion
// file.
void TstEngineBeside::saveWithoutEngineData() {
  QFETCH(QByteArray, before);
  QFETCH(bool, stays);
  QTemporaryDir folder;
  const QString data = folder.filePath(QStringLiteral("run.qmr"));
  const QString companion = EngineCompanionPath(data);
  if (!before.isEmpty()) QVERIFY(Write(companion, before));
  // An empty byte array means no engine data, and the save must still report success.
  QVERIFY(SaveEngineBeside(data, QByteArray()).ok());
  QCOMPARE(QFile::exists(companion), stays);
  if (stays) QCOMPARE(ReadAll(companion), before);

  // With engine data, the whole file is written.
  const QByteArray engine = EngineCompanionHeader() + "0.1,850,21.2,1.2,,,\r\n";
  // This save writes over whatever the first left, even the user's own file that the first save
  // kept.
  QVERIFY(SaveEngineBeside(data, engine).ok());
  QCOMPARE(ReadAll(companion), engine);
}

// Each format's row holds the engine column headers its output must contain; MSL adds a units line
// with an empty unit under Status.
void TstEngineBeside::exchangeColumnsRoundTrip_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<QByteArray>("header");
  QTest::newRow("CSV") << int(ExchangeFormat::Csv)
                       << QByteArray("Time (s),AFR,Status,RPM (rpm),Load (%),TPS (%)\r\n");
  QTest::newRow("MSL") << int(ExchangeFormat::Msl)
                       << QByteArray(
                              "Time\tAFR\tStatus\tRPM\tLoad\tTPS\r\ns\tAFR\t\trpm\t%\t%\r\n");
}

// Three readings with a full set of values, no values, and a missing load; the read back lines and
// EngineValues must match row for row, so an empty row and an empty cell both come back empty.
void TstEngineBeside::exchangeColumnsRoundTrip() {
  QFETCH(int, format);
  QFETCH(QByteArray, header);
  ExchangeRecording recording;
  recording.lines = {QStringLiteral(".1   14.7"), QStringLiteral(".2   12.1"),
                     QStringLiteral(".3   12.0")};
  // A row without engine values, and one with a channel missing.
  recording.engine = {Values(850, 21.2, 1.2), EngineValues{}, Values(3400, std::nullopt, 100)};
  const QByteArray bytes = ExchangeBytes(ExchangeFormat(format), recording);
  QVERIFY2(bytes.contains(header), bytes.constData());
  const std::optional<ExchangeRead> read = ReadExchangeFile(bytes);
  QVERIFY(read);
  QCOMPARE(ReadingLinesOfLog(read->log), recording.lines);
  QCOMPARE(read->engine, recording.engine);

  // Without engine values the columns are as they always were.
  recording.engine.clear();
  QVERIFY(!ExchangeBytes(ExchangeFormat(format), recording).contains("RPM"));
}

// rpm is shown with no decimals, load and throttle with one (100 as 100.0), and a missing channel
// as --.
void TstEngineBeside::panelText_data() {
  QTest::addColumn<EngineValues>("engine");
  QTest::addColumn<QString>("text");
  QTest::newRow("all three") << Values(3400, 95.3, 100) << "3400 rpm\nLoad 95.3 %  TPS 100.0 %";
  QTest::newRow("load missing") << Values(850, std::nullopt, 1.2)
                                << "850 rpm\nLoad -- %  TPS 1.2 %";
  QTest::newRow("none of the three: nothing shown") << EngineValues{} << "";
}

// EnginePanelText puts rpm on the first line and load and throttle on the second.
void TstEngineBeside::panelText() {
  QFETCH(EngineValues, engine);
  QFETCH(QString, text);
  QCOMPARE(EnginePanelText(engine), text);
}

QTEST_GUILESS_MAIN(TstEngineBeside)
#include "tst_engine_beside.moc"
