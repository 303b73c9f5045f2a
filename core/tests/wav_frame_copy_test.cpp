// The frame copy that saves untouched stretches of a recording: bytes pass unchanged when the
// encodings match, converted samples follow the interface encoder's rules (truncation toward
// zero, clamping, 1.0 on the largest code), channels map as the timeline reader maps them, and a
// file that no longer holds the range gives nothing at all.
#include "wav/wav_frame_copy.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"

namespace veloran {
namespace {

using test_support::FileTree;

// Writes the low `bytes` bytes of value, least significant first. Negative arguments convert to
// their two's-complement form, so le(-2, 2) gives FE FF.
std::string le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// A canonical WAV file: "fmt " with the given fields, then "data" holding `data`.
std::string wav(std::uint16_t format, std::uint16_t channels, std::uint16_t bits,
                std::uint16_t block_align, const std::string& data) {
  // The 16-byte fmt body uses a fixed 48000 sample rate with byte rate 48000 × block_align.
  // block_align is a separate argument so a test can make frames wider than their samples.
  const std::string fmt = le(format, 2) + le(channels, 2) + le(48000, 4) +
                          le(48000u * block_align, 4) + le(block_align, 2) + le(bits, 2);
  const std::string chunks = "fmt " + le(16, 4) + fmt + "data" + le(data.size(), 4) + data;
  // The RIFF size counts the 4 bytes of "WAVE" plus all chunks.
  return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks;
}

std::string floats(const std::vector<float>& values) {
  std::string out;
  // bit_cast keeps each float's exact bits, NaN included.
  for (const float value : values) out += le(std::bit_cast<std::uint32_t>(value), 4);
  return out;
}

// Copied collects what the sink received, the error text (empty on success) and the FramesGiven
// value on success.
struct Copied {
  std::string bytes;
  std::string error;
  std::optional<FramesGiven> given;
};

Copied copy(const std::string& path, std::uint64_t start, std::uint64_t count,
            WavSampleEncoding target) {
  Copied copied;
  // The first callback receives converted bytes. The second receives a descriptor, offset and
  // length to copy from the source, reads that range with pread and reports the byte count (0 if
  // the read fails). Both append to copied.bytes, so tests compare one string whichever path was
  // taken.
  const FrameSink sink{
      [&](std::span<const std::uint8_t> bytes) {
        copied.bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Result<std::monostate>{std::monostate{}};
      },
      [&](int fd, std::uint64_t offset, std::uint64_t length) {
        std::string stretch(length, '\0');
        // pread leaves the descriptor's file offset unchanged.
        const ssize_t got = ::pread(fd, stretch.data(), length, static_cast<off_t>(offset));
        copied.bytes += stretch.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got));
        return Result<std::uint64_t>{static_cast<std::uint64_t>(got < 0 ? 0 : got)};
      }};
  const Result<FramesGiven> outcome = copy_wav_frames(path, start, count, target, sink);
  if (!outcome) {
    copied.error = outcome.error();
  } else {
    copied.given = *outcome;
  }
  return copied;
}

TEST(WavFrameCopy, SameEncodingGivesTheFileBytesUnchanged) {
  // Every byte value appears, so a 32-bit or 64-bit sample that a float would round, and float
  // bit patterns such as NaN payloads, must survive too.
  std::string data;
  // 151 is odd, so (i × 151 + 7) mod 256 runs through all 256 byte values. The 384 bytes also
  // split evenly into every frame width used here, from 1 to 16 bytes.
  for (int i = 0; i < 24 * 16; ++i) data.push_back(static_cast<char>((i * 151 + 7) & 0xFF));
  struct Case {
    std::uint16_t format;
    std::uint16_t bits;
  };
  const Case encodings[] = {{1, 8}, {1, 16}, {1, 24}, {1, 32}, {3, 32}, {3, 64}};
  FileTree tree;
  for (const Case& encoding : encodings) {
    for (const std::uint16_t channels : {1, 2}) {
      SCOPED_TRACE(std::to_string(encoding.format) + "/" + std::to_string(encoding.bits) + "/" +
                   std::to_string(channels));
      // For example, 24-bit stereo gives 2 × 24 / 8 = 6 bytes, so frames 3 to 7 are bytes 18 to
      // 47.
      const std::size_t frame_bytes = channels * encoding.bits / 8u;
      const std::string path =
          tree.file("source.wav", wav(encoding.format, channels, encoding.bits,
                                      static_cast<std::uint16_t>(frame_bytes), data));
      // The target has the file's own format, bits and channels, so the copy must report
      // FramesGiven::as_stored.
      const Copied copied = copy(path, 3, 5, {encoding.format, encoding.bits, channels});
      EXPECT_EQ(copied.error, "");
      EXPECT_EQ(copied.bytes, data.substr(3 * frame_bytes, 5 * frame_bytes));
      EXPECT_EQ(copied.given, FramesGiven::as_stored);
    }
  }
}

TEST(WavFrameCopy, ConvertedSamplesFollowTheEncoderRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float below_one = std::nextafter(1.0f, 0.0f);  // 1 − 2⁻²⁴
  const std::vector<float> values{0.0f,  0.5f,         -0.5f,         1.0f,       -1.0f, 2.0f,
                                  -2.0f, 1.0f / 65536, -1.0f / 65536, 1.0f / 256, nan,   below_one};
  FileTree tree;
  const std::string path = tree.file("float.wav", wav(3, 1, 32, 4, floats(values)));
  struct Case {
    WavSampleEncoding target;
    std::vector<std::int64_t> codes;  // one per value, in order
  };
  // Each code is value × 2^(bits−1), truncated toward zero and clamped to the signed range, with
  // 1.0 giving the largest code and NaN giving 0. At 16 bits, 0.5 gives 16384, 2.0 clamps to 32767
  // and 1/65536 gives 0.5, which truncates to 0. At 8 bits, 128 is added: 0.5 gives 192. At 32
  // bits, below_one gives 2³¹ − 2⁷ = 2147483520.
  const Case cases[] = {
      // Unsigned 8-bit: the code is offset by 128.
      {{1, 8, 1}, {128, 192, 64, 255, 0, 255, 0, 128, 128, 128, 128, 255}},
      {{1, 16, 1}, {0, 16384, -16384, 32767, -32768, 32767, -32768, 0, 0, 128, 0, 32767}},
      {{1, 24, 1},
       {0, 4194304, -4194304, 8388607, -8388608, 8388607, -8388608, 128, -128, 32768, 0, 8388607}},
      {{1, 32, 1},
       {0, 1073741824, -1073741824, 2147483647, -2147483648LL, 2147483647, -2147483648LL, 32768,
        -32768, 8388608, 0, 2147483520}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.target.bits_per_sample);
    const Copied copied = copy(path, 0, values.size(), each.target);
    ASSERT_EQ(copied.error, "");
    EXPECT_EQ(copied.given, FramesGiven::re_encoded);
    const std::size_t width = each.target.bits_per_sample / 8u;
    std::string expected;
    for (const std::int64_t code : each.codes) {
      // le keeps only `width` bytes of the 64-bit code, so a negative code becomes its
      // two's-complement sample bytes.
      expected += le(static_cast<std::uint64_t>(code), static_cast<int>(width));
    }
    EXPECT_EQ(copied.bytes, expected);
  }

  // 64-bit float keeps every value as read, beyond full scale and NaN included.
  const Copied wide = copy(path, 0, values.size(), {3, 64, 1});
  ASSERT_EQ(wide.bytes.size(), values.size() * 8);
  for (std::size_t i = 0; i < values.size(); ++i) {
    double value = 0;
    std::memcpy(&value, wide.bytes.data() + i * 8, 8);
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_EQ(value, static_cast<double>(values[i])) << i;
    }
  }
}

TEST(WavFrameCopy, ChannelsAndLayoutsThatDifferAreConverted) {
  FileTree tree;
  // Frames of 16-bit mono: 1, −2, 3.
  const std::string mono = tree.file("mono.wav", wav(1, 1, 16, 2, le(1, 2) + le(-2, 2) + le(3, 2)));
  // Stereo frames (10, 20), (30, 40).
  const std::string stereo =
      tree.file("stereo.wav", wav(1, 2, 16, 4, le(10, 2) + le(20, 2) + le(30, 2) + le(40, 2)));
  // Mono 16-bit samples each padded to four bytes.
  const std::string padded =
      tree.file("padded.wav", wav(1, 1, 16, 4, le(5, 2) + "\xAA\xBB" + le(-6, 2) + "\xCC\xDD"));
  struct Case {
    const char* what;
    std::string path;
    std::uint64_t frames;
    WavSampleEncoding target;
    std::string expected;
  };
  // Mono to stereo repeats each sample, stereo to mono keeps the first channel, a 4-byte block
  // alignment skips the 2 pad bytes, and 16-bit integers become floats divided by 32768.
  const Case cases[] = {
      {"a mono file fills both channels",
       mono,
       3,
       {1, 16, 2},
       le(1, 2) + le(1, 2) + le(-2, 2) + le(-2, 2) + le(3, 2) + le(3, 2)},
      {"a mono target takes the first channel", stereo, 2, {1, 16, 1}, le(10, 2) + le(30, 2)},
      {"padded frames are packed", padded, 2, {1, 16, 1}, le(5, 2) + le(-6, 2)},
      {"16-bit samples become floats",
       mono,
       3,
       {3, 32, 1},
       floats({1.0f / 32768, -2.0f / 32768, 3.0f / 32768})},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const Copied copied = copy(each.path, 0, each.frames, each.target);
    EXPECT_EQ(copied.error, "");
    EXPECT_EQ(copied.bytes, each.expected);
    EXPECT_EQ(copied.given, FramesGiven::re_encoded);
  }
}

TEST(WavFrameCopy, AFileThatNoLongerHoldsTheRangeGivesNothing) {
  FileTree tree;
  // 20 bytes of 16-bit mono hold 10 frames, numbered 0 to 9.
  const std::string path = tree.file("short.wav", wav(1, 1, 16, 2, std::string(20, '\x01')));
  const std::string changed = "The file changed while it was being read.";
  struct Case {
    const char* what;
    std::string path;
    std::uint64_t start;
    std::uint64_t count;
    std::string error;
  };
  // Frames 8 to 10 and frames 0 to 10 both reach past frame 9, and a start of 2⁶⁴ − 1 would wrap
  // when the count is added. All three give the changed-file error. The extension is refused even
  // when the contents are a valid WAV.
  const Case cases[] = {
      {"past the end", path, 8, 3, changed},
      {"a count beyond the file", path, 0, 11, changed},
      {"a start that would wrap around", path, std::numeric_limits<std::uint64_t>::max(), 2,
       changed},
      {"missing", tree.path("gone.wav"), 0, 1, "No such file or directory (os error 2)"},
      {"no longer a WAV file", tree.file("text.wav", "some text"), 0, 1,
       "The file is not a valid RIFF WAV container."},
      {"another extension", tree.file("a.txt", wav(1, 1, 16, 2, "ab")), 0, 1,
       "The file must use the .wav extension."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const Copied copied = copy(each.path, each.start, each.count, {1, 16, 1});
    EXPECT_EQ(copied.error, each.error);
    // On any failure nothing at all reaches the sink.
    EXPECT_EQ(copied.bytes, "");
  }
  // The last whole frame is still inside.
  EXPECT_EQ(copy(path, 9, 1, {1, 16, 1}).bytes, std::string(2, '\x01'));
}

TEST(WavFrameCopy, OnlyWritableEncodingsAreAccepted) {
  struct Case {
    std::uint64_t format;
    std::uint64_t bits;
    std::uint64_t channels;
    bool accepted;
  };
  // With format tag 1 (integer PCM) and 3 (IEEE float), 12-bit PCM, 16-bit float, tag 2 and zero
  // channels are refused. 8 bits × 65535 channels is 65535 bytes, which still fits the 16-bit
  // block alignment; 16 bits × 65535 is 131070 bytes, which does not. 2⁶² channels checks that the
  // frame-size product cannot overflow.
  const Case cases[] = {
      {1, 24, 2, true},
      {3, 64, 1, true},
      {1, 8, 65535, true},
      {1, 12, 1, false},
      {3, 16, 1, false},
      {2, 16, 1, false},
      {1, 16, 0, false},
      // A frame larger than the header's 16-bit block alignment field.
      {1, 16, 65535, false},
      {1, 16, 1ULL << 62, false},
  };

  for (const Case& each : cases) {
    SCOPED_TRACE(std::to_string(each.format) + "/" + std::to_string(each.bits) + "/" +
                 std::to_string(each.channels));
    EXPECT_EQ(writable_sample_encoding(each.format, each.bits, each.channels).ok(), each.accepted);
  }
}

}  // namespace
}  // namespace veloran
