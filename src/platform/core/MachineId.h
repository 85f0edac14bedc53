#pragma once

#include <QByteArray>

// What tells this machine from the others that share a notes folder.
namespace platform {

// The system's machine identifier (/etc/machine-id, else D-Bus's copy of it), else the host
// name; stable across starts. Empty only when the system gives none of them.
QByteArray machineId();

// Tests fix it; an empty value restores the system's.
void setMachineIdForTesting(const QByteArray& id);

} // namespace platform
