#pragma once
// Root opens every file whatever its rights, and the tests run as root in CI.
// A case about a refused open runs again as the unprivileged user nobody: a
// copy of this test program (which nobody may not reach where it was built)
// with just that test function and data row.
#include <QString>

struct UnprivilegedRun {
  bool started = false;  // false: this machine cannot run it; `output` says why
  int exitCode = -1;
  QString output;
};

bool RunningAsRoot();

// `functionAndRow` as QtTest takes it on its command line: "function:row".
UnprivilegedRun RunAsNobody(const QString& functionAndRow);
