// The WAV commands of the bridge: metadata, recorder metadata, a range of frames as "VLR1"
// bytes, and the whole file as raw bytes. They only decode arguments; the reading itself lives
// in wav_reader and recorder_metadata.
#pragma once

#include <cstdint>
#include <string>

#include "veloran/dispatcher.hpp"

namespace veloran {

// The arguments of read_wav_sample_range_f32, decoded with the command's own error texts.
struct SampleRangeRequest {
  std::string path;
  std::uint64_t start_sample = 0;
  std::uint64_t sample_count = 0;
};
Result<SampleRangeRequest> sample_range_request(CommandArgs& args);

// Registers read_wav_metadata, read_wav_recorder_metadata, read_wav_sample_range_f32 and
// read_audio_file. All four run off the main thread because they wait on the disk.
void register_wav_commands(Dispatcher& dispatcher);

}  // namespace veloran
