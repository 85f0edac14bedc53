/*
 * Maps the page's language to a two-letter code and replaces Qt's own translator with that
 * language's qtbase file. Static state shared across calls keeps at most one such translator
 * installed.
 */
#include "shell/ToolkitWords.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace shell {

QString languageCode(TLanguage language)
{
    // laDefault and laEnglish, like any value no case names, leave the switch and give "en".
    switch (EffectiveLanguage(language)) {
    case laDefault:
    case laEnglish:
        break;
    case laGerman:
        return QStringLiteral("de");
    case laFrench:
        return QStringLiteral("fr");
    case laItalian:
        return QStringLiteral("it");
    case laSpanish:
        return QStringLiteral("es");
    }
    return QStringLiteral("en");
}

bool installToolkitWords(TLanguage language)
{
    static QPointer<QTranslator> installed;
    static QString installedCode = QStringLiteral("en");
    const QString code = languageCode(language);
    // Nothing to do for English, or for the same code while its translator still exists; the
    // QPointer turns null if that translator is deleted, which forces a reload.
    if (code == installedCode && (installed || code == u"en"))
        return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // Reset before loading, so a failed load leaves the state English and the next call with the
    // same code tries again.
    installedCode = QStringLiteral("en");
    if (code == u"en")
        return true;
    // Parented to the application object, so it lives until the application ends unless a later
    // call replaces it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + code, folder)) {
        qCWarning(platform::lcTavel).noquote()
            << "No Qt translation" << QStringLiteral("qtbase_%1.qm").arg(code) << "in" << folder;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    installedCode = code;
    return true;
}

} // namespace shell
