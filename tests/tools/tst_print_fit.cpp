// Page orientation and the fitted rectangle of a printed window picture.
#include <QTest>

#include "tools/print_fit.h"

class TstPrintFit : public QObject {
  Q_OBJECT
 private slots:
  void fit_data();
  void fit();
};

void TstPrintFit::fit_data() {
  QTest::addColumn<QSizeF>("picture");
  QTest::addColumn<QSizeF>("printable");
  QTest::addColumn<double>("dpiX");
  QTest::addColumn<double>("dpiY");
  // Compared as an int: per the row names, 1 is portrait and 2 is landscape.
  QTest::addColumn<int>("orientation");
  QTest::addColumn<QRectF>("expected");

  // 400x200 scaled by 1000/400 = 2.5 gives 1000x500, which fits the 700 height.
  QTest::newRow("wide picture, landscape, fills the width")
      << QSizeF(400, 200) << QSizeF(1000, 700) << 100.0 << 100.0 << 2 << QRectF(0, 0, 1000, 500);
  // Scaling by width, 1000/300, would make the height 833, more than 700. So the height scale
  // 700/250 = 2.8 is used, giving 840x700.
  QTest::newRow("slightly wide picture, landscape, fills the height")
      << QSizeF(300, 250) << QSizeF(1000, 700) << 100.0 << 100.0 << 2 << QRectF(0, 0, 840, 700);
  QTest::newRow("tall picture, portrait, fills the height")
      << QSizeF(200, 400) << QSizeF(700, 1000) << 100.0 << 100.0 << 1 << QRectF(0, 0, 500, 1000);
  // Square prints portrait: landscape is taken only when the width exceeds the height.
  QTest::newRow("square picture prints portrait and fills the width")
      << QSizeF(300, 300) << QSizeF(700, 1000) << 100.0 << 100.0 << 1 << QRectF(0, 0, 700, 700);
  // Width scale 2.5 gives 1000 across and 500 at 100 dpi. At 200 dpi vertically that is 1000
  // device rows, which fits 1400.
  QTest::newRow("unequal resolutions keep the proportions on paper")
      << QSizeF(400, 200) << QSizeF(1000, 1400) << 100.0 << 200.0 << 2 << QRectF(0, 0, 1000, 1000);
  QTest::newRow("empty picture draws nothing")
      << QSizeF(0, 0) << QSizeF(1000, 700) << 100.0 << 100.0 << 1 << QRectF();
}

void TstPrintFit::fit() {
  QFETCH(QSizeF, picture);
  QFETCH(QSizeF, printable);
  QFETCH(double, dpiX);
  QFETCH(double, dpiY);
  QFETCH(int, orientation);
  QFETCH(QRectF, expected);
  QCOMPARE(static_cast<int>(OrientationForPicture(picture)), orientation);
  const QRectF fitted = FittedPictureRect(picture, printable, dpiX, dpiY);
  // The corner is compared exactly. The sizes come from floating-point division, so they only need
  // to agree within 1e-6.
  QCOMPARE(fitted.topLeft(), expected.topLeft());
  QVERIFY2(qAbs(fitted.width() - expected.width()) < 1e-6 &&
               qAbs(fitted.height() - expected.height()) < 1e-6,
           qPrintable(QStringLiteral("%1 x %2").arg(fitted.width()).arg(fitted.height())));
}

QTEST_GUILESS_MAIN(TstPrintFit)
#include "tst_print_fit.moc"
