#pragma once
// frmAbout: the program's name and version, the maker's details and product
// notes, and the maker's picture. Not modal; OK or a click on the box's bare
// background closes it, Print prints it and leaves it open.

#include <QDialog>
#include <functional>

class QPrinter;

class QFrame;
class QLabel;
class QPushButton;

// The maker, as the about box and the web command name it.
inline const QString kMakerWebAddress = QStringLiteral("http://www.quenmorr.example");
inline const QString kMakerNameLine = QStringLiteral("Quenmorr Inc.  \u00A9 2002");
inline const QString kMakerPostalAddress =
    QStringLiteral("4180 Quarry Ridge Rd., Elmsworth, OR 97399");
inline const QString kMakerPhoneFax = QStringLiteral("Ph (555) 014-3870   Fax (555) 014-3871");
inline const QString kMakerEmail = QStringLiteral("E-mail: support@quenmorr.example");

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  // Prints a page through the program's printer (or to PDF without one).
  using Printing = std::function<void(const std::function<bool(QPrinter&)>& draw)>;
  // `programKindName` heads the program line; `handBack` runs when the box
  // closes; `print` takes the box's print command.
  AboutDialog(const QString& programKindName, std::function<void()> handBack, Printing print,
              QWidget* parent = nullptr);

  void cmdOK_Click();
  void Command3D1_Click();

  QLabel* Image1 = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* Command3D1 = nullptr;
  QFrame* Panel3D1 = nullptr;
  QFrame* Panel3D2 = nullptr;
  QLabel* Label1[1] = {};
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void done(int result) override;

 private:
  void BuildControls();

  std::function<void()> handBack_;
  Printing print_;
  bool backgroundPressed_ = false;
  bool closed_ = false;
};
