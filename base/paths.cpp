/*
 * Puts the program's stored path fragments together with the platform's separator, and converts
 * between twips and pixels.
 */
#include "base/paths.h"

#include <cmath>

QChar PathSeparator() {
#ifdef Q_OS_WIN
  return u'\\';
#else
  return u'/';
#endif
}

QString JoinPath(const QString& folder, const QString& fragment) {
  QString tail = fragment;
  tail.replace(u'\\', PathSeparator());
  QString head = folder;
  // Only one separator is kept where the two parts meet: JoinPath("/opt/af/", "\\AFFiles") turns
  // the tail into "/AFFiles", chops the head's '/', and gives "/opt/af/AFFiles".
  if (head.endsWith(PathSeparator()) && tail.startsWith(PathSeparator())) head.chop(1);
  return head + tail;
}

QString NameAfterLastSeparator(const QString& path) {
  // Without a separator lastIndexOf gives -1, so mid(0) returns the whole path.
  return path.mid(path.lastIndexOf(PathSeparator()) + 1);
}

QString FolderBeforeLastSeparator(const QString& path) {
  const int at = path.lastIndexOf(PathSeparator());
  return at < 0 ? QString() : path.left(at);
}

int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
