// The sound player module: loaded by platform::playSound on first need.
#include "platform/gui/SoundModule.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

platform::soundmodule::Unplayable unplayableHandler = nullptr;

// One effect for the whole run, so a new page sound cuts the previous one short.
QSoundEffect* effect()
{
    static QSoundEffect* e = [] {
        auto* created = new QSoundEffect(QCoreApplication::instance());
        // The file is read in the background: a failure shows only later, as a status.
        QObject::connect(created, &QSoundEffect::statusChanged, created, [created] {
            if (created->status() == QSoundEffect::Error && unplayableHandler)
                unplayableHandler(created->source().toLocalFile());
        });
        return created;
    }();
    return e;
}

bool hasOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

} // namespace

extern "C" Q_DECL_EXPORT bool tavelSoundPrepare()
{
    effect();
    return hasOutput();
}

extern "C" Q_DECL_EXPORT bool tavelSoundPlay(
    const QString& fileName, platform::soundmodule::Unplayable unplayable)
{
    unplayableHandler = unplayable;
    if (!hasOutput())
        return false;
    QSoundEffect* sound = effect();
    sound->stop();
    const QUrl source = QUrl::fromLocalFile(fileName);
    // A file that failed to load is read again: it may have been replaced since.
    if (sound->status() == QSoundEffect::Error)
        sound->setSource(QUrl());
    if (sound->source() != source)
        sound->setSource(source);
    sound->play();
    return true;
}
