#pragma once
// A test's own settings hives: the process's user and machine hives are
// files in a fresh temporary folder, so that no key one test writes reaches
// another.

#include "TestSupport.h"

#include <QFile>
#include <QString>

namespace qlx::test {

// Points both hives into a fresh temporary folder; returns that folder.
inline QString UseFreshHives()
{
    const QString root = TempDir();
    qputenv("QLX_USER_HIVE", QFile::encodeName(root + QStringLiteral("/user.reg")));
    qputenv("QLX_MACHINE_HIVE", QFile::encodeName(root + QStringLiteral("/machine.reg")));
    return root;
}

} // namespace qlx::test
