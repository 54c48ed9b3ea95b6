#pragma once
// A recording without a window, as the command line asked for it.
#include "app/command_line.h"
#include "base/program_folders.h"

// Runs the recording on the application's event loop and returns the exit
// code. Needs only a QCoreApplication: no window, no platform plugin.
int RunRecording(const CommandLineRequest& request, const ProgramFolders& folders);

// An export or a review report of a data file, as the command line asked for
// it: the exit code, with one line on standard error when it failed.
int RunConversion(const CommandLineRequest& request);

// --recover: the exit code; the data file written on standard output, or one
// line on standard error saying why none was.
int RunRecovery(const CommandLineRequest& request, const ProgramFolders& folders);
