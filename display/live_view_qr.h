#pragma once
// The live view's address as a QR code, for a phone's camera: the address is
// long with its token, and nobody types 32 hexadecimal digits on a phone.
#include <QImage>
#include <QString>

// The code of `text` as a black-on-white image, `moduleSize` pixels a module,
// with the quiet zone of four modules around it that readers need. A null
// image when the text is too long for any code.
QImage LiveViewQrCode(const QString& text, int moduleSize = 6);
