#pragma once
// Where the program keeps its files. Run from a folder of its own (the build
// folder, an unpacked copy) everything sits beside the executable, as it always
// has. Installed into a prefix (a package, `cmake --install`) the executable's
// folder belongs to the system, so the user's files go to the desktop's
// per-user places and the help text is read from the installed share folder.
#include <QString>

// The program's files, as fragments of a path below their folder (JoinPath):
// the settings file in the settings folder, and the raw recording file that
// keeps every line of a recording in the work folder.
inline const QString kSettingsFileFragment = QStringLiteral("\\AFConfig.qmr");
// The program's own settings file, beside the settings file and never inside
// it, whose fifteen lines keep their format: choices that have no line there
// (the engine-data port, the live view) live here, in QSettings' INI format.
inline const QString kOwnSettingsFragment = QStringLiteral("\\AFDataLogger.ini");
inline const QString kTcFolderFragment = QStringLiteral("\\TCFiles");
inline const QString kRawFileFragment = QStringLiteral("\\TCFiles\\TempRAW.txt");
inline const QString kRawFileName = QStringLiteral("TempRAW.txt");

struct ProgramFolders {
  // The settings file "\AFConfig.qmr" lies here.
  QString settings;
  // The data folder ("\AFFiles") lies below this: recordings are documents.
  QString documents;
  // The program's own working files: "\TCFiles\TempRAW.txt", "\Export.txt",
  // the help copy below the text folder, and the "ports\comN" links.
  QString work;
  // The help text is read from the text folder ("\Text\") below this.
  QString text;
  bool installed = false;

  ProgramFolders() = default;
  // Everything in one folder. Not explicit: a test hands the window a bare
  // temporary folder and gets a portable program in it.
  ProgramFolders(const QString& portableFolder);  // NOLINT(google-explicit-constructor)
};

// True when an executable in `executableFolder` is an installed copy: it sits
// in <prefix>/bin beside <prefix>/share/<appName>, without a help text of its
// own in Text/AFHelp.txt. Only the layout tells: whether the folder may be
// written makes no difference (a portable copy may be shared read-only, and
// root can write anywhere).
bool IsInstalledCopy(const QString& executableFolder, const QString& appName);

// The folders of an executable in `executableFolder`, portable or installed.
// Installed, they come from QStandardPaths for the application name already set.
ProgramFolders ProgramFoldersFor(const QString& executableFolder, const QString& appName);

// Makes the folders the program writes into and expects to exist (the data
// folder, the raw-file folder; installed also the settings folder and the
// folder of the help copy). False when one of them could not be made.
bool CreateMissingFolders(const ProgramFolders& folders);

// Where the program's own settings file (AFDataLogger.ini) lies: beside the
// settings file, so in the program folder when portable and in the user's
// configuration folder when installed.
QString OwnSettingsPath(const ProgramFolders& folders);
