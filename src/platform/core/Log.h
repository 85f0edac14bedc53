#pragma once

#include <QLoggingCategory>

// The program's one logging category, "tavel": failures the user is not told about (a note
// the purge could not delete, a sound that could not be played) still leave a trace.
namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcTavel)

} // namespace platform
