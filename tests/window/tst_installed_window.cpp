// The window of an installed copy: the same procedures, with the settings,
// the data folder, the working files and the help text each in the user's or
// the system's place, and a data file opened as a command line asks. A
// portable copy that its user may not write keeps all of them in its folder.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "acquisition/qt_serial_port.h"
#include "base/fuel_settings.h"
#include "files/data_file.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/unprivileged.h"
#include "tools/viewer_chain.h"
#include "window/main_window.h"

namespace {
const QByteArray kHelp = "A/F Data Logger help\r\nPress F1 to record.\r\n";
const QByteArray kRecording =
    "QMR-AF-UEGO*1.10\r\n 100 \r\n 1 \r\n0\r\nA/F1\r\nA/F1\r\nA/F1\r\nA/F1\r\nCar: "
    "test\r\n-9999\r\n"
    ".1   14.7\r\n.2   14.8\r\n.3   12.5\r\n\r\n-9999\r\n";

struct InstalledWindow {
  InstalledWindow() : port(root.filePath(QStringLiteral("work"))) {
    folders.installed = true;
    folders.settings = root.filePath(QStringLiteral("config/AFDataLogger"));
    folders.documents = root.filePath(QStringLiteral("Documents/AFDataLogger"));
    folders.work = root.filePath(QStringLiteral("data/AFDataLogger"));
    folders.text = root.filePath(QStringLiteral("usr/share/AFDataLogger"));
    QDir().mkpath(folders.text + QStringLiteral("/Text"));
    QFile help(folders.text + QStringLiteral("/Text/AFHelp.txt"));
    if (help.open(QIODevice::WriteOnly)) help.write(kHelp);
  }
  ~InstalledWindow() {
    if (window) window->hide();
  }
  MainWindow& Start() {
    clock.autoAdvance = 0.01;
    window = std::make_unique<MainWindow>(Services{&prompts, &clock, &launcher, &port, folders});
    window->StartUp();
    clock.autoAdvance = 0;
    return *window;
  }
  // Every file below `folder`, relative to it.
  static QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (info.isDir())
        for (const QString& inner : FilesBelow(info.filePath()))
          files << info.fileName() + QStringLiteral("/") + inner;
      else
        files << info.fileName();
    }
    return files;
  }

  QTemporaryDir root;
  ProgramFolders folders;
  ScriptedPrompts prompts;
  ManualClock clock;
  FakeLauncher launcher;
  QtSerialPort port;
  std::unique_ptr<MainWindow> window;
};
// A window over the folders the program finds for an executable in
// `executableFolder`, as main() finds them.
struct CopyWindow {
  explicit CopyWindow(const QString& executableFolder)
      : folders(ProgramFoldersFor(executableFolder, QStringLiteral("AFDataLogger"))),
        port(folders.work) {}
  ~CopyWindow() {
    if (window) window->hide();
  }
  MainWindow& Start() {
    clock.autoAdvance = 0.01;
    window = std::make_unique<MainWindow>(Services{&prompts, &clock, &launcher, &port, folders});
    window->StartUp();
    clock.autoAdvance = 0;
    return *window;
  }
  ProgramFolders folders;
  ScriptedPrompts prompts;
  ManualClock clock;
  FakeLauncher launcher;
  QtSerialPort port;
  std::unique_ptr<MainWindow> window;
};

const char* const kProgramFolderVariable = "AFLOG_SHARED_PROGRAM_FOLDER";
// Port 7, 30 seconds per section, thin lines.
const QByteArray kSharedSettings =
    " 30 \r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n\r\n\r\n 0 \r\n 7 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n";

bool PutFile(const QString& path, const QByteArray& bytes, int mode) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
         file.write(bytes) == bytes.size() && (file.close(), true) &&
         ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

bool SetFolderMode(const QString& path, int mode) {
  return QDir().mkpath(path) &&
         ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}
}  // namespace

class TstInstalledWindow : public QObject {
  Q_OBJECT
 private slots:
  void startUpMakesTheUsersFolders();
  void settingsGoToTheConfigFolder();
  void saveOffersTheDataFolderBelowDocuments();
  void helpIsReadFromShareAndCopiedToTheUsersData();
  void fileFromTheCommandLineOpensAsOpenDoes_data();
  void fileFromTheCommandLineOpensAsOpenDoes();
  void portableCopyTheUserCannotWrite_data();
  void portableCopyTheUserCannotWrite();
};

void TstInstalledWindow::startUpMakesTheUsersFolders() {
  InstalledWindow f;
  MainWindow& w = f.Start();
  QVERIFY(QFileInfo(f.folders.settings).isDir());
  QVERIFY(QFileInfo(f.folders.documents + QStringLiteral("/AFFiles")).isDir());
  QVERIFY(QFileInfo(f.folders.work + QStringLiteral("/TCFiles")).isDir());
  QVERIFY(QFileInfo(f.folders.work + QStringLiteral("/Text")).isDir());
  QCOMPARE(w.state().currentFilePath, f.folders.documents + QStringLiteral("/AFFiles/Untitled"));
  QCOMPARE(w.windowTitle(), QStringLiteral("A/F Data Logger - Quenmorr Inc.   [ Untitled ]"));
  QCOMPARE(InstalledWindow::FilesBelow(f.folders.text), QStringList{"Text/AFHelp.txt"});
  QCOMPARE(f.prompts.Log().size(), 0);
}

void TstInstalledWindow::settingsGoToTheConfigFolder() {
  InstalledWindow f;
  QDir().mkpath(f.folders.settings);
  QFile old(f.folders.settings + QStringLiteral("/AFConfig.qmr"));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write(
      " 30 \r\n\r\n\r\n\r\n\r\n 2 \r\n 0 \r\n\r\n\r\n 100 \r\n 7 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n");
  old.close();
  MainWindow& w = f.Start();
  // Read from there at start-up...
  QCOMPARE(w.state().comPorts[0], qint16(7));
  QCOMPARE(w.state().stripChartSeconds, qint16(30));
  w.state().comPorts[0] = 9;
  // ...and written there at exit.
  QCOMPARE(w.LoadSaveConfig(1), 0);
  QFile written(f.folders.settings + QStringLiteral("/AFConfig.qmr"));
  QVERIFY(written.open(QIODevice::ReadOnly));
  QCOMPARE(written.readAll().split('\n').value(10), QByteArray(" 9 \r"));
  QCOMPARE(InstalledWindow::FilesBelow(f.folders.work), QStringList());
}

void TstInstalledWindow::saveOffersTheDataFolderBelowDocuments() {
  InstalledWindow f;
  MainWindow& w = f.Start();
  const QString dataFolder = f.folders.documents + QStringLiteral("/AFFiles");
  QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("/dyno")));
  f.prompts.ChooseFile(dataFolder + QStringLiteral("/dyno/pull.qmr"));
  w.mnuSaveAs_Click();
  QCOMPARE(f.prompts.Log().size(), 1);
  QCOMPARE(f.prompts.Log()[0].dialog.initDir, dataFolder);
  QVERIFY(QFileInfo::exists(dataFolder + QStringLiteral("/dyno/pull.qmr")));
  // The title names a file below the data folder by its path from there.
  QCOMPARE(w.windowTitle(), QStringLiteral("A/F Data Logger - Quenmorr Inc.   [ dyno/pull.qmr ]"));
}

void TstInstalledWindow::helpIsReadFromShareAndCopiedToTheUsersData() {
  InstalledWindow f;
  MainWindow& w = f.Start();
  f.launcher.available = {QStringLiteral("xdg-open")};
  f.prompts.Answer(PromptAnswer::Ok);  // the viewer's notice
  w.mnuHelpHelp_Click();
  const QString copy = f.folders.work + QStringLiteral("/Text/AFHelpBKP.txt");
  QCOMPARE(f.launcher.calls.size(), 1);
  QCOMPARE(f.launcher.calls[0].arguments, QStringList{copy});
  QFile file(copy);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), kHelp);
  QCOMPARE(InstalledWindow::FilesBelow(f.folders.text), QStringList{"Text/AFHelp.txt"});
}

void TstInstalledWindow::fileFromTheCommandLineOpensAsOpenDoes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("rows");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("a recording: title and replotted list")
      << kRecording << "A/F Data Logger - Quenmorr Inc.   [ run.qmr ]" << 3 << QStringList{};
  QTest::newRow("not a data file: the Bad File message, title kept")
      << QByteArray("Some notes\r\n") << "A/F Data Logger - Quenmorr Inc.   [ Untitled ]" << 0
      << QStringList{BadFileMessage(kAFProgramKindName) +
                     "\n\nrun.qmr: no Time and AFR/Lambda columns found"};
}

void TstInstalledWindow::fileFromTheCommandLineOpensAsOpenDoes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, title);
  QFETCH(int, rows);
  QFETCH(QStringList, messages);
  InstalledWindow f;
  MainWindow& w = f.Start();
  // A file anywhere, as a file manager hands it over.
  const QString path = f.root.filePath(QStringLiteral("Downloads/run.qmr"));
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  for (int i = 0; i < messages.size(); ++i) f.prompts.Answer(PromptAnswer::Ok);

  w.OpenDataFile(path);

  QCOMPARE(f.prompts.Texts(), messages);
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(w.List1->count(), rows);
  QCOMPARE(w.state().dataChanged, qint16(0));
}

void TstInstalledWindow::portableCopyTheUserCannotWrite_data() {
  QTest::addColumn<QString>("use");  // settings, help, data
  QTest::addColumn<int>("settingsMode");
  QTest::addColumn<QStringList>("messages");
  // The fault: a copy in a folder its user may not write was taken for an
  // installed one, and its own files were passed over for the user's places.
  QTest::newRow("writable settings file of a shared copy was ignored: the choice lost")
      << "settings" << 0666 << QStringList{};
  QTest::newRow("help text of a shared copy was looked for under share: not found")
      << "help" << 0666 << QStringList{ViewerNotice(QString())};
  QTest::newRow("data folder of a shared copy was passed over for one below Documents")
      << "data" << 0666 << QStringList{};
  // What the folder does not let the user write is told where it is written.
  QTest::newRow("settings file of a shared copy the user cannot write: told at exit")
      << "settings" << 0644 << QStringList{QStringLiteral("Exit Err =  70")};
}

void TstInstalledWindow::portableCopyTheUserCannotWrite() {
  QFETCH(QString, use);
  QFETCH(int, settingsMode);
  if (::geteuid() == 0) {
    // Root lays out a copy shared by the computer's users: the folder and its
    // help text are root's, the settings file and the data folder are open to
    // all; then the case runs as an unprivileged user.
    QTemporaryDir shared;
    const QString program = shared.filePath(QStringLiteral("afdatalogger"));
    QVERIFY(SetFolderMode(shared.path(), 0755));
    QVERIFY(SetFolderMode(program, 0755));
    QVERIFY(PutFile(program + QStringLiteral("/Text/AFHelp.txt"), kHelp, 0644));
    QVERIFY(PutFile(program + QStringLiteral("/Text/AFHelpBKP.txt"), QByteArray(), 0666));
    QVERIFY(PutFile(program + QStringLiteral("/AFConfig.qmr"), kSharedSettings, settingsMode));
    QVERIFY(SetFolderMode(program + QStringLiteral("/AFFiles"), 01777));
    QVERIFY(SetFolderMode(program + QStringLiteral("/TCFiles"), 01777));
    QProcessEnvironment extra;
    extra.insert(kProgramFolderVariable, program);
    const UnprivilegedRun run = RunCurrentCaseUnprivileged(extra);
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    // The settings file stays root's, in place.
    struct stat info {};
    QCOMPARE(
        ::stat(QFile::encodeName(program + QStringLiteral("/AFConfig.qmr")).constData(), &info), 0);
    QCOMPARE(int(info.st_uid), 0);
    QCOMPARE(int(info.st_mode & 07777), settingsMode);
    return;
  }
  const QString program = qEnvironmentVariable(kProgramFolderVariable);
  if (program.isEmpty()) QSKIP("a program folder the user cannot write can only be made by root");
  QVERIFY(!QFileInfo(program).isWritable());
  QFETCH(QStringList, messages);
  const QStringList before = InstalledWindow::FilesBelow(program);

  CopyWindow copy(program);
  MainWindow& w = copy.Start();
  for (int i = 0; i < messages.size(); ++i) copy.prompts.Answer(PromptAnswer::Ok);

  if (use == QLatin1String("settings")) {
    // The copy's own settings file is read at start-up...
    QCOMPARE(w.state().comPorts[0], qint16(7));
    QCOMPARE(w.state().stripChartSeconds, qint16(30));
    // ...and a choice made in this run is written back at exit.
    w.mnuThickest->trigger();
    w.mnuExit->trigger();
    QVERIFY(w.Ended());
    QCOMPARE(copy.prompts.Texts(), messages);
    // The next start finds the choice there, when the file could take it.
    CopyWindow next(program);
    const AppState& restarted = next.Start().state();
    QCOMPARE(restarted.lineThickness, qint16(messages.isEmpty() ? 2 : 0));
    QCOMPARE(restarted.comPorts[0], qint16(7));
    QCOMPARE(next.prompts.Log().size(), 0);
  } else if (use == QLatin1String("help")) {
    copy.launcher.available = {QStringLiteral("xdg-open")};
    w.mnuHelpHelp_Click();
    QCOMPARE(copy.prompts.Texts(), messages);
    const QString helpCopy = program + QStringLiteral("/Text/AFHelpBKP.txt");
    QCOMPARE(copy.launcher.calls.size(), 1);
    QCOMPARE(copy.launcher.calls[0].arguments, QStringList{helpCopy});
    QFile file(helpCopy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kHelp);
  } else {
    const QString dataFolder = program + QStringLiteral("/AFFiles");
    w.Text1->SetText(QStringLiteral(".1   14.7\r\n"));
    copy.prompts.ChooseFile(dataFolder + QStringLiteral("/pull.qmr"));
    w.mnuSaveAs_Click();
    QCOMPARE(copy.prompts.Log().size(), 1);
    QCOMPARE(copy.prompts.Log()[0].dialog.initDir, dataFolder);
    QVERIFY(QFileInfo::exists(dataFolder + QStringLiteral("/pull.qmr")));
    QCOMPARE(w.windowTitle(), QStringLiteral("A/F Data Logger - Quenmorr Inc.   [ pull.qmr ]"));
  }
  // Nothing was made anywhere else in the copy's folder.
  QStringList after = InstalledWindow::FilesBelow(program);
  after.removeAll(QStringLiteral("AFFiles/pull.qmr"));
  QCOMPARE(after, before);
  QCOMPARE(copy.prompts.Pending(), 0);
}

QTEST_MAIN(TstInstalledWindow)
#include "tst_installed_window.moc"
