/*
 * Drives a real MainWindow through WindowFixture to check export and import: Export As writes CSV
 * or MSL, Open reads CSV and MSL logs back into List1, and Review Report writes a PDF. Each test
 * starts a fresh fixture and queues file choices and answers on f.prompts, in the order the slot
 * will ask, before calling a menu slot. It then checks the prompt log, the rows in List1 and the
 * window state. A Pending() of 0 at the end shows that every queued answer was used. initTestCase
 * sets a German default locale, so every reading is parsed and written with a decimal comma as the
 * locale default.
 */
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "base/file_io.h"
#include "files/data_file.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

// Export As, Open of CSV and MSL logs, and the review report on a real window.
class TstMainWindowExchange : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void fileMenuKeepsItsItemsAndAddsTwo();
  void exportedThenOpenedGivesTheSameRecording_data();
  void exportedThenOpenedGivesTheSameRecording();
  void exportOffersTheWholeRawFile_data();
  void exportOffersTheWholeRawFile();
  void exportThatCannotWriteSaysWhereAndWhy();
  void openRefusesATableWithoutReadings_data();
  void openRefusesATableWithoutReadings();
  void lambdaLogSwitchesToTheLambdaReadout();
  void openedLogsKeepTheirReadings_data();
  void openedLogsKeepTheirReadings();
  void exportOfAnOpenedFileKeepsEveryDigit_data();
  void exportOfAnOpenedFileKeepsEveryDigit();
  void reviewReportWritesOnePdf();
  void reviewReportCoversTheWholeSavedRecording();
  void reviewReportEndsForVeryLargeTimes();
};

namespace {

// Comments in CR LF form. OpenRecording saves them into the file, and the MSL round trip expects
// them back unchanged.
const QString kComments = QStringLiteral("Warm engine\r\nthird gear pull\r\n");
// Six log lines in the "time   reading" form. They include an error frame and a line with an empty
// reading, and each one must become its own row in List1.
const QString kLog = QStringLiteral(
    ".1   .000 Error\r\n.2   14.70\r\n.3   13.91\r\n1.4   \r\n2.5   16.20\r\n30.0   12.5\r\n");

// Gives "<missing>" instead of an empty array when the file cannot be opened, so the QVERIFY2
// message shows that the file is absent.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A saved recording opened in the window, as the user has it on screen.
void OpenRecording(WindowFixture& f, MainWindow& w) {
  // A failing QVERIFY or QCOMPARE here returns only from this helper, not from the calling test.
  DataFileContent content;
  content.loggerModel = 100;
  content.comments = kComments;
  content.log = kLog;
  const QString path = f.Path(QStringLiteral("AFFiles/pull"));
  QVERIFY(SaveWholeFile(path, DataFileBytes(content)).ok());
  f.prompts.ChooseFile(path);
  w.mnuOpen_Click();
  // One row for each kLog line, including the "1.4   " line that has no reading.
  QCOMPARE(w.List1->count(), 6);
}

}  // namespace

void TstMainWindowExchange::initTestCase() {
  // With a German default locale, a reader or writer that follows the default would use decimal
  // commas. The expected rows and CSV text with points show that neither does.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The captions must match exactly and in this order. Separators are skipped, so only the two new
// items change the list.
void TstMainWindowExchange::fileMenuKeepsItsItemsAndAddsTwo() {
  WindowFixture f;
  MainWindow& w = f.Start();
  QStringList captions;
  for (const QAction* action : w.mnuFile->actions())
    if (!action->isSeparator()) captions << action->text();
  // "Export As…" and "Review Report…" sit between "Export Data to Notepad" and "Print", and each
  // ends with a single ellipsis character.
  QCOMPARE(captions,
           (QStringList{"New", "Open", "Save", "Save As", "Export Data to Notepad", "Export As…",
                        "Review Report…", "Print", "Windows Printer Setup", "Exit"}));
}

// CSV carries no comments, so that row expects them empty after reopening. MSL keeps them, so its
// row expects kComments back.
void TstMainWindowExchange::exportedThenOpenedGivesTheSameRecording_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("firstLine");
  QTest::addColumn<QString>("comments");
  QTest::newRow("CSV") << "pull.csv" << QByteArray("Time (s),AFR,Status\r\n") << QString();
  QTest::newRow("MSL, comments as MARK lines")
      << "pull.msl" << QByteArray("\"A/F Data Logger: RQ-G7 logger") << kComments;
}

void TstMainWindowExchange::exportedThenOpenedGivesTheSameRecording() {
  QFETCH(QString, name);
  WindowFixture f;
  MainWindow& w = f.Start();
  OpenRecording(f, w);
  const QStringList shown = Rows(w.List1);

  const QString exported = f.Path(QStringLiteral("AFFiles/") + name);
  f.prompts.ChooseFile(exported);
  w.mnuExportAs_Click();
  const ScriptedPrompts::Record& dialog = f.prompts.Log().last();
  QCOMPARE(dialog.kind, ScriptedPrompts::Kind::SaveFile);
  // The proposed name is "pull.csv" in both rows, even for MSL: it comes from the current file
  // name, not from the chosen type.
  QCOMPARE(dialog.dialog.fileName, QStringLiteral("pull.csv"));
  QFETCH(QByteArray, firstLine);
  QVERIFY2(Contents(exported).startsWith(firstLine), Contents(exported).constData());

  // Clearing the rows and comments first means that matching values after Open can only have come
  // from the exported file.
  w.List1->clear();
  w.state().comments.clear();
  f.prompts.ChooseFile(exported);
  const qsizetype promptsBefore = f.prompts.Log().size();
  w.mnuOpen_Click();
  // One prompt, the open dialog, shows that the file was accepted without a Bad File message.
  QCOMPARE(f.prompts.Log().size(), promptsBefore + 1);  // the dialog alone, no Bad File
  QCOMPARE(Rows(w.List1), shown);
  QTEST(w.state().comments, "comments");
  // Save asks for a name rather than write a data file over the log.
  QCOMPARE(w.state().currentFileName, QStringLiteral("Untitled"));
  QCOMPARE(f.prompts.Pending(), 0);
}

// Yes exports TempRAW.txt line by line: ".1   11.00" becomes "0.1,11.00," with a leading zero, the
// digits kept and an empty status. No exports the single List1 row.
void TstMainWindowExchange::exportOffersTheWholeRawFile_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::addColumn<QByteArray>("csv");
  QTest::newRow("Yes: every line of the raw file")
      << PromptAnswer::Yes
      << QByteArray("Time (s),AFR,Status\r\n0.1,11.00,\r\n0.2,11.50,\r\n0.3,12.00,\r\n");
  QTest::newRow("No: the rows on the chart")
      << PromptAnswer::No << QByteArray("Time (s),AFR,Status\r\n0.1,14.7,\r\n");
}

void TstMainWindowExchange::exportOffersTheWholeRawFile() {
  QFETCH(PromptAnswer, answer);
  WindowFixture f;
  MainWindow& w = f.Start();
  w.List1->addItem(QStringLiteral(".1   14.7"));
  // The raw file sits in TCFiles under the fixture folder. Without it, the Yes row would have
  // nothing to export.
  QDir(f.folder.path()).mkpath(QStringLiteral("TCFiles"));
  QVERIFY(SaveWholeFile(f.Path(QStringLiteral("TCFiles/TempRAW.txt")),
                        ".1   11.00\r\n.2   11.50\r\n.3   12.00\r\n")
              .ok());
  f.prompts.Answer(answer);
  const QString exported = f.Path(QStringLiteral("run.csv"));
  f.prompts.ChooseFile(exported);
  w.mnuExportAs_Click();
  // The Yes/No/Cancel question comes first, before the save dialog, and its answer picks the
  // source.
  QCOMPARE(f.prompts.Log()[0].buttons, PromptButtons::YesNoCancel);
  QTEST(Contents(exported), "csv");
}

void TstMainWindowExchange::exportThatCannotWriteSaysWhereAndWhy() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.List1->addItem(QStringLiteral(".1   14.7"));
  // A folder stands where the file should go.
  const QString exported = f.Path(QStringLiteral("taken.csv"));
  // A folder with the target name makes the write fail while leaving the chosen path valid.
  QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("taken.csv")));
  f.prompts.ChooseFile(exported);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuExportAs_Click();
  // Two prompts: the save dialog, then the error message.
  QCOMPARE(f.prompts.Log().size(), 2);
  const ScriptedPrompts::Record& message = f.prompts.Log().last();
  QVERIFY2(message.text.contains(exported), qPrintable(message.text));
  QVERIFY(message.text.startsWith(QStringLiteral("The recording could not be exported to:")));
  // The path must be followed by a reason, not left as the last thing in the message with only
  // blank lines after it.
  QVERIFY(!message.text.endsWith(exported + QStringLiteral("\n\n")));
}

// Each row gives a file that must be refused, with the exact line that follows the fixed Bad File
// text.
void TstMainWindowExchange::openRefusesATableWithoutReadings_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("reason");  // the line under the Bad File text
  QTest::newRow("CSV of engine speed only") << "rpm.csv" << QByteArray("Time,RPM\r\n0.1,900\r\n")
                                            << "rpm.csv: no Time and AFR/Lambda columns found";
  QTest::newRow("MSL whose only oxygen column is O2 (was refused without a reason)")
      << "narrow.msl"
      << QByteArray(
             "\"MS2Extra comms342h2: MS2\"\r\nTime\tRPM\tO2\r\ns\tRPM\tV\r\n"
             "0.000\t850\t0.45\r\n")
      << "narrow.msl: no Time and AFR/Lambda columns found";
  QTest::newRow("decimal commas and a point (was read as thousands)")
      << "mixed.msl" << QByteArray("Time\tAFR\r\n0,100\t14,700\r\n0.200\t14,800\r\n")
      << "mixed.msl: line 3: \"0.200\" has a decimal point, line 2 a decimal comma";
}

// A recording is opened first, so a refused Open can be shown to leave its rows in place.
void TstMainWindowExchange::openRefusesATableWithoutReadings() {
  QFETCH(QString, name);
  QFETCH(QByteArray, file);
  QFETCH(QString, reason);
  WindowFixture f;
  MainWindow& w = f.Start();
  OpenRecording(f, w);
  const QStringList shown = Rows(w.List1);
  const QString path = f.Path(name);
  QVERIFY(SaveWholeFile(path, file).ok());
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Log().last().title, QStringLiteral("Bad File"));
  QCOMPARE(f.prompts.Log().last().text,
           QStringLiteral("This is not a D/A Dide Zidude file and can not be used.\n\n") + reason);
  QCOMPARE(Rows(w.List1), shown);
}

void TstMainWindowExchange::lambdaLogSwitchesToTheLambdaReadout() {
  WindowFixture f;
  MainWindow& w = f.Start();
  // Written the way an engine computer's log viewer writes its logs.
  const QString path = f.Path(QStringLiteral("ecu.msl"));
  // Times 0.000 and 0.100 become ".0" and ".1". Lambda 0.998 rounds to 1.00 and 0.950 becomes
  // 0.95, as the last check expects.
  QVERIFY(SaveWholeFile(path,
                        "\"MS2Extra comms342h2: MS2\"\r\nTime\tRPM\tLambda1\r\n"
                        "s\tRPM\tLambda\r\n0.000\t850\t0.998\r\n0.100\t900\t0.950\r\n")
              .ok());
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Log().last().text,
           QStringLiteral("This file was set up for Reading Lambda but the program is "
                          "currently set up for Fuel: Gasoline.  The program will be "
                          "changed to Reading Lambda to match this data file."));
  // The Lambda column sets fuelType 5 and checks the Lambda menu item, replacing the gasoline
  // default.
  QCOMPARE(w.state().fuelType, qint16(5));
  QVERIFY(w.mnuLambda->isChecked());
  QCOMPARE(Rows(w.List1), (QStringList{".0   1.00", ".1   0.95"}));
}

// First row: 0.853 is kept to two decimals as 0.85. Second: "0,100" reads as 0.1 s and "14,700" as
// 14.70. Third: the semicolon sheet's empty "Zeit" column is passed over for "Time (s)".
void TstMainWindowExchange::openedLogsKeepTheirReadings_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("lambda");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("three-decimal lambda CSV keeps two decimals (opened as a 0.1 staircase)")
      << QByteArray("Time,Lambda\r\n0.0,0.853\r\n0.1,0.871\r\n0.2,0.889\r\n0.3,0.912\r\n") << true
      << QStringList{".0   0.85", ".1   0.87", ".2   0.89", ".3   0.91"};
  QTest::newRow("tab and decimal commas: tenths of a second (opened as 100 s and 14700)")
      << QByteArray("Time\tAFR\r\n0,100\t14,700\r\n1,500\t13,2\r\n") << false
      << QStringList{".1   14.70", "1.5   13.2"};
  QTest::newRow("German spreadsheet with semicolons")
      << QByteArray("Zeit;Time (s);AFR\r\n;0,1;14,7\r\n;0,2;15,1\r\n") << false
      << QStringList{".1   14.7", ".2   15.1"};
}

void TstMainWindowExchange::openedLogsKeepTheirReadings() {
  QFETCH(QByteArray, file);
  QFETCH(bool, lambda);
  WindowFixture f;
  MainWindow& w = f.Start();
  const QString path = f.Path(QStringLiteral("log.csv"));
  QVERIFY(SaveWholeFile(path, file).ok());
  f.prompts.ChooseFile(path);
  // Only the lambda row shows the fuel switch message. An AFR log matches the gasoline default, so
  // no prompt is queued for it.
  if (lambda) f.prompts.Answer(PromptAnswer::Ok);  // the switch to the lambda readout
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Pending(), 0);
  QCOMPARE(w.state().fuelType, qint16(lambda ? 5 : 0));
  QTEST(Rows(w.List1), "rows");
}

void TstMainWindowExchange::exportOfAnOpenedFileKeepsEveryDigit_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("log");
  QTest::addColumn<QByteArray>("csv");
  QTest::newRow("lambda .85 is 0.85 (was rounded to 0.9)")
      << 5 << ".1   .85\r\n.2   .87\r\n.3   .94\r\n.4   1.03\r\n.5   1.15\r\n"
      << QByteArray(
             "Time (s),Lambda,Status\r\n0.1,0.85,\r\n0.2,0.87,\r\n0.3,0.94,\r\n0.4,1.03,\r\n"
             "0.5,1.15,\r\n");
  QTest::newRow("RQ-M9 12.54 as the raw file exports it (was 12.5)")
      << 0 << ".1   12.54\r\n.2   12.46\r\n"
      << QByteArray("Time (s),AFR,Status\r\n0.1,12.54,\r\n0.2,12.46,\r\n");
}

// Each row gives the fuel, the log text and the CSV that both export choices must produce.
void TstMainWindowExchange::exportOfAnOpenedFileKeepsEveryDigit() {
  QFETCH(int, fuel);
  QFETCH(QString, log);
  QFETCH(QByteArray, csv);
  WindowFixture f;
  MainWindow& w = f.Start();
  // The raw file of the recording that was saved: both exports agree with it.
  QDir(f.folder.path()).mkpath(QStringLiteral("TCFiles"));
  QVERIFY(SaveWholeFile(f.Path(QStringLiteral("TCFiles/TempRAW.txt")), log.toLatin1()).ok());
  DataFileContent content;
  content.loggerModel = 100;
  content.fuelType = static_cast<qint16>(fuel);
  content.log = log;
  const QString path = f.Path(QStringLiteral("AFFiles/run"));
  QVERIFY(SaveWholeFile(path, DataFileBytes(content)).ok());
  f.prompts.ChooseFile(path);
  // Fuel 5 differs from the gasoline default, so opening shows the switch message, and it needs an
  // Ok.
  if (fuel == 5) f.prompts.Answer(PromptAnswer::Ok);  // the switch to the lambda readout
  w.mnuOpen_Click();

  // Each pass queues its own answer and file choice and writes a separate file, so the two exports
  // cannot overwrite each other.
  for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
    f.prompts.Answer(answer);  // No: the opened recording; Yes: the raw file
    const QString exported = f.Path(answer == PromptAnswer::No ? QStringLiteral("opened.csv")
                                                               : QStringLiteral("raw.csv"));
    f.prompts.ChooseFile(exported);
    w.mnuExportAs_Click();
    QCOMPARE(Contents(exported), csv);
  }
  QCOMPARE(f.prompts.Pending(), 0);
}

void TstMainWindowExchange::reviewReportWritesOnePdf() {
  WindowFixture f;
  MainWindow& w = f.Start();
  OpenRecording(f, w);
  const QString report = f.Path(QStringLiteral("pull.pdf"));
  f.prompts.ChooseFile(report);
  w.mnuReviewReport_Click();
  // The report's proposed name comes from the opened file "pull", with ".pdf" added.
  QCOMPARE(f.prompts.Log().last().dialog.fileName, QStringLiteral("pull.pdf"));
  QVERIFY(Contents(report).startsWith("%PDF"));
  QCOMPARE(f.prompts.Pending(), 0);
}

void TstMainWindowExchange::reviewReportCoversTheWholeSavedRecording() {
  // Five-second sections: the chart shows only the last three after a
  // replot, while the list keeps every reading of the file.
  WindowFixture f;
  // The settings are written before Start so that the window reads them at start-up. The leading 5
  // gives the five-second sections named in the comment above.
  f.WriteSettings(" 5 \r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n\r\n\r\n 100 \r\n 1 \r\n");
  MainWindow& w = f.Start();
  DataFileContent content;
  // 300 readings at 0.0, 0.1 … 29.9 s, all 14.7; arg(i / 10.0, 0, 'f', 1) gives "0.0" for i = 0
  // and "29.9" for i = 299.
  for (int i = 0; i < 300; ++i)
    content.log += QStringLiteral("%1   14.7\r\n").arg(i / 10.0, 0, 'f', 1);
  const QString path = f.Path(QStringLiteral("AFFiles/long"));
  QVERIFY(SaveWholeFile(path, DataFileBytes(content)).ok());
  f.prompts.ChooseFile(path);
  w.mnuOpen_Click();
  QCOMPARE(w.List1->count(), 300);
  const QString report = f.Path(QStringLiteral("long.pdf"));
  f.prompts.ChooseFile(report);
  w.mnuReviewReport_Click();
  // The report is written before this check, so a missing pdftotext skips only the text check, not
  // the report itself.
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) QSKIP("poppler-utils (pdftotext) is not installed");
  QProcess text;
  text.start(pdftotext, {report, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(60000));
  const QByteArray page = text.readAllStandardOutput();
  // 300 is the full file, although the chart shows only the last three five-second sections after
  // the replot.
  QVERIFY2(page.contains("Readings: 300"), page.constData());
}

void TstMainWindowExchange::reviewReportEndsForVeryLargeTimes() {
  // Rows an imported log can hold; the page's ticks are 0.1 s apart there.
  WindowFixture f;
  MainWindow& w = f.Start();
  // Near 1.7e15 two adjacent doubles are 0.25 apart, so adding 0.1 to a time gives back the same
  // value. The test checks that the report is still written and the slot returns.
  w.List1->addItem(QStringLiteral("1700000000000000.0   14.7"));
  w.List1->addItem(QStringLiteral("1700000000000000.5   14.8"));
  const QString report = f.Path(QStringLiteral("far.pdf"));
  f.prompts.ChooseFile(report);
  w.mnuReviewReport_Click();
  QVERIFY(Contents(report).startsWith("%PDF"));
  QCOMPARE(f.prompts.Pending(), 0);
}

QTEST_MAIN(TstMainWindowExchange)
#include "tst_main_window_exchange.moc"
