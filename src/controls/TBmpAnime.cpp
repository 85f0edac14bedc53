#include "controls/TBmpAnime.h"

#include "controls/TImageCtrl.h"
#include "controls/TImageListAccess.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/StoredForm.h"
#include "platform/gui/Cursors.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

using platform::StoredValue;
using platform::StreamReadError;

namespace {

bool imageCtrlRegistered = false;

void registerFrameClass()
{
    if (imageCtrlRegistered)
        return;
    platform::registerStoredClass("TImageCtrl", [](QObject* owner) { return new TImageCtrl(owner); });
    imageCtrlRegistered = true;
}

[[noreturn]] void invalidValue(const QByteArray& property)
{
    throw platform::propertyValueError(QString::fromLatin1(property));
}

int intValue(const platform::StoredProperty& p)
{
    if (!p.value.isInteger() || p.value.integer < std::numeric_limits<int>::min()
        || p.value.integer > std::numeric_limits<int>::max())
        invalidValue(p.name);
    return static_cast<int>(p.value.integer);
}

bool boolValue(const platform::StoredProperty& p)
{
    if (!p.value.isBoolean())
        invalidValue(p.name);
    return p.value.type == platform::StoredValueType::True;
}

} // namespace

TBmpAnime::TBmpAnime(QWidget* parent)
    : QWidget(parent)
    , m_view(std::make_unique<TImageListAccess>(m_frames, *this))
{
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
    const QList<TImageCtrl*> frames = std::exchange(m_frames, {});
    qDeleteAll(frames);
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
    if (!m_autoSize || m_frames.isEmpty())
        return false;
    const QSize first = m_frames.first()->Bmp().size();
    return std::any_of(m_frames.cbegin(), m_frames.cend(),
        [&first](const TImageCtrl* f) { return f->Bmp().size() != first; });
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
    const qint64 count = m_frames.size();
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
    showFrame(m_index < m_frames.size() - 1 ? m_index + 1 : 0);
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
    if (!m_autoSize || m_index >= m_frames.size())
        return;
    resize(m_frames[m_index]->Bmp().size());
}

TImageCtrl* TBmpAnime::newFrame(const QString& caption)
{
    auto* frame = new TImageCtrl;
    frame->setCaption(caption);
    adoptFrame(frame);
    return frame;
}

void TBmpAnime::adoptFrame(TImageCtrl* frame)
{
    frame->setParent(this);
    // Any frame's new bitmap may be the shown one's.
    connect(frame, &TImageCtrl::bmpChanged, this, &TBmpAnime::framesChanged);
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
    if (m_frames.isEmpty()) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, width() - 1, height() - 1);
        return;
    }
    // Frames deleted behind the index: nothing to show until the next tick wraps to 0.
    const int index = currentFrameIndex();
    if (index >= m_frames.size())
        return;
    const QImage bmp = m_frames[index]->Bmp();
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

// -- stored form --

void TBmpAnime::writeState(platform::StoredFormWriter& writer)
{
    writer.beginObject("TBmpAnime", objectName().toLatin1());
    writer.writeProperty("Left", StoredValue::fromInteger(x()));
    writer.writeProperty("Top", StoredValue::fromInteger(y()));
    writer.writeProperty("Width", StoredValue::fromInteger(width()));
    writer.writeProperty("Height", StoredValue::fromInteger(height()));
    if (m_cursorNumber != 0)
        writer.writeProperty("Cursor", StoredValue::fromInteger(m_cursorNumber));
    writer.writeProperty("Active", StoredValue::fromBool(Active()));
    writer.writeProperty("AnimationSpeed", StoredValue::fromInteger(AnimationSpeed()));
    writer.writeProperty("AutoSize", StoredValue::fromBool(AutoSize()));
    writer.writeProperty("Center", StoredValue::fromBool(Center()));
    writer.writeProperty("Stretch", StoredValue::fromBool(Stretch()));
    writer.endList();
    writeChildren(writer);
    writer.endList();
}

void TBmpAnime::writeChildren(platform::StoredFormWriter& writer) const
{
    for (const TImageCtrl* frame : m_frames)
        frame->writeState(writer);
}

void TBmpAnime::readState(const platform::StoredObject& entry)
{
    std::vector<std::function<void()>> writes;
    for (const platform::StoredProperty& p : entry.properties) {
        if (p.name == "Left") {
            writes.push_back([this, v = intValue(p)] { move(v, y()); });
        } else if (p.name == "Top") {
            writes.push_back([this, v = intValue(p)] { move(x(), v); });
        } else if (p.name == "Width") {
            writes.push_back([this, v = intValue(p)] { resize(v, height()); });
        } else if (p.name == "Height") {
            writes.push_back([this, v = intValue(p)] { resize(width(), v); });
        } else if (p.name == "Cursor") {
            writes.push_back([this, v = intValue(p)] { setCursorNumber(v); });
        } else if (p.name == "Active") {
            writes.push_back([this, v = boolValue(p)] { setActive(v); });
        } else if (p.name == "AnimationSpeed") {
            writes.push_back([this, v = intValue(p)] { setAnimationSpeed(v); });
        } else if (p.name == "AutoSize") {
            writes.push_back([this, v = boolValue(p)] { setAutoSize(v); });
        } else if (p.name == "Center") {
            writes.push_back([this, v = boolValue(p)] { setCenter(v); });
        } else if (p.name == "Stretch") {
            writes.push_back([this, v = boolValue(p)] { setStretch(v); });
        } else {
            throw platform::unknownPropertyError(QString::fromLatin1(p.name));
        }
    }

    std::vector<std::unique_ptr<TImageCtrl>> loaded;
    for (const platform::StoredObject& child : entry.children) {
        std::unique_ptr<QObject> object(platform::createStoredObject(child.className, nullptr));
        auto* frame = qobject_cast<TImageCtrl*>(object.get());
        if (!frame)
            throw StreamReadError(QStringLiteral("Un enfant de classe %1 n'est pas une image")
                                      .arg(QString::fromLatin1(child.className)));
        object.release();
        loaded.emplace_back(frame);
        frame->readState(child);
    }

    // Everything read: the old frames go, then the stored values apply in stored order.
    m_view->Clear();
    for (const auto& write : writes)
        write();
    for (auto& frame : loaded) {
        adoptFrame(frame.get());
        m_frames.append(frame.release());
    }
    showFrame(0);
    framesChanged();
}

QByteArray TBmpAnime::saveToStoredForm()
{
    platform::StoredFormWriter writer;
    writer.writeSignature();
    writeState(writer);
    return writer.data();
}

void TBmpAnime::loadFromStoredForm(const QByteArray& form)
{
    const platform::StoredObject root = platform::readStoredForm(form);
    if (root.className != "TBmpAnime")
        throw StreamReadError(
            QStringLiteral("Classe %1 inattendue").arg(QString::fromLatin1(root.className)));
    readState(root);
    if (!root.name.isEmpty())
        setObjectName(QString::fromLatin1(root.name));
}

void TBmpAnime::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::fileOpenError(path);
    loadFromStoredForm(file.readAll());
}
