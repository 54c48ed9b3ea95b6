/*
 * Checks that the main window's settings-driven menus for fuel, logger model, line thickness and
 * raw-file recording show the check marks, captions, scale ranges and prompts that follow from a
 * settings file or a menu choice. Each test builds a WindowFixture, may write a settings file with
 * SettingsWith before Start, then triggers menu actions or calls UpdateForm or Activate and reads
 * state() and the window's widgets. The Checked helpers turn each group of actions into the object
 * names of its checked members, so comparing with a one-name list proves exactly one mark in the
 * group. fixture.prompts records message boxes and supplies scripted answers, so tests can count
 * and inspect them.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "base/fuel_settings.h"
#include "base/paths.h"
#include "display/gauge.h"
#include "display/picture_box.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"

class TstSettingsMenus : public QObject {
  Q_OBJECT
 private slots:
  void startUpWithoutSettings();
  void checkMarksFromSettings_data();
  void checkMarksFromSettings();
  void fuelItems_data();
  void fuelItems();
  void loggerItems_data();
  void loggerItems();
  void thicknessMarkWaitsForUpdateForm();
  void hintWhileRecordingOrIdle_data();
  void hintWhileRecordingOrIdle();
  void unknownFuelTakenAsGasoline_data();
  void unknownFuelTakenAsGasoline();
  void activationAppliesModeAndClearsReadout();
};

namespace {

// A settings file with the given line thickness, logger model and raw-file switch.
QByteArray SettingsWith(int thickness, int model, int recordToFile) {
  // The three arguments fill the placeholders in order and every other line stays fixed, so tests
  // vary only thickness, model and the record switch; the text is handed over as Latin-1 bytes.
  return QStringLiteral(
             " 15 \r\n\r\n\r\n\r\n\r\n %1 \r\n 0 \r\n\r\n\r\n %2 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n "
             "%3 \r\n")
      .arg(thickness)
      .arg(model)
      .arg(recordToFile)
      .toLatin1();
}

// Returns the objectName of each checked action in the order given; an empty list means no mark,
// and two names mean two marks, which fails any single-name comparison.
QStringList Checked(std::initializer_list<QAction*> items) {
  QStringList names;
  for (QAction* item : items)
    if (item->isChecked()) names << item->objectName();
  return names;
}

QStringList CheckedFuel(MainWindow& w) {
  return Checked({w.mnuGasoline, w.mnuMethanol, w.mnuEthanol, w.mnuPropane, w.mnuCNG, w.mnuLambda});
}
QStringList CheckedThickness(MainWindow& w) {
  return Checked({w.mnuThin, w.mnuThick, w.mnuThickest});
}
QStringList CheckedModel(MainWindow& w) { return Checked({w.mnuRQG7, w.mnuRQM9}); }
QStringList CheckedRecord(MainWindow& w) {
  return Checked({w.mnuDoNotRecordToFile, w.mnuRecordToFile});
}

// qFatal stops the whole run when no action has that object name, so a misspelt name in a data row
// fails at once instead of being dereferenced as null.
QAction* Item(MainWindow& w, const QString& name) {
  QAction* item = w.findChild<QAction*>(name);
  if (!item) qFatal("no menu item %s", qPrintable(name));
  return item;
}

}  // namespace

// With no settings file written, the first item of each menu group is expected to be checked and
// the defaults loaded.
void TstSettingsMenus::startUpWithoutSettings() {
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  // Shown, the window is activated once, which applies the mode again now that
  // start-up has left the program idle.
  w.Activate();
  const AppState& st = w.state();
  QCOMPARE(CheckedFuel(w), QStringList{"mnuGasoline"});
  QCOMPARE(CheckedModel(w), QStringList{"mnuRQG7"});
  QCOMPARE(CheckedThickness(w), QStringList{"mnuThin"});
  QCOMPARE(CheckedRecord(w), QStringList{"mnuDoNotRecordToFile"});
  QCOMPARE(w.Label1[4]->text(), QStringLiteral("Fuel: Gasoline"));
  QCOMPARE(w.Label1[3]->text(), StartHint());
  QCOMPARE(st.scaleMin, 11.0);
  QCOMPARE(st.scaleMax, 17.0);
  // 1/6 is one over the width of the 11 to 17 range checked just above.
  QCOMPARE(st.scaleFactor, 1.0 / 6.0);
  QCOMPARE(st.fuelFactors[5], 1.0 / 14.7);
  QCOMPARE(st.fuelNames[3], QStringLiteral("Fuel: Propane"));
  QVERIFY(w.mnuAFSensorType->menuAction()->isVisible());
  QVERIFY(w.mnuFuelType->menuAction()->isVisible());
  QCOMPARE(st.dataFolder, QStringLiteral("\\AFFiles"));
  QCOMPARE(st.textFolder, QStringLiteral("\\Text\\"));
  QCOMPARE(st.channelCount, qint16(1));
  QCOMPARE(st.programKindName, QStringLiteral("D/A Dide Zidude"));
  QCOMPARE(w.mnuAbout->text(), QStringLiteral("About D/A Dide Zidude"));
  QCOMPARE(w.Label3->text(), QStringLiteral("Time     A/F"));
  QCOMPARE(w.List1->width(), TwipsToPixels(1575));
  QVERIFY(w.Picture5[0]->isVisibleTo(&w));
  QVERIFY(w.Command3->isVisibleTo(&w));
  QVERIFY(w.Picture2->isVisibleTo(&w));
  // A default start must not show any message box.
  QCOMPARE(fixture.prompts.Log().size(), 0);
}

void TstSettingsMenus::checkMarksFromSettings_data() {
  QTest::addColumn<int>("thickness");
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("recordToFile");
  QTest::addColumn<QString>("thicknessItem");
  QTest::addColumn<QString>("modelItem");
  QTest::addColumn<QString>("recordItem");
  QTest::addColumn<double>("scaleMax");
  // Rows show the mapping: model 100 checks mnuRQM9 with scaleMax 20, models 0 and 7 check mnuRQG7
  // with 17, thickness 9 outside 0 to 2 falls back to mnuThin, and a record switch of 2 reads as
  // off like 0.
  QTest::newRow("RQ-M9, thick, recording to file") << 1 << 100 << 1 << "mnuThick"
                                                   << "mnuRQM9"
                                                   << "mnuRecordToFile" << 20.0;
  QTest::newRow("thickest") << 2 << 0 << 0 << "mnuThickest"
                            << "mnuRQG7"
                            << "mnuDoNotRecordToFile" << 17.0;
  QTest::newRow("model 7 checks RQ-G7 and uses its range") << 0 << 7 << 0 << "mnuThin"
                                                           << "mnuRQG7"
                                                           << "mnuDoNotRecordToFile" << 17.0;
  QTest::newRow("thickness 9 checks Thin") << 9 << 100 << 0 << "mnuThin"
                                           << "mnuRQM9"
                                           << "mnuDoNotRecordToFile" << 20.0;
  QTest::newRow("raw-file switch 2 counts as off") << 0 << 0 << 2 << "mnuThin"
                                                   << "mnuRQG7"
                                                   << "mnuDoNotRecordToFile" << 17.0;
}

void TstSettingsMenus::checkMarksFromSettings() {
  QFETCH(int, thickness);
  QFETCH(int, model);
  QFETCH(int, recordToFile);
  QFETCH(QString, thicknessItem);
  QFETCH(QString, modelItem);
  QFETCH(QString, recordItem);
  QFETCH(double, scaleMax);
  WindowFixture fixture;
  fixture.WriteSettings(SettingsWith(thickness, model, recordToFile));
  MainWindow& w = fixture.Start();
  // The model number is kept as loaded, even 7, while the check mark and range follow the mnuRQG7
  // case.
  QCOMPARE(w.state().loggerModel, qint16(model));
  QCOMPARE(CheckedThickness(w), QStringList{thicknessItem});
  QCOMPARE(CheckedModel(w), QStringList{modelItem});
  QCOMPARE(CheckedRecord(w), QStringList{recordItem});
  QCOMPARE(w.state().scaleMax, scaleMax);
}

void TstSettingsMenus::fuelItems_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("model");
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<double>("scaleMin");
  QTest::addColumn<double>("scaleMax");
  QTest::addColumn<QString>("topLabel");
  // Each row gives the item, the starting model, the expected fuelType index, caption, scale range
  // and the top gauge label; propane's index 3 gets 12 to 18 under model 0 but 9 to 21 under model
  // 100.
  QTest::newRow("methanol RQ-G7") << "mnuMethanol" << 0 << 1 << "Fuel: Methanol" << 4.5 << 7.5
                                  << "6.0";
  QTest::newRow("ethanol RQ-M9") << "mnuEthanol" << 100 << 2 << "Fuel: Ethanol" << 4.0 << 16.0
                                 << "10.0";
  QTest::newRow("propane RQ-G7") << "mnuPropane" << 0 << 3 << "Fuel: Propane" << 12.0 << 18.0
                                 << "15.0";
  QTest::newRow("propane RQ-M9") << "mnuPropane" << 100 << 3 << "Fuel: Propane" << 9.0 << 21.0
                                 << "15.0";
  QTest::newRow("CNG RQ-G7") << "mnuCNG" << 0 << 4 << "Fuel: CNG" << 10.0 << 16.0 << "13.0";
  QTest::newRow("lambda RQ-M9 reads lambda")
      << "mnuLambda" << 100 << 5 << "Reading Lambda" << double(0.3f) << 1.5 << ".9";
  QTest::newRow("gasoline again") << "mnuGasoline" << 0 << 0 << "Fuel: Gasoline" << 11.0 << 17.0
                                  << "14.0";
}

void TstSettingsMenus::fuelItems() {
  QFETCH(QString, item);
  QFETCH(int, model);
  QFETCH(int, fuel);
  QFETCH(QString, caption);
  QFETCH(double, scaleMin);
  QFETCH(double, scaleMax);
  QFETCH(QString, topLabel);
  WindowFixture fixture;
  fixture.WriteSettings(SettingsWith(0, model, 0));
  MainWindow& w = fixture.Start();
  // CNG is chosen first so that the gasoline row switches away from another fuel rather than
  // re-choosing the start-up fuel.
  if (item == QLatin1String("mnuGasoline")) w.mnuCNG->trigger();
  Item(w, item)->trigger();
  QCOMPARE(w.state().fuelType, qint16(fuel));
  QCOMPARE(CheckedFuel(w), QStringList{item});
  QCOMPARE(w.Label1[4]->text(), caption);
  QCOMPARE(w.state().scaleMin, scaleMin);
  QCOMPARE(w.state().scaleMax, scaleMax);
  // The gauge face follows the new scale at once.
  QCOMPARE(w.Label10[0]->text(), topLabel);
  // gaugeMin is a float, so the expected minimum is narrowed before comparing.
  QCOMPARE(w.gauge().Scale().gaugeMin, float(scaleMin));
  // The heading over the list stays A/F even for the lambda readout.
  QCOMPARE(w.Label3->text(), QStringLiteral("Time     A/F"));
  QCOMPARE(fixture.prompts.Log().size(), 0);
}

void TstSettingsMenus::loggerItems_data() {
  QTest::addColumn<int>("startModel");
  QTest::addColumn<QString>("item");
  QTest::addColumn<int>("model");
  QTest::addColumn<QString>("message");
  QTest::addColumn<double>("scaleMax");
  QTest::newRow("RQ-M9 chosen on RQ-G7")
      << 0 << "mnuRQM9" << 100 << "Program will now assume a RQ-9 A/F system." << 20.0;
  QTest::newRow("RQ-G7 chosen on RQ-M9")
      << 100 << "mnuRQG7" << 0 << "Program will now assume a RQ-G7 gauge A/F system." << 17.0;
  // Choosing the model that is already checked must still show its message.
  QTest::newRow("RQ-M9 chosen again still tells")
      << 100 << "mnuRQM9" << 100 << "Program will now assume a RQ-9 A/F system." << 20.0;
  QTest::newRow("RQ-G7 over a damaged model 7")
      << 7 << "mnuRQG7" << 0 << "Program will now assume a RQ-G7 gauge A/F system." << 17.0;
}

void TstSettingsMenus::loggerItems() {
  QFETCH(int, startModel);
  QFETCH(QString, item);
  QFETCH(int, model);
  QFETCH(QString, message);
  QFETCH(double, scaleMax);
  WindowFixture fixture;
  fixture.WriteSettings(SettingsWith(0, startModel, 0));
  MainWindow& w = fixture.Start();
  // The warning flag and the readout are set beforehand so the later checks for 0 and for empty
  // text prove the model choice resets both.
  RecorderTestAccess::State(w.recorder()).formatWarningShown = 1;
  w.Label11[0]->setText(QStringLiteral("14.7"));
  // Ok answers the one message box the model item is expected to show.
  fixture.prompts.Answer(PromptAnswer::Ok);
  Item(w, item)->trigger();

  QCOMPARE(fixture.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& shown = fixture.prompts.Log().first();
  QCOMPARE(shown.text, message);
  QCOMPARE(shown.title, kDefaultTitle);
  QCOMPARE(shown.buttons, PromptButtons::Ok);
  QCOMPARE(shown.icon, PromptIcon::None);
  QCOMPARE(w.state().loggerModel, qint16(model));
  QCOMPARE(w.recorder().FormatWarningShown(), qint16(0));
  QCOMPARE(CheckedModel(w), QStringList{item});
  QCOMPARE(w.state().scaleMax, scaleMax);
  QCOMPARE(w.Label11[0]->text(), QString());
}

// Thickness items change lineThickness at once, but the mark stays where it was until UpdateForm
// runs.
void TstSettingsMenus::thicknessMarkWaitsForUpdateForm() {
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  w.mnuThick->trigger();
  QCOMPARE(w.state().lineThickness, qint16(1));
  QCOMPARE(CheckedThickness(w), QStringList{"mnuThin"});
  w.mnuThickest->trigger();
  QCOMPARE(w.state().lineThickness, qint16(2));
  QCOMPARE(CheckedThickness(w), QStringList{"mnuThin"});
  // Choosing the checked item must not take its mark away either.
  w.mnuThin->trigger();
  QCOMPARE(w.state().lineThickness, qint16(0));
  QCOMPARE(CheckedThickness(w), QStringList{"mnuThin"});
  w.mnuThickest->trigger();
  // The next UpdateForm (here a fuel item) moves the mark.
  w.mnuEthanol->trigger();
  QCOMPARE(CheckedThickness(w), QStringList{"mnuThickest"});
  QCOMPARE(fixture.prompts.Log().size(), 0);
}

void TstSettingsMenus::hintWhileRecordingOrIdle_data() {
  QTest::addColumn<int>("stopFlag");
  QTest::addColumn<QString>("hint");
  QTest::newRow("idle shows the start hint") << 1 << StartHint();
  QTest::newRow("recording shows the stop hint") << 0 << StopHint();
}

void TstSettingsMenus::hintWhileRecordingOrIdle() {
  QFETCH(int, stopFlag);
  QFETCH(QString, hint);
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  w.Label1[3]->setText(QStringLiteral("stale"));
  // Per the data rows, stopFlag 1 means idle and 0 means recording; the stale label text shows the
  // hint is rewritten either way.
  RecorderTestAccess::State(w.recorder()).stopFlag = qint16(stopFlag);
  w.mnuMethanol->trigger();
  QCOMPARE(w.Label1[3]->text(), hint);
  // Both hint texts stay stored in state whichever one is shown.
  QCOMPARE(w.state().stopHint, StopHint());
  QCOMPARE(w.state().startHint, StartHint());
}

void TstSettingsMenus::unknownFuelTakenAsGasoline_data() {
  QTest::addColumn<int>("fuel");
  QTest::newRow("fuel 9") << 9;
  QTest::newRow("fuel -1") << -1;
  QTest::newRow("fuel 6, just past lambda") << 6;
}

void TstSettingsMenus::unknownFuelTakenAsGasoline() {
  QFETCH(int, fuel);
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  // Lambda is chosen first so fuelType starts away from 0; the out-of-range value then written
  // directly must be reset by UpdateForm to gasoline, not left at lambda.
  w.mnuLambda->trigger();
  w.state().fuelType = qint16(fuel);
  w.UpdateForm();
  QCOMPARE(w.state().fuelType, qint16(0));
  QCOMPARE(CheckedFuel(w), QStringList{"mnuGasoline"});
  QCOMPARE(w.Label1[4]->text(), QStringLiteral("Fuel: Gasoline"));
  QCOMPARE(w.state().scaleMin, 11.0);
  QCOMPARE(w.state().scaleMax, 17.0);
}

void TstSettingsMenus::activationAppliesModeAndClearsReadout() {
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  // The needle is drawn at 16.5 and its end recorded, so the test can show Activate clears the
  // readout text but leaves the needle.
  w.DrawGaugeNeedle(0, 16.5f);
  const double needleX = w.Line1[0]->x2;
  w.Label11[0]->setText(QStringLiteral("16.5"));
  // Hiding the menu and clearing the data folder makes Activate's restoring of both visible.
  w.mnuAFSensorType->menuAction()->setVisible(false);
  w.state().dataFolder.clear();
  w.Activate();
  QVERIFY(w.mnuAFSensorType->menuAction()->isVisible());
  QCOMPARE(w.state().dataFolder, QStringLiteral("\\AFFiles"));
  QCOMPARE(w.Label11[0]->text(), QString());
  // The needle keeps its place until the next reading.
  QCOMPARE(w.Line1[0]->x2, needleX);
}

QTEST_MAIN(TstSettingsMenus)
#include "tst_settings_menus.moc"
