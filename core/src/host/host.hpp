// The windowed application: one web context shared by every window, the windows by label,
// the internal origin that serves the interface and carries command calls, window operations
// and the event bus. Owns GObjects, so it is neither copied nor moved.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/launch_queue.hpp"
#include "veloran/command.hpp"
#include "veloran/dispatcher.hpp"

namespace veloran {

struct WindowRequest {
  std::string label;
  std::string url;  // relative to the internal origin, e.g. "index.html?analysisTable=1"
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  std::string parent;  // label, or empty
  bool focus = true;
};

class Host;

struct AppWindow {
  Host* host = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // owned by the view
  // Sent with every window operation by the bridge script of this window's top-level page.
  std::string bridge_token;
  bool page_handles_close = false;  // the page asked to decide on close requests itself
  bool drop_pending = false;
  // The files of the drag under way, as WebKit fetched them while the pointer moved: it does not
  // fetch them again at the drop. `drag` only identifies the drag; it is never dereferenced.
  const void* drag = nullptr;
  Json drag_paths;
  int min_width = 0;
  int min_height = 0;
};

class Host {
 public:
  // Every window joins `application`, which ends once the last window is gone.
  explicit Host(GtkApplication* application);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  Host(Host&&) = delete;
  Host& operator=(Host&&) = delete;
  ~Host();

  // Creates the main window; false when the interface cannot be shown.
  bool start();
  // Brings the main window to the front and hands it the files and folders to open.
  void open_paths(const std::vector<std::string>& raw_paths);
  LaunchQueue& launches() { return launches_; }

  Dispatcher& dispatcher() { return dispatcher_; }
  AppWindow* find_window(const std::string& label);
  AppWindow* window_of_view(WebKitWebView* view);
  std::vector<std::string> window_labels() const;
  Result<AppWindow*> create_window(const WindowRequest& request);
  void broadcast(const std::string& name, const Json& payload);
  void deliver_to(AppWindow& target, const std::string& name, const Json& payload);
  void forget_window(const std::string& label);
  [[nodiscard]] bool automation() const { return automation_; }
  [[nodiscard]] WebKitWebContext* context() const { return context_; }

 private:
  void setup_context();

  GtkApplication* application_;
  WebKitWebContext* context_ = nullptr;
  Dispatcher dispatcher_;
  LaunchQueue launches_;
  bool automation_ = false;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  std::vector<std::string> creation_order_;
};

// Whether a page address belongs to the internal origin (the only pages the bridge answers).
bool is_internal_address(const char* uri);

// Answers of the command bridge that every transport shares.
inline constexpr const char* kUnexpectedFailureText = "The command failed unexpectedly.";
inline constexpr const char* kRefusedCallerText =
    "This page may not call the application's commands.";

// Defined in internal_origin.cpp: serves assets and command calls.
void handle_internal_request(WebKitURISchemeRequest* request, Host& host);
// Defined in shell_operations.cpp: answers one window operation sent by a page.
Json run_shell_operation(Host& host, AppWindow& sender, const std::string& operation,
                         const Json& args);
// Defined in window_printing.cpp: opens the print dialog for the window's page once the current
// signal handler has returned, and tells the page "veloran://print-finished" when printing is over.
void start_printing(Host& host, AppWindow& window);
// Defined in fast_invoke.cpp: the folder holding the web-process extension of the fast command
// path, found from the executable's own location, or "" when it is not installed.
std::string fast_invoke_extension_directory(const char* executable);
// Defined in fast_invoke.cpp: lets the window's page call commands through the extension.
void connect_fast_invoke(AppWindow& window);
// Defined in automation.cpp.
void enable_automation(WebKitWebContext* context, Host& host);

}  // namespace veloran
