// The WAV reader against the shared fixture table (tools/fixtures/wav_fixtures.py: expected
// samples from Python's wave module with NumPy, and sox; broken files with their texts), then
// the container's edge cases as tiny hand-built files, the range reader's limits, failing system
// calls and the three commands through the bridge.
#include "wav/wav_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "veloran/dispatcher.hpp"
#include "wav/wav_commands.hpp"

namespace veloran {
namespace {

namespace fs = std::filesystem;

// --- Helpers -----------------------------------------------------------------------------------

class TempDir {
 public:
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer and creates a directory with
  // that unique name. If it fails, path_ stays empty: the destructor then removes nothing, and
  // file() returns the bare name.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "veloran-wav-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // Copies and moves are deleted, so exactly one object owns the directory and removes it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  // Removes the whole tree, including every fixture written into it. The error_code overload
  // reports failures through `ignored` instead of throwing, so a directory that cannot be removed
  // cannot throw from a destructor.
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // Joins the name under the temporary directory. Tests call this with the same name more than
  // once to overwrite one scratch file between cases.
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Truncates any earlier content, so one path can be reused across table rows. The ASSERT records a
// fatal failure, but in a void helper it ends only this function; the caller goes on.
void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Reads the file byte for byte through istreambuf_iterator. A missing or unreadable file yields an
// empty vector rather than an error.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProcessOutput {
  // -1 means popen failed or the child did not exit normally; otherwise it holds the child's exit
  // code.
  int status = -1;
  std::string output;
};

// Runs a shell command and collects what it writes to standard output.
ProcessOutput run(const std::string& command) {
  ProcessOutput result;
  // popen runs the command through the shell and pipes only standard output. Callers add "2>&1" or
  // other redirections to the command text when they want standard error.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 65536> buffer{};
  std::size_t got = 0;
  // Reads in 64 KiB pieces until fread returns 0, at end of output or on a read error. Binary
  // output such as a range response is kept whole because append takes an explicit length.
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), got);
  }
  const int status = ::pclose(pipe);
  // A child killed by a signal has no exit code, so it is reported as -1, like a failed popen.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Wraps the text in single quotes, so the shell passes a path or JSON text containing spaces,
// double quotes or braces as one argument.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// memcpy reads the field in host byte order with no alignment requirement on the offset.
std::uint32_t u32_at(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, &bytes[offset], sizeof value);
  return value;
}

std::uint64_t u64_at(const Bytes& bytes, std::size_t offset) {
  std::uint64_t value = 0;
  std::memcpy(&value, &bytes[offset], sizeof value);
  return value;
}

// `index` counts floats after the response header. For example, index 1 reads bytes
// kRangeHeaderBytes + 4 to kRangeHeaderBytes + 7.
float float_at(const Bytes& bytes, std::size_t index) {
  float value = 0;
  std::memcpy(&value, &bytes[kRangeHeaderBytes + 4 * index], sizeof value);
  return value;
}

// Checks the response layout: "VLR1" at offset 0, the value 32 at offset 4, channels at 8, sample
// rate at 12, the 64-bit start at 16 and the 64-bit frame count at 24. The total length must be
// the header plus 4 bytes per channel per frame; for example, 2 channels and 3 frames give
// kRangeHeaderBytes + 24.
void expect_range_header(const Bytes& response, std::uint32_t channels, std::uint32_t sample_rate,
                         std::uint64_t start, std::uint64_t frames) {
  // Stops before the fixed-offset reads below when the response is too short to hold them.
  ASSERT_GE(response.size(), kRangeHeaderBytes);
  EXPECT_EQ(std::string(response.begin(), response.begin() + 4), "VLR1");
  EXPECT_EQ(u32_at(response, 4), 32u);
  EXPECT_EQ(u32_at(response, 8), channels);
  EXPECT_EQ(u32_at(response, 12), sample_rate);
  EXPECT_EQ(u64_at(response, 16), start);
  EXPECT_EQ(u64_at(response, 24), frames);
  EXPECT_EQ(response.size(), kRangeHeaderBytes + 4 * channels * frames);
}

// Compares float bit patterns (so -0.0, infinities and exact rounding all count); reports the
// first difference only.
void expect_same_floats(const std::uint8_t* actual, const std::uint8_t* expected, std::size_t count,
                        const std::string& what) {
  for (std::size_t i = 0; i < count; ++i) {
    // Compares bytes rather than floats: == would treat -0.0 and 0.0 as equal and would never
    // match a NaN.
    if (std::memcmp(actual + 4 * i, expected + 4 * i, 4) != 0) {
      float a = 0;
      float e = 0;
      std::memcpy(&a, actual + 4 * i, 4);
      std::memcpy(&e, expected + 4 * i, 4);
      ADD_FAILURE() << what << ": sample " << i << " of " << count << " is " << a << ", expected "
                    << e;
      return;
    }
  }
}

// --- Hand-built files --------------------------------------------------------------------------

// Grown with insert rather than push_back: GCC 12 reports a false overflow for push_back on
// an empty vector with the default-init allocator once it is inlined here.
void append_u16(Bytes& out, std::uint16_t value) {
  // Little-endian: low byte first. For example, 0x1234 becomes 34 12.
  const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value),
                                static_cast<std::uint8_t>(value >> 8)};
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void append_u32(Bytes& out, std::uint32_t value) {
  // Little-endian, low byte first. Each shift keeps one byte after the cast; for example, 44
  // becomes 2C 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One RIFF sub-chunk: a four-character id and a body. declared_size lets a case write a size field
// that disagrees with the body, for truncation tests.
struct Chunk {
  std::string id;
  Bytes body;
  std::optional<std::uint32_t> declared_size = std::nullopt;  // the body's size when absent
};

// RIFF container with the chunks in order, each odd body followed by its pad byte.
Bytes wav_file(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> riff_size = {},
               const Bytes& prefix = {}) {
  // The RIFF size field counts from "WAVE" onward, so the body is assembled first and measured
  // afterwards.
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    body.insert(body.end(), chunk.id.begin(), chunk.id.end());
    append_u32(body, chunk.declared_size.value_or(static_cast<std::uint32_t>(chunk.body.size())));
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    // The pad byte follows an odd body but is not counted in its size field. For example, a 3-byte
    // chunk occupies 8 + 3 + 1 = 12 bytes.
    if (chunk.body.size() % 2 == 1) body.push_back(0);
  }
  // Bytes placed before "RIFF" let the header-search tests put junk in front of the container.
  Bytes file = prefix;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  // With a 16-byte fmt and a 6-byte data chunk, the size is 4 + (8 + 16) + (8 + 6) = 42. The
  // samples then start at 12 + 24 + 8 = 44, the data offset most cases below expect.
  append_u32(file, riff_size.value_or(static_cast<std::uint32_t>(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Defaults describe PCM (tag 1), mono, 8000 Hz, 16-bit samples in 2-byte frames. Cases override
// single fields with designated initializers.
struct Fmt {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sample_rate = 8000;
  std::uint16_t block_align = 2;
  std::uint16_t bits = 16;
  std::optional<std::uint32_t> byte_rate = std::nullopt;  // sample_rate × block_align if absent
};

// The 16-byte classic layout: tag, channels, rate, byte rate, block align, bits. The default byte
// rate is 8000 × 2 = 16000.
Bytes fmt_body(const Fmt& fmt) {
  Bytes body;
  append_u16(body, fmt.tag);
  append_u16(body, fmt.channels);
  append_u32(body, fmt.sample_rate);
  append_u32(body, fmt.byte_rate.value_or(fmt.sample_rate * fmt.block_align));
  append_u16(body, fmt.block_align);
  append_u16(body, fmt.bits);
  return body;
}

// A 40-byte extensible "fmt " whose sub-format GUID starts with `sub_format`.
Bytes extensible_fmt_body(Fmt fmt, std::uint16_t sub_format) {
  // 0xFFFE (65534) is the extensible tag; the real encoding comes from the sub-format that
  // follows.
  fmt.tag = 0xFFFE;
  Bytes body = fmt_body(fmt);
  // 22 extension bytes follow: 2 for valid bits, 4 for the channel mask and 16 for the GUID. That
  // brings the body to 16 + 2 + 22 = 40 bytes.
  append_u16(body, 22);
  append_u16(body, fmt.bits);
  append_u32(body, 1);
  // The sub-format fills the GUID's first two bytes; the fixed 14 bytes below complete it.
  append_u16(body, sub_format);
  const Bytes guid_tail = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  body.insert(body.end(), guid_tail.begin(), guid_tail.end());
  return body;
}

Chunk fmt_chunk(const Fmt& fmt) { return Chunk{"fmt ", fmt_body(fmt)}; }
Chunk data_chunk(Bytes samples) { return Chunk{"data", std::move(samples)}; }

// A 16-bit mono file of `frames` samples valued 0, 1, 2, ...
Bytes pcm16_mono(std::size_t frames) {
  Bytes samples;
  // Frame f holds f truncated to 16 bits. Frames below 32768 decode to f / 32768; larger ones wrap
  // negative, as the system-call tests rely on.
  for (std::size_t f = 0; f < frames; ++f) append_u16(samples, static_cast<std::uint16_t>(f));
  return wav_file({fmt_chunk(Fmt{}), data_chunk(samples)});
}

// --- Decoding against independent readers ------------------------------------------------------

class WavReferenceFiles : public testing::Test {
 protected:
  // Runs the fixture generator once for the whole suite, writing the WAV files, their .f32
  // references and manifest.json into one temporary directory. A failed ASSERT here returns early
  // and leaves manifest_ null; SetUp turns that into a failure of each test instead of a null
  // dereference.
  static void SetUpTestSuite() {
    directory_ = new TempDir();
    const std::string script = std::string(VELORAN_SOURCE_DIR) + "/tools/fixtures/wav_fixtures.py";
    const ProcessOutput made =
        run("/usr/bin/python3 " + quoted(script) + " table " + quoted(directory_->path().string()));
    ASSERT_EQ(made.status, 0) << made.output;
    std::ifstream manifest(directory_->file("manifest.json"));
    // With the third argument false, parse does not throw on bad JSON. SetUp then rejects any
    // result that is not a non-empty array.
    manifest_ = new Json(Json::parse(manifest, nullptr, false));
  }
  // Frees the shared objects. Deleting the TempDir also removes every generated fixture.
  static void TearDownTestSuite() {
    delete manifest_;
    delete directory_;
    manifest_ = nullptr;
    directory_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(manifest_, nullptr);
    ASSERT_TRUE(manifest_->is_array() && !manifest_->empty()) << "fixtures were not generated";
  }

  // Each manifest entry names a base; "<name>.wav" is the input and "<name>.f32" holds its
  // expected floats.
  static std::string wav_path(const Json& entry) {
    return directory_->file(entry["name"].get<std::string>() + ".wav");
  }
  // The reference holds raw 32-bit floats laid out channel by channel: all of channel 0's frames,
  // then channel 1's, and so on. The range comparisons below index it that way.
  static Bytes reference(const Json& entry) {
    return read_file(directory_->file(entry["name"].get<std::string>() + ".f32"));
  }

  // Shared by every test in the suite, created in SetUpTestSuite and freed in TearDownTestSuite.
  static TempDir* directory_;
  static Json* manifest_;
};

TempDir* WavReferenceFiles::directory_ = nullptr;
Json* WavReferenceFiles::manifest_ = nullptr;

TEST_F(WavReferenceFiles, DecodesLikeIndependentReaders) {
  for (const Json& entry : *manifest_) {
    // Entries with an "error" field are broken files; the next test checks those.
    if (entry.contains("error")) continue;
    const std::string name =
        entry["name"].get<std::string>() + " (" + entry["source"].get<std::string>() + ")";
    SCOPED_TRACE(name);
    const Result<WavFileMetadata> metadata = read_wav_metadata(wav_path(entry));
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    EXPECT_EQ(metadata->audio_format, entry["audioFormat"].get<int>());
    EXPECT_EQ(metadata->channels, entry["channels"].get<int>());
    EXPECT_EQ(metadata->sample_rate, entry["sampleRate"].get<std::uint32_t>());
    EXPECT_EQ(metadata->byte_rate, entry["byteRate"].get<std::uint32_t>());
    EXPECT_EQ(metadata->block_align, entry["blockAlign"].get<int>());
    EXPECT_EQ(metadata->bits_per_sample, entry["bitsPerSample"].get<int>());
    const auto frames = entry["frames"].get<std::uint64_t>();
    EXPECT_EQ(metadata->sample_count, frames);
    // For example, 96000 frames at 48000 Hz give a duration of 2.0 seconds.
    EXPECT_DOUBLE_EQ(metadata->duration,
                     static_cast<double>(frames) / entry["sampleRate"].get<double>());

    const std::size_t channels = metadata->channels;
    const Bytes expected = reference(entry);
    // The reference must hold exactly 4 bytes per channel per frame, or the slices taken below
    // would read past it.
    ASSERT_EQ(expected.size(), 4 * channels * frames);

    const Result<Bytes> whole = read_wav_sample_range_f32(wav_path(entry), 0, frames);
    ASSERT_TRUE(whole.ok()) << whole.error();
    expect_range_header(*whole, metadata->channels, metadata->sample_rate, 0, frames);
    expect_same_floats(whole->data() + kRangeHeaderBytes, expected.data(), channels * frames,
                       "whole file");

    // A range in the middle: each channel's slice of the reference, channel-major.
    const std::uint64_t start = frames / 3;
    // The header check expects exactly `count` frames, so this holds only for fixtures with at
    // least start + 4099 frames. Past the end, the reader would clamp the count.
    const std::uint64_t count = 4099;
    const Result<Bytes> part = read_wav_sample_range_f32(wav_path(entry), start, count);
    ASSERT_TRUE(part.ok()) << part.error();
    expect_range_header(*part, metadata->channels, metadata->sample_rate, start, count);
    // In the response, channel c's slice starts c × count floats after the header. In the
    // reference, channel c starts at c × frames. For example, with 30000 frames, start 10000 and
    // channel 1, the reference slice begins at float 40000.
    for (std::size_t c = 0; c < channels; ++c) {
      expect_same_floats(part->data() + kRangeHeaderBytes + 4 * c * count,
                         expected.data() + 4 * (c * frames + start), count,
                         "range, channel " + std::to_string(c));
    }
  }
}

TEST_F(WavReferenceFiles, RefusesBrokenFilesWithTheirTexts) {
  for (const Json& entry : *manifest_) {
    if (!entry.contains("error")) continue;
    SCOPED_TRACE(entry["name"].get<std::string>());
    // Even a one-frame request must be refused with the exact text the manifest records.
    const Result<Bytes> range = read_wav_sample_range_f32(wav_path(entry), 0, 1);
    ASSERT_FALSE(range.ok());
    EXPECT_EQ(range.error(), entry["error"].get<std::string>());
  }
}

TEST_F(WavReferenceFiles, VeloranCmdAnswersMetadataAndSamples) {
  // Both fixtures are looked up by name in the manifest. If a name appeared twice, the last entry
  // would win.
  for (const char* fixture : {"sox-s24-3ch", "wave-pcm16-2ch"}) {
    SCOPED_TRACE(fixture);
    const Json* entry = nullptr;
    for (const Json& candidate : *manifest_) {
      if (candidate["name"] == fixture) entry = &candidate;
    }
    ASSERT_NE(entry, nullptr);
    const std::string cmd = std::string(VELORAN_CMD_PATH);
    const auto frames = (*entry)["frames"].get<std::uint64_t>();

    // "2>&1" puts any error text into the output, so a failure message shows what the command
    // printed.
    const ProcessOutput metadata = run(cmd + " read_wav_metadata " +
                                       quoted(Json{{"path", wav_path(*entry)}}.dump()) + " 2>&1");
    ASSERT_EQ(metadata.status, 0) << metadata.output;
    const Json record = Json::parse(metadata.output, nullptr, false);
    std::vector<std::string> keys;
    // Comparing against a vector checks the key order as well as the key names.
    for (const auto& item : record.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"audioFormat", "channels", "sampleRate", "byteRate",
                                              "blockAlign", "bitsPerSample", "dataOffset",
                                              "dataSize", "sampleCount", "duration"}));
    EXPECT_EQ(record["channels"], (*entry)["channels"]);
    EXPECT_EQ(record["sampleCount"], frames);

    const Json arguments{{"path", wav_path(*entry)}, {"startSample", 0}, {"sampleCount", frames}};
    // No redirection here: standard output carries only the binary response, so the whole output
    // is compared byte for byte.
    const ProcessOutput range = run(cmd + " read_wav_sample_range_f32 " + quoted(arguments.dump()));
    ASSERT_EQ(range.status, 0);
    const Bytes response(range.output.begin(), range.output.end());
    const Bytes expected = reference(*entry);
    expect_range_header(response, (*entry)["channels"].get<std::uint32_t>(),
                        (*entry)["sampleRate"].get<std::uint32_t>(), 0, frames);
    ASSERT_EQ(response.size(), kRangeHeaderBytes + expected.size());
    expect_same_floats(response.data() + kRangeHeaderBytes, expected.data(), expected.size() / 4,
                       "veloran-cmd range");
  }
}

// The redirections apply left to right: standard error first goes to the pipe, then standard
// output to /dev/null. The captured output is therefore only what the command wrote to standard
// error.
TEST(WavCommandLine, ErrorsGoToStandardErrorWithStatusOne) {
  const TempDir directory;
  const ProcessOutput missing =
      run(std::string(VELORAN_CMD_PATH) + " read_wav_metadata " +
          quoted(Json{{"path", directory.file("absent.wav")}}.dump()) + " 2>&1 >/dev/null");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "No such file or directory (os error 2)\n");
}

// --- Container edge cases ----------------------------------------------------------------------

struct MetadataCase {
  const char* why;
  Bytes file;
  const char* error;  // nullptr when the file is accepted
  // The expected values below are checked only for rows the reader accepts.
  std::uint16_t audio_format = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t data_size = 0;
  std::uint64_t sample_count = 0;
};

TEST(WavMetadata, ContainerEdgeCases) {
  // Three 16-bit mono frames with the values 1, 2 and 3.
  const Bytes six_bytes = {1, 0, 2, 0, 3, 0};
  const Fmt float32{.tag = 3, .block_align = 4, .bits = 32};
  const Bytes junk_prefix(100, 'x');
  // A 12-byte "RIFF....WAVX" block in front of the real header. The search must pass over it,
  // which moves the data offset from 44 to 56. The 100-byte junk prefix likewise gives 144.
  Bytes false_start = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'};
  // Worked offsets: a 3-byte chunk before fmt takes 12 bytes, giving 12 + 12 + 24 + 8 = 56. Data
  // placed first sits at 12 + 8 = 20. Two fmt chunks give 12 + 48 + 8 = 68. A second data chunk
  // gives 12 + 24 + 14 + 8 = 58. A 7-byte data chunk holds 3 whole frames. With RIFF size 40 the
  // data body has only 4 of its 6 bytes inside the RIFF. With size 28 the RIFF ends right after
  // fmt.
  const MetadataCase cases[] = {
      {"plain 16-bit mono", wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}), nullptr, 1, 44, 6,
       3},
      {"bytes before the RIFF header",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}, {}, junk_prefix), nullptr, 1, 144, 6, 3},
      {"a RIFF without WAVE is not the header",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}, {}, false_start), nullptr, 1, 56, 6, 3},
      {"RIFF size larger than the file (streaming writers)",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}, 0xFFFFFFFF), nullptr, 1, 44, 6, 3},
      {"a 3-byte chunk is followed by its pad byte",
       wav_file({Chunk{"odd ", {7, 7, 7}}, fmt_chunk(Fmt{}), data_chunk(six_bytes)}), nullptr, 1,
       56, 6, 3},
      {"odd data size: whole frames only, pad byte skipped",
       wav_file({fmt_chunk(Fmt{}), data_chunk({1, 0, 2, 0, 3, 0, 9}), Chunk{"LIST", {1, 2}}}),
       nullptr, 1, 44, 7, 3},
      {"chunks in any order, unknown ones skipped",
       wav_file({data_chunk(six_bytes), Chunk{"bext", Bytes(30, 0)}, fmt_chunk(Fmt{})}), nullptr, 1,
       20, 6, 3},
      {"a later fmt replaces an earlier one",
       wav_file({fmt_chunk(float32), fmt_chunk(Fmt{}), data_chunk(six_bytes)}), nullptr, 1, 68, 6,
       3},
      {"a later data replaces an earlier one",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes), data_chunk({5, 0})}), nullptr, 1, 58, 2,
       1},
      {"a partial chunk header at the end is ignored",
       [&] {
         Bytes file = wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)});
         // Five trailing bytes: room for an id and one byte, but not a full 8-byte chunk header.
         file.insert(file.end(), {'j', 'u', 'n', 'k', 1});
         // Byte 4 is the low byte of the RIFF size. 42 + 5 does not carry, so the five trailing
         // bytes now count inside the RIFF.
         file[4] += 5;
         return file;
       }(),
       nullptr, 1, 44, 6, 3},
      {"extensible 40-byte header naming float",
       wav_file({Chunk{"fmt ", extensible_fmt_body(float32, 3)}, data_chunk(Bytes(8, 0))}), nullptr,
       3, 68, 8, 2},
      {"12-bit PCM in two bytes passes the metadata reader",
       wav_file({fmt_chunk(Fmt{.bits = 12}), data_chunk(six_bytes)}), nullptr, 1, 44, 6, 3},
      {"blockAlign 4 for 16-bit mono (padded frames)",
       wav_file({fmt_chunk(Fmt{.block_align = 4}), data_chunk(Bytes(10, 0))}), nullptr, 1, 44, 10,
       2},
      {"empty data chunk", wav_file({fmt_chunk(Fmt{}), data_chunk({})}), nullptr, 1, 44, 0, 0},

      {"empty file", {}, "The file is not a valid RIFF WAV container."},
      {"no RIFF header", Bytes(200, 'a'), "The file is not a valid RIFF WAV container."},
      {"RIFF and WAVE without the 12 bytes between",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'},
       "The file is not a valid RIFF WAV container."},
      {"data declared longer than the file",
       wav_file({fmt_chunk(Fmt{}), Chunk{"data", six_bytes, 1000}}),
       "The WAV file contains a truncated chunk."},
      {"a chunk running past the RIFF size",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}, 36 + 4),
       "The WAV file contains a truncated chunk."},
      {"RIFF size ends before the data chunk",
       wav_file({fmt_chunk(Fmt{}), data_chunk(six_bytes)}, 28),
       "The WAV fmt and data chunks are required."},
      {"no fmt chunk", wav_file({data_chunk(six_bytes)}),
       "The WAV fmt and data chunks are required."},
      {"no data chunk", wav_file({fmt_chunk(Fmt{})}), "The WAV fmt and data chunks are required."},
      {"fmt shorter than 16 bytes is skipped",
       [&] {
         Bytes body = fmt_body(Fmt{});
         // Drops the bits-per-sample field, leaving a 14-byte fmt, too short to be used.
         body.resize(14);
         return wav_file({Chunk{"fmt ", body}, data_chunk(six_bytes)});
       }(),
       "The WAV fmt and data chunks are required."},
      {"format 0 counts as no fmt", wav_file({fmt_chunk(Fmt{.tag = 0}), data_chunk(six_bytes)}),
       "The WAV fmt and data chunks are required."},
      {"ADPCM", wav_file({fmt_chunk(Fmt{.tag = 2}), data_chunk(six_bytes)}),
       "Unsupported WAV format 2. Use PCM or IEEE Float WAV."},
      {"format is checked before the other fields",
       wav_file({fmt_chunk(Fmt{.tag = 85, .channels = 0}), data_chunk(six_bytes)}),
       "Unsupported WAV format 85. Use PCM or IEEE Float WAV."},
      {"extensible header shorter than 40 bytes keeps its tag",
       [&] {
         Bytes body = fmt_body(Fmt{.tag = 0xFFFE});
         // 18 bytes in all, less than the 40 an extensible header needs. No sub-format is read, so
         // the error names the tag 65534 itself.
         body.insert(body.end(), {0, 0});
         return wav_file({Chunk{"fmt ", body}, data_chunk(six_bytes)});
       }(),
       "Unsupported WAV format 65534. Use PCM or IEEE Float WAV."},
      {"extensible header naming another sub-format",
       wav_file({Chunk{"fmt ", extensible_fmt_body(Fmt{}, 2)}, data_chunk(six_bytes)}),
       "Unsupported WAV format 2. Use PCM or IEEE Float WAV."},
      {"no channels", wav_file({fmt_chunk(Fmt{.channels = 0}), data_chunk(six_bytes)}),
       "The WAV metadata is incomplete."},
      {"no sample rate", wav_file({fmt_chunk(Fmt{.sample_rate = 0}), data_chunk(six_bytes)}),
       "The WAV metadata is incomplete."},
      {"no block alignment", wav_file({fmt_chunk(Fmt{.block_align = 0}), data_chunk(six_bytes)}),
       "The WAV metadata is incomplete."},
      {"no bit depth", wav_file({fmt_chunk(Fmt{.bits = 0}), data_chunk(six_bytes)}),
       "The WAV metadata is incomplete."},
      {"blockAlign 1 for 16-bit mono",
       wav_file({fmt_chunk(Fmt{.block_align = 1}), data_chunk(six_bytes)}),
       "The WAV sample alignment is invalid."},
      {"blockAlign 5 for 24-bit stereo",
       wav_file(
           {fmt_chunk(Fmt{.channels = 2, .block_align = 5, .bits = 24}), data_chunk(six_bytes)}),
       "The WAV sample alignment is invalid."},
  };
  // Every row overwrites the same case.wav in one directory.
  const TempDir directory;
  for (const MetadataCase& row : cases) {
    SCOPED_TRACE(row.why);
    const std::string path = directory.file("case.wav");
    write_file(path, row.file);
    const Result<WavFileMetadata> metadata = read_wav_metadata(path);
    if (row.error != nullptr) {
      ASSERT_FALSE(metadata.ok());
      EXPECT_EQ(metadata.error(), row.error);
      // The range reader shares the metadata reader and its texts.
      const Result<Bytes> range = read_wav_sample_range_f32(path, 0, 1);
      ASSERT_FALSE(range.ok());
      EXPECT_EQ(range.error(), row.error);
      continue;
    }
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    EXPECT_EQ(metadata->audio_format, row.audio_format);
    EXPECT_EQ(metadata->data_offset, row.data_offset);
    EXPECT_EQ(metadata->data_size, row.data_size);
    EXPECT_EQ(metadata->sample_count, row.sample_count);
  }
}

TEST(WavMetadata, ReportsDeclaredFieldsAsWritten) {
  const TempDir directory;
  const std::string path = directory.file("fields.wav");
  // The byte rate of 12345 disagrees with 250000 × 6. It is reported as written, not recomputed.
  write_file(path, wav_file({fmt_chunk(Fmt{.channels = 2,
                                           .sample_rate = 250000,
                                           .block_align = 6,
                                           .bits = 24,
                                           .byte_rate = 12345}),
                             data_chunk(Bytes(600, 0))}));
  const Result<WavFileMetadata> metadata = read_wav_metadata(path);
  ASSERT_TRUE(metadata.ok()) << metadata.error();
  // sampleCount is 600 / 6 = 100 frames, and the duration is 100 / 250000 = 0.0004 seconds. The
  // dump's key order is part of the expectation.
  EXPECT_EQ(wav_metadata_to_json(*metadata).dump(),
            R"({"audioFormat":1,"channels":2,"sampleRate":250000,"byteRate":12345,)"
            R"("blockAlign":6,"bitsPerSample":24,"dataOffset":44,"dataSize":600,)"
            R"("sampleCount":100,"duration":0.0004})");
}

// The header is found wherever it lies relative to the 64 KiB search blocks, including when
// its 12 bytes straddle two blocks.
TEST(WavMetadata, FindsTheHeaderAcrossSearchBlocks) {
  const TempDir directory;
  const std::string path = directory.file("prefixed.wav");
  constexpr std::size_t kBlock = 64 * 1024;
  // kBlock - 12 ends the header exactly at the first block's end. kBlock - 11 to kBlock - 1 split
  // it across the boundary, kBlock starts it at the second block, and 3 × kBlock - 6 splits it
  // between the third and fourth blocks.
  for (const std::size_t prefix : {kBlock - 12, kBlock - 11, kBlock - 8, kBlock - 4, kBlock - 1,
                                   kBlock, kBlock + 1, 3 * kBlock - 6}) {
    SCOPED_TRACE(prefix);
    Bytes junk(prefix, 0);
    // A near miss right before the boundary must not confuse the search.
    if (prefix >= 12) std::memcpy(&junk[prefix - 12], "RIFF\0\0\0\0WAV", 11);
    write_file(path, wav_file({fmt_chunk(Fmt{}), data_chunk({1, 0, 2, 0})}, {}, junk));
    const Result<WavFileMetadata> metadata = read_wav_metadata(path);
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    EXPECT_EQ(metadata->data_offset, prefix + 44);
    const Result<Bytes> range = read_wav_sample_range_f32(path, 0, 2);
    ASSERT_TRUE(range.ok()) << range.error();
    // The second frame stores 2, so it decodes to 2 / 32768.
    EXPECT_EQ(float_at(*range, 1), 2.0f / 32768);
  }
}

// --- Range reader ------------------------------------------------------------------------------

struct ConversionCase {
  const char* why;
  Fmt fmt;
  Bytes samples;                // interleaved, as stored
  std::vector<float> expected;  // channel-major
};

TEST(WavRange, ConvertsEveryEncoding) {
  // Packs doubles in host byte order, the order the 64-bit float case is read back in.
  const auto f64 = [](std::initializer_list<double> values) {
    Bytes out;
    for (const double value : values) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
      out.insert(out.end(), bytes, bytes + sizeof value);
    }
    return out;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Worked values: 8-bit samples map (b − 128) / 128, so 255 gives 127/128 = 0.9921875. 0x8000 and
  // 0x800000 both give −1. 0x7FFFFFFF / 2^31 rounds up to 1.0f. 1 + 2^−30 rounds to 1.0f, beyond
  // float's 23-bit mantissa. 1e300 overflows to infinity.
  const ConversionCase cases[] = {
      {"8-bit is unsigned around 128",
       Fmt{.block_align = 1, .bits = 8},
       {0, 128, 255, 1},
       {-1.0f, 0.0f, 0.9921875f, -0.9921875f}},
      {"16-bit",
       Fmt{},
       {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00},
       {-1.0f, 32767.0f / 32768, 0.0f, 1.0f / 32768}},
      {"24-bit is sign-extended",
       Fmt{.block_align = 3, .bits = 24},
       {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00},
       {-1.0f, 8388607.0f / 8388608, -1.0f / 8388608, 1.0f / 8388608}},
      {"32-bit rounds to the float's mantissa",
       Fmt{.block_align = 4, .bits = 32},
       {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF},
       {-1.0f, 1.0f, -0x1p-31f}},
      {"32-bit float is copied, out-of-range values kept",
       Fmt{.tag = 3, .block_align = 4, .bits = 32},
       {0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80, 0x7F},
       {2.5f, -0.0f, inf}},
      {"64-bit float is rounded to the nearest float",
       Fmt{.tag = 3, .block_align = 8, .bits = 64},
       f64({0.1, -3.0, 1.0 + 0x1p-30, 1e300}),
       {0.1f, -3.0f, 1.0f, inf}},
      {"stereo comes out channel by channel",
       Fmt{.channels = 2, .block_align = 4},
       {0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF},
       {1.0f / 32768, 2.0f / 32768, -1.0f / 32768, -2.0f / 32768}},
      {"padded 16-bit mono skips the padding",
       Fmt{.block_align = 4},
       {0x01, 0x00, 0xAA, 0xAA, 0x02, 0x00, 0xBB, 0xBB},
       {1.0f / 32768, 2.0f / 32768}},
  };
  const TempDir directory;
  for (const ConversionCase& row : cases) {
    SCOPED_TRACE(row.why);
    const std::string path = directory.file("conversion.wav");
    write_file(path, wav_file({fmt_chunk(row.fmt), data_chunk(row.samples)}));
    // The expected list is channel-major, so frames are its length divided by the channel count.
    // For example, the stereo case gives 4 / 2 = 2.
    const std::size_t frames = row.expected.size() / row.fmt.channels;
    const Result<Bytes> range = read_wav_sample_range_f32(path, 0, frames);
    ASSERT_TRUE(range.ok()) << range.error();
    expect_range_header(*range, row.fmt.channels, row.fmt.sample_rate, 0, frames);
    expect_same_floats(range->data() + kRangeHeaderBytes,
                       reinterpret_cast<const std::uint8_t*>(row.expected.data()),
                       row.expected.size(), row.why);

    // A reader filling memory of its own (the page's) gets the same bytes, whatever that memory
    // held before.
    const Result<WavRangeSource> source = open_wav_range(path, 0, frames);
    ASSERT_TRUE(source.ok()) << source.error();
    std::vector<float> own(range_response_bytes(source->metadata, source->range) / 4, -7.0f);
    auto* own_bytes = reinterpret_cast<std::uint8_t*>(own.data());
    const std::optional<Error> failure =
        read_wav_range_into(source->fd, source->metadata, source->range, own_bytes);
    ::close(source->fd);
    ASSERT_FALSE(failure.has_value()) << failure->text;
    EXPECT_EQ(Bytes(own_bytes, own_bytes + own.size() * 4), *range);
  }
}

struct ClampCase {
  const char* why;
  std::uint64_t start;
  std::uint64_t count;
  std::uint64_t expected_start;
  std::uint64_t expected_frames;
};

TEST(WavRange, ClampsToTheData) {
  const TempDir directory;
  const std::string path = directory.file("ten.wav");
  write_file(path, pcm16_mono(10));
  // Ten frames (0 to 9). Start 7 with count 100 gives 3 frames. Any start at or past 10, including
  // the largest 64-bit value, reports start 10 with 0 frames.
  const ClampCase cases[] = {
      {"inside", 2, 3, 2, 3},
      {"running past the end", 7, 100, 7, 3},
      {"starting at the end", 10, 5, 10, 0},
      {"starting beyond the end", 1000, 5, 10, 0},
      {"start near the 64-bit limit", std::numeric_limits<std::uint64_t>::max(), 5, 10, 0},
      {"zero frames", 4, 0, 4, 0},
  };
  for (const ClampCase& row : cases) {
    SCOPED_TRACE(row.why);
    const Result<Bytes> range = read_wav_sample_range_f32(path, row.start, row.count);
    ASSERT_TRUE(range.ok()) << range.error();
    expect_range_header(*range, 1, 8000, row.expected_start, row.expected_frames);
    for (std::size_t f = 0; f < row.expected_frames; ++f) {
      // pcm16_mono stores the frame number, so each delivered frame equals (start + f) / 32768.
      EXPECT_EQ(float_at(*range, f), static_cast<float>(row.expected_start + f) / 32768);
    }
  }
}

TEST(WavRange, DeliversAtMostTwoMillionFrames) {
  const TempDir directory;
  const std::string path = directory.file("long.wav");
  constexpr std::size_t kFrames = 2'000'000;
  Bytes samples(kFrames);
  // The values cycle through all 256 byte values. For example, frame 123457 stores 864199 mod 256
  // = 199, which decodes to (199 − 128) / 128 = 0.5546875.
  for (std::size_t f = 0; f < kFrames; ++f) samples[f] = static_cast<std::uint8_t>(f * 7);
  write_file(path, wav_file({fmt_chunk(Fmt{.block_align = 1, .bits = 8}), data_chunk(samples)}));

  const Result<Bytes> all = read_wav_sample_range_f32(path, 0, kFrames);
  ASSERT_TRUE(all.ok()) << all.error();
  expect_range_header(*all, 1, 8000, 0, kFrames);
  for (const std::size_t f : {std::size_t{0}, std::size_t{123'457}, kFrames - 1}) {
    EXPECT_EQ(float_at(*all, f), (static_cast<int>(samples[f]) - 128) / 128.0f) << f;
  }

  const char* limit_text = "Partial reads are limited to 2000000 samples per channel.";
  // A start at the file's end would deliver no frames, yet 2000001 is still refused. The limit
  // applies to the requested count.
  for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{kFrames}}) {
    const Result<Bytes> refused = read_wav_sample_range_f32(path, start, kFrames + 1);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), limit_text);
  }
  // The limit is on the request, whatever the file holds, and comes after the file's checks.
  write_file(path, pcm16_mono(3));
  const Result<Bytes> small = read_wav_sample_range_f32(path, 0, 5'000'000);
  ASSERT_FALSE(small.ok());
  EXPECT_EQ(small.error(), limit_text);
  const Result<Bytes> missing =
      read_wav_sample_range_f32(directory.file("absent.wav"), 0, 5'000'000);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

struct DepthCase {
  const char* why;
  Fmt fmt;
  const char* error;
};

TEST(WavRange, UnsupportedDepthFailsOnlyWhenSamplesAreConverted) {
  const DepthCase cases[] = {
      {"12-bit PCM", Fmt{.bits = 12}, "Unsupported 12-bit PCM depth."},
      {"20-bit PCM in three bytes", Fmt{.block_align = 3, .bits = 20},
       "Unsupported 20-bit PCM depth."},
      {"16-bit float", Fmt{.tag = 3, .bits = 16}, "Unsupported 16-bit depth for this WAV format."},
      {"24-bit float", Fmt{.tag = 3, .block_align = 3, .bits = 24},
       "Unsupported 24-bit depth for this WAV format."},
  };
  const TempDir directory;
  for (const DepthCase& row : cases) {
    SCOPED_TRACE(row.why);
    const std::string path = directory.file("depth.wav");
    // Twelve data bytes; each format's metadata is accepted, and only the conversion rejects its
    // depth.
    write_file(path, wav_file({fmt_chunk(row.fmt), data_chunk(Bytes(12, 0))}));
    const Result<Bytes> some = read_wav_sample_range_f32(path, 0, 2);
    ASSERT_FALSE(some.ok());
    EXPECT_EQ(some.error(), row.error);
    // A zero-frame request converts nothing, so it succeeds with a response of just the header.
    const Result<Bytes> none = read_wav_sample_range_f32(path, 0, 0);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(none->size(), kRangeHeaderBytes);
  }
}

// --- Paths, extensions and the whole-file read -------------------------------------------------

TEST(WavPaths, ExtensionChecksComeFirst) {
  const TempDir directory;
  write_file(directory.file("upper.WAV"), pcm16_mono(2));
  write_file(directory.file("mixed.Wav"), pcm16_mono(2));
  write_file(directory.file("sound.wav.txt"), pcm16_mono(2));
  write_file(directory.file("no_extension"), pcm16_mono(2));
  write_file(directory.file(".wav"), pcm16_mono(2));
  // A directory named with the .wav extension passes the extension check and fails when read.
  fs::create_directory(directory.file("folder.wav"));

  struct PathCase {
    const char* why;
    std::string path;
    const char* error;  // for the two WAV readers; nullptr when they succeed
    const char* whole_file_error;
  };
  const char* wav_text = "The file must use the .wav extension.";
  const char* only_wav_text = "Only WAV files can be opened.";
  // The extension test ignores case. "sound.wav.txt" ends in .txt. ".wav" alone counts as a hidden
  // name with no extension. The extension is checked before the file's existence, and the
  // whole-file read uses its own text for the extension error.
  const PathCase cases[] = {
      {"upper-case extension", directory.file("upper.WAV"), nullptr, nullptr},
      {"mixed-case extension", directory.file("mixed.Wav"), nullptr, nullptr},
      {"another extension after .wav", directory.file("sound.wav.txt"), wav_text, only_wav_text},
      {"no extension", directory.file("no_extension"), wav_text, only_wav_text},
      {"a hidden file named .wav has no extension", directory.file(".wav"), wav_text,
       only_wav_text},
      {"wrong extension checked before existence", directory.file("absent.mp3"), wav_text,
       only_wav_text},
      {"missing file", directory.file("absent.wav"), "No such file or directory (os error 2)",
       "No such file or directory (os error 2)"},
      {"a folder", directory.file("folder.wav"), "Is a directory (os error 21)",
       "Is a directory (os error 21)"},
  };
  for (const PathCase& row : cases) {
    SCOPED_TRACE(row.why);
    const Result<WavFileMetadata> metadata = read_wav_metadata(row.path);
    const Result<Bytes> range = read_wav_sample_range_f32(row.path, 0, 2);
    const Result<Bytes> whole = read_audio_file(row.path);
    if (row.error == nullptr) {
      EXPECT_TRUE(metadata.ok()) << metadata.error();
      EXPECT_TRUE(range.ok()) << range.error();
    } else {
      ASSERT_FALSE(metadata.ok());
      EXPECT_EQ(metadata.error(), row.error);
      ASSERT_FALSE(range.ok());
      EXPECT_EQ(range.error(), row.error);
    }
    if (row.whole_file_error == nullptr) {
      ASSERT_TRUE(whole.ok()) << whole.error();
      // The whole-file read must return exactly the bytes on disk.
      EXPECT_EQ(*whole, read_file(row.path));
    } else {
      ASSERT_FALSE(whole.ok());
      EXPECT_EQ(whole.error(), row.whole_file_error);
    }
  }
}

TEST(WavPaths, WholeFileReadKeepsEveryByte) {
  const TempDir directory;
  // Not a valid WAV file: the whole-file read checks only the extension.
  Bytes content(300'001);
  // An odd size of 300001 bytes, with a varying byte pattern so misplaced bytes cannot go
  // unnoticed. Together with the empty vector, it shows the read neither loses nor adds bytes.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 31);
  for (const Bytes& bytes : {Bytes{}, content}) {
    write_file(directory.file("any.wav"), bytes);
    const Result<Bytes> whole = read_audio_file(directory.file("any.wav"));
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(*whole, bytes);
  }
}

// --- System calls ------------------------------------------------------------------------------

struct PreadCall {
  std::size_t count;
  off_t offset;
  // Defaulted equality lets whole vectors of calls be compared with EXPECT_EQ.
  bool operator==(const PreadCall&) const = default;
};

// The real calls with a hook in front of pread, counting opens and closes.
class RecordingCalls {
 public:
  using Hook = std::function<std::optional<ssize_t>(int fd, void* buffer, std::size_t count,
                                                    off_t offset, std::size_t call)>;
  // fstat is the real call. open_read, pread and close are wrapped to count opens and closes and
  // to record each pread. The lambdas capture `this`, which is why copies and moves are deleted.
  explicit RecordingCalls(Hook hook = nullptr) : hook_(std::move(hook)) {
    const WavSystemCalls& real = real_wav_system_calls();
    calls_.open_read = [this, &real](const char* path) {
      ++opens_;
      return real.open_read(path);
    };
    calls_.fstat = real.fstat;
    calls_.pread = [this, &real](int fd, void* buffer, std::size_t count, off_t offset) {
      // Each pread is recorded before the hook runs. The call number passed on is therefore
      // 1-based: the first pread is call 1.
      preads_.push_back(PreadCall{count, offset});
      if (hook_) {
        // A hook answer replaces the system call. std::nullopt falls through to the real pread.
        if (std::optional<ssize_t> answer = hook_(fd, buffer, count, offset, preads_.size())) {
          return *answer;
        }
      }
      return real.pread(fd, buffer, count, offset);
    };
    calls_.close = [this, &real](int fd) {
      ++closes_;
      return real.close(fd);
    };
  }
  RecordingCalls(const RecordingCalls&) = delete;
  RecordingCalls& operator=(const RecordingCalls&) = delete;
  RecordingCalls(RecordingCalls&&) = delete;
  RecordingCalls& operator=(RecordingCalls&&) = delete;
  ~RecordingCalls() = default;

  [[nodiscard]] const WavSystemCalls& calls() const { return calls_; }
  WavSystemCalls& calls() { return calls_; }
  [[nodiscard]] const std::vector<PreadCall>& preads() const { return preads_; }
  [[nodiscard]] int opens() const { return opens_; }
  [[nodiscard]] int closes() const { return closes_; }

 private:
  Hook hook_;
  WavSystemCalls calls_;
  std::vector<PreadCall> preads_;
  int opens_ = 0;
  int closes_ = 0;
};

// Mimics a failing system call: errno set, −1 returned. The reader turns errno into text; for
// example, EIO gives "Input/output error (os error 5)".
std::optional<ssize_t> fail_with(int error_number) {
  errno = error_number;
  return -1;
}

// A 16-bit mono file larger than one search block, so its later frames lie outside the block
// that the header search reads.
constexpr std::size_t kLargeFrames = 70'000;
// 12 bytes of RIFF header, 24 for the fmt chunk, and 8 for the data chunk header.
constexpr off_t kLargeDataOffset = 44;

TEST(WavSystemCalls, SampleBytesComeFromOnePositionedRead) {
  const TempDir directory;
  const std::string path = directory.file("large.wav");
  write_file(path, pcm16_mono(kLargeFrames));
  RecordingCalls recording;
  const Result<Bytes> range = read_wav_sample_range_f32(path, 40'000, 20'000, recording.calls());
  ASSERT_TRUE(range.ok()) << range.error();
  // Everything before the samples came from the first search block.
  EXPECT_EQ(recording.preads(),
            (std::vector<PreadCall>{{64 * 1024, 0}, {40'000, kLargeDataOffset + 80'000}}));
  // Frame 40000 stores 40000 − 65536 = −25536 as a 16-bit value, so it decodes to −25536 / 32768.
  EXPECT_EQ(float_at(*range, 0), static_cast<float>(static_cast<std::int16_t>(40'000)) / 32768);
}

TEST(WavSystemCalls, ShortAndInterruptedReadsGiveTheSameResult) {
  const TempDir directory;
  const std::string path = directory.file("large.wav");
  write_file(path, pcm16_mono(kLargeFrames));
  const Result<Bytes> expected = read_wav_sample_range_f32(path, 3, 50'000);
  ASSERT_TRUE(expected.ok()) << expected.error();

  const RecordingCalls::Hook short_reads = [](int fd, void* buffer, std::size_t count, off_t offset,
                                              std::size_t /*call*/) {
    // Calls ::pread directly and never returns more than 5 bytes. The reader must loop until each
    // request is complete.
    return std::optional<ssize_t>(::pread(fd, buffer, std::min<std::size_t>(count, 5), offset));
  };
  const RecordingCalls::Hook interrupted = [](int, void*, std::size_t, off_t, std::size_t call) {
    // Odd-numbered calls fail with EINTR, so each retry, an even call, goes through.
    return call % 2 == 1 ? fail_with(EINTR) : std::nullopt;
  };
  const std::pair<const char*, RecordingCalls::Hook> hooks[] = {{"short", short_reads},
                                                                {"interrupted", interrupted}};
  for (const auto& [why, hook] : hooks) {
    SCOPED_TRACE(why);
    // A fresh recording per hook restarts the call count at 1.
    RecordingCalls recording(hook);
    const Result<Bytes> range = read_wav_sample_range_f32(path, 3, 50'000, recording.calls());
    ASSERT_TRUE(range.ok()) << range.error();
    EXPECT_EQ(*range, *expected);
    const Result<Bytes> whole = read_audio_file(path, recording.calls());
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(*whole, read_file(path));
  }
}

TEST(WavFiles, ReadersRefuseWhatIsNotARegularFileWithoutBlocking) {
  const TempDir directory;
  const std::string fifo = directory.file("pipe.wav");
  // Opening a FIFO for reading would wait for a writer; the test ends only if the readers refuse
  // it without waiting. The /dev/zero link leads to a device that never reaches end of file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = directory.file("zero.wav");
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {fifo, zero}) {
    SCOPED_TRACE(path);
    const std::string refused = "The path does not name a regular file.";
    EXPECT_EQ(read_wav_metadata(path).error(), refused);
    EXPECT_EQ(read_wav_sample_range_f32(path, 0, 10).error(), refused);
    EXPECT_EQ(read_audio_file(path).error(), refused);
  }
}

TEST(WavFiles, WholeFileThatChangesSizeWhileReadIsAnError) {
  const TempDir directory;
  const std::string path = directory.file("moving.wav");
  struct Row {
    const char* why;
    std::size_t new_size;
  };
  for (const Row& row : {Row{"truncated", 1000}, Row{"grown", kLargeFrames * 4}}) {
    SCOPED_TRACE(row.why);
    write_file(path, pcm16_mono(kLargeFrames));
    // The first pread resizes the file to 1000 bytes or to 280000 bytes, then returns nullopt so
    // the real read runs on the changed file. If truncate fails, EIO is returned so the error text
    // differs from the expected one.
    const RecordingCalls::Hook resize_first = [&](int, void*, std::size_t, off_t,
                                                  std::size_t call) -> std::optional<ssize_t> {
      if (call == 1 && ::truncate(path.c_str(), static_cast<off_t>(row.new_size)) != 0) {
        return fail_with(EIO);
      }
      return std::nullopt;
    };
    RecordingCalls recording(resize_first);
    EXPECT_EQ(read_audio_file(path, recording.calls()).error(),
              "The file changed while it was being read.");
  }
}

TEST(WavSystemCalls, FailuresReportTheSystemText) {
  const TempDir directory;
  const std::string path = directory.file("large.wav");
  write_file(path, pcm16_mono(kLargeFrames));
  // The header search reads from offset 0; the sample read starts at 80044, beyond the first 64
  // KiB.
  const auto is_sample_read = [](off_t offset) { return offset >= 64 * 1024; };

  struct FailureCase {
    const char* why;
    RecordingCalls::Hook hook;
    bool fail_fstat;
    const char* error;
  };
  // Each failure point must yield the system's text: fstat, every pread, or only the sample read.
  // A sample read returning 0 bytes (end of file) is reported as a truncated chunk.
  const FailureCase cases[] = {
      {"fstat fails", nullptr, true, "Input/output error (os error 5)"},
      {"the header search fails",
       [](int, void*, std::size_t, off_t, std::size_t) { return fail_with(EIO); }, false,
       "Input/output error (os error 5)"},
      {"the sample read fails",
       [&](int, void*, std::size_t, off_t offset, std::size_t) {
         return is_sample_read(offset) ? fail_with(EIO) : std::nullopt;
       },
       false, "Input/output error (os error 5)"},
      {"the file shrank before the sample read",
       [&](int, void*, std::size_t, off_t offset, std::size_t) {
         return is_sample_read(offset) ? std::optional<ssize_t>(0) : std::nullopt;
       },
       false, "The WAV file contains a truncated chunk."},
  };
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.why);
    RecordingCalls recording(row.hook);
    if (row.fail_fstat) {
      // Replaced after construction through the non-const calls(), since RecordingCalls copies the
      // real fstat.
      recording.calls().fstat = [](int, struct stat*) {
        errno = EIO;
        return -1;
      };
    }
    const Result<Bytes> range = read_wav_sample_range_f32(path, 40'000, 10, recording.calls());
    ASSERT_FALSE(range.ok());
    EXPECT_EQ(range.error(), row.error);
    // Exactly one open and one close on each failure path, so no descriptor is left open.
    EXPECT_EQ(recording.opens(), 1);
    EXPECT_EQ(recording.closes(), 1);
  }
}

// --- Commands through the bridge ---------------------------------------------------------------

CommandResult dispatch_and_wait(const Dispatcher& dispatcher, CommandArgs args) {
  // The callback runs from the dispatcher's GLib context. Each g_main_context_iteration, allowed
  // to block (TRUE), handles pending events until the callback has stored a result.
  std::optional<CommandResult> outcome;
  dispatcher.dispatch(std::move(args), [&](CommandResult result) { outcome = std::move(result); });
  while (!outcome) g_main_context_iteration(dispatcher.context(), TRUE);
  return std::move(*outcome);
}

TEST(WavCommands, AnswerThroughTheDispatcher) {
  const TempDir directory;
  const std::string path = directory.file("ten.wav");
  write_file(path, pcm16_mono(10));
  Dispatcher dispatcher;
  register_wav_commands(dispatcher);

  const CommandResult metadata =
      dispatch_and_wait(dispatcher, CommandArgs("read_wav_metadata", Json{{"path", path}}));
  ASSERT_TRUE(metadata.is_json()) << (metadata.is_error() ? metadata.error_text() : "");
  EXPECT_EQ(metadata.json_value()["sampleCount"], 10);

  const CommandResult range = dispatch_and_wait(
      dispatcher, CommandArgs("read_wav_sample_range_f32",
                              Json{{"path", path}, {"startSample", 8}, {"sampleCount", 5}}));
  ASSERT_TRUE(range.is_bytes()) << (range.is_error() ? range.error_text() : "");
  // Start 8 with count 5 on a ten-frame file clamps to 2 frames.
  expect_range_header(range.bytes_value(), 1, 8000, 8, 2);

  const CommandResult whole =
      dispatch_and_wait(dispatcher, CommandArgs("read_audio_file", Json{{"path", path}}));
  ASSERT_TRUE(whole.is_bytes());
  EXPECT_EQ(whole.bytes_value(), read_file(path));

  struct ArgumentCase {
    const char* command;
    Json arguments;
    const char* error;
  };
  // The bridge reports a missing field, a wrong type and a negative number, each naming the
  // argument and command. The frame limit reaches the caller with the reader's own text.
  const ArgumentCase cases[] = {
      {"read_wav_metadata", Json::object(),
       "invalid args `path` for command `read_wav_metadata`: missing field"},
      {"read_wav_sample_range_f32", Json{{"path", path}, {"startSample", 0}},
       "invalid args `sampleCount` for command `read_wav_sample_range_f32`: missing field"},
      {"read_wav_sample_range_f32", Json{{"path", path}, {"startSample", -1}, {"sampleCount", 1}},
       "invalid args `startSample` for command `read_wav_sample_range_f32`: expected a "
       "non-negative integer"},
      {"read_audio_file", Json{{"path", 7}},
       "invalid args `path` for command `read_audio_file`: expected a string"},
      {"read_wav_sample_range_f32",
       Json{{"path", path}, {"startSample", 0}, {"sampleCount", 2'000'001}},
       "Partial reads are limited to 2000000 samples per channel."},
  };
  for (const ArgumentCase& row : cases) {
    // The expected error text labels each row's failure, since the same command appears in more
    // than one row.
    SCOPED_TRACE(row.error);
    const CommandResult outcome =
        dispatch_and_wait(dispatcher, CommandArgs(row.command, row.arguments));
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error_text(), row.error);
  }
}

}  // namespace
}  // namespace veloran
