// Path arithmetic on raw byte paths and the text forms sent to the interface: last component,
// parent, stem and extension, lossy UTF-8, Unicode lower case, white-space trimming and the
// short form of a name quoted in an error text.
// Nothing here touches the file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veloran {

// The path as text, each invalid UTF-8 byte replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Longest name, in bytes, that an error text quotes whole.
inline constexpr std::size_t kMaxQuotedNameBytes = 200;

// A name (path, label, command, address) as an error text quotes it: lossy UTF-8, cut at a
// character boundary after kMaxQuotedNameBytes bytes and ended with "…" when cut, so a page
// or a file system cannot make an error text as large as the name it sent.
std::string name_for_message(std::string_view name);

// Full Unicode lower case of UTF-8 text (ASCII-only text takes a fast path).
std::string unicode_lower(std::string_view text);

// Trims Unicode white space at both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// ASCII letters folded to lower case; every other byte unchanged.
std::string ascii_lower(std::string_view bytes);
bool equals_ascii_case_blind(std::string_view a, std::string_view b);

// The last component of a path: trailing slashes and "." components are ignored, and a path
// whose last component is ".." (or that has none, like "/") has no file name.
std::optional<std::string_view> file_name(std::string_view path);

// The last component, or the whole path when it has none.
std::string_view display_name(std::string_view path);

// The path without its last component: "" for a bare relative name, none for "/" or "".
std::optional<std::string_view> parent_path(std::string_view path);

// The file name without its last extension. A name whose only dot is its first character,
// or that has no dot, is its own stem.
std::optional<std::string_view> file_stem(std::string_view path);

// The text after the last dot of the file name; none when the name has no dot or its only
// dot is its first character ("a." has the empty extension).
std::optional<std::string_view> file_extension(std::string_view path);

// True when the last extension equals `extension` (given in lower case) with ASCII letters
// folded: "wav", "WAV" and "Wav" all pass.
bool has_extension(std::string_view path, std::string_view extension);

// dir joined with name the way a listing names its entries: no doubled slash, and an
// absolute name replaces the folder.
std::string join_path(std::string_view directory, std::string_view name);

}  // namespace veloran
