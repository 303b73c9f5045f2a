// Reading the release document and building the update check's answer. Entries of other
// platforms are not examined, so a flaw in one of them does not stop this system's check.
#include "update/release_document.hpp"

#include <glib.h>
#include <sys/utsname.h>

#include <cstdio>

#include "files/path_text.hpp"
#include "update/semantic_version.hpp"

namespace veloran {
namespace {

// Prefixes faults found in the document itself, as distinct from network or platform errors.
Error unreadable(const std::string& why) {
  return Error{"The release document could not be read: " + why};
}

// A missing key and an explicit null both give an empty optional; any other non-text value is an
// error rather than being ignored.
Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return unreadable("\"" + std::string(key) + "\" is not a text.");
  return std::optional<std::string>(it->get<std::string>());
}

// Reads `count` digits at `at`, advancing it; -1 when they are not all there.
int read_digits(std::string_view text, std::size_t& at, std::size_t count) {
  // Bounds are checked before reading, and a non-digit aborts too; in both cases at is left
  // unchanged. Example: "2024-05" with count 4 gives 2024 and moves at to 4.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

// On a mismatch or at the end, at stays put, so callers can try alternatives one after another.
bool read_char(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

// The caller must already have checked that month is 1 to 12. Leap rule: 2024 and 2000 give
// February 29 days, 1900 gives 28.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

Result<ReleaseDocument> parse_release_document(std::string_view text) {
  // The non-throwing parse: invalid JSON yields a discarded value instead of an exception.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return unreadable("it is not valid JSON.");
  if (!root.is_object()) return unreadable("it is not a JSON object.");

  ReleaseDocument document;
  // Here version only has to be text; update_answer parses it as a semantic version later.
  const auto version = root.find("version");
  if (version == root.end() || !version->is_string()) {
    return unreadable("\"version\" is missing or not a text.");
  }
  document.version = version->get<std::string>();
  Result<std::optional<std::string>> notes = optional_text(root, "notes");
  if (!notes) return notes.take_error();
  document.notes = std::move(*notes);
  Result<std::optional<std::string>> pub_date = optional_text(root, "pub_date");
  if (!pub_date) return pub_date.take_error();
  document.pub_date = std::move(*pub_date);
  const auto platforms = root.find("platforms");
  if (platforms == root.end() || !platforms->is_object()) {
    return unreadable("\"platforms\" is missing or not an object.");
  }
  // Entries are kept as raw JSON and checked only when select_platform_entry picks one.
  document.platforms = *platforms;
  return document;
}

// Decided at compile time from the target processor, so a 32-bit build on a 64-bit kernel names
// its own processor.
std::string running_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  // Other processors are named as the kernel names them.
  struct utsname system {};
  // Gives "linux-unknown" when uname fails.
  return std::string("linux-") + (uname(&system) == 0 ? system.machine : "unknown");
#endif
}

Result<PlatformEntry> select_platform_entry(const ReleaseDocument& document, std::string_view key) {
  // The hyphen is part of the prefix, so "linux-x86_64" takes "linux-x86_64-appimage" but not
  // "linux-x86_64v2".
  const std::string installer_prefix = std::string(key) + "-";
  const Json* chosen = nullptr;
  std::string chosen_key;
  if (const auto exact = document.platforms.find(key); exact != document.platforms.end()) {
    chosen = &*exact;
    chosen_key = key;
  } else {
    // items() runs in the object's stored order, so the first installer listed wins.
    for (const auto& [name, entry] : document.platforms.items()) {
      if (name.starts_with(installer_prefix)) {
        chosen = &entry;
        chosen_key = name;
        break;
      }
    }
  }
  if (chosen == nullptr) {
    return Error{"The release document has no download for " + std::string(key) + "."};
  }
  // A picked entry that is not an object, lacks the field, or holds a non-text value fails with
  // the entry named; an exact match is never passed over for a well-formed installer entry.
  const auto field = [&](const char* name) -> Result<std::string> {
    if (!chosen->is_object() || !chosen->contains(name) || !(*chosen)[name].is_string()) {
      return unreadable("the entry \"" + name_for_message(chosen_key) + "\" has no \"" + name +
                        "\" text.");
    }
    return (*chosen)[name].get<std::string>();
  };
  Result<std::string> url = field("url");
  if (!url) return url.take_error();
  // The signature must be present as text, though it is not checked here beyond that.
  Result<std::string> signature = field("signature");
  if (!signature) return signature.take_error();
  // The address is offered to the user as a download link: only an https address with a host.
  GUri* parsed = g_uri_parse(url->c_str(), G_URI_FLAGS_NONE, nullptr);
  const bool https = parsed != nullptr && g_strcmp0(g_uri_get_scheme(parsed), "https") == 0 &&
                     g_uri_get_host(parsed) != nullptr && *g_uri_get_host(parsed) != '\0';
  // The parsed URI is released before the outcome is acted on, so neither path keeps a reference.
  if (parsed != nullptr) g_uri_unref(parsed);
  if (!https) {
    return unreadable("the entry \"" + name_for_message(chosen_key) + "\" has an invalid \"url\".");
  }
  return PlatformEntry{std::move(*url), std::move(*signature)};
}

Result<std::string> format_rfc3339(std::string_view date) {
  const Error invalid{"The release date \"" + name_for_message(date) +
                      "\" is not a valid RFC 3339 date."};
  std::size_t at = 0;
  const int year = read_digits(date, at, 4);
  // Each field must have its exact digit count: "2024-5-01" fails because "5-" is not two digits.
  if (year < 0 || !read_char(date, at, '-')) return invalid;
  const int month = read_digits(date, at, 2);
  if (month < 1 || month > 12 || !read_char(date, at, '-')) return invalid;
  const int day = read_digits(date, at, 2);
  // The day is checked against the real month length: "2023-02-29" fails, "2024-02-29" passes.
  if (day < 1 || day > days_in_month(year, month)) return invalid;
  if (!read_char(date, at, 'T') && !read_char(date, at, 't') && !read_char(date, at, ' ')) {
    return invalid;
  }
  const int hour = read_digits(date, at, 2);
  if (hour < 0 || hour > 23 || !read_char(date, at, ':')) return invalid;
  const int minute = read_digits(date, at, 2);
  if (minute < 0 || minute > 59 || !read_char(date, at, ':')) return invalid;
  // Leap seconds are refused: nothing downstream can place them.
  const int second = read_digits(date, at, 2);
  if (second < 0 || second > 59) return invalid;
  std::string fraction;
  // Any number of fraction digits is read, then trailing zeros are dropped: ".500" becomes ".5",
  // and ".000" leaves no fraction at all.
  if (read_char(date, at, '.')) {
    while (at < date.size() && date[at] >= '0' && date[at] <= '9') fraction += date[at++];
    if (fraction.empty()) return invalid;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }

  std::string offset;
  if (read_char(date, at, 'Z') || read_char(date, at, 'z')) {
    offset = "Z";
  } else {
    // The second form puts a space before a numeric offset, which may carry ":00" seconds.
    const bool spaced = read_char(date, at, ' ');
    const char sign = at < date.size() ? date[at] : '\0';
    if ((sign != '+' && sign != '-') || !read_char(date, at, sign)) return invalid;
    const int offset_hours = read_digits(date, at, 2);
    if (offset_hours < 0 || offset_hours > 23 || !read_char(date, at, ':')) return invalid;
    const int offset_minutes = read_digits(date, at, 2);
    if (offset_minutes < 0 || offset_minutes > 59) return invalid;
    // Only the spaced form may add offset seconds, and they must be "00"; without the space a
    // trailing ":00" is left over and fails the end check.
    if (spaced && read_char(date, at, ':') && read_digits(date, at, 2) != 0) return invalid;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", sign, offset_hours, offset_minutes);
    // A zero offset of either sign is written "Z": "+00:00" and "-00:00" both become "Z".
    offset = offset_hours == 0 && offset_minutes == 0 ? "Z" : text;
  }
  // Anything left after the offset makes the date invalid.
  if (at != date.size()) return invalid;

  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                minute, second);
  // Example: "2024-05-01 14:30:00.50 +02:00" comes out as "2024-05-01T14:30:00.5+02:00".
  return std::string(stamp) + (fraction.empty() ? "" : "." + fraction) + offset;
}

Result<Json> update_answer(const ReleaseDocument& document, std::string_view current_version,
                           std::string_view platform_key) {
  // The platform entry is checked first, so a document without a download for this system is an
  // error even when the release is not newer.
  Result<PlatformEntry> entry = select_platform_entry(document, platform_key);
  if (!entry) return entry.take_error();
  Result<SemanticVersion> available = parse_semantic_version(document.version);
  // A bad published version is a document fault and gets the unreadable prefix; a bad running
  // version is returned with the parser's own text.
  if (!available) return unreadable("\"version\" is invalid: " + available.error());
  Result<SemanticVersion> running = parse_semantic_version(current_version);
  if (!running) return running.take_error();
  // An equal or older release answers null, and pub_date is then never checked.
  if (compare_precedence(*available, *running) <= 0) return Json(nullptr);

  Json date = nullptr;
  if (document.pub_date) {
    Result<std::string> formatted = format_rfc3339(*document.pub_date);
    if (!formatted) return formatted.take_error();
    date = std::move(*formatted);
  }
  Json info = Json::object();
  // Absent notes or date become JSON null rather than missing keys, so the record always carries
  // all five keys.
  info["body"] = document.notes ? Json(*document.notes) : Json(nullptr);
  info["currentVersion"] = std::string(current_version);
  info["date"] = std::move(date);
  info["downloadUrl"] = entry->url;
  info["version"] = document.version;
  return info;
}

}  // namespace veloran
