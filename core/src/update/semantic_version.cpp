// Semantic-version parsing and precedence: numbers compare numerically; a pre-release sorts
// before its release; pre-release identifiers compare one by one, numbers below words, and a
// shorter list first when all shared identifiers are equal. Build metadata is ignored.
#include "update/semantic_version.hpp"

#include <algorithm>
#include <cstddef>

namespace veloran {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// Digits with no leading zero: "0" passes, "01" fails.
bool is_numeric_part(std::string_view text) {
  return all_digits(text) && (text.size() == 1 || text.front() != '0');
}

// Keeps empty pieces so callers can refuse them: "1..2" gives "1", "" and "2", and "" gives one
// empty piece.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // With npos as the length, substr takes the rest of the text.
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Both hold digits without leading zeros, so the longer one is larger.
int compare_numbers(std::string_view a, std::string_view b) {
  // Example: "10" against "9" is 1 from the lengths alone, though "10" sorts first as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Numeric identifiers always rank below alphanumeric ones; two words compare byte by byte in ASCII
// order, so "Beta" ranks below "alpha".
int compare_identifiers(std::string_view a, std::string_view b) {
  // all_digits is enough here because parsing has already refused numeric identifiers with leading
  // zeros.
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) return compare_numbers(a, b);
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order == 0 ? 0 : 1);
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  std::string message = "\"";
  message.append(text).append("\" is not a semantic version.");
  const Error invalid{std::move(message)};
  std::string_view rest = text;
  SemanticVersion version;

  // Build metadata is cut off first, at the first "+", so a "-" inside it is not taken for a
  // pre-release; its identifiers may have leading zeros but must not be empty.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    for (const std::string_view identifier : split_dots(build)) {
      if (identifier.empty() ||
          !std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) {
        return invalid;
      }
    }
    version.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // The first remaining hyphen starts the pre-release, so "1.0.0-rc-1" has the single identifier
  // "rc-1".
  if (const std::size_t hyphen = rest.find('-'); hyphen != std::string_view::npos) {
    for (const std::string_view identifier : split_dots(rest.substr(hyphen + 1))) {
      // An all-digit identifier must not have a leading zero: "alpha.01" is refused, while
      // "alpha.0a" passes because it is not all digits.
      const bool well_formed =
          !identifier.empty() &&
          std::all_of(identifier.begin(), identifier.end(), is_identifier_char) &&
          (!all_digits(identifier) || is_numeric_part(identifier));
      if (!well_formed) return invalid;
      version.pre_release.emplace_back(identifier);
    }
    rest = rest.substr(0, hyphen);
  }
  const std::vector<std::string_view> core = split_dots(rest);
  if (core.size() != 3 || !std::all_of(core.begin(), core.end(), is_numeric_part)) return invalid;
  version.major = std::string(core[0]);
  version.minor = std::string(core[1]);
  version.patch = std::string(core[2]);
  return version;
}

// Member pointers step through major, minor and patch in order, and the first difference decides.
int compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
  for (const auto part :
       {&SemanticVersion::major, &SemanticVersion::minor, &SemanticVersion::patch}) {
    if (const int order = compare_numbers(a.*part, b.*part); order != 0) return order;
  }
  // A version without pre-release outranks one with it (1.0.0 over 1.0.0-rc.1); two without are
  // equal whatever their build parts.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (const int order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order;
    }
  }
  // When all shared identifiers are equal the longer list ranks higher, so 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace veloran
