#pragma once
// What the program was asked to do on its command line. The window opens a
// data file named there (a file manager or a menu entry passes one); --help
// and --version answer and end the program; --record records without a window;
// --recover turns an interrupted recording into a data file without one.
#include <QString>
#include <QStringList>

#include "app/headless_recording.h"

// --export's format for the mixture table, beside csv, msl and txt.
inline const QString kMixtureTableFormat = QStringLiteral("table");

struct CommandLineRequest {
  enum class Action { Run, ShowText, Fail, Record, Export, Report, Recover };
  Action action = Action::Run;
  // Record: what to record and where to save it (the folders are not set
  // here), and the device given instead of a port number, if any. Recover:
  // where to save the data file (recording.saveFile; empty for the data folder).
  HeadlessOptions recording;
  QString recordDevice;
  // Export, Report: the data file (absolute), the format's name and the output
  // file (absolute; empty for the data file's name with the format's extension).
  QString exportFormat;
  QString dataFile;
  QString outputFile;
  // Run, Record: the live view's address as --serve gave it ("[ADDR:]PORT",
  // read by ParseLiveViewAddress); empty when not asked for.
  QString serve;
  // Run: the data file to open after start-up as an absolute path; empty for none.
  QString fileToOpen;
  // ShowText: help or version, for standard output. Fail: why, for standard error.
  QString text;
  // Fail: the exit code; 2 for an option given without the command it belongs
  // to (--port without --record), 1 otherwise.
  int exitCode = 1;
  // Fail: the parser itself refused the line (an option it does not know, a
  // value missing). The window system may yet take such an option (-platform).
  bool parserRefused = false;
};

// The application object a request needs. Only the window needs a window
// system: help, a failure, a recording and an export are answered over ssh,
// from a script or on a computer with no screen, where making the window's
// application would abort the program; the report needs fonts but no screen.
enum class ApplicationKind { Console, OffscreenGui, Window };
ApplicationKind ApplicationKindFor(const CommandLineRequest& request, bool windowSystemNamed);

// True when the environment names a window system (DISPLAY, WAYLAND_DISPLAY,
// QT_QPA_PLATFORM) or the arguments choose one (-platform): then an option the
// program does not know may be the window system's own.
bool WindowSystemNamed(const QStringList& arguments);

// `arguments` as QCoreApplication::arguments() gives them, the program's own
// name first. Relative file names are taken from `workingFolder`.
CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& workingFolder);
