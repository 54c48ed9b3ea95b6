#include <QLabel>
#include <QTest>

#include "base/palette.h"
#include "base/paths.h"
#include "display/gauge.h"
#include "display/picture_box.h"
#include "tests/support/window_fixture.h"

class TstGaugeWindow : public QObject {
  Q_OBJECT
 private slots:
  void faceAfterStartUp();
  void renderedGasolineOnRQG7_data();
  void renderedGasolineOnRQG7();
  void lambdaOnRQM9Labels();
};

namespace {

QColor PixelAt(const QImage& image, const PictureBox& picture, double x, double y) {
  return image.pixelColor(picture.ToPixels(x, y).toPoint());
}

bool NearWhite(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

// A one-pixel line at a half-pixel position may fall on either neighbour of
// the rounded point, so look at the 3 x 3 pixels round it.
bool WhiteNear(const QImage& image, const PictureBox& picture, double x, double y) {
  const QPoint centre = picture.ToPixels(x, y).toPoint();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (NearWhite(image.pixelColor(centre + QPoint(dx, dy)))) return true;
  return false;
}

QString Describe(const QColor& c) { return c.name(); }

}  // namespace

void TstGaugeWindow::faceAfterStartUp() {
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  const PictureBox& picture = *w.Picture5[0];
  // The picture is wider than tall: its height runs -1..1.
  QCOMPARE(picture.ScaleTop(), -1.0);
  QCOMPARE(picture.ScaleHeight(), 2.0);
  QVERIFY(picture.ScaleWidth() > 2.0);
  QCOMPARE(picture.ScaleLeft(), -picture.ScaleWidth() / 2);
  QCOMPARE(w.Label11[0]->text(), QString());
  QCOMPARE(w.Line1[0]->x1, 0.0);
  QCOMPARE(w.Line1[0]->y1, 0.0);
  QCOMPARE(w.Shape5[0]->left, -0.9);
  QCOMPARE(w.Shape5[0]->width, 1.8);
  QVERIFY(w.Label10[4]->isHidden());
  for (int i : {0, 1, 2, 3, 5, 6, 7}) QVERIFY(!w.Label10[i]->isHidden());
  // Label centres sit on radius 0.7: the top one straight above the centre.
  const QPointF top = picture.ToUser(QRectF(w.Label10[0]->geometry()).center());
  QVERIFY2(std::abs(top.x()) < 0.02 && std::abs(top.y() + 0.7) < 0.02,
           qPrintable(QStringLiteral("%1, %2").arg(top.x()).arg(top.y())));
  // The readout keeps its designed top (-0.15) and centre (left edge -0.36 at
  // its designed width), widened so that an RQ-M9 reading fits.
  const QRect readout = w.Label11[0]->geometry();
  const double designWidth =
      picture.ToUser(QPointF(TwipsToPixels(1695), 0)).x() - picture.ToUser(QPointF(0, 0)).x();
  const QPointF topCentre = picture.ToUser(QPointF(readout.center().x() + 0.5, readout.top()));
  QVERIFY(std::abs(topCentre.x() - (-0.36 + designWidth / 2)) < 0.01);
  QVERIFY(std::abs(topCentre.y() + 0.15) < 0.01);
  QVERIFY(readout.width() >=
          w.Label11[0]->fontMetrics().horizontalAdvance(QStringLiteral("14.70")));
}

void TstGaugeWindow::renderedGasolineOnRQG7_data() {
  QTest::addColumn<float>("reading");
  QTest::addColumn<double>("alongX");  // a point on the needle, clear of the labels
  QTest::addColumn<double>("alongY");
  QTest::addColumn<int>("colour");
  QTest::newRow("14 yellow, straight up") << 14.0f << 0.0 << -0.5 << kYellow;
  QTest::newRow("12 green, straight left") << 12.0f << -0.3 << 0.0 << kLightGreen;
  QTest::newRow("16.5 red, right of up") << 16.5f << 0.2310 << 0.0957 << kLightRed;
}

void TstGaugeWindow::renderedGasolineOnRQG7() {
  QFETCH(float, reading);
  QFETCH(double, alongX);
  QFETCH(double, alongY);
  QFETCH(int, colour);
  WindowFixture fixture;
  MainWindow& w = fixture.Start();
  w.DrawGaugeNeedle(0, reading);
  const PictureBox& picture = *w.Picture5[0];
  const QImage image = w.Picture5[0]->grab().toImage();

  QCOMPARE(Describe(PixelAt(image, picture, alongX, alongY)), Describe(PaletteColor(colour)));
  QCOMPARE(w.Label11[0]->palette().color(QPalette::WindowText), PaletteColor(colour));
  // The long tick at 3 o'clock runs from radius 0.8 to the ring.
  QVERIFY(WhiteNear(image, picture, 0.84, 0.0));
  // The ring at the bottom, where no tick is drawn.
  QVERIFY(WhiteNear(image, picture, 0.0, 0.9));
  // Between the ticks, inside the ring, and in the gap at the bottom: the black face.
  QCOMPARE(Describe(PixelAt(image, picture, 0.84, 0.07)), Describe(Qt::black));
  QCOMPARE(Describe(PixelAt(image, picture, 0.0, 0.84)), Describe(Qt::black));
  // The needle is painted over the face: the retained image holds only the ticks.
  QCOMPARE(Describe(picture.Image().pixelColor(picture.ToPixels(alongX, alongY).toPoint())),
           Describe(Qt::black));
}

void TstGaugeWindow::lambdaOnRQM9Labels() {
  WindowFixture fixture;
  fixture.WriteSettings(" 15 \r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n\r\n\r\n 100 \r\n 1 \r\n");
  MainWindow& w = fixture.Start();
  w.mnuLambda->trigger();
  QStringList clockwise;
  for (int i : {3, 2, 1, 0, 7, 6, 5}) clockwise << w.Label10[i]->text();
  QCOMPARE(clockwise, (QStringList{".3", ".5", ".7", ".9", "1.1", "1.3", "1.5"}));
  QCOMPARE(w.Label1[4]->text(), QStringLiteral("Reading Lambda"));
  // 1.0 lambda is yellow (above 13.74 / 14.7), 0.9 green, 1.1 red.
  w.DrawGaugeNeedle(0, 1.0f);
  QCOMPARE(w.Line1[0]->color, PaletteColor(kYellow));
  w.DrawGaugeNeedle(0, 0.9f);
  QCOMPARE(w.Line1[0]->color, PaletteColor(kLightGreen));
  QVERIFY(std::abs(w.Line1[0]->x2) < 1e-3 && std::abs(w.Line1[0]->y2 + 0.8) < 1e-3);
  w.DrawGaugeNeedle(0, 1.1f);
  QCOMPARE(w.Line1[0]->color, PaletteColor(kLightRed));
}

QTEST_MAIN(TstGaugeWindow)
#include "tst_gauge_window.moc"
