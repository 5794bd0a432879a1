// "Publicar en la web...." and the tool bar's web upload button in the
// running program: the interactive export dialog in upload mode sends the
// puzzle to the web service of the product key and opens the address the
// service answers.

#include "ShellFixture.h"
#include "WebTestServer.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/ui/Controls.h"
#include "export/ui/AppletExportDi.h"
#include "shell/CWWin.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace qlx::test {
namespace {

// Drives the program's web upload against a test server, capturing the addresses meant for the
// browser instead of opening them. The tests that open a dialog start a polling timer before
// triggering the command; the timer answers the dialog while it is the active modal widget and
// keeps what it saw in variables that are checked after the trigger. Registry settings are written
// before Start, so that the starting program finds them. The last test needs no dialog and follows
// only the button's visibility.
class WebPublish : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        QLX_REQUIRE_WEB_SERVER(server, server.Start());
        previousOpener = SetUrlOpener([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The installed opener captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        SetUrlOpener(previousOpener);
        StartedMainTest::TearDown();
    }
    // Answers the export dialog once it shows: notes its mode, uploads,
    // closes it.
    void UploadWhenShown(TMain* main)
    {
        auto* timer = new QTimer(main);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* dlg = qobject_cast<TAppletExportDi*>(QApplication::activeModalWidget());
            // No export dialog is active yet, so the timer keeps polling.
            if (!dlg)
                return;
            // Stopped before the click, so that a further tick during the upload cannot click
            // again; deleteLater because this is the timer's own callback.
            timer->stop();
            timer->deleteLater();
            caption = dlg->JavExp->text();
            dlg->JavExp->click();
            dlg->reject();
        });
        timer->start();
    }
    TWebTestServer server;
    UrlOpener previousOpener;
    QStringList opened;
    QString caption;
};

TEST_F(WebPublish, MenuItemAndToolBarButtonUploadAndOpenTheServicesAddress)
{
    const QString page = server.Url(QStringLiteral("pages")) + QStringLiteral("/ana/a/");
    // In the raw string \n stays a backslash and an n, which JSON decodes to a line break: the
    // body becomes two lines, ok=1 and url= with the page address.
    server.SetReply(QStringLiteral("svc"), QStringLiteral(R"({"body": "ok=1\nurl=%1"})").arg(page).toUtf8());
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString(QStringLiteral("Web service"), server.Url(QStringLiteral("svc")));
    }
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->ActiveCWWin(), nullptr);
    auto* publish = main->findChild<QAction*>(QStringLiteral("Publishtotheweb"));
    ASSERT_NE(publish, nullptr);
    EXPECT_EQ(publish->text(), QStringLiteral("Publicar en la web...."));
    auto* button
        = main->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->findChild<QAction*>(QStringLiteral("WebUploadBut"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());

    MsgBoxes().Clear();
    UploadWhenShown(main);
    publish->trigger();
    SettleEvents();
    EXPECT_EQ(caption, QStringLiteral("Subir a la web"));
    ASSERT_EQ(opened.size(), 1) << AskedTexts().join(u'|').toStdString();
    EXPECT_TRUE(opened[0].startsWith(page)) << opened[0].toStdString();
    ASSERT_EQ(server.Requests().size(), 1);
    // The puzzle opened from a.qlx is sent under the name "a", without its extension.
    EXPECT_EQ(TWebTestServer::FieldData(TWebTestServer::Field(server.Requests()[0].toObject(), "filename")),
              QByteArray("a"));

    // Emptied so that the second round cannot pass on the first one's results. The server's list
    // is kept, which is why two requests are expected below.
    opened.clear();
    caption.clear();
    UploadWhenShown(main);
    button->trigger();
    SettleEvents();
    EXPECT_EQ(caption, QStringLiteral("Subir a la web"));
    ASSERT_EQ(opened.size(), 1) << AskedTexts().join(u'|').toStdString();
    EXPECT_TRUE(opened[0].startsWith(page));
    EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(WebPublish, StoredAccountOffersItsWindowAndForgettingItReachesTheSettings)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString(QStringLiteral("username"), QStringLiteral("ana"));
        reg.WriteString(QStringLiteral("Web_password"), ScrambleText(QStringLiteral("secret"), kWebPasswordKey));
        reg.WriteString(QStringLiteral("domain"), QStringLiteral("puzzles.example.org"));
    }
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->S.WebUsername, QStringLiteral("ana"));
    // Both start at the failing value, so a dialog that never appears fails the test.
    bool offered = false, stillOffered = true;
    QString home;
    // The upload dialog: its account button opens the account window, where
    // the account is forgotten.
    auto* timer = new QTimer(main);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dlg = qobject_cast<TAppletExportDi*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        offered = dlg->WebAdminBut->isVisible();
        // The second timer must be running before the account button is clicked, because the
        // account window is answered while that click is still in progress.
        auto* inner = new QTimer(main);
        inner->setInterval(10);
        QObject::connect(inner, &QTimer::timeout, [&, inner] {
            auto* admin = qobject_cast<TWebAdminDi*>(QApplication::activeModalWidget());
            if (!admin)
                return;
            inner->stop();
            inner->deleteLater();
            home = admin->WebHome->text();
            // Queued ahead of the click, so that the answer is ready when a message box asks.
            MsgBoxes().Queue(IDOK);
            admin->Button2->click();
        });
        inner->start();
        dlg->WebAdminBut->click();
        // Read while the dialog is still open: after reject() the button would count as invisible
        // whatever the account's state.
        stillOffered = dlg->WebAdminBut->isVisible();
        dlg->reject();
    });
    timer->start();
    main->findChild<QAction*>(QStringLiteral("Publishtotheweb"))->trigger();
    SettleEvents();
    EXPECT_TRUE(offered);
    // The home address joins the stored domain and user name, with "ana" as the folder.
    EXPECT_EQ(home, QStringLiteral("https://puzzles.example.org/ana/"));
    EXPECT_FALSE(stillOffered);
    EXPECT_TRUE(main->S.WebUsername.isEmpty());
    EXPECT_TRUE(main->S.WebPassword.isEmpty());
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    // The user name may remain as an empty value, but the password value must be gone altogether.
    EXPECT_EQ(reg.ReadString(QStringLiteral("username")), QString());
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Web_password")));
}

TEST_F(WebPublish, ToolBarButtonGoesWithTheLastPuzzle)
{
    TMain* main = Start({puzzles + "/b.qlx"});
    ASSERT_NE(main, nullptr);
    auto* bar = main->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto* button = bar->findChild<QAction*>(QStringLiteral("WebUploadBut"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    ASSERT_NE(main->ActiveCWWin(), nullptr);
    // This is the only puzzle opened, so closing it leaves the main window with none.
    main->ActiveCWWin()->close();
    SettleEvents();
    EXPECT_FALSE(bar->findChild<QAction*>(QStringLiteral("SaveButton"))->isVisible());
    EXPECT_FALSE(button->isVisible());
}

} // namespace
} // namespace qlx::test
