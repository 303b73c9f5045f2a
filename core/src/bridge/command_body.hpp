// Decoding of a command call's body as a page sends it over the internal origin: plain JSON,
// or a JSON text prefixed by its length and followed by the raw bytes of one argument.
// Pure and bounded by the body's size; the transport that reads the body is elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

// `raw_key` is null for a plain JSON body; otherwise the body is a little-endian u32 JSON
// length, the JSON text and the raw bytes that become the argument `raw_key`.
Result<CommandArgs> parse_command_body(const std::string& command, const char* raw_key,
                                       const std::uint8_t* data, std::size_t size);

}  // namespace veloran
