// The fuel, logger and line-thickness settings applied to the window: menu
// check marks, the hint and fuel captions, the shared scale, and the A/F
// logger mode's set-up of menus, folders and texts.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "acquisition/recorder.h"
#include "base/fuel_settings.h"
#include "base/paths.h"
#include "base/prompts.h"
#include "display/picture_box.h"
#include "window/main_window.h"
#include "window/mixture_table_control.h"

namespace {

// Qt flips a checkable item the moment it is chosen, but the marks must show
// the settings as of the last UpdateForm (a thickness item's mark only moves
// at the next one). So every mark UpdateForm sets is also remembered on the
// item, and a handler that must not move marks puts them back.
constexpr char kMarkProperty[] = "aflogMark";

void SetMark(QAction* item, bool checked) {
  item->setProperty(kMarkProperty, checked);
  item->setChecked(checked);
}

void RestoreMark(QAction* item) { item->setChecked(item->property(kMarkProperty).toBool()); }

}  // namespace

void MainWindow::UpdateForm() {
  st.stopHint = StopHint();
  st.startHint = StartHint();
  Label1[3]->setText(recorder_->StopFlag() != 1 ? st.stopHint : st.startHint);

  QAction* const thicknessItems[3] = {mnuThin, mnuThick, mnuThickest};
  const int thicknessItem = ThicknessItem(st.lineThickness);
  for (int i = 0; i < 3; ++i) SetMark(thicknessItems[i], i == thicknessItem);

  SetMark(mnuRQM9, IsRQM9(st.loggerModel));
  SetMark(mnuRQG7, !IsRQM9(st.loggerModel));

  // Only a damaged data file can bring a fuel code the table does not have;
  // it is taken as gasoline so every later lookup by fuelType stays in the table.
  st.fuelType = KnownFuel(st.fuelType);
  if (mixtureTable_) mixtureTable_->SetFuel(st.fuelType);
  QAction* const fuelItems[kFuelCount] = {mnuGasoline, mnuMethanol, mnuEthanol,
                                          mnuPropane,  mnuCNG,      mnuLambda};
  for (FuelType fuel = 0; fuel < kFuelCount; ++fuel) SetMark(fuelItems[fuel], fuel == st.fuelType);
  const StripChartScale scale = StripChartScaleFor(st.fuelType, st.loggerModel);
  st.scaleMax = scale.scaleMax;
  st.scaleMin = scale.scaleMin;
  st.scaleFactor = scale.scaleFactor;

  FillFuelTable(st.fuelFactors, st.fuelNames);
  Label1[4]->setText(st.fuelNames[st.fuelType]);

  SetMark(mnuRecordToFile, st.recordToFile == 1);
  SetMark(mnuDoNotRecordToFile, st.recordToFile != 1);

  RedrawGauge(this, 0);
}

void MainWindow::SwitchToTC() {
  mnuAFSensorType->menuAction()->setVisible(true);
  mnuFuelType->menuAction()->setVisible(true);

  st.dataFolder = kAFDataFolder;
  st.textFolder = kAFTextFolder;
  st.channelCount = kAFChannelCount;
  st.programKindName = kAFProgramKindName;

  List1->resize(TwipsToPixels(kListWidthTwips), List1->height());
  Label3->setText(kListHeading);
  mnuAbout->setText(QStringLiteral("About ") + st.programKindName);

  Picture5[0]->show();
  Command3->show();
  Picture2->show();

  UpdateForm();
}

void MainWindow::mnuFuel_Click(qint16 fuel) {
  st.fuelType = fuel;
  UpdateForm();
}

void MainWindow::mnuRQG7_Click() {
  st.loggerModel = kLoggerRQG7;
  // The frame reader may warn once more about text that does not fit the model.
  recorder_->AllowFormatWarning();
  sv.prompts->Message(QStringLiteral("Program will now assume a RQ-G7 gauge A/F system."));
  UpdateForm();
  SwitchToTC();
}

void MainWindow::mnuRQM9_Click() {
  st.loggerModel = kLoggerRQM9;
  recorder_->AllowFormatWarning();
  sv.prompts->Message(QStringLiteral("Program will now assume a RQ-9 A/F system."));
  UpdateForm();
  SwitchToTC();
}

void MainWindow::mnuThickness_Click(qint16 thickness) {
  // A new thickness applies to the chart lines drawn from now on; its check
  // mark follows at the next UpdateForm.
  st.lineThickness = thickness;
  for (QAction* item : {mnuThin, mnuThick, mnuThickest}) RestoreMark(item);
}
