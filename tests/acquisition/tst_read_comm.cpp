// ReadComm against the logger simulator on a real pseudo-terminal: frames cut
// into pieces, the patience of a read, text that never makes a frame, and a
// logger that goes away in the middle of a read.
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "acquisition/model_finder.h"
#include "acquisition/reconnect.h"
#include "tests/acquisition/line_fixture.h"
#include "tests/support/recorder_access.h"

using Mode = LoggerSimulator::Mode;

namespace {
// This text is put in Label7 before a read, so a row can tell a status label left alone apart from
// one cleared to empty.
const QString kUnchanged = QStringLiteral("<unchanged>");
const QString kNotReceiving = QStringLiteral("Not receiving data.");
const QString kFormatWarning = QStringLiteral(
    "Data is being received, but not in format expected.  Click on 'Stop' button to stop this "
    "data collection.  Then click on Options, then 'A/F Sensor Type' and be sure you've selected "
    "the proper logger type.");
// Patience for reads that are expected to end with a frame: far beyond any
// test's scripted delays, so a give-up fails the row instead of passing it.
constexpr qint32 kPatientBudget = 400;

// A simulator that sends nothing on its own; each byte reaches the port only through WriteRaw.
LoggerSimulator::Options QuietLogger(int model) {
  LoggerSimulator::Options options;
  options.model = model;
  options.mode = Mode::Silence;
  return options;
}
}  // namespace

class TstReadComm : public QObject {
  Q_OBJECT
 private slots:
  void scriptedLine_data();
  void scriptedLine();
  void readsTheLoggerAtItsPace_data();
  void readsTheLoggerAtItsPace();
  void givesUpAfterTheBudget_data();
  void givesUpAfterTheBudget();
  void formatWarningOnceThenOnlyGiveUps();
  void unplugMidReadStopsWithOneMessage();
  void unplugDuringRecordingKeepsEarlierReadings();
  void stopClickedDuringReadIsNoGiveUp();
  void portNeverOpenedEndsReadSilently();
  void portScanDuringReadEndsItQuietly();
};

// The reading is the text between the first and second delimiter. RQ-G7 uses CR LF and RQ-M9 uses
// CR. In the split row, "8" before the first CR LF is dropped, and "1", "3.", "2" join to give
// 13.2. With fuel type 0, an RQ-M9 value of 1.000 shows as 14.70, while fuel type 5 shows 1.00. In
// the last row, CR alone delimits "\n12.9". The LF is skipped, and 12.9 × 14.7 gives 189.63.
void TstReadComm::scriptedLine_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("fuelType");
  QTest::addColumn<QByteArrayList>("pieces");  // written one after another, 60 ms apart
  QTest::addColumn<QString>("reading");
  QTest::addColumn<QString>("status");
  // The constants are copied to ints because the table columns are int.
  const int g7 = kLoggerRQG7, m9 = kLoggerRQM9;
  QTest::newRow("RQ-G7 two frames in one piece: the second is the reading")
      << g7 << 0 << QByteArrayList{"12.8\r\n12.9\r\n"} << "12.9" << kUnchanged;
  QTest::newRow("RQ-G7 frame split across reads, CR LF split too")
      << g7 << 0 << QByteArrayList{"8\r\n1", "3.", "2\r", "\n14.0"} << "13.2" << kUnchanged;
  QTest::newRow("RQ-G7 text after the second delimiter is dropped")
      << g7 << 0 << QByteArrayList{"\r\n12.5\r\n12.6\r\n12"} << "12.5" << kUnchanged;
  QTest::newRow("RQ-M9 lone delimiter waits for the second")
      << m9 << 0 << QByteArrayList{"0.97\r1.0", "", "", "", "", "00\r"} << "14.70"
      << "";
  QTest::newRow("RQ-M9 gasoline 1.000") << m9 << 0 << QByteArrayList{"\r1.000\r"} << "14.70"
                                        << "";
  QTest::newRow("RQ-M9 lambda readout 1.000") << m9 << 5 << QByteArrayList{"\r1.000\r"} << "1.00"
                                              << "";
  QTest::newRow("RQ-M9 lambda readout 0.8 without leading zero")
      << m9 << 5 << QByteArrayList{"\r0.8", "\r"} << ".80"
      << "";
  QTest::newRow("RQ-M9 two delimiters with nothing between")
      << m9 << 0 << QByteArrayList{"\r", "\r"} << ".00"
      << "";
  QTest::newRow("RQ-M9 bare Not-R leaves the status label")
      << m9 << 0 << QByteArrayList{"\rNot-R\r"} << ".000 Error" << kUnchanged;
  QTest::newRow("RQ-M9 warm-up report with TAB and Temp")
      << m9 << 0 << QByteArrayList{"\r1.000\tNot-Ready", " Heater Temp low\r"} << "14.700 T Error"
      << "Not-Ready Heater Temp low";
  QTest::newRow("RQ-M9 warm-up report without Temp")
      << m9 << 0 << QByteArrayList{"\r0.000\tNot-Ready\r"} << ".000 Error"
      << "Not-Ready";
  QTest::newRow("RQ-G7 frames read as RQ-M9 at the wrong speed: LF skipped")
      << m9 << 0 << QByteArrayList{"12.8\r\n12.9\r\n"} << "189.63"
      << "";
}

void TstReadComm::scriptedLine() {
  QFETCH(int, model);
  QFETCH(int, fuelType);
  QFETCH(QByteArrayList, pieces);
  QFETCH(QString, reading);
  QFETCH(QString, status);
  LineFixture f;
  QVERIFY2(f.Plug(f.sim, QuietLogger(model)), qPrintable(f.sim.ErrorText()));
  // Start sets the chosen model, the read's budget and the fuel type. StartComm opens the port
  // that Plug set up.
  MainWindow& w = f.Start(qint16(model), kPatientBudget, qint16(fuelType));
  QVERIFY(w.StartComm());
  w.Label7->setText(kUnchanged);

  // The pieces leave one by one while the read polls, so a frame can only be
  // complete once its last piece has gone out.
  QByteArrayList toSend = pieces;
  // The pacer can only fire while ReadComm is running if ReadComm lets the event loop run between
  // its polls. The row relies on that.
  QTimer pacer;
  QObject::connect(&pacer, &QTimer::timeout, [&] {
    // A failed QVERIFY here only leaves the lambda. The failure is still recorded for the row.
    if (!toSend.isEmpty()) QVERIFY(f.sim.WriteRaw(toSend.takeFirst()));
  });
  pacer.start(60);
  w.ReadComm();
  pacer.stop();

  QCOMPARE(w.recorder().CurrentReading(), reading);
  QCOMPARE(w.Label7->text(), status);
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QCOMPARE(f.prompts.Log().size(), 0);
  // The delimiter is chosen by the model alone. RQ-M9 gets CR and RQ-G7 gets CR LF.
  QCOMPARE(w.recorder().FrameDelimiter(),
           model == kLoggerRQM9 ? QStringLiteral("\r") : QStringLiteral("\r\n"));
  // With two or more non-empty pieces, the frame must have arrived over at least two reads. For
  // example, the split row sends four non-empty pieces: 0 + 1 < 4. A single piece gives 1 < 1 and
  // skips the check.
  if (pieces.count(QByteArray()) + 1 < pieces.size())
    QVERIFY2(f.port.pieces.size() >= 2, "the frame should have come in more than one read");
}

void TstReadComm::readsTheLoggerAtItsPace_data() {
  QTest::addColumn<int>("model");
  QTest::addColumn<double>("warmupSeconds");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<bool>("statusCleared");
  // The simulator runs at its default speed for each model. The RQ-M9 row also expects a normal
  // read to clear the status label. The warm-up row expects it to carry a status.
  QTest::newRow("RQ-G7 at 9600") << int(kLoggerRQG7) << 0.0 << "^\\d{2}\\.\\d{1,2}$" << false;
  QTest::newRow("RQ-M9 at 19200") << int(kLoggerRQM9) << 0.0 << "^\\d{2}\\.\\d{2}$" << true;
  QTest::newRow("RQ-M9 warming up") << int(kLoggerRQM9) << 60.0 << "^\\.000( T)? Error$" << false;
}

void TstReadComm::readsTheLoggerAtItsPace() {
  QFETCH(int, model);
  QFETCH(double, warmupSeconds);
  QFETCH(QString, pattern);
  QFETCH(bool, statusCleared);
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = model;
  options.warmupSeconds = warmupSeconds;
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(qint16(model), kPatientBudget);
  QVERIFY(w.StartComm());
  w.Label7->setText(kUnchanged);
  // Three reads in a row must each match, so framing holds across reads that share the line.
  for (int read = 0; read < 3; ++read) {
    w.ReadComm();
    QVERIFY2(QRegularExpression(pattern).match(w.recorder().CurrentReading()).hasMatch(),
             qPrintable(w.recorder().CurrentReading()));
  }
  if (statusCleared)
    QCOMPARE(w.Label7->text(), QString());
  else
    QVERIFY(w.Label7->text() != QString());
  QCOMPARE(f.prompts.Log().size(), 0);
}

// The budget sets how many polls a read makes: a budget of 0 gives one poll, and 40 gives 41. In
// the third row, the simulator sends RQ-M9 frames at RQ-M9's speed while RQ-G7 is chosen. The
// expected prompt is the model-switch question built from the give-up text and that guess.
void TstReadComm::givesUpAfterTheBudget_data() {
  QTest::addColumn<int>("simModel");
  QTest::addColumn<Mode>("simMode");
  QTest::addColumn<int>("chosenModel");
  QTest::addColumn<qint32>("budget");
  QTest::addColumn<QString>("message");
  QTest::newRow("silence, budget 0 polls once")
      << int(kLoggerRQG7) << Mode::Silence << int(kLoggerRQG7) << 0 << kNotReceiving;
  QTest::newRow("silence until the budget of 40 ends")
      << int(kLoggerRQM9) << Mode::Silence << int(kLoggerRQM9) << 40 << kNotReceiving;
  // The frames it did receive say which logger it is; No keeps the give-up.
  QTest::newRow("RQ-M9 frames at 19200 while RQ-G7 is chosen")
      << int(kLoggerRQG7) << Mode::OtherModel << int(kLoggerRQG7) << 60
      << ModelSwitchQuestion(kNotReceiving, ModelGuess{kLoggerRQM9, 19200});
}

void TstReadComm::givesUpAfterTheBudget() {
  QFETCH(int, simModel);
  QFETCH(Mode, simMode);
  QFETCH(int, chosenModel);
  QFETCH(qint32, budget);
  QFETCH(QString, message);
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = simModel;
  options.mode = simMode;
  // Only the OtherModel row changes the speed, to RQ-M9's default, so the bytes arrive at a speed
  // the chosen RQ-G7 does not use.
  if (simMode == Mode::OtherModel) options.baud = LoggerSimulator::DefaultBaud(kLoggerRQM9);
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(qint16(chosenModel), budget);
  QVERIFY(w.StartComm());
  // Answering No to the model-switch question keeps the give-up. For silent rows, the same answer
  // closes the plain notice.
  f.prompts.Answer(PromptAnswer::No);
  // A reading left from before must be cleared by the give-up.
  RecorderTestAccess::State(w.recorder()).currentReading = QStringLiteral("left from before");

  w.ReadComm();

  // The patience runs its time whether or not bytes arrive. A silent line is
  // not polled through the wait: it is read when the read begins and when the
  // patience ends, whatever the patience.
  QCOMPARE(w.recorder().LastReadPolls(), budget + 1);
  // The silent line is read exactly twice: once at the start and once at the end of the patience.
  if (simMode == Mode::Silence) QCOMPARE(f.port.reads, 2);
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(w.recorder().CurrentReading(), QString());
  QCOMPARE(f.prompts.Texts(), QStringList{message});
  QCOMPARE(f.prompts.Log().constFirst().title, kDefaultTitle);
  if (simMode == Mode::OtherModel) QVERIFY2(!f.port.pieces.isEmpty(), "frames should have come");
}

void TstReadComm::formatWarningOnceThenOnlyGiveUps() {
  LineFixture f;
  QVERIFY2(f.Plug(f.sim, QuietLogger(kLoggerRQG7)), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQG7, 40);
  QVERIFY(w.StartComm());
  // Noise without a CR or LF, eight batches of 1000 characters every 25 ms,
  // so they land in polls of their own: the sixth takes a read past 5000.
  QByteArray noise;
  for (int i = 0; i < 1000; ++i) noise += char('!' + (i * 7) % 90);
  int batchesLeft = 0;
  QTimer pacer;
  QObject::connect(&pacer, &QTimer::timeout, [&] {
    if (batchesLeft > 0 && f.sim.WriteRaw(noise)) --batchesLeft;
  });
  pacer.start(25);
  // Three Ok answers cover the warning and the two give-up notices spread over both reads.
  for (int i = 0; i < 3; ++i) f.prompts.Answer(PromptAnswer::Ok);

  batchesLeft = 8;
  w.ReadComm();
  QCOMPARE(batchesLeft, 0);
  QCOMPARE(f.prompts.Texts(), (QStringList{kFormatWarning, kNotReceiving}));
  QCOMPARE(f.prompts.Log().constFirst().buttons, PromptButtons::Ok);
  QCOMPARE(w.recorder().FormatWarningShown(), qint16(1));
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(w.recorder().CurrentReading(), QString());
  // A budget of 40 gives 41 polls, whether noise arrives or not.
  QCOMPARE(w.recorder().LastReadPolls(), 41);
  // The text collected before the warning was dropped, what came after it kept.
  const qsizetype received = f.port.pieces.join().size();
  QCOMPARE(received, 8000);
  // Part of the noise arrived after the buffer was emptied at the warning. So the buffer holds
  // something, but less than the 5000 that triggered it.
  QVERIFY2(w.recorder().ReceiveBuffer().size() > 0 && w.recorder().ReceiveBuffer().size() < 5000,
           qPrintable(QString::number(w.recorder().ReceiveBuffer().size())));

  // The next read warns no more and applies no limit: all its 8000 stay.
  batchesLeft = 8;
  w.ReadComm();
  QCOMPARE(batchesLeft, 0);
  QCOMPARE(f.prompts.Texts(), (QStringList{kFormatWarning, kNotReceiving, kNotReceiving}));
  QCOMPARE(w.recorder().LastReadPolls(), 41);
  // All eight batches stay in the buffer, because no limit applies once the warning has been
  // shown.
  QCOMPARE(w.recorder().ReceiveBuffer().size(), 8000);
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
}

void TstReadComm::unplugMidReadStopsWithOneMessage() {
  LineFixture f;
  QVERIFY2(f.Plug(f.sim, QuietLogger(kLoggerRQM9)), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQM9, 100000);  // minutes of patience: only the unplug ends it
  // No wait for the logger to come back (a recording without a window's
  // way): the read itself ends the recording.
  w.recorder().reconnect().SetPatienceSeconds(0);
  // Com port slot 1 is set, so the lost-connection message names Com Port 1 and its link.
  w.state().comPorts[0] = 1;
  QVERIFY(w.StartComm());
  f.prompts.Answer(PromptAnswer::Ok);
  // A partial frame arrives first. The stop at 250 ms then ends a read that would otherwise wait
  // far longer.
  QTimer::singleShot(50, [&] { f.sim.WriteRaw("0.98\r1.0"); });
  QTimer::singleShot(250, [&] { f.sim.Stop(); });

  QElapsedTimer took;
  took.start();
  w.ReadComm();

  // Well under the huge budget: the unplug, not the patience, must end the read.
  QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(w.recorder().CurrentReading(), QString());
  // The bytes of the partial frame stay in the buffer. The reading itself is cleared.
  QCOMPARE(w.recorder().ReceiveBuffer(), QStringLiteral("0.98\r1.0"));
  QCOMPARE(f.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& box = f.prompts.Log().constFirst();
  QCOMPARE(box.text, QStringLiteral("The connection to the logger on Com Port 1 (%1) was lost: "
                                    "The device went away (was the logger or its adapter "
                                    "unplugged?)\r\rThe recording has been stopped; the readings "
                                    "recorded so far are kept.  Check the logger and its cable, "
                                    "then click Start again.")
                         .arg(f.PortLink(1)));
  QCOMPARE(box.buttons, PromptButtons::Ok);
  QCOMPARE(box.icon, PromptIcon::Warning);
  // After the loss the port is closed, so a later Start must open it again.
  QVERIFY(!f.port.IsOpen());
}

void TstReadComm::unplugDuringRecordingKeepsEarlierReadings() {
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = kLoggerRQM9;
  options.warmupSeconds = 0;
  // The simulator goes away after two seconds. Readings from before that must be kept.
  options.unplugAfterSeconds = 2.0;  // after a few readings
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQM9, 100000);
  w.recorder().reconnect().SetPatienceSeconds(0);
  QVERIFY(w.StartComm());
  f.prompts.Answer(PromptAnswer::Ok);

  // Reads back to back until one stops, as the passes of a recording do.
  RecorderTestAccess::State(w.recorder()).stopFlag = 0;
  QStringList readings;
  for (int read = 0; read < 100 && w.recorder().StopFlag() == 0; ++read) {
    w.ReadComm();
    readings << w.recorder().CurrentReading();
  }
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  // At least two full readings must come before the one that ends the loop.
  QVERIFY2(readings.size() >= 3, qPrintable(readings.join(u'|')));
  // Only the read that met the unplug has an empty reading. Every earlier one matches two digits,
  // a dot and two digits.
  QCOMPARE(readings.constLast(), QString());
  for (qsizetype i = 0; i + 1 < readings.size(); ++i)
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{2}$")).match(readings[i]).hasMatch(),
             qPrintable(readings[i]));
  QCOMPARE(f.prompts.Log().size(), 1);
  QVERIFY(f.prompts.Log().constFirst().text.contains(QStringLiteral("Com Port 1 (")));
}

void TstReadComm::stopClickedDuringReadIsNoGiveUp() {
  LineFixture f;
  QVERIFY2(f.Plug(f.sim, QuietLogger(kLoggerRQM9)), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQM9, kPatientBudget);
  QVERIFY(w.StartComm());
  // Stop is clicked at 50 ms and the frame arrives at 150 ms. The read still finishes on the
  // frame.
  QTimer::singleShot(50, [&] { w.Command1_Click(1); });  // Stop while the read waits
  QTimer::singleShot(150, [&] { f.sim.WriteRaw("\r1.000\r"); });

  w.ReadComm();

  // The frame becomes 14.70, and the stop flag is 1 from the click. No prompt appears, so the
  // click was not taken for a give-up.
  QCOMPARE(w.recorder().CurrentReading(), QStringLiteral("14.70"));
  QCOMPARE(w.recorder().StopFlag(), qint16(1));
  QCOMPARE(f.prompts.Log().size(), 0);
}

void TstReadComm::portNeverOpenedEndsReadSilently() {
  LineFixture f;
  // There is no Plug and no StartComm, so the port was never opened.
  MainWindow& w = f.Start(kLoggerRQG7, kPatientBudget);
  RecorderTestAccess::State(w.recorder()).currentReading = QStringLiteral("12.0");

  w.ReadComm();

  // One read attempt ends the read at once. The old reading is cleared, the stop flag stays 0 and
  // no prompt appears.
  QCOMPARE(f.port.reads, 1);
  QCOMPARE(w.recorder().CurrentReading(), QString());
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QCOMPARE(f.prompts.Log().size(), 0);
}

void TstReadComm::portScanDuringReadEndsItQuietly() {
  LineFixture f;
  QVERIFY2(f.Plug(f.sim, QuietLogger(kLoggerRQG7)), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQG7, 100000);
  QVERIFY(w.StartComm());
  // The queued answers feed the scan started from the menu during the read. The first is Ok for
  // its notice, and the second, empty input, is a Cancel at the question.
  f.prompts.Answer(PromptAnswer::Ok);  // the scan's notice
  f.prompts.Type(QString());           // Cancel at the question
  QTimer::singleShot(100, [&] { w.mnuComPort1_Click(); });

  QElapsedTimer took;
  took.start();
  w.ReadComm();

  // Despite the huge budget, the scan ends the read within five seconds and leaves the port
  // closed.
  QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
  QCOMPARE(f.prompts.Log().size(), 2);
  QCOMPARE(f.prompts.Log().at(1).kind, ScriptedPrompts::Kind::InputBox);
  QCOMPARE(w.recorder().CurrentReading(), QString());
  QVERIFY(!f.port.IsOpen());
}

QTEST_MAIN(TstReadComm)
#include "tst_read_comm.moc"
