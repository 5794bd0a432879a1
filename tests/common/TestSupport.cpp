#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace qlx::test {

TestMsgBoxResponder& MsgBoxes()
{
    static TestMsgBoxResponder responder;
    return responder;
}

QString TempDir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

// The checkout's folders are compiled into this file alone, so every other
// test object is the same in every checkout and shared through ccache.
QString DataFile(const QString& name)
{
    return QDir(QStringLiteral(QLX_TEST_DATA_DIR)).filePath(name);
}

QString BinaryFile(const QString& name)
{
    return QDir(QStringLiteral(QLX_TEST_BINARY_DIR)).filePath(name);
}

} // namespace qlx::test
