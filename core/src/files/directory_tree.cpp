// The directory tree and sibling list. Entry types come from the listing where it reports
// them; only links and unknown types cost a stat call.
#include "files/directory_tree.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "files/path_text.hpp"

namespace veloran {
namespace {

// True when the entry is a folder once links are followed; an entry that cannot be
// examined (a dangling link, say) is not.
bool is_folder(const FolderEntry& entry, const std::string& raw_path) {
  if (entry.type == DT_DIR) return true;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::stat(raw_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular_file(const std::string& raw_path) {
  struct stat info {};
  return ::stat(raw_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct SortableNode {
  std::string key;  // Unicode lower-cased name
  AudioNode node;
};

// Each real folder (device and inode) is walked once per tree, however many links lead to it:
// a folder already walked, by whatever path, is not listed again. This bounds the walk by the
// folders on disk; remembering only the current path let a few links per level make it
// exponential.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

std::vector<AudioNode> collect_children(const std::string& raw_path, const FolderOpener& opener,
                                        VisitedFolders& visited) {
  Result<FolderListing> listing = list_folder(raw_path, opener);
  if (!listing) return {};
  if (!visited.emplace(listing->id.device, listing->id.inode).second) return {};

  std::vector<SortableNode> nodes;
  for (const FolderEntry& entry : listing->entries) {
    std::string child_path = join_path(raw_path, entry.name);
    if (is_folder(entry, child_path)) {
      std::vector<AudioNode> children = collect_children(child_path, opener, visited);
      if (children.empty()) continue;
      std::string name = lossy_utf8(entry.name);
      std::string key = unicode_lower(name);
      nodes.push_back(SortableNode{
          std::move(key),
          AudioNode{std::move(name), lossy_utf8(child_path), true, std::move(children)}});
    } else if (has_extension(entry.name, "wav")) {
      std::string name = lossy_utf8(entry.name);
      std::string key = unicode_lower(name);
      nodes.push_back(SortableNode{std::move(key),
                                   AudioNode{std::move(name), lossy_utf8(child_path), false, {}}});
    }
  }

  std::stable_sort(nodes.begin(), nodes.end(), [](const SortableNode& a, const SortableNode& b) {
    if (a.node.is_directory != b.node.is_directory) return a.node.is_directory;
    return a.key < b.key;
  });
  std::vector<AudioNode> children;
  children.reserve(nodes.size());
  for (SortableNode& sortable : nodes) children.push_back(std::move(sortable.node));
  return children;
}

}  // namespace

AudioNode collect_directory(const std::string& raw_path, const FolderOpener& opener) {
  VisitedFolders visited;
  return AudioNode{lossy_utf8(display_name(raw_path)), lossy_utf8(raw_path), true,
                   collect_children(raw_path, opener, visited)};
}

Result<std::vector<AudioNode>> list_sibling_audio_files(const std::string& raw_path) {
  const std::optional<std::string_view> parent = parent_path(raw_path);
  if (!parent) return Error{"The audio file has no parent directory."};
  // A bare file name lies in the working folder; its siblings keep bare names too.
  const std::string folder = parent->empty() ? std::string(".") : std::string(*parent);
  Result<FolderListing> listing = list_folder(folder, open_folder);
  if (!listing) return listing.take_error();

  std::vector<SortableNode> nodes;
  for (const FolderEntry& entry : listing->entries) {
    if (!has_extension(entry.name, "wav")) continue;
    const std::string child_path = join_path(*parent, entry.name);
    if (!is_regular_file(child_path)) continue;
    std::string name = lossy_utf8(entry.name);
    std::string key = unicode_lower(name);
    nodes.push_back(SortableNode{std::move(key),
                                 AudioNode{std::move(name), lossy_utf8(child_path), false, {}}});
  }
  std::sort(nodes.begin(), nodes.end(), [](const SortableNode& a, const SortableNode& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.node.path < b.node.path;
  });
  std::vector<AudioNode> siblings;
  siblings.reserve(nodes.size());
  for (SortableNode& sortable : nodes) siblings.push_back(std::move(sortable.node));
  return siblings;
}

}  // namespace veloran
