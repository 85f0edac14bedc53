#pragma once

#include <QString>

// The calendar folder chosen for a notes folder, kept in "tavel99.ini": one key per notes
// folder, so that a pad opened on another folder keeps its own choice, or none.
namespace shell {

// The folder chosen for notesFolder; empty when none is.
QString calendarFolderFor(const QString& notesFolder);
// Records folder (absolute) for notesFolder; an empty folder forgets the choice. Throws
// platform::Error when the settings cannot be written.
void setCalendarFolderFor(const QString& notesFolder, const QString& folder);
// Why folder cannot hold the calendar's items; empty when it can.
QString calendarFolderRefusal(const QString& folder);

} // namespace shell
