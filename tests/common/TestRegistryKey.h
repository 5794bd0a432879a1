#pragma once
// A registry key of the running test's own, so that values one test writes
// never reach another, and the opener the program's stores take for it.

#include "platform/Registry.h"

#include <QString>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace qlx::test {

// "\Software\<folder>\<test name>", emptied before the test uses it.
inline QString FreshTestKey(const QString& folder)
{
    const QString key = QStringLiteral("\\Software\\") + folder + QLatin1Char('\\')
        + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TRegistry reg;
    reg.DeleteKey(key);
    return key;
}

// Opens the key, making it when missing.
inline std::function<std::unique_ptr<TRegistry>()> KeyOpener(const QString& key)
{
    return [key] {
        auto r = std::make_unique<TRegistry>();
        r->OpenKey(key, true);
        return r;
    };
}

} // namespace qlx::test
