#include "base/program_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/paths.h"

ProgramFolders::ProgramFolders(const QString& portableFolder)
    : settings(portableFolder),
      documents(portableFolder),
      work(portableFolder),
      text(portableFolder) {}

bool IsInstalledCopy(const QString& executableFolder, const QString& appName) {
  const QDir bin(executableFolder);
  // A copy that brings its own help text is a program folder of its own, also
  // one the user may not write to (a copy shared by the users of a computer):
  // its settings, recordings and help are there, and what cannot be written
  // there is told when it is written.
  if (QFileInfo(bin.filePath(QStringLiteral("Text/AFHelp.txt"))).isFile()) return false;
  return bin.dirName() == QLatin1String("bin") &&
         QFileInfo(bin.filePath(QStringLiteral("../share/") + appName)).isDir();
}

ProgramFolders ProgramFoldersFor(const QString& executableFolder, const QString& appName) {
  if (!IsInstalledCopy(executableFolder, appName)) return ProgramFolders(executableFolder);
  ProgramFolders folders;
  folders.installed = true;
  folders.settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  folders.documents =
      QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(appName);
  folders.work = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // <prefix>/bin/../share/<app>, written without the "..".
  folders.text = QDir::cleanPath(executableFolder + QStringLiteral("/../share/") + appName);
  return folders;
}

bool CreateMissingFolders(const ProgramFolders& folders) {
  QStringList wanted = {JoinPath(folders.documents, QStringLiteral("\\AFFiles")),
                        JoinPath(folders.work, kTcFolderFragment)};
  // A portable folder brings its own text folder; an installed copy writes its
  // help copy into the user's data folder, which has none at first.
  if (folders.installed)
    wanted << folders.settings << JoinPath(folders.work, QStringLiteral("\\Text"));
  bool made = true;
  for (const QString& folder : wanted) made = QDir().mkpath(folder) && made;
  return made;
}

QString OwnSettingsPath(const ProgramFolders& folders) {
  return JoinPath(folders.settings, kOwnSettingsFragment);
}
