#pragma once
// The settings file AFConfig.qmr: fifteen lines, one value each, CR LF.
#include <QByteArray>

#include "base/file_io.h"

struct AppState;

// The file's text for the persisted fields of `state`.
QByteArray SettingsFileText(const AppState& state);
// Reads the persisted fields from `bytes`. Lines missing at the end leave
// their fields as they are; a value that is no number or does not fit 16 bits
// reads as 0.
void ReadSettingsText(const QByteArray& bytes, AppState& state);
