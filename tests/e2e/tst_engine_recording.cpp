// The real program recording the mixture from the simulated logger and the
// engine from the simulated OBD-II adapter (afsim --obd: two pseudo-terminals
// over one engine that idles, pulls at full throttle and lifts off), with
// --record and no display; then the window opening, replotting and saving
// what it recorded, and --export msl carrying the engine channels.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "base/engine_file.h"
#include "base/reading_line.h"
#include "base/reading_log.h"
#include "display/engine_panel.h"
#include "files/data_file.h"
#include "files/engine_beside.h"
#include "files/exchange_file.h"
#include "tests/support/window_fixture.h"

namespace {

// The simulator's engine idles until 8 s into its cycle and pulls at full
// throttle from there; started 3 s in, a recording's first few seconds are
// idle and the rest a pull.
constexpr double kStartAtSeconds = 3;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` holds or `seconds` have passed.
template <typename Condition>
bool WaitFor(Condition done, int seconds) {
  QDeadlineTimer deadline(seconds * 1000);
  while (!done() && !deadline.hasExpired()) QTest::qWait(50);
  return done();
}

struct Rig {
  Rig() {
    program = Path(QStringLiteral("AFDataLogger"));
    copied = QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"), program);
    QDir(folder.path()).mkpath(QStringLiteral("ports"));
    // Port 1, raw file on; the RQ-G7 is chosen on the command line.
    copied = copied && QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                                   Path(QStringLiteral("AFConfig.qmr")));
  }
  ~Rig() {
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(5000);
    }
  }
  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }

  // The logger on ports/com1 and the adapter on ports/com2.
  bool StartSimulator(const QStringList& extra = {}) {
    sim.start(
        QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"),
        QStringList{QStringLiteral("--model"), QStringLiteral("RQ-G7"), QStringLiteral("--link"),
                    Path(QStringLiteral("ports/com1")), QStringLiteral("--obd"),
                    QStringLiteral("--obd-link"), Path(QStringLiteral("ports/com2")),
                    QStringLiteral("--start-at"), QString::number(kStartAtSeconds),
                    QStringLiteral("--duration"), QStringLiteral("120")} +
            extra);
    if (!sim.waitForStarted()) return false;
    return WaitFor([&] { return sim.peek(4096).count('\n') >= 2; }, 10);
  }

  void Run(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
  }

  // Records for `seconds` with the engine port given, saving to run.qmr.
  int Record(double seconds, const QString& enginePort, QByteArray* errors = nullptr) {
    QProcess recording;
    Run(recording,
        {QStringLiteral("--record"), QStringLiteral("--model"), QStringLiteral("RQ-G7"),
         QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--engine-port"),
         enginePort, QStringLiteral("--save"), Path(QStringLiteral("run.qmr"))});
    if (!WaitFor([&] { return recording.state() == QProcess::NotRunning; }, int(seconds) + 60))
      return -1;
    if (errors) *errors = recording.readAllStandardError();
    return recording.exitCode();
  }

  QTemporaryDir folder;
  QString program;
  bool copied = false;
  QProcess sim;
};

// The reading lines of a saved data file.
QStringList SavedLines(const QByteArray& bytes) {
  const DataFileRead read = ReadDataFile(bytes);
  return read.ok() ? ReadingLinesOfLog(read.log) : QStringList();
}

// What a recording without an adapter saves from the raw file's lines: an
// RQ-G7 on gasoline without comments.
QByteArray DataFileOfRaw(const QByteArray& raw) {
  DataFileContent content;
  content.loggerModel = 0;
  content.channelCount = 1;
  content.fuelType = 0;
  content.log = QString::fromLatin1(raw);
  return DataFileBytes(content);
}

double Reading(const QString& line) { return ParseReplotLine(line).readingText.toDouble(); }
double Time(const QString& line) { return ParseReplotLine(line).time; }

}  // namespace

class TstEngineRecording : public QObject {
  Q_OBJECT
 private slots:
  void idleAndPullRowsHaveTheirEngineValues();
  void adapterUnpluggedLeavesAGapInTheEngineOnly();
  void adapterMissingOrItsFileUnwritable_data();
  void adapterMissingOrItsFileUnwritable();
  void killedRecordingComesBackWithItsEngineData();
  void windowRecordsShowsAndSavesTheEngine();
  void engineFileFailingMidRecordingHoldsNoPassBack();
  void recordingWithoutAdapterLeavesNoEngineFileOfAnEarlierOne();
};

void TstEngineRecording::idleAndPullRowsHaveTheirEngineValues() {
  Rig rig;
  QVERIFY(rig.copied);
  QVERIFY(rig.StartSimulator());
  QCOMPARE(rig.Record(10, QStringLiteral("2")), 0);

  const QByteArray dataBytes = ReadAll(rig.Path(QStringLiteral("run.qmr")));
  const QStringList lines = SavedLines(dataBytes);
  QVERIFY2(lines.size() > 40, qPrintable(lines.join(u'|')));
  // The raw file holds the reading lines alone, and the data file exactly
  // what a recording without an adapter makes of them.
  const QByteArray raw = ReadAll(rig.Path(QStringLiteral("TCFiles/TempRAW.txt")));
  QCOMPARE(QString::fromLatin1(raw), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  QCOMPARE(dataBytes, DataFileOfRaw(raw));

  const QByteArray companion = ReadAll(rig.Path(QStringLiteral("run.qmr.engine.csv")));
  QVERIFY(companion.startsWith(EngineCompanionHeader()));
  QCOMPARE(ReadAll(rig.Path(QStringLiteral("TCFiles/TempRAW.engine.csv"))), companion);
  const QList<EngineValues> engine = EngineValuesOf(companion, lines);
  double tipIn = 1e9;
  for (qsizetype i = 0; i < lines.size() && tipIn > 1e8; ++i)
    if (engine[i][EngineChannel::Throttle].value_or(0) > 50) tipIn = Time(lines[i]);
  int idle = 0, pull = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const std::optional<double> rpm = engine[i][EngineChannel::Rpm];
    const std::optional<double> tps = engine[i][EngineChannel::Throttle];
    if (!rpm || !tps) continue;
    const double t = Time(lines[i]);
    // A reading and the engine's values come from one moment: at idle a
    // closed throttle and a stoichiometric mixture, in the pull wide open
    // and rich. Around the tip-in a row may hold either.
    if (t < tipIn - 0.5) {
      QVERIFY2(*rpm < 1000 && *tps < 5, qPrintable(lines[i]));
      QVERIFY2(Reading(lines[i]) > 14, qPrintable(lines[i]));
      ++idle;
    } else if (t > tipIn + 1) {
      QVERIFY2(*rpm > 1500 && *tps > 90, qPrintable(lines[i]));
      QVERIFY2(Reading(lines[i]) < 13.5, qPrintable(lines[i]));
      ++pull;
    }
  }
  QVERIFY2(idle >= 3 && pull >= 10, qPrintable(QStringLiteral("%1 %2").arg(idle).arg(pull)));

  // The MSL export carries the channels with their units, and reads back.
  QProcess exporter;
  rig.Run(exporter,
          {QStringLiteral("--export"), QStringLiteral("msl"), rig.Path(QStringLiteral("run.qmr")),
           QStringLiteral("--output"), rig.Path(QStringLiteral("run.msl"))});
  QVERIFY(WaitFor([&] { return exporter.state() == QProcess::NotRunning; }, 60));
  QCOMPARE(exporter.exitCode(), 0);
  const QByteArray msl = ReadAll(rig.Path(QStringLiteral("run.msl")));
  QVERIFY(msl.contains("Time\tAFR\tStatus\tRPM\tLoad\tTPS\tMAP\tSpeed\tCLT\r\n"));
  QVERIFY(msl.contains("s\tAFR\t\trpm\t%\t%\tkPa\tkm/h\tC\r\n"));
  const std::optional<ExchangeRead> back = ReadExchangeFile(msl);
  QVERIFY(back);
  QCOMPARE(ReadingLinesOfLog(back->log), lines);
  QCOMPARE(back->engine, engine);

  // The window opens the data file with its engine data, shows them under
  // the review cursor, keeps them through a replot and saves them with it.
  WindowFixture f;
  MainWindow& w = f.Start();
  w.OpenDataFile(rig.Path(QStringLiteral("run.qmr")));
  QCOMPARE(w.List1->Log().Count(), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) QCOMPARE(w.List1->Log().Engine(i), engine[i]);
  auto* panel = w.findChild<EnginePanel*>(QStringLiteral("EnginePanel"));
  QVERIFY(panel);
  w.List1->setCurrentRow(int(lines.size() - 1));
  QCOMPARE(panel->text(), EnginePanelText(engine.constLast()));
  QVERIFY(panel->text().contains(QStringLiteral(" rpm")));
  w.AnalyzeData();
  for (qsizetype i = 0; i < lines.size(); ++i) QCOMPARE(w.List1->Log().Engine(i), engine[i]);
  const QString copy = f.Path(QStringLiteral("copy.qmr"));
  f.prompts.ChooseFile(copy);
  w.SaveAs();
  QCOMPARE(SavedLines(ReadAll(copy)), lines);
  QCOMPARE(EngineValuesOf(ReadAll(copy + QStringLiteral(".engine.csv")), lines), engine);

  // Opened, the export brings them back as well.
  w.OpenDataFile(rig.Path(QStringLiteral("run.msl")));
  QCOMPARE(w.List1->Log().Count(), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) QCOMPARE(w.List1->Log().Engine(i), engine[i]);
}

void TstEngineRecording::adapterUnpluggedLeavesAGapInTheEngineOnly() {
  Rig rig;
  QVERIFY(rig.copied);
  // Pulled 5 s into the simulator's run, back on the same link 4 s later.
  QVERIFY(rig.StartSimulator({QStringLiteral("--obd-unplug-after"), QStringLiteral("5"),
                              QStringLiteral("--obd-replug-after"), QStringLiteral("4")}));
  QCOMPARE(rig.Record(16, QStringLiteral("2")), 0);
  const QStringList lines = SavedLines(ReadAll(rig.Path(QStringLiteral("run.qmr"))));
  QVERIFY(lines.size() > 80);
  // The mixture's readings go on through the gap without a pause.
  for (qsizetype i = 1; i < lines.size(); ++i)
    QVERIFY2(Time(lines[i]) - Time(lines[i - 1]) < 0.5, qPrintable(lines[i]));
  const QList<EngineValues> engine =
      EngineValuesOf(ReadAll(rig.Path(QStringLiteral("run.qmr.engine.csv"))), lines);
  // Engine values before the pull, none for a stretch, values again after.
  qsizetype firstWith = -1, gapFrom = -1, gapTo = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const bool has = !engine[i].IsEmpty();
    if (has && firstWith < 0) firstWith = i;
    if (!has && firstWith >= 0 && gapFrom < 0) gapFrom = i;
    if (has && gapFrom >= 0 && gapTo < 0) gapTo = i;
  }
  QVERIFY2(firstWith >= 0 && gapFrom > firstWith && gapTo > gapFrom,
           qPrintable(QStringLiteral("%1 %2 %3").arg(firstWith).arg(gapFrom).arg(gapTo)));
  QVERIFY2(Time(lines[gapTo]) - Time(lines[gapFrom]) > 2,
           qPrintable(lines[gapFrom] + u'|' + lines[gapTo]));
}

void TstEngineRecording::adapterMissingOrItsFileUnwritable_data() {
  QTest::addColumn<QString>("enginePort");
  QTest::addColumn<bool>("fullDisk");
  QTest::addColumn<QByteArray>("told");
  QTest::addColumn<bool>("saved");
  QTest::newRow("no device at the adapter's path")
      << QStringLiteral("/dev/no-such-adapter") << false
      << QByteArray("Engine data: no OBD-II adapter answers on /dev/no-such-adapter") << false;
  QTest::newRow("a pipe where the adapter should be")
      << QStringLiteral("pipe") << false << QByteArray("Engine data: no OBD-II adapter answers on")
      << false;
  QTest::newRow("the engine file on a full disk")
      << QStringLiteral("2") << true << QByteArray("The engine data file could not be written")
      << true;
}

void TstEngineRecording::adapterMissingOrItsFileUnwritable() {
  QFETCH(QString, enginePort);
  QFETCH(bool, fullDisk);
  QFETCH(QByteArray, told);
  QFETCH(bool, saved);
  Rig rig;
  QVERIFY(rig.copied);
  QVERIFY(rig.StartSimulator());
  if (enginePort == QStringLiteral("pipe")) {
    enginePort = rig.Path(QStringLiteral("adapter"));
    QCOMPARE(::mkfifo(QFile::encodeName(enginePort).constData(), 0600), 0);
  }
  if (fullDisk) {
    QDir(rig.folder.path()).mkpath(QStringLiteral("TCFiles"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), rig.Path("TCFiles/TempRAW.engine.csv")));
  }
  QByteArray errors;
  QCOMPARE(rig.Record(5, enginePort, &errors), 0);
  if (!told.isEmpty()) QVERIFY2(errors.contains(told), errors.constData());
  // The mixture's recording is whole either way.
  const QStringList lines = SavedLines(ReadAll(rig.Path(QStringLiteral("run.qmr"))));
  QVERIFY(lines.size() > 20);
  QCOMPARE(ReadingLinesOfLog(QString::fromLatin1(ReadAll(rig.Path("TCFiles/TempRAW.txt")))), lines);
  // What the engine file lost, the saved file's companion still has.
  const QByteArray companion = ReadAll(rig.Path(QStringLiteral("run.qmr.engine.csv")));
  QCOMPARE(!companion.isEmpty(), saved);
  if (saved) {
    const QList<EngineValues> engine = EngineValuesOf(companion, lines);
    QVERIFY(std::count_if(engine.begin(), engine.end(),
                          [](const EngineValues& v) { return !v.IsEmpty(); }) > 10);
  }
}

void TstEngineRecording::killedRecordingComesBackWithItsEngineData() {
  Rig rig;
  QVERIFY(rig.copied);
  QVERIFY(rig.StartSimulator());
  QProcess recording;
  rig.Run(recording,
          {QStringLiteral("--record"), QStringLiteral("--engine-port"), QStringLiteral("2")});
  // Killed once the engine file has some rows.
  QVERIFY(WaitFor([&] { return ReadAll(rig.Path("TCFiles/TempRAW.engine.csv")).count('\n') > 15; },
                  60));
  ::kill(pid_t(recording.processId()), SIGKILL);
  QVERIFY(WaitFor([&] { return recording.state() == QProcess::NotRunning; }, 30));
  const QByteArray rawEngine = ReadAll(rig.Path(QStringLiteral("TCFiles/TempRAW.engine.csv")));
  const QStringList rawLines =
      ReadingLinesOfLog(QString::fromLatin1(ReadAll(rig.Path("TCFiles/TempRAW.txt"))));

  QProcess recover;
  rig.Run(recover, {QStringLiteral("--recover"), QStringLiteral("--save"),
                    rig.Path(QStringLiteral("back.qmr"))});
  QVERIFY(WaitFor([&] { return recover.state() == QProcess::NotRunning; }, 60));
  QCOMPARE(recover.exitCode(), 0);
  const QStringList lines = SavedLines(ReadAll(rig.Path(QStringLiteral("back.qmr"))));
  QCOMPARE(lines, rawLines);
  const QList<EngineValues> engine =
      EngineValuesOf(ReadAll(rig.Path(QStringLiteral("back.qmr.engine.csv"))), lines);
  QCOMPARE(engine, EngineValuesOf(rawEngine, rawLines));
  QVERIFY(std::count_if(engine.begin(), engine.end(),
                        [](const EngineValues& v) { return !v.IsEmpty(); }) > 10);
  // The engine file went aside with the raw file it belongs to.
  QVERIFY(!QFile::exists(rig.Path(QStringLiteral("TCFiles/TempRAW.engine.csv"))));
}

void TstEngineRecording::windowRecordsShowsAndSavesTheEngine() {
  WindowFixture f;
  QProcess sim;
  sim.start(
      QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"),
      {QStringLiteral("--link"), f.Path(QStringLiteral("ports/com1")), QStringLiteral("--obd"),
       QStringLiteral("--obd-link"), f.Path(QStringLiteral("ports/com2")),
       QStringLiteral("--start-at"), QString::number(kStartAtSeconds), QStringLiteral("--duration"),
       QStringLiteral("120")});
  QVERIFY(sim.waitForStarted());
  QVERIFY(WaitFor([&] { return sim.peek(4096).count('\n') >= 2; }, 10));
  MainWindow& w = f.Start(400);
  w.state().loggerModel = kLoggerRQG7;
  w.state().recordToFile = 1;
  w.state().comPorts[0] = 1;
  w.recorder().SetEngineSource(EngineSource{QString(), 2});

  w.Command1_Click(0);
  w.Timer1->stop();
  // The passes by hand, a tenth of a second of the window's clock each, while
  // the adapter answers in real time on its own.
  QDeadlineTimer deadline(12000);
  while (!deadline.hasExpired()) {
    f.clock.Advance(0.1);
    w.Timer1_Timer();
    QTest::qWait(100);
  }
  f.prompts.Answer(PromptAnswer::No);  // no look at the raw file
  w.Command1_Click(1);
  sim.kill();
  sim.waitForFinished(5000);

  const ReadingLog& log = w.List1->Log();
  QVERIFY(log.HasEngine());
  qsizetype tipIn = -1;
  for (qsizetype i = 0; i < log.Count() && tipIn < 0; ++i)
    if (log.Engine(i)[EngineChannel::Throttle].value_or(0) > 50) tipIn = i;
  QVERIFY2(tipIn > 0, qPrintable(log.Text()));
  int idle = 0, pull = 0;
  for (qsizetype i = 0; i < log.Count(); ++i) {
    const EngineValues engine = log.Engine(i);
    if (engine.IsEmpty()) continue;
    const double rpm = engine[EngineChannel::Rpm].value_or(-1);
    const double tps = engine[EngineChannel::Throttle].value_or(-1);
    const QString& line = log.Row(i)->text();
    if (i < tipIn - 5) {
      QVERIFY2(rpm > 0 && rpm < 1000 && tps >= 0 && tps < 5 && Reading(line) > 14,
               qPrintable(line));
      ++idle;
    } else if (i > tipIn + 10) {
      QVERIFY2(rpm > 1500 && tps > 90 && Reading(line) < 13.5, qPrintable(line));
      ++pull;
    }
  }
  QVERIFY2(idle >= 3 && pull >= 10, qPrintable(QStringLiteral("%1 %2").arg(idle).arg(pull)));
  auto* panel = w.findChild<EnginePanel*>(QStringLiteral("EnginePanel"));
  QVERIFY(panel);
  QCOMPARE(panel->text(), EnginePanelText(log.Engine(log.Count() - 1)));

  // The engine file beside the raw file holds what the window holds, and
  // Save As puts the same beside the data file.
  const QByteArray companion = EngineBytesOfLog(log);
  QCOMPARE(ReadAll(w.recorder().EnginePath()), companion);
  const QString saved = f.Path(QStringLiteral("AFFiles/pull.qmr"));
  f.prompts.ChooseFile(saved);
  w.SaveAs();
  QCOMPARE(ReadAll(saved + QStringLiteral(".engine.csv")), companion);
  QCOMPARE(w.state().dataChanged, qint16(0));
}

void TstEngineRecording::engineFileFailingMidRecordingHoldsNoPassBack() {
  WindowFixture f;
  QProcess sim;
  sim.start(
      QStringLiteral(AFLOG_BINARY_DIR "/sim/afsim"),
      {QStringLiteral("--link"), f.Path(QStringLiteral("ports/com1")), QStringLiteral("--obd"),
       QStringLiteral("--obd-link"), f.Path(QStringLiteral("ports/com2")),
       QStringLiteral("--duration"), QStringLiteral("120")});
  QVERIFY(sim.waitForStarted());
  QVERIFY(WaitFor([&] { return sim.peek(4096).count('\n') >= 2; }, 10));
  MainWindow& w = f.Start(400);
  w.state().loggerModel = kLoggerRQG7;
  w.state().recordToFile = 1;
  w.state().comPorts[0] = 1;
  w.recorder().SetEngineSource(EngineSource{QString(), 2});

  bool boxInsideAPass = true;
  qsizetype rowsAtTheBox = -1;
  f.prompts.Answer(PromptAnswer::Ok);
  f.prompts.During([&] {
    boxInsideAPass = w.recorder().PassRunning();
    rowsAtTheBox = w.List1->Log().Count();
  });
  w.Command1_Click(0);
  w.Timer1->stop();
  const ReadingLog& log = w.List1->Log();
  auto pass = [&] {
    f.clock.Advance(0.1);
    w.Timer1_Timer();
    QTest::qWait(100);
  };
  // Engine rows are twice as long as reading lines: the engine file soon
  // outgrows the raw file by enough to stop the one and not the other.
  const auto sizeOf = [](const QString& path) { return QFileInfo(path).size(); };
  QDeadlineTimer engineComes(60000);
  while (!engineComes.hasExpired() &&
         sizeOf(w.recorder().EnginePath()) < sizeOf(w.recorder().RawPath()) + 1500)
    pass();
  QVERIFY2(log.HasEngine(), qPrintable(log.Text()));
  // The engine file may grow no more: a limit on the size of the files this
  // process writes, just above the engine file's, which the shorter raw file
  // stays well below (its rows are half as long).
  struct SizeLimit {
    rlimit before{};
    bool set = false;
    ~SizeLimit() {
      if (set) ::setrlimit(RLIMIT_FSIZE, &before);
    }
  } limit;
  ::signal(SIGXFSZ, SIG_IGN);
  QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit.before) == 0);
  rlimit small = limit.before;
  small.rlim_cur = rlim_t(sizeOf(w.recorder().EnginePath()) + 64);
  QVERIFY(sizeOf(w.recorder().RawPath()) + 1024 < qint64(small.rlim_cur));
  QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
  limit.set = true;
  QDeadlineTimer told(20000);
  while (!told.hasExpired() && rowsAtTheBox < 0) pass();
  QVERIFY2(rowsAtTheBox >= 0, qPrintable(f.prompts.Texts().join(u'|')));
  QVERIFY(f.prompts.Texts().last().startsWith(
      QStringLiteral("The engine data file could not be written")));
  QVERIFY(!boxInsideAPass);
  // The recording went on: rows after the box, and the raw file has them all.
  for (int i = 0; i < 20; ++i) pass();
  ::setrlimit(RLIMIT_FSIZE, &limit.before);
  limit.set = false;
  QVERIFY2(log.Count() >= rowsAtTheBox + 10,
           qPrintable(QStringLiteral("%1 -> %2").arg(rowsAtTheBox).arg(log.Count())));
  f.prompts.Answer(PromptAnswer::No);  // no look at the raw file
  w.Command1_Click(1);
  sim.kill();
  sim.waitForFinished(5000);
  QCOMPARE(ReadingLinesOfLog(QString::fromLatin1(ReadAll(w.recorder().RawPath()))),
           ReadingLinesOfLog(log.Text()));
}

void TstEngineRecording::recordingWithoutAdapterLeavesNoEngineFileOfAnEarlierOne() {
  Rig rig;
  QVERIFY(rig.copied);
  QVERIFY(rig.StartSimulator());
  QCOMPARE(rig.Record(5, QStringLiteral("2")), 0);
  QVERIFY(QFile::exists(rig.Path(QStringLiteral("run.qmr.engine.csv"))));
  QVERIFY(QFile::exists(rig.Path(QStringLiteral("TCFiles/TempRAW.engine.csv"))));
  // The same names again without an adapter: the engine data of the first
  // recording would be paired with this one's times.
  QCOMPARE(rig.Record(3, QStringLiteral("None")), 0);
  QVERIFY(SavedLines(ReadAll(rig.Path(QStringLiteral("run.qmr")))).size() > 10);
  QVERIFY(!QFile::exists(rig.Path(QStringLiteral("run.qmr.engine.csv"))));
  QVERIFY(!QFile::exists(rig.Path(QStringLiteral("TCFiles/TempRAW.engine.csv"))));
}

QTEST_MAIN(TstEngineRecording)
#include "tst_engine_recording.moc"
