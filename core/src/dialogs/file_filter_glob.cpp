// Glob patterns for the file choosers' filters.
#include "dialogs/file_filter_glob.hpp"

namespace veloran {

// Builds a glob that matches the extension in either letter case by turning each ASCII letter into
// a bracket with lower case first, so "Wav" gives "*.[wW][aA][vV]". Every other byte, non-ASCII
// included, is copied unchanged.
std::string case_insensitive_glob(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      pattern += c;
      continue;
    }
    const char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
    pattern += '[';
    pattern += lower ? c : other;
    pattern += lower ? other : c;
    pattern += ']';
  }
  return pattern;
}

}  // namespace veloran
