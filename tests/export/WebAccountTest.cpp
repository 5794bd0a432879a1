// The web account's rules: which stored domains make links, how the user
// name and password travel in addresses, how the service's replies read, and
// the account's writes to the user's settings.

#include "export/WebAccount.h"

#include "base/GeneralProcs.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "TestSupport.h"
#include "tests/common/TestRegistryKey.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Only a bare host name passes: dots between non-empty labels, and hyphens only inside a label.
// Characters that would shift the meaning of an address built round the name, such as a slash,
// colon, at sign, question mark or hash, make it fail.
TEST(WebAccountRules, HostNames)
{
    struct Case {
        const char* text;
        bool host;
    };
    const Case cases[] = {
        {"example.org", true},
        {"EXAMPLE.org", true},
        {"a-b.c0.net", true},
        {"localhost", true},
        {"127.0.0.1", true},
        {"", false},
        {"example.org/evil", false},
        {"example.org:8080", false},
        {"user@example.org", false},
        {"javascript:alert(1)", false},
        {"a..b", false},
        {".example.org", false},
        {"example.org.", false},
        {"-a.org", false},
        {"a-.org", false},
        {"ex ample.org", false},
        {"ejémplo.org", false},
        {"a?b", false},
        {"a#b", false},
        {"a\\b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebHostName(QString::fromUtf8(c.text)), c.host) << c.text;
    // A label may have 63 characters; the next line shows that one more is refused.
    EXPECT_TRUE(IsWebHostName(QString(63, u'a') + ".org"));
    EXPECT_FALSE(IsWebHostName(QString(64, u'a') + ".org"));
    // Each of the 126 letters becomes "a.", which makes 252 characters, and the closing "aa"
    // brings the name to 254. Its labels are one or two characters long, so only the total length
    // can make it fail.
    EXPECT_FALSE(IsWebHostName(QString(126, u'a').replace(QStringLiteral("a"), QStringLiteral("a.")) + "aa"));
}

TEST(WebAccountRules, PasswordDigestIsLowerHexMd5OfUtf8)
{
    EXPECT_EQ(WebPasswordDigest("secret"), QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a"));
    // The ñ makes the digest depend on the encoding: UTF-8 hashes it as two bytes, where a
    // one-byte code page would give another result.
    EXPECT_EQ(WebPasswordDigest(QStringLiteral("a&b #ñ")), QStringLiteral("3e11aa0f80490290e15f4d6201470e6a"));
}

TEST(WebAccountRules, LinksOfAnAccount)
{
    // The account holds the password scrambled, so the links have to unscramble it before hashing:
    // the crypt value below is the digest of "secret" itself. The capitals in the domain must come
    // out in lower case.
    const TWebAccount account{"ana", ScrambleText("secret", kWebPasswordKey), "Puzzles.Example.org"};
    const std::optional<TWebAccountLinks> links = WebAccountLinks(account);
    ASSERT_TRUE(links);
    EXPECT_EQ(links->Home, QStringLiteral("https://puzzles.example.org/ana/"));
    EXPECT_EQ(links->AdminShown, QStringLiteral("https://puzzles.example.org/ana/admin/"));
    EXPECT_EQ(links->AdminOpened,
              QStringLiteral("https://puzzles.example.org/ana/admin/?crypt=5eb65d433a752f20d1da4eb86c784c8a"));
    EXPECT_EQ(WebPasswordResetLink(account), QStringLiteral("https://puzzles.example.org/ana/admin/?login=1"));
}

TEST(WebAccountRules, UserNameIsPercentEncodedInLinks)
{
    // The name must stay one path segment, so its slashes become %2F and cannot start a new
    // folder, while ? and # cannot begin a query or fragment. The ñ is encoded as its two UTF-8
    // bytes, %C3%B1.
    const TWebAccount account{QStringLiteral("a b/../c?d#e&ñ"), ScrambleText("x", kWebPasswordKey), "example.org"};
    const std::optional<TWebAccountLinks> links = WebAccountLinks(account);
    ASSERT_TRUE(links);
    EXPECT_EQ(links->Home, QStringLiteral("https://example.org/a%20b%2F..%2Fc%3Fd%23e%26%C3%B1/"));
    EXPECT_EQ(WebPasswordResetLink(account),
              QStringLiteral("https://example.org/a%20b%2F..%2Fc%3Fd%23e%26%C3%B1/admin/?login=1"));
}

TEST(WebAccountRules, OddDomainsOrNoUserMakeNoLink)
{
    const char* domains[]
        = {"evil.org/phish?", "evil.org:81", "x@evil.org", "", "javascript:alert(1)", "file:///etc/passwd"};
    for (const char* domain : domains) {
        // User and password are good here, so the domain alone can be the reason for the refusal.
        const TWebAccount account{"ana", ScrambleText("pw", kWebPasswordKey), QString::fromUtf8(domain)};
        QString why;
        EXPECT_FALSE(WebAccountLinks(account, &why)) << domain;
        EXPECT_TRUE(why.contains(QStringLiteral("no es un nombre de servidor válido"))) << why.toStdString();
        // Cleared so that the check below sees the reason given by the second call and not the
        // text left by the first.
        why.clear();
        EXPECT_FALSE(WebPasswordResetLink(account, &why)) << domain;
        EXPECT_FALSE(why.isEmpty());
    }
    QString why;
    EXPECT_FALSE(WebAccountLinks(TWebAccount{"", "", "example.org"}, &why));
    EXPECT_EQ(why, QStringLiteral("No hay ninguna cuenta guardada."));
}

TEST(WebAccountRules, DeleteAddressEncodesUserAndPassword)
{
    // This base ends in a slash and the one further down does not; both must give exactly one
    // slash before "scripts".
    const QUrl url
        = DeleteAccountURL("https://svc.example.org/", QStringLiteral("ana maría"), QStringLiteral("a&b #ñ"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://svc.example.org/scripts/delete_user.php?username=ana%20mar%C3%ADa"
                             "&password=a%26b%20%23%C3%B1"));
    // An unencoded # in the password would end the query there and push the rest into the
    // fragment.
    EXPECT_TRUE(url.fragment().isEmpty());
    // A password that looks like another parameter must stay inside its own value, so its = and &
    // are encoded and the user remains "u".
    EXPECT_EQ(DeleteAccountURL("http://127.0.0.1:8000", "u", "p=1&username=x").toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8000/scripts/delete_user.php?username=u&password=p%3D1%26username%3Dx"));
    EXPECT_TRUE(DeleteAccountURL("", "u", "p").isEmpty());
}

TEST(WebAccountRules, ChangePasswordRequest)
{
    EXPECT_EQ(ChangePasswordURL("https://svc.example.org").toString(),
              QStringLiteral("https://svc.example.org/scripts/change_pass.php"));
    // Blanks and tabs are cut from the ends of both passwords, while the space inside "old pw"
    // stays.
    const auto fields = ChangePasswordFields("ana", "  old pw ", " new pw\t");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], std::make_pair(QStringLiteral("username"), QStringLiteral("ana")));
    EXPECT_EQ(fields[1], std::make_pair(QStringLiteral("password"), QStringLiteral("old pw")));
    EXPECT_EQ(fields[2], std::make_pair(QStringLiteral("new_password"), QStringLiteral("new pw")));
}

TEST(WebAccountRules, DeleteReplies)
{
    struct Case {
        const char* reply;
        TDeleteReplyKind kind;
        const char* message;
    };
    // The deciding line may stand anywhere in the reply. A msg= line means a refusal even when no
    // text follows it, and its text is trimmed; a reply with neither ok=1 nor msg= is unclear and
    // must not count as deleted.
    const Case cases[] = {
        {"ok=1", TDeleteReplyKind::Deleted, ""},
        {"status\nok=1\n", TDeleteReplyKind::Deleted, ""},
        {"msg=La contraseña no es válida", TDeleteReplyKind::Refused, "La contraseña no es válida"},
        {"x\nmsg=  Cuenta bloqueada \n", TDeleteReplyKind::Refused, "Cuenta bloqueada"},
        {"msg=", TDeleteReplyKind::Refused, ""},
        {"ok=0", TDeleteReplyKind::Unclear, ""},
        {"<html>Error 500</html>", TDeleteReplyKind::Unclear, ""},
        {"", TDeleteReplyKind::Unclear, ""},
    };
    for (const Case& c : cases) {
        const TDeleteReply r = ReadDeleteReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(r.Kind, c.kind) << c.reply;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message)) << c.reply;
    }
    EXPECT_TRUE(WebReplyOk("a\nok=1"));
    EXPECT_FALSE(WebReplyOk("ok=0"));
    EXPECT_FALSE(WebReplyOk("OK=1"));
}

// Gives each test a fresh registry key and the three account fields. The store changes these
// fields in place, so they are members, which outlive any store made in a test body.
class WebAccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override { key = FreshTestKey(QStringLiteral("QlxWebAccountTest")); }
    std::function<std::unique_ptr<TRegistry>()> Opener() const { return KeyOpener(key); }
    std::unique_ptr<TRegistry> Key() const { return Opener()(); }
    // Looks at the file behind the current user's hive: the owner must be able to read it, and
    // group and others may neither read nor write.
    static bool OwnerOnly()
    {
        const auto perms = QFile::permissions(HivePath(HKEY_CURRENT_USER));
        return (perms & QFileDevice::ReadOwner)
            && !(perms
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther));
    }
    QString key;
    QString user = "ana", password = ScrambleText("secret", kWebPasswordKey), domain = "example.org";
};

TEST_F(WebAccountStoreTest, ForgetClearsTheFieldsAndTheStoredValues)
{
    {
        // This block ends the key's life before the store opens the key for itself.
        auto reg = Key();
        reg->WriteString("username", user);
        reg->WriteString("Web_password", password);
        reg->WriteString("domain", domain);
        // A value that is not the account's, to show that Forget removes its own values and leaves
        // the rest of the key alone.
        reg->WriteString("Other", "kept");
    }
    TWebAccountStore store(user, password, domain, Opener());
    EXPECT_EQ(store.PlainPassword(), QStringLiteral("secret"));
    store.Forget();
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(domain.isEmpty());
    auto reg = Key();
    // The user name only has to read as empty, whereas the password and domain values must be gone
    // altogether.
    EXPECT_EQ(reg->ReadString("username"), QString());
    EXPECT_FALSE(reg->ValueExists("Web_password"));
    EXPECT_FALSE(reg->ValueExists("domain"));
    EXPECT_EQ(reg->ReadString("Other"), QStringLiteral("kept"));
    EXPECT_TRUE(OwnerOnly());
}

TEST_F(WebAccountStoreTest, NewPasswordIsStoredScrambledAtOnce)
{
    TWebAccountStore store(user, password, domain, Opener());
    // The outer blanks are dropped before scrambling. The call updates the password field and the
    // registry together, with no separate save.
    store.SetPlainPassword(QStringLiteral(" nueva ñ "));
    EXPECT_EQ(UnscrambleText(password, kWebPasswordKey), QStringLiteral("nueva ñ"));
    auto reg = Key();
    EXPECT_EQ(reg->ReadString("Web_password"), password);
    EXPECT_NE(reg->ReadString("Web_password"), QStringLiteral("nueva ñ"));
    EXPECT_EQ(store.Account().Username, QStringLiteral("ana"));
    EXPECT_TRUE(OwnerOnly());
    QFile hive(HivePath(HKEY_CURRENT_USER));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    // Searches the raw file, so a plain copy under any value name would be found. Only the ASCII
    // part of the password is looked for, which does not depend on how the file writes ñ.
    EXPECT_FALSE(QString::fromUtf8(hive.readAll()).contains(QStringLiteral("nueva")));
}

} // namespace

namespace {

// Puts a fake desktop store behind the account tests. The fixture keeps its own pointer to the
// fake, so a test can inspect Secrets or switch Running off after handing it over.
class SecretStoreTest : public WebAccountStoreTest {
protected:
    void SetUp() override
    {
        // Must run as well, since Key() and StoreKey() need the key name it sets.
        WebAccountStoreTest::SetUp();
        SetSecretStore(desktop);
    }
    // A secret is filed under the registry path of its key followed by the value's name, so equal
    // value names in different keys do not collide.
    QString StoreKey() const { return Key()->CurrentPath() + QStringLiteral("\\Web_password"); }
    QByteArray HiveBytes() const
    {
        QFile hive(HivePath(HKEY_CURRENT_USER));
        return hive.open(QIODevice::ReadOnly) ? hive.readAll() : QByteArray();
    }
    std::shared_ptr<test::TFakeSecretStore> desktop = std::make_shared<test::TFakeSecretStore>(true);
};

} // namespace

// With the desktop's store running the password never stays in the
// settings file: an old entry moves into the store when it is read.
TEST_F(SecretStoreTest, ThePasswordLivesInTheDesktopsStore)
{
    {
        // Writes the password straight into the registry, as an entry from before the store was in
        // use.
        auto reg = Key();
        reg->WriteString("username", user);
        reg->WriteString("Web_password", password);
    }
    {
        auto reg = Key();
        // The first read returns the text still scrambled and, as a side effect, moves it:
        // afterwards the registry value is gone and the store has it.
        EXPECT_EQ(ReadSecret(*reg, "Web_password"), password);
        EXPECT_FALSE(reg->ValueExists("Web_password"));
        EXPECT_EQ(desktop->Secrets.value(StoreKey()), password);
        // Read again: from the store.
        EXPECT_EQ(ReadSecret(*reg, "Web_password"), password);
    }
    TWebAccountStore store(user, password, domain, Opener());
    store.SetPlainPassword(QStringLiteral("nueva ñ"));
    // The desktop's store also receives the scrambled form, not the plain password.
    EXPECT_EQ(UnscrambleText(desktop->Secrets.value(StoreKey()), kWebPasswordKey), QStringLiteral("nueva ñ"));
    EXPECT_FALSE(Key()->ValueExists("Web_password"));
    EXPECT_FALSE(HiveBytes().contains("Web_password"));
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    store.Forget();
    EXPECT_FALSE(desktop->Secrets.contains(StoreKey()));
}

// Without a store the password stays in the settings file, which only its
// owner may read, and the user is told so once.
TEST_F(SecretStoreTest, WithoutAStoreThePasswordStaysOnDiskAndTheUserIsToldOnce)
{
    desktop->Running = false;
    TWebAccountStore store(user, password, domain, Opener());
    store.SetPlainPassword(QStringLiteral("una"));
    // The second save is what tests "once": two writes to disk may raise only one message.
    store.SetPlainPassword(QStringLiteral("otra"));
    EXPECT_EQ(UnscrambleText(Key()->ReadString("Web_password"), kWebPasswordKey), QStringLiteral("otra"));
    EXPECT_TRUE(OwnerOnly());
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text, SecretOnDiskText());
    // With no store running the read falls back to the registry value. The key returned by Key()
    // lives until the whole expression ends, so the reference passed on stays valid.
    EXPECT_EQ(ReadSecret(*Key(), "Web_password"), password);
}

} // namespace qlx::test
