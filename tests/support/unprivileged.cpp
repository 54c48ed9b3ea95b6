#include "tests/support/unprivileged.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
constexpr int kRunMilliseconds = 120 * 1000;
const QFileDevice::Permissions kEveryoneMayRun =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
}  // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

UnprivilegedRun RunAsNobody(const QString& functionAndRow) {
  UnprivilegedRun run;
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) {
    run.output = QStringLiteral("setpriv (util-linux) is not installed");
    return run;
  }
  QTemporaryDir folder;
  const QString copy = folder.filePath(QStringLiteral("test-as-nobody"));
  if (!folder.isValid() || !QFile::copy(QCoreApplication::applicationFilePath(), copy) ||
      !QFile::setPermissions(folder.path(), kEveryoneMayRun) ||
      !QFile::setPermissions(copy, kEveryoneMayRun)) {
    run.output = QStringLiteral("could not copy the test program to a folder nobody can reach");
    return run;
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Root's runtime folder is closed to nobody; Qt makes one of its own.
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.insert(QStringLiteral("HOME"), folder.path());
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), copy, functionAndRow});
  if (!process.waitForStarted()) {
    run.output = QStringLiteral("setpriv did not start: ") + process.errorString();
    return run;
  }
  run.started = true;
  if (!process.waitForFinished(kRunMilliseconds)) process.kill();
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.output = QString::fromLocal8Bit(process.readAll());
  return run;
}
