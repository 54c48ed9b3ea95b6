// What the command line asks for: a data file to open, help, the version.
#include <QCoreApplication>
#include <QTest>

#include "app/command_line.h"

using Action = CommandLineRequest::Action;
// Q_DECLARE_METATYPE lets both enums be stored in QTest data columns and read back with QFETCH and
// QTEST; addColumn<Action> and addColumn<ApplicationKind> need it.
Q_DECLARE_METATYPE(CommandLineRequest::Action)
Q_DECLARE_METATYPE(ApplicationKind)

class TstCommandLine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void requests_data();
  void requests();
  void recoverSavesWhereAsked_data();
  void recoverSavesWhereAsked();
  void applicationKinds_data();
  void applicationKinds();
  void windowSystemNamed_data();
  void windowSystemNamed();
  void conversions_data();
  void conversions();
  void serve_data();
  void serve();
};

// Runs once before every other slot, so the --version row can expect the exact text "AFDataLogger
// 1.1\n" built from this name and version.
void TstCommandLine::initTestCase() {
  QCoreApplication::setApplicationName(QStringLiteral("AFDataLogger"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
}

// Each row leaves out the program name (requests() adds it) and names the expected action, the
// absolute file to open, a piece of the text to show, and an exit code that is checked only for
// Fail. Relative names resolve against the working folder /home/tuner that requests() passes in.
void TstCommandLine::requests_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<Action>("action");
  QTest::addColumn<QString>("fileToOpen");
  QTest::addColumn<QString>("textContains");
  QTest::addColumn<int>("exitCode");  // of a failure: 2 for an option without its command
  QTest::newRow("nothing: start as usual")
      << QStringList{} << Action::Run << QString() << QString() << 0;
  // An absolute name is kept as it is, space included.
  QTest::newRow("absolute file name") << QStringList{"/data/runs/pull 3.qmr"} << Action::Run
                                      << "/data/runs/pull 3.qmr" << QString() << 0;
  QTest::newRow("relative file name, from the working folder")
      << QStringList{"AFFiles/dyno.qmr"} << Action::Run << "/home/tuner/AFFiles/dyno.qmr"
      << QString() << 0;
  // Resolved from /home/tuner: "../shared/./run.qmr" climbs to /home, enters shared, and drops the
  // ".", giving /home/shared/run.qmr.
  QTest::newRow("dot segments are resolved") << QStringList{"../shared/./run.qmr"} << Action::Run
                                             << "/home/shared/run.qmr" << QString() << 0;
  // After "--" nothing is read as an option, so "-rich.qmr" is a file name and resolves to
  // /home/tuner/-rich.qmr.
  QTest::newRow("a file name after -- may start with a dash")
      << QStringList{"--", "-rich.qmr"} << Action::Run << "/home/tuner/-rich.qmr" << QString() << 0;
  QTest::newRow("--help shows the usage with FILE")
      << QStringList{"--help"} << Action::ShowText << QString() << "[FILE]" << 0;
  QTest::newRow("-h as --help") << QStringList{"-h"} << Action::ShowText << QString()
                                << "A data file to open, as File > Open does." << 0;
  // --help-all must end in ShowText with the same usage text as --help.
  QTest::newRow("fault: --help-all went on to make the window without its application")
      << QStringList{"--help-all"} << Action::ShowText << QString() << "[FILE]" << 0;
  QTest::newRow("--version shows name and version")
      << QStringList{"--version"} << Action::ShowText << QString() << "AFDataLogger 1.1\n"
      << 0;
  // A bad or unknown option fails with exit 1. Options that are only missing their command use
  // exit 2.
  QTest::newRow("an unknown option fails")
      << QStringList{"--record-everything"} << Action::Fail << QString()
      << "Unknown option 'record-everything'." << 1;
  // Only one file name is allowed to reach the window, and the message gives the count that was
  // given.
  QTest::newRow("two files fail") << QStringList{"a.qmr", "b.qmr"} << Action::Fail << QString()
                                  << "Only one data file can be opened; 2 were given." << 1;
  // The one row that ends in Record. requests() checks each of its values field by field, so a
  // change here must be matched there.
  QTest::newRow("--record records without a window")
      << QStringList{"--record", "--port",    "3",   "--model", "rq-m9",      "--fuel",
                     "Lambda",   "--seconds", "2.5", "--save",  "runs/a.qmr", "--reconnect-seconds",
                     "0"}
      << Action::Record << QString() << QString() << 0;
  // The lower-case "rq-m9" in the row above is accepted, and the message lists the two model
  // names.
  QTest::newRow("--record with an unknown model fails")
      << QStringList{"--record", "--model", "RQ-X1"} << Action::Fail << QString()
      << "--model: RQ-G7 or RQ-M9, not RQ-X1." << 1;
  // Port numbers run from 1 to 16, so 17 is rejected.
  QTest::newRow("--record with port 17 fails")
      << QStringList{"--record", "--port", "17"} << Action::Fail << QString()
      << "a port number is 1 to 16" << 1;
  // A recording must last more than 0 seconds, while a reconnect wait of 0 is allowed.
  QTest::newRow("--record with no seconds fails")
      << QStringList{"--record", "--seconds", "0"} << Action::Fail << QString()
      << "--seconds: a number of seconds above 0" << 1;
  QTest::newRow("--record with a negative reconnect wait fails")
      << QStringList{"--record", "--reconnect-seconds", "-1"} << Action::Fail << QString()
      << "--reconnect-seconds: a number of seconds, 0 or more, not -1." << 1;
  // An option given without the command it belongs to fails with exit 2, not 1.
  QTest::newRow("--reconnect-seconds without --record fails")
      << QStringList{"--reconnect-seconds", "5"} << Action::Fail << QString()
      << "--reconnect-seconds goes with --record." << 2;
  QTest::newRow("--port without --record fails") << QStringList{"--port", "2"} << Action::Fail
                                                 << QString() << "--port goes with --record." << 2;
  // A recording writes to --save FILE, so a plain file name is refused and the message points to
  // --save.
  QTest::newRow("--record takes no data file to open")
      << QStringList{"--record", "run.qmr"} << Action::Fail << QString() << "--save FILE" << 1;
  // A port given as a device name, with --seconds and no --record, still fails with exit 2 and the
  // --port message.
  QTest::newRow("fault: --port DEVICE and --seconds without --record made a window, exit 2")
      << QStringList{"--port", "/dev/ttyUSB0", "--seconds", "60"} << Action::Fail << QString()
      << "--port goes with --record." << 2;
  // --save belongs to two commands, and the message names both of them.
  QTest::newRow("--save without --record or --recover: exit 2")
      << QStringList{"--save", "run.qmr"} << Action::Fail << QString()
      << "--save goes with --record or --recover." << 2;
  QTest::newRow("--recover writes a data file without a window")
      << QStringList{"--recover"} << Action::Recover << QString() << QString() << 0;
  // Same rule as for --record: the place to write goes through --save, not through a file name.
  QTest::newRow("--recover takes no data file to open")
      << QStringList{"--recover", "run.qmr"} << Action::Fail << QString()
      << "--recover opens no data file; use --save FILE" << 1;
  // Two commands at once fail with exit 1, the same as a bad value.
  QTest::newRow("--recover and --record at once fail")
      << QStringList{"--recover", "--record"} << Action::Fail << QString()
      << "--recover and --record cannot be asked for at once." << 1;
  QTest::newRow("--recover and --export at once fail")
      << QStringList{"--recover", "--export", "csv", "run.qmr"} << Action::Fail << QString()
      << "--recover and --export cannot be asked for at once." << 1;
  // An option tied to one command fails with exit 2 even when a different command is given.
  QTest::newRow("--port with --recover goes with --record: exit 2")
      << QStringList{"--recover", "--port", "2"} << Action::Fail << QString()
      << "--port goes with --record." << 2;
  QTest::newRow("--output with --recover goes with --export: exit 2")
      << QStringList{"--recover", "--output", "x.csv"} << Action::Fail << QString()
      << "--output goes with --export or --report." << 2;
}

// The saved file resolves against the working folder. Without --save it stays empty, so the data
// folder is chosen later.
void TstCommandLine::recoverSavesWhereAsked_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("saveFile");
  QTest::newRow("--save FILE from the working folder")
      << QStringList{"--recover", "--save", "runs/x.qmr"} << "/home/tuner/runs/x.qmr";
  QTest::newRow("no --save: the data folder, named later") << QStringList{"--recover"} << QString();
}

void TstCommandLine::recoverSavesWhereAsked() {
  QFETCH(QStringList, arguments);
  const CommandLineRequest request = ParseCommandLine(
      QStringList{QStringLiteral("AFDataLogger")} + arguments, QStringLiteral("/home/tuner"));
  QCOMPARE(request.action, Action::Recover);
  QTEST(request.recording.saveFile, "saveFile");
  // A display is passed as known, yet a recovery still gets a console application.
  QCOMPARE(ApplicationKindFor(request, true), ApplicationKind::Console);
}

// Puts the program name in front of each row's arguments, because the parser's list starts with it
// as argv does, and parses from /home/tuner.
void TstCommandLine::requests() {
  QFETCH(QStringList, arguments);
  QFETCH(Action, action);
  QFETCH(QString, fileToOpen);
  QFETCH(QString, textContains);
  QFETCH(int, exitCode);
  const CommandLineRequest request = ParseCommandLine(
      QStringList{QStringLiteral("AFDataLogger")} + arguments, QStringLiteral("/home/tuner"));
  QCOMPARE(request.action, action);
  QCOMPARE(request.fileToOpen, fileToOpen);
  // Exit codes are only in the rows for failures, so other actions are not checked against them.
  if (action == Action::Fail) QCOMPARE(request.exitCode, exitCode);
  // An empty textContains means no text at all may be produced, not that any text will do.
  if (textContains.isEmpty())
    QVERIFY(request.text.isEmpty());
  else
    QVERIFY2(request.text.contains(textContains), qPrintable(request.text));
  // Row 66 is the only Record row, so these values are fixed to its arguments. The fuel "Lambda"
  // becomes 5, "2.5" becomes 2.5 seconds, and "runs/a.qmr" resolves under /home/tuner.
  if (action == Action::Record) {
    // What the full row asks; the options are for this run only.
    QCOMPARE(request.recording.portNumber, std::optional<qint16>(3));
    QCOMPARE(request.recording.loggerModel, std::optional<qint16>(kLoggerRQM9));
    QCOMPARE(request.recording.fuelType, std::optional<qint16>(5));
    QCOMPARE(request.recording.seconds, 2.5);
    QCOMPARE(request.recording.saveFile, QStringLiteral("/home/tuner/runs/a.qmr"));
    QCOMPARE(request.recording.reconnectSeconds, 0.0);
    // The port was given as the number 3, so no device name is kept.
    QVERIFY(request.recordDevice.isEmpty());
  }
}

// The boolean is passed as ApplicationKindFor's second argument and says whether a display or
// window system is known.
void TstCommandLine::applicationKinds_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("windowSystemNamed");
  QTest::addColumn<ApplicationKind>("kind");
  const auto console = ApplicationKind::Console;
  const auto window = ApplicationKind::Window;
  QTest::newRow("nothing") << QStringList{} << true << window;
  QTest::newRow("a file") << QStringList{"run.qmr"} << true << window;
  // Help after a file name still prints on the console. The file does not make it a window.
  QTest::newRow("--help after a file") << QStringList{"run.qmr", "--help"} << false << console;
  QTest::newRow("-v") << QStringList{"-v"} << false << console;
  QTest::newRow("--help-all") << QStringList{"--help-all"} << false << console;
  // After "--", "--help" is a file name, so this starts the window.
  QTest::newRow("a file named --help after --") << QStringList{"--", "--help"} << true << window;
  // An unknown option with no window system known is reported on the console.
  QTest::newRow("an option that only starts like one, no display: told on the console")
      << QStringList{"--helpful"} << false << console;
  // With a window system known, an option the parser does not know, such as "-platform", still
  // leads to a window.
  QTest::newRow("an unknown option with a display: the window system may know it")
      << QStringList{"-platform", "offscreen", "run.qmr"} << true << window;
  // The commands run without a window even when a display is known.
  QTest::newRow("--record needs no window either") << QStringList{"--record"} << true << console;
  QTest::newRow("--export needs no window either")
      << QStringList{"--export", "csv", "run.qmr"} << true << console;
  // A report gets OffscreenGui, which is neither Console nor Window.
  QTest::newRow("--report needs fonts but no screen")
      << QStringList{"--report", "run.qmr"} << true << ApplicationKind::OffscreenGui;
  // This failure (a port without --record) is reported on the console, not in the window.
  QTest::newRow("fault: --port without --record made the window's application")
      << QStringList{"--port", "/dev/ttyUSB0", "--seconds", "60"} << true << console;
  QTest::newRow("--output without --export: no window")
      << QStringList{"--output", "a.csv"} << true << console;
}

void TstCommandLine::applicationKinds() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, windowSystemNamed);
  const CommandLineRequest request = ParseCommandLine(
      QStringList{QStringLiteral("AFDataLogger")} + arguments, QStringLiteral("/home/tuner"));
  QTEST(ApplicationKindFor(request, windowSystemNamed), "kind");
}

void TstCommandLine::windowSystemNamed_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("variable");  // set for the row; empty for none
  QTest::addColumn<bool>("named");
  // A misspelled "--recrod" names no window system, and none of the three variables is set.
  QTest::newRow("nothing named") << QStringList{"--recrod"} << QString() << false;
  QTest::newRow("DISPLAY") << QStringList{} << "DISPLAY" << true;
  QTest::newRow("WAYLAND_DISPLAY") << QStringList{} << "WAYLAND_DISPLAY" << true;
  QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << "QT_QPA_PLATFORM" << true;
  // "-platform" among the options counts as naming one. After "--" it is only a file name and does
  // not.
  QTest::newRow("-platform on the line") << QStringList{"-platform", "xcb"} << QString() << true;
  QTest::newRow("a file named -platform after --")
      << QStringList{"--", "-platform"} << QString() << false;
}

// Saves and clears DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM so the machine's own environment
// cannot decide the row. It then sets only the row's variable, calls WindowSystemNamed, and
// restores the three before comparing. QCOMPARE returns from the slot when it fails, so comparing
// first could leave the environment changed.
void TstCommandLine::windowSystemNamed() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, variable);
  QFETCH(bool, named);
  QHash<QByteArray, QByteArray> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // qgetenv gives an empty value for an unset variable. A variable that was set but empty is
    // therefore restored as unset.
    saved.insert(name, qgetenv(name));
    qunsetenv(name);
  }
  // Any non-empty value will do; the row only asks whether the variable is present.
  if (!variable.isEmpty()) qputenv(variable.toLatin1().constData(), "x");
  const bool result = WindowSystemNamed(QStringList{QStringLiteral("AFDataLogger")} + arguments);
  for (auto it = saved.cbegin(); it != saved.cend(); ++it)
    if (it.value().isEmpty())
      qunsetenv(it.key().constData());
    else
      qputenv(it.key().constData(), it.value());
  QCOMPARE(result, named);
}

// Rows list the action, the lower-cased format, the data file and the output file, both absolute,
// and a piece of the text. Report and Fail rows expect an empty format.
void TstCommandLine::conversions_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<Action>("action");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("dataFile");
  QTest::addColumn<QString>("outputFile");
  QTest::addColumn<QString>("textContains");
  // "CSV" is lower-cased to "csv", and both names resolve against /home/tuner.
  QTest::newRow("--export with --output, both from the working folder")
      << QStringList{"--export", "CSV", "runs/a.qmr", "--output", "a.csv"} << Action::Export
      << "csv"
      << "/home/tuner/runs/a.qmr"
      << "/home/tuner/a.csv" << QString();
  // With no --output the output file stays empty, so its name comes from the data file later.
  QTest::newRow("--export without --output leaves the name to the data file")
      << QStringList{"--export", "msl", "/data/b.qmr"} << Action::Export << "msl"
      << "/data/b.qmr" << QString() << QString();
  QTest::newRow("--export table with --output")
      << QStringList{"--export", "table", "c.qmr", "--output", "c-table.csv"} << Action::Export
      << "table"
      << "/home/tuner/c.qmr"
      << "/home/tuner/c-table.csv" << QString();
  // An absolute output such as /tmp/b.pdf is kept, while b.qmr still resolves under /home/tuner.
  QTest::newRow("--report with --output")
      << QStringList{"--report", "b.qmr", "--output", "/tmp/b.pdf"} << Action::Report << ""
      << "/home/tuner/b.qmr"
      << "/tmp/b.pdf" << QString();
  // The message lists the four accepted formats and quotes the one that was refused.
  QTest::newRow("--export of an unknown format fails")
      << QStringList{"--export", "xlsx", "a.qmr"} << Action::Fail << ""
      << ""
      << ""
      << "--export takes csv, msl, txt or table, not \"xlsx\".";
  // Data files are counted: none is as wrong as two, and the message gives the count.
  QTest::newRow("--export without a data file fails")
      << QStringList{"--export", "csv"} << Action::Fail << ""
      << ""
      << ""
      << "--export needs one data file; 0 were given.";
  QTest::newRow("--report with two data files fails")
      << QStringList{"--report", "a.qmr", "b.qmr"} << Action::Fail << ""
      << ""
      << ""
      << "--report needs one data file; 2 were given.";
  // Only a piece of the message is checked, so the wording around it may change.
  QTest::newRow("--export and --report at once fail")
      << QStringList{"--export", "csv", "--report", "a.qmr"} << Action::Fail << ""
      << ""
      << ""
      << "cannot be asked for at once";
  // Fails even though a file name is given, so the file is not opened either.
  QTest::newRow("--output alone fails")
      << QStringList{"--output", "a.csv", "a.qmr"} << Action::Fail << ""
      << ""
      << ""
      << "--output goes with --export or --report.";
}

void TstCommandLine::conversions() {
  QFETCH(QStringList, arguments);
  const CommandLineRequest request = ParseCommandLine(
      QStringList{QStringLiteral("AFDataLogger")} + arguments, QStringLiteral("/home/tuner"));
  QTEST(request.action, "action");
  QTEST(request.exportFormat, "format");
  QTEST(request.dataFile, "dataFile");
  QTEST(request.outputFile, "outputFile");
  QFETCH(QString, textContains);
  if (textContains.isEmpty())
    QVERIFY(request.text.isEmpty());
  else
    QVERIFY2(request.text.contains(textContains), qPrintable(request.text));
  // A conversion reads its file through dataFile. fileToOpen stays empty in every row, failures
  // included.
  QVERIFY(request.fileToOpen.isEmpty());
}

void TstCommandLine::serve_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<Action>("action");
  QTest::addColumn<QString>("serve");  // as given; the program reads the address
  QTest::newRow("the window with the live view on this computer")
      << QStringList{"--serve", "8080"} << Action::Run << "8080";
  QTest::newRow("a recording with the live view on every network")
      << QStringList{"--record", "--serve", "0.0.0.0:8080"} << Action::Record << "0.0.0.0:8080";
  QTest::newRow("no --serve: no live view")
      << QStringList{"--record"} << Action::Record << QString();
  QTest::newRow("--serve with --export: exit 2")
      << QStringList{"--export", "csv", "run.qmr", "--serve", "8080"} << Action::Fail << QString();
  QTest::newRow("--serve with --recover: exit 2")
      << QStringList{"--recover", "--serve", "8080"} << Action::Fail << QString();
}

void TstCommandLine::serve() {
  QFETCH(QStringList, arguments);
  QFETCH(Action, action);
  const CommandLineRequest request = ParseCommandLine(
      QStringList{QStringLiteral("AFDataLogger")} + arguments, QStringLiteral("/home/tuner"));
  QCOMPARE(request.action, action);
  QTEST(request.serve, "serve");
  // Both failing rows share one message and exit code 2, because --serve there lacks its command.
  if (action == Action::Fail) {
    QCOMPARE(request.text, QStringLiteral("--serve goes with --record or the window."));
    QCOMPARE(request.exitCode, 2);
  }
}

// Builds main() with a QCoreApplication and no GUI, which is enough because ParseCommandLine needs
// no window.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
