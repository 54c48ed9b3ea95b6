// The file seek walk: its order, its texts, and what it does with folders it
// cannot read and with more matches than the list can show.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/tools/fake_folder_source.h"
#include "tools/folder_walk.h"

class TstFolderWalk : public QObject {
  Q_OBJECT
 private slots:
  void realTreeIsWalkedDepthFirstFromTheLastSubfolder();
  void madeUpTrees_data();
  void madeUpTrees();
  void listStopsAtItsBound();
  void secondWalkAddsToTheListButCountsAfresh();
};

namespace {

// The matches below differ from this pattern only in letter case, so matching ignores case. It
// must also match the whole name, since iexplore.exe.bak is never listed.
const QString kPattern = QStringLiteral("Iexplore.exe");

// Creates an empty file, making its parent folders first. QVERIFY2 returns on failure, which is
// why Touch returns void.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// What one walk reported through its callbacks, in the order they fired.
struct Run {
  QStringList entered;
  QStringList countTexts;
  bool abandoned = false;
};

Run Walk(FolderWalk& walk, FolderSource& source, const QString& root) {
  Run run;
  // The index passed to folderEntered is ignored. The folder is read from CurrentFolder at the
  // moment the callback fires.
  walk.folderEntered = [&](int) { run.entered << walk.CurrentFolder(); };
  walk.entryAdded = [&](const QString&, const QString& countText) { run.countTexts << countText; };
  walk.BeginWalk(source, kPattern);
  // Returns true when the walk was abandoned, as listStopsAtItsBound shows when the list
  // overflows.
  run.abandoned = walk.SearchFolderTree(root, QString());
  return run;
}

}  // namespace

void TstFolderWalk::realTreeIsWalkedDepthFirstFromTheLastSubfolder() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const QString root = temp.path();
  Touch(root + "/Iexplore.exe");
  Touch(root + "/notes.txt");
  Touch(root + "/a/IEXPLORE.EXE");
  Touch(root + "/a/a1/iexplore.exe");
  Touch(root + "/a/a1/iexplore.exe.bak");
  Touch(root + "/b/deep/er/Iexplore.exe");
  QVERIFY(QDir().mkpath(root + "/c"));

  QDirFolderSource source(root);
  FolderWalk walk;
  const Run run = Walk(walk, source, root);

  QVERIFY(!run.abandoned);
  QVERIFY(!walk.Searching());
  // Subfolders are taken from the last by name back, and each is walked to the bottom before its
  // next sibling: c, then b, b/deep and b/deep/er, then a and a/a1.
  QCOMPARE(run.entered, QStringList({root, root + "/c", root + "/b", root + "/b/deep",
                                     root + "/b/deep/er", root + "/a", root + "/a/a1"}));
  // Below-first: a folder's own match follows everything found under it.
  QCOMPARE(walk.Entries(),
           QStringList({root + "/b/deep/er/Iexplore.exe", root + "/a/a1/iexplore.exe",
                        root + "/a/IEXPLORE.EXE", root + "/Iexplore.exe"}));
  // The first count text comes with the first match found, in b/deep/er. The count then climbs to
  // 4 over the four matches.
  QCOMPARE(run.countTexts.constLast(), QStringLiteral(" 4 Occurances Found of Iexplore.exe"));
  QCOMPARE(run.countTexts.constFirst(), QStringLiteral(" 1 Occurances Found of Iexplore.exe"));
  // Seven folders: the root and every folder under it, counting the empty c.
  QCOMPARE(walk.FoldersSearched(), 7);
  QCOMPARE(FoldersSearchedText(walk.FoldersSearched()), QStringLiteral(" 7"));
}

void TstFolderWalk::madeUpTrees_data() {
  QTest::addColumn<QStringList>("tree");
  QTest::addColumn<QString>("root");
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<int>("foldersSearched");

  // The root is "/", so the match must read "/Iexplore.exe", not "//Iexplore.exe".
  QTest::newRow("match in the volume root gets one separator")
      << QStringList{"/|usr|Iexplore.exe", "/usr||Iexplore.exe"} << "/"
      << QStringList{"/usr/Iexplore.exe", "/Iexplore.exe"} << 2;
  // Walk order is z, locked, a, so z's match comes first. locked gives no listing and is not
  // counted: 3 = v, a, z.
  QTest::newRow("unreadable folder is passed over and the walk goes on")
      << QStringList{"/v|a,locked,z|", "/v/a||Iexplore.exe", "/v/locked|!", "/v/z||Iexplore.exe"}
      << "/v" << QStringList{"/v/z/Iexplore.exe", "/v/a/Iexplore.exe"} << 3;
  // The root itself cannot be read, so not even it is counted.
  QTest::newRow("unreadable volume root finds nothing")
      << QStringList{"/v|!"} << "/v" << QStringList{} << 0;
  // readme does not match. The two names that match keep their file-list order.
  QTest::newRow("matches keep the file list's order within a folder")
      << QStringList{"/v||iexplore.exe,readme,IEXPLORE.exe"} << "/v"
      << QStringList{"/v/iexplore.exe", "/v/IEXPLORE.exe"} << 1;
}

void TstFolderWalk::madeUpTrees() {
  QFETCH(QStringList, tree);
  QFETCH(QString, root);
  QFETCH(QStringList, entries);
  QFETCH(int, foldersSearched);
  FakeFolderSource source(tree);
  FolderWalk walk;
  const Run run = Walk(walk, source, root);
  QVERIFY(!run.abandoned);
  QCOMPARE(walk.Entries(), entries);
  QCOMPARE(walk.FoldersSearched(), foldersSearched);
  // Equal to the entries only because each row starts with an empty list.
  QCOMPARE(walk.MatchesThisWalk(), entries.size());
}

void TstFolderWalk::listStopsAtItsBound() {
  // 102 folders of 100 matches: two folders' worth more than the list takes.
  QStringList tree;
  QStringList names;
  // Zero-padded names f000 to f101, so the walk, going from the last name back, reaches f000 last.
  for (int i = 0; i < 102; ++i) names << QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
  QStringList files;
  for (int i = 0; i < 100; ++i) files << QStringLiteral("Iexplore.exe");
  tree << "/v|" + names.join(u',') + "|";
  for (const QString& name : names) tree << "/v/" + name + "||" + files.join(u',');
  FakeFolderSource source(tree);
  FolderWalk walk;
  const Run run = Walk(walk, source, "/v");

  QVERIFY(run.abandoned);
  QVERIFY(walk.ListFull());
  // This walk's count stops at the bound too, like the list.
  QCOMPARE(walk.Entries().size(), kMaxListEntries);
  QCOMPARE(walk.MatchesThisWalk(), kMaxListEntries);
  // Abandoning stops the walk at once: the folder after the one that overflowed
  // the list is never entered.
  QVERIFY(!source.listed.contains("/v/f000"));
  QVERIFY(!walk.Searching());
}

void TstFolderWalk::secondWalkAddsToTheListButCountsAfresh() {
  FakeFolderSource first({"/v|a|", "/v/a||Iexplore.exe,iexplore.EXE"});
  FakeFolderSource second({"/w||IEXPLORE.EXE"});
  FolderWalk walk;
  // Only fills the list with two entries. Its abandon flag is not checked.
  Walk(walk, first, "/v");
  const Run run = Walk(walk, second, "/w");
  QCOMPARE(walk.Entries(),
           QStringList({"/v/a/Iexplore.exe", "/v/a/iexplore.EXE", "/w/IEXPLORE.EXE"}));
  // A single count text, starting at 1 although the list already held two entries: each walk
  // counts only its own matches.
  QCOMPARE(run.countTexts, QStringList{" 1 Occurances Found of Iexplore.exe"});
  // Folders searched runs on across walks: 2 in the first walk plus 1 in the second.
  QCOMPARE(walk.FoldersSearched(), 3);
}

QTEST_GUILESS_MAIN(TstFolderWalk)
#include "tst_folder_walk.moc"
