// The files and folders given at launch, or handed over by a later launch, on their way to the
// main window's page. Each path is resolved off the main thread, one at a time so they arrive
// in the order given; the page takes the resolved requests when it is ready, so none is lost to
// a page that has not loaded yet.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "veloran/command.hpp"

namespace veloran {

class LaunchQueue {
 public:
  // `on_ready` runs on the main context each time a request is ready to be taken.
  LaunchQueue(GMainContext* context, std::function<void()> on_ready);

  void add(const std::vector<std::string>& raw_paths);
  // The requests resolved so far, oldest first (see launch_target), and forgets them.
  Json take();

 private:
  void resolve_next();

  GMainContext* context_;
  std::function<void()> on_ready_;
  std::deque<std::string> waiting_;
  bool resolving_ = false;
  Json ready_ = Json::array();
};

}  // namespace veloran
