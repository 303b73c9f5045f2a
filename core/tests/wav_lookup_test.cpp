// The recording lookup on small trees: how cell texts become targets, which files match, the
// walk's order and early stop, links never followed, unreadable folders, and the single
// lookup.
#include "lookup/wav_lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_tree_fixture.hpp"
#include "lookup/lookup_commands.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

using test_support::FileTree;
using test_support::listing_order;
using test_support::refusing_opener;

// "value -> path" for each match, in answer order.
std::vector<std::string> pairs_of(const Result<std::vector<WavMatch>>& matches) {
  std::vector<std::string> pairs;
  // A failure becomes a single "error: …" entry, so one vector comparison covers both outcomes.
  if (!matches) return {"error: " + matches.error()};
  for (const WavMatch& match : *matches) pairs.push_back(match.value + " -> " + match.node.path);
  return pairs;
}

TEST(WavSearchTargets, FromCellTexts) {
  // Each target keeps the cell text as its value. The key is that text trimmed, with folders and
  // the last extension dropped, and lower-cased, including non-ASCII letters (É to é). Empty,
  // blank and ".." texts give no target. Only exact repeats are dropped, so differently spaced
  // texts with one key each stay. A trailing "/." leaves "night", a leading dot is not an
  // extension, and "take.2024.mp3" loses only ".mp3".
  const std::vector<std::string> texts = {
      "BAT_001.wav",
      "  BAT_001.wav ",
      "bat_001",
      "BAT_001.wav",  // exact repeat dropped
      "",
      "   ",
      "sub/\xc3\x89T\xc3\x89.WAV",
      "..",
      "night/.",
      ".hidden",
      "take.2024.mp3",
  };
  struct Expected {
    const char* key;
    const char* value;
  };
  const Expected expected[] = {
      {"bat_001", "BAT_001.wav"},     {"bat_001", "  BAT_001.wav "},
      {"bat_001", "bat_001"},         {"\xc3\xa9t\xc3\xa9", "sub/\xc3\x89T\xc3\x89.WAV"},
      {"night", "night/."},           {".hidden", ".hidden"},
      {"take.2024", "take.2024.mp3"},
  };
  const std::vector<WavSearchTarget> targets = build_search_targets(texts);
  ASSERT_EQ(targets.size(), std::size(expected));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(targets[i].key, expected[i].key) << i;
    EXPECT_EQ(targets[i].value, expected[i].value) << i;
    // Every target starts unmatched.
    EXPECT_FALSE(targets[i].matched) << i;
  }
}

TEST(ScanWavMatches, WhichCellsMatchWhichFiles) {
  FileTree tree;
  tree.file("BAT_001.WAV");
  tree.file("deep/er/noctule.wav");
  tree.file("\xc3\x89T\xc3\x89.wav");         // ÉTÉ.wav: upper-case non-ASCII
  tree.file("summer/\xc3\xa9t\xc3\xa9.wav");  // été.wav
  tree.file("not-audio.txt");
  tree.file("pip.mp3");
  tree.file("take\xff.wav");
  struct Row {
    std::vector<std::string> cells;
    std::vector<std::string> expected;
  };
  const std::string bat = tree.path("BAT_001.WAV");
  // Cells go through the same key rules as build_search_targets and are matched against WAV file
  // names only, so .txt and .mp3 files never answer. The top-level "ÉTÉ.wav" is visited before the
  // sub-folder yet does not answer, so upper-case non-ASCII in file names is not folded. A name
  // with an invalid byte is matched, and reported, through U+FFFD.
  const Row rows[] = {
      // Three targets, one key: one file answers them all, each with its own text.
      {{"BAT_001.wav", " BAT_001.wav ", "bat_001"},
       {"BAT_001.wav -> " + bat, " BAT_001.wav  -> " + bat, "bat_001 -> " + bat}},
      // Exact repeats are answered once.
      {{"BAT_001.wav", "BAT_001.wav"}, {"BAT_001.wav -> " + bat}},
      // The cell's own extension and folders do not count.
      {{"BAT_001.mp3"}, {"BAT_001.mp3 -> " + bat}},
      {{"elsewhere/NOCTULE.wav"}, {"elsewhere/NOCTULE.wav -> " + tree.path("deep/er/noctule.wav")}},
      // Non-ASCII letters are compared as bytes against the lower-cased key.
      {{"\xc3\x89T\xc3\x89.wav"},
       {"\xc3\x89T\xc3\x89.wav -> " + tree.path("summer/\xc3\xa9t\xc3\xa9.wav")}},
      // Only WAV files match; invalid bytes are matched through their replacement.
      {{"not-audio", "pip"}, {}},
      {{"take\xef\xbf\xbd"}, {"take\xef\xbf\xbd -> " + tree.path("take\xef\xbf\xbd.wav")}},
      {{"", "  ", "..", "nothing"}, {}},
  };
  for (const Row& row : rows) {
    // front() labels the row; every row has at least one cell.
    EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), row.cells)), row.expected)
        << row.cells.front();
  }
}

TEST(ScanWavMatches, LinksAreNeverFollowed) {
  FileTree outside;
  outside.file("far.wav");
  outside.file("folder/farther.wav");
  FileTree tree;
  tree.link("near.wav", outside.path("far.wav"));
  tree.link("linked", outside.path("folder"));
  // Neither a linked file nor a linked folder is followed, so targets that exist only outside the
  // tree stay unmatched.
  EXPECT_TRUE(
      pairs_of(scan_wav_matches_in_directory(tree.path(), {"near", "far", "farther"})).empty());
}

TEST(ScanWavMatches, FilesOfAFolderComeBeforeItsSubFoldersAndTheWalkIsDepthFirst) {
  FileTree tree;
  tree.folder("p");
  tree.folder("q");
  // listing_order returns the order the directory listing gives p and q, so the test does not
  // depend on how names sort.
  const std::vector<std::string> order = listing_order(tree.path());
  ASSERT_EQ(order.size(), 2U);
  const std::string& first = order[0];
  const std::string& second = order[1];
  // A deep file under the first folder wins over a shallow one under the second.
  tree.file(first + "/deeper/call.wav");
  tree.file(second + "/CALL.wav");
  // A file of the top folder wins over sub-folders, wherever the listing puts it.
  tree.file(first + "/top.wav");
  tree.file("TOP.WAV");
  // The top folder's files are checked before any sub-folder, so TOP.WAV answers "top" ahead of
  // first/top.wav. The first folder is then walked to the bottom before the second, so the deep
  // call.wav wins. Answers come in the order they were found.
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"call", "top"})),
            (std::vector<std::string>{"top -> " + tree.path("TOP.WAV"),
                                      "call -> " + tree.path(first + "/deeper/call.wav")}));
}

TEST(ScanWavMatches, AnswersInTheOrderFound) {
  FileTree tree;
  tree.file("sub/b.wav");
  tree.file("a.wav");
  // "a.wav" at the top is found before "sub/b.wav", so "a" is answered first although the cells
  // list "b" first.
  EXPECT_EQ(
      pairs_of(scan_wav_matches_in_directory(tree.path(), {"b", "a"})),
      (std::vector<std::string>{"a -> " + tree.path("a.wav"), "b -> " + tree.path("sub/b.wav")}));
}

TEST(ScanWavMatches, StopsOnceEveryTargetIsMatched) {
  FileTree tree;
  tree.file("a.wav");
  tree.file("one/x.wav");
  tree.file("two/y.wav");
  std::vector<std::string> asked;
  // refusing_opener({}, &asked) refuses nothing and records each folder opened. Once "a" is
  // matched at the top, no sub-folder is opened.
  ASSERT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"a"}, refusing_opener({}, &asked)))
                .size(),
            1U);
  EXPECT_EQ(asked, std::vector<std::string>{tree.path()});

  asked.clear();
  (void)scan_wav_matches_in_directory(tree.path(), {"a", "absent"}, refusing_opener({}, &asked));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{tree.path(), tree.path("one"), tree.path("two")}));
}

TEST(ScanWavMatches, FoldersThatCannotBeListed) {
  FileTree tree;
  tree.file("locked/hidden.wav");
  tree.file("open/seen.wav");
  // An unopenable sub-folder is skipped and the rest is still searched. An unopenable or missing
  // top folder fails the whole call with its system error text.
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"hidden", "seen"},
                                                   refusing_opener({tree.path("locked")}))),
            std::vector<std::string>{"seen -> " + tree.path("open/seen.wav")});
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"seen"},
                                                   refusing_opener({tree.path()}))),
            std::vector<std::string>{"error: " + system_error_text(EACCES)});
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path("missing"), {"seen"})),
            std::vector<std::string>{"error: " + system_error_text(ENOENT)});
  // Without a target the folder is not even looked at.
  EXPECT_TRUE(pairs_of(scan_wav_matches_in_directory(tree.path("missing"), {" ", ""})).empty());
}

TEST(ScanWavMatches, FoldersWithoutReadPermission) {
  // chmod 0 blocks listing for every user but root, so the test is skipped there.
  if (test_support::running_as_root()) GTEST_SKIP() << "root lists any folder";
  FileTree tree;
  tree.file("locked/hidden.wav");
  tree.file("open/seen.wav");
  ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"hidden", "seen"})),
            std::vector<std::string>{"seen -> " + tree.path("open/seen.wav")});
  ASSERT_EQ(::chmod(tree.path().c_str(), 0), 0);
  EXPECT_EQ(pairs_of(scan_wav_matches_in_directory(tree.path(), {"seen"})),
            std::vector<std::string>{"error: " + system_error_text(EACCES)});
}

TEST(FindWavFile, SingleLookup) {
  FileTree tree;
  tree.file("BAT_001.WAV");
  tree.file("notes.txt");
  tree.file("notes.wav");
  tree.link("alias.wav", "BAT_001.WAV");
  tree.file("plain.txt");
  struct Row {
    std::string cell;
    std::string expected;  // a path, or an error text
  };
  // The cell is trimmed, and an absolute path is used as given. When the path is not an existing
  // WAV file, the cell's own folder is searched by key: "notes.txt" exists but answers notes.wav.
  // A missing folder fails with ENOENT, and a file used as a folder fails with ENOTDIR. A link is
  // followed, yet the answer is the link's own path.
  const Row rows[] = {
      {"  BAT_001.WAV ", tree.path("BAT_001.WAV")},
      {"bat_001.wav", tree.path("BAT_001.WAV")},  // not there as written: the folder is searched
      {"BAT_001", tree.path("BAT_001.WAV")},
      {tree.path("BAT_001.mp3"), tree.path("BAT_001.WAV")},  // absolute path
      {"notes.txt", tree.path("notes.wav")},                 // exists, but is not a WAV file
      {"alias", tree.path("alias.wav")},                     // links are followed here
      {"  ", "The cell does not contain a file name."},
      {"nothing.wav", "File not found: " + tree.path("nothing.wav")},
      {"missing/x.wav", system_error_text(ENOENT)},
      {"plain.txt/x.wav", system_error_text(ENOTDIR)},
  };
  for (const Row& row : rows) {
    const Result<AudioNode> node = find_wav_file_in_directory(tree.path(), row.cell);
    // A success is compared by its path and a failure by its error text, so each row holds one
    // string.
    const std::string answer = node ? node->path : node.error();
    EXPECT_EQ(answer, row.expected) << row.cell;
    if (node) {
      EXPECT_FALSE(node->is_directory);
      // The node's name must be the file-name part of its path.
      EXPECT_EQ(node->name, std::filesystem::path(row.expected).filename().string());
    }
  }
}

TEST(LookupCommands, AnswerJsonRecords) {
  FileTree tree;
  tree.file("BAT_001.wav");
  Dispatcher dispatcher;
  register_lookup_commands(dispatcher);
  // The command arguments use the camelCase keys "directory" and "fileNames". The unmatched "x"
  // adds nothing to the answer.
  CommandResult outcome = test_support::dispatch_and_wait(
      dispatcher, CommandArgs("scan_wav_matches_in_directory",
                              {{"directory", tree.path()}, {"fileNames", {"bat_001", "x"}}}));
  ASSERT_TRUE(outcome.is_json());
  // A file node serialises as name, path, kind "file" and an empty children array.
  const Json node = {{"name", "BAT_001.wav"},
                     {"path", tree.path("BAT_001.wav")},
                     {"kind", "file"},
                     {"children", Json::array()}};
  EXPECT_EQ(outcome.json_value(), (Json::array({{{"value", "bat_001"}, {"node", node}}})));

  outcome = test_support::dispatch_and_wait(
      dispatcher, CommandArgs("find_wav_file_in_directory",
                              {{"directory", tree.path()}, {"fileName", "BAT_001.mp3"}}));
  ASSERT_TRUE(outcome.is_json());
  EXPECT_EQ(outcome.json_value(), node);

  // Leaving out "fileNames" fails argument decoding, and the error names both the field and the
  // command.
  outcome = test_support::dispatch_and_wait(
      dispatcher, CommandArgs("scan_wav_matches_in_directory", {{"directory", tree.path()}}));
  ASSERT_TRUE(outcome.is_error());
  EXPECT_EQ(outcome.error_text(),
            "invalid args `fileNames` for command `scan_wav_matches_in_directory`: missing field");
}

}  // namespace
}  // namespace veloran
