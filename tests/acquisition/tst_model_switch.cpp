// Frames of the other logger model on the line: the read that finds no frame
// of the chosen model names the model it found and, on Yes, switches to it as
// the A/F Sensor Type menu would and starts the recording again.
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include "acquisition/model_finder.h"
#include "tests/acquisition/line_fixture.h"
#include "tests/support/recording_checks.h"

namespace {
const QString kNotReceiving = QStringLiteral("Not receiving data.");
const QString kNotInFormat = QStringLiteral("Data is being received, but not in format expected.");
const QString kAssumeRQM9 = QStringLiteral("Program will now assume a RQ-9 A/F system.");
const QString kSaveData = QStringLiteral("Save this recorded data?");
}  // namespace

class TstModelSwitch : public QObject {
  Q_OBJECT
 private slots:
  void foundModelRestartsTheRecording_data();
  void foundModelRestartsTheRecording();
};

void TstModelSwitch::foundModelRestartsTheRecording_data() {
  QTest::addColumn<double>("framesPerSecond");
  QTest::addColumn<qint32>("budget");
  QTest::addColumn<QString>("lead");
  // At 12 frames a second the read's patience ends with a few hundred
  // characters, far from the 5000 of the warning.
  QTest::newRow("RQ-M9 at 12 frames/s, RQ-G7 chosen: found when the read gives up")
      << 12.0 << qint32(100) << kNotReceiving;
  // As fast as 19200 baud goes, 5000 characters come well within a patient read.
  QTest::newRow("RQ-M9 at full line speed, RQ-G7 chosen: found at the format warning")
      << 1000.0 << qint32(100000) << kNotInFormat;
}

void TstModelSwitch::foundModelRestartsTheRecording() {
  QFETCH(double, framesPerSecond);
  QFETCH(qint32, budget);
  QFETCH(QString, lead);
  LineFixture f;
  LoggerSimulator::Options options;
  options.model = kLoggerRQM9;
  options.warmupSeconds = 0;
  options.framesPerSecond = framesPerSecond;
  QVERIFY2(f.Plug(f.sim, options), qPrintable(f.sim.ErrorText()));
  MainWindow& w = f.Start(kLoggerRQG7, budget);
  w.state().comPorts[0] = 1;
  w.state().recordToFile = 0;
  f.prompts.Answer(PromptAnswer::Yes);  // switch to the model found
  f.prompts.Answer(PromptAnswer::Ok);   // the menu's own message
  f.prompts.Answer(PromptAnswer::No);   // nothing of the first try worth saving

  w.Command1_Click(0);

  // The switch runs once the read that found the model is over.
  QTRY_COMPARE_WITH_TIMEOUT(w.state().loggerModel, kLoggerRQM9, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(w.List1->count() >= 3, 20000);
  const QStringList texts = f.prompts.Texts();
  QCOMPARE(texts.size(), 3);
  QCOMPARE(texts[0], ModelSwitchQuestion(lead, ModelGuess{kLoggerRQM9, 19200}));
  QCOMPARE(f.prompts.Log()[0].buttons, PromptButtons::YesNo);
  QCOMPARE(texts[1], kAssumeRQM9);
  QCOMPARE(texts[2], kSaveData);
  QCOMPARE(w.recording().stopFlag, qint16(0));
  QCOMPARE(w.recording().frameDelimiter, QStringLiteral("\r"));
  // The restarted recording reads the RQ-M9's lambda as A/F.
  for (const QString& row : Rows(w.List1))
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d*\\.\\d   \\d{2}\\.\\d{2}$")).match(row).hasMatch(),
        qPrintable(row));
  w.Command1_Click(1);
}

QTEST_MAIN(TstModelSwitch)
#include "tst_model_switch.moc"
