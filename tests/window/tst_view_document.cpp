// The document viewer chain, the Help command, and the real launcher.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "acquisition/recorder.h"
#include "base/qt_launcher.h"
#include "tests/support/recorder_access.h"
#include "tests/support/window_fixture.h"
#include "tools/viewer_chain.h"
#include "window/main_window.h"

// Each slot builds its own WindowFixture, or for the real launcher its own MainWindow, so the only
// state shared between slots is the PATH variable, which that slot puts back after its call.
class TstViewDocument : public QObject {
  Q_OBJECT
 private slots:
  void chainStopsAtTheFirstViewerThatStarts_data();
  void chainStopsAtTheFirstViewerThatStarts();
  void noticeNamesTheDocument_data();
  void noticeNamesTheDocument();
  void helpShowsAFreshCopyOfTheHelpText();
  void helpThatCannotPrepareItsCopySaysSoOnce_data();
  void helpThatCannotPrepareItsCopySaysSoOnce();
  void helpLeavesTheRawRecordingFileOpen();
  void realLauncherGetsThePathAsOneArgument();
  void shippedHelpTextIsPlainCrLfText();
};

namespace {
// The order in which ViewDocument is expected to try viewers: launcher call i is compared with
// entry i. With six entries, a system with none installed expects six attempts.
const QString kLinuxChain[] = {"xdg-open", "gnome-text-editor", "gedit", "kate", "mousepad", "xed"};

// An unreadable file yields "<missing>" so that a comparison fails and shows it.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Parent folders are made first, because the fixture's Text and My Logs folders may not exist yet.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}
}  // namespace

// Attempts follow from the chain order. With only gedit installed, xdg-open and gnome-text-editor
// fail, and gedit starts on the third try.
void TstViewDocument::chainStopsAtTheFirstViewerThatStarts_data() {
  QTest::addColumn<QStringList>("installed");
  QTest::addColumn<int>("attempts");
  QTest::addColumn<bool>("notFound");
  QTest::newRow("desktop opener starts, nothing else is tried")
      << QStringList{"xdg-open", "gedit"} << 1 << false;
  QTest::newRow("only gedit: two fail silently, the third starts")
      << QStringList{"gedit"} << 3 << false;
  QTest::newRow("only the last editor of the chain") << QStringList{"xed"} << 6 << false;
  QTest::newRow("no viewer at all: every one tried, then not found") << QStringList{} << 6 << true;
}

void TstViewDocument::chainStopsAtTheFirstViewerThatStarts() {
  QFETCH(QStringList, installed);
  QFETCH(int, attempts);
  QFETCH(bool, notFound);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  // The fake launcher reports a start only for programs in this set.
  fixture.launcher.available = QSet<QString>(installed.begin(), installed.end());
  // A program folder with blanks in its name, as users' folders often have.
  const QString document = fixture.Path("My Logs/run 2/Export.txt");
  // One Ok dismisses the viewer notice; a second is queued only when the not-found message will
  // also appear.
  fixture.prompts.Answer(PromptAnswer::Ok);
  if (notFound) fixture.prompts.Answer(PromptAnswer::Ok);

  window.ViewDocument(document, "Export.txt");

  // The count proves the chain stops at the first program that starts.
  QCOMPARE(fixture.launcher.calls.size(), attempts);
  for (int i = 0; i < attempts; ++i) {
    QCOMPARE(fixture.launcher.calls[i].program, kLinuxChain[i]);
    // The path with blanks must arrive as one argument, never split at its spaces.
    QCOMPARE(fixture.launcher.calls[i].arguments, QStringList{document});
  }
  const QStringList texts = fixture.prompts.Texts();
  QCOMPARE(texts.size(), notFound ? 2 : 1);
  // The notice comes first even when no viewer starts.
  QCOMPARE(texts[0], ViewerNotice("Export.txt"));
  if (notFound) QCOMPARE(texts[1], QString("An appropriate viewer was not found on your system."));
  for (const auto& record : fixture.prompts.Log()) {
    QCOMPARE(record.title, QString("A/F Data Logger"));
    QCOMPARE(record.buttons, PromptButtons::Ok);
  }
}

void TstViewDocument::noticeNamesTheDocument_data() {
  QTest::addColumn<QString>("docName");
  QTest::addColumn<QString>("notice");
  QTest::newRow("raw recording file")
      << "TempRAW.txt"
      << "When you are finished viewing the TempRAW.txt document, click on the [X] box in the "
         "upper right corner to return to the D/A Dide Zidude.";
  // An empty name still fills the gap, leaving the two spaces around it.
  QTest::newRow("help: no name, two blanks after 'the'")
      << ""
      << "When you are finished viewing the  document, click on the [X] box in the upper right "
         "corner to return to the D/A Dide Zidude.";
}

void TstViewDocument::noticeNamesTheDocument() {
  QFETCH(QString, docName);
  QFETCH(QString, notice);
  QCOMPARE(ViewerNotice(docName), notice);
}

void TstViewDocument::helpShowsAFreshCopyOfTheHelpText() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  // A non-ASCII byte makes the comparisons check a byte-for-byte copy, not a re-encoded text.
  const QByteArray help = "A/F Data Logger help\r\nConnecting the logger\r\n\xB0 Latin-1 byte\r\n";
  WriteBytes(fixture.Path("Text/AFHelp.txt"), help);
  // The user saved edits into the copy last time; Help replaces them.
  WriteBytes(fixture.Path("Text/AFHelpBKP.txt"),
             "my own notes, a longer text than the help itself "
             "so that a partial overwrite would show\r\n");

  // The second round must overwrite the copy the first round made. Each round needs its own Ok for
  // the notice.
  for (int round = 0; round < 2; ++round) {
    fixture.prompts.Answer(PromptAnswer::Ok);
    window.mnuHelpHelp->trigger();
    QCOMPARE(ReadBytes(fixture.Path("Text/AFHelpBKP.txt")), help);
  }
  // Help writes only the copy; the source text stays as it was.
  QCOMPARE(ReadBytes(fixture.Path("Text/AFHelp.txt")), help);
  QCOMPARE(fixture.launcher.calls.size(), 2);
  QCOMPARE(fixture.launcher.calls[1].program, QString("xdg-open"));
  // The viewer is given the copy, not AFHelp.txt itself.
  QCOMPARE(fixture.launcher.calls[1].arguments, QStringList{fixture.Path("Text/AFHelpBKP.txt")});
  QCOMPARE(fixture.prompts.Texts(), QStringList(2, ViewerNotice(QString())));
  QCOMPARE(fixture.prompts.Pending(), 0);
}

void TstViewDocument::helpThatCannotPrepareItsCopySaysSoOnce_data() {
  QTest::addColumn<bool>("helpPresent");
  QTest::addColumn<QString>("named");  // the path the message must name
  QTest::newRow("help text missing") << false << "Text/AFHelp.txt";
  // Root writes anywhere; a folder in the copy's place makes the write fail for real.
  QTest::newRow("copy cannot be written") << true << "Text/AFHelpBKP.txt";
}

void TstViewDocument::helpThatCannotPrepareItsCopySaysSoOnce() {
  QFETCH(bool, helpPresent);
  QFETCH(QString, named);
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  // Text exists in both rows, so only the missing source or the blocked copy can make preparation
  // fail.
  QDir().mkpath(fixture.Path("Text"));
  if (helpPresent) {
    WriteBytes(fixture.Path("Text/AFHelp.txt"), "help\r\n");
    // A folder at the copy's path makes writing the copy fail even where permissions would allow
    // it.
    QVERIFY(QDir().mkpath(fixture.Path("Text/AFHelpBKP.txt")));
  }
  fixture.prompts.Answer(PromptAnswer::Ok);

  window.mnuHelpHelp_Click();

  // Exactly one prompt, the error naming the path. There is no viewer notice, no launch, and the
  // window keeps running.
  QCOMPARE(fixture.prompts.Log().size(), 1);
  const QString text = fixture.prompts.Log()[0].text;
  QVERIFY2(text.contains(fixture.Path(named)), qPrintable(text));
  QVERIFY2(!text.contains("When you are finished"), qPrintable(text));
  QVERIFY(fixture.launcher.calls.isEmpty());
  QVERIFY(!window.Ended());
}

void TstViewDocument::helpLeavesTheRawRecordingFileOpen() {
  WindowFixture fixture;
  MainWindow& window = fixture.Start();
  fixture.launcher.available = {"xdg-open"};
  WriteBytes(fixture.Path("Text/AFHelp.txt"), "help\r\n");
  // The raw file as a running recording holds it: open from Start to Stop.
  AppState& st = window.state();
  // The raw file is set up as a running recording leaves it: stopFlag is 0 and the file is open
  // for writing.
  RecordingState& rs = RecorderTestAccess::State(window.recorder());
  rs.stopFlag = 0;
  st.recordToFile = 1;
  rs.rawFile = std::make_unique<QFile>(fixture.Path("TCFiles/TempRAW.txt"));
  QVERIFY(rs.rawFile->open(QIODevice::WriteOnly | QIODevice::Truncate));
  rs.rawFile->write("      1.0   14.70\r\n");
  fixture.prompts.Answer(PromptAnswer::Ok);

  window.mnuHelpHelp_Click();

  QVERIFY(window.recorder().RawFileOpen());
  // Help must not close the raw file: a further write succeeds in full. The line is 19 bytes: 6
  // blanks, "1.1", 3 blanks, "14.72" and CR LF.
  QCOMPARE(rs.rawFile->write("      1.1   14.72\r\n"), qint64(19));
  rs.rawFile->close();
  rs.stopFlag = 1;
  // Both lines sit in the file in order, so nothing truncated or reopened it in between.
  QCOMPARE(ReadBytes(fixture.Path("TCFiles/TempRAW.txt")),
           QByteArray("      1.0   14.70\r\n      1.1   14.72\r\n"));
}

// Here the real QtLauncher starts a real process; a shell script named xdg-open stands in front of
// any installed one.
void TstViewDocument::realLauncherGetsThePathAsOneArgument() {
#ifdef Q_OS_WIN
  QSKIP("the shadowing script is a POSIX shell script");
#else
  QTemporaryDir bin;
  QVERIFY(bin.isValid());
  const QString record = bin.filePath("arguments.txt");
  // Stands in for the desktop opener: writes its argument count and each
  // argument on a line of its own, then moves the record into place whole.
  const QString script = QStringLiteral(
                             "#!/bin/sh\n"
                             "printf '%s\\n' \"$#\" \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                             .arg(record);
  // The script must be executable and come first on PATH to shadow the system opener.
  const QString opener = bin.filePath("xdg-open");
  WriteBytes(opener, script.toLocal8Bit());
  QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

  QTemporaryDir folder;
  ScriptedPrompts prompts;
  ManualClock clock;
  QtLauncher launcher;
  MainWindow window(Services{&prompts, &clock, &launcher, nullptr, folder.path()});
  // Quotes, an ampersand, $HOME and blanks would be split or expanded if the path went through a
  // shell.
  const QString document = QDir(folder.path()).filePath("AF logs 'quoted' & $HOME/Export.txt");
  prompts.Answer(PromptAnswer::Ok);

  window.ViewDocument(document, "Export.txt");
  // PATH is restored straight after the call, so the rest of the run sees the original search
  // path.
  qputenv("PATH", oldPath);

  // The script writes a .part file and renames it, so once the record exists it is complete. The
  // wait allows up to 10 s for the detached process.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
  // "1" as the count, then the path unchanged, shows it arrived as a single, literal argument.
  QCOMPARE(ReadBytes(record), "1\n" + document.toLocal8Bit() + "\n");
  QCOMPARE(prompts.Texts(), QStringList{ViewerNotice("Export.txt")});
#endif
}

// Checks the help text from the source tree, not a copy made by the fixture.
void TstViewDocument::shippedHelpTextIsPlainCrLfText() {
  const QByteArray help = ReadBytes(QStringLiteral(AFLOG_SOURCE_DIR "/resources/AFHelp.txt"));
  QVERIFY(help.size() > 2000);
  QVERIFY(help.endsWith("\r\n"));
  // Every LF must follow a CR and every CR must precede an LF. Any other byte below 0x20, a tab
  // included, fails.
  for (qsizetype i = 0; i < help.size(); ++i) {
    const char c = help[i];
    if (c == '\n')
      QVERIFY2(i > 0 && help[i - 1] == '\r', qPrintable(QString("lone LF at %1").arg(i)));
    if (c == '\r')
      QVERIFY2(i + 1 < help.size() && help[i + 1] == '\n',
               qPrintable(QString("lone CR at %1").arg(i)));
    // The cast keeps bytes of 0x80 and above, which are negative when char is signed, from
    // counting as control bytes.
    const bool control = static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n';
    QVERIFY2(!control, qPrintable(QString("control byte at %1").arg(i)));
  }
  // What a new user needs to get the logger talking on Linux.
  for (const char* needed :
       {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS7", "ports/com", "dialout", "9600", "19200",
        "13.74", "15.99", "TempRAW.txt", "Export.txt", "AFConfig.qmr", "AFFiles"})
    QVERIFY2(help.contains(needed), needed);
}

QTEST_MAIN(TstViewDocument)
#include "tst_view_document.moc"
