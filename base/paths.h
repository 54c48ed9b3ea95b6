#pragma once
// The program keeps the path fragments of its files as it always has ("\AFFiles",
// "\Text\", "\TCFiles\TempRAW.txt", "\AFConfig.qmr", "\Export.txt") and turns
// them into real paths here, with the platform's separator.

#include <QChar>
#include <QString>

// '/' on Linux, '\' on Windows.
QChar PathSeparator();

// `folder` followed by `fragment`, every backslash of the fragment written as
// the platform's separator: JoinPath("/opt/af", "\\AFFiles") == "/opt/af/AFFiles".
QString JoinPath(const QString& folder, const QString& fragment);

// The part of `path` behind its last separator (the whole text when it has none).
QString NameAfterLastSeparator(const QString& path);
// The part of `path` before its last separator (empty when it has none).
QString FolderBeforeLastSeparator(const QString& path);

// Places and sizes are designed in twips; 15 twips are one pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
int TwipsToPixels(double twips);
double PixelsToTwips(double pixels);
