// The icon's bytes as a JSON byte array.
#include "files/app_icon.hpp"

namespace veloran {

Json app_icon_json() {
  Json bytes = Json::array();
  for (std::size_t i = 0; i < kAppIconPngSize; ++i) bytes.push_back(kAppIconPng[i]);
  return bytes;
}

}  // namespace veloran
