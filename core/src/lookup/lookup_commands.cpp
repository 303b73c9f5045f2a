// The lookup command handlers: argument decoding and JSON results around wav_lookup. Both
// walk the disk, so both run on a worker thread.
#include "lookup/lookup_commands.hpp"

#include "lookup/wav_lookup.hpp"

namespace veloran {

void register_lookup_commands(Dispatcher& dispatcher) {
  // Each argument is decoded in turn and the first failure becomes the command's error, so the
  // lookup only runs with both present.
  dispatcher.add_blocking("scan_wav_matches_in_directory", [](CommandArgs& args) {
    const Result<std::string> directory = args.string("directory");
    if (!directory) return CommandResult::error(directory.error());
    const Result<std::vector<std::string>> names = args.strings("fileNames");
    if (!names) return CommandResult::error(names.error());
    // Uses the default folder opener; a list of only blank names gives an empty array without the
    // folder being listed.
    const Result<std::vector<WavMatch>> matches = scan_wav_matches_in_directory(*directory, *names);
    if (!matches) return CommandResult::error(matches.error());
    Json records = Json::array();
    // One record per answered target, in the order the walk found them rather than the order of
    // the names.
    for (const WavMatch& match : *matches) records.push_back(to_json(match));
    return CommandResult::json(std::move(records));
  });

  dispatcher.add_blocking("find_wav_file_in_directory", [](CommandArgs& args) {
    const Result<std::string> directory = args.string("directory");
    if (!directory) return CommandResult::error(directory.error());
    const Result<std::string> name = args.string("fileName");
    if (!name) return CommandResult::error(name.error());
    // A miss comes back as an error carrying the "File not found" text, not as null.
    const Result<AudioNode> node = find_wav_file_in_directory(*directory, *name);
    if (!node) return CommandResult::error(node.error());
    return CommandResult::json(to_json(*node));
  });
}

}  // namespace veloran
