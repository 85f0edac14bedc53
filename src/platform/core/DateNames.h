#pragma once

#include <QString>

// The four process-wide name lists used when a date is written with names and by month grids.
// Days are numbered 1 = Sunday ... 7 = Saturday, months 1 ... 12. They start from the system
// locale; whoever installs other names keeps them until the next install.
namespace platform {

enum class NameList { ShortDay, LongDay, ShortMonth, LongMonth };

QString dateName(NameList list, int index);
void setDateName(NameList list, int index, const QString& name);

} // namespace platform
