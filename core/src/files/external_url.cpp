// Address check and process start for web links. posix_spawnp reports a failed start as an
// error number, which is what the interface shows.
#include "files/external_url.hpp"

#include <fcntl.h>
#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "veloran/system_error.hpp"

extern char** environ;

namespace veloran {
namespace {

// Only web addresses reach the opener: GLib's parser must accept the text as an http or https
// address with a host, and no white space, control character or double quote may appear, so
// the address stays one token for openers that rebuild a command line ("http://x --help").
bool is_allowed_url(const std::string& url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '"') return false;
  }
  // Lower-case schemes only, as the interface writes them (the parser lower-cases schemes).
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool allowed = (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0) &&
                       host != nullptr && *host != '\0';
  g_uri_unref(parsed);
  return allowed;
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
