// Frames of the other logger model on the line: the read that finds no frame
// of the chosen model names the model it found and, on Yes, switches to it as
// the A/F Sensor Type menu would and starts the recording again.
#include <QTimer>
#include <QtTest>

#include "acquisition/model_finder.h"
#include "tests/acquisition/line_fixture.h"
#include "tests/support/recording_checks.h"

namespace {
const QString kNotReceiving = QStringLiteral("Not receiving data.");
const QString kNotInFormat = QStringLiteral("Data is being received, but not in format expected.");
const QString kAssumeRQM9 = QStringLiteral("Program will now assume a RQ-9 A/F system.");
const QString kAssumeRQG7 = QStringLiteral("Program will now assume a RQ-G7 gauge A/F system.");
// The restarted recording's rows: the RQ-M9's lambda read as A/F ("##.00"), or
// the RQ-G7's A/F as it stands ("14.7", "12.85").
const QString kRQM9Row = QStringLiteral("^\\d*\\.\\d   \\d{2}\\.\\d{2}$");
const QString kRQG7Row = QStringLiteral("^\\d*\\.\\d   \\d{1,2}\\.\\d{1,2}$");
const QString kSaveData = QStringLiteral("Save this recorded data?");
}  // namespace

class TstModelSwitch : public QObject {
  Q_OBJECT
 private slots:
  void foundModelRestartsTheRecording_data();
  void foundModelRestartsTheRecording();
  void rqm9ChosenIsAskedAtMostOnce_data();
  void rqm9ChosenIsAskedAtMostOnce();
};

void TstModelSwitch::foundModelRestartsTheRecording_data() {
  QTest::addColumn<qint16>("onLine");  // the logger really sending
  QTest::addColumn<qint16>("chosen");
  QTest::addColumn<double>("framesPerSecond");
  QTest::addColumn<qint32>("budget");
  QTest::addColumn<QString>("lead");
  QTest::addColumn<qint32>("foundBaud");
  QTest::addColumn<QString>("menuMessage");
  QTest::addColumn<QString>("delimiter");
  QTest::addColumn<QString>("rowShape");
  // At 12 frames a second the read's patience ends with a few hundred
  // characters, far from the 5000 of the warning.
  QTest::newRow("RQ-M9 at 12 frames/s, RQ-G7 chosen: found when the read gives up")
      << kLoggerRQM9 << kLoggerRQG7 << 12.0 << qint32(100) << kNotReceiving << qint32(19200)
      << kAssumeRQM9 << QStringLiteral("\r") << kRQM9Row;
  // As fast as 19200 baud goes, 5000 characters come well within a patient read.
  QTest::newRow("RQ-M9 at full line speed, RQ-G7 chosen: found at the format warning")
      << kLoggerRQM9 << kLoggerRQG7 << 1000.0 << qint32(100000) << kNotInFormat << qint32(19200)
      << kAssumeRQM9 << QStringLiteral("\r") << kRQM9Row;
  // The lone CR cuts a frame out of every RQ-G7 line, so the reads never give
  // up and never pile up text; the LFs between the frames tell the model.
  QTest::newRow("RQ-G7 at 12 frames/s, RQ-M9 chosen: found in the frames read")
      << kLoggerRQG7 << kLoggerRQM9 << 12.0 << qint32(100) << kNotInFormat << qint32(9600)
      << kAssumeRQG7 << QStringLiteral("\r\n") << kRQG7Row;
}

void TstModelSwitch::foundModelRestartsTheRecording() {
  QFETCH(qint16, onLine);
  QFETCH(qint16, chosen);
  QFETCH(double, framesPerSecond);
  QFETCH(qint32, budget);
  QFETCH(QString, lead);
  QFETCH(qint32, foundBaud);
  QFETCH(QString, menuMessage);
  QFETCH(QString, delimiter);
  QFETCH(QString, rowShape);
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = onLine;
  options.warmupSeconds = 0;
  options.framesPerSecond = framesPerSecond;
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(chosen, budget);
  w.state().comPorts[0] = 1;
  w.state().recordToFile = 0;
  f.prompts.Answer(PromptAnswer::Yes);  // switch to the model found
  f.prompts.Answer(PromptAnswer::Ok);   // the menu's own message
  f.prompts.Answer(PromptAnswer::No);   // nothing of the first try worth saving

  w.Command1_Click(0);

  // The switch runs once the read that found the model is over.
  QTRY_COMPARE_WITH_TIMEOUT(w.state().loggerModel, onLine, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(w.List1->count() >= 3, 20000);
  const QStringList texts = f.prompts.Texts();
  QCOMPARE(texts.size(), 3);
  QCOMPARE(texts[0], ModelSwitchQuestion(lead, ModelGuess{onLine, foundBaud}));
  QCOMPARE(f.prompts.Log()[0].buttons, PromptButtons::YesNo);
  QCOMPARE(texts[1], menuMessage);
  QCOMPARE(texts[2], kSaveData);
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QCOMPARE(w.recorder().FrameDelimiter(), delimiter);
  // The restarted recording reads the frames of the logger on the line.
  for (const QString& row : Rows(w.List1))
    QVERIFY2(QRegularExpression(rowShape).match(row).hasMatch(), qPrintable(row));
  w.Command1_Click(1);
}

void TstModelSwitch::rqm9ChosenIsAskedAtMostOnce_data() {
  QTest::addColumn<qint16>("onLine");
  QTest::addColumn<qsizetype>("questions");
  QTest::newRow("RQ-G7 on the line, No: asked once, the recording goes on")
      << kLoggerRQG7 << qsizetype(1);
  QTest::newRow("RQ-M9 on the line: its own text never asks") << kLoggerRQM9 << qsizetype(0);
}

void TstModelSwitch::rqm9ChosenIsAskedAtMostOnce() {
  QFETCH(qint16, onLine);
  QFETCH(qsizetype, questions);
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = onLine;
  options.warmupSeconds = 0;
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQM9, 100);
  w.state().comPorts[0] = 1;
  w.state().recordToFile = 0;
  f.prompts.Answer(PromptAnswer::No);  // keep RQ-M9, when asked

  w.Command1_Click(0);

  // Two seconds of frames at 12 a second: far more than the few lines that
  // tell the model.
  QTRY_VERIFY_WITH_TIMEOUT(w.List1->count() >= 25, 20000);
  const QStringList texts = f.prompts.Texts();
  QCOMPARE(texts.size(), questions);
  if (questions > 0)
    QCOMPARE(texts[0], ModelSwitchQuestion(kNotInFormat, ModelGuess{kLoggerRQG7, 9600}));
  QCOMPARE(w.state().loggerModel, kLoggerRQM9);
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  w.Command1_Click(1);
}

QTEST_MAIN(TstModelSwitch)
#include "tst_model_switch.moc"
