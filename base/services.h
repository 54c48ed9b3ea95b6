#pragma once
// What the main window needs from the outside world. main() hands in the real
// ones; tests hand in scripted fakes and a temporary program folder.
#include "base/program_folders.h"

class Prompts;
class Clock;
class Launcher;
class SerialPort;

struct Services {
  Prompts* prompts = nullptr;
  Clock* clock = nullptr;
  Launcher* launcher = nullptr;
  SerialPort* port = nullptr;
  // Where the settings file, AFFiles, TCFiles, Text and Export.txt are.
  ProgramFolders folders;
};
