// Routes a command call by its exact name to its handler and hands the outcome back on the
// main context. Disk-bound handlers run on GLib's worker threads so windows keep repainting;
// their outcome is the same as if they had run on the main thread.
#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "veloran/command.hpp"

namespace veloran {

using Reply = std::function<void(CommandResult)>;
// Runs on a worker thread; must not touch GTK.
using BlockingHandler = std::function<CommandResult(CommandArgs&)>;
// Runs on the main context and answers through the reply whenever it is done (dialogs, network).
using AsyncHandler = std::function<void(CommandArgs, Reply)>;

// Runs `work` on a worker thread and calls `reply` with its outcome on `context`.
void run_off_main_thread(GMainContext* context, std::function<CommandResult()> work, Reply reply);

class Dispatcher {
 public:
  // Replies are delivered on `context` (the default main context when null).
  explicit Dispatcher(GMainContext* context = nullptr);

  void add_blocking(std::string name, BlockingHandler handler);
  void add_async(std::string name, AsyncHandler handler);

  [[nodiscard]] bool has(std::string_view name) const;
  // Always answers exactly once through `reply`, on the main context.
  void dispatch(CommandArgs args, Reply reply) const;
  [[nodiscard]] GMainContext* context() const { return context_; }

 private:
  struct Entry {
    BlockingHandler blocking;
    AsyncHandler async;
  };
  GMainContext* context_;
  std::map<std::string, Entry, std::less<>> handlers_;
};

// The text a call receives when no command of that name is registered.
std::string unknown_command_text(std::string_view name);

}  // namespace veloran
