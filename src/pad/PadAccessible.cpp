/*
 * Gives each TCalendarPad an accessible object whose first four children are items drawn on the
 * page (the date text and the three hot zones) and whose later children are the pad's widget
 * children. The items have no QObject of their own: each PageItemAccessible holds a guarded
 * pointer to the pad and its item, takes its name from the pad's words and date and its rectangle
 * from the page layout, and presses its zone by queuing the pad's act(). The items are registered
 * once per pad and deleted with the pad's object, which posts NameChanged for them at each
 * pageChanged().
 */
#include "pad/PadAccessible.h"

#include "pad/PadKeys.h"
#include "pad/PadZones.h"
#include "pad/PageLayout.h"
#include "pad/TCalendarPad.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// What is drawn on the page, in the order it comes before the editors.
enum class PageItem { Date, PriorCorner, NextCorner, DateZone };
// This order sets the child indexes: Date is child 0 and the date zone child 3, before any editor.
constexpr std::array kPageItems {
    PageItem::Date, PageItem::PriorCorner, PageItem::NextCorner, PageItem::DateZone};
constexpr int kPageItemCount = static_cast<int>(kPageItems.size());

QRect areaOf(PageItem item)
{
    // Zone corners are inclusive, so the point-to-point QRect keeps both edges: a zone from 10 to
    // 19 comes out 10 pixels wide.
    const auto inclusive = [](const ZoneRect& zone) {
        return QRect(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom));
    };
    switch (item) {
    case PageItem::PriorCorner:
        return inclusive(kPriorCorner);
    case PageItem::NextCorner:
        return inclusive(kNextCorner);
    case PageItem::DateZone:
        return inclusive(kDateZone);
    case PageItem::Date:
        break;
    }
    return PageLayout::kDateArea;
}

PadAction actionOf(PageItem item)
{
    // Only the two corners move by a day; everything else maps to GoToDate.
    return item == PageItem::PriorCorner ? PadAction::PriorDay
        : item == PageItem::NextCorner   ? PadAction::NextDay
                                         : PadAction::GoToDate;
}

// The keys that do what a zone does: where a screen reader looks for them, as the tooltip holds
// the page's word alone.
QString keysOf(PageItem item)
{
    QStringList keys;
    for (const QKeySequence& key : padKeys(actionOf(item)))
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

class PageItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageItemAccessible(TCalendarPad* pad, PageItem item)
        : m_pad(pad)
        , m_item(item)
    {
    }

    // Once the pad is gone the item reports itself invalid, and its other calls return empty
    // values.
    bool isValid() const override { return !m_pad.isNull(); }
    // No object of its own: the item's identity comes from its registered id.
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
        // Each zone gives its main key as the accelerator and all its keys, comma-joined, as the
        // description; the date has neither.
        if (m_item != PageItem::Date && t == QAccessible::Accelerator)
            return padKeyText(actionOf(m_item));
        if (m_item != PageItem::Date && t == QAccessible::Description)
            return keysOf(m_item);
        if (t != QAccessible::Name)
            return {};
        const PadWords& words = m_pad->Words();
        switch (m_item) {
        case PageItem::Date:
            return m_pad->PageDateName();
        case PageItem::PriorCorner:
            return words.PriorHint;
        case PageItem::NextCorner:
            return words.NextHint;
        case PageItem::DateZone:
            return words.GoHint;
        }
        return {};
    }

    QRect rect() const override
    {
        if (!m_pad)
            return {};
        const QRect local = areaOf(m_item);
        // Areas are in pad coordinates; only the top-left is mapped, as accessible rectangles are
        // in screen coordinates and the size does not change.
        return QRect(m_pad->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return m_item == PageItem::Date ? QAccessible::StaticText : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_pad || !m_pad->isVisible();
        state.readOnly = m_item == PageItem::Date;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the zones can be pressed; the date text offers no action interface.
        if (type == QAccessible::ActionInterface && m_item != PageItem::Date)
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
            [pad = m_pad, action = actionOf(m_item)] {
                // The pad may be gone by the time the queued call runs; the guarded copy then
                // turns it into nothing.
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
        for (const QKeySequence& key : padKeys(actionOf(m_item)))
            keys << key.toString(QKeySequence::NativeText);
        return keys;
    }

private:
    QPointer<TCalendarPad> m_pad;
    PageItem m_item;
};

class PadAccessible : public QAccessibleWidget {
public:
    explicit PadAccessible(TCalendarPad* pad)
        : QAccessibleWidget(pad, QAccessible::Client)
    {
        // Registered, so each item keeps one identity for as long as the pad lives.
        for (size_t i = 0; i < kPageItems.size(); ++i)
            m_ids[i] = QAccessible::registerAccessibleInterface(new PageItemAccessible(pad, kPageItems[i]));
        // Readers that keep names learn the new date and words.
        m_pageChanged = QObject::connect(pad, &TCalendarPad::pageChanged, pad, [this] { announceNames(); });
    }
    // The connection captures this, so it is cut before the items are deleted and the object goes.
    ~PadAccessible() override
    {
        QObject::disconnect(m_pageChanged);
        for (const QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Page items come first: indexes 0 to 3 are the items, and the widget's child n is index n +
    // 4.
    int childCount() const override { return kPageItemCount + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index >= 0 && index < kPageItemCount)
            return QAccessible::accessibleInterface(m_ids[static_cast<size_t>(index)]);
        // Index 5, for example, asks the widget for its child 1.
        return QAccessibleWidget::child(index - kPageItemCount);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < kPageItemCount; ++i) {
            if (QAccessible::accessibleInterface(m_ids[static_cast<size_t>(i)]) == child)
                return i;
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        // A child the widget does not know stays -1 rather than becoming 3.
        return index < 0 ? -1 : index + kPageItemCount;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The zones, the editors, then the date text that the date zone lies in.
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* item = child(i);
            if (item != nullptr && item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }

private:
    void announceNames() const
    {
        // With no assistive technology active there is no one to tell, so no events are built.
        if (!QAccessible::isActive())
            return;
        for (const QAccessible::Id id : m_ids) {
            QAccessibleEvent event(QAccessible::accessibleInterface(id), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    std::array<QAccessible::Id, kPageItems.size()> m_ids {};
    QMetaObject::Connection m_pageChanged;
};

QAccessibleInterface* padFactory(const QString& className, QObject* object)
{
    // Any other class gets null here, which lets Qt try its other factories.
    if (className == QLatin1String("TCalendarPad") && object != nullptr && object->isWidgetType())
        return new PadAccessible(static_cast<TCalendarPad*>(object));
    return nullptr;
}

} // namespace

void installPadAccessible()
{
    // Qt asks the factory when it first needs a pad's interface, so this must run before that.
    QAccessible::installFactory(padFactory);
}
