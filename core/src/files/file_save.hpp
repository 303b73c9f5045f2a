// Writing a whole file so that a failure never costs the user the previous version: the
// bytes go to a temporary file beside the target, which replaces the target only once it is
// complete and flushed. Extension rules and dialogs belong to the commands, not here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "veloran/result.hpp"

namespace veloran {

using Done = std::monostate;

// Creates or replaces `raw_path` with `bytes`. An existing target keeps its permission bits
// (and its owner where the process may set it); a symbolic link is written through to the
// file it names. Any failure answers the system error text, removes the temporary file and
// leaves an existing target unchanged.
Result<Done> write_file_safely(const std::string& raw_path, std::span<const std::uint8_t> bytes);

// The path a save really replaces: a symbolic link (or a chain of them) is followed to the
// file it names, so the link survives; a dangling link is replaced like any missing file.
std::string resolve_save_target(const std::string& raw_path);

// Reads a whole file; the system error text on failure.
Result<std::string> read_whole_file(const std::string& raw_path);

}  // namespace veloran
