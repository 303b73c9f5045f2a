// Folder listing over opendir/readdir, which report each entry's type without a stat call.
#include "files/folder_listing.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "veloran/system_error.hpp"

namespace veloran {

// The default opener; the walkers accept another one in its place.
DIR* open_folder(const std::string& raw_path) { return ::opendir(raw_path.c_str()); }

Result<FolderListing> list_folder(const std::string& raw_path, const FolderOpener& opener) {
  // errno is cleared so that an opener returning null without setting errno is reported as EIO
  // rather than as a stale error.
  errno = 0;
  DIR* dir = opener(raw_path);
  if (dir == nullptr) return Error{system_error_text(errno != 0 ? errno : EIO)};
  struct stat self {};
  // The identity is taken from the open handle, so it describes the folder actually listed even if
  // the path changes meanwhile.
  if (::fstat(::dirfd(dir), &self) != 0) {
    const int error = errno;
    ::closedir(dir);
    return Error{system_error_text(error)};
  }
  FolderListing listing{FolderId{self.st_dev, self.st_ino}, {}};
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // d_type is copied as it stands; it may be DT_UNKNOWN, which callers must resolve themselves.
    listing.entries.push_back(FolderEntry{entry->d_name, entry->d_type});
  }
  ::closedir(dir);
  return listing;
}

}  // namespace veloran
