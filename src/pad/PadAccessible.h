#pragma once

// The pad as assistive technology sees it: the page's date as one named text, the three hot
// zones as buttons named with the page's words, told their keys and pressed through their action,
// then the memo and the hour fields, which the pad names itself. Installed once at start, before
// any pad exists; each pad's accessible object follows the pad's pageChanged().
void installPadAccessible();
