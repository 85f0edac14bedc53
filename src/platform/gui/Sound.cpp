#include "platform/gui/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

    std::function<void(const QString&, unsigned)>& hook()
    {
        static std::function<void(const QString&, unsigned)> h;
        return h;
    }

    // A wave file starts "RIFF", four bytes of length, then "WAVE".
    bool looksLikeWave(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray head = file.read(12);
        return head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WAVE");
    }

    // One effect for the whole run, so a new page sound cuts the previous one short.
    QSoundEffect* effect()
    {
        static QSoundEffect* e = [] {
            auto* created = new QSoundEffect(QCoreApplication::instance());
            // The file is read in the background: a failure shows only later, as a status.
            QObject::connect(created, &QSoundEffect::statusChanged, created, [created] {
                if (created->status() == QSoundEffect::Error)
                    QApplication::beep();
            });
            return created;
        }();
        return e;
    }

} // namespace

void playSound(const QString& fileName, unsigned flags)
{
    if (hook()) {
        hook()(fileName, flags);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (fileName.isEmpty() || !looksLikeWave(fileName) || QMediaDevices::defaultAudioOutput().isNull()) {
        QApplication::beep();
        return;
    }
    QSoundEffect* sound = effect();
    sound->stop();
    const QUrl source = QUrl::fromLocalFile(fileName);
    // A file that failed to load is read again: it may have been replaced since.
    if (sound->status() == QSoundEffect::Error)
        sound->setSource(QUrl());
    if (sound->source() != source)
        sound->setSource(source);
    sound->play();
}

void setSoundHook(std::function<void(const QString& fileName, unsigned flags)> h)
{
    hook() = std::move(h);
}

} // namespace platform
