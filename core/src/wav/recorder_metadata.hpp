// Recorder metadata of a WAV file: the GUANO "guan" chunk ("Key: value" lines, keys possibly
// namespaced as "Vendor|Key") and the LIST/INFO text chunks, read wherever they sit among the
// chunks. Only those chunks are read, never the audio; values are kept as text, uninterpreted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "veloran/command.hpp"
#include "veloran/result.hpp"
#include "wav/wav_reader.hpp"

namespace veloran {

struct GuanoField {
  std::string key;
  std::string value;
};

struct InfoText {
  std::string id;  // four characters, such as "INAM" or "ICMT"
  std::string text;
};

struct RecorderMetadata {
  std::vector<GuanoField> guano;  // in file order, repeated keys kept
  std::vector<InfoText> info;
};

// A metadata chunk larger than this is skipped unread.
inline constexpr std::uint64_t kMaxMetadataChunkBytes = 1024 * 1024;

// The fields of a "guan" chunk body. Lines end in LF or CRLF; trailing NUL padding is ignored;
// a line without a colon or with an empty key is skipped. `cut` says the chunk ran past the end
// of the file: its last unterminated line is then dropped, since a cut value ("TE: 1" from
// "TE: 10") would be wrong rather than missing.
std::vector<GuanoField> parse_guano_text(std::string_view body, bool cut);

// The texts of a LIST chunk body of type "INFO" (none for any other list type). Each text ends
// at its first NUL; a sub-chunk that runs past the body or whose id is not four printable ASCII
// characters is skipped.
std::vector<InfoText> parse_info_list(std::string_view body);

// The record as the interface receives it: {"guano": [{"key", "value"}], "info": [{"id", "text"}]}.
Json recorder_metadata_to_json(const RecorderMetadata& metadata);

// The metadata chunks of the RIFF WAV file open on `fd`. A chunk cut by the end of the file is
// read as far as it goes, and ends the walk.
Result<RecorderMetadata> read_recorder_metadata_from_fd(
    int fd, const WavSystemCalls& calls = real_wav_system_calls());

// The command's work on a path: the same extension check and error texts as read_wav_metadata.
Result<RecorderMetadata> read_wav_recorder_metadata(
    const std::string& path, const WavSystemCalls& calls = real_wav_system_calls());

}  // namespace veloran
