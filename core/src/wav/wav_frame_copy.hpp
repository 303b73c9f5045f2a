// Copies a range of frames of a WAV file into a file being written, in the sample encoding the
// new file uses, so a saved recording's untouched stretches never travel through the interface.
// Headers, other chunks and where the bytes go belong to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "veloran/result.hpp"
#include "wav/metadata_chunk_copy.hpp"
#include "wav/wav_reader.hpp"

namespace veloran {

// The sample encoding of the file being written: integer PCM of 8, 16, 24 or 32 bits, or IEEE
// float of 32 or 64 bits, with its channel count; frames are packed.
struct WavSampleEncoding {
  std::uint16_t audio_format = 1;
  std::uint16_t bits_per_sample = 16;
  std::uint16_t channels = 1;
};

// The encoding named by a caller's numbers, or the reason it is not one this program writes.
Result<WavSampleEncoding> writable_sample_encoding(std::uint64_t audio_format,
                                                   std::uint64_t bits_per_sample,
                                                   std::uint64_t channels);

// Where copied frames go: encoded samples as bytes, or, for a byte-for-byte copy, a stretch of
// the open source file (descriptor, offset, length), which answers the bytes it took.
struct FrameSink {
  ByteSink bytes;
  std::function<Result<std::uint64_t>(int, std::uint64_t, std::uint64_t)> file_range;
};

// How a copy gave its frames: the file's own bytes, or samples decoded and encoded again.
enum class FramesGiven { as_stored, re_encoded };

// Gives the sink frames [start, start + count) of the WAV file at `path`, encoded as `target`:
// channel i of the target takes channel i of the file, or its channel 0 when the file has fewer.
// When the file already stores packed frames in that encoding with that many channels, its bytes
// go to the sink as a stretch of the file; otherwise each sample is read as a 32-bit float, as the
// range reader gives it, and written as the interface's encoder writes it. A range that does not
// lie inside the file's frames is refused before anything is given to the sink. The answer says
// which of the two it was: a reader of the stored bytes gets back exactly what it read before.
Result<FramesGiven> copy_wav_frames(const std::string& path, std::uint64_t start,
                                    std::uint64_t count, const WavSampleEncoding& target,
                                    const FrameSink& sink,
                                    const WavSystemCalls& calls = real_wav_system_calls());

}  // namespace veloran
