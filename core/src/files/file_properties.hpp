// What the file properties panel shows about a recording: name, folder, times and size,
// read from the file system's metadata. The file's contents are never opened.
#pragma once

#include <string>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

// The FileProperties record of a ".wav" path (links followed). Creation and modification
// times are whole seconds since 1970, null when the file system does not report them or
// they lie before 1970.
Result<Json> get_file_properties(const std::string& raw_path);

}  // namespace veloran
