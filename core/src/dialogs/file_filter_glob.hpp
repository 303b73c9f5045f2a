// Glob patterns for the file choosers' filters. Both choosers match patterns case-sensitively,
// so each letter of an extension becomes a bracket of its two cases.
#pragma once

#include <string>
#include <string_view>

namespace veloran {

// "wav" → "*.[wW][aA][vV]"; characters other than ASCII letters are kept as they are.
std::string case_insensitive_glob(std::string_view extension);

}  // namespace veloran
