// Saving a WAV file in pieces through the dispatcher: the target is replaced only when the save
// finishes, an abandoned or failed save leaves the previous file and no temporary file behind,
// the dialog and extension rules match the whole-file save, and a recording's metadata chunks
// come back byte for byte after the new "data" chunk.
#include "files/stream_save_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"

namespace veloran {
namespace {

using namespace std::string_literals;
using test_support::dispatch_and_wait;
using test_support::FileTree;
using test_support::listing_order;
using test_support::read_file;

// A save dialog that answers one fixed choice (nullopt: cancelled) and records the name offered.
class FixedSaveDialog final : public FileDialogs {
 public:
  std::optional<std::string> choice;
  std::vector<std::string> offered;

  void choose_folder(DialogAnswer reply) override { reply(Error{"not used"}); }
  void open_file(const FileFilter&, DialogAnswer reply) override { reply(Error{"not used"}); }
  void save_file(const FileFilter&, const std::string& default_name, DialogAnswer reply) override {
    offered.push_back(default_name);
    reply(choice);
  }
};

std::string error_text_of(const CommandResult& outcome) {
  return outcome.is_error() ? outcome.error_text() : "<no error>";
}

class StreamSave : public ::testing::Test {
 protected:
  StreamSave() { register_stream_save_commands(dispatcher_, &dialog_); }

  CommandResult call(const std::string& name, Json arguments) {
    return dispatch_and_wait(dispatcher_, CommandArgs(name, std::move(arguments)));
  }
  CommandResult append(const std::string& token, const std::string& text) {
    return dispatch_and_wait(dispatcher_, CommandArgs("append_audio_save", {{"token", token}},
                                                      "bytes", Bytes(text.begin(), text.end())));
  }
  std::string begin(Json path, bool save_as = false, Json keep = nullptr) {
    const CommandResult begun =
        call("begin_audio_save", {{"path", path}, {"saveAs", save_as}, {"keepChunksFrom", keep}});
    return begun.is_json() ? begun.json_value()["token"].get<std::string>() : "";
  }
  // Begins a save of `target` keeping the chunks of `source`, writes `bytes` and finishes.
  CommandResult save_keeping(const std::string& target, const std::string& source,
                             const std::string& bytes) {
    const std::string token = begin(target, false, source);
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(append(token, bytes).is_json());
    return call("finish_audio_save", {{"token", token}});
  }

  Dispatcher dispatcher_;
  FixedSaveDialog dialog_;
  FileTree tree_;
};

TEST_F(StreamSave, ReplacesTheTargetOnlyWhenFinished) {
  const std::string target = tree_.file("night/a.wav", "previous");
  ::chmod(target.c_str(), 0640);
  const std::string token = begin(target);
  ASSERT_FALSE(token.empty());
  ASSERT_TRUE(append(token, "RIFF....").is_json());
  ASSERT_TRUE(append(token, "samples").is_json());
  EXPECT_EQ(read_file(target), "previous");

  const CommandResult finished = call("finish_audio_save", {{"token", token}});
  ASSERT_TRUE(finished.is_json()) << finished.error_text();
  EXPECT_EQ(finished.json_value(), target);
  EXPECT_EQ(read_file(target), "RIFF....samples");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(listing_order(tree_.path("night")), std::vector<std::string>{"a.wav"});
  EXPECT_EQ(error_text_of(call("finish_audio_save", {{"token", token}})),
            "This save is no longer in progress.");
}

TEST_F(StreamSave, AnAbandonedSaveLeavesThePreviousFileAndNoTemporaryFile) {
  const std::string target = tree_.file("b.wav", "previous");
  const std::string token = begin(target);
  ASSERT_TRUE(append(token, "half a file").is_json());
  EXPECT_TRUE(call("abort_audio_save", {{"token", token}}).is_json());
  EXPECT_EQ(read_file(target), "previous");
  EXPECT_EQ(listing_order(tree_.path()), std::vector<std::string>{"b.wav"});
  EXPECT_EQ(error_text_of(append(token, "more")), "This save is no longer in progress.");
}

TEST_F(StreamSave, DialogAndExtensionRules) {
  // No path: the dialog offers the default name; a name without extension gets ".wav".
  dialog_.choice = tree_.path("chosen");
  const CommandResult begun = call("begin_audio_save", {{"path", nullptr}, {"saveAs", false}});
  ASSERT_TRUE(begun.is_json()) << begun.error_text();
  EXPECT_EQ(begun.json_value()["path"], tree_.path("chosen.wav"));
  EXPECT_EQ(dialog_.offered, std::vector<std::string>{"Veloran_file.wav"});

  dialog_.choice = std::nullopt;
  EXPECT_EQ(error_text_of(call("begin_audio_save", {{"path", "/x/BAT.wav"}, {"saveAs", true}})),
            "dialog-cancelled");
  EXPECT_EQ(dialog_.offered.back(), "BAT.wav");

  EXPECT_EQ(error_text_of(
                call("begin_audio_save", {{"path", tree_.path("notes.txt")}, {"saveAs", false}})),
            "The file must use the .wav extension.");
  EXPECT_EQ(error_text_of(call("begin_audio_save",
                               {{"path", tree_.path("missing/x.wav")}, {"saveAs", false}})),
            "No such file or directory (os error 2)");
}

std::string le32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

std::string chunk(const std::string& id, const std::string& body) {
  return id + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// A RIFF WAVE file of the given chunks (pad bytes included by the caller), its size field exact.
std::string riff(const std::string& chunks) {
  return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

const std::string kFmt = chunk("fmt ", std::string(16, '\x01'));
// An odd-sized GUANO chunk with CRLF lines, as recorders write it, and a LIST/INFO chunk.
const std::string kGuan = chunk("guan", "GUANO|Version: 1.0\r\nTE: 10\r\nMake: Bat\r\n");
const std::string kList = chunk("LIST", "INFO" + chunk("INAM", "night 1\0"s));

TEST_F(StreamSave, KeepsTheSourceMetadataChunksAfterTheNewData) {
  ASSERT_EQ(kGuan.size() % 2, 1u);
  // The source holds GUANO before its data and LIST after it, and ends on a cut chunk.
  const std::string source =
      tree_.file("source.wav", riff(kFmt + kGuan + "\0"s + chunk("data", "abcd") + kList +
                                    chunk("junk", "x") + "\0"s + "guan" + le32(1000) + "cut"));
  // The page writes its header and an odd-sized data chunk; the data chunk comes last.
  const std::string written = riff(kFmt + chunk("data", "xyz"));
  const std::string target = tree_.path("edited.wav");
  const CommandResult finished = save_keeping(target, source, written);
  ASSERT_TRUE(finished.is_json()) << finished.error_text();
  EXPECT_EQ(read_file(target), riff(kFmt + chunk("data", "xyz") + "\0"s + kGuan + "\0"s + kList));
}

TEST_F(StreamSave, KeepsTheChunksWhenTheSourceIsTheFileSavedOver) {
  const std::string target =
      tree_.file("same.wav", riff(kFmt + chunk("data", "ab") + kList + kGuan + "\0"s));
  const CommandResult finished = save_keeping(target, target, riff(kFmt + chunk("data", "cdef")));
  ASSERT_TRUE(finished.is_json()) << finished.error_text();
  EXPECT_EQ(read_file(target), riff(kFmt + chunk("data", "cdef") + kList + kGuan + "\0"s));
  EXPECT_EQ(listing_order(tree_.path()), std::vector<std::string>{"same.wav"});
}

TEST_F(StreamSave, ASourceWithNothingToKeepLeavesTheWrittenBytesAsTheyAre) {
  struct Case {
    const char* what;
    std::string source;  // a path
  };
  const Case cases[] = {
      {"no metadata chunks", tree_.file("plain.wav", riff(kFmt + chunk("data", "ab")))},
      {"not a RIFF file", tree_.file("text.wav", "just some text")},
      {"missing", tree_.path("gone.wav")},
  };
  const std::string written = riff(kFmt + chunk("data", "xyz"));
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const std::string target = tree_.path("out.wav");
    const CommandResult finished = save_keeping(target, each.source, written);
    ASSERT_TRUE(finished.is_json()) << finished.error_text();
    EXPECT_EQ(read_file(target), written);
  }
  EXPECT_EQ(error_text_of(call("begin_audio_save", {{"path", tree_.path("x.wav")},
                                                    {"saveAs", false},
                                                    {"keepChunksFrom", tree_.path("a.txt")}})),
            "The file must use the .wav extension.");
}

TEST_F(StreamSave, AFailureWhileKeepingTheChunksLeavesThePreviousFile) {
  // A folder named like a WAV file opens but cannot be read as one.
  tree_.folder("folder.wav");
  const std::string target = tree_.file("kept.wav", "previous");
  const CommandResult finished =
      save_keeping(target, tree_.path("folder.wav"), riff(kFmt + chunk("data", "xy")));
  EXPECT_TRUE(finished.is_error());
  EXPECT_EQ(read_file(target), "previous");
  // No temporary file is left beside them.
  std::vector<std::string> names = listing_order(tree_.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.wav", "kept.wav"}));
}

}  // namespace
}  // namespace veloran
