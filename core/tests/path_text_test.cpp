// Path arithmetic and text conversion: last component, parent, stem, extension, lossy UTF-8,
// Unicode lower case and white-space trimming.
#include "files/path_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veloran {
namespace {

constexpr const char* kNone = "<none>";

std::string shown(const std::optional<std::string_view>& value) {
  return value ? std::string(*value) : kNone;
}

TEST(PathText, ComponentsOfPaths) {
  struct Row {
    const char* path;
    const char* name;
    const char* parent;
    const char* stem;
    const char* extension;
  };
  const Row rows[] = {
      {"/data/BAT_001.wav", "BAT_001.wav", "/data", "BAT_001", "wav"},
      {"BAT_001.wav", "BAT_001.wav", "", "BAT_001", "wav"},  // bare name: empty parent
      {"/a.wav", "a.wav", "/", "a", "wav"},
      {"/data/night/", "night", "/data", "night", kNone},  // trailing slash ignored
      {"/data//night/.", "night", "/data", "night", kNone},
      {"/data/archive.tar.gz", "archive.tar.gz", "/data", "archive.tar", "gz"},  // last dot
      {"/data/.hidden", ".hidden", "/data", ".hidden", kNone},                   // leading dot only
      {"/data/.hidden.wav", ".hidden.wav", "/data", ".hidden", "wav"},
      {"/data/take.", "take.", "/data", "take", ""},  // empty extension, not none
      {"sub/BAT_001.mp3", "BAT_001.mp3", "sub", "BAT_001", "mp3"},
      {"/data/..", kNone, "/data", kNone, kNone},
      {"..", kNone, "", kNone, kNone},
      {".", kNone, "", kNone, kNone},
      {"/", kNone, kNone, kNone, kNone},
      {"", kNone, kNone, kNone, kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shown(file_name(row.path)), row.name) << row.path;
    EXPECT_EQ(shown(parent_path(row.path)), row.parent) << row.path;
    EXPECT_EQ(shown(file_stem(row.path)), row.stem) << row.path;
    EXPECT_EQ(shown(file_extension(row.path)), row.extension) << row.path;
  }
  EXPECT_EQ(display_name("/"), "/");
  EXPECT_EQ(display_name("/data/x.wav"), "x.wav");
}

TEST(PathText, ExtensionTestFoldsOnlyAsciiCase) {
  struct Row {
    const char* path;
    bool is_wav;
  };
  const Row rows[] = {
      {"a.wav", true},     {"a.WAV", true},      {"a.Wav", true},
      {"dir.d/a", false},  {"a.wav.bak", false}, {"a.wave", false},
      {".wav", false},     {"a.", false},        {"a.w\xc3\x80v", false},  // À is not A
      {"/x/a.wav/", true}, {"/x/a.WAV/.", true},
  };
  for (const Row& row : rows) EXPECT_EQ(has_extension(row.path, "wav"), row.is_wav) << row.path;
}

TEST(PathText, LossyUtf8ReplacesEachInvalidByte) {
  EXPECT_EQ(lossy_utf8("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(lossy_utf8("bad\xff.wav"), "bad\xef\xbf\xbd.wav");
  EXPECT_EQ(lossy_utf8("\xc3"), "\xef\xbf\xbd");  // truncated sequence at the end
  // A NUL byte is valid text and stays, even next to an invalid byte.
  EXPECT_EQ(lossy_utf8(std::string("a\0\xfe", 3)), std::string("a\0\xef\xbf\xbd", 5));
}

TEST(PathText, NameForMessageQuotesAtMostTheLimit) {
  const std::string ellipsis = "\u2026";
  EXPECT_EQ(name_for_message("calls.wav"), "calls.wav");
  EXPECT_EQ(name_for_message("bad\xff.wav"), "bad\xef\xbf\xbd.wav");
  EXPECT_EQ(name_for_message(std::string(kMaxQuotedNameBytes, 'a')),
            std::string(kMaxQuotedNameBytes, 'a'));
  // A ten-megabyte name is cut, not echoed.
  EXPECT_EQ(name_for_message(std::string(10'000'000, 'a')),
            std::string(kMaxQuotedNameBytes, 'a') + ellipsis);
  // A two-byte character straddling the limit is left out whole rather than split.
  const std::string straddling = std::string(kMaxQuotedNameBytes - 1, 'a') + "\xc3\xa9tail";
  EXPECT_EQ(name_for_message(straddling), std::string(kMaxQuotedNameBytes - 1, 'a') + ellipsis);
}

TEST(PathText, UnicodeLowerCase) {
  struct Row {
    const char* text;
    const char* lowered;
  };
  const Row rows[] = {
      {"BAT_001", "bat_001"},
      {"\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},                // ÉTÉ -> été
      {"\xce\xa3\xce\x9f\xce\xa6", "\xcf\x83\xce\xbf\xcf\x86"},  // ΣΟΦ -> σοφ
      {"\xe2\x84\xaa", "k"},                                     // KELVIN SIGN lowers to ASCII k
  };
  for (const Row& row : rows) EXPECT_EQ(unicode_lower(row.text), row.lowered) << row.text;
  EXPECT_EQ(unicode_lower(std::string("\xc3\x89\0\xc3\x89", 5)),
            std::string("\xc3\xa9\0\xc3\xa9", 5));
}

TEST(PathText, TrimsUnicodeWhiteSpace) {
  struct Row {
    const char* text;
    const char* trimmed;
  };
  const Row rows[] = {
      {"  BAT_001.wav  ", "BAT_001.wav"},
      {"\t\r\nx\n", "x"},
      {"\xc2\xa0x\xe3\x80\x80", "x"},  // no-break space, ideographic space
      {"a b", "a b"},                  // inner spaces stay
      {"   ", ""},
      {"\xff x \xff", "\xff x \xff"},  // invalid bytes are not white space
  };
  for (const Row& row : rows) EXPECT_EQ(trim_white_space(row.text), row.trimmed) << row.text;
}

TEST(PathText, JoinsLikeAListing) {
  EXPECT_EQ(join_path("/data", "a.wav"), "/data/a.wav");
  EXPECT_EQ(join_path("/data/", "a.wav"), "/data/a.wav");
  EXPECT_EQ(join_path("", "a.wav"), "a.wav");
  EXPECT_EQ(join_path("/data", "/elsewhere/a.wav"), "/elsewhere/a.wav");
  EXPECT_TRUE(equals_ascii_case_blind("BaT_\xc3\x89", "bat_\xc3\x89"));
  EXPECT_FALSE(equals_ascii_case_blind("bat_\xc3\x89", "bat_\xc3\xa9"));
  EXPECT_FALSE(equals_ascii_case_blind("bat", "bats"));
}

}  // namespace
}  // namespace veloran
