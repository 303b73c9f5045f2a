/*
 * Resolves launch paths strictly in sequence: add appends to waiting_ and calls resolve_next,
 * which resolves the front path off the main thread through launch_target and, back on context_,
 * keeps a JSON result, calls on_ready_ and starts the next; take hands over ready_ and leaves an
 * empty array.
 */
#include "host/launch_queue.hpp"

#include <utility>

#include "launch/launch_target.hpp"
#include "veloran/dispatcher.hpp"

namespace veloran {

LaunchQueue::LaunchQueue(GMainContext* context, std::function<void()> on_ready)
    : context_(context), on_ready_(std::move(on_ready)) {}

void LaunchQueue::add(const std::vector<std::string>& raw_paths) {
  waiting_.insert(waiting_.end(), raw_paths.begin(), raw_paths.end());
  resolve_next();
}

Json LaunchQueue::take() { return std::exchange(ready_, Json::array()); }

void LaunchQueue::resolve_next() {
  if (resolving_ || waiting_.empty()) return;
  resolving_ = true;
  std::string path = std::move(waiting_.front());
  waiting_.pop_front();
  run_off_main_thread(
      context_, [path = std::move(path)] { return CommandResult::json(launch_target(path)); },
      [this](CommandResult result) {
        resolving_ = false;
        // A result that is not JSON adds nothing, yet on_ready_ still runs.
        if (result.is_json()) ready_.push_back(result.json_value());
        on_ready_();
        resolve_next();
      });
}

}  // namespace veloran
