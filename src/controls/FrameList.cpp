/*
 * Owns the frame pointers held in m_frames. Every edit emits aboutToChange, changes the list, then
 * emits changed, and adopt parents each new frame and connects its bitmap signal.
 */
#include "controls/FrameList.h"

#include "controls/TImageCtrl.h"

FrameList::FrameList(QObject* frameParent)
    : m_frameParent(frameParent)
{
}

FrameList::~FrameList()
{
    // The list is emptied first, and each frame is cut off from this list before it is deleted, so
    // destroying the list emits nothing.
    const QList<TImageCtrl*> frames = std::exchange(m_frames, {});
    for (TImageCtrl* frame : frames) {
        frame->disconnect(this);
        delete frame;
    }
}

void FrameList::adopt(TImageCtrl* frame)
{
    frame->setParent(m_frameParent);
    // Any frame's new bitmap may be the shown one's.
    connect(frame, &TImageCtrl::bmpChanged, this, &FrameList::changed);
}

void FrameList::insertNew(int i, const QString& caption)
{
    emit aboutToChange();
    auto* frame = new TImageCtrl;
    frame->setCaption(caption);
    adopt(frame);
    m_frames.insert(i, frame);
    emit changed();
}

void FrameList::removeAt(int i)
{
    emit aboutToChange();
    // The frame leaves the list before it is deleted.
    delete m_frames.takeAt(i);
    emit changed();
}

void FrameList::clear()
{
    emit aboutToChange();
    // In index order, then the list is emptied.
    for (TImageCtrl* frame : std::as_const(m_frames))
        delete frame;
    m_frames.clear();
    emit changed();
}

void FrameList::swap(int i, int j)
{
    emit aboutToChange();
    m_frames.swapItemsAt(i, j);
    emit changed();
}

void FrameList::append(std::vector<std::unique_ptr<TImageCtrl>> frames)
{
    emit aboutToChange();
    for (auto& frame : frames) {
        adopt(frame.get());
        // Ownership leaves the unique_ptr only after the frame is adopted.
        m_frames.append(frame.release());
    }
    emit changed();
}
