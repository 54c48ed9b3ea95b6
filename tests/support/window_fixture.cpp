/*
 * Builds the fixture's port over the temporary folder at construction, but the window only in
 * Start, which hands it the fixture's prompts, clock, launcher, port and folder. So WriteSettings
 * and prompt scripting must come before Start.
 */
#include "tests/support/window_fixture.h"

#include <QDir>
#include <QFile>

#include "acquisition/recorder.h"

WindowFixture::WindowFixture() { port = std::make_unique<QtSerialPort>(folder.path()); }

WindowFixture::~WindowFixture() {
  if (window) window->hide();
  window.reset();
}

void WindowFixture::WriteSettings(const QByteArray& bytes) {
  QFile file(Path(QStringLiteral("AFConfig.qmr")));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

MainWindow& WindowFixture::Start(qint32 pollBudget) {
  Services services{&prompts, &clock, &launcher, port.get(), folder.path()};
  window = std::make_unique<MainWindow>(services);
  window->StartUp();
  if (pollBudget > 0) window->recorder().SetPollBudget(pollBudget);
  // Auto-advance is switched off only after start-up, so from here on each test moves the clock
  // itself.
  clock.autoAdvance = 0.0;
  return *window;
}

QString WindowFixture::Path(const QString& relative) const {
  return QDir(folder.path()).filePath(relative);
}
