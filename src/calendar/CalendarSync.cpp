/*
 * Plans one sync round between day pages and a directory of calendar items, returning what to
 * write on each side without writing anything. planSync parses every file into a Board, which maps
 * each item's occurrences within the round's dates to (page, slot) keys and composes the
 * calendar's text for each slot. A Round turns page text into created, edited or removed items,
 * re-placing each item it touches. Days are visited in date order, and each slot is decided
 * against the agreement recorded in the last round. Finally the changed items become file writes
 * and deletions; dropEchoes runs before any page is read.
 */
#include "calendar/CalendarSync.h"

#include "calendar/ItemOccurrences.h"

#include <QSet>

#include <algorithm>

namespace calendar {

namespace {

    bool isBlank(const QString& text)
    {
        return text.trimmed().isEmpty();
    }

    // One item of the round. Its index in Board::held never changes, since items are only appended
    // and a removed one stays with deleted set.
    struct Held {
        QString fileName;
        QString uid;
        CalendarItem item;
        // ours means its UID parses as one of this identity's own.
        bool ours = false;
        bool ownNotes = false; // our all-day notes item: its text is the DESCRIPTION
        // changed, deleted and isNew decide at the end of planSync whether the file is written,
        // deleted or left alone.
        bool changed = false;
        bool deleted = false;
        bool isNew = false;
        QList<SlotKey> keys; // where it shows
    };

    struct Shown {
        // held is the index into Board::held of the item behind this text.
        int held = -1;
        QString text;
        QDateTime start, end;
        bool editable = false; // one event, on one day, not repeating
    };

    // The items and where they show, kept current as the round changes them.
    class Board {
    public:
        Board(const SyncSettings& settings)
            : m_settings(settings)
            , m_zone(settings.zoneName)
        {
        }

        QList<Held> held;
        QSet<QString> names; // the UIDs and file names held, deleted ones too: never reused in a round

        void hold(Held h)
        {
            names.insert(h.uid);
            names.insert(h.fileName);
            held.append(std::move(h));
            place(int(held.size() - 1));
        }

        void place(int index)
        {
            Held& h = held[index];
            // Every earlier showing of this item is dropped first, so re-placing after a change
            // never leaves its old hour behind; a deleted item ends with no showings at all.
            for (const SlotKey& key : std::as_const(h.keys))
                m_shown[key].removeIf([index](const Shown& s) { return s.held == index; });
            h.keys.clear();
            if (h.deleted)
                return;
            for (const Occurrence& occurrence :
                occurrencesOf(h.item, m_settings.from, m_settings.to, m_zone)) {
                // An all-day occurrence from 3 March with its excluded end on 5 March spans two
                // pages, so it is not edited from one field.
                const bool multiDay = occurrence.allDay && occurrence.start.daysTo(occurrence.end) > 1;
                for (Placement placement : placementsOf(occurrence, m_settings.firstHour)) {
                    // Placements on pages outside from..to are left out.
                    if (placement.page < m_settings.from || placement.page > m_settings.to)
                        continue;
                    // Our own notes item shows its DESCRIPTION in the notes slot instead of the
                    // placement's text.
                    if (h.ownNotes && placement.slot == kNotesSlot)
                        placement.text = h.item.description();
                    const SlotKey key {placement.page, placement.slot};
                    // The last field, editable, is set only for a single occurrence that neither
                    // repeats nor spans several days.
                    m_shown[key].append({index, placement.text, occurrence.start, occurrence.end,
                        !occurrence.recurring && !multiDay});
                    h.keys.append(key);
                }
            }
        }

        QList<Shown> shownAt(const SlotKey& key) const
        {
            QList<Shown> list = m_shown.value(key);
            // Within a slot, our own notes item comes first, then items by start, then ours before
            // another program's at the same start; an 08:00 event of another program comes before
            // one of ours at 09:00, and stable_sort keeps hold order among ties.
            std::stable_sort(list.begin(), list.end(), [this](const Shown& a, const Shown& b) {
                const auto rank = [this](const Shown& s) {
                    return std::tuple(
                        held.at(s.held).ownNotes ? 0 : 1, s.start, held.at(s.held).ours ? 0 : 1);
                };
                return rank(a) < rank(b);
            });
            return list;
        }

        QString composed(const SlotKey& key) const
        {
            QStringList texts;
            for (const Shown& s : shownAt(key))
                texts.append(s.text);
            // Notes are joined by line breaks and hour fields by kFieldJoiner, in shownAt's order,
            // so the same items always compose the same text.
            return texts.join(key.slot == kNotesSlot ? QStringLiteral("\n") : kFieldJoiner);
        }

        QList<QDate> pagesShown() const
        {
            // A date appears once for each non-empty slot, so it may repeat; planSync gathers the
            // dates into a set.
            QList<QDate> dates;
            for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
                if (!it.value().isEmpty())
                    dates.append(it.key().page);
            }
            return dates;
        }

        const LocalZone& zone() const { return m_zone; }

        QMap<SlotKey, SlotSource> sources() const
        {
            QMap<SlotKey, SlotSource> result;
            for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
                const QList<Shown>& shown = it.value();
                // A slot that every item has left still has a key, with an empty list, and is
                // skipped.
                if (shown.isEmpty())
                    continue;
                const bool repeating
                    = std::any_of(shown.cbegin(), shown.cend(), [](const Shown& s) { return !s.editable; });
                const bool ours = std::all_of(
                    shown.cbegin(), shown.cend(), [this](const Shown& s) { return held.at(s.held).ours; });
                SlotSource source = SlotSource::SeveralEvents;
                // The cases are checked in order: a slot holding only ours is OwnItem when it is
                // the notes slot or holds one item; any other notes slot is NotesLines; an hour
                // with any non-editable item is RepeatingEvent; a single other item is OneEvent;
                // anything else is SeveralEvents.
                if (ours && (it.key().slot == kNotesSlot || shown.size() == 1))
                    source = SlotSource::OwnItem;
                else if (it.key().slot == kNotesSlot)
                    source = SlotSource::NotesLines;
                else if (repeating)
                    source = SlotSource::RepeatingEvent;
                else if (shown.size() == 1)
                    source = SlotSource::OneEvent;
                result.insert(it.key(), source);
            }
            return result;
        }

    private:
        const SyncSettings& m_settings;
        LocalZone m_zone;
        QMap<SlotKey, QList<Shown>> m_shown;
    };

    class Round {
    public:
        Round(const SyncSettings& settings, Board& board, const QSet<QString>& damaged)
            : m_settings(settings)
            , m_board(board)
            , m_damaged(damaged)
        {
        }

        // The page's text for one slot went to the items; true when the items now show
        // differently enough that the page takes their text back (an edited event's times).
        bool applyPage(const SlotKey& key, const QString& text)
        {
            // The list is read before any change, so the page's text is compared with the items as
            // they stood.
            const QList<Shown> shown = m_board.shownAt(key);
            if (key.slot == kNotesSlot) {
                applyNotes(key, text, shown);
                return false;
            }
            // An empty hour with text becomes a new item of ours, and an empty hour left blank
            // does nothing.
            if (shown.isEmpty()) {
                if (!isBlank(text))
                    createHour(key, text);
                return false;
            }
            // A lone editable item is edited in place; several items, or a repeating one, go
            // through applyComposed.
            if (shown.size() == 1 && shown.first().editable)
                return editOne(shown.first(), text);
            applyComposed(key, text, shown);
            return false;
        }

        // Ours showing exactly what another item shows in the same hour is the text coming back.
        void dropEchoes()
        {
            for (int i = 0; i < m_board.held.size(); ++i) {
                const Held& h = m_board.held.at(i);
                if (!h.ours || h.ownNotes)
                    continue;
                // keys is copied because remove re-places the item, which clears h.keys while this
                // loop runs.
                const QList<SlotKey> keys = h.keys;
                for (const SlotKey& key : keys) {
                    if (key.slot == kNotesSlot)
                        continue;
                    const QList<Shown> shown = m_board.shownAt(key);
                    // mine is always found, because every key in h.keys holds a Shown of item i.
                    const auto mine = std::find_if(
                        shown.cbegin(), shown.cend(), [i](const Shown& s) { return s.held == i; });
                    const bool echoed = std::any_of(shown.cbegin(), shown.cend(), [&](const Shown& s) {
                        return !m_board.held.at(s.held).ours && s.text == mine->text;
                    });
                    // One echo is enough: the item is removed and its other hours are not checked.
                    if (echoed) {
                        remove(i);
                        break;
                    }
                }
            }
        }

    private:
        void applyNotes(const SlotKey& key, const QString& text, const QList<Shown>& shown)
        {
            // Each other item's text takes out one matching line, and the lines left over are the
            // text of our own notes item.
            QStringList lines = text.split(u'\n');
            int own = -1;
            for (const Shown& s : shown) {
                // Only the first own notes item is ours to change; a second one counts like
                // another item's text.
                if (m_board.held.at(s.held).ownNotes && own < 0) {
                    own = s.held;
                    continue;
                }
                lines.removeOne(s.text);
            }
            // Trailing blank lines are dropped so that an extra empty line does not count as a
            // change.
            while (!lines.isEmpty() && isBlank(lines.constLast()))
                lines.removeLast();
            const QString ours = lines.join(u'\n');
            // Page lines 'Holiday' and 'Buy bread', with another item showing 'Holiday', leave
            // 'Buy bread' as ours; blank remaining text removes our item, and different text
            // rewrites it.
            if (own >= 0) {
                if (isBlank(ours))
                    remove(own);
                else if (ours != m_board.held.at(own).item.description())
                    change(own, [&](CalendarItem& item) { setNotesText(item, ours); });
                return;
            }
            // With no notes item of ours, nonblank text creates one on this page.
            if (isBlank(ours))
                return;
            const QString uid = freeUid(key);
            add(uid, ownNotesItem(m_settings.identity, uid, key.page, ours, m_settings.now), true);
        }

        void createHour(const SlotKey& key, const QString& text)
        {
            const QString uid = freeUid(key);
            add(uid,
                ownHourItem(m_settings.identity, uid, key.page, key.slot, m_settings.firstHour, text,
                    m_settings.reminders, m_settings.now),
                false);
        }

        bool editOne(const Shown& shown, const QString& text)
        {
            const Held& h = m_board.held.at(shown.held);
            if (isBlank(text)) {
                // Clearing the field deletes only an item of ours.
                if (h.ours)
                    remove(shown.held);
                return false; // another program's event stays: clearing a field hides it here
            }
            // Our own items sit at their hour: a time typed there is part of the text, unless
            // the event was moved off the hour elsewhere and shows its times already.
            const TimePrefix prefix = parseTimePrefix(text);
            // A valid time prefix always counts for another program's event; for ours it counts
            // only when its shown text already began with times.
            const bool timed = prefix.valid() && (!h.ours || parseTimePrefix(shown.text).valid());
            const QString summary = timed ? prefix.rest : text.trimmed();
            QDateTime start = shown.start, end;
            if (timed) {
                start = wallClock(shown.start.date(), prefix.start);
                // An end earlier than the start, such as 23:00 to 01:00, falls on the next date.
                if (prefix.end.isValid())
                    end = wallClock(start.date().addDays(prefix.end < prefix.start ? 1 : 0), prefix.end);
            }
            // Untimed text leaves moved false, so only the summary can change.
            const bool moved = start != shown.start || (end.isValid() && end != shown.end);
            if (!moved && summary == h.item.summary())
                return false;
            // Returning true tells the caller to take the items' composed text back into the
            // field, which may now show new times or have moved to another hour.
            change(shown.held, [&](CalendarItem& item) {
                if (summary != item.summary())
                    item.setSummary(summary);
                if (moved)
                    item.setTimes(start, end, m_board.zone());
            });
            return true;
        }

        void applyComposed(const SlotKey& key, const QString& text, const QList<Shown>& shown)
        {
            // Segments are trimmed before matching, so spacing around the joiner does not matter.
            QStringList segments = text.split(kFieldJoiner);
            for (QString& segment : segments)
                segment = segment.trimmed();
            int own = -1;
            for (const Shown& s : shown) {
                const Held& h = m_board.held.at(s.held);
                // The first editable item of ours takes whatever remains; every other item's text
                // must still be there.
                if (h.ours && s.editable && own < 0) {
                    own = s.held;
                    continue;
                }
                // Their text edited: the field is kept as typed, the items as they are.
                if (!segments.removeOne(s.text.trimmed()))
                    return;
            }
            // Empty segments, from a doubled or trailing joiner, are dropped.
            segments.removeAll(QString());
            const QString ours = segments.join(kFieldJoiner);
            // A field showing another item's 'A' and ours 'B', retyped as 'A' joined to 'C',
            // changes ours to 'C'; with no item of ours, the rest becomes a new hour item.
            if (own >= 0) {
                if (isBlank(ours))
                    remove(own);
                else if (ours != m_board.held.at(own).item.summary())
                    change(own, [&](CalendarItem& item) { item.setSummary(ours); });
                return;
            }
            if (!isBlank(ours))
                createHour(key, ours);
        }

        QString freeUid(const SlotKey& key) const
        {
            // Tries suffixes 1, 2, 3 and so on, until neither the UID nor its file name has been
            // held this round or names a damaged file.
            for (int suffix = 1;; ++suffix) {
                const QString uid
                    = ownUid(m_settings.identity, key.page, key.slot, m_settings.firstHour, suffix);
                const QString file = itemFileName(uid);
                if (!m_board.names.contains(uid) && !m_board.names.contains(file)
                    && !m_damaged.contains(file))
                    return uid;
            }
        }

        void add(const QString& uid, CalendarItem item, bool notes)
        {
            // In field order: ours and changed set, not deleted, isNew set, so the end of planSync
            // writes it; hold places it at once.
            m_board.hold({itemFileName(uid), uid, std::move(item), true, notes, true, false, true, {}});
        }

        template <typename Change> void change(int index, Change&& apply)
        {
            Held& h = m_board.held[index];
            apply(h.item);
            // Every change restamps DTSTAMP with the round's time and re-places the item, so later
            // slots see its new text and times.
            h.item.setStamp(m_settings.now);
            h.changed = true;
            m_board.place(index);
        }

        void remove(int index)
        {
            // The item stays in held with deleted set, keeping every index valid, and place
            // removes its showings.
            m_board.held[index].deleted = true;
            m_board.place(index);
        }

        const SyncSettings& m_settings;
        Board& m_board;
        const QSet<QString>& m_damaged; // never written over: what they hold is unknown
    };

    enum class Decision { Nothing, TakeCalendar, ApplyPage, KeepBoth, ApplyPageKeepBoth };

    // The same items in another order: the page holds what the calendar shows, as the user
    // arranged it ("Courses" typed under a holiday's line; the round lists our own text first).
    bool sameParts(int slot, const QString& page, const QString& calendar)
    {
        // Page notes 'Courses' then 'Holiday' against calendar notes 'Holiday' then 'Courses' both
        // sort to the same parts and count as the same.
        if (page == calendar)
            return true;
        const QString joiner = slot == kNotesSlot ? QStringLiteral("\n") : kFieldJoiner;
        auto parts = [&](const QString& text) {
            QStringList list = text.split(joiner);
            for (QString& part : list)
                part = part.trimmed();
            list.removeAll(QString());
            list.sort();
            return list;
        };
        return parts(page) == parts(calendar);
    }

    Decision decide(
        int slot, const QString& page, const QString& calendar, const std::optional<Agreement>& agreed)
    {
        // With no agreement this is the slot's first meeting, so only blankness tells which side
        // to follow.
        if (!agreed) {
            if (sameParts(slot, page, calendar))
                return Decision::Nothing;
            if (isBlank(page))
                return Decision::TakeCalendar;
            if (isBlank(calendar))
                return Decision::ApplyPage;
            return Decision::KeepBoth; // unsure which is newer: the page stays, the other beside it
        }
        // here and there say which side has changed since the agreed texts.
        const bool here = page != agreed->page;
        const bool there = calendar != agreed->calendar;
        if (!there)
            return here ? Decision::ApplyPage : Decision::Nothing;
        if (!here)
            return Decision::TakeCalendar;
        // When both sides changed, the same parts in another order are no conflict; an emptied
        // calendar takes the page's text; otherwise the page is applied and the calendar's text is
        // kept on a second copy of the page.
        if (sameParts(slot, page, calendar))
            return Decision::Nothing;
        return isBlank(calendar) ? Decision::ApplyPage : Decision::ApplyPageKeepBoth;
    }

    daynotes::DayPage emptyPage()
    {
        daynotes::DayPage page;
        page.hours = QStringList(daynotes::kHourCount, QString());
        return page;
    }

} // namespace

QString slotText(const daynotes::DayPage& page, int slot)
{
    // Hour slots count from 1, so slot 3 reads hours[2]; an hour past the end of the list reads as
    // empty.
    if (slot != kNotesSlot)
        return slot - 1 < page.hours.size() ? page.hours.at(slot - 1) : QString();
    QStringList lines = page.notes;
    // Trailing blank lines are dropped, matching what applyNotes compares.
    while (!lines.isEmpty() && isBlank(lines.constLast()))
        lines.removeLast();
    return lines.join(u'\n');
}

void setSlotText(daynotes::DayPage& page, int slot, const QString& text)
{
    if (slot == kNotesSlot) {
        // Empty text leaves no notes lines rather than one empty line.
        page.notes = text.isEmpty() ? QStringList() : text.split(u'\n');
        return;
    }
    // The hours are grown to the full count first, so any hour slot can be written.
    if (page.hours.size() < daynotes::kHourCount)
        page.hours.resize(daynotes::kHourCount);
    page.hours[slot - 1] = text;
}

SyncPlan planSync(const SyncSettings& settings, const QMap<QDate, daynotes::DayPage>& pages,
    const QList<VdirFile>& items, const SyncState& agreement)
{
    SyncPlan plan;
    Board board(settings);
    QSet<QString> damaged;
    QMap<QString, QByteArray> original;
    for (const VdirFile& file : items) {
        QString problem;
        std::optional<CalendarItem> item = CalendarItem::parse(file.bytes, &problem);
        // A file that does not parse is listed with its reason and its name kept in damaged, so
        // freeUid never picks that name and the file is neither written nor deleted.
        if (!item) {
            plan.damaged.append(QStringLiteral("%1: %2").arg(file.fileName, problem));
            damaged.insert(file.fileName);
            continue;
        }
        const std::optional<OwnUidParts> own = parseOwnUid(settings.identity, item->uid());
        // An own notes item needs both a UID marked as notes and an all-day start; anything else
        // is an ordinary item.
        const bool ownNotes = own && own->notes && item->isAllDay();
        const QString uid = item->uid();
        // The bytes read are kept so that an item whose output still matches them is not written.
        original.insert(file.fileName, file.bytes);
        board.hold(
            {file.fileName, uid, std::move(*item), own.has_value(), ownNotes, false, false, false, {}});
    }
    Round round(settings, board, damaged);
    // dropEchoes runs before the days are visited, so the items it removes no longer compose any
    // slot's text.
    round.dropEchoes();

    // The days visited are those with a page, those the calendar shows, and those with a past
    // agreement, so a slot whose items have all gone is still decided and emptied.
    QSet<QDate> days;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        days.insert(it.key());
    for (const QDate& date : board.pagesShown())
        days.insert(date);
    for (auto it = agreement.cbegin(); it != agreement.cend(); ++it)
        days.insert(it.key().page);
    QList<QDate> ordered(days.cbegin(), days.cend());
    std::sort(ordered.begin(), ordered.end());

    for (const QDate& date : std::as_const(ordered)) {
        // Dates outside the round are skipped; their agreements are copied over after the loop.
        if (date < settings.from || date > settings.to)
            continue;
        daynotes::DayPage before = pages.value(date, emptyPage());
        // before is padded to the full hours, so comparing its hours with page's does not see a
        // mere change of size.
        before.hours.resize(daynotes::kHourCount);
        daynotes::DayPage page = before;
        QMap<int, QString> theirs; // slots changed on both sides: the calendar's text
        // Twice: an event moved to another hour by an edit is taken into that hour's field.
        for (int pass = 0; pass < 2; ++pass) {
            for (int slot = 0; slot <= daynotes::kHourCount; ++slot) {
                const SlotKey key {date, slot};
                const QString text = slotText(page, slot);
                const QString calendar = board.composed(key);
                std::optional<Agreement> agreed;
                // Pass 1 compares against the agreement pass 0 just recorded, or a
                // default-constructed one when the slot kept none, so only what pass 0's own
                // changes brought into a slot is taken in.
                if (pass > 0)
                    agreed = plan.agreement.value(key);
                else if (agreement.contains(key))
                    agreed = agreement.value(key);
                // kept is the text the page ends with for this slot; by default it stays as typed.
                QString kept = text;
                switch (decide(slot, text, calendar, agreed)) {
                case Decision::Nothing:
                    break;
                case Decision::TakeCalendar:
                    kept = calendar;
                    break;
                case Decision::KeepBoth:
                    theirs.insert(slot, calendar);
                    break;
                case Decision::ApplyPageKeepBoth:
                    theirs.insert(slot, calendar);
                    // The page is applied but stays as typed, and the calendar's earlier text goes
                    // onto the second copy of the page.
                    round.applyPage(key, text);
                    break;
                case Decision::ApplyPage:
                    // When the edit moved or retimed the event, the field takes the items'
                    // composed text back.
                    if (round.applyPage(key, text))
                        kept = board.composed(key);
                    break;
                }
                setSlotText(page, slot, kept);
                // The agreement records both sides as they now stand; a slot blank on both sides
                // keeps none.
                const Agreement now {slotText(page, slot), board.composed(key)};
                if (isBlank(now.page) && isBlank(now.calendar))
                    plan.agreement.remove(key);
                else
                    plan.agreement.insert(key, now);
            }
        }
        std::optional<daynotes::DayPage> other;
        // Slots with text from both sides make a second page: the resulting page with each such
        // slot holding the calendar's text.
        if (!theirs.isEmpty()) {
            other = page;
            for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
                setSlotText(*other, it.key(), it.value());
        }
        // A page is reported only when its notes or hours changed, or when it has a second page.
        if (slotText(page, kNotesSlot) != slotText(before, kNotesSlot) || page.hours != before.hours || other)
            plan.pages.append({date, page, other});
    }
    // Agreements on pages outside the round stay as they were.
    for (auto it = agreement.cbegin(); it != agreement.cend(); ++it) {
        if (it.key().page < settings.from || it.key().page > settings.to)
            plan.agreement.insert(it.key(), it.value());
    }

    plan.sources = board.sources();
    for (const Held& h : std::as_const(board.held)) {
        // An item both created and removed this round never reached disk, so it needs no deletion.
        if (h.deleted) {
            if (!h.isNew)
                plan.deletions.append(h.fileName);
        } else if (h.changed || h.isNew) {
            const QByteArray bytes = h.item.bytes();
            // An unchanged serialization is not written; a new item has no original bytes, so it
            // is written whenever its serialization is not empty.
            if (bytes != original.value(h.fileName))
                plan.writes.append({h.fileName, bytes});
        }
    }
    return plan;
}

} // namespace calendar
