#include "shell/ToolkitWords.h"

#include <QKeySequence>
#include <QTest>

// Qt's own words follow the language asked for last; the key names a screen reader hears show it.
class TstToolkitWords : public QObject {
    Q_OBJECT

private slots:
    void keyNamesFollowTheLanguage();
};

void TstToolkitWords::keyNamesFollowTheLanguage()
{
    const QKeySequence prior(Qt::CTRL | Qt::Key_PageUp);
    const auto named = [&prior] { return prior.toString(QKeySequence::NativeText); };
    QCOMPARE(named(), QStringLiteral("Ctrl+PgUp"));
    QVERIFY(shell::installToolkitWords(laGerman));
    QCOMPARE(named(), QString::fromUtf8("Strg+Bild aufwärts"));
    // Another language replaces the one before; English needs no translation at all.
    QVERIFY(shell::installToolkitWords(laFrench));
    QCOMPARE(named(), QString::fromUtf8("Ctrl+Page préc"));
    QVERIFY(shell::installToolkitWords(laEnglish));
    QCOMPARE(named(), QStringLiteral("Ctrl+PgUp"));
    QCOMPARE(shell::languageCode(laSpanish), QStringLiteral("es"));
}

QTEST_MAIN(TstToolkitWords)
#include "tst_toolkitwords.moc"
