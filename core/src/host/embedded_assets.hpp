// The interface files compiled into the executable, as the build wrote them.
#pragma once

#include <cstddef>
#include <span>

namespace veloran {

struct EmbeddedAsset {
  const char* path;  // relative to the internal origin's root, e.g. "assets/index-3f2a.js"
  const unsigned char* data;
  std::size_t compressed_size;
  std::size_t size;
};

std::span<const EmbeddedAsset> embedded_assets();

}  // namespace veloran
