// Decompresses one embedded file. The build stores every interface file Brotli-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace veloran {

std::optional<std::vector<std::uint8_t>> decompress_brotli(const unsigned char* data,
                                                           std::size_t compressed_size,
                                                           std::size_t original_size);

}  // namespace veloran
