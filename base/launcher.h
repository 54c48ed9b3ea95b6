#pragma once
// Starting outside programs (text viewers, the browser). No shell is involved:
// every argument reaches the program as it stands, blanks included.
#include <QString>
#include <QStringList>

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `program` with `arguments` without waiting; true when it started.
  virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};
