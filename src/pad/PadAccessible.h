#pragma once

class TCalendarPad;

// The pad as assistive technology sees it: the page's date as one named text, the three hot
// zones as buttons named with the page's words and pressed through their action, then the memo
// and the hour fields, which the pad names itself.
void installPadAccessible();

// The page's date or words changed: readers that keep names learn the new ones.
void notifyPageChanged(TCalendarPad* pad);
