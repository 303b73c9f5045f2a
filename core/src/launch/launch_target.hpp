// What a path given on the command line (or handed over by a second launch) asks the main window
// to do: show a folder in the explorer, or open a file. Whether the file is a readable WAV is
// left to the document's own open, which reports a failure on the error line.
#pragma once

#include <string>

#include "veloran/command.hpp"

namespace veloran {

// {"kind": "directory", "tree": AudioNode} for a folder (links followed), else
// {"kind": "file", "file": AudioNode}, a missing path included. Walks the folder: call it off
// the main thread.
Json launch_target(const std::string& raw_path);

}  // namespace veloran
