// Main of every test executable: an offscreen QGuiApplication (a
// QApplication for widget tests), isolated hives
// and settings folders, and the scripted message-box responder.

#include "TestSupport.h"

#ifdef QLX_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResetResponder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        qlx::test::MsgBoxes().Clear();
        qlx::test::MsgBoxes().decide = nullptr;
        qlx::SetMsgBoxResponder(&qlx::test::MsgBoxes());
        qlx::SetSecretStore(std::make_shared<qlx::test::TFakeSecretStore>(false));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Headless, unless a child run asks for a platform that other programs
    // can meet (the X clipboard).
    const QByteArray platform = qgetenv("QLX_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    // Keep tests away from the user's real settings.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QLX_TEST_KEEP_ENV")) {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("QLX_USER_HIVE", (home.path() + "/user.reg").toUtf8());
        qputenv("QLX_MACHINE_HIVE", (home.path() + "/machine.reg").toUtf8());
    }
    ::testing::InitGoogleTest(&argc, argv);
    qlx::test::RunBeforeApplicationSteps();
#ifdef QLX_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    // Logic tests paint and read the clipboard at most: no widgets.
    QGuiApplication app(argc, argv);
#endif
    qlx::SetMsgBoxResponder(&qlx::test::MsgBoxes());
    qlx::SetSecretStore(std::make_shared<qlx::test::TFakeSecretStore>(false));
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetResponder);
    return RUN_ALL_TESTS();
}
