// The release document published at the update endpoint and what the update check makes of
// it: which platform entry applies here, whether the release is newer, and the answer record.
// No network here: the document arrives as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

struct ReleaseDocument {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  Json platforms;  // an object, keys in document order
};

struct PlatformEntry {
  std::string url;
  std::string signature;
};

Result<ReleaseDocument> parse_release_document(std::string_view text);

// The platforms key of this build: "linux-" and the processor ("linux-x86_64", "linux-aarch64").
std::string running_platform_key();

// The entry for `key`: the entry named exactly `key` when there is one; otherwise the first
// entry, in document order, named `key` followed by "-" and an installer kind (for example
// "linux-x86_64-appimage"). Any installer serves, since the answer is only a download address.
Result<PlatformEntry> select_platform_entry(const ReleaseDocument& document, std::string_view key);

// A publication date in RFC 3339 ("2024-05-01T12:30:00Z", "2024-05-01T14:30:00.5+02:00") or in
// the form "2024-05-01 14:30:00.5 +02:00", written back as RFC 3339: "T" between date and time,
// fraction digits without trailing zeros (none when zero), "Z" for a zero offset.
Result<std::string> format_rfc3339(std::string_view date);

// The answer of the update check for this document: the update record when the release is
// newer than `current_version`, JSON null when it is not, or the error text.
Result<Json> update_answer(const ReleaseDocument& document, std::string_view current_version,
                           std::string_view platform_key);

}  // namespace veloran
