// The logger's port: opening it for a recording, the choice of its number, and
// the frame reader that takes one reading from it.
#include <QApplication>
#include <QLabel>

#include "acquisition/frame_reader.h"
#include "acquisition/port_names.h"
#include "acquisition/serial_port.h"
#include "app/event_loop.h"
#include "app/main_window.h"
#include "app/numeric.h"
#include "app/prompts.h"

namespace {
constexpr int kFirstPort = 1;
constexpr int kLastPort = 16;
// Text that piles up without ever making a frame is the wrong logger or the
// wrong speed; past this many characters the user is told, once.
constexpr qsizetype kFormatWarningChars = 5000;

const QString kFormatWarning = QStringLiteral(
    "Data is being received, but not in format expected.  Click on 'Stop' button to stop this "
    "data collection.  Then click on Options, then 'A/F Sensor Type' and be sure you've selected "
    "the proper logger type.");

bool PortNumberInRange(qint16 number) { return number >= kFirstPort && number <= kLastPort; }

// A number written the way the prompts have always shown it: a blank where a
// plus sign would stand.
QString NumberWithSignSpace(int number) {
  return number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number);
}

// Ports exist, but this user may not open any of them (only Linux tells).
// Short lines: the input box shows the prompt unwrapped.
const QString kNoAccessHint = QStringLiteral(
    "Some ports exist but your user may not open them.\rTo use serial ports on Linux your user "
    "must be in the 'dialout' group:\rsudo adduser $USER dialout, then log out and in again.");

// Where the user can do something about a port that will not open or went away.
QString PortHelpText() {
#ifdef Q_OS_WIN
  return QStringLiteral(
      "Check that the logger is connected and that no other program uses the port, or choose "
      "another port under Options, 'Com Port(s)'.");
#else
  return QStringLiteral(
      "Check that the logger is connected and that no other program uses the port, or choose "
      "another port under Options, 'Com Port(s)'.  To use serial ports on Linux your user must "
      "be in the 'dialout' group (sudo adduser $USER dialout, then log out and in again).");
#endif
}
}  // namespace

bool MainWindow::StartComm() {
  sv.port->Close();
  if (!PortNumberInRange(st.comPorts[0])) st.comPorts[0] = kFirstPort;
  if (sv.port->Open(st.comPorts[0], LineSettingsFor(st.loggerModel))) return true;

  // Recording from a port that is not open would log empty readings until the
  // user noticed; say why instead, and leave the loop idle before the box
  // lets a timer tick in.
  st.stopFlag = 1;
  sv.prompts->Message(QStringLiteral("Com Port %1 (%2) could not be opened: %3\r\r%4")
                          .arg(st.comPorts[0])
                          .arg(sv.port->DeviceName(), sv.port->ErrorText(), PortHelpText()),
                      PromptButtons::Ok, PromptIcon::Warning);
  return false;
}

void MainWindow::ReadComm() {
  // The port hands over everything received and not yet read on every call,
  // so there is no input length to set.
  st.receiveBuffer.clear();
  st.currentReading.clear();
  st.frameDelimiter = FrameDelimiterFor(st.loggerModel);
  qint32 polls = 0;
  st.stopFlag = 0;
  bool gaveUp = false;
  bool lineLost = false;
  LetEventsRun();

  for (;;) {
    if (polls > st.pollBudget) {
      st.stopFlag = 1;
      gaveUp = true;
      break;
    }
    LetEventsRun();
    st.receiveBuffer += QString::fromLatin1(sv.port->ReadAvailable());
    const double fuelFactor = st.fuelFactors[qBound<int>(0, st.fuelType, kFuelCount - 1)];
    if (const std::optional<FrameReading> frame =
            ReadingFromBuffer(st.receiveBuffer, st.frameDelimiter, st.loggerModel, fuelFactor)) {
      st.currentReading = frame->reading;
      if (frame->status) {
        Label7->setText(*frame->status);
        LetEventsRun();
      }
      break;
    }
    // A port that is not open cannot deliver a frame: the line went away under
    // it, or it was never opened (or a port scan closed it meanwhile).
    if (!sv.port->IsOpen()) {
      lineLost = sv.port->LineLost();
      break;
    }
    // The one wait of a poll: it sleeps on the port and the event queue until
    // something comes or about 10 ms pass, so a read that waits for the rest
    // of a frame does not spin, and a poll lasts as long as an iteration of
    // the start-up calibration, which keeps the budget at 2 to 4 seconds. The
    // bytes that wake it are taken by the next poll's read straight away.
    WaitForEventsBriefly();
    ++polls;
    if (st.receiveBuffer.size() > kFormatWarningChars && st.formatWarningShown == 0) {
      sv.prompts->Message(kFormatWarning);
      st.formatWarningShown = 1;
      st.receiveBuffer.clear();
    }
  }

  if (lineLost) {
    // Ends the recording like a read that gets no frame: what was recorded stays.
    st.stopFlag = 1;
    sv.prompts->Message(
        QStringLiteral("The connection to the logger on Com Port %1 (%2) was lost: %3\r\r"
                       "The recording has been stopped; the readings recorded so far are kept.  "
                       "Check the logger and its cable, then click Start again.")
            .arg(st.comPorts[0])
            .arg(sv.port->DeviceName(), sv.port->ErrorText()),
        PromptButtons::Ok, PromptIcon::Warning);
  } else if (gaveUp) {
    // Only this read's own give-up: a Stop clicked while it waited also sets
    // stopFlag, and that is no reason to claim the logger went quiet.
    sv.prompts->Message(QStringLiteral("Not receiving data."));
  }
}

void MainWindow::mnuComPort1_Click() {
  // The scan closes and reopens the port a recording reads from; stop the
  // recording first, as the Stop button would.
  if (st.stopFlag == 0) Command1_Click(1);

  sv.prompts->Message(QStringLiteral(
      "Click OK and the program will check to see what com ports seem to be available.  This may "
      "take 20-60 seconds."));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LetEventsRun();

  const QString settings = LineSettingsFor(st.loggerModel);
  QString available;
  bool accessDenied = false;
  for (int number = kFirstPort; number <= kLastPort; ++number) {
    sv.port->Close();
    const bool opened = sv.port->Open(number, settings);
    if (!opened && sv.port->AccessDenied()) accessDenied = true;
    LetEventsRun();
    if (opened) available += NumberWithSignSpace(number) + QStringLiteral(",");
  }
  // Only the next Start opens the chosen port; keep none of the tried ones busy.
  sv.port->Close();

  if (!available.isEmpty()) {
    if (available.endsWith(u',')) available.chop(1);
  } else {
    available = QStringLiteral("No Com Ports appear to be available");
    // A first start on a desktop whose user is not yet in the serial group
    // looks exactly like a computer without ports; say which it is.
    if (accessDenied) available += QStringLiteral("\r\r") + kNoAccessHint;
  }
  const QString prompt = QStringLiteral("Select Com Port Number, a number from 1-16.") +
                         QStringLiteral("\r\r") +
                         QStringLiteral("Available Com Ports on this computer appear to be:") +
                         QStringLiteral("\r\r") + QStringLiteral("   ") + available;
  QApplication::restoreOverrideCursor();
  if (!PortNumberInRange(st.comPorts[0])) st.comPorts[0] = kFirstPort;

  for (;;) {
    const QString answer = sv.prompts->InputBox(prompt, QStringLiteral("Select Com Port Number"),
                                                QString::number(st.comPorts[0]));
    if (answer.isEmpty()) return;
    const double value = NumericValue(answer);
    if (value < kFirstPort || value > kLastPort) {
      sv.prompts->Message(
          QStringLiteral("You must enter a number between 1 and 16.  Try again or click cancel."));
      continue;
    }
    st.comPorts[0] = static_cast<qint16>(RoundHalfEven(value));
    sv.prompts->Message(QStringLiteral("Com Port now set to ") +
                        NumberWithSignSpace(st.comPorts[0]) + QStringLiteral(" ."));
    return;
  }
}
