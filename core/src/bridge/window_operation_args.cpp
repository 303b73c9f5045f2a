// Reading each window operation's arguments with the command argument readers, so both
// channels word their errors alike.
#include "bridge/window_operation_args.hpp"

#include <functional>
#include <map>
#include <tuple>

#include "files/path_text.hpp"

namespace veloran {
namespace {

using Reader = std::function<Result<WindowOperation>(const CommandArgs&)>;

// Every operation that targets a window reads the same optional label, capped at
// kMaxWindowTextBytes. Absent or null gives nullopt.
Result<std::optional<std::string>> label_of(const CommandArgs& args) {
  return args.optional_short_string("label", kMaxWindowTextBytes);
}

// The operations whose only argument is the target window's label.
template <class Operation>
Result<WindowOperation> read_targeted(const CommandArgs& args) {
  // Operation must be constructible from the optional label alone. A label error is returned as it
  // came.
  Result<std::optional<std::string>> label = label_of(args);
  if (!label) return label.take_error();
  return WindowOperation{Operation{std::move(*label)}};
}

Result<int> side(const CommandArgs& args, std::string_view key, std::int64_t minimum,
                 int fallback) {
  // Reads one optional side bounded by minimum and kMaxWindowSide. When it is absent or null the
  // fallback is returned, so the caller's current value stands.
  Result<std::optional<std::int64_t>> value = args.optional_integer(key, minimum, kMaxWindowSide);
  if (!value) return value.take_error();
  return value->has_value() ? static_cast<int>(**value) : fallback;
}

Result<WindowOperation> read_create_window(const CommandArgs& args) {
  CreateWindowOperation operation;
  // label and url are required; title and parent may be absent or null.
  Result<std::string> label = args.short_string("label", kMaxWindowTextBytes);
  if (!label) return label.take_error();
  operation.label = std::move(*label);
  Result<std::string> url = args.short_string("url", kMaxWindowTextBytes);
  if (!url) return url.take_error();
  operation.url = std::move(*url);
  Result<std::optional<std::string>> title =
      args.optional_short_string("title", kMaxWindowTextBytes);
  if (!title) return title.take_error();
  operation.title = std::move(*title);
  Result<std::optional<std::string>> parent =
      args.optional_short_string("parent", kMaxWindowTextBytes);
  if (!parent) return parent.take_error();
  operation.parent = std::move(*parent);
  Result<std::optional<bool>> focus = args.optional_boolean("focus");
  if (!focus) return focus.take_error();
  // An absent or null focus means the new window takes focus.
  operation.focus = focus->value_or(true);
  // Each tuple pairs a key, its lowest accepted value and the field it fills. The field's own
  // value is passed as fallback, so CreateWindowOperation's defaults survive absent keys. A width
  // of 0 fails because its minimum is 1, while a minWidth of 0 passes.
  for (auto [key, minimum, target] :
       {std::tuple{"width", std::int64_t{1}, &operation.width},
        std::tuple{"height", std::int64_t{1}, &operation.height},
        std::tuple{"minWidth", std::int64_t{0}, &operation.min_width},
        std::tuple{"minHeight", std::int64_t{0}, &operation.min_height}}) {
    Result<int> value = side(args, key, minimum, *target);
    // The first bad side ends the read, so later keys are never checked.
    if (!value) return value.take_error();
    *target = *value;
  }
  return WindowOperation{std::move(operation)};
}

// The table is built on first use and shared by every later call. Lookup is by the exact operation
// name.
const std::map<std::string, Reader, std::less<>>& readers() {
  static const std::map<std::string, Reader, std::less<>> table{
      {"appVersion",
       [](const CommandArgs&) -> Result<WindowOperation> {
         // The operations without arguments ignore every key, so extra fields are never an error
         // for them.
         return WindowOperation{AppVersionOperation{}};
       }},
      {"appName",
       [](const CommandArgs&) -> Result<WindowOperation> {
         return WindowOperation{AppNameOperation{}};
       }},
      {"currentLabel",
       [](const CommandArgs&) -> Result<WindowOperation> {
         return WindowOperation{CurrentLabelOperation{}};
       }},
      {"listWindows",
       [](const CommandArgs&) -> Result<WindowOperation> {
         return WindowOperation{ListWindowsOperation{}};
       }},
      {"takeOpenRequests",
       [](const CommandArgs&) -> Result<WindowOperation> {
         return WindowOperation{TakeOpenRequestsOperation{}};
       }},
      {"print",
       [](const CommandArgs&) -> Result<WindowOperation> {
         return WindowOperation{PrintOperation{}};
       }},
      {"windowInfo", read_targeted<WindowInfoOperation>},
      {"setFocus", read_targeted<SetFocusOperation>},
      {"close", read_targeted<CloseOperation>},
      {"destroy", read_targeted<DestroyOperation>},
      {"setTitle",
       [](const CommandArgs& args) -> Result<WindowOperation> {
         Result<std::optional<std::string>> label = label_of(args);
         if (!label) return label.take_error();
         // Unlike the label, the title must be present: an absent or null title fails with the
         // string reader's text.
         Result<std::string> title = args.short_string("title", kMaxWindowTextBytes);
         if (!title) return title.take_error();
         return WindowOperation{SetTitleOperation{std::move(*label), std::move(*title)}};
       }},
      {"setAlwaysOnTop",
       [](const CommandArgs& args) -> Result<WindowOperation> {
         Result<std::optional<std::string>> label = label_of(args);
         if (!label) return label.take_error();
         // value must be a real boolean; absent or null is an error here.
         Result<bool> value = args.boolean("value");
         if (!value) return value.take_error();
         return WindowOperation{SetAlwaysOnTopOperation{std::move(*label), *value}};
       }},
      {"createWindow", read_create_window},
      {"handleCloseRequests",
       [](const CommandArgs& args) -> Result<WindowOperation> {
         Result<std::optional<bool>> enabled = args.optional_boolean("enabled");
         if (!enabled) return enabled.take_error();
         // Absent or null enabled counts as true, so an empty object turns handling on.
         return WindowOperation{HandleCloseRequestsOperation{enabled->value_or(true)}};
       }},
      {"emit",
       [](const CommandArgs& args) -> Result<WindowOperation> {
         Result<std::string> name = args.short_string("name", kMaxWindowTextBytes);
         if (!name) return name.take_error();
         // payload may be any JSON value and is not checked. An absent payload becomes JSON null,
         // so absent and explicit null reach the receiver alike.
         const auto payload = args.object().find("payload");
         return WindowOperation{EmitOperation{
             std::move(*name), payload == args.object().end() ? Json(nullptr) : *payload}};
       }},
  };
  return table;
}

}  // namespace

Result<WindowOperation> read_window_operation(const std::string& name, const Json& arguments) {
  const auto reader = readers().find(name);
  // The name is checked before the arguments, so an unknown operation with bad arguments reports
  // the unknown name.
  if (reader == readers().end()) {
    return Error{"Unknown window operation " + name_for_message(name) + "."};
  }
  if (!arguments.is_object()) {
    return Error{"invalid args for operation `" + name + "`: expected one JSON object"};
  }
  // The arguments are copied into a CommandArgs marked as an operation, so every reader's error
  // text says "for operation".
  return reader->second(CommandArgs::for_window_operation(name, arguments));
}

}  // namespace veloran
