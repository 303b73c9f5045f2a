// Decoding of a command call's arguments as a page sends them: over the internal origin plain
// JSON, or a JSON text prefixed by its length and followed by the raw bytes of one argument; over
// the fast path the JSON text and the raw bytes apart. Pure; the transports are elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

// `raw_key` is null for a plain JSON body; otherwise the body is a little-endian u32 JSON
// length, the JSON text and the raw bytes that become the argument `raw_key`.
Result<CommandArgs> parse_command_body(const std::string& command, const char* raw_key,
                                       const std::uint8_t* data, std::size_t size);

// The same for a JSON text whose raw argument came apart from it (`raw_key` null when none).
Result<CommandArgs> parse_command_arguments(const std::string& command, std::string_view json,
                                            const char* raw_key, Bytes raw);

}  // namespace veloran
