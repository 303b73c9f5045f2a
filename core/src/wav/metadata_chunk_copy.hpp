// Copies a WAV file's recorder metadata chunks ("guan" and every "LIST") byte for byte, header
// and body, so that a rewritten recording keeps them. A chunk cut by the end of the file is
// left out; nothing is parsed, changed or limited in size, since the bytes only pass through.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "veloran/result.hpp"
#include "wav/wav_reader.hpp"

namespace veloran {

// Receives the copied bytes in order, in pieces of at most 64 KiB.
using ByteSink = std::function<Result<std::monostate>(std::span<const std::uint8_t>)>;
// Replaces bytes already written at an offset.
using ByteOverwrite =
    std::function<Result<std::monostate>(std::uint64_t, std::span<const std::uint8_t>)>;

// Gives the sink each metadata chunk of the RIFF WAV file open on `fd`, in file order, each
// followed by a zero pad byte when its size is odd. Answers the number of bytes given.
Result<std::uint64_t> copy_metadata_chunks_from_fd(
    int fd, const ByteSink& sink, const WavSystemCalls& calls = real_wav_system_calls());

// The same for a path. A source that cannot be opened, or that is no RIFF WAV file, has nothing
// to keep and answers 0; a read that fails part way is an error.
Result<std::uint64_t> copy_metadata_chunks(const std::string& path, const ByteSink& sink,
                                           const WavSystemCalls& calls = real_wav_system_calls());

// Adds the metadata chunks of the WAV file at `source` to the end of a WAV file being written,
// `written` bytes long so far and ending with its "data" chunk (a pad byte goes first when that
// size is odd), and rewrites its RIFF size to count them. Read from the source itself, never
// from the interface, so the chunks come back exactly as the recorder wrote them.
Result<std::monostate> keep_metadata_chunks(const std::string& source, std::uint64_t written,
                                            const ByteSink& append, const ByteOverwrite& overwrite);

}  // namespace veloran
