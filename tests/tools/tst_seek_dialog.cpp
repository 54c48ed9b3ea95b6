// The "File Seek" window: Search and its three outcomes, Halt, Cancel, Use,
// the double-click and the close box, over trees made up by the test.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/window_fixture.h"
#include "tests/tools/fake_folder_source.h"
#include "tools/seek_dialog.h"

class TstSeekDialog : public QObject {
  Q_OBJECT
 private slots:
  void opensWithThePromptAndTheRootVolume();
  void searchOutcome_data();
  void searchOutcome();
  void haltDuringTheWalk_data();
  void haltDuringTheWalk();
  void tooManyEntriesEndsTheWalk();
  void oneMatchTakesTheListsFirstEntry();
  void choosingAnEntry_data();
  void choosingAnEntry();
  void cancelWithNoWalkRunningHandsBackNothing();
  void closeBoxLeavesTheNameAsItWas();
};

namespace {

// Put into the window state as the file to seek. The expected dialog texts name it.
const QString kName = QStringLiteral("Iexplore.exe");
const QString kVolumeText = QStringLiteral("Test volume");

// A window over `source` (a made-up tree) or over the real folder `root`.
SeekEnvironment Environment(const QString& root, FakeFolderSource* source) {
  SeekEnvironment environment;
  // /other comes first and the test's root second, under kVolumeText. The not-found message names
  // that text.
  environment.volumes = [root] {
    return QList<SeekVolume>{{QStringLiteral("/other"), "/other"}, {kVolumeText, root}};
  };
  // A null source walks the real folders under the chosen volume's root. Otherwise each walk gets
  // a Forward to the test's tree.
  environment.folderSource = [source](const QString& rootPath) -> std::unique_ptr<FolderSource> {
    if (!source) return std::make_unique<QDirFolderSource>(rootPath);
    // The test keeps its tree; the window gets a copy that forwards to it.
    struct Forward : FolderSource {
      FakeFolderSource* to;
      explicit Forward(FakeFolderSource* target) : to(target) {}
      std::optional<QStringList> Subfolders(const QString& f) override { return to->Subfolders(f); }
      std::optional<QStringList> MatchingFiles(const QString& f, const QString& p) override {
        return to->MatchingFiles(f, p);
      }
    };
    return std::make_unique<Forward>(source);
  };
  return environment;
}

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

struct SeekFixture {
  explicit SeekFixture(FakeFolderSource* source = nullptr,
                       const QString& root = QStringLiteral("/v")) {
    // The seek name is set after start-up and before the dialog is built from the window's
    // context.
    window.Start();
    window.window->state().seekFileName = kName;
    dialog =
        std::make_unique<SeekDialog>(window.window->SeekWindowContext(), Environment(root, source));
    // Shown, so that isVisible can tell a dialog that closed from one still open.
    dialog->show();
    // The test's volume stands second in the list: pick it as the user would.
    dialog->Drive1->setCurrentIndex(1);
  }
  // Where the dialog leaves its outcome: a chosen full path, kName unchanged, or empty after
  // Cancel.
  QString SeekFileName() { return window.window->state().seekFileName; }
  WindowFixture window;
  std::unique_ptr<SeekDialog> dialog;
};

// The instruction shown once a walk offers more than one match to choose from.
const QString kChoosingText = QStringLiteral(
    "Double click (or single click and click on 'Use') on the occurance of Iexplore.exe you want "
    "to use.");

}  // namespace

void TstSeekDialog::opensWithThePromptAndTheRootVolume() {
  WindowFixture window;
  window.Start();
  window.window->state().seekFileName = QStringLiteral("firefox");
  SeekEnvironment environment = Environment("/v", nullptr);
  // The volumes are replaced. "/" stands second, yet the dialog still opens on it.
  environment.volumes = [] {
    return QList<SeekVolume>{{"/boot", "/boot"}, {"/", "/"}, {"/home", "/home"}};
  };
  SeekDialog dialog(window.window->SeekWindowContext(), environment);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("File Seek"));
  QCOMPARE(dialog.Drive1->currentText(), QStringLiteral("/"));
  QCOMPARE(dialog.Label2->text(),
           QStringLiteral("Select Drive to Search for firefox\nThen click on the Search Button"));
  QCOMPARE(dialog.Label4->text(), QStringLiteral("Folders Searched:"));
  QVERIFY(dialog.Label1->text().isEmpty());
  // Use and the list frame stay hidden until a walk offers a choice.
  QVERIFY(dialog.Command1[2]->isHidden());
  QVERIFY(dialog.Frame3D1->isHidden());
  QCOMPARE(dialog.Command1[0]->text(), QStringLiteral("Search"));
  QCOMPARE(dialog.Command1[1]->text(), QStringLiteral("Cancel/Halt"));
  QCOMPARE(dialog.Command1[2]->text(), QStringLiteral("Use"));
  QCOMPARE(dialog.Command1[1]->geometry(), QRect(112, 192, 89, 25));
}

void TstSeekDialog::searchOutcome_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<bool>("stillOpen");
  QTest::addColumn<QString>("message");

  const QString notFound = QStringLiteral(
      "This file was not found on the Test volume Drive.  Possible reasons include:\n\n"
      "    -  You do not own the correct version of this\n"
      "       Vehicle Program.\n\n"
      "    -  This program is on a different disk drive.");
  // Deepest first, root last: a folder's own match follows those below it. z/other.exe never
  // matches.
  QTest::newRow("several matches: the choice is offered")
      << QStringList{"Iexplore.exe", "x/IEXPLORE.EXE", "x/y/iexplore.exe", "z/other.exe"}
      << QStringList{"x/y/iexplore.exe", "x/IEXPLORE.EXE", "Iexplore.exe"} << true << QString();
  QTest::newRow("one match is taken at once")
      << QStringList{"deep/er/Iexplore.exe", "deep/readme.txt"}
      << QStringList{"deep/er/Iexplore.exe"} << false << QString();
  // Iexplore.exe.old does not match the whole name, so nothing is found and the not-found message
  // appears.
  QTest::newRow("no match names the volume and stays open")
      << QStringList{"a/readme.txt", "b/c/Iexplore.exe.old"} << QStringList{} << true << notFound;
}

void TstSeekDialog::searchOutcome() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, listed);
  QFETCH(bool, stillOpen);
  QFETCH(QString, message);
  QTemporaryDir temp;
  for (const QString& file : files) Touch(temp.filePath(file));
  // The expected entries are made absolute the way the walk reports them: root, "/", relative
  // path.
  for (QString& entry : listed) entry = temp.path() + "/" + entry;

  SeekFixture seek(nullptr, temp.path());
  // The not-found message is a prompt that needs an answer, so the answer is queued before Search.
  if (!message.isEmpty()) seek.window.prompts.Answer(PromptAnswer::Ok);
  // Search, called directly. It returns only once the walk and its outcome are done.
  seek.dialog->Command1_Click(0);

  QCOMPARE(Items(seek.dialog->List1), listed);
  QCOMPARE(seek.dialog->isVisible(), stillOpen);
  // The busy pointer is gone whichever way the search ended.
  QVERIFY(!QApplication::overrideCursor());
  QCOMPARE(seek.window.prompts.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
  if (listed.size() > 1) {
    QCOMPARE(seek.dialog->Label1->text(),
             QStringLiteral(" %1 Occurances Found of Iexplore.exe").arg(listed.size()));
    QVERIFY(seek.dialog->Frame3D1->isVisible());
    QVERIFY(seek.dialog->Command1[2]->isVisible());
    QCOMPARE(seek.dialog->Label3->text(), kChoosingText);
    QCOMPARE(seek.SeekFileName(), kName);
  } else if (listed.size() == 1) {
    // One match becomes the seek name as a full path, and the dialog is accepted.
    QCOMPARE(seek.SeekFileName(), listed.constFirst());
    QCOMPARE(seek.dialog->result(), int(QDialog::Accepted));
  } else {
    QVERIFY(seek.dialog->Frame3D1->isHidden());
    QCOMPARE(seek.SeekFileName(), kName);
  }
}

void TstSeekDialog::haltDuringTheWalk_data() {
  QTest::addColumn<PromptAnswer>("answer");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<int>("foldersSearched");
  QTest::newRow("Yes stops the walk and evaluates what was found")
      << PromptAnswer::Yes << QStringList{"/v/c/Iexplore.exe", "/v/b/b1/Iexplore.exe"} << 5;
  QTest::newRow("No lets the walk finish")
      << PromptAnswer::No
      << QStringList{"/v/c/Iexplore.exe", "/v/b/b1/Iexplore.exe", "/v/a/Iexplore.exe",
                     "/v/Iexplore.exe"}
      << 5;
}

void TstSeekDialog::haltDuringTheWalk() {
  QFETCH(PromptAnswer, answer);
  QFETCH(QStringList, listed);
  QFETCH(int, foldersSearched);
  FakeFolderSource tree({"/v|a,b,c|Iexplore.exe", "/v/a||Iexplore.exe", "/v/b|b1|",
                         "/v/b/b1||Iexplore.exe", "/v/c||Iexplore.exe"});
  SeekFixture seek(&tree);
  Qt::CursorShape pointerDuringWalk = Qt::ArrowCursor;
  // The user presses Cancel/Halt while the walk is in folder a; the click is
  // handled where the walk lets the window's events run.
  tree.onList = [&](const QString& folder) {
    // Records the override pointer each time a folder is listed, to check that it shows busy
    // during the walk.
    if (QApplication::overrideCursor()) pointerDuringWalk = QApplication::overrideCursor()->shape();
    // Queued, so the click is handled only when the walk next lets events run, not inside this
    // callback.
    if (folder == "/v/a")
      QMetaObject::invokeMethod(
          seek.dialog.get(), [&] { seek.dialog->Command1[1]->click(); }, Qt::QueuedConnection);
  };
  // The answer to the Halt question, queued before Search starts.
  seek.window.prompts.Answer(answer);
  seek.dialog->Command1_Click(0);

  QCOMPARE(pointerDuringWalk, Qt::BusyCursor);
  QVERIFY(!QApplication::overrideCursor());
  // One prompt in all, the Halt question. Neither answer brings another message.
  QCOMPARE(seek.window.prompts.Log().size(), 1);
  const ScriptedPrompts::Record& halt = seek.window.prompts.Log().constFirst();
  QCOMPARE(halt.text, QStringLiteral("Halt searching for file ?"));
  QCOMPARE(halt.title, QStringLiteral("                   Halt ?                    "));
  QCOMPARE(halt.buttons, PromptButtons::YesNo);
  QCOMPARE(halt.icon, PromptIcon::Question);
  QCOMPARE(Items(seek.dialog->List1), listed);
  QCOMPARE(seek.dialog->Label5->text(), QStringLiteral(" %1").arg(foldersSearched));
  QCOMPARE(seek.dialog->Label1->text(),
           QStringLiteral(" %1 Occurances Found of Iexplore.exe").arg(listed.size()));
  QVERIFY(seek.dialog->Frame3D1->isVisible());
  QVERIFY(seek.dialog->Command1[2]->isVisible());
  // False after Yes too: the halted walk has ended, not paused.
  QVERIFY(!seek.dialog->Searching());
}

void TstSeekDialog::tooManyEntriesEndsTheWalk() {
  // Walked s, r, q: r fills the list and q overflows it; p is never entered.
  QStringList lines{"/v|p,q,r,s|"};
  // Each folder holds the same matching name 5000 times.
  const QString many = QStringList(5000, kName).join(u',');
  for (const char* folder : {"/v/p", "/v/q", "/v/r", "/v/s"})
    lines << QString::fromLatin1(folder) + "||" + many;
  FakeFolderSource tree(lines);
  SeekFixture seek(&tree);
  // Answers the too-many message.
  seek.window.prompts.Answer(PromptAnswer::Ok);
  seek.dialog->Command1_Click(0);
  QCOMPARE(seek.window.prompts.Texts(),
           QStringList{"Too many entries found to display in listbox."});
  // 10000 entries are left, which is s's and r's matches. None of q's stay in the list.
  QCOMPARE(seek.dialog->List1->count(), 10000);
  QVERIFY(!tree.listed.contains("/v/p"));
  // The choice frame still shows, so what was found before the overflow can be used.
  QVERIFY(seek.dialog->Frame3D1->isVisible());
}

void TstSeekDialog::oneMatchTakesTheListsFirstEntry() {
  // The fault: one match took the last entry of the list (this walk's match)
  // rather than the first. A first walk offers a choice of two; the user then
  // searches another volume, which has the file once.
  FakeFolderSource tree(
      {"/v|a,b|", "/v/a||Iexplore.exe", "/v/b||Iexplore.exe", "/other||Iexplore.exe"});
  SeekFixture seek(&tree);
  // The first walk lists b's match, then a's, and offers the choice.
  seek.dialog->Command1_Click(0);
  QCOMPARE(Items(seek.dialog->List1), (QStringList{"/v/b/Iexplore.exe", "/v/a/Iexplore.exe"}));
  QVERIFY(seek.dialog->isVisible());

  // Index 0 is /other, which holds the file once.
  seek.dialog->Drive1->setCurrentIndex(0);
  seek.dialog->Command1_Click(0);

  // The list keeps the first walk's two entries and adds the new one, yet the count text says 1:
  // it counts this walk only.
  QCOMPARE(seek.dialog->List1->count(), 3);
  QCOMPARE(seek.dialog->Label1->text(), QStringLiteral(" 1 Occurances Found of Iexplore.exe"));
  // The list's first entry, not the /other match added last.
  QCOMPARE(seek.SeekFileName(), QStringLiteral("/v/b/Iexplore.exe"));
  QVERIFY(!seek.dialog->isVisible());
  QCOMPARE(seek.dialog->result(), int(QDialog::Accepted));
}

void TstSeekDialog::choosingAnEntry_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<bool>("doubleClick");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("Use takes the selected entry") << 1 << false << "/v/a/Iexplore.exe";
  QTest::newRow("double-click takes that entry") << 0 << true << "/v/b/Iexplore.exe";
  // -1 selects nothing, and the seek name ends up empty.
  QTest::newRow("Use with nothing selected hands back nothing") << -1 << false << "";
}

void TstSeekDialog::choosingAnEntry() {
  QFETCH(int, row);
  QFETCH(bool, doubleClick);
  QFETCH(QString, chosen);
  FakeFolderSource tree({"/v|a,b|", "/v/a||Iexplore.exe", "/v/b||Iexplore.exe"});
  SeekFixture seek(&tree);
  seek.dialog->Command1_Click(0);
  QVERIFY(seek.dialog->Command1[2]->isVisible());
  // Cleared first, so only the row picked below is selected.
  seek.dialog->List1->clearSelection();
  if (row >= 0) seek.dialog->List1->item(row)->setSelected(true);
  if (doubleClick) {
    QListWidget* list = seek.dialog->List1;
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A single click comes first, as a real double-click begins with one, and both land on the
    // same row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  } else {
    seek.dialog->Command1[2]->click();
  }
  QCOMPARE(seek.SeekFileName(), chosen);
  QVERIFY(!seek.dialog->isVisible());
  // No prompt at all: choosing from the list asks nothing.
  QVERIFY(seek.window.prompts.Log().isEmpty());
}

void TstSeekDialog::cancelWithNoWalkRunningHandsBackNothing() {
  FakeFolderSource tree({"/v||readme"});
  SeekFixture seek(&tree);
  seek.window.prompts.Answer(PromptAnswer::Ok);
  seek.dialog->Command1_Click(0);  // a finished walk is not a running one
  // Cancel/Halt with no walk running closes the dialog, rejects it and empties the seek name.
  seek.dialog->Command1[1]->click();
  QCOMPARE(seek.SeekFileName(), QString());
  QVERIFY(!seek.dialog->isVisible());
  QCOMPARE(seek.dialog->result(), int(QDialog::Rejected));
  QCOMPARE(seek.window.prompts.Log().size(), 1);  // only the not-found message
}

void TstSeekDialog::closeBoxLeavesTheNameAsItWas() {
  FakeFolderSource tree({"/v||readme"});
  SeekFixture seek(&tree);
  // The close box is not refused, and unlike Cancel it leaves the seek name as kName.
  QVERIFY(seek.dialog->close());
  QCOMPARE(seek.SeekFileName(), kName);
  QVERIFY(!seek.dialog->isVisible());
}

QTEST_MAIN(TstSeekDialog)
#include "tst_seek_dialog.moc"
