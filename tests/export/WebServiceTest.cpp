// Requests to the web service against a local stand-in service: what is sent,
// which replies count, and the limits that keep an untrusted service in check.

#include "export/WebService.h"
#include "platform/BoundedReply.h"

#include "TestSupport.h"
#include "WebTestServer.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>

#include "GeneratedSenders.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::TWebTestServer;

// A wait window that records its use and can press "Cancelar" after a while.
class TFakeWebWait : public IWebWait {
public:
    int cancelAfterMs = -1;
    int begun = 0;
    int ended = 0;
    void Begin(std::function<void()> cancel) override
    {
        ++begun;
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, [cancel] { cancel(); });
    }
    void End() override { ++ended; }
};

// Limits for one test, restored afterwards.
class TWebLimitsScope {
public:
    explicit TWebLimitsScope(const TWebLimits& limits)
        : m_previous(SetWebLimits(limits))
    {
    }
    ~TWebLimitsScope() { SetWebLimits(m_previous); }

private:
    TWebLimits m_previous;
};

class WebService : public ::testing::Test {
protected:
    void SetUp() override { QLX_REQUIRE_WEB_SERVER(server, server.Start()); }
    TWebResult Get(const QString& segment, const QString& rest = QStringLiteral("/x.php"))
    {
        return RunWebRequest(wait, QUrl(server.Url(segment) + rest));
    }
    TWebTestServer server;
    TFakeWebWait wait;
};

TEST_F(WebService, GetReturnsTheReplyTextWithoutCookiesAndWithTheUserAgent)
{
    server.SetReply(QStringLiteral("ok"), R"({"body": "ok=1 ñ", "content_type": "text/plain; charset=utf-8"})");
    const TWebResult r = Get(QStringLiteral("ok"), QStringLiteral("/scripts/delete_user.php?username=a"));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Reply, QStringLiteral("ok=1 ñ"));
    EXPECT_EQ(wait.begun, 1);
    EXPECT_EQ(wait.ended, 1);
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject req = requests[0].toObject();
    EXPECT_EQ(req[QStringLiteral("method")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(req[QStringLiteral("path")].toString(), QStringLiteral("/ok/scripts/delete_user.php"));
    EXPECT_EQ(req[QStringLiteral("query")].toString(), QStringLiteral("username=a"));
    const QJsonObject headers = req[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("user-agent")].toString(), QStringLiteral("Quorlex 11"));
    EXPECT_FALSE(headers.contains(QStringLiteral("cookie")));
}

TEST_F(WebService, ReplyInAnotherCharacterSetIsDecodedByIt)
{
    server.SetReply(
        QStringLiteral("latin"),
        R"({"body": "msg=añ", "encoding": "latin-1", "content_type": "text/plain; charset=\"iso-8859-1\""})");
    const TWebResult r = Get(QStringLiteral("latin"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Reply, QStringLiteral("msg=añ"));
}

TEST_F(WebService, MultipartPostCarriesTextAndFileFieldsInOrder)
{
    server.SetReply(QStringLiteral("up"), R"({"body": "ok=1"})");
    TWebForm form;
    form.AddText(QStringLiteral("username"), QStringLiteral("ana"));
    form.AddText(QStringLiteral("password"), QStringLiteral("a&b #ñ"));
    // Split so that the escape ends before "binary"; the NUL inside counts.
    static const char kZipLike[] = "PK\x03\x04\x00\x01"
                                   "binary\r\n--x";
    const QByteArray bytes(kZipLike, qsizetype(sizeof kZipLike - 1));
    form.AddFile(QStringLiteral("xml_file"), QStringLiteral("puzzle.jpz"), bytes);
    const TWebResult r = RunWebRequest(wait, QUrl(server.Url(QStringLiteral("up")) + "/scripts/new_puzzle.php"), &form);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject req = requests[0].toObject();
    EXPECT_EQ(req[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    const QJsonArray fields = req[QStringLiteral("fields")].toArray();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("username"));
    EXPECT_EQ(fields[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("password"));
    EXPECT_EQ(TWebTestServer::FieldData(fields[1].toObject()), QStringLiteral("a&b #ñ").toUtf8());
    const QJsonObject file = fields[2].toObject();
    EXPECT_EQ(file[QStringLiteral("name")].toString(), QStringLiteral("xml_file"));
    EXPECT_EQ(file[QStringLiteral("filename")].toString(), QStringLiteral("puzzle.jpz"));
    EXPECT_EQ(file[QStringLiteral("content_type")].toString(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(TWebTestServer::FieldData(file), bytes);
}

// Replies that must not be read at all, whatever they say.
TEST_F(WebService, ErrorStatusLongCutOrMissingRepliesFail)
{
    struct Case {
        const char* segment;
        const char* reply;
    };
    const Case cases[] = {
        {"err500", R"({"status": 500, "body": "ok=1\nurl=http://127.0.0.1/x"})"},
        {"err404", R"({"status": 404, "body": "ok=1"})"},
        {"long", R"({"body": "ok=1\n", "size": 71680})"},
        {"cut", R"({"body": "ok=1\nurl=http://127.0.0.1/x", "cut": true})"},
    };
    for (const Case& c : cases) {
        server.SetReply(QLatin1String(c.segment), c.reply);
        const TWebResult r = Get(QLatin1String(c.segment));
        EXPECT_FALSE(r.Ok) << c.segment;
        EXPECT_TRUE(r.Reply.isEmpty()) << c.segment;
        EXPECT_FALSE(r.Error.isEmpty()) << c.segment;
        EXPECT_FALSE(r.Error.contains(QString::number(server.Port()))) << c.segment;
    }
    EXPECT_EQ(wait.begun, wait.ended);
}

// However the sender writes, the reply is cut as its bytes arrive: the
// memory it takes stays within 4 MB above the limit, and the user reads why
// in Spanish. The trickle ends by the whole request's deadline, its bytes
// coming far faster than the idle time; the header flood at the header's
// bound. A reply to an
// upload (a POST with its form) is read the same as one to a GET.
TEST_F(WebService, EveryFakeSenderEndsWithinMemoryAndIsToldInSpanish)
{
    ASSERT_TRUE(test::ResetPeakMemory());
    TWebForm form;
    form.AddText(QStringLiteral("username"), QStringLiteral("ana"));
    form.AddFile(QStringLiteral("xml_file"), QStringLiteral("puzzle.jpz"), QByteArray(200 * 1024, 'x'));
    for (const bool upload : {false, true})
        for (const test::TFakeSender& sender : test::FakeSenders()) {
            SCOPED_TRACE(std::string(sender.name) + (upload ? " to an upload" : " to a GET"));
            TWebLimits limits;
            limits.IdleMs = 120000;
            limits.DeadlineMs = sender.deadline ? 1500 : 120000;
            TWebLimitsScope scope(limits);
            server.SetReply(QStringLiteral("fake"), sender.reply);
            // What the test itself holds is in memory before the reset.
            QCoreApplication::processEvents();
            test::ResetPeakMemory();
            const qint64 before = test::MemoryKb();
            const TWebResult r = upload
                ? RunWebRequest(wait, QUrl(server.Url(QStringLiteral("fake")) + "/scripts/new_puzzle.php"), &form)
                : Get(QStringLiteral("fake"));
            const qint64 peak = test::PeakMemoryKb();
            EXPECT_FALSE(r.Ok);
            EXPECT_LT(peak - before, limits.MaxReply / 1024 + sender.peakKb) << "KB more at the peak";
            if (sender.deadline)
                EXPECT_EQ(r.Error, QStringLiteral("El sitio web no respondió a tiempo."));
            else
                EXPECT_EQ(r.Error, QStringLiteral("La respuesta del sitio web supera los 64 KB permitidos."));
            EXPECT_EQ(wait.begun, wait.ended);
        }
}

// Every generated sender, to a GET and to an upload, from 127.0.0.1 or ::1:
// the memory taken stays within 4 MB above the reply's limit, and the
// exchange ends with the reply read or with what happened told in Spanish.
QLX_PROP_F(WebService, EveryGeneratedSenderEndsWithinMemoryAndInSpanish, 12, ())
{
    const test::TGenSender sender = *test::GenSender();
    const bool ipv6 = *rc::gen::arbitrary<bool>();
    TWebTestServer six;
    six.Ipv6 = true;
    if (ipv6)
        RC_ASSERT(six.Start());
    TWebTestServer& server = ipv6 ? six : this->server;
    TWebForm form;
    form.AddText(QStringLiteral("username"), QStringLiteral("ana"));
    form.AddFile(QStringLiteral("xml_file"), QStringLiteral("puzzle.jpz"), QByteArray(200 * 1024, 'x'));
    TWebLimits limits;
    // A sender that stops and keeps its connection open ends by the idle
    // time, told as a time-out: short here, so that it costs little.
    limits.IdleMs = 3000;
    limits.DeadlineMs = 60000;
    TWebLimitsScope scope(limits);
    server.SetReply(QStringLiteral("gen"), sender.Json());
    static const QStringList told{
        QStringLiteral("La respuesta del sitio web supera los 64 KB permitidos."),
        QStringLiteral("El sitio web cerró la conexión antes de terminar."),
        QStringLiteral("La respuesta del sitio web no se pudo leer."),
        QStringLiteral("El sitio web no respondió a tiempo."),
    };
    for (const bool upload : {false, true}) {
        QCoreApplication::processEvents();
        test::ResetPeakMemory();
        const qint64 before = test::MemoryKb();
        const TWebResult r = upload
            ? RunWebRequest(wait, QUrl(server.Url(QStringLiteral("gen")) + "/scripts/new_puzzle.php"), &form)
            : RunWebRequest(wait, QUrl(server.Url(QStringLiteral("gen")) + "/x.php"));
        const qint64 peakKb = test::PeakMemoryKb() - before;
        RC_LOG() << (upload ? "upload" : "GET") << ": " << peakKb << " KB more at the peak; "
                 << (r.Ok ? std::string("read") : r.Error.toStdString()) << "\n";
        RC_ASSERT(peakKb < limits.MaxReply / 1024 + 4 * 1024);
        const bool ended = r.Ok ? r.Reply.toUtf8().size() <= limits.MaxReply : told.contains(r.Error);
        RC_ASSERT(ended);
        RC_ASSERT(wait.begun == wait.ended);
    }
}

// Every honest reply, to a GET and to an upload, arrives whole: any size up
// to the limit, compressed or not, framed by its length, in chunks or by the
// close, the connection kept or not, header lines up to their bound, from
// 127.0.0.1 or ::1.
QLX_PROP_F(WebService, EveryHonestReplyArrivesWhole, 16, ())
{
    const test::THonestReply honest = *test::GenHonestReply(WebLimits().MaxReply);
    TWebTestServer six;
    six.Ipv6 = true;
    if (honest.ipv6)
        RC_ASSERT(six.Start());
    TWebTestServer& server = honest.ipv6 ? six : this->server;
    const QByteArray body = honest.Body();
    server.SetReply(QStringLiteral("honest"), honest.Json(body));
    TWebForm form;
    form.AddText(QStringLiteral("username"), QStringLiteral("ana"));
    form.AddFile(QStringLiteral("xml_file"), QStringLiteral("puzzle.jpz"), QByteArray(200 * 1024, 'x'));
    for (const bool upload : {false, true}) {
        // Twice, so that a kept connection is used again.
        for (int round = 0; round < 2; ++round) {
            const QUrl url(server.Url(QStringLiteral("honest")) + "/scripts/new_puzzle.php");
            const TWebResult r = upload ? RunWebRequest(wait, url, &form) : RunWebRequest(wait, url);
            RC_LOG() << (upload ? "upload" : "GET") << ": " << (r.Ok ? std::string("read") : r.Error.toStdString())
                     << "\n";
            RC_ASSERT(r.Ok);
            RC_ASSERT(r.Reply.toLatin1() == body);
        }
    }
    if (honest.framing != "close")
        RC_ASSERT(server.Requests().size() == 4);
}

// The faults of the relay that stood before the network library, each as
// it was found: replies between 200 KB and 1 MB under a raised limit, from a
// server that keeps its connections and from one that closes them, an IPv6
// literal address, and a reply that is mostly header lines.
TEST_F(WebService, RepliesTheRelayBrokeArriveWhole)
{
    TWebLimits limits;
    limits.MaxReply = 1024 * 1024;
    TWebLimitsScope scope(limits);
    for (const qint64 size : {200 * 1024, 500 * 1024, 921 * 1024})
        for (const char* framing : {"length", "close"}) {
            SCOPED_TRACE(std::to_string(size) + " " + framing);
            test::THonestReply honest;
            honest.size = size;
            honest.framing = framing;
            honest.keepalive = QByteArray(framing) != "close";
            const QByteArray body = honest.Body();
            server.SetReply(QStringLiteral("big"), honest.Json(body));
            const TWebResult r = Get(QStringLiteral("big"));
            ASSERT_TRUE(r.Ok) << r.Error.toStdString();
            EXPECT_EQ(r.Reply.toLatin1(), body);
        }
    TWebTestServer six;
    six.Ipv6 = true;
    ASSERT_TRUE(six.Start()) << six.Problem().toStdString();
    six.SetReply(QStringLiteral("ok"), R"({"body": "ok=1"})");
    const TWebResult v6 = RunWebRequest(wait, QUrl(six.Url(QStringLiteral("ok")) + "/x.php"));
    ASSERT_TRUE(v6.Ok) << v6.Error.toStdString();
    EXPECT_EQ(v6.Reply, QStringLiteral("ok=1"));
    test::THonestReply framed;
    framed.size = 1000;
    framed.headers = 60;
    framed.framing = "chunked";
    framed.chunk = 10;
    framed.ext = 150;
    server.SetReply(QStringLiteral("framed"), framed.Json(framed.Body()));
    const TWebResult r = Get(QStringLiteral("framed"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Reply.toLatin1(), framed.Body());
}

// An https address answered in plain http: no certificate was involved,
// and the user is told what happened.
TEST_F(WebService, AnHttpsAddressAnsweredInPlainHttpIsToldAsSuch)
{
    QString url = server.Url(QStringLiteral("ok")) + QStringLiteral("/x.php");
    url.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    const TWebResult r = RunWebRequest(wait, QUrl(url));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(
        r.Error,
        QStringLiteral("No se pudo establecer una conexión segura (SSL) con el sitio web (respondió sin cifrar)."));
}

// A connection that cannot be made is told as it failed.
TEST(WebServiceConnection, AFailedConnectionIsToldAsItWas)
{
    TFakeWebWait wait;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(RunWebRequest(wait, QUrl(QStringLiteral("http://127.0.0.1:%1/x.php").arg(port))).Error,
              QStringLiteral("El sitio web rechazó la conexión."));
    EXPECT_EQ(RunWebRequest(wait, QUrl(QStringLiteral("https://qlx-test.invalid/x.php"))).Error,
              QStringLiteral("No se encontró el sitio web."));
}

TEST_F(WebService, ReplyOfExactlyTheLimitIsRead)
{
    server.SetReply(QStringLiteral("edge"), R"({"body": "a", "size": 65536})");
    const TWebResult r = Get(QStringLiteral("edge"));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Reply.size(), 65536);
}

TEST_F(WebService, SilentServerEndsAfterTheIdleTime)
{
    TWebLimits limits;
    limits.IdleMs = 400;
    TWebLimitsScope scope(limits);
    server.SetReply(QStringLiteral("silent"), R"({"silent": true})");
    const TWebResult r = Get(QStringLiteral("silent"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("El sitio web no respondió a tiempo."));
    EXPECT_EQ(wait.ended, 1);
}

TEST_F(WebService, CancelAbortsTheTransferAsAFailure)
{
    server.SetReply(QStringLiteral("silent"), R"({"silent": true})");
    wait.cancelAfterMs = 200;
    const TWebResult r = Get(QStringLiteral("silent"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("La transferencia fue cancelada."));
    EXPECT_EQ(wait.ended, 1);
}

TEST_F(WebService, BodyOverTheLimitIsRefusedBeforeSending)
{
    TWebForm form;
    form.AddFile(QStringLiteral("xml_file"), QStringLiteral("a.jpz"), QByteArray(16 * 1024 * 1024 + 1, 'x'));
    const TWebResult r = RunWebRequest(wait, QUrl(server.Url(QStringLiteral("up")) + "/x.php"), &form);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(wait.begun, 0);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(WebService, RedirectsStayOnTheSameOriginAndAreCounted)
{
    TWebTestServer other;
    ASSERT_TRUE(other.Start()) << other.Problem().toStdString();
    other.SetReply(QStringLiteral("ok"), R"({"body": "ok=1"})");
    server.SetReply(QStringLiteral("ok"), R"({"body": "ok=1 here"})");
    server.SetReply(QStringLiteral("same"), R"({"status": 302, "location": "/ok/x.php"})");
    server.SetReply(
        QStringLiteral("away"),
        QStringLiteral(R"({"status": 302, "location": "%1/x.php"})").arg(other.Url(QStringLiteral("ok"))).toUtf8());
    server.SetReply(QStringLiteral("loop"), R"({"status": 302, "location": "/loop/x.php"})");

    const TWebResult same = Get(QStringLiteral("same"));
    ASSERT_TRUE(same.Ok) << same.Error.toStdString();
    EXPECT_EQ(same.Reply, QStringLiteral("ok=1 here"));

    const TWebResult away = Get(QStringLiteral("away"));
    EXPECT_FALSE(away.Ok);
    EXPECT_TRUE(other.Requests().isEmpty());

    const qsizetype before = server.Requests().size();
    const TWebResult loop = Get(QStringLiteral("loop"));
    EXPECT_FALSE(loop.Ok);
    // The first request and ten redirects, no more.
    EXPECT_EQ(server.Requests().size() - before, 11);
}

TEST_F(WebService, NothingOfTheAddressOrPasswordIsLoggedWithAllLoggingOn)
{
    static QMutex lock;
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
              QMutexLocker l(&lock);
              logged << m;
          });
    server.SetReply(QStringLiteral("ok"), R"({"body": "ok=1"})");
    server.SetReply(QStringLiteral("bad"), R"({"status": 500, "body": "no"})");
    const TWebResult good = Get(QStringLiteral("ok"), QStringLiteral("/d.php?username=ana&password=S3cr3tPw"));
    const TWebResult bad = Get(QStringLiteral("bad"), QStringLiteral("/d.php?username=ana&password=S3cr3tPw"));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(good.Ok);
    EXPECT_FALSE(bad.Ok);
    EXPECT_FALSE(bad.Error.contains(QStringLiteral("S3cr3tPw")));
    QMutexLocker l(&lock);
    for (const QString& m : logged) {
        EXPECT_FALSE(m.contains(QStringLiteral("S3cr3tPw"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("127.0.0.1:%1").arg(server.Port()))) << m.toStdString();
    }
}

TEST(WebServiceAddress, OnlyHttpsOrPlainHttpToThisMachine)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://service.example/scripts/x.php", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:81/x", true},
        {"http://service.example/x", false},
        {"http://10.0.0.1/x", false},
        {"ftp://service.example/x", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@service.example/", false},
        {"https:///nohost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebAddressAllowed(QUrl(QLatin1String(c.url))), c.allowed) << c.url;
}

TEST(WebServiceAddress, PlainHttpElsewhereIsRefusedWithoutShowingTheWait)
{
    TFakeWebWait wait;
    const TWebResult r = RunWebRequest(wait, QUrl(QStringLiteral("http://service.example/x.php")));
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.contains(QStringLiteral("service.example")));
    EXPECT_EQ(wait.begun, 0);
}

TEST(WebServiceAddress, ServicePathJoinsTheConfiguredAddress)
{
    EXPECT_EQ(WebServiceURL(QStringLiteral(" https://svc.example/ "), QStringLiteral("/scripts/new_puzzle.php")),
              QUrl(QStringLiteral("https://svc.example/scripts/new_puzzle.php")));
    EXPECT_EQ(WebServiceURL(QStringLiteral("https://svc.example/base"), QStringLiteral("/scripts/a.php")),
              QUrl(QStringLiteral("https://svc.example/base/scripts/a.php")));
    EXPECT_TRUE(WebServiceURL(QStringLiteral("  "), QStringLiteral("/scripts/a.php")).isEmpty());
}

TEST(WebServiceReply, UploadAddressIsTakenFromTheReply)
{
    struct Case {
        const char* reply;
        const char* address;
    };
    const Case cases[] = {
        {"ok=1\nurl=https://svc.example/ana/p1/", "https://svc.example/ana/p1/"},
        {"url=https://svc.example/a\nextra=text after", "https://svc.example/a"},
        {"ok=1\r\nurl=https://svc.example/b\r\n", "https://svc.example/b"},
        {"ok=1\nURL=https://svc.example/c", "https://svc.example/c"},
        {"ok=1\n Url = https://svc.example/d ", "https://svc.example/d"},
        {"ok=1\nURL=   \nmsg=none", ""},
        {"msg=Usuario no válido", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UploadReplyAddress(QString::fromUtf8(c.reply)), QString::fromUtf8(c.address)) << c.reply;
}

TEST(WebServiceReply, ShownReplyIsPlainAndShort)
{
    const QString shown = WebReplyForDisplay(QString(3000, u'a'));
    EXPECT_EQ(shown.size(), 2000);
    EXPECT_EQ(WebReplyForDisplay(QStringLiteral("a\x01\x1b[31mb\r\nc\td")), QStringLiteral("a[31mb\nc\td"));
    // A site's message cannot turn round what the user reads, nor hide
    // lines in separators.
    EXPECT_EQ(WebReplyForDisplay(QStringLiteral("msg=Usuario \u202Eodilav on\u202C\u2028clave\u2066 mala\u2069\u200F")),
              QStringLiteral("msg=Usuario odilav on\nclave mala"));
}

class WebServiceTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::MakeTestCertificate(certDir.path()))
            FAIL() << "openssl could not make the test certificate";
        QLX_REQUIRE_WEB_SERVER(
            server,
            server.Start(certDir.filePath(QStringLiteral("cert.pem")), certDir.filePath(QStringLiteral("key.pem"))));
        server.SetReply(QStringLiteral("ok"), R"({"body": "ok=1"})");
    }
    QTemporaryDir certDir;
    TWebTestServer server;
    TFakeWebWait wait;
};

TEST_F(WebServiceTls, UntrustedCertificateIsRefusedBeforeAnythingIsSent)
{
    TWebForm form;
    form.AddText(QStringLiteral("password"), QStringLiteral("S3cr3tPw"));
    const TWebResult r = RunWebRequest(wait, QUrl(server.Url(QStringLiteral("ok")) + "/x.php"), &form);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(
        r.Error,
        QStringLiteral("No se pudo establecer una conexión segura (SSL) con el sitio web (certificado no válido)."));
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(WebServiceTls, CertificateOfATrustedAuthorityIsAccepted)
{
    TBoundedReply::SetExtraAuthorities(certDir.filePath(QStringLiteral("cert.pem")));
    const TWebResult r = RunWebRequest(wait, QUrl(server.Url(QStringLiteral("ok")) + "/x.php"));
    TBoundedReply::SetExtraAuthorities(QString());
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Reply, QStringLiteral("ok=1"));
    EXPECT_EQ(server.Requests().size(), 1);
}

} // namespace
} // namespace qlx
