// The explorer's views of the disk: the recursive tree of WAV files under a folder and the
// WAV files beside one file. Neither reads file contents or checks that a WAV file is valid.
#pragma once

#include <string>
#include <vector>

#include "files/audio_node.hpp"
#include "files/folder_listing.hpp"
#include "veloran/result.hpp"

namespace veloran {

// The tree under `raw_path`, following symbolic links. Only folders with a WAV file somewhere
// below are kept, though the root itself is always answered. Folders that cannot be listed
// count as empty, and each real folder is walked once: a link cycle, or a second path to a
// folder already walked, is not entered again.
// Children: folders first, then by Unicode lower-cased name compared byte by byte; the sort
// is stable, so names equal after lower-casing keep the listing's order.
AudioNode collect_directory(const std::string& raw_path, const FolderOpener& opener = open_folder);

// The regular files (links followed) with the "wav" extension in the folder holding
// `raw_path`, sorted by lower-cased name, ties by full path.
Result<std::vector<AudioNode>> list_sibling_audio_files(const std::string& raw_path);

}  // namespace veloran
