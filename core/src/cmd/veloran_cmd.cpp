// veloran-cmd: runs one command through the same dispatcher as the application and prints
// its outcome, for tests, benchmarks and scripts. JSON goes to standard output, raw bytes are
// written unchanged, an error text goes to standard error with exit status 1.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "dialogs/portal_file_dialogs.hpp"
#include "veloran/commands.hpp"
#include "veloran/dispatcher.hpp"

namespace {

bool write_all(int fd, const veloran::Bytes& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

int print_outcome(const veloran::CommandResult& outcome) {
  if (outcome.is_error()) {
    std::cerr << outcome.error_text() << '\n';
    return 1;
  }
  if (outcome.is_bytes()) return write_all(STDOUT_FILENO, outcome.bytes_value()) ? 0 : 1;
  std::cout << outcome.json_value().dump() << '\n';
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: veloran-cmd <command> ['<json arguments>']\n";
    return 2;
  }
  veloran::Json arguments = veloran::Json::object();
  if (argc == 3) {
    arguments = veloran::Json::parse(argv[2], nullptr, false);
    if (arguments.is_discarded() || !arguments.is_object()) {
      std::cerr << "The arguments must be one JSON object.\n";
      return 2;
    }
  }

  veloran::Dispatcher dispatcher;
  // Dialogs go through the desktop portal only: this program has no windows of its own.
  veloran::PortalFileDialogs dialogs(nullptr);
  veloran::register_all_commands(dispatcher, veloran::CommandServices{&dialogs});

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int status = 1;
  bool answered = false;
  dispatcher.dispatch(veloran::CommandArgs(argv[1], std::move(arguments)),
                      [&](veloran::CommandResult outcome) {
                        status = print_outcome(outcome);
                        answered = true;
                        g_main_loop_quit(loop);
                      });
  if (!answered) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return status;
}
