// Procedures whose subsystems are still being built. Each moves to its own
// folder's main_window_*.cpp as it lands; this file then disappears.
#include "app/main_window.h"

// display/main_window_settings.cpp, display/main_window_gauge.cpp
void MainWindow::UpdateForm() {}
void MainWindow::SwitchToTC() {}
void MainWindow::RedrawGauge(QWidget*, qint16) {}
void MainWindow::DrawGaugeNeedle(qint16, float) {}
void MainWindow::mnuThickness_Click(qint16) {}
void MainWindow::mnuFuel_Click(qint16) {}
void MainWindow::mnuRQG7_Click() {}
void MainWindow::mnuRQM9_Click() {}

// acquisition/main_window_serial.cpp
bool MainWindow::StartComm() { return false; }
void MainWindow::ReadComm() {}
void MainWindow::mnuComPort1_Click() {}

// acquisition/main_window_recording.cpp, display/main_window_chart.cpp
void MainWindow::Command1_Click(int) {}
void MainWindow::Timer1_Timer() {}
void MainWindow::StartRecording() {}
void MainWindow::StopRecording(int) {}
void MainWindow::RunPass() {}
void MainWindow::UpdateScreen(qint16&, qint16&, double&, QString&, qint16&) {}
void MainWindow::ChartLayout() {}
void MainWindow::FinishSection() {}
void MainWindow::ChangeSection(qint16) {}
void MainWindow::TrimLogAndList() {}
float MainWindow::LiveClock() { return 0; }
void MainWindow::mnuStripChartTime_Click() {}
void MainWindow::mnuDoNotRecordToFile_Click() {}
void MainWindow::mnuRecordToFile_Click() {}

// files/main_window_files.cpp, files/main_window_review.cpp
void MainWindow::LoadSaveAFFile(qint16) {}
void MainWindow::SetCurrentFileName() {}
void MainWindow::SaveAs() {}
void MainWindow::mnuOpen_Click() {}
void MainWindow::mnuSave_Click() {}
void MainWindow::mnuSaveAs_Click() {}
void MainWindow::AnalyzeData() {}
void MainWindow::DrawGraphCursor(float&, float&, int&, qint16&) {}
void MainWindow::List1_Click() {}
void MainWindow::Picture3_MouseDown(int, QPointF) {}
void MainWindow::Picture3_Click(int) {}

// files/main_window_export.cpp, tools/view_document.cpp
void MainWindow::Command3_Click() {}
void MainWindow::mnuExport_Click() {}
void MainWindow::mnuComments_Click() {}
void MainWindow::ViewDocument(const QString&, const QString&) {}
void MainWindow::mnuHelpHelp_Click() {}

// tools/main_window_tools.cpp
void MainWindow::ViewWebSite(const QString&, const QString&) {}
void MainWindow::mnuWeb_Click() {}
void MainWindow::mnuPrint_Click() {}
void MainWindow::mnuPrintSetup_Click() {}
void MainWindow::mnuAbout_Click() {}
