// Which D-Bus identity the windowed application takes, and whether a second launch hands its
// files to the running one. Under WebDriver every launch is its own instance unless the test
// names an identity of its own, so parallel sessions never reach each other.
#pragma once

#include <string>

#include "veloran/result.hpp"

namespace veloran {

struct ApplicationIdentity {
  std::string id;
  bool unique = true;
};

// `override_id` is VELORAN_APPLICATION_ID (null when unset): a valid application identifier
// replaces the usual one and keeps the instance unique, an invalid one is an error.
Result<ApplicationIdentity> choose_application_identity(const char* default_id, bool automation,
                                                        const char* override_id);

}  // namespace veloran
