/*
 * Joins the rows as Latin-1 text, each closed by CR LF.
 */
#include "files/export_file.h"

QByteArray ExportFileBytes(const QStringList& rows) {
  QByteArray bytes;
  for (const QString& row : rows) {
    bytes += row.toLatin1();
    bytes += "\r\n";
  }
  return bytes;
}
