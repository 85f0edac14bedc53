/*
 * Turns list-style caption edits into work on the frame list. Reads go straight to the frames, and
 * structural edits go through FrameList. Each indexed call checks its index first, so a bad index
 * throws before anything changes.
 */
#include "controls/TImageListAccess.h"

#include "controls/FrameList.h"
#include "controls/TImageCtrl.h"
#include "platform/core/Errors.h"
#include "platform/core/TextLines.h"

TImageListAccess::TImageListAccess(FrameList& frames)
    : m_frames(frames)
{
}

void TImageListAccess::checkIndex(int i) const
{
    if (i < 0 || i >= m_frames.count())
        throw platform::listIndexError(i);
}

int TImageListAccess::Count() const
{
    return m_frames.count();
}

QString TImageListAccess::Strings(int i) const
{
    checkIndex(i);
    return m_frames.at(i)->Caption();
}

void TImageListAccess::setStrings(int i, const QString& caption)
{
    checkIndex(i);
    m_frames.at(i)->setCaption(caption);
}

TImageCtrl* TImageListAccess::Objects(int i) const
{
    checkIndex(i);
    return m_frames.at(i);
}

void TImageListAccess::setObjects(int i, TImageCtrl*)
{
    checkIndex(i);
}

void TImageListAccess::Insert(int i, const QString& caption)
{
    // One past the end is allowed here, so with 3 frames index 3 appends while 4 throws.
    if (i < 0 || i > m_frames.count())
        throw platform::listIndexError(i);
    m_frames.insertNew(i, caption);
}

int TImageListAccess::Add(const QString& caption)
{
    const int index = Count();
    Insert(index, caption);
    return index;
}

void TImageListAccess::Delete(int i)
{
    checkIndex(i);
    m_frames.removeAt(i);
}

void TImageListAccess::Clear()
{
    m_frames.clear();
}

void TImageListAccess::Move(int i, int j)
{
    checkIndex(i);
    checkIndex(j);
    // Both indices are checked before the same-index return, so Move(5, 5) on 3 frames still
    // throws.
    if (i == j)
        return;
    m_frames.swap(i, j);
}

void TImageListAccess::Exchange(int i, int j)
{
    checkIndex(i);
    checkIndex(j);
    TImageCtrl* first = m_frames.at(i);
    TImageCtrl* second = m_frames.at(j);
    // The first caption is copied out before it is overwritten, or the second frame would get its
    // own caption back.
    const QString caption = first->Caption();
    first->setCaption(second->Caption());
    second->setCaption(caption);
}

int TImageListAccess::IndexOf(const QString& caption) const
{
    for (int i = 0; i < m_frames.count(); ++i) {
        // Case is ignored, so "Walk" finds a frame captioned "WALK"; the first match wins.
        if (m_frames.at(i)->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TImageListAccess::Assign(const QStringList& captions)
{
    // Everything is cleared first, so each input caption, duplicates included, gets a fresh empty
    // frame.
    Clear();
    for (const QString& caption : captions)
        Add(caption);
}

QStringList TImageListAccess::toStringList() const
{
    QStringList captions;
    captions.reserve(m_frames.count());
    for (const TImageCtrl* frame : m_frames.frames())
        captions.append(frame->Caption());
    return captions;
}

QString TImageListAccess::Text() const
{
    QString text;
    for (const TImageCtrl* frame : m_frames.frames())
        text += frame->Caption() + QStringLiteral("\r\n");
    return text;
}

void TImageListAccess::setText(const QString& text)
{
    // The text goes over as UTF-8 bytes, and each split line becomes one new frame.
    Assign(platform::splitTextLines(text.toUtf8()));
}
