/*
 * Builds the live-view window and, on each toggle or finished port edit, applies the controls'
 * choice to the server, writes it to the settings file and redraws. Show derives the enabled
 * controls, the status text, the address and the QR code from choice_ and from whether the server
 * runs, so it has to follow any change to either. Address and QrCode read back what Show last put
 * on screen.
 */
#include "window/live_view_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "display/live_view_qr.h"
#include "display/live_view_server.h"

LiveViewDialog::LiveViewDialog(LiveViewServer& server, QString settingsPath, QWidget* parent)
    : QDialog(parent), server_(server), settingsPath_(std::move(settingsPath)) {
  setObjectName(QStringLiteral("frmLiveView"));
  setWindowTitle(QStringLiteral("Live View in Browser"));
  // The kept choice goes through LiveViewChoiceShown with the server before any control is set, so
  // the controls start from that result rather than from the file alone.
  choice_ = LiveViewChoiceShown(ReadLiveViewChoice(settingsPath_), server_);
  BuildControls();
  Show();
}

void LiveViewDialog::BuildControls() {
  on_ = new QCheckBox(QStringLiteral("Show the gauge and the chart in a browser"), this);
  on_->setObjectName(QStringLiteral("liveViewOn"));
  thisComputer_ = new QRadioButton(QStringLiteral("On this computer only"), this);
  thisComputer_->setObjectName(QStringLiteral("thisComputer"));
  network_ = new QRadioButton(QStringLiteral("On the network (a phone, another screen)"), this);
  network_->setObjectName(QStringLiteral("network"));
  port_ = new QSpinBox(this);
  port_->setObjectName(QStringLiteral("port"));
  port_->setRange(1, 65535);
  keepAddress_ =
      new QCheckBox(QStringLiteral("Keep the same address from one start to the next"), this);
  keepAddress_->setObjectName(QStringLiteral("keepAddress"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  address_ = new QLineEdit(this);
  address_->setObjectName(QStringLiteral("address"));
  address_->setReadOnly(true);
  qrCode_ = new QLabel(this);
  qrCode_->setObjectName(QStringLiteral("qrCode"));
  qrCode_->setAlignment(Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Port:"), port_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(on_);
  layout->addWidget(thisComputer_);
  layout->addWidget(network_);
  layout->addLayout(form);
  layout->addWidget(keepAddress_);
  layout->addWidget(status_);
  layout->addWidget(address_);
  layout->addWidget(qrCode_);
  layout->addWidget(buttons);

  // The controls take their values before the connections below exist, so these setters do not set
  // off Apply.
  on_->setChecked(choice_.on);
  (choice_.network ? network_ : thisComputer_)->setChecked(true);
  port_->setValue(choice_.port);
  keepAddress_->setChecked(choice_.keepAddress);

  connect(on_, &QCheckBox::toggled, this, &LiveViewDialog::Apply);
  // Only network_ is watched: the two radio buttons share a parent and exclude each other, so
  // checking thisComputer_ also toggles network_.
  connect(network_, &QRadioButton::toggled, this, &LiveViewDialog::Apply);
  connect(keepAddress_, &QCheckBox::toggled, this, &LiveViewDialog::Apply);
  // Not at every digit typed: each would start the server again.
  connect(port_, &QSpinBox::editingFinished, this, &LiveViewDialog::Apply);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void LiveViewDialog::Apply() {
  LiveViewChoice wanted = choice_;
  wanted.on = on_->isChecked();
  wanted.network = network_->isChecked();
  // The spin box range of 1 to 65535 keeps the value within quint16.
  wanted.port = static_cast<quint16>(port_->value());
  wanted.keepAddress = keepAddress_->isChecked();
  // An unchanged choice is skipped unless the live view is wanted on while the server is not
  // running. In that case, finishing the port edit again applies the same choice once more.
  if (wanted == choice_ && (!wanted.on || server_.IsRunning())) return;
  choice_ = wanted;
  ApplyLiveViewChoice(server_, choice_);
  // A successful write clears any earlier note, so a failure note stays only until the next choice
  // is kept.
  keepFailure_ = WriteLiveViewChoice(settingsPath_, choice_)
                     ? QString()
                     : QStringLiteral("  (The choice could not be kept in %1.)").arg(settingsPath_);
  Show();
}

void LiveViewDialog::Show() {
  const bool running = server_.IsRunning();
  thisComputer_->setEnabled(choice_.on);
  network_->setEnabled(choice_.on);
  port_->setEnabled(choice_.on);
  // Keeping the address is offered only for the network choice.
  keepAddress_->setEnabled(choice_.on && choice_.network);
  status_->setText(LiveViewStatusText(server_, choice_) + keepFailure_);
  address_->setText(running ? server_.Url() : QString());
  address_->setVisible(running);
  // When LiveViewQrCode returns a null image, the label is hidden just as it is when the server is
  // stopped.
  const QImage code = running ? LiveViewQrCode(server_.Url()) : QImage();
  qrCode_->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
  qrCode_->setVisible(!code.isNull());
  // Hiding or showing the address and the code changes the window's height.
  adjustSize();
}

QString LiveViewDialog::Address() const { return address_->text(); }

// The empty pixmap that Show sets while the server is stopped converts to a null image.
QImage LiveViewDialog::QrCode() const { return qrCode_->pixmap().toImage(); }
