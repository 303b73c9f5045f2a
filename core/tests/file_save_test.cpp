// Safe whole-file saves: new files, replaced files keeping their permissions, links written
// through, and failures part way that must leave the previous version and no temporary file.
#include "files/file_save.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "file_tree_fixture.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

using test_support::FileTree;
using test_support::listing_order;
using test_support::read_file;

// Views the string's bytes without copying. The span is valid only while `text` lives. Callers
// passing a literal still work, because the temporary string lasts until the end of the full
// expression holding the save.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keeps the permission bits plus setuid, setgid and sticky, and drops the file type. A failed stat
// also answers 0.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(WriteFileSafely, CreatesAndReplacesFiles) {
  struct Row {
    const char* why;
    const char* before;  // nullptr: no file yet
    mode_t mode_before;
    std::string content;
  };
  // Each row gets a fresh tree. A replaced file must keep its earlier mode, including execute
  // bits. A new file gets 0666 minus the umask, for example 0644 under umask 022.
  const Row rows[] = {
      {"new file", nullptr, 0, "RIFF new"},
      {"replaced, group-readable", "old content that is longer", 0640, "short"},
      {"replaced, executable bits kept", "old", 0751, "new"},
      {"emptied", "old content", 0600, ""},
  };
  for (const Row& row : rows) {
    FileTree tree;
    const std::string target = tree.path("take.wav");
    if (row.before != nullptr) {
      tree.file("take.wav", row.before);
      // The mode is set after creation so that the umask does not alter the starting mode.
      ASSERT_EQ(::chmod(target.c_str(), row.mode_before), 0);
    }
    const Result<Done> saved = write_file_safely(target, bytes_of(row.content));
    ASSERT_TRUE(saved.ok()) << row.why << ": " << saved.error();
    EXPECT_EQ(read_file(target), row.content) << row.why;
    const mode_t expected = row.before != nullptr ? row.mode_before : (0666 & ~current_umask());
    EXPECT_EQ(mode_of(target), expected) << row.why;
    // After a successful save only the target remains in the folder; no temporary file may be left
    // beside it.
    EXPECT_EQ(listing_order(tree.path()), std::vector<std::string>{"take.wav"}) << row.why;
  }
}

TEST(WriteFileSafely, WritesThroughASymbolicLink) {
  FileTree tree;
  const std::string real = tree.file("real/take.wav", "old");
  const std::string link = tree.link("take.wav", "real/take.wav");
  ASSERT_TRUE(write_file_safely(link, bytes_of("new")).ok());
  struct stat info {};
  // lstat looks at the link itself. It must still be a link, so the save changed the file it
  // points to and did not replace the link with a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_file(real), "new");
  // Only the real file remains in the target's folder.
  EXPECT_EQ(listing_order(tree.path("real")), std::vector<std::string>{"take.wav"});
}

// The write fails part way: a file-size limit makes write() stop with EFBIG, as a full disk
// stops it with ENOSPC.
TEST(WriteFileSafely, FailedWriteKeepsThePreviousVersion) {
  FileTree tree;
  const std::string target = tree.file("take.wav", "previous version");
  const std::string large(64 * 1024, 'x');

  // SIGXFSZ is ignored because its default action ends the process. Ignored, the oversized write
  // fails with EFBIG instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous_action {};
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous_action), 0);
  struct rlimit previous_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  struct rlimit small = previous_limit;
  // Only the soft limit is lowered, so it can be raised back without privilege. 4096 bytes is far
  // below the 64 KiB written.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the handler are restored before any assertion. A failed ASSERT returns from the
  // test and would otherwise leave them set for later tests.
  const Result<Done> saved = write_file_safely(target, bytes_of(large));
  ::setrlimit(RLIMIT_FSIZE, &previous_limit);
  ::sigaction(SIGXFSZ, &previous_action, nullptr);

  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), system_error_text(EFBIG));
  EXPECT_EQ(read_file(target), "previous version");
  EXPECT_EQ(listing_order(tree.path()), std::vector<std::string>{"take.wav"});
}

TEST(WriteFileSafely, Failures) {
  FileTree tree;
  tree.folder("folder.wav");
  tree.file("plain.txt");
  struct Row {
    std::string target;
    std::string error;
  };
  // Three distinct errno values: a missing parent folder, a parent that is a plain file, and a
  // target that is itself a folder.
  const Row rows[] = {
      {tree.path("missing/take.wav"), system_error_text(ENOENT)},
      {tree.path("plain.txt/take.wav"), system_error_text(ENOTDIR)},
      {tree.path("folder.wav"), system_error_text(EISDIR)},
  };
  for (const Row& row : rows) {
    const Result<Done> saved = write_file_safely(row.target, bytes_of("data"));
    ASSERT_FALSE(saved.ok()) << row.target;
    EXPECT_EQ(saved.error(), row.error) << row.target;
  }
  // Only folder.wav and plain.txt may remain at the root; a leftover temporary file would make
  // three entries.
  EXPECT_EQ(listing_order(tree.path()).size(), 2U) << "a temporary file was left behind";
  // A temporary file made inside the folder target would also show up here.
  EXPECT_TRUE(listing_order(tree.path("folder.wav")).empty());
}

TEST(WriteFileSafely, ReadOnlyFileIsNotReplaced) {
  // Root passes permission checks, so the EACCES expectation would not hold.
  if (test_support::running_as_root()) GTEST_SKIP() << "root may write any file";
  FileTree tree;
  const std::string target = tree.file("take.wav", "protected");
  // Replacing the file by a rename would need only the folder's write permission, yet the save
  // must still refuse a file that is itself read-only.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const Result<Done> saved = write_file_safely(target, bytes_of("new"));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), system_error_text(EACCES));
  EXPECT_EQ(read_file(target), "protected");
}

TEST(ReadWholeFile, ReadsEveryByteOrTheSystemError) {
  FileTree tree;
  // Four bytes, including a NUL and 0xFF, built with an explicit length so the NUL does not end
  // the string. Every byte must come back.
  const std::string content("a\0b\xff", 4);
  EXPECT_EQ(*read_whole_file(tree.file("t.csv", content)), content);
  EXPECT_EQ(read_whole_file(tree.path("missing.csv")).error(), system_error_text(ENOENT));
  // A folder opens but cannot be read, and the error must be the system's EISDIR text.
  EXPECT_EQ(read_whole_file(tree.folder("dir.csv")).error(), system_error_text(EISDIR));
}

}  // namespace
}  // namespace veloran
