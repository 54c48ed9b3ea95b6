// The logger's port: opening it for a recording, the choice of its number, and
// the frame reader that takes one reading from it (both the recorder's).
#include <QApplication>
#include <QLabel>

#include "acquisition/port_identity.h"
#include "acquisition/port_names.h"
#include "acquisition/recorder.h"
#include "acquisition/serial_port.h"
#include "base/event_loop.h"
#include "base/numeric.h"
#include "base/prompts.h"
#include "window/main_window.h"

namespace {

bool PortNumberInRange(qint16 number) { return number >= kFirstPort && number <= kLastPort; }

// A number written the way the prompts have always shown it: a blank where a
// plus sign would stand.
QString NumberWithSignSpace(int number) {
  return number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number);
}

}  // namespace

bool MainWindow::StartComm() { return recorder_->StartComm(); }

void MainWindow::ReadComm() { recorder_->ReadComm(); }

MainWindow::PortScan MainWindow::ScanPorts() {
  sv.prompts->Message(QStringLiteral(
      "Click OK and the program will check to see what com ports seem to be available.  This may "
      "take 20-60 seconds."));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LetEventsRun();

  const QString settings = LineSettingsFor(st.loggerModel);
  const QString byIdFolder = SerialByIdFolder();
  QString available;
  // What each number is, so the user can tell the logger's adapter from the
  // others; the numbers alone stay the first line, as the user types them.
  QList<PortIdentity> identities;
  for (int number = kFirstPort; number <= kLastPort; ++number) {
    sv.port->Close();
    const bool opened = sv.port->Open(number, settings);
    const bool denied = !opened && sv.port->AccessDenied();
    if (opened || denied)
      identities << IdentifyPort(number, sv.port->DeviceName(), opened, denied, byIdFolder);
    LetEventsRun();
    if (opened) available += NumberWithSignSpace(number) + QStringLiteral(",");
  }
  // Only the next Start opens the chosen port; keep none of the tried ones busy.
  sv.port->Close();

  if (!available.isEmpty()) {
    if (available.endsWith(u',')) available.chop(1);
  } else {
    available = QStringLiteral("No Com Ports appear to be available");
  }
  // A first start on a desktop whose user is not yet in the serial group
  // looks exactly like a computer without ports; the list says which it is.
  const QString details = PortIdentityList(identities);
  if (!details.isEmpty()) available += QStringLiteral("\r\r") + details;
  QApplication::restoreOverrideCursor();
  return {available, identities};
}

void MainWindow::mnuComPort1_Click() {
  // The scan closes and reopens the port a recording reads from; stop the
  // recording first, as the Stop button would.
  if (recorder_->StopFlag() == 0) Command1_Click(1);

  const PortScan scan = ScanPorts();
  const QString& available = scan.available;
  const QList<PortIdentity>& identities = scan.identities;
  const QString prompt = QStringLiteral("Select Com Port Number, a number from 1-16.") +
                         QStringLiteral("\r\r") +
                         QStringLiteral("Available Com Ports on this computer appear to be:") +
                         QStringLiteral("\r\r") + QStringLiteral("   ") + available;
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
    for (const PortIdentity& port : identities)
      if (port.number == st.comPorts[0] && port.opens) OfferAdapterBinding(port);
    return;
  }
}

void MainWindow::OfferAdapterBinding(const PortIdentity& port) {
  // Only an adapter the system names for good can be kept; a bare /dev name
  // may belong to another adapter after the next replug.
  if (port.byIdPath.isEmpty() || PortBoundTo(sv.folders.work, port.number, port.byIdPath)) return;
  if (sv.prompts->Message(BindQuestion(port), PromptButtons::YesNo, PromptIcon::Question) !=
      PromptAnswer::Yes)
    return;
  QString error;
  if (!BindPortToAdapter(sv.folders.work, port.number, port.byIdPath, &error))
    sv.prompts->Message(QStringLiteral("Com Port %1 could not be bound to the adapter: %2")
                            .arg(port.number)
                            .arg(error),
                        PromptButtons::Ok, PromptIcon::Warning);
}

void MainWindow::SwitchLoggerModel(qint16 loggerModel) {
  if (loggerModel == kLoggerRQM9)
    mnuRQM9_Click();
  else
    mnuRQG7_Click();
  if (recorder_->StopFlag() == 0) Command1_Click(1);
  Command1_Click(0);
}
