#pragma once
// Reading back what a recording left in the list and the log.
#include <QStringList>

#include "display/reading_list.h"

// The rows of the reading list, in order.
inline QStringList Rows(const ReadingList* list) { return list->Rows(); }

// Lines of a text whose every line ends with `end`; the text must end with it too.
inline QStringList LinesEndedBy(const QString& text, const QString& end) {
  if (text.isEmpty()) return {};
  if (!text.endsWith(end)) return {QStringLiteral("<text does not end with its line break>")};
  QStringList lines = text.split(end);
  lines.removeLast();
  return lines;
}
