#pragma once
// Which outside programs show a text document, and what the user is told
// around that. No widgets here, so the chain and the texts can be checked
// without a window.
#include <QString>
#include <QStringList>

// The viewers tried in order; the first that starts shows the document. Each
// gets the document's path as its one argument, never through a shell.
QStringList TextViewerChain();

// Shown before any viewer is tried, so the user knows how to come back.
// An empty name leaves two blanks between "the" and "document", as Help does.
QString ViewerNotice(const QString& docName);

// Shown when no viewer of the chain could be started.
inline const QString kViewerNotFound =
    QStringLiteral("An appropriate viewer was not found on your system.");

// The help text the program ships and the working copy the viewer opens, so
// the user may edit and save the copy without touching the original.
inline const QString kHelpFileName = QStringLiteral("AFHelp.txt");
inline const QString kHelpCopyFileName = QStringLiteral("AFHelpBKP.txt");
