// The web account windows, headless, against the stand-in web service on
// 127.0.0.1: deleting the account (what the password looks like when it
// arrives, and every kind of reply), forgetting it, changing the password,
// and the links to the account's pages.

#include "export/ui/WebAdminDi.h"

#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/ui/Controls.h"
#include "platform/Registry.h"
#include "tests/common/TestRegistryKey.h"
#include "tests/common/WebTestServer.h"
#include "tests/common/ModalAnswers.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace qlx::test {
namespace {

// Drives the account window TWebAdminDi and its password window against a local web server. The
// fixture holds the account twice, in its own strings and in a registry key, and TWebAccountStore
// changes both. A click runs the whole exchange before it returns, so the server's reply, the
// message box answers and answerDialog have to be set first. Afterwards the tests compare the
// requests received, the boxes shown, the window's result and both copies of the account.
const QString kNoConnectionText
    = QStringLiteral("No se pudo conectar al sitio web. Asegúrese de estar en línea e inténtelo nuevamente.");

// The store works on user, password and domain themselves, so a test sees a cleared or changed
// account directly in these members. They are declared before the store and so outlive it.
class WebAdmin : public ::testing::Test {
protected:
    void SetUp() override
    {
        key = FreshTestKey(QStringLiteral("QlxWebAdminTest"));
        SetAccount(QStringLiteral("ana"), QStringLiteral("secret"), QStringLiteral("puzzles.example.org"));
        store = std::make_unique<TWebAccountStore>(user, password, domain, KeyOpener(key));
        // The list of message boxes is shared by the tests, so what an earlier one left is
        // dropped.
        MsgBoxes().Clear();
        // Links are recorded instead of opened. The lambda holds this fixture, which is why
        // TearDown has to put the previous opener back.
        previousOpener = SetUrlOpener([this](const QUrl& u) {
            opened << u.toString(QUrl::FullyEncoded);
            return true;
        });
    }
    void TearDown() override { SetUrlOpener(previousOpener); }

    // The account as the main window holds it and as the user hive has it.
    void SetAccount(const QString& u, const QString& plain, const QString& d)
    {
        user = u;
        // The password is scrambled in memory and in the registry alike, so tests unscramble it
        // before comparing it with plain text.
        password = ScrambleText(plain, kWebPasswordKey);
        domain = d;
        TRegistry reg;
        reg.OpenKey(key, true);
        reg.WriteString("username", user);
        reg.WriteString("Web_password", password);
        reg.WriteString("domain", domain);
    }
    bool StartServer()
    {
        if (!server.Start())
            return false;
        // The last part of the address is the name the tests give to SetReply. Until the server
        // has started, service stays empty.
        service = server.Url(QStringLiteral("svc"));
        return true;
    }
    // Reads service at the moment of the call, so a test that sends requests has to start the
    // server first.
    std::unique_ptr<TWebAdminDi> Make()
    {
        TWebAdminEnv env;
        env.store = store.get();
        env.service = service;
        return std::make_unique<TWebAdminDi>(env);
    }
    // Opens the key anew on each call, so the values read are those stored by then.
    std::unique_ptr<TRegistry> Key() const
    {
        auto r = std::make_unique<TRegistry>();
        r->OpenKey(key, true);
        return r;
    }
    // Compares with the account that SetUp creates, so it is of no use after a test has called
    // SetAccount with other values. In the registry it looks at the user name only.
    bool AccountKept() const
    {
        return user == QStringLiteral("ana") && UnscrambleText(password, kWebPasswordKey) == QStringLiteral("secret")
            && domain == QStringLiteral("puzzles.example.org") && Key()->ReadString("username") == user;
    }
    // Texts in the order the boxes were asked, questions to the user included.
    QStringList BoxTexts() const
    {
        QStringList out;
        for (const MsgBoxRequest& r : MsgBoxes().Asked())
            out << r.text;
        return out;
    }
    // The change-password window filled in and closed with OK.
    void AnswerPasswords(const QString& oldPass, const QString& newPass)
    {
        // The strings are captured by value because the window opens only later, when the test
        // clicks. The cast throws if a window of another type appears.
        answerDialog = [this, oldPass, newPass](QDialog& d) {
            auto& cp = dynamic_cast<TChangePasswordDi&>(d);
            // Read before the field is overwritten, so a test can see what the window offered.
            shownOldPass = cp.OldPass->text();
            cp.OldPass->setText(oldPass);
            cp.NewPass->setText(newPass);
            // OK counts only if the window has enabled it; otherwise the answer is the same as
            // closing the window.
            return cp.OKBtn->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    QString key;
    QString user, password, domain;
    QString service;
    std::unique_ptr<TWebAccountStore> store;
    TWebTestServer server;
    // Looked up each time a window opens, so a test may set or replace it after the fixture is
    // built.
    std::function<int(QDialog&)> answerDialog;
    // The windows it opens are answered by answerDialog (none: closed).
    ModalAnswers answers{[this](QDialog& d) {
        return answerDialog ? answerDialog(d) : int(QDialog::Rejected);
    }};
    QString shownOldPass;
    QStringList opened;
    UrlOpener previousOpener;
};

// Goes before Make(), which copies the server's address into the window's settings.
#define START_SERVER() QLX_REQUIRE_WEB_SERVER(server, StartServer())

TEST_F(WebAdmin, LinksShowTheAccountPagesAndOpenThroughTheOpener)
{
    auto d = Make();
    EXPECT_TRUE(d->LinkProblem.isEmpty());
    EXPECT_EQ(d->WebHome->text(), QStringLiteral("https://puzzles.example.org/ana/"));
    // The label shows the address without the query that the click adds further down.
    EXPECT_EQ(d->WebAdmin->text(), QStringLiteral("https://puzzles.example.org/ana/admin/"));
    auto* home = d->findChild<TUrlLabel*>(QStringLiteral("WebHome"));
    auto* admin = d->findChild<TUrlLabel*>(QStringLiteral("WebAdmin"));
    ASSERT_TRUE(home && admin);
    // The window is never shown, so the labels get a size by hand; mouseClick aims at the middle
    // of the widget.
    home->resize(200, 20);
    admin->resize(200, 20);
    QTest::mouseClick(home, Qt::LeftButton);
    QTest::mouseClick(admin, Qt::LeftButton);
    EXPECT_EQ(opened,
              (QStringList{"https://puzzles.example.org/ana/",
                           "https://puzzles.example.org/ana/admin/?crypt=5ebe2294ecd0e0f08eab7690d2a6ee69"}));
}

TEST_F(WebAdmin, AnOddStoredDomainMakesNoLink)
{
    // The slash and the question mark would turn the rest of the domain into a path and a query,
    // so it can't pass as a server name.
    SetAccount(QStringLiteral("ana"), QStringLiteral("secret"), QStringLiteral("evil.org/phish?x="));
    auto d = Make();
    EXPECT_TRUE(d->LinkProblem.contains(QStringLiteral("no es un nombre de servidor válido")));
    EXPECT_TRUE(d->WebHome->text().isEmpty());
    EXPECT_TRUE(d->WebHome->URL().isEmpty());
    EXPECT_TRUE(d->WebAdmin->URL().isEmpty());
    d->WebAdmin->resize(200, 20);
    // Clicking a label without an address opens nothing.
    QTest::mouseClick(d->WebAdmin, Qt::LeftButton);
    // The reset page is refused too, with the reason.
    answerDialog = [](QDialog& dialog) {
        dynamic_cast<TChangePasswordDi&>(dialog).Button1->click();
        return int(QDialog::Rejected);
    };
    d->ChangePasswordBut->click();
    EXPECT_TRUE(opened.isEmpty());
    // One box for both clicks together, with the same text the window keeps in LinkProblem.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, d->LinkProblem);
}

TEST_F(WebAdmin, DeleteSendsUserAndPasswordIntactAndClearsTheAccount)
{
    START_SERVER();
    // A raw "&" would start a new query item and a raw "#" would cut the query off; the space and
    // the accents need encoding as well. Two items on arrival show that the password was not
    // split.
    SetAccount(QStringLiteral("ana maría"), QStringLiteral("a&b #ñ"), QStringLiteral("puzzles.example.org"));
    server.SetReply("svc", R"({"body": "ok=1\n"})");
    auto d = Make();
    // The answer to the confirmation has to wait in the queue, because the click returns only
    // after the whole deletion.
    MsgBoxes().Queue(IDOK);
    d->Button1->click();
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject r = requests[0].toObject();
    EXPECT_EQ(r["method"].toString(), QStringLiteral("GET"));
    EXPECT_EQ(r["path"].toString(), QStringLiteral("/svc/scripts/delete_user.php"));
    const QUrlQuery query(r["query"].toString());
    EXPECT_EQ(query.queryItemValue("username", QUrl::FullyDecoded), QStringLiteral("ana maría"));
    EXPECT_EQ(query.queryItemValue("password", QUrl::FullyDecoded), QStringLiteral("a&b #ñ"));
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(domain.isEmpty());
    auto reg = Key();
    // The user name reads as empty, while the password and the domain have to be gone as values.
    EXPECT_EQ(reg->ReadString("username"), QString());
    EXPECT_FALSE(reg->ValueExists("Web_password"));
    EXPECT_FALSE(reg->ValueExists("domain"));
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("Cuenta eliminada"));
    EXPECT_EQ(MsgBoxes().Asked().back().flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
}

TEST_F(WebAdmin, DeleteRepliesThatAreNotDoneKeepTheAccountAndTheWindow)
{
    START_SERVER();
    struct Case {
        const char* reply;
        QString box;
    };
    // A "msg=" reply is shown as it stands, and any other text is quoted below a fixed sentence. A
    // status of 500, a blank body and a redirect all end in the connection message, even where the
    // body says "ok=1".
    const Case cases[] = {
        {R"({"body": "msg=La contraseña no es válida"})", QStringLiteral("La contraseña no es válida")},
        {R"({"body": "<b>Error</b> interno"})",
         QStringLiteral("El sitio web no confirmó el cierre de la cuenta.\r\r<b>Error</b> interno")},
        {R"({"status": 500, "body": "ok=1"})", kNoConnectionText},
        {R"({"body": "  \n"})", kNoConnectionText},
        {R"({"status": 302, "location": "http://127.0.0.2:1/x", "body": "ok=1"})", kNoConnectionText},
    };
    for (const Case& c : cases) {
        server.SetReply("svc", c.reply);
        auto d = Make();
        // -1 is neither Accepted nor Rejected, so if the window closed in either way the result
        // would change.
        d->setResult(-1);
        MsgBoxes().Clear();
        MsgBoxes().Queue(IDOK);
        d->Button1->click();
        EXPECT_TRUE(AccountKept()) << c.reply;
        EXPECT_EQ(d->result(), -1) << c.reply;
        // The first box is the confirmation, the second the error.
        ASSERT_EQ(MsgBoxes().Asked().size(), 2u) << c.reply;
        EXPECT_EQ(MsgBoxes().Asked()[1].text, c.box) << c.reply;
        EXPECT_EQ(MsgBoxes().Asked()[1].flags & MB_ICONMASK, MB_ICONERROR) << c.reply;
    }
}

TEST_F(WebAdmin, DeleteAsksFirstAndCancelSendsNothing)
{
    START_SERVER();
    // The server would accept the deletion, so a request sent despite the cancel would show in the
    // account as well as in the count.
    server.SetReply("svc", R"({"body": "ok=1"})");
    auto d = Make();
    MsgBoxes().Queue(IDCANCEL);
    d->Button1->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    const MsgBoxRequest& ask = MsgBoxes().Asked()[0];
    EXPECT_EQ(ask.caption, QStringLiteral("Exportar A Web"));
    // The second button of an OK/Cancel box is Cancel, so pressing Enter without reading does not
    // delete the account.
    EXPECT_EQ(ask.flags & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(ask.flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(server.Requests().size(), 0);
    EXPECT_TRUE(AccountKept());
}

TEST_F(WebAdmin, ForgetClearsTheAccountOnlyWhenConfirmed)
{
    // One window gets both answers in turn: after the cancel it has to be still open, with its
    // result untouched, for the second click to count.
    auto d = Make();
    d->setResult(-1);
    MsgBoxes().Queue(IDCANCEL);
    d->Button2->click();
    EXPECT_TRUE(AccountKept());
    EXPECT_EQ(d->result(), -1);
    MsgBoxes().Queue(IDOK);
    d->Button2->click();
    EXPECT_TRUE(user.isEmpty() && password.isEmpty() && domain.isEmpty());
    EXPECT_FALSE(Key()->ValueExists("Web_password"));
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("¿Está seguro que desea borrar su nombre de usuario y contraseña?"));
}

// OK needs text other than spaces in both fields, and the rule is applied again at each change:
// emptying the old password later disables the button once more.
TEST_F(WebAdmin, ChangePasswordWindowRules)
{
    TChangePasswordDi d;
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.OldPass->setText("old");
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.NewPass->setText("   ");
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.NewPass->setText("x");
    EXPECT_TRUE(d.OKBtn->isEnabled());
    d.OldPass->setText(" ");
    EXPECT_FALSE(d.OKBtn->isEnabled());
    EXPECT_EQ(d.OldPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.NewPass->echoMode(), QLineEdit::Password);
    // The window opens the address it was given unchanged, through the opener that SetUp
    // installed.
    d.ResetAddress = QStringLiteral("https://puzzles.example.org/ana/admin/?login=1");
    d.Button1->click();
    EXPECT_EQ(opened, QStringList{"https://puzzles.example.org/ana/admin/?login=1"});
}

TEST_F(WebAdmin, FourLetterPasswordSendsNothing)
{
    START_SERVER();
    server.SetReply("svc", R"({"body": "ok=1"})");
    // Six characters as typed but four without the outer spaces, so it falls below the minimum of
    // 5 and is refused before any request.
    AnswerPasswords(QStringLiteral("secret"), QStringLiteral(" abcd "));
    auto d = Make();
    d->ChangePasswordBut->click();
    EXPECT_EQ(shownOldPass, QStringLiteral("secret"));
    EXPECT_EQ(server.Requests().size(), 0);
    EXPECT_EQ(BoxTexts(), QStringList{"La contraseña debe tener un mínimo de 5 caracteres"});
    EXPECT_TRUE(AccountKept());
}

TEST_F(WebAdmin, FiveLetterPasswordIsSentAndStored)
{
    START_SERVER();
    server.SetReply("svc", R"({"body": "ok=1"})");
    // Five characters once trimmed, though six bytes in UTF-8: the shortest password accepted. The
    // spaces around the old one are dropped too, so "secret" is sent.
    AnswerPasswords(QStringLiteral(" secret "), QStringLiteral(" abcdé "));
    auto d = Make();
    d->ChangePasswordBut->click();
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject r = requests[0].toObject();
    EXPECT_EQ(r["method"].toString(), QStringLiteral("POST"));
    EXPECT_EQ(r["path"].toString(), QStringLiteral("/svc/scripts/change_pass.php"));
    const QJsonArray fields = r["fields"].toArray();
    ASSERT_EQ(fields.size(), 3);
    // The fields are compared by position, so their order in the request is checked too.
    const char* names[] = {"username", "password", "new_password"};
    const QString values[] = {"ana", "secret", QStringLiteral("abcdé")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fields[i].toObject()["name"].toString(), QLatin1String(names[i]));
        EXPECT_EQ(QString::fromUtf8(TWebTestServer::FieldData(fields[i].toObject())), values[i]);
    }
    EXPECT_EQ(UnscrambleText(password, kWebPasswordKey), QStringLiteral("abcdé"));
    // The registry has to hold the same scrambled text as the member, not the plain password.
    EXPECT_EQ(Key()->ReadString("Web_password"), password);
    // Without a secret store the user may first be told (once a run) that
    // the password stays on disk; the change itself is confirmed last.
    ASSERT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("Contraseña cambiada"));
    EXPECT_LE(BoxTexts().size(), 2);
    // The file behind the registry key holds the password, so no one but its owner may read or
    // write it.
    const auto perms = QFile::permissions(HivePath(HKEY_CURRENT_USER));
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(
        perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TEST_F(WebAdmin, RefusedOrFailedPasswordChangeKeepsThePassword)
{
    START_SERVER();
    struct Case {
        const char* reply;
        QString box;
    };
    // "ok=0" means the site refused the login data; a status of 403 or an empty body counts as no
    // connection. The new password has six characters, so the length rule lets it through to the
    // server.
    const Case cases[] = {
        {R"({"body": "ok=0"})", QStringLiteral("Nombre de usuario o contraseña no válidos")},
        {R"({"status": 403, "body": "ok=1"})", kNoConnectionText},
        {R"({"body": ""})", kNoConnectionText},
    };
    for (const Case& c : cases) {
        server.SetReply("svc", c.reply);
        AnswerPasswords(QStringLiteral("secret"), QStringLiteral("nueva1"));
        MsgBoxes().Clear();
        auto d = Make();
        d->ChangePasswordBut->click();
        EXPECT_TRUE(AccountKept()) << c.reply;
        // Exactly one box: changing the password asks for no confirmation first.
        EXPECT_EQ(BoxTexts(), QStringList{c.box}) << c.reply;
    }
}

// Every message the program logs while the requests run, with all of Qt's
// logging on.
QStringList g_webAdminLog;
// Qt takes a plain function as message handler, with no room for captured state, so the log is a
// variable outside the fixture.
void CollectWebAdminLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_webAdminLog << text;
}

TEST_F(WebAdmin, PasswordsNeverReachTheLog)
{
    START_SERVER();
    // Has characters that are encoded on the way, but starts with "Zq9", which percent-encoding
    // leaves as it is. Searching for that start finds the password whole, encoded or cut short.
    const QString secret = QStringLiteral("Zq9&secreto ñ");
    SetAccount(QStringLiteral("ana"), secret, QStringLiteral("puzzles.example.org"));
    g_webAdminLog.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(CollectWebAdminLog);
    server.SetReply("svc", R"({"body": "ok=1"})");
    AnswerPasswords(secret, QStringLiteral("Yw7nueva"));
    auto d = Make();
    d->ChangePasswordBut->click();
    // The change above succeeded, so this deletion carries the new password, and it ends in a
    // failure: the log covers both passwords and both outcomes.
    server.SetReply("svc", R"({"status": 500, "body": "msg=no"})");
    MsgBoxes().Queue(IDOK);
    d->Button1->click();
    // Handler and filter rules apply to the whole process, so they are put back before the checks.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Without both requests having run, a log free of passwords would prove nothing.
    EXPECT_EQ(server.Requests().size(), 2);
    const QString all = g_webAdminLog.join(u'\n');
    // Neither password appears, whole, encoded or in part.
    EXPECT_FALSE(all.contains(QStringLiteral("Zq9")));
    EXPECT_FALSE(all.contains(QStringLiteral("Yw7")));
}

TEST_F(WebAdmin, CancelledPasswordWindowSendsNothing)
{
    START_SERVER();
    server.SetReply("svc", R"({"body": "ok=1"})");
    // Closes the window without touching its fields; the click then has to end quietly, with no
    // request and no message.
    answerDialog = [](QDialog&) {
        return int(QDialog::Rejected);
    };
    auto d = Make();
    d->ChangePasswordBut->click();
    EXPECT_EQ(server.Requests().size(), 0);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

} // namespace
} // namespace qlx::test
