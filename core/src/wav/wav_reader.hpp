// Reads uncompressed WAV files for the commands: the "fmt " and "data" chunks, and ranges of
// frames converted to 32-bit floats in the binary "VLR1" layout. It reads no other chunk (no
// LIST, bext or cue metadata), writes nothing and keeps no state between calls.
//
// Supported: format tag 1 (integer PCM, 8/16/24/32 bits), tag 3 (IEEE float, 32/64 bits) and the
// extensible header (0xFFFE) whose sub-format names one of those. The RIFF header may follow
// leading bytes; chunks come in any order and a later "fmt " or "data" replaces an earlier one.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

struct WavFileMetadata {
  std::uint16_t audio_format = 0;  // 1 or 3; for an extensible header, its sub-format
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t byte_rate = 0;
  std::uint16_t block_align = 0;  // bytes per frame, padding included
  std::uint16_t bits_per_sample = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t data_size = 0;
  std::uint64_t sample_count = 0;  // whole frames in the data chunk
  double duration = 0;             // seconds
};

// The record as the interface receives it, fields in their fixed order.
Json wav_metadata_to_json(const WavFileMetadata& metadata);

// One range read delivers at most this many frames per channel.
inline constexpr std::uint64_t kMaxRangeFrames = 2'000'000;
// Length of the "VLR1" header that precedes the samples of a range response.
inline constexpr std::size_t kRangeHeaderBytes = 32;

// Every system call the reader makes. Tests substitute these to make a call fail or come back
// short; each follows its POSIX namesake's contract (−1 and errno on failure).
struct WavSystemCalls {
  std::function<int(const char* path)> open_read;
  std::function<int(int fd, struct stat* info)> fstat;
  std::function<ssize_t(int fd, void* buffer, std::size_t count, off_t offset)> pread;
  std::function<int(int fd)> close;
};
const WavSystemCalls& real_wav_system_calls();

// The metadata of the WAV file open on `fd`, its length taken from the file system.
Result<WavFileMetadata> read_wav_metadata_from_fd(
    int fd, const WavSystemCalls& calls = real_wav_system_calls());

// The frames a range read delivers: the asked range clamped to the data.
struct WavRange {
  std::uint64_t start = 0;
  std::uint64_t frames = 0;
};
// The checks a range read makes before reading: the frame limit, then the clamping.
Result<WavRange> plan_wav_range(const WavFileMetadata& metadata, std::uint64_t start_sample,
                                std::uint64_t sample_count);
// Length of the "VLR1" response of `range`.
std::size_t range_response_bytes(const WavFileMetadata& metadata, const WavRange& range);
// Writes the complete "VLR1" response of `range` into `response`, memory of
// range_response_bytes() aligned for floats that the caller owns: the file's bytes are read
// straight into it and converted there, so a reader in another process fills its own memory.
std::optional<Error> read_wav_range_into(int fd, const WavFileMetadata& metadata,
                                         const WavRange& range, std::uint8_t* response,
                                         const WavSystemCalls& calls = real_wav_system_calls());

// Frames [start, start + count) clamped to the data, as a complete "VLR1" response: one
// allocation of the response and one positioned read of exactly the frames' bytes. `metadata`
// must be what read_wav_metadata_from_fd returned for this descriptor.
Result<Bytes> read_wav_range_from_fd(int fd, const WavFileMetadata& metadata,
                                     std::uint64_t start_sample, std::uint64_t sample_count,
                                     const WavSystemCalls& calls = real_wav_system_calls());

// The three commands' work on a path, with their extension checks first.
Result<WavFileMetadata> read_wav_metadata(const std::string& path,
                                          const WavSystemCalls& calls = real_wav_system_calls());
// What read_wav_sample_range_f32 checks before it reads, in its order: the extension, the open,
// the metadata and the range. The descriptor is the caller's to close.
struct WavRangeSource {
  int fd = -1;
  WavFileMetadata metadata;
  WavRange range;
};
Result<WavRangeSource> open_wav_range(const std::string& path, std::uint64_t start_sample,
                                      std::uint64_t sample_count,
                                      const WavSystemCalls& calls = real_wav_system_calls());
Result<Bytes> read_wav_sample_range_f32(const std::string& path, std::uint64_t start_sample,
                                        std::uint64_t sample_count,
                                        const WavSystemCalls& calls = real_wav_system_calls());
Result<Bytes> read_audio_file(const std::string& path,
                              const WavSystemCalls& calls = real_wav_system_calls());

}  // namespace veloran
