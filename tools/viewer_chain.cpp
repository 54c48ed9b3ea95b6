/*
 * Supplies the text viewers to try, in order, for the running platform, and the notice shown
 * before any of them is tried; both are built fresh on each call.
 */
#include "tools/viewer_chain.h"

QStringList TextViewerChain() {
#ifdef Q_OS_WIN
  // On Windows the fixed full paths are tried before the bare names, so a viewer found through the
  // search path is tried only when those locations fail.
  return {QStringLiteral("C:\\Progra~1\\Access~1\\notepad.EXE"),
          QStringLiteral("C:\\Windows\\WORDPAD.EXE"), QStringLiteral("notepad"),
          QStringLiteral("c:\\Windows\\notepad")};
#else
  // The desktop's own choice first, then the editors most desktops ship.
  return {QStringLiteral("xdg-open"), QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
          QStringLiteral("kate"),     QStringLiteral("mousepad"),          QStringLiteral("xed")};
#endif
}

QString ViewerNotice(const QString& docName) {
  return QStringLiteral("When you are finished viewing the ") + docName +
         QStringLiteral(
             " document, click on the [X] box in the upper right corner to return to "
             "the D/A Dide Zidude.");
}
