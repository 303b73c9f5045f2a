// Path arithmetic on raw byte paths. The rules mirror how the file system names things:
// trailing slashes and "." components do not change a path's last component.
#include "files/path_text.hpp"

#include <glib.h>

#include <algorithm>

namespace veloran {
namespace {

// Lets unicode_lower skip GLib for pure ASCII text.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only A to Z change. Bytes at or above 0x80 pass untouched, so UTF-8 sequences survive
// ascii_lower unchanged.
char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The Unicode White_Space property.
bool is_white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Drops trailing slashes and "." components, keeping a lone leading "/" or ".".
std::string_view trim_trailing(std::string_view path) {
  // Example: "a/b/./" becomes "a/b/.", then "a/b/", then "a/b". "//" stops at "/", and "/." ends
  // as "/". "x/.." is left alone, since it ends with "..", not "/.".
  while (path.size() > 1) {
    if (path.back() == '/') {
      path.remove_suffix(1);
    } else if (path.ends_with("/.")) {
      // Removes only the dot; the next pass removes the slash.
      path.remove_suffix(1);
    } else {
      break;
    }
  }
  return path;
}

// The input must be valid UTF-8; unicode_lower passes only repaired pieces that contain no NUL.
std::string lower_valid_utf8(std::string_view text) {
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  // Valid input is returned as an unchanged copy.
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    return std::string(bytes);
  }
  // GLib counts a NUL byte as invalid, yet it is a valid character of text content, so each
  // NUL-separated piece is repaired on its own and the NULs are kept.
  std::string result;
  result.reserve(bytes.size() + 8);
  while (true) {
    // Example: bytes "ab", NUL, 0xFF give "ab", the NUL kept, and then the 0xFF piece repaired on
    // its own.
    const std::size_t nul = bytes.find('\0');
    const std::string_view piece = bytes.substr(0, nul);
    // g_utf8_make_valid replaces each invalid sequence with U+FFFD.
    gchar* valid = g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size()));
    result += valid;
    g_free(valid);
    if (nul == std::string_view::npos) break;
    result += '\0';
    bytes.remove_prefix(nul + 1);
  }
  return result;
}

std::string name_for_message(std::string_view name) {
  // Names within the limit are only repaired. Longer ones are cut and end with an ellipsis.
  if (name.size() <= kMaxQuotedNameBytes) return lossy_utf8(name);
  std::size_t cut = kMaxQuotedNameBytes;
  // Back over UTF-8 continuation bytes so the cut does not split a character.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  // The result can exceed kMaxQuotedNameBytes: the ellipsis adds three bytes, and repair may add
  // more.
  return lossy_utf8(name.substr(0, cut)) + "\u2026";
}

std::string unicode_lower(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  // Invalid bytes are repaired first, because g_utf8_strdown needs valid UTF-8.
  const std::string valid = lossy_utf8(text);
  // g_utf8_strdown stops at a NUL byte, so each NUL-separated piece is lowered on its own.
  std::string result;
  std::string_view rest = valid;
  while (true) {
    const std::size_t nul = rest.find('\0');
    result += lower_valid_utf8(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    result += '\0';
    rest.remove_prefix(nul + 1);
  }
  return result;
}

// Trimming stops at the first invalid or incomplete sequence from either end, so invalid bytes are
// never trimmed.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !is_white_space(c)) {
      break;
    }
    // Advancing with g_utf8_next_char is sound here because the character was just validated.
    text.remove_prefix(static_cast<std::size_t>(g_utf8_next_char(text.data()) - text.data()));
  }
  while (!text.empty()) {
    // Backs up over continuation bytes to the lead byte of the last character. For bytes 61 C2 A0,
    // start goes from 2 to 1, so last is C2 A0 (no-break space) and is removed, leaving "a".
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const std::string_view last = text.substr(start);
    const gunichar c = g_utf8_get_char_validated(last.data(), static_cast<gssize>(last.size()));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !is_white_space(c)) {
      break;
    }
    text.remove_suffix(last.size());
  }
  return text;
}

// Non-ASCII bytes are copied unchanged.
std::string ascii_lower(std::string_view bytes) {
  std::string result(bytes);
  std::transform(result.begin(), result.end(), result.begin(), fold_ascii);
  return result;
}

// Lengths are compared first, so strings of different byte lengths never match.
bool equals_ascii_case_blind(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fold_ascii(x) == fold_ascii(y);
         });
}

// "dir/take.wav/" gives "take.wav", while "dir/..", "/" and "" give no name.
std::optional<std::string_view> file_name(std::string_view path) {
  const std::string_view trimmed = trim_trailing(path);
  const std::size_t slash = trimmed.rfind('/');
  const std::string_view last =
      slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  return last;
}

// Falls back to the whole path, so "/" displays as "/".
std::string_view display_name(std::string_view path) { return file_name(path).value_or(path); }

// "a/b" gives "a", "b" gives an empty parent rather than none, "/b" gives "/", and "a//b" gives
// "a". "/" and "" have no parent.
std::optional<std::string_view> parent_path(std::string_view path) {
  const std::string_view trimmed = trim_trailing(path);
  if (trimmed.empty() || trimmed == "/") return std::nullopt;
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) return trimmed.substr(0, 0);
  if (slash == 0) return trimmed.substr(0, 1);
  return trim_trailing(trimmed.substr(0, slash));
}

// The stem is cut at the last dot: "take.tar.gz" gives "take.tar". A leading-dot name such as
// ".wav" is its own stem.
std::optional<std::string_view> file_stem(std::string_view path) {
  const std::optional<std::string_view> name = file_name(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name->substr(0, dot);
}

// Only the part after the last dot counts: "take.tar.gz" gives "gz", ".wav" has none, and "take."
// gives an empty extension.
std::optional<std::string_view> file_extension(std::string_view path) {
  const std::optional<std::string_view> name = file_name(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

// The match is ASCII case-blind: "TAKE.WAV" matches "wav".
bool has_extension(std::string_view path, std::string_view extension) {
  const std::optional<std::string_view> actual = file_extension(path);
  return actual && equals_ascii_case_blind(*actual, extension);
}

// An empty directory or an absolute name returns the name alone. Both "a" with "b" and "a/" with
// "b" give "a/b".
std::string join_path(std::string_view directory, std::string_view name) {
  if (directory.empty() || name.starts_with('/')) return std::string(name);
  std::string joined(directory);
  if (!joined.ends_with('/')) joined += '/';
  joined += name;
  return joined;
}

}  // namespace veloran
