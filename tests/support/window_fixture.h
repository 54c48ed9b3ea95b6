#pragma once
// A real MainWindow over a temporary program folder, with scripted prompts, a
// manual clock, a recording launcher and the real serial port.
#include <QTemporaryDir>
#include <memory>

#include "acquisition/qt_serial_port.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_prompts.h"
#include "window/main_window.h"

struct WindowFixture {
  WindowFixture();
  ~WindowFixture();
  // Writes the settings file before start-up (bytes as they stand).
  void WriteSettings(const QByteArray& bytes);
  // Builds the window and runs its start-up. `pollBudget` > 0 replaces the
  // read's patience afterwards, so tests of give-ups stay short.
  MainWindow& Start(qint32 pollBudget = 0);
  QString Path(const QString& relative) const;

  QTemporaryDir folder;
  ScriptedPrompts prompts;
  ManualClock clock;
  FakeLauncher launcher;
  std::unique_ptr<QtSerialPort> port;
  std::unique_ptr<MainWindow> window;
};
