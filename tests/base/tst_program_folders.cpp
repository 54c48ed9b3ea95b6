// Where the program keeps its files: beside the executable when it runs from
// a folder of its own, in the user's places when it is installed.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "base/program_folders.h"
#include "tests/support/unprivileged.h"

namespace {
// The application name is set on QCoreApplication, and the tests also expect it as the
// share-folder name and as the settings file's base name.
const QString kApp = QStringLiteral("AFDataLogger");

// Makes every missing parent folder and then opens the file for writing, which creates it empty.
// It returns false if either step fails.
bool MakeFile(const QString& path) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
}

// The per-user places as the desktop sets them for one test: a HOME of its
// own, and the XDG variables unset (Qt's defaults below HOME) or set.
struct UserPlaces {
  // Points HOME at a folder inside a fresh temporary root. With xdgSet it also sets
  // XDG_CONFIG_HOME and XDG_DATA_HOME and writes a user-dirs.dirs naming $HOME/Papers as the
  // documents folder. Otherwise it unsets both variables, so Qt falls back to ~/.config,
  // ~/.local/share and ~/Documents. The environment stays changed after this object is gone.
  explicit UserPlaces(bool xdgSet) {
    home = root.filePath(QStringLiteral("home"));
    qputenv("HOME", QFile::encodeName(home));
    if (xdgSet) {
      config = root.filePath(QStringLiteral("xdg-config"));
      data = root.filePath(QStringLiteral("xdg-data"));
      documents = home + QStringLiteral("/Papers");
      qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
      qputenv("XDG_DATA_HOME", QFile::encodeName(data));
      QDir().mkpath(config);
      QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
      // $HOME stays unexpanded in the file, as the user-dirs.dirs format allows, and is expanded
      // by whoever reads the file.
      if (dirs.open(QIODevice::WriteOnly)) dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    } else {
      config = home + QStringLiteral("/.config");
      data = home + QStringLiteral("/.local/share");
      documents = home + QStringLiteral("/Documents");
      qunsetenv("XDG_CONFIG_HOME");
      qunsetenv("XDG_DATA_HOME");
    }
  }
  // root is declared before the strings and is built before the constructor body runs, so its
  // temporary folder already exists when filePath is called.
  QTemporaryDir root;
  QString home, config, data, documents;
};
}  // namespace

class TstProgramFolders : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void layoutTellsAnInstalledCopy_data();
  void layoutTellsAnInstalledCopy();
  void folderTheUserCannotWrite_data();
  void folderTheUserCannotWrite();
  void portableKeepsEverythingBesideTheExecutable();
  void installedUsesTheUsersPlaces_data();
  void installedUsesTheUsersPlaces();
  void missingFoldersAreMade_data();
  void missingFoldersAreMade();
};

// The name is set before any lookup, so QStandardPaths and the folder functions see the same
// application name.
void TstProgramFolders::initTestCase() { QCoreApplication::setApplicationName(kApp); }

void TstProgramFolders::layoutTellsAnInstalledCopy_data() {
  QTest::addColumn<QString>("executableFolder");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<bool>("installed");
  // A copy counts as installed when its folder is named bin and the parent folder holds
  // share/<application name> as a folder. Each later row breaks one of these conditions and
  // expects a portable copy.
  QTest::newRow("prefix/bin beside prefix/share/AFDataLogger")
      << "usr/bin" << QStringList{"usr/share/AFDataLogger/Text/AFHelp.txt"} << true;
  QTest::newRow("a folder of its own, as the build and the demo")
      << "demo" << QStringList{"demo/AFFiles/x.qmr", "demo/Text/AFHelp.txt"} << false;
  QTest::newRow("a bin folder without a share folder") << "tools/bin" << QStringList{} << false;
  QTest::newRow("prefix/bin beside another program's share folder")
      << "usr/bin" << QStringList{"usr/share/OtherLogger/readme"} << false;
  QTest::newRow("share/AFDataLogger is a file, not a folder")
      << "usr/bin" << QStringList{"usr/share/AFDataLogger"} << false;
  // A help text beside the executable outweighs the installed layout.
  QTest::newRow("prefix/bin with a help text of its own beside share/AFDataLogger: portable")
      << "usr/bin"
      << QStringList{"usr/bin/Text/AFHelp.txt", "usr/share/AFDataLogger/Text/AFHelp.txt"} << false;
  QTest::newRow("share/AFDataLogger beside a folder not named bin")
      << "usr/sbin" << QStringList{"usr/share/AFDataLogger/Text/AFHelp.txt"} << false;
}

void TstProgramFolders::layoutTellsAnInstalledCopy() {
  QFETCH(QString, executableFolder);
  QFETCH(QStringList, files);
  QFETCH(bool, installed);
  // Each row builds its own tree under a fresh temporary folder, and IsInstalledCopy and
  // ProgramFoldersFor must give the same verdict.
  QTemporaryDir root;
  QVERIFY(QDir(root.path()).mkpath(executableFolder));
  for (const QString& file : files) QVERIFY(MakeFile(root.filePath(file)));
  QCOMPARE(IsInstalledCopy(root.filePath(executableFolder), kApp), installed);
  QCOMPARE(ProgramFoldersFor(root.filePath(executableFolder), kApp).installed, installed);
}

void TstProgramFolders::folderTheUserCannotWrite_data() {
  QTest::addColumn<QString>("executableFolder");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<bool>("installed");
  // The fault: a portable copy the user may not write was taken for an
  // installed one, so its own settings, data folder and help were passed over.
  QTest::newRow("portable copy with its help text, taken for installed when not writable")
      << "opt/afdatalogger" << QStringList{"opt/afdatalogger/Text/AFHelp.txt"} << false;
  QTest::newRow("folder without a help text or the installed layout: portable all the same")
      << "opt/afdatalogger" << QStringList{} << false;
  QTest::newRow("prefix/bin beside prefix/share/AFDataLogger: installed")
      << "usr/bin" << QStringList{"usr/share/AFDataLogger/Text/AFHelp.txt"} << true;
}

void TstProgramFolders::folderTheUserCannotWrite() {
  // Running as root ignores folder permissions, so the read-only check would fail. The case
  // therefore reruns itself without privileges through the support helper and is skipped when that
  // cannot be done.
  if (::geteuid() == 0) {
    const UnprivilegedRun run = RunCurrentCaseUnprivileged();
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  QFETCH(QString, executableFolder);
  QFETCH(QStringList, files);
  QFETCH(bool, installed);
  QTemporaryDir root;
  const QString folder = root.filePath(executableFolder);
  QVERIFY(QDir().mkpath(folder));
  for (const QString& file : files) QVERIFY(MakeFile(root.filePath(file)));
  // The owner may only read and enter the folder, so no file can be made in it.
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
  QVERIFY(QFile::setPermissions(folder, readOnly));
  // This confirms the permission change took effect before the lookup runs.
  QVERIFY(!QFileInfo(folder).isWritable());

  // The lookup runs while the folder is read-only, so a portable copy must be recognised as
  // portable even when it cannot be written.
  const ProgramFolders folders = ProgramFoldersFor(folder, kApp);

  // Write permission is restored before the comparisons, so a failing QCOMPARE still leaves a
  // folder that QTemporaryDir can remove.
  QVERIFY(QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner));
  QCOMPARE(IsInstalledCopy(folder, kApp), installed);
  QCOMPARE(folders.installed, installed);
  // For a portable copy, every folder is the executable's own folder.
  if (!installed) {
    QCOMPARE(folders.settings, folder);
    QCOMPARE(folders.documents, folder);
    QCOMPARE(folders.work, folder);
    QCOMPARE(folders.text, folder);
  }
}

void TstProgramFolders::portableKeepsEverythingBesideTheExecutable() {
  QTemporaryDir root;
  // An empty temporary folder lacks the bin and share layout, so it is portable. Every path is the
  // folder itself, and the settings file named after the application sits beside the executable.
  const ProgramFolders folders = ProgramFoldersFor(root.path(), kApp);
  QVERIFY(!folders.installed);
  QCOMPARE(folders.settings, root.path());
  QCOMPARE(folders.documents, root.path());
  QCOMPARE(folders.work, root.path());
  QCOMPARE(folders.text, root.path());
  QCOMPARE(OwnSettingsPath(folders), root.filePath(QStringLiteral("AFDataLogger.ini")));
}

void TstProgramFolders::installedUsesTheUsersPlaces_data() {
  QTest::addColumn<bool>("xdgSet");
  QTest::newRow("only HOME: the desktop's defaults below it") << false;
  QTest::newRow("XDG config, data and documents folders set") << true;
}

void TstProgramFolders::installedUsesTheUsersPlaces() {
  QFETCH(bool, xdgSet);
  UserPlaces places(xdgSet);
  // A prefix with bin and share/<application name>/Text inside the test's own root gives the
  // installed layout.
  const QString prefix = places.root.filePath(QStringLiteral("usr"));
  QVERIFY(MakeFile(prefix + QStringLiteral("/share/AFDataLogger/Text/AFHelp.txt")));
  QVERIFY(QDir().mkpath(prefix + QStringLiteral("/bin")));

  const ProgramFolders folders = ProgramFoldersFor(prefix + QStringLiteral("/bin"), kApp);

  QVERIFY(folders.installed);
  // The settings, documents and work folders are the user's config, documents and data places with
  // the application name appended. cleanPath takes any doubled or trailing slash out of the
  // expected path.
  QCOMPARE(folders.settings, QDir::cleanPath(places.config + QStringLiteral("/AFDataLogger")));
  QCOMPARE(folders.documents, QDir::cleanPath(places.documents + QStringLiteral("/AFDataLogger")));
  QCOMPARE(folders.work, QDir::cleanPath(places.data + QStringLiteral("/AFDataLogger")));
  // Only the help text folder stays in the prefix's share folder.
  QCOMPARE(folders.text, prefix + QStringLiteral("/share/AFDataLogger"));
  // The program's own settings stay with the user's, never in the prefix.
  QCOMPARE(OwnSettingsPath(folders),
           QDir::cleanPath(places.config + QStringLiteral("/AFDataLogger/AFDataLogger.ini")));
}

void TstProgramFolders::missingFoldersAreMade_data() {
  QTest::addColumn<bool>("installed");
  QTest::addColumn<QStringList>("made");
  QTest::addColumn<QStringList>("notMade");
  // made lists folders, relative to the temporary root, that must exist after
  // CreateMissingFolders. notMade lists folders that must not exist.
  QTest::newRow("portable: data and raw-file folders, the text folder is the copy's own")
      << false << QStringList{"program/AFFiles", "program/TCFiles"} << QStringList{"program/Text"};
  // For an installed copy the work folder gets a Text folder, while the share folder gets none.
  QTest::newRow("installed: settings, data, raw-file and help-copy folders")
      << true << QStringList{"config", "documents/AFFiles", "work/TCFiles", "work/Text"}
      << QStringList{"share/Text"};
}

void TstProgramFolders::missingFoldersAreMade() {
  QFETCH(bool, installed);
  QFETCH(QStringList, made);
  QFETCH(QStringList, notMade);
  QTemporaryDir root;
  ProgramFolders folders(root.filePath(QStringLiteral("program")));
  // For the installed row the paths are replaced with four separate folders, none of them made in
  // advance, so CreateMissingFolders has to create each one that the row expects.
  if (installed) {
    folders.installed = true;
    folders.settings = root.filePath(QStringLiteral("config"));
    folders.documents = root.filePath(QStringLiteral("documents"));
    folders.work = root.filePath(QStringLiteral("work"));
    folders.text = root.filePath(QStringLiteral("share"));
  }
  // CreateMissingFolders must report success before the folders are inspected.
  QVERIFY(CreateMissingFolders(folders));
  for (const QString& folder : made)
    QVERIFY2(QFileInfo(root.filePath(folder)).isDir(), qPrintable(folder));
  for (const QString& folder : notMade)
    QVERIFY2(!QFileInfo::exists(root.filePath(folder)), qPrintable(folder));
}

QTEST_GUILESS_MAIN(TstProgramFolders)
#include "tst_program_folders.moc"
