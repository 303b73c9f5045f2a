/*
 * Decompresses one embedded file into a buffer sized to its recorded original length.
 */
#include "assets/brotli_asset.hpp"

#include <brotli/decode.h>

namespace veloran {

std::optional<std::vector<std::uint8_t>> decompress_brotli(const unsigned char* data,
                                                           std::size_t compressed_size,
                                                           std::size_t original_size) {
  std::vector<std::uint8_t> output(original_size);
  std::size_t decoded_size = original_size;
  // decoded_size goes in as the buffer's capacity and comes back as the count written. A short
  // result fails exactly as a decoder error does.
  if (BrotliDecoderDecompress(compressed_size, data, &decoded_size, output.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded_size != original_size) {
    return std::nullopt;
  }
  return output;
}

}  // namespace veloran
