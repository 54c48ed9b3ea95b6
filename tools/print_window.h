#pragma once
// Printing pictures of the program's windows: the capture, the printer that
// Print and Printer Setup share, and a PDF file in place of a printer on a
// machine that has none.

#include <QString>
#include <functional>

class QImage;
class QPrinter;
class QWidget;
struct Services;

// A picture of the whole window `form`. Under X11 the pixels are read from the
// screen over the window's frame rectangle, so the title bar and frame come
// with it (and whatever covers the window at that moment); where the screen
// cannot be read, the window's own contents.
QImage GrabFormImage(QWidget* form);

// Prints `picture` as the one page of a document on `printer`: landscape when
// the picture is wider than tall, stretched from the printable area's origin
// as far as its proportions allow, so it touches the right or the bottom edge.
// The document ends (goes to the printer) before this returns. False when the
// printer could not start a document.
bool PrintImageFitted(QPrinter& printer, const QImage& picture);

// Prints `picture` at the size it has on the screen (`screenDotsPerInch`), at
// the printable area's origin, as the one page of a document: how a dialog
// prints itself.
bool PrintFormImage(QPrinter& printer, const QImage& picture, double screenDotsPerInch);

// The printer of `owner`'s prints, living as long as `owner` does. The choices
// made in the set-up dialog stay with it for the prints that follow.
QPrinter& ProgramPrinter(QWidget& owner);

// True when there is no printer to send a page to, only a PDF file.
bool NoPrinterInstalled(const QPrinter& printer);

// Runs `print` with `owner`'s printer (ProgramPrinter). With no printer
// installed it first asks, through the save dialog of `services`' prompts,
// for a PDF file in the documents folder to print into; Cancel prints nothing.
// A PDF that cannot be written is reported; a printer's own failure is not,
// as Print has never reported one.
void PrintOrSavePdf(QWidget& owner, const Services& services,
                    const std::function<bool(QPrinter&)>& print);
