// Printing: a picture fitted to a PDF page (rendered back with pdftoppm and
// measured), the File menu's Print with its wait and its PDF stand-in for a
// missing printer, and Printer Setup.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "base/paths.h"
#include "display/picture_box.h"
#include "tests/support/window_fixture.h"
#include "tools/print_window.h"

class TstPrintWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void pictureFitsThePage_data();
  void pictureFitsThePage();
  void printFromTheFileMenu_data();
  void printFromTheFileMenu();
  void printerSetupCancelChangesNothing();
};

namespace {

constexpr int kRenderDpi = 72;  // one rendered pixel per point

// The first page of `pdf` as an image, through pdftoppm.
QImage RenderFirstPage(const QString& pdf) {
  const QString prefix = pdf + QStringLiteral(".page");
  QProcess pdftoppm;
  pdftoppm.start(QStringLiteral("pdftoppm"), {"-r", QString::number(kRenderDpi), "-png",
                                              "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
  if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) return QImage();
  return QImage(prefix + QStringLiteral(".png"));
}

// The bounding box of everything that is not paper-white.
QRect InkExtent(const QImage& page) {
  QRect extent;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 200) extent |= QRect(x, y, 1, 1);
  return extent;
}

QString Describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

void TstPrintWindow::initTestCase() {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    QSKIP("pdftoppm (poppler-utils) is needed to render the printed pages");
}

void TstPrintWindow::pictureFitsThePage_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<bool>("landscape");
  QTest::addColumn<QString>("touches");
  QTest::newRow("wide window: landscape, full width") << QSize(400, 200) << true << "right";
  QTest::newRow("nearly square window: landscape, full height")
      << QSize(300, 250) << true << "bottom";
  QTest::newRow("tall picture: portrait, full height") << QSize(200, 400) << false << "bottom";
  QTest::newRow("square picture: portrait, full width") << QSize(300, 300) << false << "right";
}

void TstPrintWindow::pictureFitsThePage() {
  QFETCH(QSize, picture);
  QFETCH(bool, landscape);
  QFETCH(QString, touches);
  QTemporaryDir temp;
  const QString pdf = temp.filePath("page.pdf");
  QImage image(picture, QImage::Format_RGB32);
  image.fill(QColor(20, 40, 160));

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // Unequal margins, so the printable area's corner is not the paper's.
  printer.setPageMargins(QMarginsF(36, 24, 18, 30), QPageLayout::Point);
  QVERIFY(PrintImageFitted(printer, image));

  const QImage page = RenderFirstPage(pdf);
  QVERIFY2(!page.isNull(), "pdftoppm could not render the page");
  QCOMPARE(page.width() > page.height(), landscape);
  const QRect printable = printer.pageLayout().paintRectPoints();
  const QRect ink = InkExtent(page);
  const QString seen = Describe(ink) + QStringLiteral(" in ") + Describe(printable);
  QVERIFY2(qAbs(ink.left() - printable.left()) <= 1 && qAbs(ink.top() - printable.top()) <= 1,
           qPrintable(seen));
  const int rightGap = printable.right() - ink.right();
  const int bottomGap = printable.bottom() - ink.bottom();
  if (touches == QStringLiteral("right")) {
    QVERIFY2(qAbs(rightGap) <= 1 && bottomGap > 10, qPrintable(seen));
  } else {
    QVERIFY2(qAbs(bottomGap) <= 1 && rightGap > 10, qPrintable(seen));
  }
  const double printedAspect = double(ink.width()) / ink.height();
  const double pictureAspect = double(picture.width()) / picture.height();
  QVERIFY2(qAbs(printedAspect / pictureAspect - 1) < 0.01, qPrintable(seen));
}

void TstPrintWindow::printFromTheFileMenu_data() {
  QTest::addColumn<QString>("answer");  // "save", "cancel", or "folder" (a path that is a folder)
  QTest::newRow("no printer: the page is saved as a PDF") << "save";
  QTest::newRow("no printer: save cancelled prints nothing") << "cancel";
  QTest::newRow("no printer: a PDF that cannot be written is reported") << "folder";
}

void TstPrintWindow::printFromTheFileMenu() {
  QFETCH(QString, answer);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  if (!NoPrinterInstalled(ProgramPrinter(window)))
    QSKIP("a printer is installed here; this test must not print on it");
  QTemporaryDir temp;
  const QString pdf = answer == QStringLiteral("folder") ? temp.path() : temp.filePath("print.pdf");

  // The whole-second clock moves on by one each tick, and the ticks only run
  // while Print lets the window's events run.
  const qint64 start = fixture.clock.wholeSeconds;
  QList<Qt::CursorShape> pointerWhileWaiting;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++fixture.clock.wholeSeconds;
    const QCursor* pointer = QApplication::overrideCursor();
    pointerWhileWaiting << (pointer ? pointer->shape() : Qt::ArrowCursor);
  });
  tick.start(20);
  qint64 secondsAtPrint = 0;
  Qt::CursorShape pointerOverDialog = Qt::BlankCursor;
  if (answer == QStringLiteral("cancel"))
    fixture.prompts.CancelFile();
  else
    fixture.prompts.ChooseFile(pdf);
  fixture.prompts.During([&] {
    secondsAtPrint = fixture.clock.wholeSeconds;
    if (const QCursor* pointer = QApplication::overrideCursor())
      pointerOverDialog = pointer->shape();
  });
  if (answer == QStringLiteral("folder")) fixture.prompts.Answer(PromptAnswer::Ok);

  window.mnuPrint->trigger();
  tick.stop();

  // The wait ends only once the clock shows a time later than start + 2.
  QCOMPARE(secondsAtPrint, start + 3);
  QVERIFY(!pointerWhileWaiting.isEmpty());
  QCOMPARE(pointerWhileWaiting.constFirst(), Qt::WaitCursor);
  QCOMPARE(pointerOverDialog, Qt::ArrowCursor);
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(window.Picture1->isVisibleTo(&window));
  QCOMPARE(window.Picture1->x(), window.width() + TwipsToPixels(500));
  // Offscreen there is no window frame on a screen to read, so the capture is
  // the window's own contents.
  QCOMPARE(window.Picture1->Image().size(), window.size());

  const ScriptedPrompts::Record& dialog = fixture.prompts.Log().constFirst();
  QCOMPARE(dialog.kind, ScriptedPrompts::Kind::SaveFile);
  QCOMPARE(dialog.dialog.filter, QStringLiteral("PDF Files (*.pdf)|*.pdf"));
  if (answer == QStringLiteral("save")) {
    QCOMPARE(fixture.prompts.Log().size(), 1);
    const QImage page = RenderFirstPage(pdf);
    QVERIFY2(!page.isNull(), "the saved PDF does not render");
    QVERIFY(page.width() > page.height());
    QVERIFY(!InkExtent(page).isEmpty());
  } else if (answer == QStringLiteral("cancel")) {
    QCOMPARE(fixture.prompts.Log().size(), 1);
    QVERIFY(QDir(temp.path()).entryList(QDir::Files).isEmpty());
  } else {
    QCOMPARE(fixture.prompts.Texts().constLast(),
             QStringLiteral("The page could not be saved as ") + pdf + QStringLiteral("."));
  }
  // The next Print asks again instead of writing over this file unasked.
  QVERIFY(ProgramPrinter(window).outputFileName().isEmpty());
}

void TstPrintWindow::printerSetupCancelChangesNothing() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.prompts.PrinterSetup(false);
  window.mnuPrintSetup->trigger();
  // The set-up dialog, and after its Cancel no message of any kind.
  QCOMPARE(fixture.prompts.Log().size(), 1);
  QCOMPARE(fixture.prompts.Log().constFirst().kind, ScriptedPrompts::Kind::PrinterSetup);
}

QTEST_MAIN(TstPrintWindow)
#include "tst_print_window.moc"
