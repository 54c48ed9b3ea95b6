#pragma once
// What the program was asked to do on its command line. The window opens a
// data file named there (a file manager or a menu entry passes one); --help
// and --version answer and end the program.
#include <QString>
#include <QStringList>

struct CommandLineRequest {
  enum class Action { Run, ShowText, Fail };
  Action action = Action::Run;
  // Run: the data file to open after start-up as an absolute path; empty for none.
  QString fileToOpen;
  // ShowText: help or version, for standard output. Fail: why, for standard error.
  QString text;
};

// True when the command line asks only for text (help, version), which needs
// no window system: the program then answers over ssh or from a script too.
bool AsksOnlyForText(int argc, const char* const argv[]);

// `arguments` as QCoreApplication::arguments() gives them, the program's own
// name first. Relative file names are taken from `workingFolder`.
CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& workingFolder);
