#pragma once
// The gauge speaks in numbers of the classic 16-colour palette.
#include <QColor>

constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;

// The red-green-blue colour of a palette number 0..15; any other number gives black.
QColor PaletteColor(int number);
