// Disks that refuse a write, made real with a small tmpfs: root writes into
// any folder whatever its mode, so only a full or read-only file system says
// no to it. Each test mounts its own and skips, saying why, where it cannot.
// Files and folders whose permissions refuse a write are tried as an
// unprivileged user (tests/support/unprivileged.h). A disk whose flush fails
// is a library the test preloads into the program (failing_sync.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "acquisition/recording_guard.h"
#include "base/file_io.h"
#include "files/data_file.h"
#include "sim/logger_sim.h"
#include "tests/support/unprivileged.h"
#include "tests/support/window_fixture.h"
#include "tools/viewer_chain.h"

namespace {

// A tmpfs over a folder for as long as it lives. The unmount falls back to a
// lazy one, so a file a failed test left open cannot leave the mount behind.
class TmpfsMount {
 public:
  ~TmpfsMount() {
    if (mounted_ && Run({QStringLiteral("umount"), folder_}) != 0)
      Run({QStringLiteral("umount"), QStringLiteral("-l"), folder_});
  }
  bool Mount(const QString& folder, const QString& options) {
    folder_ = folder;
    mounted_ = Run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                    QStringLiteral("-o"), options, QStringLiteral("tmpfs"), folder}) == 0;
    return mounted_;
  }
  bool Remount(const QString& options) {
    return Run({QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("remount,") + options,
                folder_}) == 0;
  }
  QString Error() const { return error_; }

 private:
  int Run(QStringList command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(10000)) {
      error_ = process.errorString();
      return -1;
    }
    error_ = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  QString folder_;
  QString error_;
  bool mounted_ = false;
};

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the message boxes shown, file dialogs left out.
QStringList MessageTexts(const ScriptedPrompts& prompts) {
  QStringList texts;
  for (const ScriptedPrompts::Record& record : prompts.Log())
    if (record.kind == ScriptedPrompts::Kind::Message) texts << record.text;
  return texts;
}

// Fills the file system under `path` until it takes no more.
bool FillUp(const QString& path) {
  QFile filler(path);
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray block(4096, 'x');
  for (int i = 0; i < 100000; ++i)
    if (filler.write(block) != block.size()) return true;
  return false;
}

const QString kSkipReason = QStringLiteral(
    "cannot mount a tmpfs at %1 (%2): without root a full or read-only disk cannot be made");

const QByteArray kEarlier("earlier\r\n");
const char* const kSharedFolderVariable = "AFLOG_SHARED_FOLDER";

bool Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int ModeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool SetMode(const QString& path, int mode) {
  return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Where each of the four writers puts its file, below the program's folder.
QString FolderOf(const QString& target) {
  if (target == "data") return QStringLiteral("AFFiles");
  if (target == "help") return QStringLiteral("Text");
  return QString();  // the settings file and Export.txt lie in the program's folder
}

QString FileOf(const QString& target) {
  if (target == "data") return QStringLiteral("run");
  if (target == "settings") return QStringLiteral("AFConfig.qmr");
  if (target == "export") return QStringLiteral("Export.txt");
  return QStringLiteral("AFHelpBKP.txt");
}

// Has the writer for `target` write its file at `path`, answering the boxes
// it shows; returns their texts. What it writes begins with the bytes
// WrittenStart gives.
QStringList Write(WindowFixture& fx, MainWindow& w, const QString& target, const QString& path,
                  int boxes) {
  AppState& st = w.state();
  fx.launcher.available.insert(TextViewerChain().first());
  if (target == "data") fx.prompts.ChooseFile(path);
  for (int i = 0; i < boxes; ++i) fx.prompts.Answer(PromptAnswer::Ok);
  if (target == "data") {
    st.comments = QStringLiteral("Warm engine\r\n");
    w.Text1->SetText(QStringLiteral(".1   14.7\r\n"));
    st.dataChanged = 1;
    w.mnuSaveAs_Click();
  } else if (target == "settings") {
    st.stripChartSeconds = 30;
    w.mnuExit->trigger();
  } else if (target == "export") {
    w.List1->addItem(QStringLiteral(".1   14.7"));
    w.Command3_Click();
  } else {
    w.mnuHelpHelp_Click();
  }
  return MessageTexts(fx.prompts);
}

QByteArray WrittenStart(const QString& target) {
  if (target == "data") return "QMR-AF-UEGO*1.10\r\n";
  if (target == "settings") return " 30 \r\n";
  if (target == "export") return ".1   14.7\r\n";
  return "help\r\n";
}

const char* const kFailingSyncVariable = "AFLOG_FAILING_SYNC_FOLDER";
const char* const kFullDiskVariable = "AFLOG_FULL_DISK";

// The environment of a program whose syncs of files below `folder` fail (the
// folder may be left empty and named later, in the program itself).
QProcessEnvironment FailingSyncEnvironment(const QString& folder) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(AFLOG_FAILING_SYNC_LIBRARY));
  environment.insert(kFailingSyncVariable, folder);
  // A sanitizer build wants its runtime loaded first; the library comes first.
  QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
  if (!sanitizer.isEmpty()) sanitizer += u':';
  environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + "verify_asan_link_order=0");
  return environment;
}

bool SyncFailsInThisProcess() {
  return qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral(AFLOG_FAILING_SYNC_LIBRARY));
}

// A recording of `lines` readings, the same each time.
DataFileContent RecordingContent(int lines) {
  DataFileContent content;
  content.comments = QStringLiteral("Dyno pull\r\n");
  for (int i = 1; i <= lines; ++i) {
    // Tenths of a second as the log writes them: ".1", "1.0", "12.3".
    const QString seconds =
        (i < 10 ? QString() : QString::number(i / 10)) + u'.' + QString::number(i % 10);
    content.log += seconds + QStringLiteral("   14.7\r\n");
  }
  return content;
}

QByteArray Recording(int lines) { return DataFileBytes(RecordingContent(lines)); }

// Files whose names begin with `name` and a point: what a new file written
// beside `name` would leave behind.
QStringList LeftBeside(const QString& folder, const QString& name) {
  return QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class TstDiskFaults : public QObject {
  Q_OBJECT
 private slots:
  void diskFullWhileSavingKeepsTheEarlierFile();
  void readOnlyFolderAtExitStillEnds_data();
  void readOnlyFolderAtExitStillEnds();
  void readOnlyFolderAtExportKeepsRunning();
  void savingWherePermissionsSayNo_data();
  void savingWherePermissionsSayNo();
  void savingKeepsOwnerAndGroup_data();
  void savingKeepsOwnerAndGroup();
  void failedSyncKeepsTheEarlierFile_data();
  void failedSyncKeepsTheEarlierFile();
  void failedSyncFailsTheExportCommand();
  void fullDiskInPlaceKeepsTheEarlierFile_data();
  void fullDiskInPlaceKeepsTheEarlierFile();
  void readOnlyRawFileFolderKeepsTheInterruptedRecording();
  void lockedRawFileFolderNeverEmptiesTheInterruptedRecording();
  void fullRawFileFolderRecordsWithoutTheRawFile();
};

void TstDiskFaults::diskFullWhileSavingKeepsTheEarlierFile() {
  WindowFixture fx;
  const QString dataFolder = fx.Path(QStringLiteral("AFFiles"));
  QVERIFY(QDir().mkpath(dataFolder));
  TmpfsMount disk;
  if (!disk.Mount(dataFolder, QStringLiteral("size=64k")))
    QSKIP(qPrintable(kSkipReason.arg(dataFolder, disk.Error())));

  MainWindow& w = fx.Start();
  AppState& st = w.state();
  st.loggerModel = kLoggerRQG7;
  st.recordToFile = 0;
  st.comPorts[0] = 1;
  LoggerSimulator sim;
  LoggerSimulator::Options options;
  options.model = LoggerSimulator::kRqG7;
  options.framesPerSecond = 20;
  options.linkPath = fx.Path(QStringLiteral("ports/com1"));
  QVERIFY2(sim.Start(options), qPrintable(sim.ErrorText()));
  auto record = [&](int passes) {
    w.Command1_Click(0);
    w.Timer1->stop();
    for (int i = 0; i < passes; ++i) {
      fx.clock.Advance(0.1);
      w.Timer1_Timer();
    }
    w.Command1_Click(1);
  };

  // A first recording, saved while there is room.
  record(10);
  const QString path = dataFolder + QStringLiteral("/pull");
  fx.prompts.ChooseFile(path);
  w.mnuSaveAs_Click();
  QVERIFY(fx.prompts.Log().size() == 1);
  const QByteArray earlier = Contents(path);
  QVERIFY(earlier.contains("\r\n.9   "));
  const QString title = w.windowTitle();

  // The disk fills up; a longer second recording is saved over the first.
  QVERIFY(FillUp(dataFolder + QStringLiteral("/filler")));
  record(40);
  QCOMPARE(st.dataChanged, qint16(1));
  fx.prompts.Answer(PromptAnswer::Ok);
  w.mnuSave_Click();

  QCOMPARE(MessageTexts(fx.prompts), QStringList{QStringLiteral("SaveAFFileEr:  61   35")});
  QCOMPARE(fx.prompts.Log().last().title, kDefaultTitle);
  QCOMPARE(Contents(path), earlier);
  QCOMPARE(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden),
           (QStringList{QStringLiteral("filler"), QStringLiteral("pull")}));
  QCOMPARE(st.dataChanged, qint16(1));
  QCOMPARE(w.windowTitle(), title);
  QVERIFY(!w.Ended());

  // The program runs on with the recording in hand: once there is room, Save writes it.
  QVERIFY(QFile::remove(dataFolder + QStringLiteral("/filler")));
  const int rows = w.List1->count();
  QCOMPARE(rows, 39);
  w.mnuSave_Click();
  QCOMPARE(fx.prompts.Log().size(), 2);
  QCOMPARE(st.dataChanged, qint16(0));
  const QByteArray saved = Contents(path);
  QCOMPARE(w.Text1->Text().count(QStringLiteral("\r\n")), rows);
  QVERIFY(saved.contains("\r\n-9999\r\n" + w.Text1->Text().toLatin1()));
}

void TstDiskFaults::readOnlyFolderAtExitStillEnds_data() {
  QTest::addColumn<bool>("unsaved");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("nothing unsaved: the settings cannot be written, told, the program ends")
      << false << QStringList{QStringLiteral("Exit Err =  70")};
  QTest::newRow("unsaved recording: its save and the settings fail, each told, the program ends")
      << true
      << QStringList{QStringLiteral("Save this recorded data?"),
                     QStringLiteral("SaveAFFileEr:  70   34"), QStringLiteral("Exit Err =  70")};
}

void TstDiskFaults::readOnlyFolderAtExitStillEnds() {
  QFETCH(bool, unsaved);
  QFETCH(QStringList, messages);
  WindowFixture fx;
  TmpfsMount disk;
  if (!disk.Mount(fx.folder.path(), QStringLiteral("size=1m")))
    QSKIP(qPrintable(kSkipReason.arg(fx.folder.path(), disk.Error())));
  MainWindow& w = fx.Start();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  if (unsaved) {
    w.Text1->SetText(QStringLiteral(".1   14.7\r\n"));
    w.List1->addItem(QStringLiteral(".1   14.7"));
    w.state().dataChanged = 1;
  }
  const QStringList before = QDir(fx.folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
  QVERIFY2(disk.Remount(QStringLiteral("ro")), qPrintable(disk.Error()));

  if (unsaved) {
    fx.prompts.Answer(PromptAnswer::Yes);
    fx.prompts.ChooseFile(fx.Path(QStringLiteral("AFFiles/pull")));
    fx.prompts.Answer(PromptAnswer::Ok);
  }
  fx.prompts.Answer(PromptAnswer::Ok);
  w.mnuExit->trigger();

  QCOMPARE(MessageTexts(fx.prompts), messages);
  QVERIFY(w.Ended());
  QVERIFY(!w.isVisible());
  QCOMPARE(QDir(fx.folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
  QVERIFY(QDir(fx.Path(QStringLiteral("AFFiles")))
              .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TstDiskFaults::readOnlyFolderAtExportKeepsRunning() {
  WindowFixture fx;
  TmpfsMount disk;
  if (!disk.Mount(fx.folder.path(), QStringLiteral("size=1m")))
    QSKIP(qPrintable(kSkipReason.arg(fx.folder.path(), disk.Error())));
  MainWindow& w = fx.Start();
  fx.launcher.available.insert(TextViewerChain().first());
  const QStringList rows{QStringLiteral(".1   14.7"), QStringLiteral(".2   13.9")};
  w.List1->addItems(rows);
  QVERIFY2(disk.Remount(QStringLiteral("ro")), qPrintable(disk.Error()));

  const QString path = fx.Path(QStringLiteral("Export.txt"));
  fx.prompts.Answer(PromptAnswer::Ok);
  w.Command3_Click();
  QCOMPARE(fx.prompts.Texts(),
           QStringList{QStringLiteral("The readings could not be exported to:\n\n") + path +
                       QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(EROFS))});
  QCOMPARE(fx.prompts.Log().first().icon, PromptIcon::Warning);
  QVERIFY(fx.launcher.calls.isEmpty());
  QVERIFY(!QFileInfo::exists(path));
  QVERIFY(!w.Ended());
  QCOMPARE(w.List1->count(), rows.size());

  // Once the folder takes writes again, the same list exports and is shown.
  QVERIFY2(disk.Remount(QStringLiteral("rw")), qPrintable(disk.Error()));
  fx.prompts.Answer(PromptAnswer::Ok);  // the viewer's notice
  w.Command3_Click();
  QCOMPARE(Contents(path), QByteArray(".1   14.7\r\n.2   13.9\r\n"));
  QCOMPARE(fx.launcher.calls.size(), 1);
}

void TstDiskFaults::savingWherePermissionsSayNo_data() {
  QTest::addColumn<QString>("target");  // data, settings, export, help
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QStringList>("messages");  // each box's text begins so
  QTest::addColumn<bool>("written");

  const QStringList none;
  const QString notice = ViewerNotice(QStringLiteral("Export.txt"));
  const QString helpNotice = ViewerNotice(QString());
  // The faults of the writer that put a new file in the old one's place:
  QTest::newRow("read-only data file: refused at the open, kept and still read-only")
      << "data"
      << "read-only file" << QStringList{"SaveAFFileEr:  70   34"} << false;
  QTest::newRow("writable data file in a folder the user cannot write: saved in place")
      << "data"
      << "locked folder" << none << true;
  QTest::newRow("data file that is a symbolic link: its target written, the link kept")
      << "data"
      << "link" << none << true;
  QTest::newRow("data file with mode 0640: the mode kept") << "data"
                                                           << "mode 0640" << none << true;
  QTest::newRow("data file of another user in a shared folder: refused while writing, stage 35")
      << "data"
      << "file of another user" << QStringList{"SaveAFFileEr:  70   35"} << false;
  QTest::newRow("writable settings file in a program folder the user cannot write: written")
      << "settings"
      << "locked folder" << none << true;
  QTest::newRow("Export.txt in a program folder the user cannot write: exported")
      << "export"
      << "locked folder" << QStringList{notice} << true;
  QTest::newRow("help copy in a text folder the user cannot write: copied")
      << "help"
      << "locked folder" << QStringList{helpNotice} << true;
  // What permissions refuse stays refused:
  QTest::newRow("no data file in a folder the user cannot write: refused at the open")
      << "data"
      << "locked folder, no file" << QStringList{"SaveAFFileEr:  70   34"} << false;
  QTest::newRow("read-only settings file: told at exit, kept")
      << "settings"
      << "read-only file" << QStringList{"Exit Err =  70"} << false;
  QTest::newRow("read-only Export.txt: told, kept")
      << "export"
      << "read-only file" << QStringList{"The readings could not be exported to:"} << false;
  QTest::newRow("read-only help copy: told, kept")
      << "help"
      << "read-only file" << QStringList{"The help text could not be copied to:"} << false;
}

void TstDiskFaults::savingWherePermissionsSayNo() {
  QFETCH(QString, target);
  QFETCH(QString, setup);
  const bool otherUser = setup == "file of another user";
  if (::geteuid() == 0) {
    // Root makes what only root can (a file of another user in a shared,
    // sticky folder), then the case runs as an unprivileged user.
    QTemporaryDir shared;
    QProcessEnvironment extra;
    if (otherUser) {
      QVERIFY(Put(shared.filePath("theirs"), kEarlier));
      QVERIFY(SetMode(shared.filePath("theirs"), 0666));
      QVERIFY(SetMode(shared.path(), 01777));
      extra.insert(kSharedFolderVariable, shared.path());
    }
    const UnprivilegedRun run = RunCurrentCaseUnprivileged(extra);
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    if (otherUser) {
      QCOMPARE(Contents(shared.filePath("theirs")), kEarlier);
      QCOMPARE(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"theirs"});
    }
    return;
  }
  const QString sharedFolder = qEnvironmentVariable(kSharedFolderVariable);
  if (otherUser && sharedFolder.isEmpty()) QSKIP("a file of another user can only be made by root");

  QFETCH(QStringList, messages);
  QFETCH(bool, written);
  WindowFixture fx;
  if (target == "help") QVERIFY(Put(fx.Path("Text/AFHelp.txt"), "help\r\n"));
  MainWindow& w = fx.Start();
  const QString folder = fx.Path(FolderOf(target));
  QString path = QDir(folder).filePath(FileOf(target));
  const QString linkTarget = fx.Path("elsewhere/target");
  if (otherUser) {
    path = QDir(sharedFolder).filePath("theirs");
  } else if (setup == "link") {
    QVERIFY(Put(linkTarget, kEarlier));
    QVERIFY(QFile::link(linkTarget, path));
  } else if (setup != "locked folder, no file") {
    QVERIFY(Put(path, kEarlier));
  }
  if (setup == "read-only file") QVERIFY(SetMode(path, 0444));
  if (setup == "mode 0640") QVERIFY(SetMode(path, 0640));
  if (setup.startsWith("locked folder")) QVERIFY(SetMode(folder, 0555));
  const int modeBefore = ModeOf(path);

  const QStringList shown = Write(fx, w, target, path, messages.size());
  if (setup.startsWith("locked folder")) QVERIFY(SetMode(folder, 0755));

  QCOMPARE(shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QVERIFY2(shown[i].startsWith(messages[i]), qPrintable(shown[i]));
  const QByteArray now = Contents(setup == "link" ? linkTarget : path);
  if (written)
    QVERIFY2(now.startsWith(WrittenStart(target)), now.constData());
  else
    QCOMPARE(now, setup == "locked folder, no file" ? QByteArray() : kEarlier);
  if (setup == "link") QVERIFY(QFileInfo(path).isSymLink());
  if (setup != "locked folder, no file") QCOMPARE(ModeOf(path), modeBefore);
  QCOMPARE(fx.prompts.Pending(), 0);
}

void TstDiskFaults::savingKeepsOwnerAndGroup_data() {
  QTest::addColumn<QString>("target");
  // The fault: a file saved by root through a new file became root's.
  QTest::newRow("data file of another user saved by root keeps its owner and group") << "data";
  QTest::newRow("settings file of another user written by root keeps its owner and group")
      << "settings";
}

void TstDiskFaults::savingKeepsOwnerAndGroup() {
  QFETCH(QString, target);
  if (::geteuid() != 0) QSKIP("only root can save a file that belongs to another user");
  WindowFixture fx;
  MainWindow& w = fx.Start();
  const QString path = QDir(fx.Path(FolderOf(target))).filePath(FileOf(target));
  QVERIFY(Put(path, kEarlier));
  QVERIFY(::chown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId) == 0);

  const QStringList shown = Write(fx, w, target, path, 0);

  QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
  QVERIFY(Contents(path).startsWith(WrittenStart(target)));
  struct stat info {};
  QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
  QCOMPARE(unsigned(info.st_uid), kUnprivilegedId);
  QCOMPARE(unsigned(info.st_gid), kUnprivilegedId);
}

void TstDiskFaults::failedSyncKeepsTheEarlierFile_data() {
  QTest::addColumn<QString>("target");   // data, settings, export, help
  QTest::addColumn<QString>("message");  // the box's text begins so
  const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
  // The fault: the sync's failure went unseen, the new file took the old
  // one's place and the save was called a success.
  QTest::newRow("Save with a failed sync replaced the earlier data file and said nothing")
      << "data"
      << "SaveAFFileEr:  75   35";
  QTest::newRow("settings at exit with a failed sync replaced the earlier file, no Exit Err")
      << "settings"
      << "Exit Err =  75";
  QTest::newRow("Export with a failed sync replaced Export.txt and showed it")
      << "export"
      << "The readings could not be exported to:";
  QTest::newRow("Help with a failed sync replaced the help copy and showed it")
      << "help"
      << "The help text could not be copied to:";
}

void TstDiskFaults::failedSyncKeepsTheEarlierFile() {
  if (!SyncFailsInThisProcess()) {
    // The library must be there when the process starts: the case runs again
    // in a child that has it.
    const UnprivilegedRun run = RunCurrentCaseInChild(FailingSyncEnvironment(QString()));
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  QFETCH(QString, target);
  QFETCH(QString, message);
  WindowFixture fx;
  if (target == "help") QVERIFY(Put(fx.Path("Text/AFHelp.txt"), "help\r\n"));
  MainWindow& w = fx.Start();
  const QString folder = fx.Path(FolderOf(target));
  const QString path = QDir(folder).filePath(FileOf(target));
  QVERIFY(Put(path, kEarlier));
  w.state().dataChanged = 0;
  const QString title = w.windowTitle();
  // Every sync below the program's folder fails from here on.
  qputenv(kFailingSyncVariable, QFile::encodeName(QFileInfo(fx.folder.path()).canonicalFilePath()));

  const QStringList shown = Write(fx, w, target, path, 1);
  qunsetenv(kFailingSyncVariable);

  QCOMPARE(shown.size(), 1);
  QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
  if (target == "export" || target == "help")
    QVERIFY2(shown[0].endsWith(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(shown[0]));
  QCOMPARE(Contents(path), kEarlier);
  QCOMPARE(LeftBeside(folder, FileOf(target)), QStringList());
  QVERIFY(fx.launcher.calls.isEmpty());
  if (target == "data") {
    QCOMPARE(w.state().dataChanged, qint16(1));
    QCOMPARE(w.windowTitle(), title);
  }
  QCOMPARE(fx.prompts.Pending(), 0);
}

void TstDiskFaults::failedSyncFailsTheExportCommand() {
  // The fault: --export with a failed sync exited 0, its earlier output gone.
  QTemporaryDir folder;
  const QString canonical = QFileInfo(folder.path()).canonicalFilePath();
  const QString data = QDir(canonical).filePath(QStringLiteral("run.qmr"));
  const QString output = QDir(canonical).filePath(QStringLiteral("run.csv"));
  QVERIFY(Put(data, Recording(3)));
  const QByteArray earlier("Time (s),AFR,Status\r\n0.1,12.5,\r\n");
  QVERIFY(Put(output, earlier));

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  environment.insert(FailingSyncEnvironment(canonical));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"),
                {QStringLiteral("--export"), QStringLiteral("csv"), data});
  QVERIFY(program.waitForFinished(120000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());

  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 1, qPrintable(errors));
  QCOMPARE(errors, output + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EIO)) +
                       QStringLiteral("\n"));
  QCOMPARE(Contents(output), earlier);
  QCOMPARE(LeftBeside(canonical, QStringLiteral("run.csv")), QStringList());

  // The same export on a disk that syncs writes the file and exits 0.
  environment.remove(kFailingSyncVariable);
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"),
                {QStringLiteral("--export"), QStringLiteral("csv"), data});
  QVERIFY(program.waitForFinished(120000));
  QCOMPARE(program.exitCode(), 0);
  QVERIFY(Contents(output).contains("\r\n0.3,14.7,"));
}

void TstDiskFaults::fullDiskInPlaceKeepsTheEarlierFile_data() {
  QTest::addColumn<int>("lines");  // of the recording saved over the earlier one
  QTest::addColumn<QStringList>("messages");
  // The earlier file holds 600 lines (about 7 KB); the disk has no room left.
  QTest::newRow("longer recording saved in place on a full disk left only its first pages")
      << 1800 << QStringList{QStringLiteral("SaveAFFileEr:  61   35")};
  QTest::newRow("shorter recording saved in place on a full disk: written in the room it had")
      << 200 << QStringList{};
}

void TstDiskFaults::fullDiskInPlaceKeepsTheEarlierFile() {
  const QByteArray earlier = Recording(600);
  const QString name = QStringLiteral("pull");
  if (::geteuid() == 0) {
    // Root fills a small disk that only root may add files to, holding a
    // file of the unprivileged user; the case then runs as that user.
    QTemporaryDir top;
    QVERIFY(SetMode(top.path(), 0755));
    const QString disk = top.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    TmpfsMount mount;
    if (!mount.Mount(disk, QStringLiteral("size=64k,mode=0755")))
      QSKIP(qPrintable(kSkipReason.arg(disk, mount.Error())));
    const QString path = QDir(disk).filePath(name);
    QVERIFY(Put(path, earlier));
    QVERIFY(::chown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId) == 0);
    QVERIFY(FillUp(QDir(disk).filePath(QStringLiteral("filler"))));
    QProcessEnvironment extra;
    extra.insert(kFullDiskVariable, disk);
    const UnprivilegedRun run = RunCurrentCaseUnprivileged(extra);
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  const QString disk = qEnvironmentVariable(kFullDiskVariable);
  if (disk.isEmpty()) QSKIP("only root can mount a small disk");
  QFETCH(int, lines);
  QFETCH(QStringList, messages);
  const QString path = QDir(disk).filePath(name);
  QVERIFY(!QFileInfo(disk).isWritable());
  QCOMPARE(Contents(path), earlier);

  WindowFixture fx;
  MainWindow& w = fx.Start();
  const DataFileContent content = RecordingContent(lines);
  w.state().comments = content.comments;
  w.Text1->SetText(content.log);
  w.state().dataChanged = 1;
  fx.prompts.ChooseFile(path);
  for (int i = 0; i < messages.size(); ++i) fx.prompts.Answer(PromptAnswer::Ok);
  w.mnuSaveAs_Click();

  QCOMPARE(MessageTexts(fx.prompts), messages);
  QCOMPARE(Contents(path), messages.isEmpty() ? DataFileBytes(content) : earlier);
  QCOMPARE(w.state().dataChanged, qint16(messages.isEmpty() ? 0 : 1));
  QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden),
           (QStringList{QStringLiteral("filler"), name}));
}

namespace {
// A window set to record from the simulated logger on port 1 with the raw
// file kept; the passes are given by hand.
MainWindow& RecordingWindow(WindowFixture& fx, LoggerSimulator& sim) {
  LoggerSimulator::Options options;
  options.model = kLoggerRQG7;
  options.warmupSeconds = 0;
  options.framesPerSecond = 20;
  options.linkPath = fx.Path(QStringLiteral("ports/com1"));
  if (!sim.Start(options)) qWarning("%s", qPrintable(sim.ErrorText()));
  MainWindow& w = fx.Start(400);
  w.state().loggerModel = kLoggerRQG7;
  w.state().recordToFile = 1;
  w.state().comPorts[0] = 1;
  return w;
}

void Passes(WindowFixture& fx, MainWindow& w, int count) {
  for (int i = 0; i < count; ++i) {
    fx.clock.Advance(0.1);
    w.Timer1_Timer();
  }
}
}  // namespace

void TstDiskFaults::readOnlyRawFileFolderKeepsTheInterruptedRecording() {
  // A raw file folder that takes no change (a read-only remount after a disk
  // error): the interrupted recording can be moved nowhere, so it is neither
  // moved nor written over, and the user is told so each time.
  WindowFixture fx;
  const QString tc = fx.Path(QStringLiteral("TCFiles"));
  QDir().mkpath(tc);
  TmpfsMount disk;
  if (!disk.Mount(tc, QStringLiteral("size=1m")))
    QSKIP(qPrintable(kSkipReason.arg(tc, disk.Error())));
  RecordingGuard dead(fx.folder.path());
  const QByteArray lines(".1   14.70\r\n.2   14.65\r\n");
  QVERIFY(Put(dead.RawPath(), lines));
  const RecordingMark mark{QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), 0, 0};
  QVERIFY(dead.Mark(mark));
  QVERIFY2(disk.Remount(QStringLiteral("ro")), qPrintable(disk.Error()));
  LoggerSimulator sim;
  MainWindow& w = RecordingWindow(fx, sim);

  fx.prompts.Answer(PromptAnswer::No);
  fx.prompts.Answer(PromptAnswer::Ok);
  w.OfferInterruptedRecording();
  const QStringList atStartUp = MessageTexts(fx.prompts);
  QCOMPARE(atStartUp.size(), 2);
  QVERIFY2(atStartUp[1].startsWith(QStringLiteral("The interrupted recording (begun 2026-12-14 "
                                                  "05:43:18, 2 readings) could not be moved "
                                                  "aside: ")) &&
               atStartUp[1].endsWith(QStringLiteral(".  It stays in ") + dead.RawPath() +
                                     QStringLiteral(".  It is offered again at the next start.")),
           qPrintable(atStartUp[1]));
  QCOMPARE(fx.prompts.Log()[1].icon, PromptIcon::Warning);

  fx.prompts.Clear();
  fx.prompts.Answer(PromptAnswer::Ok);
  w.Command1_Click(0);
  w.Timer1->stop();
  const QStringList atStart = MessageTexts(fx.prompts);
  QCOMPARE(atStart.size(), 1);
  QVERIFY2(atStart[0].endsWith(QStringLiteral("  This recording goes on without the raw file.")),
           qPrintable(atStart[0]));
  // The recording runs all the same, without a raw file of its own.
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QVERIFY(!w.recorder().MadeRawFile());
  Passes(fx, w, 4);
  QCOMPARE(w.List1->count(), 3);
  QCOMPARE(Contents(dead.RawPath()), lines);
  QVERIFY(QFile::exists(dead.MarkPath()));
}

void TstDiskFaults::fullRawFileFolderRecordsWithoutTheRawFile() {
  // A full disk takes an empty file but no lock and no line: the recording
  // goes on without the raw file, and the user is told why.
  WindowFixture fx;
  const QString tc = fx.Path(QStringLiteral("TCFiles"));
  QDir().mkpath(tc);
  TmpfsMount disk;
  if (!disk.Mount(tc, QStringLiteral("size=64k")))
    QSKIP(qPrintable(kSkipReason.arg(tc, disk.Error())));
  QVERIFY(FillUp(QDir(tc).filePath(QStringLiteral("filler"))));
  LoggerSimulator sim;
  MainWindow& w = RecordingWindow(fx, sim);
  fx.prompts.Answer(PromptAnswer::Ok);

  w.Command1_Click(0);
  w.Timer1->stop();

  const QString raw = RecordingGuard(fx.folder.path()).RawPath();
  QCOMPARE(MessageTexts(fx.prompts),
           QStringList{QStringLiteral("The raw recording file could not be created:\n\n") + raw +
                       QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                       QStringLiteral("\n\nThe recording goes on without it.")});
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QVERIFY(!w.recorder().MadeRawFile());
  QVERIFY(!w.recorder().Marked());
  Passes(fx, w, 4);
  QCOMPARE(w.List1->count(), 3);
}

void TstDiskFaults::lockedRawFileFolderNeverEmptiesTheInterruptedRecording() {
  // The fault: in a folder the user may not change (a shared program folder)
  // whose raw file the user may still write, Start could not move the
  // interrupted recording aside but emptied it to record afresh.
  if (::geteuid() == 0) {
    const UnprivilegedRun run = RunCurrentCaseUnprivileged();
    if (!run.ran) QSKIP(qPrintable(run.skipReason));
    QVERIFY2(run.passed, qPrintable(run.output));
    return;
  }
  WindowFixture fx;
  LoggerSimulator sim;
  MainWindow& w = RecordingWindow(fx, sim);
  RecordingGuard dead(fx.folder.path());
  const QByteArray lines(".1   14.70\r\n.2   14.65\r\n");
  QVERIFY(Put(dead.RawPath(), lines));
  QVERIFY(dead.Mark({QDateTime(QDate(2026, 12, 14), QTime(5, 43, 18)), 0, 0}));
  const QString tc = fx.Path(QStringLiteral("TCFiles"));
  QVERIFY(SetMode(dead.RawPath(), 0666));
  QVERIFY(SetMode(tc, 0555));
  fx.prompts.Answer(PromptAnswer::Ok);

  w.Command1_Click(0);
  w.Timer1->stop();
  Passes(fx, w, 3);
  QVERIFY(SetMode(tc, 0755));

  const QStringList shown = MessageTexts(fx.prompts);
  QCOMPARE(shown.size(), 1);
  QVERIFY2(
      shown[0].startsWith(QStringLiteral("The interrupted recording (begun 2026-12-14 "
                                         "05:43:18, 2 readings) could not be moved aside: ")) &&
          shown[0].endsWith(QStringLiteral("  This recording goes on without the raw file.")),
      qPrintable(shown[0]));
  QCOMPARE(Contents(dead.RawPath()), lines);
  QVERIFY(QFile::exists(dead.MarkPath()));
  QCOMPARE(w.recorder().StopFlag(), qint16(0));
  QVERIFY(!w.recorder().MadeRawFile());
  QCOMPARE(w.List1->count(), 2);
}

QTEST_MAIN(TstDiskFaults)
#include "tst_disk_faults.moc"
