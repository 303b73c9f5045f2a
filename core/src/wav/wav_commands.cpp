// Handlers of the WAV commands: argument decoding and the mapping of results onto the bridge.
// Extension checks, reading and conversion are wav_reader's.
#include "wav/wav_commands.hpp"

#include "wav/recorder_metadata.hpp"
#include "wav/wav_reader.hpp"

namespace veloran {
namespace {

// Argument and read failures both reach the bridge as error text; success is the metadata as JSON.
CommandResult read_metadata_command(CommandArgs& args) {
  const Result<std::string> path = args.string("path");
  if (!path) return CommandResult::error(path.error());
  const Result<WavFileMetadata> metadata = read_wav_metadata(*path);
  if (!metadata) return CommandResult::error(metadata.error());
  return CommandResult::json(wav_metadata_to_json(*metadata));
}

CommandResult read_recorder_metadata_command(CommandArgs& args) {
  const Result<std::string> path = args.string("path");
  if (!path) return CommandResult::error(path.error());
  const Result<RecorderMetadata> metadata = read_wav_recorder_metadata(*path);
  if (!metadata) return CommandResult::error(metadata.error());
  return CommandResult::json(recorder_metadata_to_json(*metadata));
}

// Arguments are decoded by sample_range_request, and the sample bytes are moved into the result
// without another copy.
CommandResult read_range_command(CommandArgs& args) {
  const Result<SampleRangeRequest> request = sample_range_request(args);
  if (!request) return CommandResult::error(request.error());
  Result<Bytes> response =
      read_wav_sample_range_f32(request->path, request->start_sample, request->sample_count);
  if (!response) return CommandResult::error(response.error());
  return CommandResult::bytes(std::move(response).value());
}

// The file's bytes are returned unconverted, and any read error becomes the command's error.
CommandResult read_audio_file_command(CommandArgs& args) {
  const Result<std::string> path = args.string("path");
  if (!path) return CommandResult::error(path.error());
  Result<Bytes> content = read_audio_file(*path);
  if (!content) return CommandResult::error(content.error());
  return CommandResult::bytes(std::move(content).value());
}

}  // namespace

// Arguments are checked in order: path, startSample, sampleCount. Only the first failure is
// returned, so a missing path hides problems with the counts.
Result<SampleRangeRequest> sample_range_request(CommandArgs& args) {
  Result<std::string> path = args.string("path");
  if (!path) return path.take_error();
  const Result<std::uint64_t> start_sample = args.u64("startSample");
  if (!start_sample) return start_sample.take_error();
  const Result<std::uint64_t> sample_count = args.u64("sampleCount");
  if (!sample_count) return sample_count.take_error();
  return SampleRangeRequest{std::move(path).value(), *start_sample, *sample_count};
}

// All four handlers are registered as blocking under these command names, which the interface
// calls.
void register_wav_commands(Dispatcher& dispatcher) {
  dispatcher.add_blocking("read_wav_metadata", read_metadata_command);
  dispatcher.add_blocking("read_wav_recorder_metadata", read_recorder_metadata_command);
  dispatcher.add_blocking("read_wav_sample_range_f32", read_range_command);
  dispatcher.add_blocking("read_audio_file", read_audio_file_command);
}

}  // namespace veloran
