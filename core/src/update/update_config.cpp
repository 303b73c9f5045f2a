// The update endpoint: the build's address or the environment's, and the HTTPS-only rule.
#include "update/update_config.hpp"

#include <glib.h>

#include "files/path_text.hpp"

namespace veloran {

// An unset variable and an empty one both fall back to the build's VELORAN_UPDATE_ENDPOINT, so
// exporting the variable as an empty string cannot blank the address.
std::string update_endpoint() {
  const gchar* configured = g_getenv("VELORAN_UPDATE_ENDPOINT");
  return configured != nullptr && *configured != '\0' ? configured : VELORAN_UPDATE_ENDPOINT;
}

Result<std::string> checked_update_endpoint(std::string_view address) {
  const std::string text(address);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr)
    return Error{"The update address \"" + name_for_message(text) + "\" is not valid."};
  const bool https = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0;
  const gchar* host = g_uri_get_host(uri);
  const bool has_host = host != nullptr && *host != '\0';
  g_uri_unref(uri);
  if (!has_host)
    return Error{"The update address \"" + name_for_message(text) + "\" is not valid."};
  if (!https)
    return Error{"The update address \"" + name_for_message(text) + "\" does not use HTTPS."};
  return text;
}

}  // namespace veloran
