#pragma once
// The file seek window's search: a depth-first walk of one volume that lists
// every file whose name matches a pattern. The walk sees the file system only
// through FolderSource, so tests hand it a tree of their own.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the walk needs from the file system: a folder's subfolders and the
// names of its files that match the pattern, each in listing order. Nothing
// means the folder could not be read.
class FolderSource {
 public:
  virtual ~FolderSource() = default;
  // Names (not paths) of the subfolders of `folder`.
  virtual std::optional<QStringList> Subfolders(const QString& folder) = 0;
  // Names of the files in `folder` for which NameMatchesPattern(name, pattern) holds.
  virtual std::optional<QStringList> MatchingFiles(const QString& folder,
                                                   const QString& pattern) = 0;
};

// The real file system through QDir, listed by name without regard to case as
// the old drive and folder lists showed them. Symbolic links to folders are
// not followed (a link back up the tree would never end), and on Unix the walk
// stays on the volume that holds `volumeRoot`: other volumes mounted below it
// (/proc, /sys, a USB stick under /media) are volumes of their own.
class QDirFolderSource : public FolderSource {
 public:
  explicit QDirFolderSource(const QString& volumeRoot);
  std::optional<QStringList> Subfolders(const QString& folder) override;
  std::optional<QStringList> MatchingFiles(const QString& folder, const QString& pattern) override;

 private:
  bool hasVolumeDevice_ = false;
  quint64 volumeDevice_ = 0;
};

// True when `name` matches the wildcard `pattern` ("*", "?"), letters compared
// without regard to case: "IEXPLORE.EXE" matches "Iexplore.exe".
bool NameMatchesPattern(const QString& name, const QString& pattern);

// The text a list entry starts with for a file in `folder`: the folder and one
// separator. A volume root already ends with one ("/", "C:\") and gets no second.
QString EntryPrefix(const QString& folder);

// The match count as Label1 shows it: " 3 Occurances Found of Iexplore.exe".
QString OccurrencesText(int count, const QString& pattern);

// Label5's folder count: the number with a leading blank.
QString FoldersSearchedText(int foldersSearched);

// True when the seek window handed back a path rather than a bare name or
// nothing: an absolute path ("C:\..." on Windows, "/..." elsewhere).
bool HoldsChosenPath(const QString& text);

// The list shows at most this many entries; more and the walk stops.
constexpr int kMaxListEntries = 10000;

// The state of one opening of the seek window and its walks. The list and the
// folder count go on across walks; the match count starts again with each.
class FolderWalk {
 public:
  // Called once for every folder entered, after the count has gone up: the
  // window shows the count and lets its events run here, which is where a
  // Halt can act.
  std::function<void(int foldersSearched)> folderEntered;
  // Called for every entry added to the list, with the new match-count text.
  std::function<void(const QString& entry, const QString& countText)> entryAdded;

  // Gets a new walk ready: the file system of the volume to walk, the pattern
  // to look for, and a match count of 0. `source` must outlive the walk.
  void BeginWalk(FolderSource& source, const QString& pattern);
  // Walks `StartFolder` and everything below it, depth-first: the subfolders
  // from the last listed to the first, then the folder's own matches, so a
  // folder's matches come after everything below it. `ReturnFolder` is the
  // folder to go back to afterwards (empty at the top). True means abandon:
  // halted, or the list is full.
  bool SearchFolderTree(const QString& StartFolder, const QString& ReturnFolder);
  // Once the top level has returned, no walk is running any more: Cancel then
  // closes the window instead of offering to halt a finished search.
  // Halt: every level returns at its next events point.
  void Halt() { searching_ = false; }

  // True while a walk runs and has not been halted.
  bool Searching() const { return searching_; }
  int FoldersSearched() const { return foldersSearched_; }
  int MatchesThisWalk() const { return matchesThisWalk_; }
  // True once an entry was refused because the list held kMaxListEntries.
  bool ListFull() const { return listFull_; }
  const QStringList& Entries() const { return entries_; }
  const QString& CurrentFolder() const { return currentFolder_; }

 private:
  bool WalkOneLevel(const QString& StartFolder, const QString& ReturnFolder);

  FolderSource* source_ = nullptr;
  QString pattern_;
  QString currentFolder_;
  QStringList entries_;
  int foldersSearched_ = 0;
  int matchesThisWalk_ = 0;
  int depth_ = 0;  // levels of SearchFolderTree under way
  bool searching_ = false;
  bool listFull_ = false;
};
