#include "platform/core/Log.h"

namespace platform {

Q_LOGGING_CATEGORY(lcTavel, "tavel")

} // namespace platform
