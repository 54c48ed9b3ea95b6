#pragma once
// Names of data files: the one the window title shows, and the one Save As
// writes when the user typed a very long name.

#include <QString>

// The name shown for `currentFilePath`: behind the data folder when the file
// lies in it or in one of its subfolders ("sub/name"), else behind the last
// separator. The data folder is matched whatever the case of its letters; the
// characters shown keep their case.
QString CurrentFileNameFor(const QString& currentFilePath, const QString& dataFolderPath);

// Names longer than this are cut to their first 40 characters, the extension
// counting towards them.
constexpr int kMaxSaveNameLength = 40;

struct SaveTarget {
  QString path;  // the file to write
  QString name;  // its name, behind the last separator
  bool shortened = false;
};

// Where Save As writes for the path the dialog returned: the folder before the
// last separator, a separator, and the name cut to 40 characters. No extension
// is added.
SaveTarget SaveTargetFor(const QString& chosenPath);

// "File Name shortened to first 40 characters:" CR CR, four blanks, the name.
QString ShortenedNameMessage(const QString& shortenedName);

// Asked before a shortened name replaces a file the dialog never confirmed.
QString ReplaceShortenedMessage(const QString& shortenedName);
inline const QString kReplaceShortenedTitle = QStringLiteral("Replace File?");
