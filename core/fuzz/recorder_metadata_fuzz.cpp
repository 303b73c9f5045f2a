// libFuzzer target for the recorder metadata reader and the copy of its chunks. Each input is
// parsed as a GUANO text (whole and cut), as a LIST body, and as a whole file served from a
// memory file; every text answered must be valid UTF-8 and every GUANO key non-empty and free of
// line ends. The chunks copied from the same file must walk back as whole "guan" and "LIST"
// chunks, word-aligned, filling exactly the byte count answered.
#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wav/metadata_chunk_copy.hpp"
#include "wav/recorder_metadata.hpp"

namespace {

using veloran::GuanoField;
using veloran::InfoText;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "recorder_metadata_fuzz: %s\n", why.c_str());
  std::abort();
}

// NUL bytes are text content here, which g_utf8_validate does not accept inside its length.
void check_utf8(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    if (!g_utf8_validate(text.data() + start, static_cast<gssize>(nul - start), nullptr)) {
      fail("invalid UTF-8 answered");
    }
    start = nul + 1;
  }
}

void check_fields(const std::vector<GuanoField>& fields) {
  for (const GuanoField& field : fields) {
    if (field.key.empty()) fail("empty key");
    if (field.key.find('\n') != std::string::npos || field.value.find('\n') != std::string::npos) {
      fail("line end inside a field");
    }
    check_utf8(field.key);
    check_utf8(field.value);
  }
}

void check_texts(const std::vector<InfoText>& texts) {
  for (const InfoText& text : texts) {
    if (text.id.size() != 4) fail("id of " + std::to_string(text.id.size()) + " bytes");
    check_utf8(text.id);
    check_utf8(text.text);
  }
}

// The copied bytes as a chunk walk sees them: only whole metadata chunks, each padded to even.
void check_copied_chunks(int fd) {
  std::string copied;
  const veloran::Result<std::uint64_t> count =
      veloran::copy_metadata_chunks_from_fd(fd, [&](std::span<const std::uint8_t> bytes) {
        copied.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return veloran::Result<std::monostate>(std::monostate{});
      });
  if (!count.ok()) {
    if (count.error() != "The file is not a valid RIFF WAV container.") {
      fail("unexpected copy error: " + count.error());
    }
    return;
  }
  if (*count != copied.size()) fail("copy answered another byte count than it gave");
  std::size_t at = 0;
  while (at < copied.size()) {
    if (copied.size() - at < 8) fail("a copied chunk header is cut");
    const std::string_view id(copied.data() + at, 4);
    if (id != "guan" && id != "LIST") fail("a copied chunk is no metadata chunk");
    const auto* size_bytes = reinterpret_cast<const std::uint8_t*>(copied.data() + at + 4);
    const std::uint64_t size = size_bytes[0] | (size_bytes[1] << 8) | (size_bytes[2] << 16) |
                               (static_cast<std::uint64_t>(size_bytes[3]) << 24);
    at += 8 + size + (size & 1);
  }
  if (at != copied.size()) fail("a copied chunk body is cut");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<GuanoField> whole = veloran::parse_guano_text(bytes, false);
  const std::vector<GuanoField> cut = veloran::parse_guano_text(bytes, true);
  check_fields(whole);
  check_fields(cut);
  // Cutting only ever drops the last line.
  if (cut.size() > whole.size() || whole.size() - cut.size() > 1) fail("cut dropped too much");
  check_texts(veloran::parse_info_list(bytes));

  static const int fd = memfd_create("recorder_metadata_fuzz", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) fail("memory file");
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) fail("memory file");
  check_copied_chunks(fd);
  const veloran::Result<veloran::RecorderMetadata> metadata =
      veloran::read_recorder_metadata_from_fd(fd);
  if (!metadata.ok()) {
    if (metadata.error() != "The file is not a valid RIFF WAV container.") {
      fail("unexpected error: " + metadata.error());
    }
    return 0;
  }
  check_fields(metadata->guano);
  check_texts(metadata->info);
  return 0;
}
