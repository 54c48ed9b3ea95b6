#pragma once
// The export file: the rows of the reading list, one per line, as a plain
// 8-bit text that any editor opens.
#include <QByteArray>
#include <QString>
#include <QStringList>

// "\Export.txt" in the program's own folder (not the data folder).
inline const QString kExportFileFragment = QStringLiteral("\\Export.txt");
inline const QString kExportFileName = QStringLiteral("Export.txt");

// Every row unchanged, each followed by CR LF; nothing else, so an empty list
// gives an empty file. Latin-1, as all the program's files.
QByteArray ExportFileBytes(const QStringList& rows);
