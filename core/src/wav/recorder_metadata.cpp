// The GUANO and LIST/INFO parsers and the walk that finds their chunks. Text is made valid
// UTF-8 the way every text sent to the interface is; nothing here fails on a malformed line.
#include "wav/recorder_metadata.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"
#include "wav/riff_file.hpp"

namespace veloran {
namespace {

// A LIST body starts with its four-character list type before the sub-chunks.
constexpr std::size_t kInfoHeaderBytes = 4;  // the list type, "INFO"

std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

bool is_printable_id(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Any id other than "guan" is parsed as a LIST. Callers pass only those two ids, and
// parse_info_list ignores lists that are not INFO.
void append_chunk(RecorderMetadata& metadata, const std::uint8_t* id, std::string_view body,
                  bool cut) {
  if (has_id(id, "guan")) {
    std::vector<GuanoField> fields = parse_guano_text(body, cut);
    std::move(fields.begin(), fields.end(), std::back_inserter(metadata.guano));
  } else {
    std::vector<InfoText> texts = parse_info_list(body);
    std::move(texts.begin(), texts.end(), std::back_inserter(metadata.info));
  }
}

}  // namespace

std::vector<GuanoField> parse_guano_text(std::string_view body, bool cut) {
  while (!body.empty() && body.back() == '\0') body.remove_suffix(1);
  if (cut) {
    // Keeps text up to the last LF; with no LF at all, nothing is kept. For example, "A: 1\nTE: 1"
    // keeps only "A: 1".
    const std::size_t last_end = body.rfind('\n');
    body = last_end == std::string_view::npos ? std::string_view() : body.substr(0, last_end);
  }
  std::vector<GuanoField> fields;
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    // Removing the CR lets CRLF and LF files give the same values.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Colons never start a multi-byte sequence, so splitting before the repair is safe.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The split is at the first colon only, so the value keeps any later colons: "Time: 12:30"
    // gives key "Time" and value "12:30".
    std::string key = trimmed(lossy_utf8(line.substr(0, colon)));
    // A line such as ": x" has an empty key after trimming and is dropped.
    if (key.empty()) continue;
    fields.push_back({std::move(key), trimmed(lossy_utf8(line.substr(colon + 1)))});
  }
  return fields;
}

std::vector<InfoText> parse_info_list(std::string_view body) {
  std::vector<InfoText> texts;
  if (body.size() < kInfoHeaderBytes || body.substr(0, kInfoHeaderBytes) != "INFO") return texts;
  body.remove_prefix(kInfoHeaderBytes);
  // Leftover bytes too few for an 8-byte sub-chunk header end the parse.
  while (body.size() >= kChunkHeaderBytes) {
    const std::string_view id = body.substr(0, 4);
    const std::uint64_t size = load_u32(reinterpret_cast<const std::uint8_t*>(body.data() + 4));
    body.remove_prefix(kChunkHeaderBytes);
    // A sub-chunk that declares more bytes than remain stops the parse, so no later text is read.
    if (size > body.size()) break;
    const std::string_view text = body.substr(0, size);
    // Steps over the pad byte of an odd size. The clamp covers a final pad that is missing from
    // the body.
    body.remove_prefix(std::min<std::uint64_t>(size + (size & 1), body.size()));
    // The body of a skipped sub-chunk has already been consumed, so the walk stays aligned on the
    // next header.
    if (!is_printable_id(id)) continue;
    // When there is no NUL, find gives npos and substr keeps the whole text.
    texts.push_back({std::string(id), trimmed(lossy_utf8(text.substr(0, text.find('\0'))))});
  }
  return texts;
}

// Both arrays are always present, even when empty.
Json recorder_metadata_to_json(const RecorderMetadata& metadata) {
  Json guano = Json::array();
  for (const GuanoField& field : metadata.guano) {
    guano.push_back(Json{{"key", field.key}, {"value", field.value}});
  }
  Json info = Json::array();
  for (const InfoText& text : metadata.info) {
    info.push_back(Json{{"id", text.id}, {"text", text.text}});
  }
  return Json{{"guano", std::move(guano)}, {"info", std::move(info)}};
}

Result<RecorderMetadata> read_recorder_metadata_from_fd(int fd, const WavSystemCalls& calls) {
  const Result<std::uint64_t> file_length = regular_file_length(fd, calls);
  if (!file_length) return file_length.take_error();
  ChunkSource source(calls, fd, *file_length);
  const Result<RiffChunks> chunks = locate_riff_chunks(source, *file_length);
  // Unlike the chunk copy, a file that is not RIFF WAV is an error here.
  if (!chunks) return chunks.take_error();

  RecorderMetadata metadata;
  const Failure failure = walk_chunks(source, *chunks, [&](const ChunkHeader& chunk) -> Failure {
    const bool wanted = has_id(chunk.id.data(), "guan") || has_id(chunk.id.data(), "LIST");
    // An oversized chunk is skipped without reading, and the walk goes on past it unless it is
    // cut.
    if (!wanted || chunk.size > kMaxMetadataChunkBytes) return std::nullopt;
    // A cut chunk is read only up to the RIFF span's end, which is clamped to the file length. For
    // example, a body at 1000 with size 500 and an end of 1200 reads 200 bytes.
    std::string body(chunk.cut ? chunks->end - chunk.body() : chunk.size, '\0');
    if (Failure read =
            source.read(chunk.body(), reinterpret_cast<std::uint8_t*>(body.data()), body.size())) {
      return read;
    }
    append_chunk(metadata, chunk.id.data(), body, chunk.cut);
    return std::nullopt;
  });
  if (failure) return *failure;
  return metadata;
}

Result<RecorderMetadata> read_wav_recorder_metadata(const std::string& path,
                                                    const WavSystemCalls& calls) {
  // The extension is checked before any open, so a wrong extension never reaches the file system.
  if (!has_extension(path, "wav")) return Error{kWavExtensionText};
  const OpenFile file(calls, calls.open_read(path.c_str()));
  if (file.fd() < 0) return Error{last_system_error_text()};
  return read_recorder_metadata_from_fd(file.fd(), calls);
}

}  // namespace veloran
