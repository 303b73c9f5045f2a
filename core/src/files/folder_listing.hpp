// Reading one folder's entries in the order the file system lists them, with the folder's
// identity for cycle checks. No sorting, filtering or recursion: the walkers decide those.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "veloran/result.hpp"

namespace veloran {

// Opens a folder for listing: a DIR* or null with errno set. The walkers take it as a
// parameter because the tests run as root, where a folder's permissions never refuse a listing.
using FolderOpener = std::function<DIR*(const std::string& raw_path)>;

DIR* open_folder(const std::string& raw_path);

struct FolderEntry {
  std::string name;    // raw bytes
  unsigned char type;  // d_type: DT_DIR, DT_REG, DT_LNK, DT_UNKNOWN, ...
};

// Device and inode of a folder: equal identities mean the same folder, whatever the path.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

struct FolderListing {
  FolderId id;
  std::vector<FolderEntry> entries;  // without "." and ".."
};

// Reads every entry and closes the folder before returning, so a deep walk holds one
// descriptor at a time. A read error part way keeps the entries read so far. A failure to
// open answers the system error text.
Result<FolderListing> list_folder(const std::string& raw_path, const FolderOpener& opener);

}  // namespace veloran
