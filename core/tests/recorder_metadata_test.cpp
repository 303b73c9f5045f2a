// Recorder metadata against an independent reading in Python of files generated at test time
// (GUANO as recorders write it, LIST/INFO texts, cut and garbage chunks), the parsers' line
// and sub-chunk rules on small inputs, and the command through the dispatcher.
#include "wav/recorder_metadata.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "file_tree_fixture.hpp"
#include "veloran/dispatcher.hpp"
#include "wav/wav_commands.hpp"

namespace veloran {
namespace {

using namespace std::string_literals;
using test_support::dispatch_and_wait;
using test_support::FileTree;

// Single-quotes a path so the shell that std::system starts takes it as one argument even when it
// holds spaces.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Python's reading of the same bytes, written by the fixture script beside the files.
class RecorderMetadataFiles : public testing::Test {
 protected:
  // Runs once for the whole suite. It creates the shared FileTree, runs the Python fixture script
  // that writes the WAV files and manifest.json into it, and parses the manifest. Nothing is
  // asserted here: the exit status and the parsed value are kept, and SetUp checks them before
  // each test.
  static void SetUpTestSuite() {
    directory_ = new FileTree();
    const std::string script =
        std::string(VELORAN_SOURCE_DIR) + "/tools/fixtures/recorder_metadata_fixtures.py";
    // std::system returns the shell's wait status. Any nonzero value, including one from a missing
    // interpreter, makes SetUp fail.
    status_ = std::system(
        ("/usr/bin/python3 " + quoted(script) + " " + quoted(directory_->path())).c_str());
    std::ifstream manifest(directory_->path("manifest.json"));
    // The third argument turns exceptions off. A missing or malformed manifest then gives a
    // non-array value instead of throwing, and SetUp's is_array check reports it.
    manifest_ = new Json(Json::parse(manifest, nullptr, false));
  }
  // Resets both pointers after deleting, so a later setup of the suite starts from null rather
  // than from freed objects.
  static void TearDownTestSuite() {
    delete manifest_;
    delete directory_;
    manifest_ = nullptr;
    directory_ = nullptr;
  }
  // The checks run per test and not in SetUpTestSuite, so each test stops with the reason instead
  // of reading fixtures that were never written.
  void SetUp() override {
    ASSERT_EQ(status_, 0) << "the fixture script failed";
    ASSERT_TRUE(manifest_->is_array() && !manifest_->empty()) << "fixtures were not generated";
  }

  static FileTree* directory_;
  static Json* manifest_;
  static int status_;
};

FileTree* RecorderMetadataFiles::directory_ = nullptr;
Json* RecorderMetadataFiles::manifest_ = nullptr;
// Stays -1 until the script runs, so SetUp fails if the suite setup never ran.
int RecorderMetadataFiles::status_ = -1;

// Each manifest entry names a generated file and lists the GUANO fields and INFO texts that Python
// found in it. The JSON from the C++ reader must match both.
TEST_F(RecorderMetadataFiles, AnswerWhatAnIndependentReadingFinds) {
  for (const Json& entry : *manifest_) {
    const std::string name = entry["name"].get<std::string>();
    SCOPED_TRACE(name);
    const Result<RecorderMetadata> metadata =
        read_wav_recorder_metadata(directory_->path(name + ".wav"));
    ASSERT_TRUE(metadata.ok()) << metadata.error();
    const Json answer = recorder_metadata_to_json(*metadata);
    // Compares the sizes first and prints the whole answer on a mismatch. After that, the loop
    // below can index both arrays, and a failure names the field that differs.
    ASSERT_EQ(answer["guano"].size(), entry["guano"].size()) << answer["guano"].dump();
    for (std::size_t i = 0; i < entry["guano"].size(); ++i) {
      EXPECT_EQ(answer["guano"][i], entry["guano"][i]) << "field " << i;
    }
    EXPECT_EQ(answer["info"], entry["info"]);
  }
}

// The flag passed with the body says whether the chunk was cut short. In that case only lines
// finished by a line end are kept, as the cut cases below show.
TEST(GuanoText, LinesAndCuts) {
  struct Case {
    const char* what;
    std::string body;
    bool cut;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // The s suffix builds a std::string that keeps the embedded NULs. Without it, the literal would
  // end at the first NUL. The bytes EF BF BD are U+FFFD in UTF-8: the 0xFF and the lone trailing
  // 0xC3 each become one.
  const Case cases[] = {
      {"a value keeps its own colons and inner spaces",
       "Timestamp: 2024-06-11T22:41:05 Z",
       false,
       {{"Timestamp", "2024-06-11T22:41:05 Z"}}},
      {"a cut chunk ending on a line end keeps its last line", "TE: 10\n", true, {{"TE", "10"}}},
      {"a cut chunk drops the line it cut", "Make: Acme\nTE: 1", true, {{"Make", "Acme"}}},
      {"a cut chunk without any line end has nothing to trust", "TE: 10", true, {}},
      {"a NUL inside the text is kept, padding after it is not",
       "K: a\0b\n\0\0"s,
       false,
       {{"K", "a\0b"s}}},
      {"each invalid byte becomes U+FFFD",
       "K\xff: v\xc3",
       false,
       {{"K\xEF\xBF\xBD", "v\xEF\xBF\xBD"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const GuanoField& field : parse_guano_text(row.body, row.cut)) {
      fields.emplace_back(field.key, field.value);
    }
    EXPECT_EQ(fields, row.fields);
  }
}

// A LIST body is a four-byte list type followed by sub-chunks, each an id, a little-endian 32-bit
// size and its text. In the first case, INAM's size of 3 covers "ab\0" and one pad byte follows,
// so ISFT starts at the next even offset; the trailing NUL is not part of the text.
TEST(InfoList, SubChunks) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::pair<std::string, std::string>> texts;
  };
  // In the third case, ICMT claims 0xFF bytes with only two left, so only INAM survives.
  const Case cases[] = {
      {"odd texts are padded to even length",
       "INFOINAM\3\0\0\0ab\0\0ISFT\2\0\0\0xy"s,
       {{"INAM", "ab"}, {"ISFT", "xy"}}},
      {"another list type holds no texts", "adtlINAM\2\0\0\0ab"s, {}},
      {"a sub-chunk that runs past the list is dropped",
       "INFOINAM\2\0\0\0abICMT\xff\0\0\0xy"s,
       {{"INAM", "ab"}}},
      {"an id with control bytes is skipped, the next one read",
       "INFO\1\2\3\4\2\0\0\0abINAM\2\0\0\0cd"s,
       {{"INAM", "cd"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<std::pair<std::string, std::string>> texts;
    for (const InfoText& text : parse_info_list(row.body)) texts.emplace_back(text.id, text.text);
    EXPECT_EQ(texts, row.texts);
  }
}

// Builds a minimal WAV by hand. The fmt chunk has 16 bytes: PCM, one channel, 0x1f40 = 8000 Hz,
// 0x3e80 = 16000 bytes per second, block 2, 16 bits. A 4-byte data chunk follows, then a guan
// chunk whose size 0x1a = 26 is the length of the GUANO text.
TEST(RecorderMetadataCommand, AnswersThroughTheDispatcherWithTheReadersErrors) {
  const FileTree directory;
  const std::string guano = "GUANO|Version: 1.0\nTE: 10\n";
  const std::string fmt = "fmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0"s;
  const std::string data = "data\4\0\0\0\0\0\0\0"s;
  const std::string chunks = "WAVE" + fmt + data + "guan\x1a\0\0\0"s + guano;
  // The RIFF size is one byte followed by three zero bytes in little-endian order. This fits
  // because the chunks total 4 + 24 + 12 + 8 + 26 = 74 bytes.
  const std::string riff_size(1, static_cast<char>(chunks.size()));
  directory.file("te.wav", "RIFF" + riff_size + "\0\0\0"s + chunks);
  directory.file("text.wav", "not a recording");
  directory.file("te.mp3");
  Dispatcher dispatcher;
  register_wav_commands(dispatcher);

  const CommandResult answer = dispatch_and_wait(
      dispatcher,
      CommandArgs("read_wav_recorder_metadata", Json{{"path", directory.path("te.wav")}}));
  ASSERT_TRUE(answer.is_json()) << (answer.is_error() ? answer.error_text() : "");
  // The first line splits at its first colon, so the key keeps its GUANO| prefix. There is no LIST
  // chunk, so info is an empty array.
  EXPECT_EQ(answer.json_value().dump(),
            R"({"guano":[{"key":"GUANO|Version","value":"1.0"},{"key":"TE","value":"10"}],)"
            R"("info":[]})");

  struct ErrorCase {
    Json arguments;
    const char* error;
  };
  // Each case fails at a different stage: decoding the arguments, checking the extension, opening
  // the file (with the operating system's error text), and checking the container of an existing
  // .wav file whose contents are not RIFF.
  const ErrorCase cases[] = {
      {Json::object(),
       "invalid args `path` for command `read_wav_recorder_metadata`: missing field"},
      {Json{{"path", directory.path("te.mp3")}}, "The file must use the .wav extension."},
      {Json{{"path", directory.path("absent.wav")}}, "No such file or directory (os error 2)"},
      {Json{{"path", directory.path("text.wav")}}, "The file is not a valid RIFF WAV container."},
  };
  for (const ErrorCase& row : cases) {
    SCOPED_TRACE(row.error);
    const CommandResult outcome =
        dispatch_and_wait(dispatcher, CommandArgs("read_wav_recorder_metadata", row.arguments));
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error_text(), row.error);
  }
}

}  // namespace
}  // namespace veloran
