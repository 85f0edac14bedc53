#pragma once

// The menu launcher's choice of a notes folder (one inside a synced folder, say): a window asks
// for it and the answer goes to standard output, where the launcher keeps it for later starts.
namespace shell {

// Whether the arguments are "--choose-notes-folder [FOLDER]", FOLDER being where the window opens.
bool wantsNotesFolderChoice(int argc, char* argv[]);

// From main, before any application object. Exit status 0 with the chosen folder's path and a
// line feed on standard output, 1 when the user cancels, 2 for arguments it does not take.
int chooseNotesFolder(int argc, char* argv[]);

} // namespace shell
