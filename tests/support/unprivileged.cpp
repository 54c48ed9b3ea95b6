#include "tests/support/unprivileged.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kChildTimeoutMilliseconds = 120000;

// A copy of this test program that the unprivileged user can run: the build
// folder may lie below a folder only root may enter (a clone in a private
// temporary folder). Made once per run; empty when it cannot be made.
QString RunnableCopyOfThisProgram() {
  static QTemporaryDir folder;
  static QString copy;
  if (!copy.isEmpty() || !folder.isValid()) return copy;
  const QString path =
      folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  const auto readAndRun = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
  if (QFile::copy(QCoreApplication::applicationFilePath(), path) &&
      QFile::setPermissions(path, readAndRun) && QFile::setPermissions(folder.path(), readAndRun))
    copy = path;
  return copy;
}

// Runs this test program on the current function and row: `command` before
// it (empty for none), in `environment`.
UnprivilegedRun RunCurrentCase(QStringList command, const QString& program,
                               const QProcessEnvironment& environment) {
  UnprivilegedRun run;
  QString testCase = QString::fromLatin1(QTest::currentTestFunction());
  if (const char* tag = QTest::currentDataTag()) testCase += u':' + QString::fromLatin1(tag);
  command << program << testCase;
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(QDir::tempPath());
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(command.takeFirst(), command);
  if (!child.waitForFinished(kChildTimeoutMilliseconds)) {
    child.kill();
    child.waitForFinished();
    run.ran = true;
    run.output = QStringLiteral("the child run did not end: ") + child.errorString() + u'\n' +
                 QString::fromLocal8Bit(child.readAll());
    return run;
  }
  run.output = QString::fromLocal8Bit(child.readAll());
  if (run.output.contains(QStringLiteral("failed to execute"))) {
    run.skipReason = QStringLiteral("%1 cannot be run: %2").arg(program, run.output.trimmed());
    return run;
  }
  // A case the child could not run is skipped here too, for its reason.
  if (const qsizetype skip = run.output.indexOf(QStringLiteral("SKIP   :")); skip >= 0) {
    run.skipReason = run.output.mid(skip).section(u'\n', 0, 0);
    return run;
  }
  run.ran = true;
  run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
  return run;
}
}  // namespace

UnprivilegedRun RunCurrentCaseUnprivileged(const QProcessEnvironment& extra) {
  UnprivilegedRun run;
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) {
    run.skipReason =
        QStringLiteral("setpriv is missing, and as root permissions stop nothing to test");
    return run;
  }
  const QString program = RunnableCopyOfThisProgram();
  if (program.isEmpty()) {
    run.skipReason = QStringLiteral("cannot copy the test program where user %1 can run it")
                         .arg(kUnprivilegedId);
    return run;
  }
  // The child's own runtime folder: Qt wants one that belongs to its user.
  QTemporaryDir runtime;
  if (!runtime.isValid() || ::chown(QFile::encodeName(runtime.path()).constData(), kUnprivilegedId,
                                    kUnprivilegedId) != 0) {
    run.skipReason =
        QStringLiteral("cannot make a runtime folder for user %1").arg(kUnprivilegedId);
    return run;
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("HOME"), runtime.path());
  environment.insert(extra);
  const QString id = QString::number(kUnprivilegedId);
  return RunCurrentCase({setpriv, QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                         QStringLiteral("--clear-groups"), QStringLiteral("--")},
                        program, environment);
}

UnprivilegedRun RunCurrentCaseInChild(const QProcessEnvironment& extra) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(extra);
  return RunCurrentCase({}, QCoreApplication::applicationFilePath(), environment);
}
