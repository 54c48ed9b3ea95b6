#pragma once
// A folder tree made up by a test, for the file seek walk. Each line says one
// folder: "path|sub1,sub2|file1,file2", or "path|!" for a folder that cannot
// be read. Folders not named at all cannot be read either.
#include <QMap>
#include <QStringList>
#include <functional>

#include "tools/folder_walk.h"

class FakeFolderSource : public FolderSource {
 public:
  struct Folder {
    QStringList subfolders;
    QStringList files;
    bool readable = true;
  };

  explicit FakeFolderSource(const QStringList& lines = {}) {
    for (const QString& line : lines) {
      const QStringList parts = line.split(u'|');
      Folder folder;
      if (parts.value(1) == QStringLiteral("!")) {
        folder.readable = false;
      } else {
        folder.subfolders = parts.value(1).split(u',', Qt::SkipEmptyParts);
        folder.files = parts.value(2).split(u',', Qt::SkipEmptyParts);
      }
      folders.insert(parts.value(0), folder);
    }
  }

  std::optional<QStringList> Subfolders(const QString& folder) override {
    listed.append(folder);
    if (onList) onList(folder);
    const auto it = folders.constFind(folder);
    if (it == folders.cend() || !it->readable) return std::nullopt;
    return it->subfolders;
  }

  std::optional<QStringList> MatchingFiles(const QString& folder, const QString& pattern) override {
    const auto it = folders.constFind(folder);
    if (it == folders.cend() || !it->readable) return std::nullopt;
    QStringList matches;
    for (const QString& name : it->files)
      if (NameMatchesPattern(name, pattern)) matches.append(name);
    return matches;
  }

  QMap<QString, Folder> folders;
  QStringList listed;
  // Runs as each folder is listed: a test acts "while the walk is there".
  std::function<void(const QString& folder)> onList;
};
