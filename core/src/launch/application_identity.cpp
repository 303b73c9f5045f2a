/*
 * Chooses the application identity: a valid override id is used and stays unique, an invalid one
 * is an error, and otherwise the default id is unique only outside automation.
 */
#include "launch/application_identity.hpp"

#include <gio/gio.h>

namespace veloran {

Result<ApplicationIdentity> choose_application_identity(const char* default_id, bool automation,
                                                        const char* override_id) {
  if (override_id != nullptr) {
    if (g_application_id_is_valid(override_id) == FALSE) {
      return Error{"VELORAN_APPLICATION_ID is not a valid application identifier."};
    }
    return ApplicationIdentity{override_id, true};
  }
  return ApplicationIdentity{default_id, !automation};
}

}  // namespace veloran
