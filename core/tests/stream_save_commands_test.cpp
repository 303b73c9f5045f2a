// Saving a WAV file in pieces through the dispatcher: the target is replaced only when the save
// finishes, an abandoned or failed save leaves the previous file and no temporary file behind,
// the dialog and extension rules match the whole-file save, and a recording's metadata chunks
// come back byte for byte after the new "data" chunk.
#include "files/stream_save_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"

namespace veloran {
namespace {

using namespace std::string_literals;
using test_support::chunk;
using test_support::dispatch_and_wait;
using test_support::FileTree;
using test_support::le32;
using test_support::listing_order;
using test_support::read_file;
using test_support::riff;

// A save dialog that answers one fixed choice (nullopt: cancelled) and records the name offered.
class FixedSaveDialog final : public FileDialogs {
 public:
  // Passed as-is to every save_file reply. The tests set it to nullopt to get the cancelled
  // answer.
  std::optional<std::string> choice;
  // The default names offered, in call order, so tests can check the name derived from a given
  // path.
  std::vector<std::string> offered;

  // The save commands are not expected to call these, so answering with an error makes a stray
  // call fail.
  void choose_folder(DialogAnswer reply) override { reply(Error{"not used"}); }
  void open_file(const FileFilter&, DialogAnswer reply) override { reply(Error{"not used"}); }
  void save_file(const FileFilter&, const std::string& default_name, DialogAnswer reply) override {
    offered.push_back(default_name);
    reply(choice);
  }
};

// Lets EXPECT_EQ compare error texts directly: a success turns into a marker that never equals an
// expected message.
std::string error_text_of(const CommandResult& outcome) {
  return outcome.is_error() ? outcome.error_text() : "<no error>";
}

class StreamSave : public ::testing::Test {
 protected:
  // Registers the four save commands with a pointer to dialog_, which lives as long as the
  // dispatcher they are registered on.
  StreamSave() { register_stream_save_commands(dispatcher_, &dialog_); }

  CommandResult call(const std::string& name, Json arguments) {
    return dispatch_and_wait(dispatcher_, CommandArgs(name, std::move(arguments)));
  }
  // The bytes travel as a binary attachment named "bytes" beside the JSON arguments, not inside
  // the JSON.
  CommandResult append(const std::string& token, const std::string& text) {
    return dispatch_and_wait(dispatcher_, CommandArgs("append_audio_save", {{"token", token}},
                                                      "bytes", Bytes(text.begin(), text.end())));
  }
  // keep defaults to JSON null, meaning there is no file to copy chunks from. An empty token is
  // returned when begin fails, so callers check it before appending.
  std::string begin(Json path, bool save_as = false, Json keep = nullptr) {
    const CommandResult begun =
        call("begin_audio_save", {{"path", path}, {"saveAs", save_as}, {"keepChunksFrom", keep}});
    return begun.is_json() ? begun.json_value()["token"].get<std::string>() : "";
  }
  // Begins a save of `target` keeping the chunks of `source`, writes `bytes` and finishes.
  CommandResult save_keeping(const std::string& target, const std::string& source,
                             const std::string& bytes) {
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A failed begin still reaches finish, which then answers with an error.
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
  // The appended bytes are not in the target yet; it still holds its old contents until finish.
  EXPECT_EQ(read_file(target), "previous");

  const CommandResult finished = call("finish_audio_save", {{"token", token}});
  ASSERT_TRUE(finished.is_json()) << finished.error_text();
  // finish answers with the path it wrote.
  EXPECT_EQ(finished.json_value(), target);
  EXPECT_EQ(read_file(target), "RIFF....samples");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Only a.wav is left in the folder, so no temporary file remains beside the target.
  EXPECT_EQ(listing_order(tree_.path("night")), std::vector<std::string>{"a.wav"});
  // A token is good for one finish; a second one is refused.
  EXPECT_EQ(error_text_of(call("finish_audio_save", {{"token", token}})),
            "This save is no longer in progress.");
}

TEST_F(StreamSave, AnAbandonedSaveLeavesThePreviousFileAndNoTemporaryFile) {
  const std::string target = tree_.file("b.wav", "previous");
  const std::string token = begin(target);
  ASSERT_TRUE(append(token, "half a file").is_json());
  // abort answers with JSON. After it, the token is dead, as the append below shows, and the old
  // contents remain.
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
  // With saveAs true, the dialog opens even though a path is given, and it offers that path's file
  // name. The nullopt choice gives the "dialog-cancelled" error.
  EXPECT_EQ(error_text_of(call("begin_audio_save", {{"path", "/x/BAT.wav"}, {"saveAs", true}})),
            "dialog-cancelled");
  EXPECT_EQ(dialog_.offered.back(), "BAT.wav");

  EXPECT_EQ(error_text_of(
                call("begin_audio_save", {{"path", tree_.path("notes.txt")}, {"saveAs", false}})),
            "The file must use the .wav extension.");
  // A file inside a folder that does not exist fails at begin with the operating system's text,
  // before any bytes are sent.
  EXPECT_EQ(error_text_of(call("begin_audio_save",
                               {{"path", tree_.path("missing/x.wav")}, {"saveAs", false}})),
            "No such file or directory (os error 2)");
}

// Sixteen filler bytes give a fmt chunk of the standard PCM size. These tests compare chunk bytes,
// not audio.
const std::string kFmt = chunk("fmt ", std::string(16, '\x01'));
// An odd-sized GUANO chunk with CRLF lines, as recorders write it, and a LIST/INFO chunk.
const std::string kGuan = chunk("guan", "GUANO|Version: 1.0\r\nTE: 10\r\nMake: Bat\r\n");
// The INFO text "night 1\0" is 8 bytes, so INAM needs no pad, and the LIST body is 4 + 16 = 20
// bytes.
const std::string kList = chunk("LIST", "INFO" + chunk("INAM", "night 1\0"s));

TEST_F(StreamSave, KeepsTheSourceMetadataChunksAfterTheNewData) {
  // chunk() adds no pad byte. The 39-byte GUANO body leaves kGuan odd, so the sources and the
  // expected bytes add the RIFF pad by hand.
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
  // The odd "xyz" data chunk gets its pad byte. The GUANO chunk (which sat before the source's
  // data) follows with its pad, then LIST, keeping the source's order.
  EXPECT_EQ(read_file(target), riff(kFmt + chunk("data", "xyz") + "\0"s + kGuan + "\0"s + kList));
}

// The source and the target are the same file, so the kept chunks must come from its contents
// before the save replaced them. LIST before GUANO in the old file stays in that order.
TEST_F(StreamSave, KeepsTheChunksWhenTheSourceIsTheFileSavedOver) {
  const std::string target =
      tree_.file("same.wav", riff(kFmt + chunk("data", "ab") + kList + kGuan + "\0"s));
  const CommandResult finished = save_keeping(target, target, riff(kFmt + chunk("data", "cdef")));
  ASSERT_TRUE(finished.is_json()) << finished.error_text();
  EXPECT_EQ(read_file(target), riff(kFmt + chunk("data", "cdef") + kList + kGuan + "\0"s));
  EXPECT_EQ(listing_order(tree_.path()), std::vector<std::string>{"same.wav"});
}

// A source with nothing to keep, one that is not RIFF, and a missing source all let the save
// finish with the written bytes unchanged. Only a source with the wrong extension is refused, and
// that happens at begin.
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
  // finish fails instead of saving without the chunks it was asked to keep.
  EXPECT_TRUE(finished.is_error());
  EXPECT_EQ(read_file(target), "previous");
  // No temporary file is left beside them.
  std::vector<std::string> names = listing_order(tree_.path());
  // Sorted so the check does not depend on the order in which the directory lists its entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.wav", "kept.wav"}));
}

// A 16-bit mono recording of four frames: "ab", "cd", "ef", "gh".
std::string recording16(const std::string& data = "abcdefgh") {
  // PCM format 1, one channel, 8000 Hz, 16000 bytes per second, block align 2 and 16 bits. Each
  // frame is two bytes, so "abcdefgh" holds four frames.
  const std::string fmt = "\x01\x00\x01\x00"s + le32(8000) + le32(16000) + "\x02\x00\x10\x00"s;
  return riff(chunk("fmt ", fmt) + chunk("data", data));
}

// The arguments for copying count frames from frame start of source, written in the given format,
// channel count and sample width.
Json frames_of(const std::string& token, const std::string& source, std::uint64_t start,
               std::uint64_t count) {
  return {{"token", token},   {"path", source},      {"startSample", start}, {"sampleCount", count},
          {"audioFormat", 1}, {"bitsPerSample", 16}, {"channels", 1}};
}

TEST_F(StreamSave, CopiesFramesOfARecordingBetweenPiecesFromThePage) {
  const std::string source = tree_.file("source.wav", recording16());
  const std::string target = tree_.file("edited.wav", "previous");
  const std::string token = begin(target);
  ASSERT_TRUE(append(token, "head").is_json());
  // Frames 1 and 2 are the bytes "cdef". The requested format matches the stored one, so the
  // answer reports asStored true.
  const CommandResult copied = call("append_audio_save_frames", frames_of(token, source, 1, 2));
  ASSERT_TRUE(copied.is_json()) << copied.error_text();
  // The file already stores 16-bit mono: its bytes are copied as they are, and the page is told.
  EXPECT_EQ(copied.json_value(), Json({{"asStored", true}}));
  ASSERT_TRUE(append(token, "xy").is_json());
  // Asks for frame 0 as 32-bit float instead. The stored 16-bit PCM must be converted, so asStored
  // is false.
  Json as_float = frames_of(token, source, 0, 1);
  as_float["audioFormat"] = 3;
  as_float["bitsPerSample"] = 32;
  const CommandResult converted = call("append_audio_save_frames", as_float);
  ASSERT_TRUE(converted.is_json()) << converted.error_text();
  EXPECT_EQ(converted.json_value(), Json({{"asStored", false}}));
  // Neither the page's pieces nor the copied frames reach the target before finish.
  EXPECT_EQ(read_file(target), "previous");
  ASSERT_TRUE(call("finish_audio_save", {{"token", token}}).is_json());
  // "ab" is the 16-bit sample 0x6261, written again as a 32-bit float.
  const float sample = 0x6261 / 32768.0f;
  std::string encoded(4, '\0');
  std::memcpy(encoded.data(), &sample, 4);
  EXPECT_EQ(read_file(target), "headcdefxy" + encoded);
}

TEST_F(StreamSave, AFrameCopyThatFailsEndsTheSaveAndLeavesThePreviousFile) {
  struct Case {
    const char* what;
    std::string source;  // a path
    std::string error;
  };
  const Case cases[] = {
      {"missing source", tree_.path("gone.wav"), "No such file or directory (os error 2)"},
      {"source cut since it was opened", tree_.file("cut.wav", recording16("abcd")),
       "The file changed while it was being read."},
  };
  const std::string target = tree_.file("kept.wav", "previous");
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const std::string token = begin(target);
    ASSERT_TRUE(append(token, "head").is_json());
    EXPECT_EQ(error_text_of(call("append_audio_save_frames", frames_of(token, each.source, 1, 3))),
              each.error);
    // A failed frame copy ends the save: the token is refused afterwards, and the target keeps its
    // old contents.
    EXPECT_EQ(error_text_of(append(token, "more")), "This save is no longer in progress.");
    EXPECT_EQ(read_file(target), "previous");
  }
  std::vector<std::string> names = listing_order(tree_.path());
  std::sort(names.begin(), names.end());
  // Only the fixture's own files remain, so neither ended save left a temporary file.
  EXPECT_EQ(names, (std::vector<std::string>{"cut.wav", "kept.wav"}));
}

TEST_F(StreamSave, RefusesHostileFrameCopyArgumentsAndKeepsTheSave) {
  const std::string source = tree_.file("source.wav", recording16());
  const std::string target = tree_.path("out.wav");
  const std::string token = begin(target);
  struct Case {
    const char* key;
    Json value;
    std::string error;
  };
  // Each case changes one argument of an otherwise valid copy. A negative start, a fractional
  // count and a non-string path fail while the arguments are decoded. Format 2 and 12-bit samples
  // are not writable, and 0 channels is invalid. The .txt path is refused by extension even though
  // its contents are a valid recording.
  const Case cases[] = {
      {"startSample", -1,
       "invalid args `startSample` for command `append_audio_save_frames`: expected a "
       "non-negative integer"},
      {"sampleCount", 1.5,
       "invalid args `sampleCount` for command `append_audio_save_frames`: expected a "
       "non-negative integer"},
      {"path", 7, "invalid args `path` for command `append_audio_save_frames`: expected a string"},
      {"audioFormat", 2,
       "A WAV file can be written as 8, 16, 24 or 32-bit PCM or 32 or 64-bit float."},
      {"bitsPerSample", 12,
       "A WAV file can be written as 8, 16, 24 or 32-bit PCM or 32 or 64-bit float."},
      {"channels", 0, "The channel count of the WAV file is invalid."},
      {"path", tree_.file("notes.txt", recording16()), "The file must use the .wav extension."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.key);
    Json arguments = frames_of(token, source, 0, 1);
    arguments[each.key] = each.value;
    EXPECT_EQ(error_text_of(call("append_audio_save_frames", arguments)), each.error);
  }
  // Refused arguments end nothing: the save goes on.
  ASSERT_TRUE(call("append_audio_save_frames", frames_of(token, source, 3, 1)).is_json());
  ASSERT_TRUE(call("finish_audio_save", {{"token", token}}).is_json());
  EXPECT_EQ(read_file(target), "gh");
}

}  // namespace
}  // namespace veloran
