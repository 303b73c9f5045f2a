// Windows-1252 maps bytes 0x80-0x9F to 27 typographic characters; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are read as the C1 controls of the same value, so that every
// byte sequence decodes and encodes back to itself.
#include "files/text_encoding.hpp"

#include <glib.h>

#include <array>
#include <cstdint>

#include "files/path_text.hpp"

namespace veloran {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows_1252_character(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighBlock[byte - 0x80];
  return byte;
}

std::optional<std::uint8_t> windows_1252_byte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
    if (kHighBlock[i] == character) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t character) {
  std::array<char, 6> buffer{};
  const gint length = g_unichar_to_utf8(static_cast<gunichar>(character), buffer.data());
  out.append(buffer.data(), static_cast<std::size_t>(length));
}

bool is_valid_utf8(std::string_view bytes) {
  // GLib counts a NUL byte as invalid, yet it is a valid character of text content, so each
  // NUL-separated piece is checked on its own.
  std::size_t start = 0;
  while (start <= bytes.size()) {
    const std::size_t nul = bytes.find('\0', start);
    const std::size_t end = nul == std::string_view::npos ? bytes.size() : nul;
    if (!g_utf8_validate(bytes.data() + start, static_cast<gssize>(end - start), nullptr)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8WithByteOrderMark:
      return "utf-8-bom";
    case TextEncoding::kWindows1252:
      return "windows-1252";
    case TextEncoding::kUtf8:
      break;
  }
  return "utf-8";
}

std::optional<TextEncoding> encoding_from_name(std::string_view name) {
  for (TextEncoding encoding :
       {TextEncoding::kUtf8, TextEncoding::kUtf8WithByteOrderMark, TextEncoding::kWindows1252}) {
    if (encoding_name(encoding) == name) return encoding;
  }
  return std::nullopt;
}

DecodedText decode_text_file(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark) || is_valid_utf8(bytes)) {
    return {lossy_utf8(bytes), TextEncoding::kUtf8};
  }
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes)
    append_utf8(text, windows_1252_character(static_cast<std::uint8_t>(byte)));
  return {std::move(text), TextEncoding::kWindows1252};
}

Result<std::string> encode_text_file(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return std::string(utf8);
  if (encoding == TextEncoding::kUtf8WithByteOrderMark) {
    std::string bytes;
    bytes.reserve(kByteOrderMark.size() + utf8.size());
    return bytes.append(kByteOrderMark).append(utf8);
  }
  // One pass over the UTF-8 text. A malformed sequence would be read as U+FFFD, which
  // Windows-1252 cannot represent either.
  std::string bytes;
  bytes.reserve(utf8.size());
  const char* p = utf8.data();
  const char* const end = p + utf8.size();
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      bytes.push_back(*p++);
      continue;
    }
    const gunichar character = g_utf8_get_char_validated(p, end - p);
    const std::optional<std::uint8_t> byte =
        character > 0x10FFFF ? std::nullopt : windows_1252_byte(character);
    if (!byte) return Error{"The text holds a character that Windows-1252 cannot represent."};
    bytes.push_back(static_cast<char>(*byte));
    p = g_utf8_next_char(p);
  }
  return bytes;
}

}  // namespace veloran
