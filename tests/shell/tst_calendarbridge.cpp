#include "ModalWatch.h"
#include "ShellTestSupport.h"
#include "TestFiles.h"

#include "daynotes/DayDocument.h"
#include "pad/TCalendarPad.h"
#include "shell/CalendarBridge.h"
#include "shell/CalendarChoice.h"
#include "shell/TForm1.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The hour field of 14:00 with the column starting at 7.
constexpr int kFieldOf14 = 8;

QByteArray itemsOf(const QString& folder)
{
    QByteArray all;
    QDirIterator it(folder, {QStringLiteral("*.ics")}, QDir::Files);
    while (it.hasNext())
        all += readBytes(it.next());
    return all;
}

} // namespace

// The window with a calendar folder chosen: its rounds run on a real folder of items.
class TstCalendarBridge : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<ShellTestEnvironment>();
        m_vdir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_vdir.reset();
        m_env.reset();
    }

    void noChoiceWritesNothing();
    void savedTypingBecomesAnItem();
    void anotherProgramsEventShowsInItsHour();
    void menuChoosesAndForgets();

private:
    // The window, shown, once its first round has run.
    std::unique_ptr<TForm1> openWindow(bool chosen)
    {
        auto form = std::make_unique<TForm1>();
        if (chosen)
            shell::setCalendarFolderFor(form->startDirectory(), m_vdir->path());
        QSignalSpy rounds(form->calendarBridge(), &shell::CalendarBridge::roundDone);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return {};
        if (chosen && !rounds.wait())
            return {};
        return form;
    }

    std::unique_ptr<ShellTestEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_vdir;
};

void TstCalendarBridge::noChoiceWritesNothing()
{
    const std::unique_ptr<TForm1> form = openWindow(false);
    QVERIFY(form);
    form->CP->hourField(kFieldOf14)->setText(QStringLiteral("Réunion"));
    form->CP->document()->save();
    QCoreApplication::processEvents();
    QVERIFY(form->calendarBridge()->folder().isEmpty());
    QVERIFY(QDir(m_vdir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(!QFileInfo::exists(QDir(m_env->dir.path()).filePath(QStringLiteral(".tavel99-calendar-id"))));
}

void TstCalendarBridge::savedTypingBecomesAnItem()
{
    const std::unique_ptr<TForm1> form = openWindow(true);
    QVERIFY(form);
    form->CP->hourField(kFieldOf14)->setText(QStringLiteral("Réunion"));
    QVERIFY(itemsOf(m_vdir->path()).isEmpty());
    form->CP->document()->save();
    QTRY_VERIFY(itemsOf(m_vdir->path()).contains("SUMMARY:Réunion"));
    const QByteArray items = itemsOf(m_vdir->path());
    QVERIFY2(items.contains("DTSTART:20000401T140000"), items.constData());

    // Cleared and saved: the item goes.
    form->CP->hourField(kFieldOf14)->clear();
    form->CP->document()->save();
    QTRY_VERIFY(itemsOf(m_vdir->path()).isEmpty());
    QVERIFY(m_env->effects.errors.isEmpty());
}

void TstCalendarBridge::anotherProgramsEventShowsInItsHour()
{
    const std::unique_ptr<TForm1> form = openWindow(true);
    QVERIFY(form);
    writeBytes(QDir(m_vdir->path()).filePath(QStringLiteral("dentiste.ics")),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Telephone//FR\r\nBEGIN:VEVENT\r\n"
        "UID:dentiste@telephone\r\nDTSTAMP:20000401T080000Z\r\nDTSTART:20000401T143000\r\n"
        "DTEND:20000401T150000\r\nSUMMARY:Dentiste\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QTRY_COMPARE(form->CP->hourField(kFieldOf14)->text(), QStringLiteral("14:30 Dentiste"));
    QCOMPARE(form->calendarBridge()->sources().value({QDate(2000, 4, 1), kFieldOf14}),
        calendar::SlotSource::OneEvent);
    // The field says where its text comes from, to the pointer and to a screen reader.
    QLineEdit* field = form->CP->hourField(kFieldOf14);
    QVERIFY(field->toolTip().contains(QStringLiteral("autre agenda")));
    QVERIFY(field->accessibleDescription().contains(field->toolTip()));
    QVERIFY(form->CP->hourField(kFieldOf14 + 1)->toolTip().isEmpty());
    // Shown, not published again as an item of ours.
    QTRY_COMPARE(QDir(m_vdir->path()).entryList({QStringLiteral("*.ics")}, QDir::Files),
        QStringList {QStringLiteral("dentiste.ics")});
    // The next day has no such field.
    form->CP->setDate(QStringLiteral("02/04/2000"));
    QTRY_COMPARE(form->CP->document()->date(), QDate(2000, 4, 2));
    QTRY_VERIFY(field->toolTip().isEmpty());
    QVERIFY(m_env->effects.errors.isEmpty());
}

// The menu's choice is kept for the notes folder and followed at once; forgetting stops the
// rounds. (The dialog offers only folders; the refusals are the command line's table.)
void TstCalendarBridge::menuChoosesAndForgets()
{
    const std::unique_ptr<TForm1> form = openWindow(false);
    QVERIFY(form);
    QVERIFY(!form->forgetCalendarAction->isEnabled());
    form->CP->hourField(kFieldOf14)->setText(QStringLiteral("Réunion"));
    form->CP->document()->save();
    const QString path = m_vdir->path();

    const ModalWatch<QFileDialog> dialog([&path](QFileDialog* window) {
        window->selectFile(path);
        QMetaObject::invokeMethod(window, "accept", Qt::QueuedConnection);
    });
    form->calendarFolderAction->trigger();
    QVERIFY(dialog.seen());
    QCOMPARE(shell::calendarFolderFor(form->startDirectory()), path);
    QVERIFY(form->forgetCalendarAction->isEnabled());
    QVERIFY(m_env->effects.errors.isEmpty());
    // The day saved before the choice reaches the folder with the first round.
    QVERIFY(itemsOf(m_vdir->path()).contains("SUMMARY:Réunion"));

    form->forgetCalendarAction->trigger();
    QCOMPARE(shell::calendarFolderFor(form->startDirectory()), QString());
    QVERIFY(form->calendarBridge()->folder().isEmpty());
    form->CP->hourField(kFieldOf14)->clear();
    form->CP->document()->save();
    QCoreApplication::processEvents();
    QVERIFY(itemsOf(m_vdir->path()).contains("SUMMARY:Réunion"));
    QVERIFY(!form->forgetCalendarAction->isEnabled());
}

QTEST_MAIN(TstCalendarBridge)
#include "tst_calendarbridge.moc"
