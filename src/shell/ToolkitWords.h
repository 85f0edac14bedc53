#pragma once

#include "dates/Language.h"

// Qt's own words (file and folder windows, standard buttons, the editors' context menu, key
// names) in the page's language, from the system's Qt translations. Our menus and the About
// window carry their own French texts and stay as they are.
namespace shell {

// The two-letter code of a language's files: "de" for laGerman; laDefault is the system's.
QString languageCode(TLanguage language);

// Loads qtbase_<code>.qm from Qt's translations folder into the application, in place of the
// one loaded before. English needs none. Whether Qt speaks the language now; without the
// translations installed it stays English, with a line in the log.
bool installToolkitWords(TLanguage language);

} // namespace shell
