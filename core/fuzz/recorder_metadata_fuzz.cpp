// libFuzzer target for the recorder metadata reader. Each input is parsed as a GUANO text
// (whole and cut), as a LIST body, and as a whole file served from a memory file; every text
// answered must be valid UTF-8 and every GUANO key non-empty and free of line ends.
#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
