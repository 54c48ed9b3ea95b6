/*
 * Checks the fuel-settings helpers from base/fuel_settings.h: the strip-chart range for each fuel
 * and logger model, the table of fuel factors and names, the list item chosen for a line
 * thickness, and the two recording hints. Each *_data slot feeds rows to the slot of the same
 * name, and every value is compared exactly, so a change in rounding shows up as a failure.
 */
#include <QTest>

#include "base/fuel_settings.h"

class TstFuelSettings : public QObject {
  Q_OBJECT
 private slots:
  void rangeByFuelAndModel_data();
  void rangeByFuelAndModel();
  void fuelTable_data();
  void fuelTable();
  void thicknessItem_data();
  void thicknessItem();
  void hints();
};

void TstFuelSettings::rangeByFuelAndModel_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<int>("model");
  QTest::addColumn<double>("scaleMin");
  QTest::addColumn<double>("scaleMax");
  QTest::addColumn<double>("scaleFactor");
  QTest::newRow("gasoline RQ-G7") << 0 << 0 << 11.0 << 17.0 << 0.16666666666666666;
  QTest::newRow("gasoline RQ-M9") << 0 << 100 << 8.0 << 20.0 << 0.08333333333333333;
  QTest::newRow("methanol RQ-G7") << 1 << 0 << 4.5 << 7.5 << 0.3333333333333333;
  QTest::newRow("methanol RQ-M9") << 1 << 100 << 3.0 << 9.0 << 0.16666666666666666;
  QTest::newRow("ethanol RQ-G7") << 2 << 0 << 6.0 << 12.0 << 0.16666666666666666;
  QTest::newRow("ethanol RQ-M9") << 2 << 100 << 4.0 << 16.0 << 0.08333333333333333;
  QTest::newRow("propane RQ-G7") << 3 << 0 << 12.0 << 18.0 << 0.16666666666666666;
  QTest::newRow("propane RQ-M9") << 3 << 100 << 9.0 << 21.0 << 0.08333333333333333;
  QTest::newRow("CNG RQ-G7") << 4 << 0 << 10.0 << 16.0 << 0.16666666666666666;
  QTest::newRow("CNG RQ-M9") << 4 << 100 << 8.0 << 20.0 << 0.08333333333333333;
  // The ends pass through single precision: 0.6 arrives as 0.6000000238.
  QTest::newRow("lambda RQ-G7 via single precision")
      << 5 << 0 << 0.60000002384185791 << 1.2000000476837158 << 1.6666666004392863;
  QTest::newRow("lambda RQ-M9 via single precision")
      << 5 << 100 << 0.30000001192092896 << 1.5 << 0.8333333416117563;
  // Models 7 and -100 both fall back to the RQ-G7 range.
  QTest::newRow("model 7 from a damaged settings file acts as RQ-G7")
      << 0 << 7 << 11.0 << 17.0 << 0.16666666666666666;
  QTest::newRow("model -100 acts as RQ-G7")
      << 5 << -100 << 0.60000002384185791 << 1.2000000476837158 << 1.6666666004392863;
  // A fuel past the table, such as 9, falls back to the gasoline range.
  QTest::newRow("fuel 9 uses the gasoline row") << 9 << 100 << 8.0 << 20.0 << 0.08333333333333333;
}

void TstFuelSettings::rangeByFuelAndModel() {
  QFETCH(int, fuel);
  QFETCH(int, model);
  QFETCH(double, scaleMin);
  QFETCH(double, scaleMax);
  QFETCH(double, scaleFactor);
  const StripChartScale scale = StripChartScaleFor(FuelType(fuel), LoggerModel(model));
  // Exact comparisons: a double-precision route (0.6 as 0.59999999999999998) must fail here.
  QCOMPARE(scale.scaleMin, scaleMin);
  QCOMPARE(scale.scaleMax, scaleMax);
  QCOMPARE(scale.scaleFactor, scaleFactor);
  // The range must not be inverted, which also keeps scaleFactor positive.
  QVERIFY(scale.scaleMax > scale.scaleMin);
}

// Each fuel has a factor and a display name. For lambda the factor is 1/14.7 and the name labels
// the readout instead of a fuel.
void TstFuelSettings::fuelTable_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<double>("factor");
  QTest::addColumn<QString>("name");
  QTest::newRow("gasoline") << 0 << 1.0 << "Fuel: Gasoline";
  QTest::newRow("methanol") << 1 << 0.442 << "Fuel: Methanol";
  QTest::newRow("ethanol") << 2 << 0.614 << "Fuel: Ethanol";
  QTest::newRow("propane") << 3 << 1.072 << "Fuel: Propane";
  QTest::newRow("CNG") << 4 << 0.99 << "Fuel: CNG";
  QTest::newRow("lambda names the readout") << 5 << 1.0 / 14.7 << "Reading Lambda";
}

void TstFuelSettings::fuelTable() {
  QFETCH(int, fuel);
  QFETCH(double, factor);
  QFETCH(QString, name);
  QCOMPARE(FuelFactor(FuelType(fuel)), factor);
  QCOMPARE(FuelName(FuelType(fuel)), name);

  // FillFuelTable must agree entry for entry with FuelFactor and FuelName. The factors start at
  // zero, so an entry it leaves unset shows up as 0.
  double factors[kFuelCount] = {};
  QString names[kFuelCount];
  FillFuelTable(factors, names);
  QCOMPARE(factors[fuel], factor);
  QCOMPARE(names[fuel], name);
}

void TstFuelSettings::thicknessItem_data() {
  QTest::addColumn<int>("lineThickness");
  QTest::addColumn<int>("item");
  QTest::newRow("0 thin") << 0 << 0;
  QTest::newRow("1 thick") << 1 << 1;
  QTest::newRow("2 thickest") << 2 << 2;
  // A thickness outside 0 to 2, such as 9 or -1, shows as item 0 (thin).
  QTest::newRow("9 from a damaged file shows thin") << 9 << 0;
  QTest::newRow("-1 shows thin") << -1 << 0;
}

void TstFuelSettings::thicknessItem() {
  QFETCH(int, lineThickness);
  QFETCH(int, item);
  QCOMPARE(ThicknessItem(qint16(lineThickness)), item);
}

void TstFuelSettings::hints() {
  // Both hints are compared as exact text, key names included.
  QCOMPARE(StopHint(), QStringLiteral("Click on 'Stop' or press <F2> to stop recording."));
  QCOMPARE(StartHint(), QStringLiteral("Click on 'Start' or press <F1> to start recording data."));
}

QTEST_GUILESS_MAIN(TstFuelSettings)
#include "tst_fuel_settings.moc"
