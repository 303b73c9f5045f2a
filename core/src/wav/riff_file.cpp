// Exact positioned reads and the RIFF header search over WavSystemCalls.
#include "wav/riff_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "veloran/system_error.hpp"

namespace veloran {
namespace {

constexpr const char* kNotRegularText = "The path does not name a regular file.";

// A header that straddles two blocks starts at most 11 bytes before the block's end.
constexpr std::size_t kSearchCarryBytes = 11;

}  // namespace

// RIFF fields are little-endian: bytes[0] is the least significant.
std::uint32_t load_u32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Compares four bytes only, without the literal's NUL. The caller must have four readable bytes.
bool has_id(const std::uint8_t* bytes, const char (&id)[5]) {
  return std::memcmp(bytes, id, 4) == 0;
}

Result<std::size_t> read_some(const WavSystemCalls& calls, int fd, std::uint8_t* buffer,
                              std::size_t count, std::uint64_t offset) {
  for (;;) {
    // errno is read straight after the failed call; EINTR retries, and any other error becomes the
    // system's text.
    const ssize_t got = calls.pread(fd, buffer, count, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Error{last_system_error_text()};
  }
}

Failure read_exact(const WavSystemCalls& calls, int fd, std::uint8_t* buffer, std::size_t count,
                   std::uint64_t offset) {
  // A short read advances buffer, offset and count together. A zero read before count is met means
  // the file ended early.
  while (count > 0) {
    Result<std::size_t> got = read_some(calls, fd, buffer, count, offset);
    if (!got) return got.take_error();
    if (*got == 0) return Error{kTruncatedChunkText};
    buffer += *got;
    offset += *got;
    count -= *got;
  }
  return std::nullopt;
}

Result<std::uint64_t> regular_file_length(int fd, const WavSystemCalls& calls) {
  struct stat info {};
  if (calls.fstat(fd, &info) != 0) return Error{last_system_error_text()};
  // A folder gets the system's EISDIR wording; other non-regular files get the fixed text.
  if (S_ISDIR(info.st_mode)) return Error{system_error_text(EISDIR)};
  if (!S_ISREG(info.st_mode)) return Error{kNotRegularText};
  // A negative st_size is clamped to 0.
  return static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
}

Result<std::uint64_t> ChunkSource::find_riff_header() {
  // The first kSearchCarryBytes leave room for the tail of the previous block. The scan tests
  // starts up to held − 12, so the last 11 bytes are untested and are carried. For example, a
  // header starting at 65,530 of a 65,536-byte block is moved to the front and completed by the
  // next read.
  std::vector<std::uint8_t> buffer(kSearchCarryBytes + kSearchBlockBytes);
  std::size_t held = 0;
  std::uint64_t held_offset = 0;  // file position of buffer[0]
  for (;;) {
    const std::uint64_t next = held_offset + held;
    // The search stops at the length seen at open, even if the file has grown since.
    if (next >= file_length_) return Error{kNotRiffText};
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kSearchBlockBytes, file_length_ - next));
    Result<std::size_t> got = read_some(calls_, fd_, buffer.data() + held, wanted, next);
    if (!got) return got.take_error();
    // An end of file before the recorded length also counts as no header found.
    if (*got == 0) return Error{kNotRiffText};
    held += *got;
    for (std::size_t i = 0; i + kRiffHeaderBytes <= held; ++i) {
      if (has_id(&buffer[i], "RIFF") && has_id(&buffer[i + 8], "WAVE")) {
        // The buffer that held the header becomes the cached block, trimmed to the bytes actually
        // read, so the cache never answers with unread zeros.
        buffer.resize(held);
        block_ = std::move(buffer);
        block_offset_ = held_offset;
        return held_offset + i;
      }
    }
    const std::size_t carry = std::min(held, kSearchCarryBytes);
    std::memmove(buffer.data(), buffer.data() + held - carry, carry);
    held_offset += held - carry;
    held = carry;
  }
}

Failure ChunkSource::read(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  // A read is served from memory only when it lies wholly inside block_. The order of the
  // subtractions keeps them from wrapping. A read that partly overlaps the block goes to the file.
  if (offset >= block_offset_ && offset - block_offset_ <= block_.size() &&
      count <= block_.size() - (offset - block_offset_)) {
    std::memcpy(out, block_.data() + (offset - block_offset_), count);
    return std::nullopt;
  }
  return read_exact(calls_, fd_, out, count, offset);
}

Result<RiffChunks> locate_riff_chunks(ChunkSource& source, std::uint64_t file_length) {
  Result<std::uint64_t> riff = source.find_riff_header();
  if (!riff) return riff.take_error();
  std::array<std::uint8_t, kRiffHeaderBytes> riff_header{};
  if (Failure failure = source.read(*riff, riff_header.data(), riff_header.size())) {
    return *failure;
  }
  // end is the header position plus 8 plus the declared size, clamped to the file. For example, a
  // header at 0 declaring 1000 in a 600-byte file gives an end of 600.
  return RiffChunks{*riff + kRiffHeaderBytes,
                    std::min(*riff + 8 + load_u32(&riff_header[4]), file_length)};
}

Failure walk_chunks(ChunkSource& source, const RiffChunks& chunks,
                    const std::function<Failure(const ChunkHeader&)>& visit) {
  std::uint64_t position = chunks.first;
  // A whole 8-byte header must fit before end, so 1 to 7 trailing bytes are ignored.
  while (position + kChunkHeaderBytes <= chunks.end) {
    std::array<std::uint8_t, kChunkHeaderBytes> bytes{};
    if (Failure failure = source.read(position, bytes.data(), bytes.size())) return failure;
    ChunkHeader header;
    std::copy_n(bytes.begin(), header.id.size(), header.id.begin());
    header.offset = position;
    header.size = load_u32(&bytes[4]);
    header.cut = header.body() + header.size > chunks.end;
    if (Failure failure = visit(header)) return failure;
    // The visitor sees the cut chunk before the walk stops, since nothing after it can be located.
    if (header.cut) break;
    // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
    position = header.body() + header.size + (header.size & 1);
  }
  return std::nullopt;
}

}  // namespace veloran
