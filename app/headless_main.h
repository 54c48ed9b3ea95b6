#pragma once
// The program's runs that need no display: --record, --help and --version.

// True when the command line asks for a run without a window.
bool WantsNoWindow(int argc, char* argv[]);
// Runs it on a QCoreApplication (no window, no platform plugin) and returns
// the exit code.
int RunWithoutWindow(int argc, char* argv[]);
