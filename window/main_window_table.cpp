// The mixture table's command and its export; the table itself follows the
// recording through its control object.
#include "base/file_io.h"
#include "base/prompts.h"
#include "files/mixture_table.h"
#include "window/main_window.h"
#include "window/mixture_table_control.h"

namespace {
const QString kTableFilter = QStringLiteral("CSV (*.csv)|*.csv");
}  // namespace

void MainWindow::mnuMixtureTable_Click() { mixtureTable_->Show(); }

void MainWindow::MixtureTableExport_Click() {
  const MixtureTable& table = mixtureTable_->Table();
  // A table without a reading would say the recording was looked at and ran
  // nowhere, when it has no engine values to say anything.
  if (table.CountedReadings() == 0) {
    sv.prompts->Message(QStringLiteral("The mixture table is empty: no reading of this recording "
                                       "has an rpm and a ") +
                            MixtureAxisName(table.Axis()).toLower() +
                            QStringLiteral(" beside it. Nothing was exported."),
                        PromptButtons::Ok, PromptIcon::Information);
    return;
  }
  const std::optional<QString> chosen = AskWhereToSave(QStringLiteral("Export Mixture Table"),
                                                       kTableFilter, QStringLiteral(".table.csv"));
  if (!chosen) return;
  // The table may have grown while the dialog was open; it is written as it is now.
  if (const FileResult written = SaveWholeFile(*chosen, MixtureTableCsv(mixtureTable_->Table()));
      !written.ok())
    sv.prompts->Message(QStringLiteral("The mixture table could not be exported to:\n\n") +
                            *chosen + QStringLiteral("\n\n") + written.reason,
                        PromptButtons::Ok, PromptIcon::Warning);
}
