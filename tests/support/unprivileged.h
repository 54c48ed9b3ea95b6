#pragma once
// Permissions stop nobody who runs as root, and the tests usually run as root.
// A test of what permissions stop runs its body as user and group 65534
// ("nobody"): run as root, it runs its own test function and data row again
// in a child process of that user (through setpriv) and checks how that went.
#include <QProcessEnvironment>
#include <QString>

constexpr unsigned kUnprivilegedId = 65534;

struct UnprivilegedRun {
  bool ran = false;     // false: the child could not be started (see skipReason)
  bool passed = false;  // the child's test function and row passed
  QString skipReason;
  QString output;  // the child's own report, shown when it failed
};

// Runs the current test function with the current data row in a child process
// as user and group 65534 without supplementary groups, with `extra` added to
// the environment, and waits for it.
UnprivilegedRun RunCurrentCaseUnprivileged(const QProcessEnvironment& extra = {});

// The same as the same user: for a case whose process must start with
// something in its environment (a library to preload).
UnprivilegedRun RunCurrentCaseInChild(const QProcessEnvironment& extra);
