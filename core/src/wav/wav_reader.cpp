// The WAV reader: chunk walk, validation and the range reader's conversions.
// Every read goes through WavSystemCalls; nothing here allocates more than the response needs
// and the file's bytes, and no chunk other than "fmt " and "data" is interpreted.
#include "wav/wav_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"
#include "wav/riff_file.hpp"

namespace veloran {
namespace {

static_assert(std::endian::native == std::endian::little,
              "WAV samples and the range response are little-endian and read in place");

constexpr const char* kChunksRequiredText = "The WAV fmt and data chunks are required.";
constexpr const char* kIncompleteText = "The WAV metadata is incomplete.";
constexpr const char* kAlignmentText = "The WAV sample alignment is invalid.";
constexpr const char* kOnlyWavText = "Only WAV files can be opened.";
constexpr const char* kChangedText = "The file changed while it was being read.";

constexpr std::size_t kBasicFmtBytes = 16;
constexpr std::size_t kExtensibleFmtBytes = 40;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Offset of the sub-format identifier inside an extensible "fmt " chunk.
constexpr std::size_t kSubFormatOffset = 24;

std::uint16_t load_u16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void store_u32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void store_u64(std::uint8_t* bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A sparse file can declare gigabytes of samples; running out of memory for them is reported
// like any other refused system request rather than thrown on a worker thread.
Result<Bytes> allocate_bytes(std::size_t size) {
  try {
    return Bytes(size);
  } catch (const std::bad_alloc&) {
    return Error{system_error_text(ENOMEM)};
  }
}

Result<WavFileMetadata> parse_metadata(ChunkSource& source, std::uint64_t file_length) {
  const Result<RiffChunks> chunks = locate_riff_chunks(source, file_length);
  if (!chunks) return chunks.take_error();
  const std::uint64_t riff_end = chunks->end;

  WavFileMetadata metadata;
  bool has_data = false;
  std::uint64_t position = chunks->first;
  while (position + kChunkHeaderBytes <= riff_end) {
    std::array<std::uint8_t, kChunkHeaderBytes> header{};
    if (Failure failure = source.read(position, header.data(), header.size())) return *failure;
    const std::uint64_t size = load_u32(&header[4]);
    const std::uint64_t start = position + kChunkHeaderBytes;
    if (start + size > riff_end) return Error{kTruncatedChunkText};

    if (has_id(header.data(), "fmt ") && size >= kBasicFmtBytes) {
      std::array<std::uint8_t, kExtensibleFmtBytes> fmt{};
      const std::size_t length = std::min<std::size_t>(size, kExtensibleFmtBytes);
      if (Failure failure = source.read(start, fmt.data(), length)) return *failure;
      const std::uint16_t tag = load_u16(&fmt[0]);
      // An extensible header names its encoding in the first two bytes of its sub-format GUID.
      metadata.audio_format = size >= kExtensibleFmtBytes && tag == kFormatExtensible
                                  ? load_u16(&fmt[kSubFormatOffset])
                                  : tag;
      metadata.channels = load_u16(&fmt[2]);
      metadata.sample_rate = load_u32(&fmt[4]);
      metadata.byte_rate = load_u32(&fmt[8]);
      metadata.block_align = load_u16(&fmt[12]);
      metadata.bits_per_sample = load_u16(&fmt[14]);
    } else if (has_id(header.data(), "data")) {
      metadata.data_offset = start;
      metadata.data_size = size;
      has_data = true;
    }
    // Chunks are word-aligned: an odd-sized chunk is followed by one pad byte.
    position = start + size + (size & 1);
  }

  if (metadata.audio_format == 0 || !has_data) return Error{kChunksRequiredText};
  if (metadata.audio_format != kFormatPcm && metadata.audio_format != kFormatFloat) {
    return Error{"Unsupported WAV format " + std::to_string(metadata.audio_format) +
                 ". Use PCM or IEEE Float WAV."};
  }
  if (metadata.channels == 0 || metadata.sample_rate == 0 || metadata.block_align == 0 ||
      metadata.bits_per_sample == 0) {
    return Error{kIncompleteText};
  }
  const std::uint32_t bytes_per_sample = (metadata.bits_per_sample + 7u) / 8u;
  if (metadata.block_align < bytes_per_sample * metadata.channels) return Error{kAlignmentText};

  metadata.sample_count = metadata.data_size / metadata.block_align;
  metadata.duration =
      static_cast<double>(metadata.sample_count) / static_cast<double>(metadata.sample_rate);
  return metadata;
}

// --- Sample conversion -------------------------------------------------------------------------

enum class SampleKind { kU8, kS16, kS24, kS32, kF32, kF64 };

Result<SampleKind> sample_kind(const WavFileMetadata& metadata) {
  const std::uint16_t bits = metadata.bits_per_sample;
  if (metadata.audio_format == kFormatFloat) {
    if (bits == 32) return SampleKind::kF32;
    if (bits == 64) return SampleKind::kF64;
    return Error{"Unsupported " + std::to_string(bits) + "-bit depth for this WAV format."};
  }
  switch (bits) {
    case 8:
      return SampleKind::kU8;
    case 16:
      return SampleKind::kS16;
    case 24:
      return SampleKind::kS24;
    case 32:
      return SampleKind::kS32;
    default:
      return Error{"Unsupported " + std::to_string(bits) + "-bit PCM depth."};
  }
}

template <SampleKind kKind>
constexpr std::size_t kSampleBytes = kKind == SampleKind::kU8    ? 1
                                     : kKind == SampleKind::kS16 ? 2
                                     : kKind == SampleKind::kS24 ? 3
                                     : kKind == SampleKind::kF64 ? 8
                                                                 : 4;

// The scale factors are powers of two, so every conversion is exact except the rounding of
// 32-bit integers and 64-bit floats to a 24-bit mantissa.
template <SampleKind kKind>
float decode(const std::uint8_t* bytes) {
  if constexpr (kKind == SampleKind::kU8) {
    return static_cast<float>(static_cast<int>(bytes[0]) - 128) * 0x1p-7f;
  } else if constexpr (kKind == SampleKind::kS16) {
    std::int16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<float>(value) * 0x1p-15f;
  } else if constexpr (kKind == SampleKind::kS24) {
    // The three bytes fill the top of a 32-bit word, which carries the sign: the word is the
    // sample times 256 and converts to float exactly.
    const auto word = static_cast<std::int32_t>((static_cast<std::uint32_t>(bytes[0]) << 8) |
                                                (static_cast<std::uint32_t>(bytes[1]) << 16) |
                                                (static_cast<std::uint32_t>(bytes[2]) << 24));
    return static_cast<float>(word) * 0x1p-31f;
  } else if constexpr (kKind == SampleKind::kS32) {
    std::int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<float>(value) * 0x1p-31f;
  } else if constexpr (kKind == SampleKind::kF32) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<float>(value);
  }
}

// Decodes `frames` frames into channel-major output whose channels lie `stride` floats apart.
// Packed frames with one or two channels get their own loop, which the compiler vectorises.
template <SampleKind kKind, std::size_t kChannels>
[[gnu::always_inline]] inline void convert_packed(const std::uint8_t* __restrict input,
                                                  std::size_t frames, float* __restrict output,
                                                  std::size_t stride) {
  constexpr std::size_t kFrameBytes = kChannels * kSampleBytes<kKind>;
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < kChannels; ++c) {
      output[c * stride + f] = decode<kKind>(input + f * kFrameBytes + c * kSampleBytes<kKind>);
    }
  }
}

template <SampleKind kKind>
[[gnu::always_inline]] inline void convert_strided(const std::uint8_t* __restrict input,
                                                   std::size_t frames, std::size_t block_align,
                                                   std::size_t channels, float* __restrict output,
                                                   std::size_t stride) {
  for (std::size_t c = 0; c < channels; ++c) {
    const std::uint8_t* source = input + c * kSampleBytes<kKind>;
    float* target = output + c * stride;
    for (std::size_t f = 0; f < frames; ++f) target[f] = decode<kKind>(source + f * block_align);
  }
}

template <SampleKind kKind>
[[gnu::always_inline]] inline void convert_frames(const std::uint8_t* input, std::size_t frames,
                                                  std::size_t block_align, std::size_t channels,
                                                  float* output, std::size_t stride) {
  const bool packed = block_align == channels * kSampleBytes<kKind>;
  if (packed && channels == 1) {
    convert_packed<kKind, 1>(input, frames, output, stride);
  } else if (packed && channels == 2) {
    convert_packed<kKind, 2>(input, frames, output, stride);
  } else {
    convert_strided<kKind>(input, frames, block_align, channels, output, stride);
  }
}

// The file bytes sit at the end of the response itself (see read_wav_range_from_fd). A frame of
// at most four bytes never shrinks when it becomes floats, so the floats of frame f all lie
// below the bytes of frame f + 1: converting forward, one stack-staged chunk at a time, never
// overwrites input that is still to be read.
template <SampleKind kKind>
[[gnu::always_inline]] inline void convert_in_place(const std::uint8_t* input, std::size_t frames,
                                                    std::size_t block_align, std::size_t channels,
                                                    float* output) {
  constexpr std::size_t kStagingBytes = 16 * 1024;
  alignas(64) std::uint8_t staging[kStagingBytes];
  const std::size_t chunk_frames = kStagingBytes / block_align;
  for (std::size_t first = 0; first < frames; first += chunk_frames) {
    const std::size_t count = std::min(chunk_frames, frames - first);
    std::memcpy(staging, input + first * block_align, count * block_align);
    convert_frames<kKind>(staging, count, block_align, channels, output + first, frames);
  }
}

template <SampleKind kKind>
[[gnu::always_inline]] inline void convert(const std::uint8_t* input, bool in_place,
                                           std::size_t frames, std::size_t block_align,
                                           std::size_t channels, float* output) {
  if (!in_place) {
    convert_frames<kKind>(input, frames, block_align, channels, output, frames);
  } else if (kKind == SampleKind::kF32 && channels == 1) {
    // Only packed mono fits in four bytes, and its floats were read straight into place.
  } else {
    convert_in_place<kKind>(input, frames, block_align, channels, output);
  }
}

// x86-64's baseline instruction set cannot shuffle bytes, which 24-bit samples and interleaved
// channels need in order to vectorise; the conversion loops, all inlined here, get a second
// build for AVX2 that is chosen when the program loads.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target_clones("avx2", "default")]]
#endif
void convert_kind(SampleKind kind, const std::uint8_t* input, bool in_place, std::size_t frames,
                  std::size_t block_align, std::size_t channels, float* output) {
  switch (kind) {
    case SampleKind::kU8:
      return convert<SampleKind::kU8>(input, in_place, frames, block_align, channels, output);
    case SampleKind::kS16:
      return convert<SampleKind::kS16>(input, in_place, frames, block_align, channels, output);
    case SampleKind::kS24:
      return convert<SampleKind::kS24>(input, in_place, frames, block_align, channels, output);
    case SampleKind::kS32:
      return convert<SampleKind::kS32>(input, in_place, frames, block_align, channels, output);
    case SampleKind::kF32:
      return convert<SampleKind::kF32>(input, in_place, frames, block_align, channels, output);
    case SampleKind::kF64:
      return convert<SampleKind::kF64>(input, in_place, frames, block_align, channels, output);
  }
}

// --- Files -------------------------------------------------------------------------------------

}  // namespace

Json wav_metadata_to_json(const WavFileMetadata& metadata) {
  Json record = Json::object();
  record["audioFormat"] = metadata.audio_format;
  record["channels"] = metadata.channels;
  record["sampleRate"] = metadata.sample_rate;
  record["byteRate"] = metadata.byte_rate;
  record["blockAlign"] = metadata.block_align;
  record["bitsPerSample"] = metadata.bits_per_sample;
  record["dataOffset"] = metadata.data_offset;
  record["dataSize"] = metadata.data_size;
  record["sampleCount"] = metadata.sample_count;
  record["duration"] = metadata.duration;
  return record;
}

const WavSystemCalls& real_wav_system_calls() {
  static const WavSystemCalls calls{
      // Non-blocking, so a FIFO named like a WAV file cannot hold the open for ever; the size
      // check that follows refuses it.
      [](const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); },
      [](int fd, struct stat* info) { return ::fstat(fd, info); },
      [](int fd, void* buffer, std::size_t count, off_t offset) {
        return ::pread(fd, buffer, count, offset);
      },
      [](int fd) { return ::close(fd); },
  };
  return calls;
}

Result<WavFileMetadata> read_wav_metadata_from_fd(int fd, const WavSystemCalls& calls) {
  Result<std::uint64_t> length = regular_file_length(fd, calls);
  if (!length) return length.take_error();
  ChunkSource source(calls, fd, *length);
  return parse_metadata(source, *length);
}

Result<WavRange> plan_wav_range(const WavFileMetadata& metadata, std::uint64_t start_sample,
                                std::uint64_t sample_count) {
  if (sample_count > kMaxRangeFrames) {
    return Error{"Partial reads are limited to " + std::to_string(kMaxRangeFrames) +
                 " samples per channel."};
  }
  const std::uint64_t start = std::min(start_sample, metadata.sample_count);
  return WavRange{start, std::min(metadata.sample_count - start, sample_count)};
}

std::size_t range_response_bytes(const WavFileMetadata& metadata, const WavRange& range) {
  return kRangeHeaderBytes + 4 * static_cast<std::size_t>(range.frames) * metadata.channels;
}

std::optional<Error> read_wav_range_into(int fd, const WavFileMetadata& metadata,
                                         const WavRange& range, std::uint8_t* response,
                                         const WavSystemCalls& calls) {
  const std::size_t frames = range.frames;
  const std::size_t channels = metadata.channels;
  const std::size_t block_align = metadata.block_align;
  std::memcpy(response, "VLR1", 4);
  store_u32(&response[4], kRangeHeaderBytes);
  store_u32(&response[8], metadata.channels);
  store_u32(&response[12], metadata.sample_rate);
  store_u64(&response[16], range.start);
  store_u64(&response[24], frames);
  if (frames == 0) return std::nullopt;

  // A frame of at most four bytes is no larger than its output, so the file's bytes are read
  // into the end of the response and converted there; wider frames need a buffer of their own.
  const std::size_t input_bytes = frames * block_align;
  const bool in_place = block_align <= 4;
  std::unique_ptr<std::uint8_t[]> own_buffer;
  std::uint8_t* input = nullptr;
  if (in_place) {
    input = response + range_response_bytes(metadata, range) - input_bytes;
  } else {
    own_buffer.reset(new (std::nothrow) std::uint8_t[input_bytes]);
    if (!own_buffer) return Error{system_error_text(ENOMEM)};
    input = own_buffer.get();
  }
  if (Failure failure = read_exact(calls, fd, input, input_bytes,
                                   metadata.data_offset + range.start * block_align)) {
    return failure;
  }

  Result<SampleKind> kind = sample_kind(metadata);
  if (!kind) return kind.take_error();
  // Callers hand memory aligned for floats and the samples start 32 bytes in.
  auto* output = reinterpret_cast<float*>(response + kRangeHeaderBytes);
  convert_kind(*kind, input, in_place, frames, block_align, channels, output);
  return std::nullopt;
}

Result<Bytes> read_wav_range_from_fd(int fd, const WavFileMetadata& metadata,
                                     std::uint64_t start_sample, std::uint64_t sample_count,
                                     const WavSystemCalls& calls) {
  Result<WavRange> range = plan_wav_range(metadata, start_sample, sample_count);
  if (!range) return range.take_error();
  // operator new's storage is suitably aligned for the floats.
  Result<Bytes> allocated = allocate_bytes(range_response_bytes(metadata, *range));
  if (!allocated) return allocated.take_error();
  if (std::optional<Error> failure =
          read_wav_range_into(fd, metadata, *range, allocated->data(), calls)) {
    return *failure;
  }
  return allocated;
}

Result<WavFileMetadata> read_wav_metadata(const std::string& path, const WavSystemCalls& calls) {
  if (!has_extension(path, "wav")) return Error{kWavExtensionText};
  const OpenFile file(calls, calls.open_read(path.c_str()));
  if (file.fd() < 0) return Error{last_system_error_text()};
  return read_wav_metadata_from_fd(file.fd(), calls);
}

Result<WavRangeSource> open_wav_range(const std::string& path, std::uint64_t start_sample,
                                      std::uint64_t sample_count, const WavSystemCalls& calls) {
  if (!has_extension(path, "wav")) return Error{kWavExtensionText};
  const int fd = calls.open_read(path.c_str());
  if (fd < 0) return Error{last_system_error_text()};
  Result<WavFileMetadata> metadata = read_wav_metadata_from_fd(fd, calls);
  Result<WavRange> range = metadata ? plan_wav_range(*metadata, start_sample, sample_count)
                                    : Result<WavRange>(metadata.take_error());
  if (!range) {
    calls.close(fd);
    return range.take_error();
  }
  return WavRangeSource{fd, *metadata, *range};
}

Result<Bytes> read_wav_sample_range_f32(const std::string& path, std::uint64_t start_sample,
                                        std::uint64_t sample_count, const WavSystemCalls& calls) {
  Result<WavRangeSource> source = open_wav_range(path, start_sample, sample_count, calls);
  if (!source) return source.take_error();
  const OpenFile file(calls, source->fd);
  Result<Bytes> allocated = allocate_bytes(range_response_bytes(source->metadata, source->range));
  if (!allocated) return allocated.take_error();
  if (std::optional<Error> failure = read_wav_range_into(file.fd(), source->metadata, source->range,
                                                         allocated->data(), calls)) {
    return *failure;
  }
  return allocated;
}

Result<Bytes> read_audio_file(const std::string& path, const WavSystemCalls& calls) {
  if (!has_extension(path, "wav")) return Error{kOnlyWavText};
  const OpenFile file(calls, calls.open_read(path.c_str()));
  if (file.fd() < 0) return Error{last_system_error_text()};
  Result<std::uint64_t> length = regular_file_length(file.fd(), calls);
  if (!length) return length.take_error();
  // One spare byte: a read that lands in it means the file grew since it was opened.
  Result<Bytes> allocated = allocate_bytes(static_cast<std::size_t>(*length) + 1);
  if (!allocated) return allocated.take_error();
  Bytes& content = allocated.value();
  std::size_t filled = 0;
  while (filled < content.size()) {
    Result<std::size_t> got =
        read_some(calls, file.fd(), content.data() + filled, content.size() - filled, filled);
    if (!got) return got.take_error();
    if (*got == 0) break;
    filled += *got;
  }
  // Bytes that match neither the old file nor the new one are never answered.
  if (filled != *length) return Error{kChangedText};
  content.resize(filled);
  return allocated;
}

}  // namespace veloran
