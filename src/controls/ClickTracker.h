#pragma once

class QMouseEvent;
class QRect;

// What makes a click on the decorative controls: a left press, then a left release over the
// control. The release of a double click completes no click, so one double click reports a click
// and a double click, not two clicks.
class ClickTracker {
public:
    void press(const QMouseEvent& event);
    // True when this release completes a click inside area.
    bool release(const QMouseEvent& event, const QRect& area);
    // True for a left double click.
    bool doubleClick(const QMouseEvent& event);

private:
    bool m_pressed = false;
};
