// The about box: its texts, closing on OK or a click on its bare background,
// and Print, which leaves it open.
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/window_fixture.h"
#include "tools/about_dialog.h"
#include "tools/print_window.h"

class TstAboutDialog : public QObject {
  Q_OBJECT
 private slots:
  void showsTheProgramLineAndTheMaker();
  void aboutCommandAgainShowsTheSameBox();
  void clicking_data();
  void clicking();
  void printLeavesTheBoxOpen();
};

namespace {

// Lets the deferred deletion of a closed box happen.
void SettleClosedWindows() {
  // Deferred deletions are not carried out by processEvents called outside an event loop, so they
  // are sent explicitly first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

void TstAboutDialog::showsTheProgramLineAndTheMaker() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  // The box's program line checked below begins with this same name.
  QCOMPARE(window.state().programKindName, QStringLiteral("D/A Dide Zidude"));
  window.mnuAbout->trigger();
  AboutDialog* about = window.frmAbout;
  QVERIFY(about);
  QVERIFY(about->isVisible());
  // Not modal: the main window stays usable while the box is open.
  QVERIFY(!about->isModal());
  QVERIFY(about->windowTitle().isEmpty());
  QCOMPARE(about->Label2->text(), QStringLiteral("D/A Dide Zidude v1.1  A.007"));
  QVERIFY(about->Label1[0]->text().startsWith(QStringLiteral("Quenmorr Inc.")));
  QCOMPARE(about->Label10->text(), kMakerWebAddress);
  // Only that these labels have text is checked, not their wording. The object name tells which
  // label failed.
  for (QLabel* label : {about->Label3, about->Label4, about->Label6, about->Label7, about->Label8})
    QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
  QCOMPARE(about->cmdOK->text(), QStringLiteral("OK"));
  QCOMPARE(about->Command3D1->text(), QStringLiteral("Print"));
  QVERIFY(!about->Image1->pixmap().isNull());
  QCOMPARE(about->size(), QSize(473, 377));
}

void TstAboutDialog::aboutCommandAgainShowsTheSameBox() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  window.mnuAbout->trigger();
  // A QPointer, so if the first box were deleted in between, first would read null and the
  // comparison below would show it.
  QPointer<AboutDialog> first = window.frmAbout;
  first->Label7->setText(QStringLiteral("changed while open"));
  // Hidden, not closed: a closed box is deleted (see clicking), while a hidden one is kept and
  // shown again by the next About.
  first->hide();
  window.mnuAbout->trigger();
  QCOMPARE(window.frmAbout.data(), first.data());
  QVERIFY(first->isVisible());
  // The opening steps are not repeated.
  QCOMPARE(first->Label7->text(), QStringLiteral("changed while open"));
}

void TstAboutDialog::clicking_data() {
  QTest::addColumn<QString>("target");  // "background", "OK", or the name of a control
  QTest::addColumn<bool>("closes");
  QTest::newRow("bare background closes") << "background" << true;
  QTest::newRow("OK closes") << "OK" << true;
  // The target is an object name looked up with findChild, so renaming Panel3D2 or Label2 breaks
  // these rows.
  QTest::newRow("the product notes panel is a control: stays open") << "Panel3D2" << false;
  QTest::newRow("the program line is a control: stays open") << "Label2" << false;
}

void TstAboutDialog::clicking() {
  QFETCH(QString, target);
  QFETCH(bool, closes);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  window.mnuAbout->trigger();
  AboutDialog* about = window.frmAbout;
  if (target == QStringLiteral("background")) {
    // Below the Print button, left of the notes panel: nothing but the box.
    const QPoint bare(4, about->height() - 4);
    QVERIFY(!about->childAt(bare));
    QTest::mouseClick(about, Qt::LeftButton, {}, bare);
  } else if (target == QStringLiteral("OK")) {
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
  } else {
    auto* control = about->findChild<QWidget*>(target);
    QVERIFY(control);
    // (5,5) is in the control's own coordinates, so the click lands on the control and not on the
    // box behind it.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
  }
  // A box that closes is only deleted, and frmAbout only turns null, once deferred deletion has
  // run.
  SettleClosedWindows();
  QCOMPARE(window.frmAbout.isNull(), closes);
}

void TstAboutDialog::printLeavesTheBoxOpen() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  // With no printer, Print goes to the PDF file chosen through the scripted save dialog.
  if (!NoPrinterInstalled(ProgramPrinter(window)))
    QSKIP("a printer is installed here; this test must not print on it");
  QTemporaryDir temp;
  const QString pdf = temp.filePath("about.pdf");
  window.mnuAbout->trigger();
  // Scripted before the click, so the save dialog that Print opens receives this path.
  fixture.prompts.ChooseFile(pdf);
  QTest::mouseClick(window.frmAbout->Command3D1, Qt::LeftButton);
  SettleClosedWindows();
  QVERIFY(window.frmAbout);
  QVERIFY(window.frmAbout->isVisible());
  QFile file(pdf);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Every PDF file begins with these five bytes.
  QVERIFY(file.read(5) == "%PDF-");
  // Exactly one prompt, the save dialog, with no message after it.
  QCOMPARE(fixture.prompts.Log().size(), 1);
}

QTEST_MAIN(TstAboutDialog)
#include "tst_about_dialog.moc"
