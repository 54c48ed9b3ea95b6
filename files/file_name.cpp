/*
 * Turns data file paths into names: the name the title shows, cut behind the data folder or the
 * last separator, and the Save As target with its name capped at kMaxSaveNameLength, plus the two
 * messages that report a capped name.
 */
#include "files/file_name.h"

#include "base/paths.h"

QString CurrentFileNameFor(const QString& currentFilePath, const QString& dataFolderPath) {
  // The folder is matched with its separator, so "AFFiles2" is not taken for
  // "AFFiles", and the name is what follows the match.
  QString folder = dataFolderPath;
  if (!folder.endsWith(PathSeparator())) folder += PathSeparator();
  const qsizetype at = currentFilePath.indexOf(folder, 0, Qt::CaseInsensitive);
  // An empty data folder would become a lone separator and match at the path's first separator, so
  // it falls back to the last separator instead.
  if (!dataFolderPath.isEmpty() && at >= 0) return currentFilePath.mid(at + folder.size());
  return NameAfterLastSeparator(currentFilePath);
}

SaveTarget SaveTargetFor(const QString& chosenPath) {
  SaveTarget target;
  const qsizetype cut = chosenPath.lastIndexOf(PathSeparator());
  const QString folder = cut < 0 ? QString() : chosenPath.left(cut);
  // With no separator, cut is -1, so the name is the whole path and so is the target path.
  target.name = chosenPath.mid(cut + 1);
  // A name of 45 characters keeps only its first 40, so an extension lying past the 40th character
  // is lost.
  if (target.name.size() > kMaxSaveNameLength) {
    target.name.truncate(kMaxSaveNameLength);
    target.shortened = true;
  }
  target.path = cut < 0 ? target.name : folder + PathSeparator() + target.name;
  return target;
}

QString ShortenedNameMessage(const QString& shortenedName) {
  return QStringLiteral("File Name shortened to first 40 characters:") + QStringLiteral("\r\r") +
         QStringLiteral("    ") + shortenedName;
}

QString ReplaceShortenedMessage(const QString& shortenedName) {
  return QStringLiteral("A file named ") + shortenedName +
         QStringLiteral(" already exists.  Do you want to replace it?");
}
