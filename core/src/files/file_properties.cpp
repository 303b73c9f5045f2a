// File properties over statx, the call that reports a creation time where the file system
// keeps one.
#include "files/file_properties.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

// Nanoseconds are dropped, and negative seconds (times before 1970) become null: tv_sec -5 gives
// null, while 1700 gives 1700.
Json seconds_since_1970(const struct statx_timestamp& time) {
  if (time.tv_sec < 0) return nullptr;
  return time.tv_sec;
}

}  // namespace

Result<Json> get_file_properties(const std::string& raw_path) {
  // Only the path's extension is checked; the file's contents are never opened.
  if (!has_extension(raw_path, "wav")) return Error{"The file must use the .wav extension."};
  struct statx info {};
  // With flags 0 a final symbolic link is followed. STATX_BTIME is requested, but the returned
  // stx_mask says whether the file system supplied it.
  if (::statx(AT_FDCWD, raw_path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return Error{last_system_error_text()};
  }
  Json record = Json::object();
  record["name"] = lossy_utf8(display_name(raw_path));
  record["itemType"] = "wav";
  // A bare file name such as "take.wav" has an empty parent, giving an empty location.
  record["location"] = lossy_utf8(parent_path(raw_path).value_or(""));
  record["createdAt"] =
      (info.stx_mask & STATX_BTIME) != 0 ? seconds_since_1970(info.stx_btime) : Json(nullptr);
  record["modifiedAt"] =
      (info.stx_mask & STATX_MTIME) != 0 ? seconds_since_1970(info.stx_mtime) : Json(nullptr);
  record["size"] = static_cast<std::uint64_t>(info.stx_size);
  return record;
}

}  // namespace veloran
