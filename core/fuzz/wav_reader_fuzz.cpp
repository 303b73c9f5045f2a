// libFuzzer target for the WAV reader. Each input is a whole file, served from a memory file;
// the metadata reader must accept it or answer one of its own texts, and every range read must
// match a plain sample-by-sample decoder of the same bytes. It does not exercise the commands.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "wav/wav_reader.hpp"

namespace {

using veloran::Bytes;
using veloran::Result;
using veloran::WavFileMetadata;

// Aborting makes libFuzzer keep the input as a crash.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "wav_reader_fuzz: %s\n", why.c_str());
  std::abort();
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void check_metadata_error(const std::string& text) {
  // These texts, and any text that starts Unsupported WAV format and ends with the advice shown,
  // are the only metadata errors accepted; any other fails.
  if (text == "The file is not a valid RIFF WAV container." ||
      text == "The WAV file contains a truncated chunk." ||
      text == "The WAV fmt and data chunks are required." ||
      text == "The WAV metadata is incomplete." || text == "The WAV sample alignment is invalid." ||
      (starts_with(text, "Unsupported WAV format ") &&
       text.ends_with(". Use PCM or IEEE Float WAV."))) {
    return;
  }
  fail("unexpected metadata error: " + text);
}

// Format 3 is read as float data of 32 or 64 bits and any other format as integers of 8, 16, 24 or
// 32 bits; every other depth must be refused.
bool depth_supported(const WavFileMetadata& metadata) {
  const int bits = metadata.bits_per_sample;
  if (metadata.audio_format == 3) return bits == 32 || bits == 64;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The conversion table written out the long way, independently of the reader's loops.
float reference_sample(const WavFileMetadata& metadata, const std::uint8_t* at) {
  const int bits = metadata.bits_per_sample;
  if (metadata.audio_format == 3) {
    if (bits == 32) {
      float value = 0;
      std::memcpy(&value, at, 4);
      return value;
    }
    double value = 0;
    std::memcpy(&value, at, 8);
    return static_cast<float>(value);
  }
  // Little-endian bytes are gathered; 8-bit samples lose their offset of 128, wider ones are
  // sign-extended by subtracting 2 to the bits when the top bit is set, then all are divided by 2
  // to the bits minus 1: 16-bit bytes 00 80 give 32768, then -32768, then -1.0, and 8-bit FF gives
  // 127, then 0.9921875.
  std::int64_t value = 0;
  for (int i = 0; i < bits / 8; ++i) value |= static_cast<std::int64_t>(at[i]) << (8 * i);
  if (bits == 8) {
    value -= 128;
  } else if (value >= (std::int64_t{1} << (bits - 1))) {
    value -= std::int64_t{1} << bits;
  }
  return static_cast<float>(static_cast<double>(value) / static_cast<double>(1LL << (bits - 1)));
}

void check_range(int fd, const std::uint8_t* file, std::size_t size,
                 const WavFileMetadata& metadata, std::uint64_t start, std::uint64_t count) {
  const Result<Bytes> response = veloran::read_wav_range_from_fd(fd, metadata, start, count);
  // The expected window is clamped to the file: with 10 frames, start 8 and count 5 give first 8
  // and 2 frames, while start 12 gives first 10 and none.
  const std::uint64_t first = std::min(start, metadata.sample_count);
  const std::uint64_t frames = std::min(metadata.sample_count - first, count);
  const std::size_t channels = metadata.channels;
  const std::size_t sample_bytes = (metadata.bits_per_sample + 7u) / 8u;
  const bool supported = depth_supported(metadata);
  if (!response.ok()) {
    // A refusal is allowed only for a non-empty range of an unsupported depth, and its text must
    // start with Unsupported.
    if (frames == 0 || supported) fail("range refused: " + response.error());
    if (!starts_with(response.error(), "Unsupported ")) fail("unexpected " + response.error());
    return;
  }
  if (frames > 0 && !supported) fail("unsupported depth accepted");
  const Bytes& bytes = response.value();
  if (bytes.size() != veloran::kRangeHeaderBytes + 4 * frames * channels) fail("response size");
  std::uint64_t header_start = 0;
  std::uint64_t header_frames = 0;
  // The start and frame count are read in host byte order at offsets 16 and 24, after the VLR1
  // mark.
  std::memcpy(&header_start, &bytes[16], 8);
  std::memcpy(&header_frames, &bytes[24], 8);
  if (std::memcmp(bytes.data(), "VLR1", 4) != 0 || header_start != first ||
      header_frames != frames) {
    fail("response header");
  }
  // Samples are laid out channel by channel, so frame f of channel c sits at float index c *
  // frames + f.
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::uint64_t f = 0; f < frames; ++f) {
      const std::uint64_t offset =
          metadata.data_offset + (first + f) * metadata.block_align + c * sample_bytes;
      if (offset + sample_bytes > size) fail("sample outside the file");
      const float expected = reference_sample(metadata, file + offset);
      // Compared byte for byte, so NaN bit patterns and the sign of zero must match too.
      if (std::memcmp(&bytes[veloran::kRangeHeaderBytes + 4 * (c * frames + f)], &expected, 4) !=
          0) {
        fail("sample " + std::to_string(f) + " of channel " + std::to_string(c) + " differs");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One memory file serves the whole run and is cut to zero before each input is written, so
  // nothing of a longer earlier input remains.
  static const int fd = memfd_create("wav_reader_fuzz", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) fail("memory file");
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) fail("memory file");

  const Result<WavFileMetadata> metadata = veloran::read_wav_metadata_from_fd(fd);
  if (!metadata.ok()) {
    check_metadata_error(metadata.error());
    return 0;
  }
  const WavFileMetadata& m = metadata.value();
  // What the reader must hold for any file it accepts: a known format, non-zero channels and block
  // size, data inside the file, and frames that fit in the data chunk.
  if ((m.audio_format != 1 && m.audio_format != 3) || m.channels == 0 || m.block_align == 0 ||
      m.data_offset + m.data_size > size || m.sample_count * m.block_align > m.data_size) {
    fail("inconsistent metadata");
  }
  const std::uint64_t total = m.sample_count;
  check_range(fd, data, size, m, 0, std::min(total, veloran::kMaxRangeFrames));
  check_range(fd, data, size, m, total / 2, 3);
  // Ranges at the end and past it hold no frames, so they must be answered even for an unsupported
  // depth.
  check_range(fd, data, size, m, total, 1);
  check_range(fd, data, size, m, total + 1, 0);
  // From frame 1, a request for the most frames is clamped to the frames left, and to none in an
  // empty file.
  check_range(fd, data, size, m, 1, veloran::kMaxRangeFrames);
  return 0;
}
