// Positioned reads of a RIFF WAV file, shared by the readers of its chunks: exact reads, the
// search for the RIFF header with the block that held it kept in memory, and the descriptor
// guard. Nothing here interprets a chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "veloran/result.hpp"
#include "wav/wav_reader.hpp"

namespace veloran {

inline constexpr const char* kNotRiffText = "The file is not a valid RIFF WAV container.";
inline constexpr const char* kTruncatedChunkText = "The WAV file contains a truncated chunk.";
inline constexpr const char* kWavExtensionText = "The file must use the .wav extension.";

// The header search reads the file in blocks of this size.
inline constexpr std::size_t kSearchBlockBytes = 64 * 1024;
inline constexpr std::size_t kRiffHeaderBytes = 12;
inline constexpr std::size_t kChunkHeaderBytes = 8;

using Failure = std::optional<Error>;

std::uint32_t load_u32(const std::uint8_t* bytes);
bool has_id(const std::uint8_t* bytes, const char (&id)[5]);

// One pread that may come back short; interrupted calls are retried. 0 means end of file.
Result<std::size_t> read_some(const WavSystemCalls& calls, int fd, std::uint8_t* buffer,
                              std::size_t count, std::uint64_t offset);

// Reads exactly `count` bytes; one call unless the system returns less. Every byte asked for
// lies before the length the file had when it was opened, so an early end of file means the
// file shrank under us: its chunk is then truncated.
Failure read_exact(const WavSystemCalls& calls, int fd, std::uint8_t* buffer, std::size_t count,
                   std::uint64_t offset);

// The length of the regular file open on `fd`; devices, FIFOs, sockets and folders are refused,
// since their reads need not end or match any size. A folder gets the system's own words.
Result<std::uint64_t> regular_file_length(int fd, const WavSystemCalls& calls);

// The file as a chunk walk sees it: reads that fall inside the search block that held the
// RIFF header (usually the whole header area) are answered from memory.
class ChunkSource {
 public:
  ChunkSource(const WavSystemCalls& calls, int fd, std::uint64_t file_length)
      : calls_(calls), fd_(fd), file_length_(file_length) {}

  // Finds the first "RIFF" .. "WAVE" header and returns its file position. The search stops
  // at the length the file had when it was opened, whatever a read would still give.
  Result<std::uint64_t> find_riff_header();

  Failure read(std::uint64_t offset, std::uint8_t* out, std::size_t count);

 private:
  const WavSystemCalls& calls_;
  int fd_;
  std::uint64_t file_length_;
  std::vector<std::uint8_t> block_;
  std::uint64_t block_offset_ = 0;
};

// The span of the chunks of the first RIFF "WAVE" header: from just after it to the end its
// size declares, clamped to the file's length.
struct RiffChunks {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};
Result<RiffChunks> locate_riff_chunks(ChunkSource& source, std::uint64_t file_length);

// One chunk as its header declares it. `cut` says its body runs past the end of the RIFF
// span; such a chunk is the last one visited.
struct ChunkHeader {
  std::array<std::uint8_t, 4> id{};
  std::uint64_t offset = 0;  // where the chunk's 8-byte header starts
  std::uint64_t size = 0;    // the body's declared size, without the pad byte
  bool cut = false;

  [[nodiscard]] std::uint64_t body() const { return offset + kChunkHeaderBytes; }
};

// Visits the chunks of `chunks` in file order, stepping over pad bytes; a visitor's failure
// ends the walk with it.
Failure walk_chunks(ChunkSource& source, const RiffChunks& chunks,
                    const std::function<Failure(const ChunkHeader&)>& visit);

// Closes the descriptor through the same system calls that opened it.
class OpenFile {
 public:
  OpenFile(const WavSystemCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&&) = delete;
  OpenFile& operator=(OpenFile&&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) calls_.close(fd_);
  }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  const WavSystemCalls& calls_;
  int fd_;
};

}  // namespace veloran
