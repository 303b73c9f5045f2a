// Finding the recordings that an analysis table names: cell texts become search keys, and the
// working folder is walked once for every key together. Nothing here opens the files found.
#pragma once

#include <string>
#include <vector>

#include "files/audio_node.hpp"
#include "files/folder_listing.hpp"
#include "veloran/result.hpp"

namespace veloran {

// One requested name: the lower-cased file stem of the trimmed cell text, and the text itself.
struct WavSearchTarget {
  std::string key;
  std::string value;
  bool matched = false;
};

struct WavMatch {
  std::string value;
  AudioNode node;
};

Json to_json(const WavMatch& match);

// Targets in the order of the texts. Blank texts, exact repeats and texts without a file stem
// give none.
std::vector<WavSearchTarget> build_search_targets(const std::vector<std::string>& texts);

// Walks `raw_directory` without following links: a folder's files in listing order, then its
// sub-folders depth first, stopping once every target is matched. A file matches a target
// whose key has its stem's bytes with ASCII letters compared case-blind; each target is
// answered by the first file that matches it. Only a failure to list the top folder is
// reported; other folders that cannot be listed are skipped.
Result<std::vector<WavMatch>> scan_wav_matches_in_directory(
    const std::string& raw_directory, const std::vector<std::string>& file_names,
    const FolderOpener& opener = open_folder);

// One cell text: the named file itself when it exists with the "wav" extension, otherwise
// the first WAV file of the named folder whose stem matches.
Result<AudioNode> find_wav_file_in_directory(const std::string& raw_directory,
                                             const std::string& file_name);

}  // namespace veloran
