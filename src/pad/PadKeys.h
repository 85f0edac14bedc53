#pragma once

#include <QKeySequence>
#include <QList>

// What the hot zones do, and one more, from the keyboard. None of these keys is one the memo or
// the hour fields use for editing: arrows, Ctrl+arrows, Home/End, PgUp/PgDn and Ctrl+Home/End
// all stay theirs.
enum class PadAction { PriorDay, NextDay, GoToDate, Today };

inline QList<QKeySequence> padKeys(PadAction action)
{
    switch (action) {
    case PadAction::PriorDay:
        return {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    case PadAction::NextDay:
        return {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    case PadAction::GoToDate:
        return {QKeySequence(Qt::CTRL | Qt::Key_G)};
    case PadAction::Today:
        return {QKeySequence(Qt::ALT | Qt::Key_Home)};
    }
    return {};
}

// The key a tooltip or a screen reader names: the first one.
inline QString padKeyText(PadAction action)
{
    return padKeys(action).constFirst().toString(QKeySequence::NativeText);
}
