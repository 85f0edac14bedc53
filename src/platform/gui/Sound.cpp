#include "platform/gui/Sound.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/SoundModule.h"

#include <QApplication>
#include <QLibrary>

namespace platform {

namespace {

    std::function<void(const QString&)>& hook()
    {
        static std::function<void(const QString&)> h;
        return h;
    }

    // Why the file cannot be the page sound, or nothing when it may be. It is read as every
    // file is: a FIFO would otherwise wait for a writer, and freeze the page turn with it.
    const char* refusal(const QString& fileName)
    {
        if (fileName.isEmpty())
            return "no file name";
        const EntryKind kind = entryKind(fileName, Links::Follow);
        if (kind == EntryKind::Missing)
            return "no wave file";
        if (kind != EntryKind::Regular)
            return "not a regular file";
        QByteArray wave;
        try {
            wave = readRegularFile(fileName, kMaxSoundFileBytes, Links::Follow);
        } catch (const FileTooLargeError&) {
            return "file too large";
        } catch (const FileOpenError&) {
            // Swapped for something else since it was looked at, or unreadable.
            return entryKind(fileName, Links::Follow) == EntryKind::Regular ? "no wave file"
                                                                            : "not a regular file";
        }
        // A wave file starts "RIFF", four bytes of length, then "WAVE".
        if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
            return "no wave file";
        return nullptr;
    }

    void beepInstead(const QString& fileName, const char* reason)
    {
        qCWarning(lcTavel).nospace() << "Cannot play sound " << fileName << ": " << reason;
        QApplication::beep();
    }

    void unreadable(const QString& fileName)
    {
        beepInstead(fileName, "unreadable wave");
    }

    // The player module, loaded once; its functions are null when it cannot be found.
    struct Player {
        soundmodule::Prepare prepare = nullptr;
        soundmodule::Play play = nullptr;
    };

    Player load()
    {
        Player player;
        const QStringList candidates {
            QCoreApplication::applicationDirPath() + QStringLiteral("/" TAVEL_SOUND_MODULE_INSTALLED),
            QStringLiteral(TAVEL_SOUND_MODULE_BUILT),
        };
        for (const QString& path : candidates) {
            QLibrary module(path);
            if (!module.load())
                continue;
            player.prepare
                = reinterpret_cast<soundmodule::Prepare>(module.resolve(soundmodule::kPrepareName));
            player.play = reinterpret_cast<soundmodule::Play>(module.resolve(soundmodule::kPlayName));
            if (player.prepare && player.play)
                break;
            player = {};
        }
        if (!player.prepare) {
            qCWarning(lcTavel) << "No sound player module at" << candidates;
            return player;
        }
        player.prepare();
        return player;
    }

    const Player& player()
    {
        static const Player p = load();
        return p;
    }

    bool mayLoad()
    {
        return !hook() && qobject_cast<QApplication*>(QCoreApplication::instance());
    }

    // The sound, or the beep in its place, is on its way.
    void start(const QString& fileName)
    {
        if (const char* reason = refusal(fileName)) {
            beepInstead(fileName, reason);
            return;
        }
        const Player& p = player();
        if (!p.play)
            beepInstead(fileName, "no sound player");
        else if (!p.play(fileName, &unreadable))
            beepInstead(fileName, "no audio output");
    }

} // namespace

void playSound(const QString& fileName)
{
    if (hook()) {
        hook()(fileName);
        return;
    }
    if (!mayLoad())
        return;
    start(fileName);
    qCDebug(lcTiming) << "page sound requested";
}

void prepareSound()
{
    if (mayLoad())
        player();
}

void setSoundHook(std::function<void(const QString& fileName)> h)
{
    hook() = std::move(h);
}

} // namespace platform
