#include "display/live_view_qr.h"

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZoneModules = 4;

struct QrCodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

QImage LiveViewQrCode(const QString& text, int moduleSize) {
  const QByteArray bytes = text.toUtf8();
  // Version 0 lets the library take the smallest code that holds the text;
  // level M survives a smudged or glaring phone screen without making the
  // code much larger.
  std::unique_ptr<QRcode, QrCodeFree> code(
      QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
  if (!code || moduleSize < 1) return QImage();
  const int modules = code->width;
  const int side = (modules + 2 * kQuietZoneModules) * moduleSize;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < modules; ++y) {
    for (int x = 0; x < modules; ++x) {
      // The lowest bit of each module's byte says dark.
      if ((code->data[y * modules + x] & 1) == 0) continue;
      const int left = (x + kQuietZoneModules) * moduleSize;
      const int top = (y + kQuietZoneModules) * moduleSize;
      for (int dy = 0; dy < moduleSize; ++dy) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + dy));
        for (int dx = 0; dx < moduleSize; ++dx) line[left + dx] = qRgb(0, 0, 0);
      }
    }
  }
  return image;
}
