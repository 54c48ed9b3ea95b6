#include "tests/support/unprivileged.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kChildTimeoutMilliseconds = 120000;
}

UnprivilegedRun RunCurrentCaseUnprivileged(const QProcessEnvironment& extra) {
  UnprivilegedRun run;
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) {
    run.skipReason = QStringLiteral(
        "setpriv is not installed: the case cannot run as an "
        "unprivileged user, and as root permissions stop nothing");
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

  QString testCase = QString::fromLatin1(QTest::currentTestFunction());
  if (const char* tag = QTest::currentDataTag()) testCase += u':' + QString::fromLatin1(tag);
  const QString id = QString::number(kUnprivilegedId);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(QDir::tempPath());
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(setpriv, {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                        QStringLiteral("--clear-groups"), QStringLiteral("--"),
                        QCoreApplication::applicationFilePath(), testCase});
  if (!child.waitForFinished(kChildTimeoutMilliseconds)) {
    child.kill();
    child.waitForFinished();
    run.ran = true;
    run.output = QStringLiteral("the unprivileged run did not end: ") + child.errorString() +
                 u'\n' + QString::fromLocal8Bit(child.readAll());
    return run;
  }
  run.output = QString::fromLocal8Bit(child.readAll());
  // The test program itself must be reachable by that user.
  if (run.output.contains(QStringLiteral("failed to execute"))) {
    run.skipReason = QStringLiteral("user %1 cannot run %2: %3")
                         .arg(id, QCoreApplication::applicationFilePath(), run.output.trimmed());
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
