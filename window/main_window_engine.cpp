// Engine data beside the readings: the choice of the OBD-II adapter's port
// (kept in the program's own settings file, never in the format's), the
// panel that shows rpm, load and throttle, and the engine data file that is
// saved, opened and replotted with its data file.
#include <QApplication>

#include "acquisition/port_identity.h"
#include "acquisition/recorder.h"
#include "base/engine_file.h"
#include "base/program_folders.h"
#include "base/prompts.h"
#include "display/engine_panel.h"
#include "files/engine_beside.h"
#include "window/main_window.h"

void MainWindow::LoadEngineChoice() {
  recorder_->SetEngineSource(ReadEngineSource(OwnSettingsPath(sv.folders)));
}

void MainWindow::mnuComPortEngine_Click() {
  // The scan opens every port, the adapter's among them; stop the recording
  // first, as the logger's port choice does.
  if (recorder_->StopFlag() == 0) Command1_Click(1);

  const PortScan scan = ScanPorts();
  const QString prompt =
      QStringLiteral(
          "Select the Com Port Number of the OBD-II adapter for engine data, a number "
          "from 1-16, or None for no engine data.") +
      QStringLiteral("\r\r") +
      QStringLiteral("Available Com Ports on this computer appear to be:") +
      QStringLiteral("\r\r") + QStringLiteral("   ") + scan.available;
  for (;;) {
    const QString answer =
        sv.prompts->InputBox(prompt, QStringLiteral("Com Port for Engine Data (OBD-II)"),
                             EngineSourceText(recorder_->CurrentEngineSource()));
    if (answer.isEmpty()) return;
    const std::optional<EngineSource> chosen = ParseEngineSource(answer);
    if (!chosen) {
      sv.prompts->Message(QStringLiteral(
          "You must enter a number between 1 and 16, or None.  Try again or click cancel."));
      continue;
    }
    recorder_->SetEngineSource(*chosen);
    if (!WriteEngineSource(OwnSettingsPath(sv.folders), *chosen))
      sv.prompts->Message(
          QStringLiteral("The choice could not be kept in %1; it holds until the program ends.")
              .arg(OwnSettingsPath(sv.folders)),
          PromptButtons::Ok, PromptIcon::Warning);
    sv.prompts->Message(QStringLiteral("Com Port for Engine Data now set to ") +
                        EngineSourceText(*chosen) + QStringLiteral(" ."));
    for (const PortIdentity& port : scan.identities)
      if (port.number == chosen->portNumber && port.opens) OfferAdapterBinding(port);
    return;
  }
}

bool MainWindow::SaveEngineWithDataFile() {
  const FileResult written = SaveEngineBeside(st.dataFilePath, EngineBytesOfLog(List1->Log()));
  if (written.ok()) return true;
  sv.prompts->Message(EngineNotSavedText(st.dataFilePath, written), PromptButtons::Ok,
                      PromptIcon::Warning);
  return false;
}

void MainWindow::ShowEngineOfRow(qsizetype row) { enginePanel_->Show(List1->Log().Engine(row)); }

void MainWindow::ApplyEngineAfterReplot(const QByteArray& companion) {
  ApplyEngineToLog(List1->Log(), companion);
  ShowEngineOfRow(List1->Log().Count() - 1);
}
