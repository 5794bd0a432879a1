/*
 * Reads and writes strings through the owned registry object, checking that a value exists before
 * reading it.
 */
#include "base/RegistryOpen.h"

namespace qlx {

QString TRegistryOpen::ReadString(const QString& name, const QString& def) const
{
    const QString v = Registry->ValueExists(name) ? Registry->ReadString(name) : QString();
    return v.isEmpty() ? def : v;
}

void TRegistryOpen::WriteString(const QString& name, const QString& value)
{
    Registry->WriteString(name, value);
}

} // namespace qlx
