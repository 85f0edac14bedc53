#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FrameList;
class TImageCtrl;

// The frames of a TBmpAnime seen as a list of captions, for tools that edit frames by name.
// A view: it owns neither the list nor the frames, and edits them only through the list, which
// tells the animation. An index outside the list fails with platform::ListIndexError and changes
// nothing. No operation repaints the control.
class TImageListAccess {
public:
    explicit TImageListAccess(FrameList& frames);

    int Count() const;
    QString Strings(int i) const;
    void setStrings(int i, const QString& caption);
    TImageCtrl* Objects(int i) const;
    void setObjects(int i, TImageCtrl* frame); // the frames are fixed: no effect

    void Insert(int i, const QString& caption);
    int Add(const QString& caption);
    void Delete(int i);
    void Clear();
    void Move(int i, int j); // swaps frames i and j
    void Exchange(int i, int j); // swaps the captions only; the bitmaps stay in place
    int IndexOf(const QString& caption) const;

    void Assign(const QStringList& captions);
    QStringList toStringList() const;
    QString Text() const; // each caption followed by CR LF
    void setText(const QString& text);

private:
    void checkIndex(int i) const;

    FrameList& m_frames;
};
