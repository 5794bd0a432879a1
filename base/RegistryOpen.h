#pragma once
// A registry object that is freed when it goes out of scope, with the string
// helpers the dialogs use.

#include "platform/Registry.h"

#include <memory>

namespace qlx {

struct TRegistryOpen {
    explicit TRegistryOpen(HKEY root = HKEY_CURRENT_USER, uint32_t access = KEY_ALL_ACCESS)
        : Registry(std::make_unique<TRegistry>(root, access))
    {
    }
    TRegistry* operator->() const { return Registry.get(); }

    // The string value of the open key, or def when it is missing or empty.
    QString ReadString(const QString& name, const QString& def) const;
    void WriteString(const QString& name, const QString& value);

    std::unique_ptr<TRegistry> Registry;
};

} // namespace qlx
