// begin_audio_save {path?, saveAs} → {token, path}; append_audio_save {token, bytes};
// finish_audio_save {token} → path; abort_audio_save {token}. A long recording is thus written
// without building the whole file in one message, and the target is replaced only by finish.
#include "files/stream_save_commands.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "files/path_text.hpp"
#include "files/staged_file.hpp"

namespace veloran {
namespace {

constexpr const char* kNoDialog = "No file dialog is available in this program.";
constexpr const char* kUnknownSave = "This save is no longer in progress.";

// Saves in progress by token. Pieces of one save arrive one after the other, but worker
// threads serve them, so the table is guarded.
class StagedSaves {
 public:
  std::string add(std::unique_ptr<StagedFile> file) {
    const std::lock_guard lock(mutex_);
    std::string token = "save-" + std::to_string(++counter_);
    files_.emplace(token, std::shared_ptr<StagedFile>(std::move(file)));
    return token;
  }
  std::shared_ptr<StagedFile> find(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(token);
    return it == files_.end() ? nullptr : it->second;
  }
  std::shared_ptr<StagedFile> take(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(token);
    if (it == files_.end()) return nullptr;
    std::shared_ptr<StagedFile> file = std::move(it->second);
    files_.erase(it);
    return file;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<StagedFile>, std::less<>> files_;
  unsigned long counter_ = 0;
};

CommandResult begin_on(const std::shared_ptr<StagedSaves>& saves, std::string target) {
  if (!file_extension(target)) target += ".wav";
  if (!has_extension(target, "wav")) {
    return CommandResult::error("The file must use the .wav extension.");
  }
  Result<std::unique_ptr<StagedFile>> file = StagedFile::create(target);
  if (!file) return CommandResult::error(file.error());
  Json answer = Json::object();
  answer["token"] = saves->add(std::move(*file));
  answer["path"] = lossy_utf8(target);
  return CommandResult::json(std::move(answer));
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

  dispatcher.add_async(
      "begin_audio_save", [context, dialogs, saves](CommandArgs args, Reply reply) {
        const Result<std::optional<std::string>> path = args.optional_string("path");
        if (!path) return reply(CommandResult::error(path.error()));
        const Result<bool> save_as = args.boolean("saveAs");
        if (!save_as) return reply(CommandResult::error(save_as.error()));
        if (*path && !*save_as) {
          return run_off_main_thread(
              context, [saves, target = **path]() { return begin_on(saves, target); },
              std::move(reply));
        }
        if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
        dialogs->save_file(
            FileFilter{"Wave audio", {"wav"}}, offered_name(*path),
            [context, saves, reply = std::move(reply)](Result<std::optional<std::string>> chosen) {
              if (!chosen) return reply(CommandResult::error(chosen.error()));
              if (!chosen->has_value()) return reply(CommandResult::error("dialog-cancelled"));
              run_off_main_thread(
                  context, [saves, target = **chosen]() { return begin_on(saves, target); }, reply);
            });
      });

  dispatcher.add_blocking("append_audio_save", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    Result<Bytes> bytes = args.take_bytes("bytes");
    if (!bytes) return CommandResult::error(bytes.error());
    const std::shared_ptr<StagedFile> file = saves->find(*token);
    if (!file) return CommandResult::error(kUnknownSave);
    const Result<std::monostate> appended = file->append(*bytes);
    if (!appended) {
      // A failed piece ends the save; the previous file stays.
      saves->take(*token);
      return CommandResult::error(appended.error());
    }
    return CommandResult::json(nullptr);
  });

  dispatcher.add_blocking("finish_audio_save", [saves](CommandArgs& args) {
    const Result<std::string> token = args.string("token");
    if (!token) return CommandResult::error(token.error());
    const std::shared_ptr<StagedFile> file = saves->take(*token);
    if (!file) return CommandResult::error(kUnknownSave);
    const Result<std::monostate> committed = file->commit();
    if (!committed) return CommandResult::error(committed.error());
    return CommandResult::json(lossy_utf8(file->target()));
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
