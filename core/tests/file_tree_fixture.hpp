// Small folder trees built in a fresh temporary folder for the file-service tests, and the
// helpers that read them back. Everything is removed when the fixture goes.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files/folder_listing.hpp"
#include "veloran/dispatcher.hpp"

namespace veloran::test_support {

class FileTree {
 public:
  FileTree() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veloran-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;
  FileTree(FileTree&&) = delete;
  FileTree& operator=(FileTree&&) = delete;
  ~FileTree() {
    // A test may have taken permissions away; give them back so the tree can go.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(root_, ignored);
  }

  // The full path of a relative name in the tree ("" gives the root).
  [[nodiscard]] std::string path(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }

  // Creates a file (and its folders) holding `content`; answers its full path.
  std::string file(const std::string& relative, const std::string& content = "") const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

  std::string folder(const std::string& relative) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(full);
    return full;
  }

  // A symbolic link at `relative` whose content is `target`, exactly as given.
  std::string link(const std::string& relative, const std::string& target) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    if (::symlink(target.c_str(), full.c_str()) != 0) return "";
    return full;
  }

 private:
  std::string root_;
};

inline std::optional<std::string> read_file(const std::string& full_path) {
  std::ifstream in(full_path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entry names in the order the file system lists them.
inline std::vector<std::string> listing_order(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// A folder opener that refuses `refused` paths the way a folder without read permission does
// (the tests run as root, where permissions refuse nothing), recording every path it is asked.
inline FolderOpener refusing_opener(std::vector<std::string> refused,
                                    std::vector<std::string>* asked = nullptr) {
  return [refused = std::move(refused), asked](const std::string& raw_path) -> DIR* {
    if (asked != nullptr) asked->push_back(raw_path);
    for (const std::string& path : refused) {
      if (path == raw_path) {
        errno = EACCES;
        return nullptr;
      }
    }
    return open_folder(raw_path);
  };
}

inline bool running_as_root() { return ::geteuid() == 0; }

// Dispatches one call and runs the main context until it is answered.
inline CommandResult dispatch_and_wait(const Dispatcher& dispatcher, CommandArgs args) {
  std::optional<CommandResult> outcome;
  dispatcher.dispatch(std::move(args), [&](CommandResult result) { outcome = std::move(result); });
  while (!outcome) g_main_context_iteration(dispatcher.context(), TRUE);
  return std::move(*outcome);
}

// Little-endian 32-bit field, and RIFF pieces built from it: a chunk (its pad byte left to the
// caller) and a RIFF WAVE file of the given chunks with an exact size field.
inline std::string le32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

inline std::string chunk(const std::string& id, const std::string& body) {
  return id + le32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string riff(const std::string& chunks) {
  return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

}  // namespace veloran::test_support
