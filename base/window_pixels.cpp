/*
 * Sets QT_XCB_NO_MITSHM for this object's life unless it was already set, and removes it
 * afterwards only if it was set here.
 */
#include "base/window_pixels.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
}

PixelsOverSocket::PixelsOverSocket() {
  if (qEnvironmentVariableIsSet(kNoSharedMemory)) return;
  chosen_ = qputenv(kNoSharedMemory, QByteArrayLiteral("1"));
}

PixelsOverSocket::~PixelsOverSocket() {
  if (chosen_) qunsetenv(kNoSharedMemory);
}
