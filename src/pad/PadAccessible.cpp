#include "pad/PadAccessible.h"

#include "pad/PadKeys.h"
#include "pad/PadZones.h"
#include "pad/TCalendarPad.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// The parts drawn on the page, in the order they come before the editors.
enum class Part { Date, Prior, Next, Go };
constexpr std::array kParts {Part::Date, Part::Prior, Part::Next, Part::Go};
constexpr int kPartCount = static_cast<int>(kParts.size());

ZoneRect zoneOf(Part part)
{
    switch (part) {
    case Part::Prior:
        return kPriorCorner;
    case Part::Next:
        return kNextCorner;
    case Part::Go:
        return kDateZone;
    case Part::Date:
        break;
    }
    // The year, the month and the date box across the top of the left page.
    return {12, 13, 185, 79};
}

PadAction actionOf(Part part)
{
    return part == Part::Prior ? PadAction::PriorDay
        : part == Part::Next   ? PadAction::NextDay
                               : PadAction::GoToDate;
}

class PadPart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PadPart(TCalendarPad* pad, Part part)
        : m_pad(pad)
        , m_part(part)
    {
    }

    bool isValid() const override { return !m_pad.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pad ? m_pad->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_pad.data());
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!m_pad)
            return {};
        if (t == QAccessible::Accelerator && m_part != Part::Date)
            return padKeyText(actionOf(m_part));
        if (t != QAccessible::Name)
            return {};
        const PadWords& words = m_pad->Words();
        switch (m_part) {
        case Part::Date:
            return m_pad->PageDateName();
        case Part::Prior:
            return words.PriorHint;
        case Part::Next:
            return words.NextHint;
        case Part::Go:
            return words.GoHint;
        }
        return {};
    }

    QRect rect() const override
    {
        if (!m_pad)
            return {};
        const ZoneRect zone = zoneOf(m_part);
        const QRect local(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom));
        return QRect(m_pad->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return m_part == Part::Date ? QAccessible::StaticText : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_pad || !m_pad->isVisible();
        state.readOnly = m_part == Part::Date;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && m_part != Part::Date)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !m_pad)
            return;
        // From the event loop: the reader's call returns before a dialog or an error box waits
        // for the user.
        QMetaObject::invokeMethod(
            m_pad.data(),
            [pad = m_pad, action = actionOf(m_part)] {
                if (pad)
                    pad->act(action);
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName != pressAction())
            return {};
        QStringList keys;
        for (const QKeySequence& key : padKeys(actionOf(m_part)))
            keys << key.toString(QKeySequence::NativeText);
        return keys;
    }

private:
    QPointer<TCalendarPad> m_pad;
    Part m_part;
};

class PadAccessible : public QAccessibleWidget {
public:
    explicit PadAccessible(TCalendarPad* pad)
        : QAccessibleWidget(pad, QAccessible::Client)
    {
        // Registered, so each part keeps one identity for as long as the pad lives.
        for (size_t i = 0; i < kParts.size(); ++i)
            m_ids[i] = QAccessible::registerAccessibleInterface(new PadPart(pad, kParts[i]));
    }
    ~PadAccessible() override
    {
        for (const QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return kPartCount + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index >= 0 && index < kPartCount)
            return QAccessible::accessibleInterface(m_ids[static_cast<size_t>(index)]);
        return QAccessibleWidget::child(index - kPartCount);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < kPartCount; ++i) {
            if (QAccessible::accessibleInterface(m_ids[static_cast<size_t>(i)]) == child)
                return i;
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + kPartCount;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The zones, the editors, then the date text that the date zone lies in.
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* part = child(i);
            if (part != nullptr && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

private:
    std::array<QAccessible::Id, kParts.size()> m_ids {};
};

QAccessibleInterface* padFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TCalendarPad") && object != nullptr && object->isWidgetType())
        return new PadAccessible(static_cast<TCalendarPad*>(object));
    return nullptr;
}

} // namespace

void installPadAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(padFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyPageChanged(TCalendarPad* pad)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* padInterface = QAccessible::queryAccessibleInterface(pad);
    if (padInterface == nullptr)
        return;
    for (int i = 0; i < kPartCount; ++i) {
        QAccessibleEvent event(padInterface->child(i), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
