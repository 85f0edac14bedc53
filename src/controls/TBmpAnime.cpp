#include "controls/TBmpAnime.h"

#include "controls/FrameList.h"
#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "platform/core/Clock.h"
#include "platform/core/StoredForm.h"
#include "platform/gui/Cursors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

bool imageCtrlRegistered = false;

void registerFrameClass()
{
    if (imageCtrlRegistered)
        return;
    platform::registerStoredClass("TImageCtrl", [](QObject* owner) { return new TImageCtrl(owner); });
    imageCtrlRegistered = true;
}

} // namespace

TBmpAnime::TBmpAnime(QWidget* parent)
    : QWidget(parent)
    , m_frames(std::make_unique<FrameList>(this))
    , m_view(std::make_unique<TImageListAccess>(*m_frames))
{
    // Ticks owed so far are counted over the list as it was; afterwards the shown frame is
    // fitted and the timer follows.
    connect(m_frames.get(), &FrameList::aboutToChange, this, &TBmpAnime::catchUp);
    connect(m_frames.get(), &FrameList::changed, this, &TBmpAnime::framesChanged);
    resize(150, 150);
    // The erase step paints nothing: what lies outside the frame keeps its pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TBmpAnime::tick);
    restartTimer();
    registerFrameClass();
}

TBmpAnime::~TBmpAnime()
{
    m_view.reset();
    m_frames.reset();
}

const QList<TImageCtrl*>& TBmpAnime::frames() const
{
    return m_frames->frames();
}

bool TBmpAnime::Active()
{
    catchUp(); // the next tick keeps its time
    showFrame(0);
    return m_active;
}

void TBmpAnime::setActive(bool active)
{
    m_active = active;
    showFrame(0);
    restartTimer();
}

void TBmpAnime::setAnimationSpeed(int milliseconds)
{
    catchUp();
    m_speed = milliseconds;
    restartTimer();
}

// Writing Active or AnimationSpeed starts a fresh interval, as restarting a timer does.
void TBmpAnime::restartTimer()
{
    m_phaseStart = platform::steadyMilliseconds();
    m_timer->stop();
    updateTimer(isVisible());
}

// A stopped timer and one of interval 0 both deliver no ticks (a 0 ms QTimer would spin). A
// hidden control needs no ticks either, except to keep its size with AutoSize when its frames
// differ in size.
void TBmpAnime::updateTimer(bool visible)
{
    if (!runs() || (!visible && !ticksWhileHidden())) {
        m_timer->stop();
        return;
    }
    if (m_timer->isActive())
        return;
    // The first tick comes when the running phase says, then every interval.
    const qint64 gone = platform::steadyMilliseconds() - m_phaseStart;
    m_timer->start(int(std::clamp<qint64>(m_speed - gone, 0, m_speed)));
}

void TBmpAnime::tick()
{
    m_phaseStart = platform::steadyMilliseconds();
    if (m_timer->interval() != m_speed)
        m_timer->setInterval(m_speed);
    step();
}

bool TBmpAnime::ticksWhileHidden() const
{
    const QList<TImageCtrl*>& all = frames();
    if (!m_autoSize || all.isEmpty())
        return false;
    const QSize first = all.first()->Bmp().size();
    return std::any_of(
        all.cbegin(), all.cend(), [&first](const TImageCtrl* f) { return f->Bmp().size() != first; });
}

// The ticks a stopped timer would have delivered since the phase started.
qint64 TBmpAnime::ticksOwed() const
{
    if (m_timer->isActive() || !runs())
        return 0;
    return qMax<qint64>(0, platform::steadyMilliseconds() - m_phaseStart) / m_speed;
}

// Where that many steps lead from the index: frames deleted behind it wrap to 0 first.
int TBmpAnime::indexAfter(qint64 ticks) const
{
    const qint64 count = m_frames->count();
    if (ticks == 0)
        return m_index;
    if (count == 0)
        return 0;
    if (m_index >= count)
        return int((ticks - 1) % count);
    return int((m_index + ticks) % count);
}

void TBmpAnime::catchUp()
{
    const qint64 owed = ticksOwed();
    if (owed == 0)
        return;
    m_phaseStart += owed * m_speed;
    showFrame(indexAfter(owed));
}

void TBmpAnime::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    catchUp();
    updateTimer(true);
}

void TBmpAnime::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimized window stays visible: its timer goes on.
    if (!isVisible())
        updateTimer(false);
}

// AutoSize, Stretch and the frame list repaint at once even when nothing changed: writing them
// is how a caller refreshes the picture. Center alone leaves an unchanged value alone.
void TBmpAnime::setAutoSize(bool autoSize)
{
    catchUp();
    m_autoSize = autoSize;
    framesChanged();
    repaint();
}

void TBmpAnime::setCenter(bool center)
{
    if (center == m_center)
        return;
    m_center = center;
    repaint();
}

void TBmpAnime::setStretch(bool stretch)
{
    m_stretch = stretch;
    repaint();
}

void TBmpAnime::setImageList(const QStringList& captions)
{
    m_view->Assign(captions);
    repaint();
}

QStringList TBmpAnime::imageListCaptions() const
{
    return m_view->toStringList();
}

void TBmpAnime::setCursorNumber(int number)
{
    m_cursorNumber = number;
    if (number == platform::crDefault)
        unsetCursor();
    else
        setCursor(platform::cursorFor(number));
}

void TBmpAnime::step()
{
    catchUp();
    advance();
    update();
}

void TBmpAnime::advance()
{
    showFrame(m_index < m_frames->count() - 1 ? m_index + 1 : 0);
}

void TBmpAnime::showFrame(int index)
{
    m_index = index;
    fitToFrame();
}

void TBmpAnime::framesChanged()
{
    fitToFrame();
    updateTimer(isVisible());
}

// Frames deleted behind the index leave nothing shown, so nothing to fit until the index wraps.
void TBmpAnime::fitToFrame()
{
    if (!m_autoSize || m_index >= m_frames->count())
        return;
    resize(m_frames->at(m_index)->Bmp().size());
}

QRect TBmpAnime::destinationFor(const QSize& bitmap) const
{
    if (m_stretch)
        return rect();
    if (m_center) // C++ division truncates toward zero: a 50-wide frame in 39 pixels starts at -5
        return QRect(QPoint((width() - bitmap.width()) / 2, (height() - bitmap.height()) / 2), bitmap);
    return QRect(QPoint(0, 0), bitmap);
}

void TBmpAnime::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frames->count() == 0) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, width() - 1, height() - 1);
        return;
    }
    // Frames deleted behind the index: nothing to show until the next tick wraps to 0.
    const int index = currentFrameIndex();
    if (index >= m_frames->count())
        return;
    const QImage bmp = m_frames->at(index)->Bmp();
    if (bmp.isNull())
        return;
    painter.drawImage(destinationFor(bmp.size()), bmp);
}

void TBmpAnime::mousePressEvent(QMouseEvent* event)
{
    m_clicks.press(*event);
}

void TBmpAnime::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_clicks.release(*event, rect()) && OnClick)
        OnClick(this);
}

void TBmpAnime::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_clicks.doubleClick(*event) && OnDblClick)
        OnDblClick(this);
}
