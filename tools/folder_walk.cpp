/*
 * Implements the file seek search. QDirFolderSource lists a real folder's subfolders and matching
 * files, and FolderWalk recurses through any FolderSource, appending each match's full path to a
 * list that lasts across walks. BeginWalk must come before SearchFolderTree, which otherwise
 * returns true at once. Two callbacks let the window update its labels and run events in the
 * middle of a walk. On Unix the source records the device number of the start volume and drops
 * subfolders that lie on another device.
 */
#include "tools/folder_walk.h"

#include <QDir>
#include <QRegularExpression>

#include "base/paths.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The device number of the file system that holds `path`, read with stat; nothing when stat fails,
// as for a missing path or no permission.
std::optional<quint64> DeviceOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return static_cast<quint64>(info.st_dev);
}
#endif

// Joins a name onto its folder with exactly one separator, by the same rule the list entries use.
QString ChildFolder(const QString& folder, const QString& name) {
  return EntryPrefix(folder) + name;
}

}  // namespace

// If stat of the root fails, hasVolumeDevice_ stays false and Subfolders returns every subfolder
// unfiltered.
QDirFolderSource::QDirFolderSource(const QString& volumeRoot) {
#ifdef Q_OS_UNIX
  if (const auto device = DeviceOf(volumeRoot)) {
    hasVolumeDevice_ = true;
    volumeDevice_ = *device;
  }
#else
  Q_UNUSED(volumeRoot);
#endif
}

std::optional<QStringList> QDirFolderSource::Subfolders(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists() || !dir.isReadable()) return std::nullopt;
  // Hidden and system folders are included, symbolic links are left out, and names are sorted
  // without regard to case.
  const QStringList names = dir.entryList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
      QDir::Name | QDir::IgnoreCase);
  if (!hasVolumeDevice_) return names;
  QStringList sameVolume;
  sameVolume.reserve(names.size());
#ifdef Q_OS_UNIX
  for (const QString& name : names) {
    // A subfolder whose stat fails is dropped, just like one on another device.
    const auto device = DeviceOf(ChildFolder(folder, name));
    if (device && *device == volumeDevice_) sameVolume.append(name);
  }
#endif
  return sameVolume;
}

std::optional<QStringList> QDirFolderSource::MatchingFiles(const QString& folder,
                                                           const QString& pattern) {
  QDir dir(folder);
  if (!dir.exists() || !dir.isReadable()) return std::nullopt;
  QStringList matches;
  // Lists every file, hidden ones included, then keeps those that pass the same wildcard test the
  // header describes.
  const QStringList names =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names)
    if (NameMatchesPattern(name, pattern)) matches.append(name);
  return matches;
}

bool NameMatchesPattern(const QString& name, const QString& pattern) {
  // A walk compares one pattern against every file of a volume: keep the last
  // compiled expression.
  thread_local QString lastPattern;
  thread_local QRegularExpression expression;
  if (pattern != lastPattern || !expression.isValid()) {
    lastPattern = pattern;
    // The wildcard is anchored to the whole name: "*.exe" matches "a.EXE" but not "a.exe.bak".
    expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
  }
  return expression.match(name).hasMatch();
}

QString EntryPrefix(const QString& folder) {
  // Either separator counts as an ending, so "C:\" and "/" get no second one.
  if (folder.endsWith(PathSeparator()) || folder.endsWith(u'/')) return folder;
  return folder + PathSeparator();
}

QString OccurrencesText(int count, const QString& pattern) {
  return QStringLiteral(" %1 Occurances Found of ").arg(count) + pattern;
}

QString FoldersSearchedText(int foldersSearched) {
  return QStringLiteral(" %1").arg(foldersSearched);
}

bool HoldsChosenPath(const QString& text) {
#ifdef Q_OS_WIN
  // On Windows a drive and backslash anywhere in the text count; elsewhere the text must start
  // with a slash.
  return text.contains(QStringLiteral(":\\"));
#else
  return text.startsWith(u'/');
#endif
}

void FolderWalk::BeginWalk(FolderSource& source, const QString& pattern) {
  source_ = &source;
  pattern_ = pattern;
  matchesThisWalk_ = 0;
  listFull_ = false;
}

// A null source means BeginWalk never ran, and this is reported as abandon. depth_ counts nested
// calls, so only the outermost return clears searching_.
bool FolderWalk::SearchFolderTree(const QString& StartFolder, const QString& ReturnFolder) {
  if (!source_) return true;
  ++depth_;
  const bool abandon = WalkOneLevel(StartFolder, ReturnFolder);
  if (--depth_ == 0) searching_ = false;
  return abandon;
}

bool FolderWalk::WalkOneLevel(const QString& StartFolder, const QString& ReturnFolder) {
  // A folder that cannot be read is passed over; the rest of the volume is
  // still worth searching.
  const std::optional<QStringList> subfolders = source_->Subfolders(StartFolder);
  if (!subfolders) return false;
  currentFolder_ = StartFolder;

  // Set again on every level entered, so a Halt made inside folderEntered is seen by the check
  // right after it.
  searching_ = true;
  ++foldersSearched_;
  if (folderEntered) folderEntered(foldersSearched_);
  if (!searching_) return true;

  // Subfolders are walked from the last listed to the first. A true from any child abandons every
  // level above it at once.
  for (qsizetype k = subfolders->size(); k > 0 && searching_; --k) {
    const QString child = ChildFolder(StartFolder, subfolders->at(k - 1));
    currentFolder_ = child;
    if (SearchFolderTree(child, StartFolder)) return true;
  }

  if (const std::optional<QStringList> names = source_->MatchingFiles(StartFolder, pattern_)) {
    const QString prefix = EntryPrefix(StartFolder);
    for (const QString& name : *names) {
      // The cap counts the whole list, earlier walks included: with 10000 entries already listed,
      // the first new match sets listFull_ and abandons.
      if (entries_.size() >= kMaxListEntries) {
        listFull_ = true;
        return true;
      }
      entries_.append(prefix + name);
      ++matchesThisWalk_;
      if (entryAdded) entryAdded(entries_.constLast(), OccurrencesText(matchesThisWalk_, pattern_));
    }
  }

  // After the subtree, currentFolder_ points back at the parent; at the top it stays on
  // StartFolder.
  if (!ReturnFolder.isEmpty()) currentFolder_ = ReturnFolder;
  return false;
}
