#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Settles the leftovers of interrupted saves in directory (regular files only), by their text and
// never by their time (another machine's clock wrote it): one that holds nothing new (empty, or
// each of its lines already in its file, as often as there) is deleted; any other is kept beside
// its file as "<file>.recovered" (numbered when taken), never over anything. Failures are logged.
// Returns how many were deleted.
int settleSaveLeftovers(const QString& directory);
// The same for names already listed (any names: only leftovers among them are looked at).
int settleSaveLeftovers(const QString& directory, const QStringList& names);

} // namespace platform
