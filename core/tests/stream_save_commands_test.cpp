// Saving a WAV file in pieces through the dispatcher: the target is replaced only when the save
// finishes, an abandoned or failed save leaves the previous file and no temporary file behind,
// and the dialog and extension rules match the whole-file save.
#include "files/stream_save_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"

namespace veloran {
namespace {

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
  std::string begin(Json path, bool save_as = false) {
    const CommandResult begun = call("begin_audio_save", {{"path", path}, {"saveAs", save_as}});
    return begun.is_json() ? begun.json_value()["token"].get<std::string>() : "";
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

}  // namespace
}  // namespace veloran
