// File properties: the record's fields from a file whose times and size the test sets, the
// pre-1970 rule, and the refusals.
#include "files/file_properties.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "file_tree_fixture.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

using test_support::FileTree;

// Sets the access and modification times to the same instant. Flag 0 follows a symbolic link, and
// AT_FDCWD resolves a relative path from the working directory. A failed ASSERT here returns only
// from this helper, and the test goes on.
void set_modified(const std::string& path, std::time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileProperties, DescribesTheFile) {
  FileTree tree;
  const std::string path = tree.file("night/BAT_001.WAV", std::string(1234, 'x'));
  // 1700000000 s plus 0.9 s. The fraction is what makes the whole-seconds check meaningful, since
  // rounding would give 1700000001.
  set_modified(path, 1700000000, 900000000);
  // Read after the file exists, so a creation time the file system records falls at or shortly
  // before this moment. The window below allows 60 s before it and 1 s after.
  const std::time_t before = std::time(nullptr);

  const Result<Json> properties = get_file_properties(path);
  ASSERT_TRUE(properties.ok()) << properties.error();
  // Six keys: name, itemType, location, modifiedAt, size and createdAt, which is present even when
  // null.
  EXPECT_EQ(properties->size(), 6U);
  EXPECT_EQ((*properties)["name"], "BAT_001.WAV");
  // The type is the extension in lower case even though the name ends in ".WAV".
  EXPECT_EQ((*properties)["itemType"], "wav");
  // Location is the parent folder's full path, not the file's own path.
  EXPECT_EQ((*properties)["location"], tree.path("night"));
  EXPECT_EQ((*properties)["modifiedAt"], 1700000000);  // whole seconds, not rounded up
  EXPECT_EQ((*properties)["size"], 1234);
  // Creation times depend on the file system: absent, or the moment the test made the file.
  const Json& created = (*properties)["createdAt"];
  if (!created.is_null()) {
    ASSERT_TRUE(created.is_number_integer()) << created.dump();
    EXPECT_GE(created.get<std::int64_t>(), before - 60);
    EXPECT_LE(created.get<std::int64_t>(), before + 1);
  }
  // Offset 1 is just after the opening brace. If the keys were sorted, "createdAt" would come
  // first and the offset would not be 1.
  EXPECT_EQ(properties->dump().find("\"name\""), 1U) << "fields must keep their order";
}

TEST(FileProperties, TimesBefore1970AreNull) {
  FileTree tree;
  const std::string path = tree.file("old.wav");
  // Ten seconds before the epoch must come back as null rather than as a negative number.
  set_modified(path, -10, 0);
  EXPECT_TRUE((*get_file_properties(path))["modifiedAt"].is_null());
  // The epoch itself is on the kept side of the rule and stays the number 0.
  set_modified(path, 0, 0);
  EXPECT_EQ((*get_file_properties(path))["modifiedAt"], 0);
}

TEST(FileProperties, LinksAreFollowed) {
  FileTree tree;
  tree.file("real.wav", "12345");
  // The link holds the relative text "real.wav", which resolves against the link's own folder.
  const std::string link = tree.link("alias.wav", "real.wav");
  const Result<Json> properties = get_file_properties(link);
  ASSERT_TRUE(properties.ok());
  // The size comes from the target: "12345" is five bytes.
  EXPECT_EQ((*properties)["size"], 5);
  // The name is the link's own, not the target's.
  EXPECT_EQ((*properties)["name"], "alias.wav");
}

TEST(FileProperties, Refusals) {
  FileTree tree;
  tree.file("song.mp3");
  struct Row {
    std::string path;
    std::string error;
  };
  // A bare ".wav" counts as a wrong extension, like ".mp3". A missing file that has the right
  // extension gets past the extension check and reports the system's ENOENT text.
  const Row rows[] = {
      {tree.path("song.mp3"), "The file must use the .wav extension."},
      {tree.path(".wav"), "The file must use the .wav extension."},
      {tree.path("missing.wav"), system_error_text(ENOENT)},
  };
  for (const Row& row : rows) {
    const Result<Json> properties = get_file_properties(row.path);
    ASSERT_FALSE(properties.ok()) << row.path;
    EXPECT_EQ(properties.error(), row.error) << row.path;
  }
}

}  // namespace
}  // namespace veloran
