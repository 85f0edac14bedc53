#pragma once

#include <QLoggingCategory>

// The program's one logging category, "tavel": failures the user is not told about (a note
// the purge could not delete, a sound that could not be played) still leave a trace.
namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcTavel)
// "tavel.timing": the moments the benchmarks time (the page sound's request, say); silent unless
// QT_LOGGING_RULES="tavel.timing.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTiming)

} // namespace platform
