// The frame copy: a stretch of the file handed on whole when the encodings match, otherwise the
// range reader's floats re-encoded block by block. Memory stays the same whatever the length.
#include "wav/wav_frame_copy.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"
#include "wav/riff_file.hpp"

namespace veloran {
namespace {

constexpr const char* kChangedText = "The file changed while it was being read.";
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint64_t kConvertedBlockFrames = 65536;

std::size_t bytes_per_sample(const WavSampleEncoding& encoding) {
  return (encoding.bits_per_sample + 7u) / 8u;
}

// Full-scale integer of a PCM depth, truncated toward zero: the reader divides by 2^(bits − 1),
// so multiplying by the same power gives back every value it read, and 1.0 lands on the largest
// positive code. Computed in double precision, as the interface's encoder does.
std::int64_t to_pcm(float sample, double scale) {
  if (std::isnan(sample)) return 0;
  const double clamped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
  return static_cast<std::int64_t>(std::min(scale - 1, std::trunc(clamped * scale)));
}

void store_le(std::uint8_t* out, std::uint64_t bits, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void encode_sample(float sample, const WavSampleEncoding& target, std::uint8_t* out) {
  if (target.audio_format == kFormatFloat) {
    // Float files keep values beyond full scale, as the readers do.
    if (target.bits_per_sample == 64) {
      const double wide = sample;
      std::memcpy(out, &wide, sizeof wide);
    } else {
      std::memcpy(out, &sample, sizeof sample);
    }
    return;
  }
  switch (target.bits_per_sample) {
    case 8:
      out[0] = static_cast<std::uint8_t>(to_pcm(sample, 128.0) + 128);
      return;
    case 24:
      store_le(out, static_cast<std::uint64_t>(to_pcm(sample, 8388608.0)), 3);
      return;
    case 32:
      store_le(out, static_cast<std::uint64_t>(to_pcm(sample, 2147483648.0)), 4);
      return;
    default:
      store_le(out, static_cast<std::uint64_t>(to_pcm(sample, 32768.0)), 2);
      return;
  }
}

bool stores_target_bytes(const WavFileMetadata& source, const WavSampleEncoding& target) {
  return source.audio_format == target.audio_format &&
         source.bits_per_sample == target.bits_per_sample && source.channels == target.channels &&
         source.block_align == target.channels * bytes_per_sample(target);
}

Result<std::monostate> copy_bytes(int fd, const WavFileMetadata& source, std::uint64_t start,
                                  std::uint64_t count, const FrameSink& sink) {
  const std::uint64_t length = count * source.block_align;
  const Result<std::uint64_t> copied =
      sink.file_range(fd, source.data_offset + start * source.block_align, length);
  if (!copied) return copied.take_error();
  // The file was long enough when its header was read: it shrank since.
  if (*copied != length) return Error{kChangedText};
  return std::monostate{};
}

Result<std::monostate> copy_converted(int fd, const WavFileMetadata& source, std::uint64_t start,
                                      std::uint64_t count, const WavSampleEncoding& target,
                                      const ByteSink& sink, const WavSystemCalls& calls) {
  const std::size_t sample_bytes = bytes_per_sample(target);
  const std::size_t frame_bytes = sample_bytes * target.channels;
  std::vector<std::uint8_t> encoded;
  for (std::uint64_t done = 0; done < count;) {
    const std::uint64_t wanted = std::min(kConvertedBlockFrames, count - done);
    const Result<Bytes> range = read_wav_range_from_fd(fd, source, start + done, wanted, calls);
    if (!range) return Error{range.error()};
    // The response's floats follow its header, one channel after the other.
    const auto* floats = reinterpret_cast<const float*>(range->data() + kRangeHeaderBytes);
    const std::size_t frames = (range->size() - kRangeHeaderBytes) / 4 / source.channels;
    if (frames != wanted) return Error{kChangedText};
    encoded.resize(frames * frame_bytes);
    for (std::size_t c = 0; c < target.channels; ++c) {
      const float* channel = floats + (c < source.channels ? c : 0) * frames;
      std::uint8_t* out = encoded.data() + c * sample_bytes;
      for (std::size_t f = 0; f < frames; ++f, out += frame_bytes) {
        encode_sample(channel[f], target, out);
      }
    }
    if (Result<std::monostate> given = sink(encoded); !given) return given;
    done += frames;
  }
  return std::monostate{};
}

}  // namespace

Result<WavSampleEncoding> writable_sample_encoding(std::uint64_t audio_format,
                                                   std::uint64_t bits_per_sample,
                                                   std::uint64_t channels) {
  const bool pcm = audio_format == kFormatPcm && (bits_per_sample == 8 || bits_per_sample == 16 ||
                                                  bits_per_sample == 24 || bits_per_sample == 32);
  const bool float_samples =
      audio_format == kFormatFloat && (bits_per_sample == 32 || bits_per_sample == 64);
  if (!pcm && !float_samples) {
    return Error{"A WAV file can be written as 8, 16, 24 or 32-bit PCM or 32 or 64-bit float."};
  }
  // A frame's size must fit the 16-bit block alignment field of the header.
  if (channels == 0 || channels > 0xFFFF || channels * (bits_per_sample / 8) > 0xFFFF) {
    return Error{"The channel count of the WAV file is invalid."};
  }
  return WavSampleEncoding{static_cast<std::uint16_t>(audio_format),
                           static_cast<std::uint16_t>(bits_per_sample),
                           static_cast<std::uint16_t>(channels)};
}

Result<FramesGiven> copy_wav_frames(const std::string& path, std::uint64_t start,
                                    std::uint64_t count, const WavSampleEncoding& target,
                                    const FrameSink& sink, const WavSystemCalls& calls) {
  if (!has_extension(path, "wav")) return Error{kWavExtensionText};
  const OpenFile file(calls, calls.open_read(path.c_str()));
  if (file.fd() < 0) return Error{last_system_error_text()};
  const Result<WavFileMetadata> source = read_wav_metadata_from_fd(file.fd(), calls);
  if (!source) return Error{source.error()};
  // The range was taken from the file as the document opened it; a file that no longer holds
  // it was replaced or cut since, and its samples would not be the ones the user edited.
  if (count > source->sample_count || start > source->sample_count - count) {
    return Error{kChangedText};
  }
  if (stores_target_bytes(*source, target)) {
    Result<std::monostate> copied = copy_bytes(file.fd(), *source, start, count, sink);
    if (!copied) return copied.take_error();
    return FramesGiven::as_stored;
  }
  Result<std::monostate> converted =
      copy_converted(file.fd(), *source, start, count, target, sink.bytes, calls);
  if (!converted) return converted.take_error();
  return FramesGiven::re_encoded;
}

}  // namespace veloran
