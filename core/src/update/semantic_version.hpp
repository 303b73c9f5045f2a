// Semantic versions (major.minor.patch, optional pre-release and build parts) and their
// precedence. Versions are only compared, never incremented or printed back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "veloran/result.hpp"

namespace veloran {

struct SemanticVersion {
  // Numeric parts are kept as their digits (no leading zeros), so no value is too large.
  std::string major;
  std::string minor;
  std::string patch;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::string build;                     // after "+"; never affects precedence
};

Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative, zero or positive as `a` has lower, equal or higher precedence than `b`.
int compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace veloran
