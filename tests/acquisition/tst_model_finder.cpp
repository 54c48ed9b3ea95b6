// Telling from collected text which logger is on the line.
#include <QtTest>

#include "acquisition/model_finder.h"
#include "base/app_state.h"

namespace {
// kNone marks rows where no model may be guessed; their baud column is 0 and is not checked.
constexpr int kNone = -1;
}  // namespace

class TstModelFinder : public QObject {
  Q_OBJECT
 private slots:
  void modelFittingText_data();
  void modelFittingText();
  void questionNamesModelAndSpeed();
};

void TstModelFinder::modelFittingText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("baud");
  // Partial frames at both ends are ignored. The CR LF frames between them point to RQ-G7, which
  // is expected at 9600 baud.
  QTest::newRow("RQ-G7 frames cut off at both ends")
      << "7\r\n14.7\r\n12.85\r\n13" << int(kLoggerRQG7) << 9600;
  QTest::newRow("RQ-G7 frames beginning at a delimiter") << "\r\n14.7\r\n14.68\r\n"
                                                         << int(kLoggerRQG7) << 9600;
  // Frames separated by lone CRs point to RQ-M9, expected at 19200 baud. Warm-up reports with a
  // TAB still fit that model.
  QTest::newRow("RQ-M9 lambda frames") << "00\r1.000\r0.982\r1.0" << int(kLoggerRQM9) << 19200;
  QTest::newRow("RQ-M9 warm-up reports")
      << "R\rNot-R\r0.000\tNot-Ready Heater Temp low\r0.0" << int(kLoggerRQM9) << 19200;
  // A single complete frame between two delimiters is not enough text to name a model.
  QTest::newRow("one whole frame is too few to tell") << "\r\n14.7\r\n" << kNone << 0;
  QTest::newRow("nothing collected") << "" << kNone << 0;
  QTest::newRow("noise of a line at the wrong speed")
      << "x#@!\r~~2\x7f\r\n q\r\n\x01" << kNone << 0;
  // One A/F value among lambda frames is enough to reject the guess, as is one LF among lone CRs
  // or one lambda among A/F frames.
  QTest::newRow("an A/F number among RQ-M9 frames") << "\r1.000\r14.70\r1.002\r" << kNone << 0;
  QTest::newRow("an LF among lone CRs fits neither") << "\r1.000\r\n1.002\r0.998\r" << kNone << 0;
  QTest::newRow("lambda among RQ-G7 frames") << "\r\n14.7\r\n1.000\r\n" << kNone << 0;
}

void TstModelFinder::modelFittingText() {
  QFETCH(QString, text);
  QFETCH(int, model);
  QFETCH(int, baud);
  const std::optional<ModelGuess> guess = ModelFittingText(text);
  QCOMPARE(guess.has_value(), model != kNone);
  if (!guess) return;
  QCOMPARE(int(guess->loggerModel), model);
  QCOMPARE(guess->baud, baud);
}

void TstModelFinder::questionNamesModelAndSpeed() {
  const QString question =
      ModelSwitchQuestion(QStringLiteral("Not receiving data."), ModelGuess{kLoggerRQM9, 19200});
  QVERIFY2(question.startsWith(QStringLiteral("Not receiving data.\r\r")), qPrintable(question));
  QVERIFY2(question.contains(QStringLiteral("RQ-M9 logger at 19200 baud")), qPrintable(question));
  QVERIFY2(!question.contains(QStringLiteral("RQ-G7")), qPrintable(question));
}

QTEST_GUILESS_MAIN(TstModelFinder)
#include "tst_model_finder.moc"
