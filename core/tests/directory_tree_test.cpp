// The explorer's directory tree and sibling list on small trees built per test: filtering,
// ordering, links and their cycles, folders that cannot be listed, and names that are not
// valid UTF-8.
#include "files/directory_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree_fixture.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

using test_support::FileTree;
using test_support::listing_order;

// Keeps the children's order, which is what the ordering tests compare.
std::vector<std::string> names_of(const std::vector<AudioNode>& nodes) {
  std::vector<std::string> names;
  for (const AudioNode& node : nodes) names.push_back(node.name);
  return names;
}

// Returns the first child with that name, or nullptr; the pointer points into node.children and is
// valid only while node lives.
const AudioNode* child_named(const AudioNode& node, const std::string& name) {
  for (const AudioNode& child : node.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

// Extension matching ignores case (a.WAV), and "notes.wav.txt" is not taken as a WAV file. Folders
// that are empty or hold only text drop out, while a chain of folders leading to one WAV file is
// kept whole.
TEST(CollectDirectory, KeepsWavFilesAndFoldersThatLeadToThem) {
  FileTree tree;
  tree.file("a.WAV");
  tree.file("B.wav");
  tree.file("c.txt");
  tree.file("notes.wav.txt");
  tree.folder("empty");
  tree.file("only-text/readme.txt");
  tree.file("deep/er/still/x.wav");

  // The root is named after the last component of its path. Every node, files included, carries a
  // children array, and deep precedes a.WAV and B.wav because folders are listed first.
  const Json expected = {{"name", std::filesystem::path(tree.path()).filename().string()},
                         {"path", tree.path()},
                         {"kind", "directory"},
                         {"children",
                          {{{"name", "deep"},
                            {"path", tree.path("deep")},
                            {"kind", "directory"},
                            {"children",
                             {{{"name", "er"},
                               {"path", tree.path("deep/er")},
                               {"kind", "directory"},
                               {"children",
                                {{{"name", "still"},
                                  {"path", tree.path("deep/er/still")},
                                  {"kind", "directory"},
                                  {"children",
                                   {{{"name", "x.wav"},
                                     {"path", tree.path("deep/er/still/x.wav")},
                                     {"kind", "file"},
                                     {"children", Json::array()}}}}}}}}}}},
                           {{"name", "a.WAV"},
                            {"path", tree.path("a.WAV")},
                            {"kind", "file"},
                            {"children", Json::array()}},
                           {{"name", "B.wav"},
                            {"path", tree.path("B.wav")},
                            {"kind", "file"},
                            {"children", Json::array()}}}}};
  EXPECT_EQ(to_json(collect_directory(tree.path())), expected);
}

TEST(CollectDirectory, RootIsAnsweredEvenWithoutWavFiles) {
  FileTree tree;
  tree.file("sub/readme.txt");
  tree.folder("empty");
  // With a trailing slash the node is still named after the folder, while path keeps the text
  // exactly as given.
  const AudioNode root = collect_directory(tree.path() + "/");
  EXPECT_TRUE(root.is_directory);
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(root.name, std::filesystem::path(tree.path()).filename().string());
  EXPECT_EQ(root.path, tree.path() + "/");
}

TEST(CollectDirectory, FoldersFirstThenUnicodeLowerCasedNames) {
  FileTree tree;
  tree.file("alpha.wav");
  tree.file("Zeta/z.wav");
  tree.file("beta/b.wav");
  tree.file(".hidden.wav");
  tree.file("\xc3\x89\x62.wav");  // Éb.wav: lowers to éb, after éa
  tree.file("\xc3\xa9\x61.wav");  // éa.wav
  tree.file("zoe.wav");
  tree.file("Zeta2/z.wav");  // "zeta" is its prefix, so Zeta comes first
  const AudioNode root = collect_directory(tree.path());
  // Folders come first, then names compared after lower-casing: ".hidden.wav" is kept and sorts
  // first because '.' is below the letters, beta precedes Zeta as b < z, and the names starting
  // with é come after every ASCII name.
  EXPECT_EQ(names_of(root.children),
            (std::vector<std::string>{"beta", "Zeta", "Zeta2", ".hidden.wav", "alpha.wav",
                                      "zoe.wav", "\xc3\xa9\x61.wav", "\xc3\x89\x62.wav"}));
}

TEST(CollectDirectory, NamesEqualAfterLowerCasingKeepTheListingOrder) {
  FileTree tree;
  // Enough spellings of one name that an unstable sort would shuffle them.
  const std::string base = "abcdef";
  // Each bit of mask upper-cases one letter of "abcdef": mask 5 (binary 101) gives "AbCdef". The
  // 40 spellings are distinct files but equal once lower-cased.
  for (unsigned mask = 0; mask < 40; ++mask) {
    std::string name = base;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if ((mask >> i) & 1U) name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    tree.file(name + ".wav");
  }
  tree.file("0-first.wav");
  std::vector<std::string> expected = {"0-first.wav"};
  // The expected order is the order in which the directory lists them, so ties must keep the
  // listing order; "0-first.wav" leads because '0' sorts before 'a'.
  for (const std::string& name : listing_order(tree.path())) {
    if (name != "0-first.wav") expected.push_back(name);
  }
  EXPECT_EQ(names_of(collect_directory(tree.path()).children), expected);
}

TEST(CollectDirectory, FollowsLinksToFilesAndFolders) {
  FileTree outside;
  outside.file("kept/far.wav");
  outside.file("song.wav");
  outside.file("nothing/readme.txt");
  FileTree tree;
  tree.link("linked", outside.path("kept"));
  tree.link("alias.wav", outside.path("song.wav"));
  tree.link("barren", outside.path("nothing"));

  const AudioNode root = collect_directory(tree.path());
  // Both links are followed: "barren" leads to a folder with no WAV file and drops out, and the
  // folder link "linked" precedes the file link because folders sort first.
  EXPECT_EQ(names_of(root.children), (std::vector<std::string>{"linked", "alias.wav"}));
  const AudioNode* linked = child_named(root, "linked");
  ASSERT_NE(linked, nullptr);
  ASSERT_EQ(linked->children.size(), 1U);
  // Paths inside a linked folder go through the link's name, not through its target.
  EXPECT_EQ(linked->children[0].path, tree.path("linked/far.wav"));
}

// How many nodes of the tree name `leaf` as their last component.
std::size_t count_named(const AudioNode& node, const std::string& leaf) {
  // Counts matches at any depth, the node itself included, so a folder walked twice would show up
  // as two matches.
  std::size_t count = node.name == leaf ? 1 : 0;
  for (const AudioNode& child : node.children) count += count_named(child, leaf);
  return count;
}

std::size_t count_nodes(const AudioNode& node) {
  // The node itself counts as one.
  std::size_t count = 1;
  for (const AudioNode& child : node.children) count += count_nodes(child);
  return count;
}

TEST(CollectDirectory, StopsAtLinkCyclesAndWalksEachFolderOnce) {
  FileTree tree;
  tree.file("a/y.wav");
  tree.file("b/x.wav");
  tree.link("b/back", "..");    // the root again: a cycle
  tree.link("b/self", ".");     // b itself
  tree.link("b/to-a", "../a");  // a second path to a: whichever comes first is walked
  const AudioNode root = collect_directory(tree.path());

  const AudioNode* b = child_named(root, "b");
  ASSERT_NE(b, nullptr);
  // The links back to the root and to b itself are dropped altogether, and y.wav is listed once
  // although b/to-a offers a second way into a.
  EXPECT_EQ(count_named(*b, "x.wav"), 1U);
  EXPECT_EQ(count_named(root, "back") + count_named(root, "self"), 0U);
  EXPECT_EQ(count_named(root, "y.wav"), 1U);
}

TEST(CollectDirectory, FolderReachedThroughManyLinkPathsIsWalkedOnce) {
  // Each level holds two links to the next: 2^12 paths lead to the last level's file.
  constexpr int kLevels = 12;
  FileTree tree;
  tree.file("level" + std::to_string(kLevels) + "/deep.wav");
  for (int level = 0; level < kLevels; ++level) {
    const std::string next = tree.path("level" + std::to_string(level + 1));
    tree.link("level" + std::to_string(level) + "/left", next);
    tree.link("level" + std::to_string(level) + "/right", next);
  }
  const AudioNode root = collect_directory(tree.path("level0"));
  // However many link paths reach deep.wav, it is listed once; the node count below means only one
  // link per level survives, where following every path would list thousands of copies.
  EXPECT_EQ(count_named(root, "deep.wav"), 1U);
  // The root, one link per level and the file.
  EXPECT_EQ(count_nodes(root), static_cast<std::size_t>(kLevels + 2));
}

TEST(CollectDirectory, FoldersThatCannotBeListedCountAsEmpty) {
  FileTree tree;
  tree.file("locked/hidden.wav");
  tree.file("open/seen.wav");
  const AudioNode root =
      collect_directory(tree.path(), test_support::refusing_opener({tree.path("locked")}));
  EXPECT_EQ(names_of(root.children), (std::vector<std::string>{"open"}));

  const AudioNode refused_root =
      collect_directory(tree.path(), test_support::refusing_opener({tree.path()}));
  // A refused root still yields a node, with no children, rather than an error.
  EXPECT_TRUE(refused_root.children.empty());
}

TEST(CollectDirectory, FolderWithoutReadPermissionIsSkipped) {
  // Root can list a folder with mode 0, so the test could not observe a refusal.
  if (test_support::running_as_root()) GTEST_SKIP() << "root lists any folder";
  FileTree tree;
  tree.file("locked/hidden.wav");
  tree.file("open/seen.wav");
  // Mode 0 removes every permission, so the real opener cannot list locked.
  ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
  EXPECT_EQ(names_of(collect_directory(tree.path()).children), (std::vector<std::string>{"open"}));
}

TEST(CollectDirectory, InvalidUtf8NamesAreReplaced) {
  FileTree tree;
  tree.file("bad\xff/take\xfe.wav");
  const AudioNode root = collect_directory(tree.path());
  ASSERT_EQ(root.children.size(), 1U);
  const AudioNode& folder = root.children[0];
  // The invalid byte is replaced by U+FFFD, encoded as EF BF BD, in the name and in the path
  // alike.
  EXPECT_EQ(folder.name, "bad\xef\xbf\xbd");
  ASSERT_EQ(folder.children.size(), 1U);
  EXPECT_EQ(folder.children[0].name, "take\xef\xbf\xbd.wav");
  EXPECT_EQ(folder.children[0].path, tree.path() + "/bad\xef\xbf\xbd/take\xef\xbf\xbd.wav");
  // The text survives JSON serialisation, which rejects invalid UTF-8.
  EXPECT_NO_THROW((void)to_json(root).dump());
}

TEST(SiblingAudioFiles, RegularWavFilesBesideThePath) {
  FileTree tree;
  const std::string given = tree.file("b.wav");
  tree.file("A.WAV");
  tree.file("a.wav");
  tree.file("c.txt");
  tree.folder("folder.wav");
  tree.link("link.wav", "b.wav");
  tree.link("dangling.wav", "gone.wav");
  tree.file("sub/deeper.wav");

  // Only regular WAV files directly in the same folder count. The folder named folder.wav, the
  // dangling link, c.txt and sub/deeper.wav are left out, a link to a regular WAV file is kept,
  // and the given file lists itself.
  const Result<std::vector<AudioNode>> siblings = list_sibling_audio_files(given);
  ASSERT_TRUE(siblings.ok()) << siblings.error();
  // "A.WAV" and "a.wav" tie once lower-cased; the full path breaks the tie.
  EXPECT_EQ(names_of(*siblings), (std::vector<std::string>{"A.WAV", "a.wav", "b.wav", "link.wav"}));
  // Index 2 is b.wav, the file passed in, and its path comes back unchanged.
  EXPECT_EQ((*siblings)[2].path, given);
  EXPECT_FALSE((*siblings)[2].is_directory);
}

TEST(SiblingAudioFiles, Failures) {
  struct Row {
    std::string path;
    std::string error;
  };
  FileTree tree;
  tree.file("plain.txt");
  // "/" and "" have no parent to list. The other two fail when the parent is opened: ENOENT for a
  // missing folder and ENOTDIR when the parent is a plain file, with the text coming from
  // system_error_text.
  const Row rows[] = {
      {"/", "The audio file has no parent directory."},
      {"", "The audio file has no parent directory."},
      {tree.path("missing/x.wav"), system_error_text(ENOENT)},
      {tree.path("plain.txt/x.wav"), system_error_text(ENOTDIR)},
  };
  for (const Row& row : rows) {
    const Result<std::vector<AudioNode>> siblings = list_sibling_audio_files(row.path);
    ASSERT_FALSE(siblings.ok()) << row.path;
    EXPECT_EQ(siblings.error(), row.error) << row.path;
  }
}

}  // namespace
}  // namespace veloran
