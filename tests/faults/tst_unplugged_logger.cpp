// The logger pulled off the line in the middle of a recording: the user is
// told once, the recording stops, and every reading taken before the plug
// came out is still in the list, the log and the raw file, line for line.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "acquisition/reading_line.h"
#include "app/numeric.h"
#include "sim/logger_sim.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

class TstUnpluggedLogger : public QObject {
  Q_OBJECT
 private slots:
  void unplugMidRecordingKeepsEveryLine_data();
  void unplugMidRecordingKeepsEveryLine();
};

void TstUnpluggedLogger::unplugMidRecordingKeepsEveryLine_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("logLineEnd");
  QTest::addColumn<QString>("readingPattern");
  QTest::newRow("RQ-G7 pulled after 1.5 s") << int(kLoggerRQG7) << "\r\n"
                                            << "^\\d{2}\\.\\d{1,2}$";
  QTest::newRow("RQ-M9 pulled after 1.5 s") << int(kLoggerRQM9) << "\r"
                                            << "^\\d{2}\\.\\d{2}$";
}

void TstUnpluggedLogger::unplugMidRecordingKeepsEveryLine() {
  QFETCH(int, model);
  QFETCH(QString, logLineEnd);
  QFETCH(QString, readingPattern);

  WindowFixture fx;
  MainWindow& w = fx.Start();
  AppState& st = w.state();
  RecordingState& rs = w.recording();
  st.loggerModel = static_cast<qint16>(model);
  st.recordToFile = 1;
  st.comPorts[0] = 1;
  st.stripChartSeconds = 15;

  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = model;
  options.warmupSeconds = 0;
  options.framesPerSecond = 12;
  options.unplugAfterSeconds = 1.5;
  options.linkPath = fx.Path(QStringLiteral("ports/com1"));
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));

  // Start as F1 does; the passes are then run back to back by hand, a tenth
  // of a second apart on the manual clock, until the lost line ends them.
  w.Command1_Click(0);
  w.Timer1->stop();
  QCOMPARE(rs.stopFlag, qint16(0));
  fx.prompts.Answer(PromptAnswer::Ok);
  int passes = 0;
  while (rs.stopFlag == 0 && passes < 200) {
    fx.clock.Advance(0.1);
    w.Timer1_Timer();
    ++passes;
  }
  QCOMPARE(rs.stopFlag, qint16(1));
  QVERIFY(!sim.IsRunning());

  // One clear message, naming the port and what to do.
  QCOMPARE(fx.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& box = fx.prompts.Log().constFirst();
  QVERIFY2(box.text.startsWith(QStringLiteral("The connection to the logger on Com Port 1 (")),
           qPrintable(box.text));
  QVERIFY2(box.text.contains(QStringLiteral("The recording has been stopped; the readings "
                                            "recorded so far are kept.")),
           qPrintable(box.text));
  QCOMPARE(box.icon, PromptIcon::Warning);

  // Later ticks find the loop idle and log nothing.
  const QStringList rows = Rows(w.List1);
  for (int i = 0; i < 5; ++i) {
    fx.clock.Advance(0.1);
    w.Timer1_Timer();
  }
  QCOMPARE(Rows(w.List1), rows);
  QCOMPARE(w.Label1[3]->text(), st.startHint);
  QCOMPARE(fx.prompts.Log().size(), 1);

  // About 1.5 s of readings: every pass before the unplug logged one, with
  // its time a tenth after the one before; the pass that met the lost line
  // completes with an empty reading, as a pass that gets no frame does.
  QVERIFY2(rows.size() >= 8 && rows.size() <= 25, qPrintable(rows.join(u'|')));
  const QRegularExpression reading(readingPattern);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QStringList parts = rows[i].split(QStringLiteral("   "));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0], ElapsedTimeText((i + 1) / 10.0));
    if (i + 1 < rows.size())
      QVERIFY2(reading.match(parts[1]).hasMatch(), qPrintable(rows[i]));
    else
      QCOMPARE(parts[1], QString());
  }

  // The same lines in the log and, already on disk before any Stop, in the raw file.
  QCOMPARE(LinesEndedBy(w.Text1->Text(), logLineEnd), rows);
  QFile raw(fx.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QCOMPARE(LinesEndedBy(QString::fromLatin1(raw.readAll()), QStringLiteral("\r\n")), rows);
}

QTEST_MAIN(TstUnpluggedLogger)
#include "tst_unplugged_logger.moc"
