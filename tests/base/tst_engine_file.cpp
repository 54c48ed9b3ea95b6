// The engine values' companion file: written beside the reading lines, read
// back onto the same lines, and never onto another line's time.
#include <QTest>

#include "base/engine_file.h"

namespace {
// Sets only the Rpm, Load and Throttle channels; the others keep whatever a default EngineValues
// holds. An empty optional stands for "no value".
EngineValues Values(std::optional<double> rpm, std::optional<double> load = {},
                    std::optional<double> throttle = {}) {
  EngineValues engine;
  engine[EngineChannel::Rpm] = rpm;
  engine[EngineChannel::Load] = load;
  engine[EngineChannel::Throttle] = throttle;
  return engine;
}
}  // namespace

class TstEngineFile : public QObject {
  Q_OBJECT
 private slots:
  void writtenValuesComeBack();
  void valuesFindTheirOwnLines_data();
  void valuesFindTheirOwnLines();
  void rowsFarFromTheLastOneFindTheirLines();
  void companionPath_data();
  void companionPath();
};

void TstEngineFile::writtenValuesComeBack() {
  const QStringList lines{".1   14.70", ".2   14.71", ".3   .000 Error", "12.3   12.10"};
  // What the adapter gives: rpm in quarters, load and throttle in 255ths of 100 %.
  const QList<EngineValues> engine{Values(850, 21.6, 0), EngineValues{},
                                   Values(3450.25, 200 * 100 / 255.0), Values(6000, 100, 99.6)};
  const QByteArray bytes = EngineCompanionBytes(lines, engine);
  QCOMPARE(bytes, QByteArray("Time,RPM,Load,TPS,MAP,Speed,CLT\r\n"
                             ".1,850,21.6,0,,,\r\n"
                             ".3,3450.25,78.43,,,,\r\n"
                             "12.3,6000,100,99.6,,,\r\n"));
  // The result has one entry per line, and a line with no row gets an empty EngineValues.
  const QList<EngineValues> back = EngineValuesOf(bytes, lines);
  QCOMPARE(back.size(), lines.size());
  QCOMPARE(back[0], Values(850, 21.6, 0));
  QCOMPARE(back[1], EngineValues{});
  QCOMPARE(back[2], Values(3450.25, 78.43));  // not rounded to 3450 (was)
  QCOMPARE(back[3], Values(6000, 100, 99.6));
  // No values at all: no file.
  QVERIFY(EngineCompanionBytes(lines, {EngineValues{}, EngineValues{}}).isEmpty());
}

void TstEngineFile::valuesFindTheirOwnLines_data() {
  QTest::addColumn<QByteArray>("companion");
  QTest::addColumn<QList<double>>("rpmOfLines");  // -1: no value
  const QByteArray header = "Time,RPM,Load,TPS,MAP,Speed,CLT\r\n";
  // The lines: .1 .2 .3, then the logger's clock starting again at .1 .2.
  QTest::newRow("rows in order") << header + ".1,1000,,,,,\r\n.3,3000,,,,,\r\n"
                                 << QList<double>{1000, -1, 3000, -1, -1};
  QTest::newRow("a time that comes twice goes to the next line with it")
      << header + ".2,2000,,,,,\r\n.1,1100,,,,,\r\n"
      << QList<double>{-1, 2000, -1, 1100, -1};
  // 9.9 matches no line and is skipped, and the ".2" row after it is still placed.
  QTest::newRow("a row of no line's time is dropped")
      << header + "9.9,9999,,,,,\r\n.2,2000,,,,,\r\n"
      << QList<double>{-1, 2000, -1, -1, -1};
  // "abc", "nan" and "inf" each become a missing value, but the row still counts.
  QTest::newRow("not a number is missing, the rest stays")
      << header + ".1,abc,,,,,\r\n.2,nan,,,,,\r\n.3,inf,,,,,\r\n"
      << QList<double>{-1, -1, -1, -1, -1};
  // A row needs exactly seven fields. Those with four or nine are ignored.
  QTest::newRow("a short or long row is no row")
      << header + ".1,1000,,\r\n.2,2000,,,,,,,\r\n.3,3000,,,,,\r\n"
      << QList<double>{-1, -1, 3000, -1, -1};
  QTest::newRow("lone LF line ends and no last line end")
      << QByteArray("Time\n.1,1000,,,,,\n.2,2000,,,,,") << QList<double>{1000, 2000, -1, -1, -1};
  QTest::newRow("empty file") << QByteArray() << QList<double>{-1, -1, -1, -1, -1};
  QTest::newRow("rows of another recording further on are not taken back")
      << header + ".3,3000,,,,,\r\n.2,2000,,,,,\r\n"
      << QList<double>{-1, -1, 3000, -1, 2000};
}

// -1 in rpmOfLines stands for no value, compared through value_or(-1).
void TstEngineFile::valuesFindTheirOwnLines() {
  QFETCH(QByteArray, companion);
  QFETCH(QList<double>, rpmOfLines);
  const QStringList lines{".1   14.70", ".2   14.71", ".3   14.72", ".1   14.73", ".2   14.74"};
  const QList<EngineValues> values = EngineValuesOf(companion, lines);
  QCOMPARE(values.size(), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto rpm = values[i][EngineChannel::Rpm];
    QCOMPARE(rpm.value_or(-1), rpmOfLines[i]);
  }
}

void TstEngineFile::rowsFarFromTheLastOneFindTheirLines() {
  // 300 lines whose times run 0.0 .. 29.9 twice over (the logger's clock
  // started again): rows hundreds of lines apart, and a time that comes twice.
  QStringList lines;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 150; ++i)
      lines << QString::number(i / 10.0, 'f', 1) + QStringLiteral("   14.7");
  const QByteArray companion =
      "Time,RPM,Load,TPS,MAP,Speed,CLT\r\n"
      "0.2,1000,,,,,\r\n"   // line 2
      "12.0,2000,,,,,\r\n"  // line 120, far past the one before
      "0.5,3000,,,,,\r\n"   // line 155: the second 0.5, the first is behind
      "14.9,4000,,,,,\r\n"  // line 299
      "0.1,5000,,,,,\r\n";  // no line after 299: dropped
  const QList<EngineValues> values = EngineValuesOf(companion, lines);
  QList<qsizetype> withRpm;
  for (qsizetype i = 0; i < values.size(); ++i)
    if (values[i][EngineChannel::Rpm]) withRpm << i;
  QCOMPARE(withRpm, (QList<qsizetype>{2, 120, 155, 299}));
  QCOMPARE(values[155][EngineChannel::Rpm].value_or(-1), 3000.0);
  QCOMPARE(values[299][EngineChannel::Rpm].value_or(-1), 4000.0);
}

// ".engine.csv" is appended after a .qmr suffix or when there is no suffix. In the .txt row the
// suffix is replaced instead.
void TstEngineFile::companionPath_data() {
  QTest::addColumn<QString>("data");
  QTest::addColumn<QString>("companion");
  QTest::newRow("data file") << "/home/u/runs/pull 3.qmr"
                             << "/home/u/runs/pull 3.qmr.engine.csv";
  QTest::newRow("no suffix") << "/home/u/runs/pull"
                             << "/home/u/runs/pull.engine.csv";
  QTest::newRow("raw file") << "/opt/af/TCFiles/TempRAW.txt"
                            << "/opt/af/TCFiles/TempRAW.engine.csv";
}

void TstEngineFile::companionPath() {
  QFETCH(QString, data);
  QFETCH(QString, companion);
  QCOMPARE(EngineCompanionPath(data), companion);
}

QTEST_GUILESS_MAIN(TstEngineFile)
#include "tst_engine_file.moc"
