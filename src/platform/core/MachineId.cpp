/*
 * Finds an identifier for this machine by trying the test override, then two system files whose
 * first trimmed line counts, then the host name as UTF-8; the first non-empty answer is returned.
 */
#include "platform/core/MachineId.h"

#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"

#include <QSysInfo>

namespace platform {

namespace {

    QByteArray g_fixedId;

    QByteArray firstLineOf(const char* path)
    {
        try {
            // A few dozen bytes; a link is how some systems provide it.
            return readRegularFile(QString::fromLatin1(path), 4096, Links::Follow)
                .split('\n')
                .value(0)
                .trimmed();
        } catch (const Error&) {
            return {};
        }
    }

} // namespace

QByteArray machineId()
{
    if (!g_fixedId.isEmpty())
        return g_fixedId;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        // A file that cannot be read, or whose first line is blank, gives an empty id and falls
        // through to the next path.
        if (QByteArray id = firstLineOf(path); !id.isEmpty())
            return id;
    }
    return QSysInfo::machineHostName().toUtf8();
}

void setMachineIdForTesting(const QByteArray& id)
{
    g_fixedId = id;
}

} // namespace platform
