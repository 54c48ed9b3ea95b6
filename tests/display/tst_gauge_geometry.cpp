/*
 * Checks the dial's geometry without a window: user coordinates fitted to the control's size, the
 * mapping from a fuel scale to needle angles, the seven labels' text and places, the tick marks,
 * the needle's end point and the colour chosen for a reading. GaugeScaleFor turns a low and high
 * end into the GaugeScale that the label, angle and needle functions all take, so most tests start
 * from it. The needle rows put the low end at the lower left and the high end at the lower right,
 * three quarters of a turn clockwise through the top.
 */
#include <QTest>
#include <cmath>

#include "base/fuel_settings.h"
#include "base/palette.h"
#include "display/gauge_geometry.h"

class TstGaugeGeometry : public QObject {
  Q_OBJECT
 private slots:
  void coordinates_data();
  void coordinates();
  void scaleMapping();
  void dialLabels_data();
  void dialLabels();
  void labelPlaces_data();
  void labelPlaces();
  void ticks();
  void needleEnd_data();
  void needleEnd();
  void zoneColour_data();
  void zoneColour();
};

// The shorter side spans −1..1 and the longer side is stretched by the ratio of the sides, centred
// on 0. A side under 100 twips counts as 100, so 400 × 30 becomes 400 × 100, a ratio of 4, giving
// left −4 and width 8.
void TstGaugeGeometry::coordinates_data() {
  QTest::addColumn<double>("widthTwips");
  QTest::addColumn<double>("heightTwips");
  QTest::addColumn<double>("left");
  QTest::addColumn<double>("top");
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("height");
  QTest::newRow("wider than tall: height -1..1")
      << 4335.0 << 4035.0 << -4335.0 / 4035.0 << -1.0 << 2 * 4335.0 / 4035.0 << 2.0;
  QTest::newRow("taller than wide: width -1..1") << 2000.0 << 3000.0 << -1.0 << -1.5 << 2.0 << 3.0;
  QTest::newRow("square") << 1500.0 << 1500.0 << -1.0 << -1.0 << 2.0 << 2.0;
  QTest::newRow("collapsed sides count as 100 twips") << 0.0 << 50.0 << -1.0 << -1.0 << 2.0 << 2.0;
  QTest::newRow("one collapsed side") << 400.0 << 30.0 << -4.0 << -1.0 << 8.0 << 2.0;
}

void TstGaugeGeometry::coordinates() {
  QFETCH(double, widthTwips);
  QFETCH(double, heightTwips);
  QFETCH(double, left);
  QFETCH(double, top);
  QFETCH(double, width);
  QFETCH(double, height);
  const GaugeUserScale scale = GaugeCoordinates(widthTwips, heightTwips);
  QCOMPARE(scale.left, left);
  QCOMPARE(scale.top, top);
  QCOMPARE(scale.width, width);
  QCOMPARE(scale.height, height);
}

// For 11..17 the six units share three quarters of a turn, so each unit gets 1.5 × 3.1416 / 6 =
// 3.1416 / 4 radians. The zero-angle offset is five sixths of the range, here 5.
void TstGaugeGeometry::scaleMapping() {
  const GaugeScale gasoline = GaugeScaleFor(11, 17);
  QCOMPARE(gasoline.gaugeMin, 11.0f);
  QCOMPARE(gasoline.gaugeMax, 17.0f);
  QCOMPARE(gasoline.radiansPerUnit, 3.1416 / 4);
  QCOMPARE(gasoline.zeroAngleOffset, 5.0);
  // The range is taken in single precision, as the gauge holds its ends.
  const GaugeScale lambda = GaugeScaleFor(0.6000000238418579, 1.2000000476837158);
  QCOMPARE(lambda.gaugeMin, 0.6f);
  QCOMPARE(lambda.zeroAngleOffset, (5.0 / 6.0) * double(1.2f - 0.6f));
}

// Values under 1 lose their leading zero and the others show one decimal. The last row shows that
// a step of exactly 6 gives whole numbers.
void TstGaugeGeometry::dialLabels_data() {
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  QTest::addColumn<QStringList>("clockwise");  // labels 3, 2, 1, 0, 7, 6, 5
  QTest::newRow("gasoline RQ-G7") << 11.0 << 17.0 << QStringList{"11.0", "12.0", "13.0", "14.0",
                                                                 "15.0", "16.0", "17.0"};
  QTest::newRow("methanol RQ-G7") << 4.5 << 7.5
                                  << QStringList{"4.5", "5.0", "5.5", "6.0", "6.5", "7.0", "7.5"};
  QTest::newRow("lambda RQ-G7 without leading zeros")
      << double(0.6f) << double(1.2f) << QStringList{".6", ".7", ".8", ".9", "1.0", "1.1", "1.2"};
  QTest::newRow("lambda RQ-M9") << double(0.3f) << 1.5
                                << QStringList{".3", ".5", ".7", ".9", "1.1", "1.3", "1.5"};
  QTest::newRow("gasoline RQ-M9") << 8.0 << 20.0 << QStringList{"8.0",  "10.0", "12.0", "14.0",
                                                                "16.0", "18.0", "20.0"};
  QTest::newRow("propane RQ-G7 whole numbers")
      << 12.0 << 18.0 << QStringList{"12.0", "13.0", "14.0", "15.0", "16.0", "17.0", "18.0"};
  QTest::newRow("step of exactly 6 drops the decimal")
      << 6.0 << 42.0 << QStringList{"6", "12", "18", "24", "30", "36", "42"};
}

void TstGaugeGeometry::dialLabels() {
  QFETCH(double, low);
  QFETCH(double, high);
  QFETCH(QStringList, clockwise);
  const GaugeScale scale = GaugeScaleFor(low, high);
  // Labels 3 and 5 are the low and high ends, and are checked against the scale's own ends below.
  const int order[7] = {3, 2, 1, 0, 7, 6, 5};
  QStringList shown;
  for (int i : order) shown << GaugeLabelText(scale, i);
  QCOMPARE(shown, clockwise);
  QCOMPARE(GaugeLabelText(scale, kHiddenGaugeLabel), QString());
  QCOMPARE(GaugeLabelValue(scale, 5), scale.gaugeMax);
  QCOMPARE(GaugeLabelValue(scale, 3), scale.gaugeMin);
}

// Label centres lie 0.7 from the dial's centre, and 0.49497 is 0.7 × √½ for the diagonal labels.
// The 3 and 9 o'clock labels sit further in, at 0.62. Y grows downward, so the top label is at
// −0.7.
void TstGaugeGeometry::labelPlaces_data() {
  QTest::addColumn<int>("label");
  QTest::addColumn<double>("centreX");
  QTest::addColumn<double>("centreY");
  QTest::newRow("0 at the top") << 0 << 0.0 << -0.7;
  QTest::newRow("2 at 9 o'clock, moved in") << 2 << -0.62 << 0.0;
  QTest::newRow("3 at the lower left") << 3 << -0.49497 << 0.49497;
  QTest::newRow("6 at 3 o'clock, moved in") << 6 << 0.62 << 0.0;
  QTest::newRow("7 at the upper right") << 7 << 0.49497 << -0.49497;
}

void TstGaugeGeometry::labelPlaces() {
  QFETCH(int, label);
  QFETCH(double, centreX);
  QFETCH(double, centreY);
  const double width = 0.3, height = 0.16;
  // The function returns the top-left corner, so half the box size is added back before the
  // centres are compared.
  const QPointF topLeft = GaugeLabelTopLeft(label, width, height);
  QVERIFY2(std::abs(topLeft.x() + width / 2 - centreX) < 1e-4,
           qPrintable(QString::number(topLeft.x())));
  QVERIFY2(std::abs(topLeft.y() + height / 2 - centreY) < 1e-4,
           qPrintable(QString::number(topLeft.y())));
}

// Every tick ends at radius 0.9. Long ticks start at 0.8 and short ones at 0.85, and successive
// ticks are 11.25° apart.
void TstGaugeGeometry::ticks() {
  const QList<GaugeTick> ticks = GaugeTicks();
  QCOMPARE(ticks.size(), kGaugeTickCount);
  int longTicks = 0;
  double previousAngle = 0;
  for (int k = 0; k < ticks.size(); ++k) {
    const GaugeTick& tick = ticks[k];
    const double inner = std::hypot(tick.inner.x(), tick.inner.y());
    QVERIFY(std::abs(std::hypot(tick.outer.x(), tick.outer.y()) - 0.9) < 1e-9);
    if (std::abs(inner - 0.8) < 1e-9)
      ++longTicks;
    else
      QVERIFY(std::abs(inner - 0.85) < 1e-9);
    // Clockwise from 12 o'clock, in degrees, counted on from the lower left.
    double angle = std::atan2(tick.outer.x(), -tick.outer.y()) * 180 / M_PI;
    if (angle < 0) angle += 360;
    if (k > 0) {
      double step = angle - previousAngle;
      // The angle wraps from near 360 back to 0 as the ticks pass 12 o'clock; adding 360 keeps
      // that step at 11.25.
      if (step < 0) step += 360;
      QVERIFY2(std::abs(step - 11.25) < 0.01, qPrintable(QString::number(step)));
    }
    previousAngle = angle;
    // Nothing reaches into the gap at the bottom.
    QVERIFY(tick.outer.y() < 0.64);
  }
  QCOMPARE(longTicks, 13);
  // 0.6364 is 0.9 × √½ and 0.5657 is 0.8 × √½, so the first tick is a long one at 225°, the
  // needle's low end.
  QVERIFY(std::abs(ticks.first().outer.x() + 0.6364) < 1e-3);  // lower left, long
  QVERIFY(std::abs(ticks.first().inner.y() - 0.5657) < 1e-3);
  QVERIFY(std::abs(ticks.last().outer.x() - 0.6364) < 1e-3);  // lower right, long
}

// The needle is 0.8 long and its angle is held to the scale's ends, so 0 and 20 land where 11 and
// 17 do. Each unit turns it 45° from 225° at 11, which puts 12 pointing left and 14 pointing up.
void TstGaugeGeometry::needleEnd_data() {
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  QTest::addColumn<float>("reading");
  QTest::addColumn<double>("x");
  QTest::addColumn<double>("y");
  QTest::newRow("0 below the range stops at the low end")
      << 11.0 << 17.0 << 0.0f << -0.5657 << 0.5657;
  QTest::newRow("11 the low end") << 11.0 << 17.0 << 11.0f << -0.5657 << 0.5657;
  QTest::newRow("12 straight left") << 11.0 << 17.0 << 12.0f << -0.8 << 0.0;
  QTest::newRow("14 straight up") << 11.0 << 17.0 << 14.0f << 0.0 << -0.8;
  QTest::newRow("16 straight right") << 11.0 << 17.0 << 16.0f << 0.8 << 0.0;
  QTest::newRow("17 the high end") << 11.0 << 17.0 << 17.0f << 0.5656 << 0.5658;
  QTest::newRow("20 above the range stops at the high end")
      << 11.0 << 17.0 << 20.0f << 0.5656 << 0.5658;
  // 0.9 is the middle of 0.3f..1.5, so it points straight up, like 14 on 11..17.
  QTest::newRow("lambda .9 on RQ-M9 straight up") << double(0.3f) << 1.5 << 0.9f << 0.0 << -0.8;
}

void TstGaugeGeometry::needleEnd() {
  QFETCH(double, low);
  QFETCH(double, high);
  QFETCH(float, reading);
  QFETCH(double, x);
  QFETCH(double, y);
  const QPointF end = NeedleEnd(NeedleAngle(GaugeScaleFor(low, high), reading));
  // The dial works with pi as 3.1416 and a full turn as 6.283, so ends are
  // only about where the exact angle would put them.
  QVERIFY2(std::abs(end.x() - x) < 2e-4 && std::abs(end.y() - y) < 2e-4,
           qPrintable(QStringLiteral("(%1, %2)").arg(end.x(), 0, 'f', 5).arg(end.y(), 0, 'f', 5)));
}

// Each row gives the green and yellow limits for one fuel index: 13.74 and 15.99 times that fuel's
// factor.
void TstGaugeGeometry::zoneColour_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<double>("greenLimit");
  QTest::addColumn<double>("yellowLimit");
  QTest::newRow("gasoline") << 0 << 13.74 << 15.99;
  QTest::newRow("methanol") << 1 << 6.07308 << 7.06758;
  QTest::newRow("ethanol") << 2 << 8.43636 << 9.81786;
  QTest::newRow("propane") << 3 << 14.72928 << 17.14128;
  QTest::newRow("CNG") << 4 << 13.6026 << 15.8301;
  QTest::newRow("lambda") << 5 << 0.93469 << 1.08776;
}

void TstGaugeGeometry::zoneColour() {
  QFETCH(int, fuel);
  QFETCH(double, greenLimit);
  QFETCH(double, yellowLimit);
  // The row's int is cast to FuelType, so rows 0 to 5 follow the enum's order.
  const double factor = FuelFactor(FuelType(fuel));
  // The limits are the double-precision products; the table's figures are rounded.
  const double green = 13.74 * factor;
  const double yellow = 15.99 * factor;
  QVERIFY(std::abs(green - greenLimit) < 1e-5);
  QVERIFY(std::abs(yellow - yellowLimit) < 1e-5);
  // A reading up to and including the green limit is light green, one above it up to and including
  // the yellow limit is yellow, and anything beyond is light red. nextafter gives the next double
  // above each limit, so the boundaries are tested exactly.
  QCOMPARE(NeedleColorNumber(0, factor), kLightGreen);
  QCOMPARE(NeedleColorNumber(green, factor), kLightGreen);
  QCOMPARE(NeedleColorNumber(std::nextafter(green, 100.0), factor), kYellow);
  QCOMPARE(NeedleColorNumber(yellow, factor), kYellow);
  QCOMPARE(NeedleColorNumber(std::nextafter(yellow, 100.0), factor), kLightRed);
}

QTEST_GUILESS_MAIN(TstGaugeGeometry)
#include "tst_gauge_geometry.moc"
