// The chunk walk shared with the metadata reader, and a piecewise copy of each chunk wanted.
#include "wav/metadata_chunk_copy.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "wav/riff_file.hpp"

namespace veloran {
namespace {

// Keeps each piece handed to the sink within the 64 KiB that ByteSink promises.
constexpr std::size_t kCopyPieceBytes = 64 * 1024;
constexpr const char* kTooLargeForMetadata =
    "The WAV file would exceed 4 GiB with its recorder metadata.";
constexpr std::uint64_t kRiffSizeOffset = 4;
constexpr std::uint64_t kRiffHeaderPrefixBytes = 8;  // "RIFF" and the size field

// The same two ids the metadata reader wants, so the copy keeps exactly the chunks that reader
// shows.
bool is_metadata_chunk(const ChunkHeader& chunk) {
  return has_id(chunk.id.data(), "guan") || has_id(chunk.id.data(), "LIST");
}

// Copies from chunk.offset, so the 8-byte header goes out with the body. The buffer is reused and
// shrinks only for the last piece. For example, size 70,001 gives 70,009 bytes as pieces of 65,536
// and 4,473, then a pad byte because the size is odd.
Failure copy_chunk(ChunkSource& source, const ChunkHeader& chunk, const ByteSink& sink) {
  std::vector<std::uint8_t> piece;
  const std::uint64_t end = chunk.body() + chunk.size;
  for (std::uint64_t at = chunk.offset; at < end;) {
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPieceBytes, end - at)));
    if (Failure failure = source.read(at, piece.data(), piece.size())) return failure;
    const Result<std::monostate> given = sink(piece);
    if (!given) return given.take_error();
    at += piece.size();
  }
  // The source's own pad byte is never read; a zero is written instead, so the next chunk in the
  // output stays word-aligned.
  if ((chunk.size & 1) != 0) {
    const std::array<std::uint8_t, 1> pad{0};
    const Result<std::monostate> given = sink(pad);
    if (!given) return given.take_error();
  }
  return std::nullopt;
}

}  // namespace

Result<std::uint64_t> copy_metadata_chunks_from_fd(int fd, const ByteSink& sink,
                                                   const WavSystemCalls& calls) {
  const Result<std::uint64_t> file_length = regular_file_length(fd, calls);
  if (!file_length) return file_length.take_error();
  ChunkSource source(calls, fd, *file_length);
  const Result<RiffChunks> chunks = locate_riff_chunks(source, *file_length);
  if (!chunks) {
    // A file with no RIFF header has nothing to keep and answers 0, but any other failure to
    // locate the chunks is passed on.
    if (chunks.error() == kNotRiffText) return std::uint64_t{0};
    return chunks.take_error();
  }
  std::uint64_t copied = 0;
  const Failure failure = walk_chunks(source, *chunks, [&](const ChunkHeader& chunk) -> Failure {
    // Cut chunks are skipped. walk_chunks stops after a cut chunk, so nothing after it is copied
    // either.
    if (chunk.cut || !is_metadata_chunk(chunk)) return std::nullopt;
    if (Failure copy = copy_chunk(source, chunk, sink)) return copy;
    // Counts header, body and pad, the same bytes the sink was given.
    copied += kChunkHeaderBytes + chunk.size + (chunk.size & 1);
    return std::nullopt;
  });
  if (failure) return *failure;
  return copied;
}

Result<std::uint64_t> copy_metadata_chunks(const std::string& path, const ByteSink& sink,
                                           const WavSystemCalls& calls) {
  const OpenFile file(calls, calls.open_read(path.c_str()));
  // A source that cannot be opened answers 0 rather than an error. OpenFile closes the descriptor
  // on every return.
  if (file.fd() < 0) return std::uint64_t{0};
  return copy_metadata_chunks_from_fd(file.fd(), sink, calls);
}

Result<std::monostate> keep_metadata_chunks(const std::string& source, std::uint64_t written,
                                            const ByteSink& append,
                                            const ByteOverwrite& overwrite) {
  // `size` follows the output's whole length. The pad after an odd "data" chunk is added just
  // before the first copied byte, so when nothing is copied nothing is appended.
  const bool odd_data = (written & 1) != 0;
  std::uint64_t size = written;
  const Result<std::uint64_t> copied =
      copy_metadata_chunks(source, [&](std::span<const std::uint8_t> bytes) {
        if (size == written && odd_data) {
          const std::array<std::uint8_t, 1> pad{0};
          if (Result<std::monostate> padded = append(pad); !padded) return padded;
          size += pad.size();
        }
        size += bytes.size();
        return append(bytes);
      });
  if (!copied) return copied.take_error();
  // With nothing copied, the RIFF size field is left as it was.
  if (*copied == 0) return std::monostate{};
  // The RIFF size leaves out the 8 bytes of "RIFF" and the size field. For example, written 1001,
  // a pad, and one 20-byte chunk give size 1022 and a RIFF size of 1014.
  const std::uint64_t riff_size = size - kRiffHeaderPrefixBytes;
  if (riff_size > 0xFFFFFFFFu) return Error{kTooLargeForMetadata};
  // The field is written little-endian, low byte first.
  const std::array<std::uint8_t, 4> field{
      static_cast<std::uint8_t>(riff_size), static_cast<std::uint8_t>(riff_size >> 8),
      static_cast<std::uint8_t>(riff_size >> 16), static_cast<std::uint8_t>(riff_size >> 24)};
  return overwrite(kRiffSizeOffset, field);
}

}  // namespace veloran
