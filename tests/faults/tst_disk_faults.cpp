// Disks that refuse a write, made real with a small tmpfs: root writes into
// any folder whatever its mode, so only a full or read-only file system says
// no to it. Each test mounts its own and skips, saying why, where it cannot.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>

#include "sim/logger_sim.h"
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

}  // namespace

class TstDiskFaults : public QObject {
  Q_OBJECT
 private slots:
  void diskFullWhileSavingKeepsTheEarlierFile();
  void readOnlyFolderAtExitStillEnds_data();
  void readOnlyFolderAtExitStillEnds();
  void readOnlyFolderAtExportKeepsRunning();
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
  QVERIFY(QDir(fx.Path(QStringLiteral("AFFiles"))).isEmpty(QDir::AllEntries | QDir::Hidden |
                                                           QDir::NoDotAndDotDot));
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

QTEST_MAIN(TstDiskFaults)
#include "tst_disk_faults.moc"
