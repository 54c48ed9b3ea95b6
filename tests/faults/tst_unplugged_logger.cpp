// The logger pulled off the line in the middle of a recording. It waits for
// the logger: a plug that comes back resumes the recording with the gap in its
// times and nothing logged for it; a logger away for a minute ends the
// recording with one clear message. Either way every reading taken is still in
// the list, the log and the raw file, line for line.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "acquisition/reconnect.h"
#include "base/numeric.h"
#include "base/reading_line.h"
#include "sim/logger_sim.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

namespace {
struct Unplugged {
  WindowFixture fx;
  LoggerSimulator sim;
  MainWindow* w = nullptr;
  QStringList rowsBefore;

  // Records from a simulator that pulls its plug after 1.5 s (and plugs in
  // again `replugSeconds` later when above 0) until the window waits for it.
  // The passes are run by hand, a tenth of a second apart on the manual clock.
  bool RecordUntilLost(int model, double replugSeconds) {
    w = &fx.Start();
    AppState& st = w->state();
    st.loggerModel = static_cast<qint16>(model);
    st.recordToFile = 1;
    st.comPorts[0] = 1;
    st.stripChartSeconds = 15;
    LoggerSimulator::Options options;
    options.model = model;
    options.warmupSeconds = 0;
    options.framesPerSecond = 12;
    options.unplugAfterSeconds = 1.5;
    options.replugAfterSeconds = replugSeconds;
    // Port 1 is bound to the adapter's stable name, which the simulator makes
    // and takes away with its device as the system does for a USB adapter.
    options.linkPath = fx.Path(QStringLiteral("by-id/usb-Maker_Logger_0042-if00-port0"));
    if (!QDir().mkpath(fx.Path(QStringLiteral("ports"))) ||
        !QFile::link(options.linkPath, fx.Path(QStringLiteral("ports/com1"))))
      return false;
    if (!sim.Start(options)) return false;
    w->Command1_Click(0);
    w->Timer1->stop();
    for (int passes = 0; passes < 200 && !w->recorder().WaitingForLogger(); ++passes) Pass();
    rowsBefore = Rows(w->List1);
    return w->recorder().WaitingForLogger();
  }
  void Pass(double seconds = 0.1) {
    fx.clock.Advance(seconds);
    w->Timer1_Timer();
  }
  QString LostStatus() const {
    return QStringLiteral("Logger lost at %1, waiting for it")
        .arg(Reconnect::TimeOfDayText(fx.clock.wholeSeconds));
  }
};

void CheckReadings(const QStringList& rows, const QString& pattern) {
  const QRegularExpression reading(pattern);
  for (const QString& row : rows) {
    const QStringList parts = row.split(QStringLiteral("   "));
    QCOMPARE(parts.size(), 2);
    QVERIFY2(reading.match(parts[1]).hasMatch(), qPrintable(row));
  }
}
}  // namespace

class TstUnpluggedLogger : public QObject {
  Q_OBJECT
 private slots:
  void replugResumesWithTheGapInTheTimes_data();
  void replugResumesWithTheGapInTheTimes();
  void aMinuteWithoutTheLoggerEndsTheRecording_data();
  void aMinuteWithoutTheLoggerEndsTheRecording();
};

namespace {
void ModelRows() {
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("logLineEnd");
  QTest::addColumn<QString>("readingPattern");
  QTest::newRow("RQ-G7 pulled after 1.5 s") << int(kLoggerRQG7) << "\r\n"
                                            << "^\\d{2}\\.\\d{1,2}$";
  QTest::newRow("RQ-M9 pulled after 1.5 s") << int(kLoggerRQM9) << "\r"
                                            << "^\\d{2}\\.\\d{2}$";
}
}  // namespace

void TstUnpluggedLogger::replugResumesWithTheGapInTheTimes_data() { ModelRows(); }

void TstUnpluggedLogger::replugResumesWithTheGapInTheTimes() {
  QFETCH(int, model);
  QFETCH(QString, logLineEnd);
  QFETCH(QString, readingPattern);
  Unplugged u;
  QVERIFY2(u.RecordUntilLost(model, 1.0), qPrintable(u.sim.ErrorText()));
  MainWindow& w = *u.w;
  const Recorder& rs = w.recorder();
  QCOMPARE(w.Label7->text(), u.LostStatus());
  QCOMPARE(rs.StopFlag(), qint16(0));
  const qsizetype before = u.rowsBefore.size();
  QVERIFY2(before >= 3 && before <= 25, qPrintable(u.rowsBefore.join(u'|')));

  // The passes of the gap log nothing; the program's clock runs on meanwhile.
  for (int i = 0; i < 5; ++i) u.Pass();
  QCOMPARE(Rows(w.List1), u.rowsBefore);
  u.fx.clock.Advance(4.5);
  u.fx.clock.wholeSeconds += 5;
  QTRY_VERIFY_WITH_TIMEOUT(!w.recorder().WaitingForLogger(), 20000);
  QCOMPARE(
      w.Label7->text(),
      QStringLiteral("Logger back at %1").arg(Reconnect::TimeOfDayText(u.fx.clock.wholeSeconds)));
  QCOMPARE(rs.StopFlag(), qint16(0));

  for (int i = 0; i < 10; ++i) u.Pass();
  const QStringList rows = Rows(w.List1);
  QCOMPARE(rows.size(), before + 10);
  QCOMPARE(rows.mid(0, before), u.rowsBefore);
  // Before the gap a tenth apart from 0.1; the pass that met the lost line,
  // the five of the gap and 4.5 s more make the jump; then a tenth apart again.
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const double seconds = i < before ? (i + 1) / 10.0 : (i + 7) / 10.0 + 4.5;
    QCOMPARE(rows[i].section(QStringLiteral("   "), 0, 0), ElapsedTimeText(seconds));
  }
  CheckReadings(rows, readingPattern);
  QCOMPARE(u.fx.prompts.Log().size(), 0);

  QCOMPARE(LinesEndedBy(w.Text1->Text(), logLineEnd), rows);
  QFile raw(u.fx.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QCOMPARE(LinesEndedBy(QString::fromLatin1(raw.readAll()), QStringLiteral("\r\n")), rows);
}

void TstUnpluggedLogger::aMinuteWithoutTheLoggerEndsTheRecording_data() { ModelRows(); }

void TstUnpluggedLogger::aMinuteWithoutTheLoggerEndsTheRecording() {
  QFETCH(int, model);
  QFETCH(QString, logLineEnd);
  QFETCH(QString, readingPattern);
  Unplugged u;
  QVERIFY2(u.RecordUntilLost(model, 0), qPrintable(u.sim.ErrorText()));
  MainWindow& w = *u.w;
  const Recorder& rs = w.recorder();
  AppState& st = w.state();
  QCOMPARE(w.Label7->text(), u.LostStatus());
  QCOMPARE(u.fx.prompts.Log().size(), 0);

  // A minute on the program's clock; the next retry finds the device still gone.
  u.fx.prompts.Answer(PromptAnswer::Ok);
  u.fx.clock.Advance(Reconnect::kPatienceSeconds + 1);
  QTRY_COMPARE_WITH_TIMEOUT(rs.StopFlag(), qint16(1), 20000);
  QVERIFY(!w.recorder().WaitingForLogger());

  // One clear message, naming the port and what to do.
  QCOMPARE(u.fx.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& box = u.fx.prompts.Log().constFirst();
  QVERIFY2(box.text.startsWith(QStringLiteral("The connection to the logger on Com Port 1 (")),
           qPrintable(box.text));
  QVERIFY2(box.text.contains(QStringLiteral("The recording has been stopped; the readings "
                                            "recorded so far are kept.")),
           qPrintable(box.text));
  QCOMPARE(box.icon, PromptIcon::Warning);
  QCOMPARE(w.Label7->text(), QString());

  // Later ticks find the loop idle and log nothing.
  const QStringList rows = Rows(w.List1);
  QCOMPARE(rows, u.rowsBefore);
  for (int i = 0; i < 5; ++i) u.Pass();
  QCOMPARE(Rows(w.List1), rows);
  QCOMPARE(w.Label1[3]->text(), st.startHint);
  QCOMPARE(u.fx.prompts.Log().size(), 1);

  // The readings of about 1.5 s, a tenth apart, and no empty line for the
  // loss. Each pass waits for a whole frame, so a busy machine fits fewer
  // passes into the simulator's 1.5 s.
  QVERIFY2(rows.size() >= 3 && rows.size() <= 25, qPrintable(rows.join(u'|')));
  for (qsizetype i = 0; i < rows.size(); ++i)
    QCOMPARE(rows[i].section(QStringLiteral("   "), 0, 0), ElapsedTimeText((i + 1) / 10.0));
  CheckReadings(rows, readingPattern);

  QCOMPARE(LinesEndedBy(w.Text1->Text(), logLineEnd), rows);
  QFile raw(u.fx.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QVERIFY(raw.open(QIODevice::ReadOnly));
  QCOMPARE(LinesEndedBy(QString::fromLatin1(raw.readAll()), QStringLiteral("\r\n")), rows);
}

QTEST_MAIN(TstUnpluggedLogger)
#include "tst_unplugged_logger.moc"
