#pragma once

#include "daynotes/DayDocument.h"

// A typing pause that ends only when the test says so: the keys' timing never matters, and
// "nothing was saved" needs no wait.
class ManualPause final : public daynotes::PauseTimer {
public:
    void start() override
    {
        m_active = true;
        ++starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // Ends a running pause as the clock would; false when none runs.
    bool end()
    {
        if (!m_active)
            return false;
        m_active = false;
        ++ends;
        if (ended)
            ended();
        return true;
    }
    int starts = 0;
    int ends = 0;

private:
    bool m_active = false;
};
