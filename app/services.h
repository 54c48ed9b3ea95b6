#pragma once
// What the main window needs from the outside world. main() hands in the real
// ones; tests hand in scripted fakes and a temporary program folder.
#include <QString>

class Prompts;
class Clock;
class Launcher;
class SerialPort;

struct Services {
  Prompts* prompts = nullptr;
  Clock* clock = nullptr;
  Launcher* launcher = nullptr;
  SerialPort* port = nullptr;
  // The folder of the program: settings file, AFFiles, TCFiles, Text, Export.txt.
  QString programFolder;
};
