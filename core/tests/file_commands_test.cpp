// The file-service commands through the dispatcher, with a scripted stand-in for the file
// chooser: what each dialog is asked (filter, default name), cancellations, extension rules
// of the saves, the table reader, web links with a stand-in opener, and the icon.
#include "files/file_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"
#include "files/external_url.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

using namespace std::string_literals;
using test_support::chunk;
using test_support::dispatch_and_wait;
using test_support::FileTree;
using test_support::listing_order;
using test_support::read_file;
using test_support::riff;

// Answers each dialog from a queue and records what it was asked to show.
class ScriptedDialogs final : public FileDialogs {
 public:
  // One record per dialog request, kept in call order. kind tells which of the three overrides was
  // called.
  struct Shown {
    std::string kind;  // "folder", "open" or "save"
    FileFilter filter;
    std::string default_name;
  };

  // answer queues one result for the next dialog. choose queues a path, and cancel queues an empty
  // optional, which the commands read as the user dismissing the dialog. An Error models the
  // chooser itself failing.
  void answer(Result<std::optional<std::string>> next) { answers_.push_back(std::move(next)); }
  void choose(const std::string& path) { answer(std::optional<std::string>(path)); }
  void cancel() { answer(std::optional<std::string>()); }
  [[nodiscard]] const std::vector<Shown>& shown() const { return shown_; }

  void choose_folder(DialogAnswer reply) override { respond("folder", {}, "", std::move(reply)); }
  void open_file(const FileFilter& filter, DialogAnswer reply) override {
    respond("open", filter, "", std::move(reply));
  }
  void save_file(const FileFilter& filter, const std::string& default_name,
                 DialogAnswer reply) override {
    respond("save", filter, default_name, std::move(reply));
  }

 private:
  // The request is recorded before anything else, so shown() lists even unanswered dialogs. With
  // an empty queue the reply is an Error, so a test that forgets to script an answer fails with
  // "no scripted answer" instead of waiting. Answers are consumed first in, first out, one per
  // dialog. The reply is called synchronously inside the override.
  void respond(const char* kind, const FileFilter& filter, const std::string& default_name,
               DialogAnswer reply) {
    shown_.push_back(Shown{kind, filter, default_name});
    if (answers_.empty()) return reply(Error{"no scripted answer"});
    Result<std::optional<std::string>> next = std::move(answers_.front());
    answers_.pop_front();
    reply(std::move(next));
  }

  std::deque<Result<std::optional<std::string>>> answers_;
  std::vector<Shown> shown_;
};

// The commands are registered in the constructor body, after every member has been built. Each
// test therefore starts with a dispatcher that holds a pointer to this fixture's dialogs_.
class FileCommands : public ::testing::Test {
 protected:
  FileCommands() { register_file_commands(dispatcher_, &dialogs_); }

  // Uses the helper from test_support, which waits on the dispatcher's context until the reply
  // arrives.
  CommandResult call(const std::string& name, Json arguments = Json::object()) {
    return dispatch_and_wait(dispatcher_, CommandArgs(name, std::move(arguments)));
  }

  Dispatcher dispatcher_;
  ScriptedDialogs dialogs_;
  // Per-test directory from the fixture helper. Paths built from it are absolute and exist only
  // for this test.
  FileTree tree_;
};

// Each char goes through unsigned char, so bytes above 127 become 128 to 255 instead of negative
// numbers. That keeps them inside the range take_bytes accepts.
Json byte_array(const std::string& text) {
  Json bytes = Json::array();
  for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// Turns any outcome into a string. An unexpected success can then be compared against an expected
// error, and its JSON appears in the failure message.
std::string error_of(const CommandResult& outcome) {
  return outcome.is_error() ? outcome.error_text()
                            : "<no error: " + outcome.json_value().dump() + ">";
}

// Each row queues a cancel, so the command stops at its dialog and only what the dialog was asked
// is checked. A save's default name is the basename of the given path. A null path, or one whose
// last part is blank or absent, gets a fixed name per command instead. A path with saveAs true
// still opens the dialog. The CSV open filter offers csv and txt, while the CSV save filter offers
// only csv. "kind" changes the CSV filter name and default name, and "format" chooses the canvas
// extension.
TEST_F(FileCommands, DialogsShowTheirFiltersAndDefaultNames) {
  struct Row {
    const char* command;
    Json arguments;
    const char* kind;
    FileFilter filter;
    const char* default_name;
  };
  const Row rows[] = {
      {"select_audio_directory", Json::object(), "folder", {}, ""},
      {"select_audio_file", Json::object(), "open", {"Wave audio", {"wav"}}, ""},
      {"select_csv_file", Json::object(), "open", {"Table CSV", {"csv", "txt"}}, ""},
      {"save_audio_file",
       {{"path", "/data/night 1/BAT_001.wav"}, {"bytes", Json::array()}, {"saveAs", true}},
       "save",
       {"Wave audio", {"wav"}},
       "BAT_001.wav"},
      // A path forces no dialog, but a missing one does, whatever saveAs says.
      {"save_audio_file",
       {{"path", nullptr}, {"bytes", Json::array()}, {"saveAs", false}},
       "save",
       {"Wave audio", {"wav"}},
       "Veloran_file.wav"},
      {"save_audio_file",
       {{"path", "/data/  "}, {"bytes", Json::array()}, {"saveAs", true}},
       "save",
       {"Wave audio", {"wav"}},
       "Veloran_file.wav"},
      {"save_audio_file",
       {{"path", "/"}, {"bytes", Json::array()}, {"saveAs", true}},
       "save",
       {"Wave audio", {"wav"}},
       "Veloran_file.wav"},
      {"save_csv_file",
       {{"path", "/t/table.txt"}, {"content", ""}, {"saveAs", true}},
       "save",
       {"Table CSV", {"csv"}},
       "table.txt"},
      {"save_csv_file",
       {{"content", ""}, {"saveAs", false}},
       "save",
       {"Table CSV", {"csv"}},
       "Veloran_table.csv"},
      {"save_csv_file",
       {{"content", ""}, {"saveAs", true}, {"kind", "powerSpectrum"}},
       "save",
       {"Power spectrum CSV", {"csv"}},
       "Veloran_power_spectrum.csv"},
      {"save_canvas_file",
       {{"format", "jpg"}, {"bytes", Json::array()}},
       "save",
       {"Image du graphique", {"jpg"}},
       "Veloran_canva.jpg"},
      {"save_canvas_file",
       {{"format", "svg"}, {"bytes", Json::array()}},
       "save",
       {"Image du graphique", {"svg"}},
       "Veloran_canva.svg"},
  };
  for (const Row& row : rows) {
    // Every row opens exactly one dialog, so the one queued cancel is consumed within the same
    // row. The count check after the loop confirms one dialog per row.
    dialogs_.cancel();
    (void)call(row.command, row.arguments);
    ASSERT_FALSE(dialogs_.shown().empty()) << row.command;
    const ScriptedDialogs::Shown& shown = dialogs_.shown().back();
    EXPECT_EQ(shown.kind, row.kind) << row.command << row.arguments.dump();
    EXPECT_EQ(shown.filter.name, row.filter.name) << row.command;
    EXPECT_EQ(shown.filter.extensions, row.filter.extensions) << row.command;
    EXPECT_EQ(shown.default_name, row.default_name) << row.command << row.arguments.dump();
  }
  EXPECT_EQ(dialogs_.shown().size(), std::size(rows));
}

// A cancelled selection answers JSON null as a success, while a cancelled save answers the error
// "dialog-cancelled". Each row then scripts a chooser Error, whose text must pass through
// unchanged.
TEST_F(FileCommands, CancelledDialogs) {
  struct Row {
    const char* command;
    Json arguments;
    bool answers_null;  // otherwise the text "dialog-cancelled"
  };
  const Row rows[] = {
      {"select_audio_directory", Json::object(), true},
      {"select_audio_file", Json::object(), true},
      {"select_csv_file", Json::object(), true},
      {"save_audio_file", {{"path", nullptr}, {"bytes", Json::array()}, {"saveAs", true}}, false},
      {"save_csv_file", {{"path", nullptr}, {"content", "a"}, {"saveAs", true}}, false},
      {"save_canvas_file", {{"format", "png"}, {"bytes", Json::array()}}, false},
  };
  for (const Row& row : rows) {
    dialogs_.cancel();
    const CommandResult outcome = call(row.command, row.arguments);
    if (row.answers_null) {
      ASSERT_TRUE(outcome.is_json()) << row.command << ": " << error_of(outcome);
      EXPECT_TRUE(outcome.json_value().is_null()) << row.command;
    } else {
      EXPECT_EQ(error_of(outcome), "dialog-cancelled") << row.command;
    }
    // The chooser's own failure reaches the interface as it is.
    dialogs_.answer(Error{"The file chooser failed."});
    EXPECT_EQ(error_of(call(row.command, row.arguments)), "The file chooser failed.")
        << row.command;
  }
}

// With no dialogs registered, every command that needs one answers the fixed text. That includes
// save_csv_file with a path but saveAs true.
TEST(FileCommandsWithoutDialogs, DialogCommandsSayNoneIsAvailable) {
  Dispatcher dispatcher;
  register_file_commands(dispatcher, nullptr);
  FileTree tree;
  const std::string none = "No file dialog is available in this program.";
  struct Row {
    const char* command;
    Json arguments;
    std::string expected;
  };
  const Row rows[] = {
      {"select_audio_directory", Json::object(), none},
      {"select_audio_file", Json::object(), none},
      {"select_csv_file", Json::object(), none},
      {"save_audio_file", {{"path", nullptr}, {"bytes", Json::array()}, {"saveAs", false}}, none},
      {"save_csv_file", {{"path", "/t/x.csv"}, {"content", ""}, {"saveAs", true}}, none},
      {"save_canvas_file", {{"format", "png"}, {"bytes", Json::array()}}, none},
      // The format is checked before any dialog would be needed.
      {"save_canvas_file",
       {{"format", "gif"}, {"bytes", Json::array()}},
       "Unsupported export format."},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_of(dispatch_and_wait(dispatcher, CommandArgs(row.command, row.arguments))),
              row.expected)
        << row.command;
  }
  // A save to a known path needs no dialog.
  const std::string target = tree.path("direct.wav");
  // A path with saveAs false writes directly and answers the path, with no dialog object at all.
  const CommandResult saved = dispatch_and_wait(
      dispatcher,
      CommandArgs("save_audio_file",
                  {{"path", target}, {"bytes", byte_array("RIFF")}, {"saveAs", false}}));
  ASSERT_TRUE(saved.is_json()) << error_of(saved);
  EXPECT_EQ(saved.json_value(), target);
  EXPECT_EQ(read_file(target), "RIFF");
}

// keepChunksFrom names a recording whose extra chunks are appended after the new file's chunks.
// Here guan and LIST are carried over in source order, while fmt and data are not. Each odd-sized
// chunk is followed by one zero pad byte: the three-byte data chunk and the odd guan body in the
// expected output.
TEST_F(FileCommands, AWholeFileSaveKeepsTheRecordingsMetadataChunks) {
  const std::string guan = chunk("guan", "GUANO|Version: 1.0\nTE: 9\n");  // odd-sized
  const std::string list = chunk("LIST", "INFO" + chunk("INAM", "night\0"s));
  const std::string fmt = chunk("fmt ", std::string(16, '\x01'));
  const std::string source =
      tree_.file("night.wav", riff(fmt + guan + "\0"s + chunk("data", "abcd") + list));
  const std::string written = riff(fmt + chunk("data", "xyz"));
  struct Row {
    const char* what;
    Json keep;
    std::string expected;
  };
  const Row rows[] = {
      {"from the recording", source,
       riff(fmt + chunk("data", "xyz") + "\0"s + guan + "\0"s + list)},
      {"nothing asked", nullptr, written},
      {"a recording without chunks", tree_.file("plain.wav", riff(fmt + chunk("data", "ab"))),
       written},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The same target is reused, so each row overwrites the previous row's file.
    const std::string target = tree_.path("saved.wav");
    const CommandResult saved = call("save_audio_file", {{"path", target},
                                                         {"bytes", byte_array(written)},
                                                         {"saveAs", false},
                                                         {"keepChunksFrom", row.keep}});
    ASSERT_TRUE(saved.is_json()) << error_of(saved);
    EXPECT_EQ(read_file(target), row.expected);
  }
  // The extension rule applies to the keepChunksFrom path as well as to the save target.
  EXPECT_EQ(error_of(call("save_audio_file", {{"path", tree_.path("x.wav")},
                                              {"bytes", byte_array(written)},
                                              {"saveAs", false},
                                              {"keepChunksFrom", "notes.txt"}})),
            "The file must use the .wav extension.");
}

// A name chosen without an extension gets the expected one appended. A matching extension in any
// case is kept as typed. Any other extension is refused and nothing is written, including a bare
// trailing dot. CSV accepts .csv or .txt, while the canvas requires exactly its format's
// extension, so .jpeg is refused for jpg.
TEST_F(FileCommands, SaveExtensionRules) {
  struct Row {
    const char* command;
    const char* format;   // save_canvas_file only
    const char* chosen;   // name chosen in the dialog
    const char* written;  // nullptr when refused
    const char* error;
  };
  const Row rows[] = {
      {"save_audio_file", "", "take", "take.wav", nullptr},
      {"save_audio_file", "", "take.WAV", "take.WAV", nullptr},
      {"save_audio_file", "", "take.mp3", nullptr, "The file must use the .wav extension."},
      {"save_audio_file", "", "take.", nullptr, "The file must use the .wav extension."},
      {"save_csv_file", "", "table", "table.csv", nullptr},
      {"save_csv_file", "", "table.TXT", "table.TXT", nullptr},
      {"save_csv_file", "", "table.xlsx", nullptr, "The file must use the .csv or .txt extension."},
      {"save_canvas_file", "png", "figure", "figure.png", nullptr},
      {"save_canvas_file", "png", "figure.PNG", "figure.PNG", nullptr},
      {"save_canvas_file", "jpg", "figure.jpeg", nullptr, "The file must use the .jpg extension."},
      {"save_canvas_file", "svg", "figure.png", nullptr, "The file must use the .svg extension."},
  };
  for (const Row& row : rows) {
    // A fresh tree per row lets listing_order show only what this row wrote.
    FileTree tree;
    dialogs_.choose(tree.path(row.chosen));
    const std::string command = row.command;
    Json arguments = command == "save_canvas_file"
                         ? Json{{"format", row.format}, {"bytes", byte_array("img")}}
                     : command == "save_csv_file"
                         ? Json{{"path", nullptr}, {"content", "a;b\n"}, {"saveAs", true}}
                         : Json{{"path", nullptr}, {"bytes", byte_array("RIFF")}, {"saveAs", true}};
    const CommandResult outcome = call(command, arguments);
    if (row.written == nullptr) {
      EXPECT_EQ(error_of(outcome), row.error) << row.chosen;
      // An empty listing shows the refusal comes before any file is created.
      EXPECT_TRUE(listing_order(tree.path()).empty()) << row.chosen << ": something was written";
    } else {
      ASSERT_TRUE(outcome.is_json()) << row.chosen << ": " << error_of(outcome);
      EXPECT_EQ(outcome.json_value(), tree.path(row.written)) << row.chosen;
      // Exactly one entry, named as expected, so no extra or temporary file is left beside it.
      EXPECT_EQ(listing_order(tree.path()), std::vector<std::string>{row.written}) << row.chosen;
    }
  }
}

TEST_F(FileCommands, SaveThroughALinkChecksTheExtensionOfTheFileItReplaces) {
  struct Row {
    const char* link;    // the name the save is given
    const char* target;  // where the link (through a second link when "chain") points
    bool chain;
    bool written;
  };
  const Row rows[] = {
      {"calls.csv", ".profile", false, false},
      {"calls.csv", ".profile", true, false},
      {"calls.csv", "real.txt", false, true},
      {"calls.csv", "real.csv", true, true},
  };
  for (const Row& row : rows) {
    FileTree tree;
    const std::string target = tree.file(row.target, "before");
    const std::string pointed = row.chain ? tree.link("middle.csv", target) : target;
    const std::string link = tree.link(row.link, pointed);
    const CommandResult outcome =
        call("save_csv_file", {{"path", link}, {"content", "a;b\n"}, {"saveAs", false}});
    if (row.written) {
      ASSERT_TRUE(outcome.is_json()) << row.target << ": " << error_of(outcome);
      EXPECT_EQ(read_file(target), "a;b\n") << row.target;
    } else {
      EXPECT_EQ(error_of(outcome), "The file must use the .csv or .txt extension.") << row.target;
      EXPECT_EQ(read_file(target), "before") << row.target;
    }
  }
}

// The format string must match exactly, so upper case, mixed case, synonyms and the empty string
// are all refused. The empty shown() confirms the refusal happens before any dialog.
TEST_F(FileCommands, CanvasFormatMustBeExactlyLowerCase) {
  for (const char* format : {"PNG", "Jpg", "jpeg", "gif", ""}) {
    const CommandResult outcome =
        call("save_canvas_file", {{"format", format}, {"bytes", Json::array()}});
    EXPECT_EQ(error_of(outcome), "Unsupported export format.") << format;
  }
  EXPECT_TRUE(dialogs_.shown().empty());
}

// Every save here uses a direct path with saveAs false. Bytes are written verbatim, including NUL
// and high bytes, whether they come as a JSON array or raw beside the JSON. An empty array leaves
// an empty file.
TEST_F(FileCommands, SavesWriteTheBytesGiven) {
  const std::string wav = tree_.path("take.wav");
  // Bytes as a JSON array, as raw bytes beside the JSON, and empty.
  CommandResult outcome =
      call("save_audio_file",
           {{"path", wav}, {"bytes", byte_array(std::string("R\0\xff", 3))}, {"saveAs", false}});
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(wav), std::string("R\0\xff", 3));

  outcome = dispatch_and_wait(
      dispatcher_,
      CommandArgs("save_audio_file", {{"path", wav}, {"saveAs", false}}, "bytes", Bytes{1, 2, 3}));
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(wav), "\x01\x02\x03");

  outcome = call("save_audio_file", {{"path", wav}, {"bytes", Json::array()}, {"saveAs", false}});
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(wav), "");

  // Without an encoding, the CSV text is written as its UTF-8 bytes unchanged, so a mark already
  // at the start of the text is kept.
  const std::string csv = tree_.path("table.csv");
  outcome =
      call("save_csv_file",
           {{"path", csv}, {"content", "\xef\xbb\xbfnom;\xc3\xa9t\xc3\xa9\n"}, {"saveAs", false}});
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(csv), "\xef\xbb\xbfnom;\xc3\xa9t\xc3\xa9\n");

  // The encoding asked for decides the bytes; one the code page cannot hold is refused and the
  // previous file stays.
  outcome = call("save_csv_file", {{"path", csv},
                                   {"content", "\xc3\xa9\xe2\x82\xac"},
                                   {"saveAs", false},
                                   {"encoding", "windows-1252"}});
  // Each of the two characters in the text becomes a single code-page byte, so the file holds two
  // bytes.
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(csv), "\xe9\x80");
  // The text as UTF-8 bytes beside the JSON is encoded the same way.
  outcome = dispatch_and_wait(
      dispatcher_,
      CommandArgs("save_csv_file", {{"path", csv}, {"saveAs", false}, {"encoding", "windows-1252"}},
                  "content", Bytes{'a', 0xc3, 0xa9}));
  // Raw content bytes are read as UTF-8 and converted in the same way: three bytes in, two bytes
  // out.
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(read_file(csv), "a\xe9");
  // UTF-8 bytes are written as they arrived, after the mark when one is asked for.
  for (const auto& [encoding, written] : {std::pair<Json, std::string>{nullptr, "a\xc3\xa9"},
                                          {"utf-8", "a\xc3\xa9"},
                                          {"utf-8-bom",
                                           "\xef\xbb\xbf"
                                           "a\xc3\xa9"}}) {
    // A null encoding and "utf-8" both write the input unchanged. "utf-8-bom" adds the three-byte
    // mark in front.
    outcome = dispatch_and_wait(
        dispatcher_,
        CommandArgs("save_csv_file", {{"path", csv}, {"saveAs", false}, {"encoding", encoding}},
                    "content", Bytes{'a', 0xc3, 0xa9}));
    ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
    EXPECT_EQ(read_file(csv), written) << encoding;
  }
  // Back to the code page's bytes, which the refused saves below must leave in place.
  outcome = dispatch_and_wait(
      dispatcher_,
      CommandArgs("save_csv_file", {{"path", csv}, {"saveAs", false}, {"encoding", "windows-1252"}},
                  "content", Bytes{'a', 0xc3, 0xa9}));
  // This save puts the two code-page bytes back, so the refusals that follow can be shown to leave
  // the file untouched.
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  outcome = call("save_csv_file", {{"path", csv},
                                   {"content", "\xe2\x89\x88"},
                                   {"saveAs", false},
                                   {"encoding", "windows-1252"}});
  // One character outside the code page fails the whole save, and the earlier content stays. The
  // file is not partly overwritten.
  EXPECT_EQ(error_of(outcome), "The text holds a character that Windows-1252 cannot represent.");
  EXPECT_EQ(read_file(csv), "a\xe9");
  outcome = call("save_csv_file",
                 {{"path", csv}, {"content", "x"}, {"saveAs", false}, {"encoding", "latin-1"}});
  // An unknown encoding name and an unknown CSV kind are each refused with their own text. The
  // read afterwards shows neither touched the file.
  EXPECT_EQ(error_of(outcome), "Unsupported text encoding.");
  outcome = call("save_csv_file",
                 {{"path", csv}, {"content", "x"}, {"saveAs", false}, {"kind", "anything"}});
  EXPECT_EQ(error_of(outcome), "Unsupported CSV kind.");
  EXPECT_EQ(read_file(csv), "a\xe9");

  // A write failure answers the system's text.
  outcome = call("save_csv_file",
                 {{"path", tree_.path("missing/t.csv")}, {"content", "x"}, {"saveAs", false}});
  // Writing into a missing directory answers the system's text for ENOENT. No dialog was shown
  // during any of these direct saves.
  EXPECT_EQ(error_of(outcome), system_error_text(ENOENT));
  EXPECT_TRUE(dialogs_.shown().empty());
}

// The chosen folder comes back as a directory tree rooted at its path. notes.txt is left out,
// leaving Sub and b.wav, with Sub first.
TEST_F(FileCommands, SelectedFolderAnswersItsTree) {
  tree_.file("b.wav");
  tree_.file("Sub/a.wav");
  tree_.file("notes.txt");
  dialogs_.choose(tree_.path());
  const CommandResult outcome = call("select_audio_directory");
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  const Json& root = outcome.json_value();
  EXPECT_EQ(root["kind"], "directory");
  EXPECT_EQ(root["path"], tree_.path());
  ASSERT_EQ(root["children"].size(), 2U);
  EXPECT_EQ(root["children"][0]["name"], "Sub");
  EXPECT_EQ(root["children"][1]["path"], tree_.path("b.wav"));
}

// The chosen file is answered without touching the disk, since the path does not exist. A byte
// that is not valid UTF-8 is replaced by the same three-byte sequence in both name and path. A
// file node carries an empty children array.
TEST_F(FileCommands, SelectedFileAnswersItsNodeUnchecked) {
  dialogs_.choose("/nowhere/BAT_\xff.wav");
  const CommandResult outcome = call("select_audio_file");
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(outcome.json_value(), (Json{{"name", "BAT_\xef\xbf\xbd.wav"},
                                        {"path", "/nowhere/BAT_\xef\xbf\xbd.wav"},
                                        {"kind", "file"},
                                        {"children", Json::array()}}));
}

// The reader accepts an upper-case .TXT extension. With a leading mark the file is taken as UTF-8:
// the mark and the CRLF stay in content, and an invalid byte is replaced by the same three-byte
// sequence.
TEST_F(FileCommands, SelectedTableIsReadWithItsEncoding) {
  const std::string path = tree_.file("rows.TXT",
                                      "\xef\xbb\xbfnom;esp\xe8"
                                      "ce\r\n");
  dialogs_.choose(path);
  CommandResult outcome = call("select_csv_file");
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(outcome.json_value(), (Json{{"name", "rows.TXT"},
                                        {"path", path},
                                        {"content",
                                         "\xef\xbb\xbfnom;esp\xef\xbf\xbd"
                                         "ce\r\n"},
                                        {"encoding", "utf-8"}}));

  // Without a byte-order mark, bytes that are not UTF-8 are Windows-1252.
  dialogs_.choose(tree_.file("fr.csv",
                             "esp\xe8"
                             "ce;\x80\n"));
  // Without a mark, a file that is not valid UTF-8 is decoded whole as Windows-1252 into UTF-8,
  // and the answer names that encoding.
  outcome = call("select_csv_file");
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(outcome.json_value()["content"],
            "esp\xc3\xa8"
            "ce;\xe2\x82\xac\n");
  EXPECT_EQ(outcome.json_value()["encoding"], "windows-1252");

  dialogs_.choose(tree_.file("rows.xlsx", "x"));
  // A wrong extension is refused before the file is read. A missing file answers the system's text
  // for ENOENT.
  EXPECT_EQ(error_of(call("select_csv_file")), "The file must use the .csv or .txt extension.");
  dialogs_.choose(tree_.path("gone.csv"));
  EXPECT_EQ(error_of(call("select_csv_file")), system_error_text(ENOENT));
}

TEST_F(FileCommands, PlainDiskCommands) {
  tree_.file("b.wav");
  tree_.file("a.wav");
  // The siblings of b.wav include b.wav itself, and a.wav comes first. The root path "/" has no
  // parent and is refused.
  CommandResult outcome = call("list_sibling_audio_files", {{"path", tree_.path("b.wav")}});
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  ASSERT_EQ(outcome.json_value().size(), 2U);
  EXPECT_EQ(outcome.json_value()[0]["path"], tree_.path("a.wav"));
  EXPECT_EQ(error_of(call("list_sibling_audio_files", {{"path", "/"}})),
            "The audio file has no parent directory.");

  outcome = call("get_file_properties", {{"path", tree_.path("a.wav")}});
  ASSERT_TRUE(outcome.is_json()) << error_of(outcome);
  EXPECT_EQ(outcome.json_value()["name"], "a.wav");
  // get_file_properties applies the .wav rule to its path. A missing path key gives the generic
  // decoding error, which names this command.
  EXPECT_EQ(error_of(call("get_file_properties", {{"path", tree_.path("a.mp3")}})),
            "The file must use the .wav extension.");
  EXPECT_EQ(error_of(call("get_file_properties", Json::object())),
            "invalid args `path` for command `get_file_properties`: missing field");
}

TEST(ReadAppIcon, AnswersThePackagedPngAsByteIntegers) {
  Dispatcher dispatcher;
  register_file_commands(dispatcher, nullptr);
  // The icon is answered as a JSON array of byte integers and must equal the packaged file byte
  // for byte. VELORAN_SOURCE_DIR comes from the build.
  const CommandResult outcome =
      dispatch_and_wait(dispatcher, CommandArgs("read_app_icon", Json::object()));
  ASSERT_TRUE(outcome.is_json());
  const std::optional<std::string> packaged =
      read_file(std::string(VELORAN_SOURCE_DIR) + "/packaging/veloran-icon.png");
  ASSERT_TRUE(packaged.has_value());
  EXPECT_EQ(outcome.json_value(), byte_array(*packaged))
      << "the embedded icon differs from the packaged one";

  // PNG signature, then an IHDR of 128 x 128, 8 bits per channel, RGBA (colour type 6).
  const std::string header = packaged->substr(0, 29);
  EXPECT_EQ(header.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(header.substr(12, 4), "IHDR");
  // In a PNG header, the chunk type sits at offset 12, the width and height are big-endian 32-bit
  // values at offsets 16 and 20, and the bit depth and colour type are at offsets 24 and 25.
  EXPECT_EQ(header.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));
  EXPECT_EQ(header[24], 8);
  EXPECT_EQ(header[25], 6);
}

class OpenExternalUrl : public ::testing::Test {
 protected:
  // A stand-in opener that records its arguments beside itself and exits with `status`.
  std::string opener(int status) {
    // The script writes its argument count and then each argument, one per line, into a file named
    // "called" in its own directory, then exits with the given status. chmod makes it executable.
    const std::string path =
        tree_.file("opener-" + std::to_string(status),
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/called\"\nexit " +
                       std::to_string(status) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // An empty optional means the opener was never started.
  std::optional<std::string> recorded() { return read_file(tree_.path("called")); }

  FileTree tree_;
};

// The refusals run first, while no "called" file exists yet, so any start would show up. Addresses
// are refused for a non-lowercase or non-web scheme, a leading space, a missing slash, an empty
// host, whitespace, a control character, a double quote, or an embedded option.
TEST_F(OpenExternalUrl, OnlyPlainWebAddressesReachTheOpener) {
  const std::string accepting = opener(0);
  for (const char* url :
       {"mailto:someone@example.org", "https://example.org/\"onload", "HTTP://example.org",
        "Https://example.org", "ftp://example.org", " https://example.org", "https:/example.org",
        "javascript:alert(1)", "file:///etc/passwd", "", "http://x --help",
        "https://example.org/\nrm -rf", "https://example.org/\x7f", "http://", "http:///path",
        "https://exa\tmple.org"}) {
    const Result<Done> opened = open_url_with(accepting, url);
    ASSERT_FALSE(opened.ok()) << url;
    EXPECT_EQ(opened.error(), "URL externe non autorisee.") << url;
    EXPECT_FALSE(recorded().has_value()) << url << ": the opener was started";
  }
  // Shell metacharacters, quotes and percent escapes in the accepted address are allowed. The
  // recorded count of 1 and the unchanged text show the address reaches the opener as a single
  // argument.
  for (const std::string url :
       {"http://example.org", "https://example.org/a%20b?q=1&r='x';$(id)`id`"}) {
    ASSERT_TRUE(open_url_with(accepting, url).ok()) << url;
    EXPECT_EQ(recorded(), "1\n" + url + "\n") << "the address must be the only argument";
  }
}

TEST_F(OpenExternalUrl, OpenerFailures) {
  const std::string not_executable = tree_.file("not-executable", "#!/bin/sh\nexit 0\n");
  ::chmod(not_executable.c_str(), 0644);
  const std::string killed = tree_.file("killed", "#!/bin/sh\nkill -9 $$\n");
  ::chmod(killed.c_str(), 0755);
  struct Row {
    std::string opener;
    std::string error;
  };
  // A nonzero exit and a kill by signal both give the generic text. A missing opener and a
  // non-executable one give the system's text for their errno.
  const Row rows[] = {
      {opener(3), "Unable to open the external URL."},
      {killed, "Unable to open the external URL."},
      {tree_.path("missing-opener"), system_error_text(ENOENT)},
      {not_executable, system_error_text(EACCES)},
  };
  for (const Row& row : rows) {
    const Result<Done> opened = open_url_with(row.opener, "https://example.org");
    ASSERT_FALSE(opened.ok()) << row.opener;
    EXPECT_EQ(opened.error(), row.error) << row.opener;
  }
}

TEST(OpenExternalUrlCommand, RefusesBeforeStartingAnything) {
  Dispatcher dispatcher;
  register_file_commands(dispatcher, nullptr);
  // The command refuses with the same text as open_url_with.
  const CommandResult outcome = dispatch_and_wait(
      dispatcher, CommandArgs("open_external_url", {{"url", "mailto:someone@example.org"}}));
  EXPECT_EQ(error_of(outcome), "URL externe non autorisee.");
}

}  // namespace
}  // namespace veloran
