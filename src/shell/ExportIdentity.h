#pragma once

#include "daynotes/DayExport.h"

// How the program signs what it exports, the same from the menu and from the command line: the
// UIDs must agree for a second import to update the first.
namespace shell {

inline const QString kProgramVersion = QStringLiteral(TAVEL_VERSION);

inline daynotes::CalendarIdentity calendarIdentity()
{
    return {QStringLiteral("-//Tavel 99//Tavel 99 %1//FR").arg(kProgramVersion), QStringLiteral("tavel99")};
}

} // namespace shell
