// Which embedded file answers a request path of the internal origin, and with which media
// type. Knows nothing of where the files are stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace veloran {

// The path as looked up, then with ".html" appended, then "index.html".
std::string resolve_asset_path(std::string_view request_path,
                               const std::function<bool(std::string_view)>& exists);

std::string_view asset_media_type(std::string_view asset_path);

}  // namespace veloran
