// Table file encodings: which files count as UTF-8, Windows-1252 decoding of every byte, and
// encoding back to the same bytes or refusing a character the code page lacks.
#include "files/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace veloran {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string text;
  TextEncoding encoding;
};

TEST(DecodeTextFile, TellsUtf8FromWindows1252) {
  const DecodeCase cases[] = {
      {"valid UTF-8", "S\xc3\xa9rotine", "S\xc3\xa9rotine", TextEncoding::kUtf8},
      {"NUL bytes in UTF-8", std::string("a\0b", 3), std::string("a\0b", 3), TextEncoding::kUtf8},
      {"a Latin-1 letter", "S\xe9rotine", "S\xc3\xa9rotine", TextEncoding::kWindows1252},
      {"the euro sign and quotes", "\x80\x93\x9c", "\xe2\x82\xac\xe2\x80\x9c\xc5\x93",
       TextEncoding::kWindows1252},
      {"an unassigned byte", "\x81\xe9", "\xc2\x81\xc3\xa9", TextEncoding::kWindows1252},
      // The byte-order mark declares UTF-8 even when a later byte is not.
      {"a byte-order mark", "\xef\xbb\xbf\xe9", "\xef\xbb\xbf\xef\xbf\xbd", TextEncoding::kUtf8},
  };
  for (const DecodeCase& c : cases) {
    const DecodedText decoded = decode_text_file(c.bytes);
    EXPECT_EQ(decoded.text, c.text) << c.what;
    EXPECT_EQ(decoded.encoding, c.encoding) << c.what;
  }
}

TEST(EncodeTextFile, Windows1252GivesBackEveryByteRead) {
  std::string all_bytes;
  for (int byte = 0; byte < 256; ++byte) all_bytes.push_back(static_cast<char>(byte));
  const DecodedText decoded = decode_text_file(all_bytes);
  ASSERT_EQ(decoded.encoding, TextEncoding::kWindows1252);
  const Result<std::string> encoded = encode_text_file(decoded.text, TextEncoding::kWindows1252);
  ASSERT_TRUE(encoded) << encoded.error();
  EXPECT_EQ(*encoded, all_bytes);
}

TEST(EncodeTextFile, EachEncoding) {
  EXPECT_EQ(*encode_text_file("\xc3\xa9", TextEncoding::kUtf8), "\xc3\xa9");
  EXPECT_EQ(*encode_text_file("\xc3\xa9", TextEncoding::kUtf8WithByteOrderMark),
            "\xef\xbb\xbf\xc3\xa9");
  EXPECT_EQ(
      *encode_text_file(std::string_view("a\0\xe2\x82\xac\xc3\xa9", 7), TextEncoding::kWindows1252),
      std::string_view("a\0\x80\xe9", 4));
  // Bytes that are not UTF-8 would be read as U+FFFD, which the code page has no byte for.
  for (const std::string_view text : {
           "\xe2\x89\x88",  // ≈
           "a\xff",         // never part of UTF-8
           "a\xc3",         // cut before its continuation byte
           "\xed\xa0\x80",  // an encoded surrogate
       }) {
    const Result<std::string> refused = encode_text_file(text, TextEncoding::kWindows1252);
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error(), "The text holds a character that Windows-1252 cannot represent.");
  }
}

TEST(EncodingName, NamesRoundTrip) {
  for (TextEncoding encoding :
       {TextEncoding::kUtf8, TextEncoding::kUtf8WithByteOrderMark, TextEncoding::kWindows1252}) {
    EXPECT_EQ(encoding_from_name(encoding_name(encoding)), encoding);
  }
  EXPECT_EQ(encoding_from_name("latin-1"), std::nullopt);
}

}  // namespace
}  // namespace veloran
