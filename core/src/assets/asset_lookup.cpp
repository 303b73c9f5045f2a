/*
 * Maps a request path of the internal origin to the name of an embedded file, and that file's name
 * to a media type by its suffix. The caller's exists callback answers every lookup, so these
 * functions never touch storage.
 */
#include "assets/asset_lookup.hpp"

#include <array>
#include <utility>

namespace veloran {

std::string resolve_asset_path(std::string_view request_path,
                               const std::function<bool(std::string_view)>& exists) {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  const std::string path(request_path);
  if (!path.empty() && exists(path)) return path;
  if (!path.empty() && exists(path + ".html")) return path + ".html";
  return "index.html";
}

std::string_view asset_media_type(std::string_view asset_path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [suffix, type] : types) {
    // The match is case-sensitive, so "A.PNG" gets the binary fallback.
    if (asset_path.size() >= suffix.size() &&
        asset_path.substr(asset_path.size() - suffix.size()) == suffix) {
      return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace veloran
