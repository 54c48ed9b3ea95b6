#include "tools/print_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include "base/paths.h"
#include "base/prompts.h"
#include "base/services.h"
#include "tools/print_fit.h"

namespace {

// Owns a window's printer for as long as the window lives.
class PrinterHolder : public QObject {
 public:
  using QObject::QObject;
  QPrinter printer{QPrinter::HighResolution};
};

}  // namespace

QImage GrabFormImage(QWidget* form) {
  if (QGuiApplication::platformName() == QLatin1String("xcb") && form->isVisible()) {
    if (QScreen* screen = form->screen()) {
      // The menu that Print was chosen from has just closed, but nothing has
      // painted the window where it lay yet: the screen would still show the
      // menu. A small read of the screen waits until the server has taken the
      // menu away; the window then paints what the menu uncovered (no input is
      // handled here), and the server, which handles our requests in order,
      // shows that before the real read.
      (void)screen->grabWindow(0, 0, 0, 1, 1);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      form->repaint();
      // Window 0 is the root window: the frame rectangle is in its coordinates.
      const QRect frame = form->frameGeometry();
      const QPixmap shot =
          screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      if (!shot.isNull()) return shot.toImage();
    }
  }
  return form->grab().toImage();
}

bool PrintImageFitted(QPrinter& printer, const QImage& picture) {
  const PrintOrientation orientation = OrientationForPicture(picture.size());
  printer.setPageOrientation(orientation == PrintOrientation::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The painter's origin is the printable area's corner; width() and height()
  // are the printable area in device units.
  const QRectF target = FittedPictureRect(picture.size(), QSizeF(printer.width(), printer.height()),
                                          printer.logicalDpiX(), printer.logicalDpiY());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  return painter.end();
}

bool PrintFormImage(QPrinter& printer, const QImage& picture, double screenDotsPerInch) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double scale = screenDotsPerInch > 0 ? printer.logicalDpiX() / screenDotsPerInch : 1.0;
  const double scaleY = screenDotsPerInch > 0 ? printer.logicalDpiY() / screenDotsPerInch : 1.0;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, picture.width() * scale, picture.height() * scaleY), picture);
  return painter.end();
}

QPrinter& ProgramPrinter(QWidget& owner) {
  for (QObject* child : owner.children())
    if (auto* holder = dynamic_cast<PrinterHolder*>(child)) return holder->printer;
  return (new PrinterHolder(&owner))->printer;
}

bool NoPrinterInstalled(const QPrinter& printer) {
  // Qt falls back to its PDF engine when it finds no printer; without a file
  // name that engine has nowhere to write.
  return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

void PrintOrSavePdf(QWidget& owner, const Services& services,
                    const std::function<bool(QPrinter&)>& print) {
  QPrinter& printer = ProgramPrinter(owner);
  if (!NoPrinterInstalled(printer)) {
    print(printer);
    return;
  }
  FileDialogRequest request;
  request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
  request.fileName = QStringLiteral("AFPrint.pdf");
  request.dialogTitle = QStringLiteral("No Printer - Save the Page as PDF");
  request.flags = kFlagOverwritePrompt;
  request.initDir = services.folders.documents;
  // The busy pointer would sit over the dialog: the normal one while it shows.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const std::optional<QString> path = services.prompts->SaveFileDialog(request);
  QApplication::restoreOverrideCursor();
  if (!path) return;
  printer.setOutputFileName(*path);
  const bool printed = print(printer);
  // The next print asks again rather than overwrite this file unasked.
  printer.setOutputFileName(QString());
  if (!printed)
    services.prompts->Message(QStringLiteral("The page could not be saved as ") + *path +
                              QStringLiteral("."));
}
