#include "engine/program.h"

#include <csignal>
#include <string>

#include "engine/winmain.h"
#include "platform/end_signals.h"
#include "platform/window.h"
#include "platform/winfile.h"

void PrepareProcess() {
  // The end signals are taken first, so that one coming while the program starts ends it as
  // closing its window does.
  platform::CatchEndSignals();
  // A file-size limit (ulimit -f) must not end the game at its first write: the write fails with
  // EFBIG instead, and a save takes the failed-save path.
  std::signal(SIGXFSZ, SIG_IGN);
  // Nor may a write to a pipe whose reader has gone (the standard error stream read by a launcher
  // or a tee that has ended): it fails with EPIPE like any other failed write, and the game goes on.
  std::signal(SIGPIPE, SIG_IGN);
}

int RunProgram(int argc, char** argv) {
  PrepareProcess();
  // Windows keeps the arguments as one line; quote those with blanks so they stay whole.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (!line.empty()) line += ' ';
    if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
      line += '"' + arg + '"';
    else
      line += arg;
  }
  std::u16string commandLine = FromUtf8(line);
  return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
