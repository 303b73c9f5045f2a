// The recording lookup. Targets are indexed by key so each file costs one hash lookup however
// many names the table sends; a key's targets are all answered by the same first file.
#include "lookup/wav_lookup.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "files/path_text.hpp"

namespace veloran {
namespace {

// Trusts the type the listing gave; only DT_UNKNOWN costs an lstat, which reports a link as a link
// so the walk never follows it. A failed lstat or any other kind of entry stays DT_UNKNOWN and is
// skipped.
unsigned char entry_type(const FolderEntry& entry, const std::string& raw_path) {
  if (entry.type != DT_UNKNOWN) return entry.type;
  struct stat info {};
  if (::lstat(raw_path.c_str(), &info) != 0) return DT_UNKNOWN;
  if (S_ISLNK(info.st_mode)) return DT_LNK;
  if (S_ISDIR(info.st_mode)) return DT_DIR;
  if (S_ISREG(info.st_mode)) return DT_REG;
  return DT_UNKNOWN;
}

// The stem of an entry name as text; entry names always have one.
std::string stem_text(std::string_view raw_name) {
  // Falls back to the whole name when file_stem gives none, then makes text of it for the key
  // lookup.
  return lossy_utf8(file_stem(raw_name).value_or(raw_name));
}

// Holds the state of one scan across the recursive walk: the targets still open grouped by key,
// how many remain, the folders on the current path, and the matches in the order found.
class MatchWalk {
 public:
  // Targets sharing a key share one bucket: "a.wav" and "A.WAV" both key "a", so one file answers
  // both.
  MatchWalk(std::vector<WavSearchTarget> targets, const FolderOpener& opener)
      : targets_(std::move(targets)), unmatched_(targets_.size()), opener_(opener) {
    // Keys are lower-cased, so folding a stem's ASCII letters is enough to find its bucket.
    for (std::size_t i = 0; i < targets_.size(); ++i) by_key_[targets_[i].key].push_back(i);
  }

  // Sub-folder paths are only collected during the entry loop and walked afterwards, which gives
  // the files-then-folders order.
  void walk(const std::string& raw_folder, const FolderListing& listing) {
    // Links are never followed, but a bind mount can still bring a folder back into itself.
    if (std::find(ancestors_.begin(), ancestors_.end(), listing.id) != ancestors_.end()) return;
    // Only the folders on the current path are kept, popped on the way out, so a folder reached by
    // two separate routes is still walked twice.
    ancestors_.push_back(listing.id);
    std::vector<std::string> subfolders;
    for (const FolderEntry& entry : listing.entries) {
      std::string path = join_path(raw_folder, entry.name);
      const unsigned char type = entry_type(entry, path);
      if (type == DT_DIR) {
        subfolders.push_back(std::move(path));
      } else if (type == DT_REG && has_extension(entry.name, "wav")) {
        consider(entry.name, path);
        // Ends the whole walk once the last target is answered; skipping the pop of ancestors_ is
        // harmless because nothing is walked afterwards.
        if (done()) return;
      }
    }
    for (const std::string& subfolder : subfolders) {
      const Result<FolderListing> sublisting = list_folder(subfolder, opener_);
      // A sub-folder that cannot be listed is skipped without a word.
      if (!sublisting) continue;
      walk(subfolder, *sublisting);
      if (done()) return;
    }
    ancestors_.pop_back();
  }

  [[nodiscard]] bool done() const { return unmatched_ == 0; }
  std::vector<WavMatch> take_results() { return std::move(results_); }

 private:
  // Erasing the bucket after answering it means a later file with the same stem finds nothing,
  // which keeps the first file as the answer for every target of that key.
  void consider(std::string_view raw_name, const std::string& raw_path) {
    const auto bucket = by_key_.find(ascii_lower(stem_text(raw_name)));
    if (bucket == by_key_.end()) return;
    for (const std::size_t index : bucket->second) {
      targets_[index].matched = true;
      results_.push_back(WavMatch{targets_[index].value, file_node(raw_path)});
    }
    // Falls by the bucket's size, so it reaches zero exactly when every target has been answered.
    unmatched_ -= bucket->second.size();
    by_key_.erase(bucket);
  }

  std::vector<WavSearchTarget> targets_;
  std::size_t unmatched_;
  const FolderOpener& opener_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_key_;  // unmatched targets only
  std::vector<FolderId> ancestors_;
  std::vector<WavMatch> results_;
};

bool is_regular_file(const std::string& raw_path) {
  struct stat info {};
  return ::stat(raw_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Json to_json(const WavMatch& match) {
  Json record = Json::object();
  record["value"] = match.value;
  record["node"] = to_json(match.node);
  return record;
}

// seen holds views into the caller's texts, which outlive the loop. Repeats are judged on the
// untrimmed text, so " a.wav" and "a.wav" both give targets, with the same key.
std::vector<WavSearchTarget> build_search_targets(const std::vector<std::string>& texts) {
  std::vector<WavSearchTarget> targets;
  std::unordered_set<std::string_view> seen;
  for (const std::string& text : texts) {
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty()) continue;
    if (!seen.insert(text).second) continue;
    const std::optional<std::string_view> stem = file_stem(trimmed);
    if (!stem) continue;
    // The key is the Unicode lower-cased stem; the value is the untouched text, which the match
    // record hands back.
    targets.push_back(WavSearchTarget{unicode_lower(*stem), text, false});
  }
  return targets;
}

Result<std::vector<WavMatch>> scan_wav_matches_in_directory(
    const std::string& raw_directory, const std::vector<std::string>& file_names,
    const FolderOpener& opener) {
  std::vector<WavSearchTarget> targets = build_search_targets(file_names);
  // With no targets the folder is never listed, so even a missing directory gives an empty answer.
  if (targets.empty()) return std::vector<WavMatch>{};
  const Result<FolderListing> top = list_folder(raw_directory, opener);
  if (!top) return top.take_error();
  MatchWalk walk(std::move(targets), opener);
  walk.walk(raw_directory, *top);
  return walk.take_results();
}

Result<AudioNode> find_wav_file_in_directory(const std::string& raw_directory,
                                             const std::string& file_name) {
  const std::string_view trimmed = trim_white_space(file_name);
  if (trimmed.empty()) return Error{"The cell does not contain a file name."};
  // The cell text may include sub-folders; joined to raw_directory it names the candidate file.
  const std::string candidate = join_path(raw_directory, trimmed);
  const std::string not_found = "File not found: " + lossy_utf8(candidate);

  struct stat info {};
  // First tries the exact name, which must carry the wav extension and exist.
  if (has_extension(candidate, "wav") && ::stat(candidate.c_str(), &info) == 0) {
    return file_node(candidate);
  }

  // Otherwise searches only the candidate's own folder, one level deep, for a WAV with the same
  // stem, ignoring ASCII case. With no parent, or an empty one, "." is listed.
  const std::optional<std::string_view> parent = parent_path(candidate);
  const std::string base = parent ? std::string(*parent) : ".";
  const std::string folder = base.empty() ? "." : base;
  const std::string target =
      unicode_lower(lossy_utf8(file_stem(candidate).value_or(display_name(candidate))));
  const Result<FolderListing> listing = list_folder(folder, open_folder);
  if (!listing) return listing.take_error();
  for (const FolderEntry& entry : listing->entries) {
    if (!has_extension(entry.name, "wav")) continue;
    if (!equals_ascii_case_blind(stem_text(entry.name), target)) continue;
    const std::string path = join_path(base, entry.name);
    // Unlike the scan, this check follows links, so a link to a regular WAV file is accepted.
    if (is_regular_file(path)) return file_node(path);
  }
  // A missing file and a folder without a match give the same message naming the candidate.
  return Error{not_found};
}

}  // namespace veloran
