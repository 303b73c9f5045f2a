// begin_audio_save {path?, saveAs, keepChunksFrom?} → {token, path}; append_audio_save {token,
// bytes}; append_audio_save_frames {token, path, startSample, sampleCount, audioFormat,
// bitsPerSample, channels} → {asStored}; finish_audio_save {token} → path; abort_audio_save
// {token}. A long recording is thus written without building the whole file in one message,
// stretches of a recording on disk are copied here without passing through the interface, and
// the target is replaced only by finish, which first adds the recorder metadata chunks of
// keepChunksFrom.
#include "files/stream_save_commands.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "files/path_text.hpp"
#include "files/staged_file.hpp"
#include "wav/metadata_chunk_copy.hpp"
#include "wav/wav_frame_copy.hpp"

namespace veloran {
namespace {

constexpr const char* kNoDialog = "No file dialog is available in this program.";
constexpr const char* kUnknownSave = "This save is no longer in progress.";

// A save in progress: its temporary file, and the recording whose metadata chunks it keeps.
struct StagedSave {
  std::unique_ptr<StagedFile> file;
  std::optional<std::string> keep_chunks_from;
};
// Saves in progress by token. Pieces of one save arrive one after the other, but worker
// threads serve them, so the table is guarded.
class StagedSaves {
 public:
  std::string add(StagedSave save) {
    const std::lock_guard lock(mutex_);
    std::string token = "save-" + std::to_string(++counter_);
    files_.emplace(token, std::make_shared<StagedSave>(std::move(save)));
    return token;
  }
  std::shared_ptr<StagedSave> find(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(token);
    return it == files_.end() ? nullptr : it->second;
  }
  std::shared_ptr<StagedSave> take(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(token);
    if (it == files_.end()) return nullptr;
    std::shared_ptr<StagedSave> file = std::move(it->second);
    files_.erase(it);
    return file;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<StagedSave>, std::less<>> files_;
  unsigned long counter_ = 0;
};

CommandResult begin_on(const std::shared_ptr<StagedSaves>& saves, std::string target,
                       std::optional<std::string> keep_chunks_from) {
  if (!file_extension(target)) target += ".wav";
  if (!has_extension(target, "wav")) {
    return CommandResult::error("The file must use the .wav extension.");
  }
  Result<std::unique_ptr<StagedFile>> file = StagedFile::create(target);
  if (!file) return CommandResult::error(file.error());
  Json answer = Json::object();
  answer["token"] = saves->add({std::move(*file), std::move(keep_chunks_from)});
  answer["path"] = lossy_utf8(target);
  return CommandResult::json(std::move(answer));
}

// The recording's metadata chunks after everything the save wrote.
Result<std::monostate> keep_chunks_in(StagedFile& file, const std::string& source) {
  return keep_metadata_chunks(
      source, file.size(), [&](std::span<const std::uint8_t> bytes) { return file.append(bytes); },
      [&](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        return file.overwrite(offset, bytes);
      });
}

// Frames go into the staged file: encoded bytes appended, stretches of a source copied whole.
FrameSink frame_sink(StagedFile& file) {
  return {[&file](std::span<const std::uint8_t> bytes) { return file.append(bytes); },
          [&file](int fd, std::uint64_t offset, std::uint64_t length) {
            return file.append_file_range(fd, offset, length);
          }};
}

std::string offered_name(const std::optional<std::string>& current) {
  if (current) {
    const std::optional<std::string_view> name = file_name(*current);
    if (name && !trim_white_space(lossy_utf8(*name)).empty()) return lossy_utf8(*name);
  }
  return "Veloran_file.wav";
}

}  // namespace

void register_stream_save_commands(Dispatcher& dispatcher, FileDialogs* dialogs) {
  GMainContext* context = dispatcher.context();
  auto saves = std::make_shared<StagedSaves>();

  dispatcher.add_async("begin_audio_save", [context, dialogs, saves](CommandArgs args,
                                                                     Reply reply) {
    const Result<std::optional<std::string>> path = args.optional_string("path");
    if (!path) return reply(CommandResult::error(path.error()));
    const Result<bool> save_as = args.boolean("saveAs");
    if (!save_as) return reply(CommandResult::error(save_as.error()));
    const Result<std::optional<std::string>> keep = args.optional_string("keepChunksFrom");
    if (!keep) return reply(CommandResult::error(keep.error()));
    if (*keep && !has_extension(**keep, "wav")) {
      return reply(CommandResult::error("The file must use the .wav extension."));
    }
    if (*path && !*save_as) {
      return run_off_main_thread(
          context,
          [saves, target = **path, keep = *keep]() { return begin_on(saves, target, keep); },
          std::move(reply));
    }
    if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
    dialogs->save_file(
        FileFilter{"Wave audio", {"wav"}}, offered_name(*path),
        [context, saves, keep = *keep,
         reply = std::move(reply)](Result<std::optional<std::string>> chosen) {
          if (!chosen) return reply(CommandResult::error(chosen.error()));
          if (!chosen->has_value()) return reply(CommandResult::error("dialog-cancelled"));
          run_off_main_thread(
              context, [saves, target = **chosen, keep]() { return begin_on(saves, target, keep); },
              reply);
        });
  });

  dispatcher.add_blocking("append_audio_save", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    Result<Bytes> bytes = args.take_bytes("bytes");
    if (!bytes) return CommandResult::error(bytes.error());
    const std::shared_ptr<StagedSave> save = saves->find(*token);
    if (!save) return CommandResult::error(kUnknownSave);
    const Result<std::monostate> appended = save->file->append(*bytes);
    if (!appended) {
      // A failed piece ends the save; the previous file stays.
      saves->take(*token);
      return CommandResult::error(appended.error());
    }
    return CommandResult::json(nullptr);
  });

  dispatcher.add_blocking("append_audio_save_frames", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    const Result<std::string> source = args.string("path");
    if (!source) return CommandResult::error(source.error());
    if (!has_extension(*source, "wav")) {
      return CommandResult::error("The file must use the .wav extension.");
    }
    const Result<std::uint64_t> start = args.u64("startSample");
    if (!start) return CommandResult::error(start.error());
    const Result<std::uint64_t> count = args.u64("sampleCount");
    if (!count) return CommandResult::error(count.error());
    const Result<std::uint64_t> format = args.u64("audioFormat");
    if (!format) return CommandResult::error(format.error());
    const Result<std::uint64_t> bits = args.u64("bitsPerSample");
    if (!bits) return CommandResult::error(bits.error());
    const Result<std::uint64_t> channels = args.u64("channels");
    if (!channels) return CommandResult::error(channels.error());
    const Result<WavSampleEncoding> encoding = writable_sample_encoding(*format, *bits, *channels);
    if (!encoding) return CommandResult::error(encoding.error());
    const std::shared_ptr<StagedSave> save = saves->find(*token);
    if (!save) return CommandResult::error(kUnknownSave);
    const Result<FramesGiven> copied =
        copy_wav_frames(*source, *start, *count, *encoding, frame_sink(*save->file));
    if (!copied) {
      // As for a failed piece: the save ends and the previous file stays.
      saves->take(*token);
      return CommandResult::error(copied.error());
    }
    // Samples copied as stored read back as they were read before, so a caller holding them
    // need not pass them through the encoder again.
    Json answer = Json::object();
    answer["asStored"] = *copied == FramesGiven::as_stored;
    return CommandResult::json(std::move(answer));
  });

  dispatcher.add_blocking("finish_audio_save", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    const std::shared_ptr<StagedSave> save = saves->take(*token);
    if (!save) return CommandResult::error(kUnknownSave);
    // A failure from here on drops the last reference, which removes the temporary file.
    if (save->keep_chunks_from) {
      const Result<std::monostate> kept = keep_chunks_in(*save->file, *save->keep_chunks_from);
      if (!kept) return CommandResult::error(kept.error());
    }
    const Result<std::monostate> committed = save->file->commit();
    if (!committed) return CommandResult::error(committed.error());
    return CommandResult::json(lossy_utf8(save->file->target()));
  });

  dispatcher.add_blocking("abort_audio_save", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    // Dropping the last reference removes the temporary file.
    saves->take(*token);
    return CommandResult::json(nullptr);
  });
}

}  // namespace veloran
