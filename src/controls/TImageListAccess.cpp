#include "controls/TImageListAccess.h"

#include "controls/TBmpAnime.h"
#include "controls/TImageCtrl.h"
#include "platform/core/Errors.h"
#include "platform/core/TextLines.h"

TImageListAccess::TImageListAccess(QList<TImageCtrl*>& frames, TBmpAnime& owner)
    : m_frames(frames)
    , m_owner(owner)
{
}

void TImageListAccess::checkIndex(int i) const
{
    if (i < 0 || i >= m_frames.size())
        throw platform::listIndexError(i);
}

int TImageListAccess::Count() const
{
    return static_cast<int>(m_frames.size());
}

QString TImageListAccess::Strings(int i) const
{
    checkIndex(i);
    return m_frames[i]->Caption();
}

void TImageListAccess::setStrings(int i, const QString& caption)
{
    checkIndex(i);
    m_frames[i]->setCaption(caption);
}

TImageCtrl* TImageListAccess::Objects(int i) const
{
    checkIndex(i);
    return m_frames[i];
}

void TImageListAccess::setObjects(int i, TImageCtrl*)
{
    checkIndex(i);
}

void TImageListAccess::Insert(int i, const QString& caption)
{
    if (i < 0 || i > m_frames.size())
        throw platform::listIndexError(i);
    m_owner.catchUp(); // ticks owed so far counted over the old list
    m_frames.insert(i, m_owner.newFrame(caption));
    m_owner.framesChanged();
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
    m_owner.catchUp();
    delete m_frames.takeAt(i);
    m_owner.framesChanged();
}

void TImageListAccess::Clear()
{
    m_owner.catchUp();
    for (TImageCtrl* frame : std::as_const(m_frames))
        delete frame;
    m_frames.clear();
    m_owner.framesChanged();
}

void TImageListAccess::Move(int i, int j)
{
    checkIndex(i);
    checkIndex(j);
    if (i == j)
        return;
    m_frames.swapItemsAt(i, j);
    m_owner.framesChanged();
}

void TImageListAccess::Exchange(int i, int j)
{
    checkIndex(i);
    checkIndex(j);
    const QString caption = m_frames[i]->Caption();
    m_frames[i]->setCaption(m_frames[j]->Caption());
    m_frames[j]->setCaption(caption);
}

int TImageListAccess::IndexOf(const QString& caption) const
{
    for (int i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i]->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TImageListAccess::Assign(const QStringList& captions)
{
    Clear();
    for (const QString& caption : captions)
        Add(caption);
}

QStringList TImageListAccess::toStringList() const
{
    QStringList captions;
    captions.reserve(m_frames.size());
    for (const TImageCtrl* frame : m_frames)
        captions.append(frame->Caption());
    return captions;
}

QString TImageListAccess::Text() const
{
    QString text;
    for (const TImageCtrl* frame : m_frames)
        text += frame->Caption() + QStringLiteral("\r\n");
    return text;
}

void TImageListAccess::setText(const QString& text)
{
    Assign(platform::splitTextLines(text.toUtf8()));
}
