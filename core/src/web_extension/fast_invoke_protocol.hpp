// The messages of the fast command path between the application and its web-process extension:
// a call is "veloran-invoke" with (token, command, JSON arguments), or "veloran-invoke-bytes" with
// the name of its raw argument as well and that argument's bytes in the one sealed memory file
// sent along; its answer is named after its kind. Names and layouts only: each side does its own
// checking.
#pragma once

#include <glib.h>

#include "wav/wav_reader.hpp"

namespace veloran::fast_invoke {

inline constexpr const char* kInvokeMessage = "veloran-invoke";
inline constexpr const char* kInvokeLayout = "(sss)";
inline constexpr const char* kInvokeWithBytesMessage = "veloran-invoke-bytes";
inline constexpr const char* kInvokeWithBytesLayout = "(ssss)";
// Answers: a JSON text, the bytes in the one file descriptor sent along, or an error text.
inline constexpr const char* kJsonAnswer = "json";
inline constexpr const char* kBytesAnswer = "bytes";
inline constexpr const char* kErrorAnswer = "error";
// A sample range that the application has checked, for the extension to read itself: the WAV
// file open on the one descriptor sent along, the metadata fields the read needs and the range.
inline constexpr const char* kWavRangeAnswer = "wav-range";
// The extension's file, and the global it gives the internal origin's top-level pages.
inline constexpr const char* kExtensionFile = "veloran-web-extension.so";
inline constexpr const char* kFunctionName = "__veloranFastInvoke";

inline constexpr const char* kWavRangeLayout = "(qqquqttt)";

inline GVariant* pack_wav_range(const WavFileMetadata& metadata, const WavRange& range) {
  return g_variant_new(kWavRangeLayout, metadata.audio_format, metadata.channels,
                       metadata.block_align, metadata.sample_rate, metadata.bits_per_sample,
                       static_cast<guint64>(metadata.data_offset),
                       static_cast<guint64>(range.start), static_cast<guint64>(range.frames));
}

// False when `parameters` do not have the layout.
inline bool unpack_wav_range(GVariant* parameters, WavFileMetadata& metadata, WavRange& range) {
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kWavRangeLayout))) {
    return false;
  }
  guint64 data_offset = 0;
  guint64 start = 0;
  guint64 frames = 0;
  g_variant_get(parameters, kWavRangeLayout, &metadata.audio_format, &metadata.channels,
                &metadata.block_align, &metadata.sample_rate, &metadata.bits_per_sample,
                &data_offset, &start, &frames);
  metadata.data_offset = data_offset;
  range = WavRange{start, frames};
  return true;
}

}  // namespace veloran::fast_invoke
