// Semantic-version parsing and precedence, including pre-release ordering and build metadata.
#include <gtest/gtest.h>

#include <string>

#include "update/semantic_version.hpp"

namespace veloran {
namespace {

// Reduces compare_precedence's sign to -1, 0 or 1 so rows can state exact values. 99 is returned
// when either side fails to parse; it matches no expected value, so the caller's check fails as
// well.
int precedence(const std::string& a, const std::string& b) {
  const Result<SemanticVersion> left = parse_semantic_version(a);
  const Result<SemanticVersion> right = parse_semantic_version(b);
  EXPECT_TRUE(left.ok()) << a;
  EXPECT_TRUE(right.ok()) << b;
  if (!left || !right) return 99;
  const int order = compare_precedence(*left, *right);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// All 13 × 13 ordered pairs are checked, including each version against itself (expected 0), so
// the order is pinned as strict and total. "1.9.0" before "1.10.0" shows that numeric parts
// compare as numbers.
TEST(SemanticVersion, PreReleaseChainIsStrictlyIncreasing) {
  // Every earlier version has lower precedence than every later one.
  const std::string chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                               "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                               "1.0.0-rc.1",  "1.0.0",         "1.0.1-0",
                               "1.0.1",       "1.9.0",         "1.10.0",
                               "2.0.0"};
  for (std::size_t i = 0; i < std::size(chain); ++i) {
    for (std::size_t j = 0; j < std::size(chain); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(precedence(chain[i], chain[j]), expected) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(SemanticVersion, ComparesPairs) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The 2⁶⁴ row requires numeric parts beyond the 64-bit range to be compared without overflow.
  const Case cases[] = {
      {"1.3.0+build.7", "1.3.0", 0},            // build metadata never counts
      {"1.3.0-rc.1+a", "1.3.0-rc.1+b", 0},      // not even on a pre-release
      {"1.0.0-alpha.10", "1.0.0-alpha.9", 1},   // numeric identifiers compare as numbers
      {"1.0.0-alpha.9", "1.0.0-alpha.9a", -1},  // numbers sort below words
      {"1.0.0-Beta", "1.0.0-alpha", -1},        // words compare in ASCII order
      {"1.0.0-alpha-2", "1.0.0-alpha-10", 1},   // a hyphenated word is still a word
      {"18446744073709551616.0.0", "18446744073709551615.0.0", 1},  // beyond 64 bits
      {"0.0.10", "0.0.9", 1},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(precedence(row.a, row.b), row.expected) << row.a << " vs " << row.b;
    // Swapping the operands must flip the sign, so each row also checks antisymmetry.
    EXPECT_EQ(precedence(row.b, row.a), -row.expected) << row.b << " vs " << row.a;
  }
}

TEST(SemanticVersion, RejectsMalformedVersions) {
  // Leading zeros are refused in the three numbers and in numeric pre-release identifiers ("01",
  // "-01"). Empty identifiers, underscores, a "v" prefix, surrounding spaces and empty "-" or "+"
  // parts are also refused.
  for (const char* text :
       {"", "1.3", "1.3.0.1", "01.3.0", "1.03.0", "1.3.0-", "1.3.0-01", "1.3.0-a..b", "1.3.0-a_b",
        "1.3.0+", "1.3.0+a..b", "v1.3.0", " 1.3.0", "1.3.0 ", "1.-3.0", "1..0", "a.b.c"}) {
    const Result<SemanticVersion> version = parse_semantic_version(text);
    ASSERT_FALSE(version.ok()) << '"' << text << '"';
    EXPECT_EQ(version.error(), "\"" + std::string(text) + "\" is not a semantic version.");
  }
}

TEST(SemanticVersion, AcceptsEdgeForms) {
  // "1.3.0-0a" is an alphanumeric identifier, so its leading zero is allowed, and build metadata
  // such as "+001" may start with zero.
  for (const char* text : {"0.0.0", "1.3.0-0", "1.3.0-0a", "1.3.0-x-y.z", "1.0.0-alpha+001",
                           "1.0.0+20130313144700", "1.0.0-a.b-c+sha.5114f85"}) {
    EXPECT_TRUE(parse_semantic_version(text).ok()) << text;
  }
}

}  // namespace
}  // namespace veloran
