#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TImageCtrl;

// The frames of an animation, in playing order: the one owner of the list and of the frames in
// it. Every frame is parented to the animation (frameParent) so that it is one of its children,
// and is destroyed when it leaves the list or the list goes. Every edit of the list is announced
// before (aboutToChange) and after (changed); a new bitmap of any frame is announced after.
// Indexes are checked by the callers (TImageListAccess), not here.
class FrameList : public QObject {
    Q_OBJECT

public:
    explicit FrameList(QObject* frameParent);
    ~FrameList() override; // destroys the frames, silently

    int count() const { return int(m_frames.size()); }
    TImageCtrl* at(int i) const { return m_frames.at(i); }
    const QList<TImageCtrl*>& frames() const { return m_frames; }

    // A new frame with that caption and an empty bitmap at position i (0 ... count()).
    void insertNew(int i, const QString& caption);
    void removeAt(int i);
    void clear();
    void swap(int i, int j);
    // Takes the frames over, after the ones there.
    void append(std::vector<std::unique_ptr<TImageCtrl>> frames);

signals:
    void aboutToChange();
    void changed();

private:
    void adopt(TImageCtrl* frame);

    QObject* m_frameParent;
    QList<TImageCtrl*> m_frames;
};
