// The encodings a table file is read and written in: UTF-8, and Windows-1252 for files that are
// not valid UTF-8 (what spreadsheet programs write for Western European locales). Conversion
// only; reading and writing the file belong to the commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "veloran/result.hpp"

namespace veloran {

enum class TextEncoding { kUtf8, kUtf8WithByteOrderMark, kWindows1252 };

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding;
};

// The interface's name of an encoding: "utf-8", "utf-8-bom" or "windows-1252".
std::string_view encoding_name(TextEncoding encoding);
std::optional<TextEncoding> encoding_from_name(std::string_view name);

// Valid UTF-8, or text that starts with the UTF-8 byte-order mark, is UTF-8 (invalid sequences
// replaced); anything else is Windows-1252, each byte one character, so no byte is lost.
DecodedText decode_text_file(std::string_view bytes);

// UTF-8 text as the bytes of `encoding`; a character Windows-1252 cannot represent is an error.
Result<std::string> encode_text_file(std::string_view utf8, TextEncoding encoding);

}  // namespace veloran
