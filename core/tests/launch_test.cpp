// What a launch argument asks of the main window, and which identity the windowed application
// takes on the session bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_tree_fixture.hpp"
#include "launch/application_identity.hpp"
#include "launch/launch_target.hpp"

namespace veloran {
namespace {

using test_support::FileTree;

TEST(LaunchTarget, FolderOpensInTheExplorerAndAnythingElseOpensAsAFile) {
  FileTree tree;
  tree.file("calls/night.wav");
  tree.file("notes.txt", "not a recording");
  // A link to a folder must also count as a folder, so the kind follows the link.
  std::filesystem::create_directory_symlink(tree.path("calls"), tree.path("linked"));

  struct Case {
    std::string path;
    std::string kind;
  };
  // Anything that is not a folder opens as a file, including a text file and a path that does not
  // exist. The kind chooses whether the node sits under "tree" or under "file".
  for (const Case& item :
       {Case{tree.path("calls"), "directory"}, Case{tree.path("linked"), "directory"},
        Case{tree.path("calls/night.wav"), "file"}, Case{tree.path("notes.txt"), "file"},
        Case{tree.path("missing.wav"), "file"}}) {
    SCOPED_TRACE(item.path);
    const Json target = launch_target(item.path);
    EXPECT_EQ(target["kind"], item.kind);
    // Either node repeats the path exactly as given, and its own kind matches the top-level kind.
    const Json& node = item.kind == "directory" ? target["tree"] : target["file"];
    EXPECT_EQ(node["path"], item.path);
    EXPECT_EQ(node["kind"], item.kind);
  }

  // A folder target carries its listing. "calls" holds only night.wav, so there is exactly one
  // child.
  const Json folder = launch_target(tree.path("calls"));
  ASSERT_EQ(folder["tree"]["children"].size(), 1U);
  EXPECT_EQ(folder["tree"]["children"][0]["name"], "night.wav");
  // A missing file still gets a name, taken from the path alone.
  EXPECT_EQ(launch_target(tree.path("missing.wav"))["file"]["name"], "missing.wav");
}

// The request crosses the bridge as JSON text, which holds only valid UTF-8.
TEST(LaunchTarget, NameThatIsNotUtf8CrossesTheBridgeAsText) {
  FileTree tree;
  // The name holds the byte 0xFF, which is not valid UTF-8.
  const std::string raw = tree.file("night\xff.wav");
  const Json target = launch_target(raw);
  // The invalid byte becomes U+FFFD in the reported name, while the raw path is still what gets
  // opened.
  EXPECT_EQ(target["file"]["name"], "night\uFFFD.wav");
  EXPECT_NO_THROW((void)target.dump());
}

TEST(ApplicationIdentity, AutomationRunsAloneUnlessATestNamesAnIdentity) {
  struct Case {
    bool automation;
    const char* override_id;
    std::string id;
    bool unique;
  };
  // Without automation the default identity is unique. Under automation it is shared unless an
  // override is given. A given override is always used and always unique, with or without
  // automation.
  for (const Case& item : {Case{false, nullptr, "org.veloran.desktop", true},
                           Case{true, nullptr, "org.veloran.desktop", false},
                           Case{true, "org.veloran.Test1", "org.veloran.Test1", true},
                           Case{false, "org.veloran.Test2", "org.veloran.Test2", true}}) {
    SCOPED_TRACE(item.id + (item.automation ? " under automation" : ""));
    const Result<ApplicationIdentity> identity =
        choose_application_identity("org.veloran.desktop", item.automation, item.override_id);
    ASSERT_TRUE(identity.ok());
    EXPECT_EQ(identity->id, item.id);
    EXPECT_EQ(identity->unique, item.unique);
  }
  // Rejected overrides: empty text, a single element with no dot, an empty element between two
  // dots, and a slash. Each gets the same message, which names the environment variable even
  // though the override is passed in directly here.
  for (const char* invalid : {"", "veloran", "org..veloran", "org.veloran/desktop"}) {
    const Result<ApplicationIdentity> identity =
        choose_application_identity("org.veloran.desktop", true, invalid);
    ASSERT_FALSE(identity.ok()) << invalid;
    EXPECT_EQ(identity.error(), "VELORAN_APPLICATION_ID is not a valid application identifier.");
  }
}

}  // namespace
}  // namespace veloran
