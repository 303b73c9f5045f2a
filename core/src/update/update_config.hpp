// The update checker's configuration, fixed at build time: where the release document lives,
// the key that verifies update packages, and the Windows installer mode. The key and the mode
// belong to the download and install operations, which this program does not perform.
#pragma once

#include <string>
#include <string_view>

#include "veloran/result.hpp"

namespace veloran {

// Base64 of the two-line minisign key text: a comment naming the key id, then the key itself
// ("Ed", the 8-byte key id and the 32-byte Ed25519 public key, in Base64).
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMDcyNTE5ODE1RjcwQkJGQgpSV1Q3dTNCZmdSa2"
    "xCNEhJd0dsaitsOWZ1WXpkUVE0SitTd29pMUhtS3puVldpU3VTbnEyM0VWNAo=";

inline constexpr std::string_view kWindowsInstallMode = "passive";

// The release document's address: the build's endpoint, unless the environment variable
// VELORAN_UPDATE_ENDPOINT names another (tests point it at a loopback server).
std::string update_endpoint();

// Accepts only absolute https:// addresses with a host; the answer is the error text otherwise.
Result<std::string> checked_update_endpoint(std::string_view address);

}  // namespace veloran
