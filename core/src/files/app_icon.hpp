// The application icon compiled into the core, for the about box: the bytes of
// packaging/veloran-icon.png, embedded by the build; nothing here decodes or checks them.
#pragma once

#include <cstddef>

#include "veloran/command.hpp"

namespace veloran {

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPngSize;

// The icon as the bridge carries a byte array: a JSON array of integers 0 to 255.
Json app_icon_json();

}  // namespace veloran
