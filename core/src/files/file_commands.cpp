// The file-service command handlers. A dialog is shown on the main context; whatever disk work
// follows (tree walk, write, read) runs on a worker thread and replies on the main context.
#include "files/file_commands.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "files/app_icon.hpp"
#include "files/audio_node.hpp"
#include "files/directory_tree.hpp"
#include "files/external_url.hpp"
#include "files/file_properties.hpp"
#include "files/file_save.hpp"
#include "files/path_text.hpp"
#include "files/text_encoding.hpp"
#include "wav/metadata_chunk_copy.hpp"

namespace veloran {
namespace {

constexpr const char* kNoDialog = "No file dialog is available in this program.";
constexpr const char* kDialogCancelled = "dialog-cancelled";
constexpr const char* kWavExtensionText = "The file must use the .wav extension.";
constexpr const char* kTableExtensionText = "The file must use the .csv or .txt extension.";

// Open and folder dialogs answer null when cancelled; save dialogs answer an error text the
// interface treats as silence.
enum class OnCancel { kNull, kDialogCancelled };

using PathWork = std::function<CommandResult(const std::string& raw_path)>;

// raw_path is captured by copy, so the worker lambda owns its own string after the caller's
// argument is gone; work runs off the main thread and its result goes to reply.
void run_on_path(GMainContext* context, const std::string& raw_path, PathWork work, Reply reply) {
  run_off_main_thread(
      context, [work = std::move(work), raw_path]() { return work(raw_path); }, std::move(reply));
}

// Builds the dialog's completion callback. It is mutable because the chosen-path branch moves work
// and reply out, so a second call would find both moved from.
DialogAnswer then_run(GMainContext* context, OnCancel on_cancel, PathWork work, Reply reply) {
  return [context, on_cancel, work = std::move(work),
          reply = std::move(reply)](Result<std::optional<std::string>> chosen) mutable {
    // A failing dialog hands its error text straight to the reply, and no disk work is started.
    if (!chosen) {
      reply(CommandResult::error(chosen.error()));
    } else if (!chosen->has_value()) {
      // Cancel: open and folder commands (kNull) answer JSON null, while save commands answer the
      // kDialogCancelled error text.
      reply(on_cancel == OnCancel::kNull ? CommandResult::json(nullptr)
                                         : CommandResult::error(kDialogCancelled));
    } else {
      // The double dereference unwraps the Result and then the optional, giving the chosen path.
      run_on_path(context, **chosen, std::move(work), std::move(reply));
    }
  };
}

// What a save dialog offers: the current file's name when the call has one worth offering.
std::string default_save_name(const std::optional<std::string>& current, const char* fallback) {
  // A missing current path, or one with no last component such as "/" or "dir/..", falls back to
  // the fixed name.
  if (current) {
    const std::optional<std::string_view> name = file_name(*current);
    // A name that is blank after trimming Unicode white space also falls back, e.g. "/tmp/ " whose
    // name is a single space. Otherwise the name is offered as lossy UTF-8, so invalid bytes are
    // replaced before the dialog shows them.
    if (name && !trim_white_space(lossy_utf8(*name)).empty()) return lossy_utf8(*name);
  }
  return fallback;
}

// The extension rule holds for the chosen name and for the file the save finally replaces,
// so a "calls.csv" link cannot make a save overwrite a file of another kind.
bool save_keeps_extension(const std::string& target,
                          std::initializer_list<std::string_view> extensions) {
  // True when the path's extension matches any listed one, compared ASCII case-blind through
  // has_extension, so "TAKE.WAV" passes for "wav".
  const auto allowed = [&](const std::string& path) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view extension) { return has_extension(path, extension); });
  };
  // resolve_save_target follows a symbolic link, so a link "calls.csv" pointing at "notes.odt"
  // fails the second test. For a path that is not a link, both tests see the same path.
  return allowed(target) && allowed(resolve_save_target(target));
}

// Replies with the path as given, not the resolved link target, as a lossy UTF-8 JSON string.
CommandResult write_answering_path(const std::string& target, std::span<const std::uint8_t> bytes) {
  Result<Done> written = write_file_safely(target, bytes);
  if (!written) return CommandResult::error(written.error());
  return CommandResult::json(lossy_utf8(target));
}

// With `keep_chunks_from`, the recorder metadata chunks of that recording follow the new data.
CommandResult save_wav(std::string target, const Bytes& bytes,
                       const std::optional<std::string>& keep_chunks_from) {
  // A name with no extension gets ".wav": "take" becomes "take.wav" and ".hidden" becomes
  // ".hidden.wav". "take.mp3" is kept as it is and refused on the next line.
  if (!file_extension(target)) target += ".wav";
  if (!save_keeps_extension(target, {"wav"})) return CommandResult::error(kWavExtensionText);
  // Without a chunk source, the bytes are written exactly as they arrived.
  if (!keep_chunks_from) return write_answering_path(target, bytes);
  // The incoming bytes are const, so the chunks are appended to this copy.
  Bytes kept = bytes;
  // The first callback appends bytes at the end of kept. The second overwrites bytes already in
  // kept at the given offset, which must therefore satisfy offset plus field size no greater than
  // kept.size().
  const Result<std::monostate> added = keep_metadata_chunks(
      *keep_chunks_from, kept.size(),
      [&](std::span<const std::uint8_t> more) {
        kept.insert(kept.end(), more.begin(), more.end());
        return Result<std::monostate>{std::monostate{}};
      },
      [&](std::uint64_t offset, std::span<const std::uint8_t> field) {
        std::copy(field.begin(), field.end(), kept.begin() + static_cast<std::ptrdiff_t>(offset));
        return Result<std::monostate>{std::monostate{}};
      });
  // A chunk-copy failure returns before any write, so an existing target is left as it was.
  if (!added) return CommandResult::error(added.error());
  return write_answering_path(target, kept);
}

// `content` is the table's UTF-8 text: written as it stands in UTF-8, converted otherwise.
CommandResult save_table(std::string target, const Bytes& content, TextEncoding encoding) {
  // "calls" becomes "calls.csv"; "calls.txt" keeps its name.
  if (!file_extension(target)) target += ".csv";
  if (!save_keeps_extension(target, {"csv", "txt"})) {
    return CommandResult::error(kTableExtensionText);
  }
  // UTF-8 saves skip conversion, so the bytes reach the disk unchanged.
  if (encoding == TextEncoding::kUtf8) return write_answering_path(target, content);
  // The byte buffer is viewed as characters without a copy and converted into the requested
  // encoding.
  const Result<std::string> bytes = encode_text_file(
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), encoding);
  // A conversion failure is answered before anything is written.
  if (!bytes) return CommandResult::error(bytes.error());
  return write_answering_path(
      target, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

// The encoding a table is saved in; UTF-8 when the call names none.
Result<TextEncoding> table_encoding(const CommandArgs& args) {
  // An error reading the "encoding" argument is passed on; an absent argument means UTF-8.
  const Result<std::optional<std::string>> name = args.optional_string("encoding");
  if (!name) return Error{name.error()};
  if (!name->has_value()) return TextEncoding::kUtf8;
  // A name that encoding_from_name does not know is refused rather than replaced by UTF-8.
  const std::optional<TextEncoding> encoding = encoding_from_name(**name);
  if (!encoding) return Error{"Unsupported text encoding."};
  return *encoding;
}

// What the save dialog calls a CSV file: the analysis table's unless the call names another
// kind. Only the kinds known here are accepted, so a page cannot put its own words in the dialog.
struct CsvDialogNames {
  // Label of the dialog's file-type filter.
  const char* filter;
  // Name the save dialog proposes when the call's path offers no usable name.
  const char* file_name;
};

Result<CsvDialogNames> csv_dialog_names(const CommandArgs& args) {
  const Result<std::optional<std::string>> kind = args.optional_string("kind");
  if (!kind) return Error{kind.error()};
  // An absent kind and "table" give the same names. The comparisons are exact, so "Table" is
  // refused.
  if (!kind->has_value() || **kind == "table") {
    return CsvDialogNames{"Table CSV", "Veloran_table.csv"};
  }
  if (**kind == "powerSpectrum") {
    return CsvDialogNames{"Power spectrum CSV", "Veloran_power_spectrum.csv"};
  }
  return Error{"Unsupported CSV kind."};
}

// format is one of png, jpg or svg, as checked by save_canvas_file, its only caller here.
CommandResult save_figure(std::string target, const std::string& format, const Bytes& bytes) {
  // With format "svg", "chart" becomes "chart.svg", while "chart.png" keeps its name and fails the
  // check below.
  if (!file_extension(target)) target += "." + format;
  if (!save_keeps_extension(target, {format})) {
    return CommandResult::error("The file must use the ." + name_for_message(format) +
                                " extension.");
  }
  return write_answering_path(target, bytes);
}

// Runs on the worker thread after the open dialog. The extension is checked here on its own,
// whatever filter the dialog applied.
CommandResult read_table(const std::string& raw_path) {
  if (!has_extension(raw_path, "csv") && !has_extension(raw_path, "txt")) {
    return CommandResult::error(kTableExtensionText);
  }
  // The whole file is read into memory before decoding.
  Result<std::string> bytes = read_whole_file(raw_path);
  if (!bytes) return CommandResult::error(bytes.error());
  // The reply carries the decoded text together with the name of the encoding it was read as.
  DecodedText decoded = decode_text_file(*bytes);
  Json record = Json::object();
  // display_name falls back to the whole path when the path has no last component.
  record["name"] = lossy_utf8(display_name(raw_path));
  record["path"] = lossy_utf8(raw_path);
  record["content"] = std::move(decoded.text);
  record["encoding"] = encoding_name(decoded.encoding);
  return CommandResult::json(std::move(record));
}

// A save with a path and no "save as" writes straight away; otherwise the dialog decides.
void save_with_optional_dialog(GMainContext* context, FileDialogs* dialogs,
                               const std::optional<std::string>& path, bool save_as,
                               const FileFilter& filter, const char* fallback_name, PathWork work,
                               Reply reply) {
  // A known path without saveAs skips the dialog entirely, so a null dialogs pointer does not
  // matter on this branch.
  if (path && !save_as) {
    run_on_path(context, *path, std::move(work), std::move(reply));
    return;
  }
  if (dialogs == nullptr) {
    reply(CommandResult::error(kNoDialog));
    return;
  }
  // The proposed name comes from the current path when that name is usable, otherwise from
  // fallback_name.
  dialogs->save_file(
      filter, default_save_name(path, fallback_name),
      then_run(context, OnCancel::kDialogCancelled, std::move(work), std::move(reply)));
}

// A table's text arrives as a JSON string, or as its UTF-8 bytes beside the JSON: a large
// table then needs no escaping into JSON and no parsing out of it, and its bytes are kept as
// they arrived.
Result<Bytes> csv_content(CommandArgs& args) {
  // The JSON string form is tried first. Only when it fails are the attached bytes under the same
  // key taken.
  Result<std::string> text = args.string("content");
  if (text) return Bytes(text->begin(), text->end());
  Result<Bytes> bytes = args.take_bytes("content");
  // When neither form is present, the string lookup's error is reported, not the bytes lookup's.
  if (!bytes) return Error{text.error()};
  return bytes;
}

}  // namespace

// Async handlers receive a Reply to call later; blocking handlers return their result directly.
// Only the handlers that hand work to a worker thread capture context.
void register_file_commands(Dispatcher& dispatcher, FileDialogs* dialogs) {
  GMainContext* context = dispatcher.context();

  // A folder chosen in the dialog is walked by collect_directory on the worker thread; cancelling
  // answers null.
  dispatcher.add_async("select_audio_directory", [context, dialogs](CommandArgs, Reply reply) {
    if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
    dialogs->choose_folder(then_run(
        context, OnCancel::kNull,
        [](const std::string& folder) {
          return CommandResult::json(to_json(collect_directory(folder)));
        },
        std::move(reply)));
  });

  // file_node runs inside the dialog callback itself rather than through then_run, so this handler
  // does not capture context.
  dispatcher.add_async("select_audio_file", [dialogs](CommandArgs, Reply reply) {
    if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
    dialogs->open_file(FileFilter{"Wave audio", {"wav"}},
                       [reply = std::move(reply)](Result<std::optional<std::string>> chosen) {
                         if (!chosen) return reply(CommandResult::error(chosen.error()));
                         if (!chosen->has_value()) return reply(CommandResult::json(nullptr));
                         reply(CommandResult::json(to_json(file_node(**chosen))));
                       });
  });

  // Each AudioNode becomes one JSON array element, in the order list_sibling_audio_files returns
  // them.
  dispatcher.add_blocking("list_sibling_audio_files", [](CommandArgs& args) {
    const Result<std::string> path = args.string("path");
    if (!path) return CommandResult::error(path.error());
    Result<std::vector<AudioNode>> siblings = list_sibling_audio_files(*path);
    if (!siblings) return CommandResult::error(siblings.error());
    Json nodes = Json::array();
    for (const AudioNode& node : *siblings) nodes.push_back(to_json(node));
    return CommandResult::json(std::move(nodes));
  });

  dispatcher.add_blocking("get_file_properties", [](CommandArgs& args) {
    const Result<std::string> path = args.string("path");
    if (!path) return CommandResult::error(path.error());
    Result<Json> properties = get_file_properties(*path);
    if (!properties) return CommandResult::error(properties.error());
    return CommandResult::json(std::move(*properties));
  });

  // Arguments are read in a fixed order (path, bytes, saveAs, keepChunksFrom), and the first
  // failure ends the call before any dialog or write.
  dispatcher.add_async("save_audio_file", [context, dialogs](CommandArgs args, Reply reply) {
    const Result<std::optional<std::string>> path = args.optional_string("path");
    if (!path) return reply(CommandResult::error(path.error()));
    Result<Bytes> bytes = args.take_bytes("bytes");
    if (!bytes) return reply(CommandResult::error(bytes.error()));
    const Result<bool> save_as = args.boolean("saveAs");
    if (!save_as) return reply(CommandResult::error(save_as.error()));
    const Result<std::optional<std::string>> keep = args.optional_string("keepChunksFrom");
    if (!keep) return reply(CommandResult::error(keep.error()));
    // The chunk source must itself have a .wav extension, and this is checked before any dialog is
    // shown.
    if (*keep && !has_extension(**keep, "wav")) {
      return reply(CommandResult::error(kWavExtensionText));
    }
    // std::function needs a copyable callable, so the bytes move into a shared_ptr and copies of
    // the work share the data instead of duplicating it.
    auto shared_bytes = std::make_shared<const Bytes>(std::move(*bytes));
    save_with_optional_dialog(
        context, dialogs, *path, *save_as, FileFilter{"Wave audio", {"wav"}}, "Veloran_file.wav",
        [shared_bytes, keep = *keep](const std::string& target) {
          return save_wav(target, *shared_bytes, keep);
        },
        std::move(reply));
  });

  // This command always shows a dialog; it has no direct-write path.
  dispatcher.add_async("save_canvas_file", [context, dialogs](CommandArgs args, Reply reply) {
    const Result<std::string> format = args.string("format");
    if (!format) return reply(CommandResult::error(format.error()));
    Result<Bytes> bytes = args.take_bytes("bytes");
    if (!bytes) return reply(CommandResult::error(bytes.error()));
    // Only these three formats pass, checked before the dialog, so save_figure never sees any
    // other.
    if (*format != "png" && *format != "jpg" && *format != "svg") {
      return reply(CommandResult::error("Unsupported export format."));
    }
    if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
    auto shared_bytes = std::make_shared<const Bytes>(std::move(*bytes));
    // Both the filter and the proposed name come from the format, e.g. "svg" proposes
    // "Veloran_canva.svg".
    dialogs->save_file(FileFilter{"Image du graphique", {*format}}, "Veloran_canva." + *format,
                       then_run(
                           context, OnCancel::kDialogCancelled,
                           [shared_bytes, format = *format](const std::string& target) {
                             return save_figure(target, format, *shared_bytes);
                           },
                           std::move(reply)));
  });

  // read_table itself serves as the path work, so a cancelled open answers null.
  dispatcher.add_async("select_csv_file", [context, dialogs](CommandArgs, Reply reply) {
    if (dialogs == nullptr) return reply(CommandResult::error(kNoDialog));
    dialogs->open_file(FileFilter{"Table CSV", {"csv", "txt"}},
                       then_run(context, OnCancel::kNull, read_table, std::move(reply)));
  });

  dispatcher.add_async("save_csv_file", [context, dialogs](CommandArgs args, Reply reply) {
    const Result<std::optional<std::string>> path = args.optional_string("path");
    if (!path) return reply(CommandResult::error(path.error()));
    // The content is taken before the other arguments are read, so a failure in a later argument
    // still ends the call with an error.
    Result<Bytes> content = csv_content(args);
    if (!content) return reply(CommandResult::error(content.error()));
    const Result<bool> save_as = args.boolean("saveAs");
    if (!save_as) return reply(CommandResult::error(save_as.error()));
    const Result<TextEncoding> encoding = table_encoding(args);
    if (!encoding) return reply(CommandResult::error(encoding.error()));
    const Result<CsvDialogNames> names = csv_dialog_names(args);
    if (!names) return reply(CommandResult::error(names.error()));
    auto shared_content = std::make_shared<const Bytes>(std::move(*content));
    // The dialog filter lists only csv, while save_table also accepts a .txt target given by path
    // or typed by the user.
    save_with_optional_dialog(
        context, dialogs, *path, *save_as, FileFilter{names->filter, {"csv"}}, names->file_name,
        [shared_content, encoding = *encoding](const std::string& target) {
          return save_table(target, *shared_content, encoding);
        },
        std::move(reply));
  });

  // The opener is waited for on this call, and success answers JSON null.
  dispatcher.add_blocking("open_external_url", [](CommandArgs& args) {
    const Result<std::string> url = args.string("url");
    if (!url) return CommandResult::error(url.error());
    const Result<Done> opened = open_external_url(*url);
    if (!opened) return CommandResult::error(opened.error());
    return CommandResult::json(nullptr);
  });

  // Replies at once on the calling thread, with no dialog or worker thread.
  dispatcher.add_async("read_app_icon", [](CommandArgs, Reply reply) {
    reply(CommandResult::json(app_icon_json()));
  });
}

}  // namespace veloran
