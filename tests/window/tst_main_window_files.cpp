/*
 * Checks Save, Save As and Open, and the direct LoadSaveAFFile read, on a real window, comparing
 * written bytes with fixtures under tests/fixtures and comparing window state before and after.
 * HoldRecording puts in a recording whose saved form is the fixture data_fourteen_lines. Snapshot
 * and Take capture the title, the file path and name, the comments, the log, the rows and the
 * counters, so a failed open can be shown to change none of them. Error cases expect exact
 * "SaveAFFileEr:" texts. geteuid lets the permission row skip under root, and a 16 KB tmpfs mount
 * simulates a full disk.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "base/file_io.h"
#include "files/data_file.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

// Save, Save As and Open on a real window, with every prompt scripted.
class TstMainWindowFiles : public QObject {
  Q_OBJECT
 private slots:
  void saveAsWritesAndNamesTheFile_data();
  void saveAsWritesAndNamesTheFile();
  void openAndSaveAgain_data();
  void openAndSaveAgain();
  void fileForAnotherFuelSwitchesTheProgram();
  void badFileChangesNothing();
  void readFailures_data();
  void readFailures();
  void failedOpenLeavesThePreviousFileAlone_data();
  void failedOpenLeavesThePreviousFileAlone();
  void writeFailuresKeepTheEarlierFile_data();
  void writeFailuresKeepTheEarlierFile();
  void diskFullKeepsTheEarlierFile();
  void saveCommands();
  void longNamesAreShortened_data();
  void longNamesAreShortened();
  void openAsksToSaveFirst();
};

namespace {

// Every title check appends the shown file name and " ]" to this prefix.
const QString kTitleStart = QStringLiteral("A/F Data Logger - Quenmorr Inc.   [ ");

// qFatal ends the whole test program, not just the current test, when a fixture is missing.
QByteArray Fixture(const QString& name) {
  QFile file(QStringLiteral(AFLOG_SOURCE_DIR "/tests/fixtures/") + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("fixture %s missing", qPrintable(name));
  return file.readAll();
}

// Gives an empty array when the file cannot be read, so an absent file compares equal to empty
// contents.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so fixtures can be placed in subfolders that do not exist yet.
void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A recording as the window holds it after a run.
void HoldRecording(MainWindow& w) {
  AppState& st = w.state();
  st.comments = QStringLiteral("Warm engine, third gear pull");
  st.fuelType = 2;
  st.loggerModel = 0;
  w.Text1->SetText(QStringLiteral("12.3   14.5\r\n12.4   14.6\r\n"));
  w.List1->addItem(QStringLiteral("12.3   14.5"));
  w.List1->addItem(QStringLiteral("12.4   14.6"));
  st.dataChanged = 1;
}

// Holds everything a failed open must leave alone: the title, the path and name, the comments, the
// Text1 log, the rows and four counters.
struct Snapshot {
  QString title, path, name, comments, log;
  QStringList rows;
  qint16 dataChanged, channelCount, fuelType, loggerModel;
};

// The aggregate initializer follows the field order of Snapshot, so the two must change together.
Snapshot Take(MainWindow& w) {
  const AppState& st = w.state();
  return Snapshot{w.windowTitle(), st.currentFilePath, st.currentFileName, st.comments,
                  w.Text1->Text(), Rows(w.List1),      st.dataChanged,     st.channelCount,
                  st.fuelType,     st.loggerModel};
}

}  // namespace

// Inside AFFiles the title shows the path relative to that folder, such as "track/Run 2.afl".
// Outside it, the title shows only the file name.
void TstMainWindowFiles::saveAsWritesAndNamesTheFile_data() {
  QTest::addColumn<QString>("relative");
  QTest::addColumn<QString>("shown");
  QTest::newRow("in the data folder") << "AFFiles/run1"
                                      << "run1";
  QTest::newRow("subfolder of the data folder") << "AFFiles/track/Run 2.afl"
                                                << "track/Run 2.afl";
  QTest::newRow("outside the data folder") << "elsewhere/run3"
                                           << "run3";
}

void TstMainWindowFiles::saveAsWritesAndNamesTheFile() {
  QFETCH(QString, relative);
  WindowFixture f;
  MainWindow& w = f.Start();
  HoldRecording(w);
  // The parent folder is made beforehand because Save As does not create folders; a missing folder
  // fails in writeFailuresKeepTheEarlierFile.
  QDir().mkpath(QFileInfo(f.Path(relative)).absolutePath());
  f.prompts.ChooseFile(f.Path(relative));
  w.mnuSaveAs_Click();

  // The saved bytes must match the fixture exactly, line endings included.
  QCOMPARE(Contents(f.Path(relative)), Fixture("data_fourteen_lines"));
  QCOMPARE(f.prompts.Log().size(), 1);
  const FileDialogRequest& dialog = f.prompts.Log()[0].dialog;
  QCOMPARE(f.prompts.Log()[0].kind, ScriptedPrompts::Kind::SaveFile);
  QCOMPARE(dialog.filter, QStringLiteral("All Files (*.*)|*.*"));
  QCOMPARE(dialog.fileName, QStringLiteral("Untitled"));
  QCOMPARE(dialog.dialogTitle, QStringLiteral("Save a File"));
  QCOMPARE(dialog.flags, 2);
  // The dialog starts in AFFiles even when the chosen file lies elsewhere.
  QCOMPARE(dialog.initDir, f.Path("AFFiles"));
  QFETCH(QString, shown);
  QCOMPARE(w.windowTitle(), kTitleStart + shown + " ]");
  QCOMPARE(w.state().currentFilePath, f.Path(relative));
  QCOMPARE(w.state().dataChanged, qint16(0));
}

// "messages" lists the prompts after the open dialog. "savedAsItWas" says whether Save in place
// reproduces the fixture byte for byte.
void TstMainWindowFiles::openAndSaveAgain_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<bool>("savedAsItWas");
  QTest::newRow("fourteen-line example, on ethanol")
      << "data_fourteen_lines"
      << QStringList{"This file was set up for Fuel: Ethanol but the program is currently set up "
                     "for Fuel: Gasoline.  The program will be changed to Fuel: Ethanol to match "
                     "this data file."}
      << QStringList{"12.3   14.5", "12.4   14.6"} << "Warm engine, third gear pull\r\n" << true;
  // Lone CRs are rewritten as CR LF on save, so the saved file differs from the fixture.
  QTest::newRow("RQ-M9 log with lone CRs is rebuilt with CR LF")
      << "data_rq_m9_lone_cr" << QStringList{}
      << QStringList{".1   14.41", ".2   14.55", ".3   14.70"} << "RQ-M9 on the bench\r\n"
      << false;
  QTest::newRow("comment line -9999 leaves a log without readings")
      << "data_comment_marker_line" << QStringList{} << QStringList{} << "first note\r\n"
      << false;
  QTest::newRow("missing closing marker: the unfinished last line is not replotted")
      << "data_missing_closing_marker" << QStringList{} << QStringList{"12.3   14.5"} << "\r\n"
      << false;
  QTest::newRow("warm-up error frames and a missed reading are replotted")
      << "data_warm_up_errors" << QStringList{}
      << QStringList{".1   .000 Error", ".2   14.700 T Error", ".3   14.70", ".4   ", ".5   14.85"}
      << "\r\n"
      << false;
}

// Opens a fixture, checks what the window shows, then saves in place. After that it opens and
// saves once more, and the file must not change again.
void TstMainWindowFiles::openAndSaveAgain() {
  QFETCH(QString, fixture);
  WindowFixture f;
  MainWindow& w = f.Start();
  const QString path = f.Path("AFFiles/" + fixture);
  Put(path, Fixture(fixture));

  f.prompts.ChooseFile(path);
  QFETCH(QStringList, messages);
  // One Ok for each expected message; any extra prompt would find no answer.
  for (int i = 0; i < messages.size(); ++i) f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();
  // mid(1) skips the record of the open dialog.
  QCOMPARE(f.prompts.Texts().mid(1), messages);
  QTEST(Rows(w.List1), "rows");
  QTEST(w.state().comments, "comments");
  // Text1 holds the rows joined by CR LF with a trailing CR LF, or nothing at all when there are
  // no rows.
  QCOMPARE(w.Text1->Text(),
           Rows(w.List1).isEmpty() ? QString() : Rows(w.List1).join("\r\n") + "\r\n");
  QCOMPARE(w.windowTitle(), kTitleStart + fixture + " ]");
  QCOMPARE(w.state().dataChanged, qint16(0));

  // Saved in place, then opened and saved once more: the same file both times.
  w.mnuSave_Click();
  const QByteArray saved = Contents(path);
  QFETCH(bool, savedAsItWas);
  QCOMPARE(saved == Fixture(fixture), savedAsItWas);
  // The second open reads the file just saved. Its Save must write the same bytes, so a saved file
  // is stable from then on.
  f.prompts.ChooseFile(path);
  w.mnuOpen_Click();
  w.mnuSave_Click();
  QCOMPARE(Contents(path), saved);
  QCOMPARE(f.prompts.Pending(), 0);
}

void TstMainWindowFiles::fileForAnotherFuelSwitchesTheProgram() {
  WindowFixture f;
  MainWindow& w = f.Start();
  // Taken before the switch, so the lower methanol scale can be compared against the gasoline one.
  const double gasolineTop = w.state().scaleMax;
  const QString path = f.Path("AFFiles/methanol");
  Put(path, Fixture("data_fuel_methanol"));
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();

  const ScriptedPrompts::Record& message = f.prompts.Log().last();
  QCOMPARE(message.text,
           QStringLiteral("This file was set up for Fuel: Methanol but the program is "
                          "currently set up for Fuel: Gasoline.  The program will be "
                          "changed to Fuel: Methanol to match this data file."));
  QCOMPARE(message.title, kDefaultTitle);
  QCOMPARE(message.buttons, PromptButtons::Ok);
  QCOMPARE(w.state().fuelType, qint16(1));
  QVERIFY(w.mnuMethanol->isChecked());
  QVERIFY(!w.mnuGasoline->isChecked());
  // Label1[4] shows the fuel, so it follows the switch.
  QCOMPARE(w.Label1[4]->text(), QStringLiteral("Fuel: Methanol"));
  QVERIFY(w.state().scaleMax < gasolineTop);

  // The logger model in a file is never applied.
  Put(f.Path("AFFiles/rqm9"), Fixture("data_logger_line_100"));
  f.prompts.ChooseFile(f.Path("AFFiles/rqm9"));
  // This fixture is on gasoline, so the window switches back from methanol and asks for one Ok.
  f.prompts.Answer(PromptAnswer::Ok);  // back to gasoline
  w.mnuOpen_Click();
  QCOMPARE(w.state().loggerModel, qint16(0));
  QCOMPARE(w.state().fuelType, qint16(0));
}

// LoadSaveAFFile(1) reads st.dataFilePath directly, with no dialog, so the only prompt is the
// error.
void TstMainWindowFiles::badFileChangesNothing() {
  WindowFixture f;
  MainWindow& w = f.Start();
  HoldRecording(w);
  const Snapshot before = Take(w);
  const QString path = f.Path("AFFiles/lower");
  Put(path, Fixture("data_lowercase_tag"));
  w.state().dataFilePath = path;
  f.prompts.Answer(PromptAnswer::Ok);
  w.LoadSaveAFFile(1);

  QCOMPARE(f.prompts.Log().size(), 1);
  QCOMPARE(f.prompts.Log()[0].text,
           QStringLiteral("This is not a D/A Dide Zidude file and can not be used.\n\n"
                          "lower: no Time and AFR/Lambda columns found"));
  QCOMPARE(f.prompts.Log()[0].title, QStringLiteral("Bad File"));
  QCOMPARE(f.prompts.Log()[0].buttons, PromptButtons::Ok);
  const Snapshot after = Take(w);
  QCOMPARE(after.title, before.title);
  QCOMPARE(after.path, before.path);
  QCOMPARE(after.name, before.name);
  QCOMPARE(after.comments, before.comments);
  QCOMPARE(after.log, before.log);
  QCOMPARE(after.rows, before.rows);
  QCOMPARE(after.dataChanged, before.dataChanged);
  QCOMPARE(after.channelCount, before.channelCount);
  QCOMPARE(after.fuelType, before.fuelType);

  // Open still replots whatever the log holds, every digit of it.
  f.prompts.Clear();
  w.Text1->SetText(QStringLiteral("12.3   14.50\r\n"));
  w.List1->clear();
  // dataChanged is still 1 from HoldRecording, so Open first asks whether to save, and No goes
  // straight on.
  f.prompts.Answer(PromptAnswer::No);  // save the new data first?
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Log().last().title, QStringLiteral("Bad File"));
  // After Bad File, the list is rebuilt from Text1 and keeps "14.50" with both digits.
  QCOMPARE(Rows(w.List1), QStringList{"12.3   14.50"});
  QCOMPARE(w.windowTitle(), before.title);
}

void TstMainWindowFiles::readFailures_data() {
  QTest::addColumn<QString>("name");
  // A null array means no file is written, while QByteArray("") writes an empty file; readFailures
  // tells them apart with isNull.
  QTest::addColumn<QByteArray>("bytes");  // a null array: no file
  QTest::addColumn<bool>("makeDir");
  QTest::addColumn<bool>("unreadable");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("comments");
  QTest::addColumn<int>("channels");
  QTest::addColumn<QString>("log");
  // The log that rows failing before any log is read expect to stay in Text1.
  const QString held = QStringLiteral("1.0   14.1\r\n");
  // This file fails after its comments and channel count were read, so "cut short" and 1 replace
  // the held values and the log is emptied.
  QTest::newRow("file ends after the first marker")
      << "short" << Fixture("data_ends_after_first_marker") << false << false
      << "SaveAFFileEr:  62   36"
      << "cut short\r\n"
      << 1 << "";
  QTest::newRow("empty file") << "empty" << QByteArray("") << false << false
                              << "SaveAFFileEr:  62   36"
                              << "before\r\n"
                              << 7 << held;
  QTest::newRow("no such file") << "nothere" << QByteArray() << false << false
                                << "SaveAFFileEr:  53   36"
                                << "before\r\n"
                                << 7 << held;
  QTest::newRow("folder missing") << "gone/run" << QByteArray() << false << false
                                  << "SaveAFFileEr:  76   36"
                                  << "before\r\n"
                                  << 7 << held;
  QTest::newRow("a folder where the file should be")
      << "adir" << QByteArray() << true << false << "SaveAFFileEr:  75   36"
      << "before\r\n"
      << 7 << held;
  QTest::newRow("file without read permission")
      << "locked" << Fixture("data_fourteen_lines") << false << true << "SaveAFFileEr:  70   36"
      << "before\r\n"
      << 7 << held;
  // Only the channel count, 1, is taken before the failure. The held comments and log stay.
  QTest::newRow("fuel type 7 fails where it is read: only the channel count is taken")
      << "fuel7" << Fixture("data_fuel_out_of_range") << false << false << "SaveAFFileEr:  9   36"
      << "before\r\n"
      << 1 << held;
}

void TstMainWindowFiles::readFailures() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, makeDir);
  QFETCH(bool, unreadable);
  // Root can read a file without read permission, so that row could not fail with the expected
  // message.
  if (unreadable && ::geteuid() == 0)
    QSKIP("running as root: a file without read permission is still read, so 70 cannot occur");
  WindowFixture f;
  MainWindow& w = f.Start();
  const QString path = f.Path("AFFiles/" + name);
  // makeDir puts a folder at the path. Otherwise only non-null bytes write a file, and a null
  // array leaves the path absent.
  if (makeDir)
    QVERIFY(QDir().mkpath(path));
  else if (!bytes.isNull())
    Put(path, bytes);
  // Only the owner's write bit is left, so opening the file for reading fails.
  if (unreadable) QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
  // Values 7 and 3 differ from anything a file here supplies, so an overwrite shows up.
  AppState& st = w.state();
  st.comments = QStringLiteral("before\r\n");
  st.channelCount = 7;
  st.fuelType = 3;
  w.Text1->SetText(QStringLiteral("1.0   14.1\r\n"));
  st.dataChanged = 1;
  const QString title = w.windowTitle();
  const QString current = st.currentFilePath;

  st.dataFilePath = path;
  f.prompts.Answer(PromptAnswer::Ok);
  w.LoadSaveAFFile(1);
  QFETCH(QString, message);
  // Only the error message appears, since the direct call shows no dialog.
  QCOMPARE(f.prompts.Texts(), QStringList{message});
  QCOMPARE(f.prompts.Log()[0].title, kDefaultTitle);
  // What was read before the failure stays; the file does not become current.
  QTEST(st.comments, "comments");
  QTEST(int(st.channelCount), "channels");
  QTEST(w.Text1->Text(), "log");
  QCOMPARE(st.fuelType, qint16(3));
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(st.currentFilePath, current);
  // A failed read never marks the data as saved.
  QCOMPARE(st.dataChanged, qint16(1));
}

// stillCurrent true: the previous file stays current and unchanged. False: the window falls back
// to an unsaved "Untitled".
void TstMainWindowFiles::failedOpenLeavesThePreviousFileAlone_data() {
  QTest::addColumn<QByteArray>("damaged");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("stillCurrent");  // the previous file is still the current one
  // The fault: the damaged file's comments and log were left on screen under
  // the previous file's name, and Save wrote them over the previous file.
  QTest::newRow("fuel 7: nothing on screen changes, Save keeps writing the previous file")
      << Fixture("data_fuel_out_of_range") << "SaveAFFileEr:  9   36" << true;
  QTest::newRow("ends after the first marker: unsaved, no file, Save asks for a name")
      << Fixture("data_ends_after_first_marker") << "SaveAFFileEr:  62   36" << false;
  QTest::newRow("ends after the channel labels: unsaved, no file, Save asks for a name")
      << QByteArray("QMR-AF-UEGO*1.10\r\n 0 \r\n 1 \r\n2\r\nA/F1\r\nA/F1\r\nA/F1\r\nA/F1\r\n")
      << "SaveAFFileEr:  62   36" << false;
}

void TstMainWindowFiles::failedOpenLeavesThePreviousFileAlone() {
  QFETCH(QByteArray, damaged);
  QFETCH(QString, message);
  QFETCH(bool, stillCurrent);
  WindowFixture f;
  MainWindow& w = f.Start();
  const QString previous = f.Path("AFFiles/previous");
  Put(previous, Fixture("data_fourteen_lines"));
  f.prompts.ChooseFile(previous);
  // The Ok answers the message that switches to the file's fuel, ethanol.
  f.prompts.Answer(PromptAnswer::Ok);  // the file's fuel, ethanol, is taken
  w.mnuOpen_Click();
  QCOMPARE(w.windowTitle(), kTitleStart + "previous ]");
  const Snapshot opened = Take(w);

  const QString path = f.Path("AFFiles/damaged");
  Put(path, damaged);
  f.prompts.Clear();
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuOpen_Click();
  // mid(1) skips the open dialog, leaving only the error message.
  QCOMPARE(f.prompts.Texts().mid(1), QStringList{message});

  if (stillCurrent) {
    const Snapshot after = Take(w);
    QCOMPARE(after.title, opened.title);
    QCOMPARE(after.path, previous);
    QCOMPARE(after.comments, opened.comments);
    QCOMPARE(after.log, opened.log);
    QCOMPARE(after.rows, opened.rows);
    QCOMPARE(after.dataChanged, qint16(0));
    // Ethanol, fuel type 2, from the previous file is still set.
    QCOMPARE(after.fuelType, qint16(2));
    // Save writes the previous file with what it holds: the same file.
    w.mnuSave_Click();
    // Still two records, the open dialog and the error, so Save wrote without asking.
    QCOMPARE(f.prompts.Log().size(), 2);
  } else {
    QCOMPARE(w.windowTitle(), kTitleStart + "Untitled ]");
    QCOMPARE(w.state().currentFileName, QStringLiteral("Untitled"));
    // "Untitled" lies in AFFiles, the data folder, which is why the cancelled Save below must not
    // create it there.
    QCOMPARE(w.state().currentFilePath, f.Path("AFFiles/Untitled"));
    QCOMPARE(w.state().dataChanged, qint16(1));
    // Save asks for a name, as Save As does; cancelled, it writes nothing.
    f.prompts.CancelFile();
    w.mnuSave_Click();
    QCOMPARE(f.prompts.Log().last().kind, ScriptedPrompts::Kind::SaveFile);
    QCOMPARE(f.prompts.Log().last().dialog.fileName, QStringLiteral("Untitled"));
    QVERIFY(!QFileInfo::exists(f.Path("AFFiles/Untitled")));
  }
  // In both branches neither file on disk changed.
  QCOMPARE(Contents(previous), Fixture("data_fourteen_lines"));
  QCOMPARE(Contents(path), damaged);
  QCOMPARE(f.prompts.Pending(), 0);
}

void TstMainWindowFiles::writeFailuresKeepTheEarlierFile_data() {
  QTest::addColumn<QString>("relative");
  // Folders and files that permissions protect are tried as an unprivileged
  // user in tests/faults/tst_disk_faults.cpp.
  QTest::addColumn<int>("setup");  // 0 nothing, 1 a folder at the path
  QTest::addColumn<QString>("message");
  QTest::newRow("a folder where the file should be")
      << "AFFiles/adir" << 1 << "SaveAFFileEr:  75   34";
  QTest::newRow("folder missing") << "AFFiles/gone/run" << 0 << "SaveAFFileEr:  76   34";
}

void TstMainWindowFiles::writeFailuresKeepTheEarlierFile() {
  QFETCH(QString, relative);
  QFETCH(int, setup);
  WindowFixture f;
  MainWindow& w = f.Start();
  HoldRecording(w);
  const QString path = f.Path(relative);
  // With setup 1 the whole path becomes a folder, so Save As cannot create a file there.
  if (setup == 1) QVERIFY(QDir().mkpath(path));
  const QString title = w.windowTitle();
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuSaveAs_Click();

  QFETCH(QString, message);
  QCOMPARE(f.prompts.Texts().last(), message);
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(w.state().currentFileName, QStringLiteral("Untitled"));
  QCOMPARE(w.state().dataChanged, qint16(1));
  if (setup == 1) QVERIFY(QFileInfo(path).isDir());
  // The missing parent folder was not created by the failed save.
  if (setup == 0) QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
}

void TstMainWindowFiles::diskFullKeepsTheEarlierFile() {
  WindowFixture f;
  MainWindow& w = f.Start();
  const QString folder = f.Path("full");
  QVERIFY(QDir().mkpath(folder));
  // Mounting needs privileges, so without them the test skips instead of failing.
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", folder}) != 0)
    QSKIP("cannot mount a 16 KB tmpfs here, so a full disk cannot be made");
  // The destructor unmounts even when a QCOMPARE returns early from the test.
  struct Unmount {
    QString folder;
    ~Unmount() { QProcess::execute("umount", {folder}); }
  } unmount{folder};

  const QString path = folder + "/run";
  Put(path, "the earlier recording\r\n");
  HoldRecording(w);
  QString log;
  // Lines run from 12 bytes ("1.0   14.7\r\n") to 15 bytes ("5000.0   14.7\r\n"), about 68 KB in
  // all, well over the 16 KB tmpfs.
  for (int i = 1; i <= 5000; ++i) log += QStringLiteral("%1.0   14.7\r\n").arg(i);
  w.Text1->SetText(log);  // about 60 KB: more than the disk holds
  f.prompts.ChooseFile(path);
  f.prompts.Answer(PromptAnswer::Ok);
  w.mnuSaveAs_Click();

  QCOMPARE(f.prompts.Texts().last(), QStringLiteral("SaveAFFileEr:  61   35"));
  QCOMPARE(Contents(path), QByteArray("the earlier recording\r\n"));
  // Hidden files are listed too, so no leftover partial file of any name may remain beside "run".
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"run"});
  QCOMPARE(w.state().currentFileName, QStringLiteral("Untitled"));
}

// Each block has its own fixture, so the start-up name "Untitled" applies again in the second one.
void TstMainWindowFiles::saveCommands() {
  {
    // Right after start-up Save runs Save As with the start-up name.
    WindowFixture f;
    MainWindow& w = f.Start();
    HoldRecording(w);
    f.prompts.ChooseFile(f.Path("AFFiles/run2"));
    w.mnuSave_Click();
    QCOMPARE(f.prompts.Log().size(), 1);
    QCOMPARE(f.prompts.Log()[0].dialog.fileName, QStringLiteral("Untitled"));
    QCOMPARE(Contents(f.Path("AFFiles/run2")), Fixture("data_fourteen_lines"));
    QCOMPARE(w.windowTitle(), kTitleStart + "run2 ]");

    // With a current file Save writes it without asking.
    w.state().comments = QStringLiteral("second thoughts\r\n");
    w.state().dataChanged = 1;
    w.mnuSave_Click();
    QCOMPARE(f.prompts.Log().size(), 1);
    // The new comments are written before the "-9999" line in the saved file.
    QVERIFY(Contents(f.Path("AFFiles/run2")).contains("\r\nsecond thoughts\r\n-9999\r\n"));
    QCOMPARE(w.state().dataChanged, qint16(0));
  }
  {
    // A cancelled Save As ends Save: no file "Untitled" appears.
    WindowFixture f;
    MainWindow& w = f.Start();
    HoldRecording(w);
    f.prompts.CancelFile();
    w.mnuSave_Click();
    QCOMPARE(f.prompts.Log().size(), 1);
    QVERIFY(!QFileInfo::exists(f.Path("AFFiles/Untitled")));
    QCOMPARE(w.state().dataChanged, qint16(1));
  }
}

// Whether a file with the short name already exists, the answer to the replace question, and
// whether the recording ends up written.
void TstMainWindowFiles::longNamesAreShortened_data() {
  QTest::addColumn<bool>("shortExists");
  QTest::addColumn<PromptAnswer>("replace");
  QTest::addColumn<bool>("written");
  QTest::newRow("no file of the short name") << false << PromptAnswer::Ok << true;
  QTest::newRow("short name taken, replace answered Yes") << true << PromptAnswer::Yes << true;
  QTest::newRow("short name taken, replace answered No") << true << PromptAnswer::No << false;
}

void TstMainWindowFiles::longNamesAreShortened() {
  QFETCH(bool, shortExists);
  QFETCH(PromptAnswer, replace);
  QFETCH(bool, written);
  WindowFixture f;
  MainWindow& w = f.Start();
  HoldRecording(w);
  // The chosen name is 43 "a" characters plus ".txt", 47 in all. Cut to its first 40 characters,
  // it is 40 "a" characters with no extension.
  const QString shortName = QString(40, u'a');
  const QString shortPath = f.Path("AFFiles/" + shortName);
  if (shortExists) Put(shortPath, "another recording");
  f.prompts.ChooseFile(f.Path("AFFiles/" + QString(43, u'a') + ".txt"));
  // The Ok answers the shortened-name message. The replace question, with its own queued answer,
  // comes only when the short file exists.
  f.prompts.Answer(PromptAnswer::Ok);
  if (shortExists) f.prompts.Answer(replace);
  w.mnuSaveAs_Click();

  // The message uses two bare CRs and four spaces before the name, and must match exactly.
  QCOMPARE(f.prompts.Log()[1].text,
           QStringLiteral("File Name shortened to first 40 characters:\r\r    ") + shortName);
  QCOMPARE(f.prompts.Log()[1].title, kDefaultTitle);
  QCOMPARE(f.prompts.Log().size(), shortExists ? 3 : 2);
  if (shortExists) {
    QCOMPARE(f.prompts.Log()[2].buttons, PromptButtons::YesNo);
    QVERIFY(f.prompts.Log()[2].text.contains(shortName));
  }
  QCOMPARE(Contents(shortPath) == Fixture("data_fourteen_lines"), written);
  if (!written) QCOMPARE(Contents(shortPath), QByteArray("another recording"));
  // Only the short-named file exists; the long name is never written.
  QCOMPARE(QDir(f.Path("AFFiles")).entryList(QDir::Files), QStringList{shortName});
  // A refused replace leaves no current file, so the name stays "Untitled".
  QCOMPARE(w.state().currentFileName, written ? shortName : QStringLiteral("Untitled"));
}

void TstMainWindowFiles::openAsksToSaveFirst() {
  WindowFixture f;
  MainWindow& w = f.Start();
  HoldRecording(w);
  // Yes to "Save New Data?" opens Save As. Its cancel does not stop Open, which then shows its own
  // dialog, also cancelled.
  f.prompts.Answer(PromptAnswer::Yes);
  f.prompts.CancelFile();  // Save As
  f.prompts.CancelFile();  // Open
  w.mnuOpen_Click();

  const QList<ScriptedPrompts::Record>& log = f.prompts.Log();
  QCOMPARE(log.size(), 3);
  QCOMPARE(log[0].text, QStringLiteral("Save any new data recorded?"));
  QCOMPARE(log[0].title, QStringLiteral("Save New Data?"));
  QCOMPARE(log[0].buttons, PromptButtons::YesNo);
  QCOMPARE(log[0].icon, PromptIcon::Question);
  QCOMPARE(log[1].kind, ScriptedPrompts::Kind::SaveFile);
  QCOMPARE(log[2].kind, ScriptedPrompts::Kind::OpenFile);
  QCOMPARE(log[2].dialog.dialogTitle, QStringLiteral("Open a File"));
  QCOMPARE(log[2].dialog.fileName, QString());
  QCOMPARE(log[2].dialog.filter, QStringLiteral("All Files (*.*)|*.*"));
  // Open uses flags 4096 where Save As uses 2; both dialogs start in AFFiles.
  QCOMPARE(log[2].dialog.flags, 4096);
  QCOMPARE(log[2].dialog.initDir, f.Path("AFFiles"));
  // A cancelled Open replots nothing.
  QCOMPARE(Rows(w.List1), QStringList({"12.3   14.5", "12.4   14.6"}));
  // Nothing was saved, so the data stays marked as changed.
  QCOMPARE(w.state().dataChanged, qint16(1));
}

QTEST_MAIN(TstMainWindowFiles)
#include "tst_main_window_files.moc"
