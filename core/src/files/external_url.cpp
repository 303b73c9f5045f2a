// Address check and process start for web links. posix_spawnp reports a failed start as an
// error number, which is what the interface shows.
#include "files/external_url.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "veloran/system_error.hpp"

extern char** environ;

namespace veloran {
namespace {

// The prefix test keeps other schemes (mail, files, scripts) away from the opener; refusing
// double quotes keeps the address one token for openers that rebuild a command line.
bool is_allowed_url(const std::string& url) {
  return (url.starts_with("http://") || url.starts_with("https://")) &&
         url.find('"') == std::string::npos;
}

}  // namespace

Result<Done> open_external_url(const std::string& url) { return open_url_with("xdg-open", url); }

Result<Done> open_url_with(const std::string& opener, const std::string& url) {
  if (!is_allowed_url(url)) return Error{"URL externe non autorisee."};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener's chatter must not mix with a command-line caller's standard output.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = opener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int spawn_error = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return Error{system_error_text(spawn_error)};

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Error{last_system_error_text()};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Error{"Unable to open the external URL."};
  }
  return Done{};
}

}  // namespace veloran
