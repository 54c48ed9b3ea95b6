#pragma once
// What the program was asked to do on its command line. The window opens a
// data file named there (a file manager or a menu entry passes one); --help
// and --version answer and end the program; --record records without a window.
#include <QString>
#include <QStringList>

#include "acquisition/headless_recording.h"

struct CommandLineRequest {
  enum class Action { Run, ShowText, Fail, Record, Export, Report };
  Action action = Action::Run;
  // Record: what to record and where to save it (the folders are not set
  // here), and the device given instead of a port number, if any.
  HeadlessOptions recording;
  QString recordDevice;
  // Export, Report: the data file (absolute), the format's name and the output
  // file (absolute; empty for the data file's name with the format's extension).
  QString exportFormat;
  QString dataFile;
  QString outputFile;
  // Run: the data file to open after start-up as an absolute path; empty for none.
  QString fileToOpen;
  // ShowText: help or version, for standard output. Fail: why, for standard error.
  QString text;
};

// True when the command line asks only for text (help, version), for a
// recording without a window or for an export; none needs a window system, so
// the program answers over ssh, from a script or on a computer with no screen.
bool AsksOnlyForText(int argc, const char* const argv[]);
// True when it asks for a review report, which needs fonts but no screen.
bool AsksForReport(int argc, const char* const argv[]);

// `arguments` as QCoreApplication::arguments() gives them, the program's own
// name first. Relative file names are taken from `workingFolder`.
CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& workingFolder);
