/*
 * Checks the review report in two ways. figures() feeds lines of "time reading" text and a fuel
 * factor to ReportFiguresFor, then compares the reading count, minimum, maximum, mean, each zone's
 * share of time (rich, good, lean) and the seconds without readings. The PDF tests fill a
 * ReportContent, render it with ReviewReportPdf and save it into a temporary folder. They then run
 * pdfinfo and pdftotext on the file and search their output, and they skip when either tool is
 * absent.
 */
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "base/file_io.h"
#include "base/fuel_settings.h"
#include "files/review_report.h"

// The review report: its figures, and the page as pdfinfo and pdftotext see it.
class TstReviewReport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void figures_data();
  void figures();
  void onePageWithTheExpectedTexts_data();
  void onePageWithTheExpectedTexts();
  void mixtureTableOnASecondPage();
};

using Shares = QList<double>;

void TstReviewReport::initTestCase() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstReviewReport::figures_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<double>("fuelFactor");
  QTest::addColumn<int>("readings");
  QTest::addColumn<double>("minimum");
  QTest::addColumn<double>("maximum");
  QTest::addColumn<double>("mean");
  QTest::addColumn<Shares>("shares");           // rich, good, lean
  QTest::addColumn<double>("withoutReadings");  // seconds
  // Each reading holds until the next row: 12.0 for 0.5 s, 14.7 for 1 s, 16.5 for 0.5 s.
  QTest::newRow("gasoline: half a second rich, one good, half lean")
      << QStringList{"0.0   12.0", "0.5   14.7", "1.5   16.5", "2.0   14.7"} << 1.0 << 4 << 12.0
      << 16.5 << 14.475 << Shares{0.25, 0.5, 0.25} << 0.0;
  // Expected: 13.74 counts rich, 15.99 good and 16.0 lean, one second each; the mean is the plain
  // average of all four rows, 61.73 / 4 = 15.4325, so the last row counts in the mean though it
  // holds no time.
  QTest::newRow("zone limits belong to the richer zone, as on the gauge")
      << QStringList{"0.0   13.74", "1.0   15.99", "2.0   16.0", "3.0   16.0"} << 1.0 << 4 << 13.74
      << 16.0 << 15.4325 << Shares{1.0 / 3, 1.0 / 3, 1.0 / 3} << 0.0;
  // The error frame holds 1.0 to 1.5 s in no zone and is not counted; shares divide by the 2 s
  // with readings, and the mean is (12 + 16.5 + 16.5) / 3 = 15.
  QTest::newRow("error frames count for no zone and no figure")
      << QStringList{"0.0   12.0", "1.0   .000 Error", "1.5   16.5", "2.5   16.5"} << 1.0 << 3
      << 12.0 << 16.5 << 15.0 << Shares{0.5, 0.0, 0.5} << 0.0;
  // With the factor 1/14.7 the readings are lambda values: 0.90 is expected rich, 1.00 good and
  // 1.10 lean.
  QTest::newRow("lambda readout: zones scaled by 1/14.7")
      << QStringList{".0   .90", "1.0   1.00", "2.0   1.10", "3.0   1.10"} << 1.0 / 14.7 << 4 << 0.9
      << 1.1 << 1.025 << Shares{1.0 / 3, 1.0 / 3, 1.0 / 3} << 0.0;
  // Each row holds 0.1 s: 0.85 and 0.87 rich, 0.94 and 1.03 good, and the mean keeps both
  // decimals, 4.84 / 5 = 0.968.
  QTest::newRow("lambda with two decimals: figures from every digit")
      << QStringList{".1   .85", ".2   .87", ".3   .94", ".4   1.03", ".5   1.15"} << 1.0 / 14.7
      << 5 << 0.85 << 1.15 << 0.968 << Shares{0.5, 0.5, 0.0} << 0.0;
  // All rows share one time, so no reading holds any time; the expected shares then count readings
  // instead: 12.0 and 12.5 rich, 17.0 lean.
  QTest::newRow("one time for all: each reading counts once")
      << QStringList{"5.0   12.0", "5.0   12.5", "5.0   17.0"} << 1.0 << 3 << 12.0 << 17.0
      << 13.833333333 << Shares{2.0 / 3, 0.0, 1.0 / 3} << 0.0;
  // With no lines every figure is expected to be 0 rather than undefined.
  QTest::newRow("nothing recorded")
      << QStringList{} << 1.0 << 0 << 0.0 << 0.0 << 0.0 << Shares{0.0, 0.0, 0.0} << 0.0;

  // 10 s lean, the logger gone for a minute, 10 s rich.
  QStringList gap;
  for (int i = 0; i < 100; ++i) gap << QStringLiteral("%1   16.5").arg(i / 10.0, 0, 'f', 1);
  for (int i = 700; i < 800; ++i) gap << QStringLiteral("%1   12.0").arg(i / 10.0, 0, 'f', 1);
  // The step from 9.9 s to 70.0 s is 60.1 s without readings; each block's 99 steps of 0.1 s give
  // 9.9 s, so lean and rich share 0.5, and the mean is 2850 / 200 = 14.25.
  QTest::newRow("a 60 s gap counts in no zone (was Lean 87.6 %, Rich 12.4 %)")
      << gap << 1.0 << 200 << 12.0 << 16.5 << 14.25 << Shares{0.5, 0.0, 0.5} << 60.1;
  // A step of exactly 1 s is not a gap, so both seconds count and nothing is without readings.
  QTest::newRow("a step of one second still holds the reading")
      << QStringList{"0.0   12.0", "1.0   16.5", "2.0   16.5"} << 1.0 << 3 << 12.0 << 16.5 << 15.0
      << Shares{0.5, 0.0, 0.5} << 0.0;
  // The error frame's step from 0.5 s to 5.0 s is longer than 1 s, so its 4.5 s are added to the
  // seconds without readings.
  QTest::newRow("a gap after an error frame has no readings either")
      << QStringList{"0.0   12.0", "0.5   .000 Error", "5.0   16.5", "5.5   16.5"} << 1.0 << 3
      << 12.0 << 16.5 << 15.0 << Shares{0.5, 0.0, 0.5} << 4.5;
  // Steps of 3 s and 6.5 s are gaps, 9.5 s in all; only the 0.5 s step holds a reading, so the
  // good share is 1.0.
  QTest::newRow("several gaps add up")
      << QStringList{"0.0   14.7", "3.0   14.7", "3.5   14.7", "10.0   14.7"} << 1.0 << 4 << 14.7
      << 14.7 << 14.7 << Shares{0.0, 1.0, 0.0} << 9.5;
}

void TstReviewReport::figures() {
  QFETCH(QStringList, lines);
  QFETCH(double, fuelFactor);
  QFETCH(double, minimum);
  QFETCH(double, maximum);
  QFETCH(double, mean);
  QFETCH(Shares, shares);
  QFETCH(double, withoutReadings);
  const ReportFigures figures = ReportFiguresFor(lines, fuelFactor);
  QTEST(figures.readings, "readings");
  // The mean gets the looser 1e-6 because expected values such as 13.833333333 are written
  // rounded.
  QVERIFY(qAbs(figures.minimum - minimum) < 1e-9);
  QVERIFY(qAbs(figures.maximum - maximum) < 1e-9);
  QVERIFY2(qAbs(figures.mean - mean) < 1e-6, qPrintable(QString::number(figures.mean)));
  for (int zone = 0; zone < kZoneCount; ++zone)
    QVERIFY2(qAbs(figures.share[zone] - shares[zone]) < 1e-9,
             qPrintable(QStringLiteral("zone %1: %2").arg(zone).arg(figures.share[zone])));
  QVERIFY2(qAbs(figures.secondsWithoutReadings - withoutReadings) < 1e-6,
           qPrintable(QString::number(figures.secondsWithoutReadings)));
}

void TstReviewReport::onePageWithTheExpectedTexts_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("texts");
  QStringList pull;
  // i runs to 599, so the sine comes within rounding of both -1 and 1 and the two-decimal lines
  // span 12.20 to 17.20; the trailing error frame leaves the count at 600 for 601 lines.
  for (int i = 0; i < 600; ++i)
    pull << QStringLiteral("%1   %2")
                .arg(i / 10.0, 0, 'f', 1)
                .arg(14.7 + 2.5 * std::sin(i / 40.0), 0, 'f', 2);
  pull << QStringLiteral("60.0   .000 Error");
  QTest::newRow("gasoline pull with an error frame") << int(kFuelGasoline) << pull
                                                     << QStringList{"Review Report: third gear.qmr",
                                                                    "Logger: RQ-M9",
                                                                    "Fuel: Gasoline",
                                                                    "Readings: 600",
                                                                    "Minimum: 12.20 AFR",
                                                                    "Maximum: 17.20 AFR",
                                                                    "Rich (green):",
                                                                    "Good (yellow):",
                                                                    "Lean (red):",
                                                                    "Warm engine, 31 C",
                                                                    "2026-05-04 09:08"};
  QTest::newRow("lambda readout, two decimals")
      << int(kFuelLambda) << QStringList{"0.0   .85", "1.0   1.05"}
      << QStringList{"Reading Lambda", "Minimum: 0.85", "Maximum: 1.05", "Readings: 2"};
  // The expected mean, (12.54 + 16.58 + 14.71) / 3 = 14.61, holds only if the second decimal is
  // kept when the lines are read.
  QTest::newRow("RQ-M9 readings with every digit (12.54 was 12.5)")
      << int(kFuelGasoline) << QStringList{"0.0   12.54", "0.1   16.58", "0.2   14.71"}
      << QStringList{"Minimum: 12.54 AFR", "Maximum: 16.58 AFR", "Mean: 14.61 AFR"};
  QStringList gap;
  for (int i = 0; i < 100; ++i) gap << QStringLiteral("%1   16.5").arg(i / 10.0, 0, 'f', 1);
  for (int i = 700; i < 800; ++i) gap << QStringLiteral("%1   12.0").arg(i / 10.0, 0, 'f', 1);
  QTest::newRow("a 60 s gap is told and counts in no zone (was Lean 87.6 %)")
      << int(kFuelGasoline) << gap
      << QStringList{"Rich (green): 50.0 % of the time with readings",
                     "Lean (red): 50.0 % of the time with readings",
                     "Without readings: 60.1 s (gaps longer than 1 s)"};
  QTest::newRow("no gap: none told")
      << int(kFuelGasoline) << QStringList{"0.0   14.7", "0.1   14.7"}
      << QStringList{"Without readings: none"};
  // Times this large are expected back in full fixed notation with one decimal, not in exponent
  // form.
  QTest::newRow("rows at 1.7e15 s from an imported log (the tick loop never ended)")
      << int(kFuelGasoline) << QStringList{"1700000000000000.0   14.7", "1700000000000000.5   14.8"}
      << QStringList{"Readings: 2", "Time: 1700000000000000.0 to 1700000000000000.5 s"};
  QTest::newRow("one row at the largest time a double holds")
      << int(kFuelLambda)
      << QStringList{QStringLiteral("%1   .9").arg(1.7976931348623157e308, 0, 'f', 1),
                     QStringLiteral("-%1   .95").arg(1.7976931348623157e308, 0, 'f', 1)}
      << QStringList{"Readings: 2"};
}

void TstReviewReport::onePageWithTheExpectedTexts() {
  const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdfinfo.isEmpty() || pdftotext.isEmpty())
    QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed; scripts/setup.sh installs it");
  QFETCH(int, fuel);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, texts);

  ReportContent content;
  content.fileName = QStringLiteral("third gear.qmr");
  content.date = QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7));
  content.loggerModel = 100;
  content.fuelType = static_cast<qint16>(fuel);
  content.lines = lines;
  // The comment text uses CRLF line ends; its first line is among the expected texts.
  content.comments = QStringLiteral("Warm engine, 31 C\r\nthird gear pull\r\n");
  content.programName = QStringLiteral("A/F Data Logger");
  const QByteArray pdf = ReviewReportPdf(content);
  QVERIFY(pdf.startsWith("%PDF"));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.pdf"));
  QVERIFY(SaveWholeFile(path, pdf).ok());
  QProcess info;
  info.start(pdfinfo, {path});
  QVERIFY(info.waitForFinished(60000));
  const QString infoText = QString::fromLatin1(info.readAllStandardOutput());
  // The pattern needs 1 followed by a line end, so a count of 10 or 12 pages does not match.
  QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
           qPrintable(infoText));
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(infoText);
  QVERIFY2(size.hasMatch(), qPrintable(infoText));
  // pdfinfo prints width x height in points; a width above the height means landscape.
  QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), "not landscape");

  QProcess text;
  // The - output argument makes pdftotext write the text to standard output.
  text.start(pdftotext, {path, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(60000));
  const QString pageText = QString::fromUtf8(text.readAllStandardOutput());
  for (const QString& expected : texts)
    QVERIFY2(pageText.contains(expected), qPrintable(expected + QStringLiteral("\n") + pageText));
}

void TstReviewReport::mixtureTableOnASecondPage() {
  const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdfinfo.isEmpty() || pdftotext.isEmpty())
    QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed; scripts/setup.sh installs it");
  ReportContent content;
  content.fileName = QStringLiteral("pull.qmr");
  content.date = QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7));
  content.loggerModel = 100;
  // Four rows at 0.1 s steps; 12.40 and 12.60 share one cell, whose expected mean 12.5 prints with
  // one decimal.
  content.lines = QStringList{".1   14.70", ".2   12.40", ".3   12.60", ".4   13.10"};
  const auto engine = [](double rpm, double load) {
    EngineValues values;
    values[EngineChannel::Rpm] = rpm;
    values[EngineChannel::Load] = load;
    return values;
  };
  // Idle in 500/20, the pull's two readings in 3500/90, the last has no engine values.
  content.engine = {engine(800, 22), engine(3600, 95), engine(3700, 100), EngineValues()};
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("report.pdf"));
  QVERIFY(SaveWholeFile(path, ReviewReportPdf(content)).ok());

  const auto run = [](const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A process that does not end within 60 s yields a marker text, which fails the checks below
    // and shows in their message.
    return process.waitForFinished(60000) ? QString::fromUtf8(process.readAllStandardOutput())
                                          : QStringLiteral("<did not end>");
  };
  const QString info = run(pdfinfo, {path});
  QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
  // -l 1 stops after page 1, so the table's title must not appear on the first page.
  QVERIFY(!run(pdftotext, {QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")})
               .contains(QStringLiteral("Mixture Table")));
  const QString second =
      run(pdftotext, {QStringLiteral("-f"), QStringLiteral("2"), path, QStringLiteral("-")});
  for (const QString& expected :
       {QStringLiteral("Mixture Table: pull.qmr"), QStringLiteral("Columns: load %"),
        QStringLiteral("14.7"), QStringLiteral("12.5"), QStringLiteral("7000")})
    QVERIFY2(second.contains(expected), qPrintable(expected + QStringLiteral("\n") + second));
}

QTEST_MAIN(TstReviewReport)
#include "tst_review_report.moc"
