#include "platform/session.h"

namespace platform {

Session& session() {
  static Session the_session;
  return the_session;
}

}  // namespace platform
