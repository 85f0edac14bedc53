/*
 * Defines both logging categories; the timing one drops debug messages by default.
 */
#include "platform/core/Log.h"

namespace platform {

Q_LOGGING_CATEGORY(lcTavel, "tavel")
Q_LOGGING_CATEGORY(lcTiming, "tavel.timing", QtInfoMsg)

} // namespace platform
