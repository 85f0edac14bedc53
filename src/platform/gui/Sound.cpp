#include "platform/gui/Sound.h"

#include "platform/core/Log.h"
#include "platform/gui/SoundModule.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    std::function<void(const QString&, unsigned)>& hook()
    {
        static std::function<void(const QString&, unsigned)> h;
        return h;
    }

    // Why the file cannot be the page sound, or nothing when it may be. O_NONBLOCK: opening a
    // FIFO for reading would otherwise wait for a writer, and freeze the page turn with it.
    const char* refusal(const QString& fileName)
    {
        if (fileName.isEmpty())
            return "no file name";
        const int fd
            = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return "no wave file";
        struct stat st { };
        const char* reason = nullptr;
        char head[12];
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            reason = "not a regular file";
        else if (st.st_size > MaxSoundFileBytes)
            reason = "file too large";
        // A wave file starts "RIFF", four bytes of length, then "WAVE".
        else if (::pread(fd, head, sizeof head, 0) != sizeof head || memcmp(head, "RIFF", 4) != 0
            || memcmp(head + 8, "WAVE", 4) != 0)
            reason = "no wave file";
        ::close(fd);
        return reason;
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
            player.prepare = reinterpret_cast<soundmodule::Prepare>(module.resolve(soundmodule::PrepareName));
            player.play = reinterpret_cast<soundmodule::Play>(module.resolve(soundmodule::PlayName));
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

void playSound(const QString& fileName, unsigned flags)
{
    if (hook()) {
        hook()(fileName, flags);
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

void setSoundHook(std::function<void(const QString& fileName, unsigned flags)> h)
{
    hook() = std::move(h);
}

} // namespace platform
