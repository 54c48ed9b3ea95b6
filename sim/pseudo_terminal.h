#pragma once
// The line a simulated device sits on: a pseudo-terminal whose slave the
// program opens as if it were a serial port, and whose master the simulator
// writes to and reads from. It can link the slave at a path (a program
// folder's ports/comN, a by-id name), and takes the link away with the device.
#include <QString>

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal() { Close(); }

  // A new device in raw mode at `baud` (0: the system's default), its master
  // side non-blocking, linked at `linkPath` unless that is empty. False when
  // something could not be set up; ErrorText() says what, and nothing is left open.
  bool Open(int baud, const QString& linkPath);
  // Hangs the line up (every reader of the slave sees it go away) and removes
  // the link if it still leads to this device. Harmless when closed.
  void Close();
  bool IsOpen() const { return master_ >= 0; }

  int Master() const { return master_; }
  QString SlavePath() const { return slavePath_; }
  QString ErrorText() const { return error_; }

  // Whether a serial port can be set to `baud` (and the simulator can tell it).
  static bool KnowsBaud(int baud);
  // The speed the program last set on the slave, in baud; 0 when it cannot be told.
  int SlaveBaud() const;

 private:
  bool Fail(const QString& why);
  bool MakeLink(const QString& path);
  void RemoveLink();

  int master_ = -1;
  int slave_ = -1;
  QString slavePath_;
  QString linkPath_;
  QString error_;
};
