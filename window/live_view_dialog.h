#pragma once
// Options > Live View in Browser...: turns the live view on or off, on this
// computer only or on the network, on a port, and shows the address to open
// with a QR code of it for a phone. Each change takes effect at once and is
// kept in the program's own settings file; the rules are those of
// files/live_view_choice.h.
#include <QDialog>

#include "files/live_view_choice.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class LiveViewServer;

class LiveViewDialog : public QDialog {
  Q_OBJECT
 public:
  // `settingsPath`: the program's own settings file (OwnSettingsPath).
  LiveViewDialog(LiveViewServer& server, QString settingsPath, QWidget* parent = nullptr);

  // The address shown, empty when the live view is off.
  QString Address() const;
  // The QR code shown; null when the live view is off.
  QImage QrCode() const;

 private:
  void BuildControls();
  // The controls' choice applied to the server, kept, and shown.
  void Apply();
  void Show();

  LiveViewServer& server_;
  QString settingsPath_;
  LiveViewChoice choice_;
  QString keepFailure_;
  QCheckBox* on_ = nullptr;
  QRadioButton* thisComputer_ = nullptr;
  QRadioButton* network_ = nullptr;
  QSpinBox* port_ = nullptr;
  QCheckBox* keepAddress_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLabel* qrCode_ = nullptr;
};
