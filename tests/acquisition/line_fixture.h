#pragma once
// A real MainWindow whose logger port is the real QtSerialPort on a
// pseudo-terminal of the logger simulator, linked at ports/com1 of a temporary
// program folder. The port is watched: each read and what it handed over are
// recorded, and a test can act at a given read to cut what arrives into pieces.
#include <QApplication>
#include <QDir>
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "acquisition/qt_serial_port.h"
#include "acquisition/recorder.h"
#include "sim/logger_sim.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_prompts.h"
#include "window/main_window.h"

class WatchedPort : public SerialPort {
 public:
  explicit WatchedPort(const QString& programFolder) : real(programFolder) {}
  void Close() override { real.Close(); }
  bool Open(int portNumber, const QString& settingsText) override {
    const QCursor* cursor = QApplication::overrideCursor();
    openCursors.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    return real.Open(portNumber, settingsText);
  }
  bool IsOpen() const override { return real.IsOpen(); }
  QByteArray ReadAvailable() override {
    const QByteArray bytes = real.ReadAvailable();
    ++reads;
    if (!bytes.isEmpty()) pieces.append(bytes);
    if (atRead) atRead(reads);
    return bytes;
  }
  bool LineLost() const override { return real.LineLost(); }
  QString DeviceName() const override { return real.DeviceName(); }
  QString ErrorText() const override { return real.ErrorText(); }
  bool AccessDenied() const override { return real.AccessDenied(); }

  QtSerialPort real;
  int reads = 0;
  QList<QByteArray> pieces;              // every non-empty read, in order
  QList<Qt::CursorShape> openCursors;    // the pointer shown at each open
  std::function<void(int read)> atRead;  // runs after read number `read` (from 1)
};

struct LineFixture {
  LineFixture() : port(folder.path()) {}
  ~LineFixture() {
    if (window) window->hide();
    window.reset();
  }

  QString Path(const QString& relative) const { return QDir(folder.path()).filePath(relative); }
  QString PortLink(int number) const { return Path(QStringLiteral("ports/com%1").arg(number)); }

  // Starts `sim` as the logger on port `number` of the program's folder.
  bool Plug(LoggerSimulator& logger, LoggerSimulator::Options options, int number = 1) {
    options.linkPath = PortLink(number);
    return logger.Start(options);
  }

  // Builds the window and runs its start-up; then the logger model, the fuel
  // and the read's patience in polls are the test's.
  MainWindow& Start(qint16 loggerModel, qint32 pollBudget, qint16 fuelType = 0) {
    window =
        std::make_unique<MainWindow>(Services{&prompts, &clock, &launcher, &port, folder.path()});
    window->StartUp();
    AppState& st = window->state();
    st.loggerModel = loggerModel;
    window->recorder().SetPollBudget(pollBudget);
    st.fuelType = fuelType;
    // The fuel table as the settings fill it: gasoline 1, lambda readout 1/14.7.
    st.fuelFactors[0] = 1.0;
    st.fuelFactors[5] = 1.0 / 14.7;
    return *window;
  }

  QTemporaryDir folder;
  ScriptedPrompts prompts;
  ManualClock clock;
  FakeLauncher launcher;
  WatchedPort port;
  LoggerSimulator sim;
  std::unique_ptr<MainWindow> window;
};
