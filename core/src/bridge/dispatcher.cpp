// The dispatcher and the worker-thread runner. GTask carries each blocking command to GLib's
// worker pool and completes on the context it was created for, so replies arrive in order of
// completion on the main loop.
#include "veloran/dispatcher.hpp"

#include <gio/gio.h>

#include <memory>

#include "files/path_text.hpp"
#include "veloran/guarded_call.hpp"

namespace veloran {
namespace {

struct OffThreadJob {
  std::function<CommandResult()> work;
  Reply reply;
  std::unique_ptr<CommandResult> outcome;
};

void run_job_in_thread(GTask* /*task*/, gpointer /*source*/, gpointer data,
                       GCancellable* /*cancellable*/) {
  auto* job = static_cast<OffThreadJob*>(data);
  // An exception leaving a worker thread would end the process; it becomes the call's error.
  if (!run_guarded("A command",
                   [job] { job->outcome = std::make_unique<CommandResult>(job->work()); })) {
    job->outcome =
        std::make_unique<CommandResult>(CommandResult::error("The command failed unexpectedly."));
  }
}

void deliver_job(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* job = static_cast<OffThreadJob*>(g_task_get_task_data(G_TASK(result)));
  job->reply(std::move(*job->outcome));
}

}  // namespace

void run_off_main_thread(GMainContext* context, std::function<CommandResult()> work, Reply reply) {
  g_main_context_push_thread_default(context);
  GTask* task = g_task_new(nullptr, nullptr, deliver_job, nullptr);
  g_main_context_pop_thread_default(context);
  auto* job = new OffThreadJob{std::move(work), std::move(reply), nullptr};
  g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<OffThreadJob*>(data); });
  g_task_run_in_thread(task, run_job_in_thread);
  g_object_unref(task);
}

std::string unknown_command_text(std::string_view name) {
  return "command " + name_for_message(name) + " not found";
}

Dispatcher::Dispatcher(GMainContext* context)
    : context_(context != nullptr ? context : g_main_context_default()) {}

void Dispatcher::add_blocking(std::string name, BlockingHandler handler) {
  handlers_[std::move(name)] = Entry{std::move(handler), nullptr};
}

void Dispatcher::add_async(std::string name, AsyncHandler handler) {
  handlers_[std::move(name)] = Entry{nullptr, std::move(handler)};
}

bool Dispatcher::has(std::string_view name) const {
  return handlers_.find(name) != handlers_.end();
}

void Dispatcher::dispatch(CommandArgs args, Reply reply) const {
  const auto it = handlers_.find(args.command());
  if (it == handlers_.end()) {
    reply(CommandResult::error(unknown_command_text(args.command())));
    return;
  }
  if (it->second.async) {
    it->second.async(std::move(args), std::move(reply));
    return;
  }
  auto shared_args = std::make_shared<CommandArgs>(std::move(args));
  run_off_main_thread(
      context_, [handler = it->second.blocking, shared_args]() { return handler(*shared_args); },
      std::move(reply));
}

}  // namespace veloran
