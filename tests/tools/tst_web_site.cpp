// "Quenmorr on the Web": the notice, the browser launch, and the search for a
// browser program when the launch fails.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/window_fixture.h"
#include "tools/about_dialog.h"
#include "tools/seek_dialog.h"

class TstWebSite : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void webCommand_data();
  void webCommand();
  void searchFindsTheBrowserAndStartsIt();
};

namespace {

const QString kNotice = QStringLiteral(
    "When you are finished viewing the '%1' web site, click on the [X] box in the upper right "
    "corner "
    "to return to the D/A Dide Zidude.");
const QString kNotWhereExpected = QStringLiteral(
    "Internet Explorer was not found where it was expected to be.  The program will now search for "
    "it.");
const QString kGiveUp = QStringLiteral(
    "We could not locate Internet Explorer on your computer.  Use your normal web browser and "
    "visit:"
    "\n\n    %1\n\nTo see any info on recent updates on this and other Quenmorr products.");

}  // namespace

// Clearing the opener after each case keeps later cases from calling a lambda that refers to the
// finished case's locals.
void TstWebSite::cleanup() { SetSeekDialogOpener({}); }

void TstWebSite::webCommand_data() {
  QTest::addColumn<QStringList>("installed");
  QTest::addColumn<QStringList>("seekResults");  // what each opening of the seek window hands back
  QTest::addColumn<QStringList>("launched");
  QTest::addColumn<int>("notFoundMessages");
  QTest::addColumn<bool>("givesUp");

  // Here xdg-open is installed, so the first launch succeeds: one launch, no search and only the
  // notice is shown.
  QTest::newRow("desktop browser starts: no search")
      << QStringList{"xdg-open"} << QStringList{} << QStringList{"xdg-open"} << 0 << false;
  QTest::newRow("browser found by the search starts")
      << QStringList{"/opt/fx/firefox"} << QStringList{"/opt/fx/firefox"}
      << QStringList{"xdg-open", "/opt/fx/firefox"} << 1 << false;
  QTest::newRow("search cancelled: the address to visit by hand")
      << QStringList{} << QStringList{""} << QStringList{"xdg-open"} << 1 << true;
  // A seek result still equal to the bare name "firefox" is not launched, so the notice, one
  // not-found message and the give-up message are shown.
  QTest::newRow("close box keeps the bare name: the address to visit by hand")
      << QStringList{} << QStringList{"firefox"} << QStringList{"xdg-open"} << 1 << true;
  // The found path is not in the installed set, so its launch fails and the seek window opens
  // again. The second result is empty, so the test gives up after two not-found messages and two
  // launches.
  QTest::newRow("found browser that fails leads back to the search")
      << QStringList{} << QStringList{"/opt/broken/firefox", ""}
      << QStringList{"xdg-open", "/opt/broken/firefox"} << 2 << true;
}

void TstWebSite::webCommand() {
  QFETCH(QStringList, installed);
  QFETCH(QStringList, seekResults);
  QFETCH(QStringList, launched);
  QFETCH(int, notFoundMessages);
  QFETCH(bool, givesUp);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  for (const QString& program : installed) fixture.launcher.available.insert(program);
  QStringList lookedFor;
  // The opener logs the name each seek was asked for and writes back the next scripted result.
  // QStringList::value() gives an empty string once the results run out.
  SetSeekDialogOpener([&](SeekContext& seek) {
    lookedFor << *seek.seekFileName;
    *seek.seekFileName = seekResults.value(lookedFor.size() - 1);
  });
  // One OK is queued for each expected box. For the last row that is 1 notice, 2 not-found
  // messages and 1 give-up message, so 4 answers.
  const int prompts = 1 + notFoundMessages + (givesUp ? 1 : 0);
  for (int i = 0; i < prompts; ++i) fixture.prompts.Answer(PromptAnswer::Ok);

  window.mnuWeb->trigger();

  QStringList expectedTexts{kNotice.arg(kMakerWebAddress)};
  for (int i = 0; i < notFoundMessages; ++i) expectedTexts << kNotWhereExpected;
  if (givesUp) expectedTexts << kGiveUp.arg(kMakerWebAddress);
  QCOMPARE(fixture.prompts.Texts(), expectedTexts);
  for (const ScriptedPrompts::Record& record : fixture.prompts.Log()) {
    QCOMPARE(record.title, kDefaultTitle);
    QCOMPARE(record.buttons, PromptButtons::Ok);
  }
  QStringList programs;
  for (const FakeLauncher::Call& call : fixture.launcher.calls) {
    programs << call.program;
    // Every launch, whether the default or a found browser, is handed only the web address.
    QCOMPARE(call.arguments, QStringList{kMakerWebAddress});
  }
  QCOMPARE(programs, launched);
  // Each search is asked for the same bare name, once per not-found message.
  QCOMPARE(lookedFor, QStringList(notFoundMessages, QStringLiteral("firefox")));
}

void TstWebSite::searchFindsTheBrowserAndStartsIt() {
  // The real seek window over a folder of our own holding one firefox.
  QTemporaryDir volume;
  const QString browser = volume.filePath("usr/lib/firefox/firefox");
  QDir().mkpath(QFileInfo(browser).absolutePath());
  QDir().mkpath(volume.filePath("usr/bin"));
  // An empty file is enough for the seek window to find it.
  QFile(browser).open(QIODevice::WriteOnly);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  // Only the found path can start, so the default launch fails first.
  fixture.launcher.available.insert(browser);
  SetSeekDialogOpener([&](SeekContext& seek) {
    SeekEnvironment environment = SystemSeekEnvironment();
    // The search is confined to the temporary folder, so no real browser on the machine is found.
    environment.volumes = [&] { return QList<SeekVolume>{{volume.path(), volume.path()}}; };
    SeekDialog dialog(seek, environment);
    dialog.show();
    // Running the search directly should find the browser and close the dialog, as the next check
    // requires.
    dialog.Command1_Click(0);
    QVERIFY(!dialog.isVisible());
  });
  // Two OKs are queued: one for the notice and one for the single not-found message.
  for (int i = 0; i < 2; ++i) fixture.prompts.Answer(PromptAnswer::Ok);

  window.ViewWebSite(kMakerWebAddress, kMakerWebAddress);

  QCOMPARE(fixture.prompts.Texts(),
           QStringList({kNotice.arg(kMakerWebAddress), kNotWhereExpected}));
  QCOMPARE(fixture.launcher.calls.size(), 2);
  // The second launch is the path the real search found.
  QCOMPARE(fixture.launcher.calls.at(1).program, browser);
  QVERIFY(fixture.launcher.calls.at(1).started);
}

QTEST_MAIN(TstWebSite)
#include "tst_web_site.moc"
