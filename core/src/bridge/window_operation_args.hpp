// The typed arguments of each window operation a page may send, read from untrusted JSON.
// Every mismatch answers "invalid args `KEY` for operation `NAME`: REASON"; nothing here
// touches a window, so the host only acts on values that have already been checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

// Longest label, address, title or event name a window operation takes: window titles become
// window-system properties, which have a size limit of their own.
inline constexpr std::size_t kMaxWindowTextBytes = 4096;
// Largest width or height in pixels: the window system's coordinates are 16-bit.
inline constexpr std::int64_t kMaxWindowSide = 32767;

// The operations that take no arguments.
struct AppVersionOperation {};
struct AppNameOperation {};
struct CurrentLabelOperation {};
struct ListWindowsOperation {};
// The main window's page takes the files and folders that launches asked it to open.
struct TakeOpenRequestsOperation {};
// Prints the calling window's page through the print dialog; the outcome arrives later as the
// "veloran://print-finished" event.
struct PrintOperation {};

// The operations on one window: the one named by `label`, else the calling window.
struct WindowInfoOperation {
  std::optional<std::string> label;
};
struct SetFocusOperation {
  std::optional<std::string> label;
};
struct CloseOperation {
  std::optional<std::string> label;
};
struct DestroyOperation {
  std::optional<std::string> label;
};
struct SetTitleOperation {
  std::optional<std::string> label;
  std::string title;
};
struct SetAlwaysOnTopOperation {
  std::optional<std::string> label;
  bool value = false;
};

struct CreateWindowOperation {
  std::string label;
  std::string url;  // relative to the internal origin
  std::optional<std::string> title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  std::optional<std::string> parent;
  bool focus = true;
};

struct HandleCloseRequestsOperation {
  bool enabled = true;
};

struct EmitOperation {
  std::string name;
  Json payload;
};

using WindowOperation =
    std::variant<AppVersionOperation, AppNameOperation, CurrentLabelOperation, ListWindowsOperation,
                 WindowInfoOperation, SetFocusOperation, CloseOperation, DestroyOperation,
                 SetTitleOperation, SetAlwaysOnTopOperation, CreateWindowOperation,
                 HandleCloseRequestsOperation, EmitOperation, TakeOpenRequestsOperation,
                 PrintOperation>;

// The operation named `name` with its arguments checked; an unknown name, arguments that are
// not one JSON object, or any mistyped, missing or out-of-range key is an error value.
Result<WindowOperation> read_window_operation(const std::string& name, const Json& arguments);

}  // namespace veloran
