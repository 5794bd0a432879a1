// The clue generator against a local stand-in for the assistant service:
// the request it posts, a reply turned into checked clues that are stored,
// an error reply, the question when every answer has a clue, and a close
// while a request runs.

#include "TestSupport.h"
#include "UserClicks.h"
#include "WebTestServer.h"
#include "tests/grid/GridFakes.h"

#include "base/Random.h"
#include "base/ui/ModalDialogs.h"
#include "clues/Assistant.h"
#include "clues/ui/ClueAssist.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/ReviewDi.h"
#include "clues/ui/ThemeGenerator.h"
#include "grid/Clue.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"
#include "platform/MsgBoxText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include "GeneratedSenders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <map>

using namespace qlx;

namespace {

// Answers every POST with the reply set, once its whole body has come;
// with no reply set it never answers.
class TFakeAssistantService : public QObject {
public:
    TFakeAssistantService()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    QByteArray Reply;
    QByteArray Status = "200 OK";
    // Sent as the Location header when set (a redirect).
    QByteArray Location;
    // The key the check value of every request is verified under; requests
    // that fail it are refused.
    QByteArray Key;
    int Refused = 0;
    std::vector<QByteArray> Bodies;
    // Answers the requests left waiting, in the order they came, with one
    // reply each; a connection the program dropped takes nothing.
    void AnswerWaiting(const std::vector<QByteArray>& replies)
    {
        for (size_t i = 0; i < replies.size() && i < m_waiting.size(); ++i)
            if (m_waiting[i] && m_waiting[i]->state() == QAbstractSocket::ConnectedState)
                Answer(m_waiting[i], replies[i]);
        m_waiting.clear();
    }

private:
    void Read(QTcpSocket* s)
    {
        QByteArray& in = m_in[s];
        in += s->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : in.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (in.size() < end + 4 + length)
            return;
        Bodies.push_back(in.mid(end + 4, length));
        // The service knows the program by the check value under its key.
        if (!Key.isEmpty() && !CheckValueHolds(Bodies.back())) {
            ++Refused;
            Answer(s, "error: check value", "403 Forbidden");
            return;
        }
        if (Reply.isNull()) {
            m_waiting.push_back(s);
            return;
        }
        Answer(s, Reply);
    }
    bool CheckValueHolds(const QByteArray& body) const
    {
        const QJsonObject o = QJsonDocument::fromJson(body).object();
        const QByteArray salt = o.value("QX_s").toString().toLatin1();
        const QByteArray expected = QMessageAuthenticationCode::hash(salt, Key, QCryptographicHash::Md5).toHex();
        return !salt.isEmpty() && o.value("QX_h").toString().toLatin1() == expected;
    }
    void Answer(QTcpSocket* s, const QByteArray& reply, const QByteArray& status = QByteArray())
    {
        const QByteArray location = Location.isEmpty() ? QByteArray() : "Location: " + Location + "\r\n";
        s->write("HTTP/1.1 " + (status.isEmpty() ? Status : status) + "\r\n" + location
                 + "Content-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    std::vector<QPointer<QTcpSocket>> m_waiting;
    std::map<QTcpSocket*, QByteArray> m_in;
};

class TFakeAssistantHost : public IAssistantHost {
public:
    QString Setting(const QString& name) const override
    {
        const auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    }
    void SetSetting(const QString& name, const QString& value) override { values[name] = value; }
    std::map<QString, QString> values;
};

void WaitFor(const std::function<bool()>& pred)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < qlx::test::kPatienceMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(pred()) << "not within 10 s";
}

// The user message of request i: the answer asked for.
QString AskedFor(const TFakeAssistantService& service, size_t i)
{
    const QJsonObject body = QJsonDocument::fromJson(service.Bodies.at(i)).object();
    return body.value("messages").toArray()[1].toObject().value("content").toString();
}

class ClueAssistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        host.values[QStringLiteral("Assistant URL")] = service.Address();
        host.values[QStringLiteral("Assistant key")] = QStringLiteral("secret");
        service.Key = "secret";
        grid = std::make_unique<TGrid>(3, 3);
        test::Paint(*grid, {"CAT", "O..", "W.."});
        grid->UpdateNumbers();
        grid->SetHasChanged(false);
    }
    void TearDown() override
    {
        MsgBoxes().Clear();
        EXPECT_EQ(service.Refused, 0) << "a request failed the service's check";
    }

    // Presses "Generar" and waits for what the window tells: how many KB
    // more the test took at its peak meanwhile.
    qint64 GenerateForPeakKb(TClueAssistant& d)
    {
        MsgBoxes().Clear();
        QCoreApplication::processEvents();
        test::ResetPeakMemory();
        const qint64 before = test::MemoryKb();
        d.GenerateBut->click();
        WaitFor([&] { return !MsgBoxes().Asked().empty(); });
        return test::PeakMemoryKb() - before;
    }

    QStringList Rows(const TClueAssistant& d) const
    {
        QStringList out;
        for (int i = 0; i < d.ListGrid->rowCount(); ++i)
            out << (d.ListGrid->item(i, 0)->checkState() == Qt::Checked ? "+" : "-") + d.ListGrid->item(i, 0)->text()
                    + ":" + d.ListGrid->item(i, 1)->text();
        return out;
    }

    TFakeAssistantService service;
    TFakeAssistantHost host;
    std::unique_ptr<TGrid> grid;
};

TEST_F(ClueAssistTest, AReplyBecomesCheckedCluesThatAreStored)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    EXPECT_EQ(Rows(d), (QStringList{"-cat:", "-cow:"}));

    service.Reply
        = R"({"content":"cat: Pet that purrs [Cat]\ncow: Farm animal.","user_tokens":1000,"used_tokens":100})";
    d.GenerateBut->click();
    EXPECT_EQ(d.GenerateBut->text(), QStringLiteral("Cancelar"));
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(d.GenerateBut->text(), QStringLiteral("Generar"));
    ASSERT_EQ(service.Bodies.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(service.Bodies[0]).object();
    EXPECT_EQ(body.value("QX_ver").toString(), QStringLiteral("11"));
    // The service recognises the program by the check value under the key.
    EXPECT_EQ(body.value("QX_h").toString(),
              QString::fromLatin1(QMessageAuthenticationCode::hash(body.value("QX_s").toString().toLatin1(), "secret",
                                                                   QCryptographicHash::Md5)
                                      .toHex()));
    EXPECT_EQ(body.value("messages").toArray()[1].toObject().value("content").toString(), QStringLiteral("cat\ncow"));
    EXPECT_EQ(Rows(d), (QStringList{"+Cat:Pet that purrs", "+cow:Farm animal"}));
    EXPECT_EQ(d.Quota->text(), QStringLiteral("Cuota aproximada restante: 10"));
    EXPECT_TRUE(d.UseBut->isEnabled());

    // The second row unticked is not stored.
    d.ListGrid->item(1, 0)->setCheckState(Qt::Unchecked);
    d.UseBut->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const TClue* across = grid->GetSq(1, 1)->Clue(true);
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->TextClue, QStringLiteral("Pet that purrs"));
    EXPECT_EQ(across->Solution, QStringLiteral("Cat"));
    EXPECT_EQ(grid->GetSq(1, 1)->Clue(false), nullptr);
    EXPECT_TRUE(grid->HasChanged());
}

TEST_F(ClueAssistTest, ACorrectedAnswerKeepsItsSlotAndTheClueStaysPlainAfterSaveAndReopen)
{
    auto g = std::make_unique<TGrid>(1, 7);
    test::Paint(*g, {"MUDBATH"});
    g->UpdateNumbers();
    TClueAssistant d(host, g.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 1; });
    // Text that reads as rich text stays the characters it is.
    service.Reply = R"({"content":"MUDBATH: {\\b x} [mud bath]"})";
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(Rows(d), (QStringList{"+mud bath:{\\b x}"}));
    d.UseBut->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);

    const QString file = QDir(TempDir()).filePath(QStringLiteral("mudbath.qlx"));
    g->SaveToFile(file);
    auto back = std::make_unique<TGrid>(1, 7);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    back->LoadFromStream(in);
    for (TGrid* each : {g.get(), back.get()}) {
        TClue* c = each->GetSq(1, 1)->Clue(true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Solution, QStringLiteral("mud bath"));
        EXPECT_EQ(c->Format, QStringLiteral("3,4"));
        EXPECT_TRUE(c->PlainText);
        EXPECT_EQ(c->TextClue, QStringLiteral("{\\b x}"));
        EXPECT_EQ(GetCluePlainText(*c, *each), QStringLiteral("{\\b x}"));
    }
}

TEST_F(ClueAssistTest, RegeneratingAsksOnlyForTheUncheckedRowsAndKeepsTheChecked)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    EXPECT_TRUE(d.RegenBut->isHidden());
    service.Reply = R"({"content":"cat: Felino"})";
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Felino", "-cow:"}));
    EXPECT_FALSE(d.RegenBut->isHidden());
    ASSERT_TRUE(d.RegenBut->isEnabled());

    d.Generated = false;
    service.Reply = R"({"content":"cat: Otro gato\ncow: Vaca"})";
    d.RegenBut->click();
    EXPECT_FALSE(d.RegenBut->isEnabled()) << "it disables itself while it runs";
    WaitFor([&] { return d.Generated; });
    ASSERT_EQ(service.Bodies.size(), 2u);
    EXPECT_EQ(AskedFor(service, 1), QStringLiteral("cow"));
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Felino", "+cow:Vaca"}));
    EXPECT_FALSE(d.RegenBut->isEnabled()) << "no unchecked row is left";
}

TEST_F(ClueAssistTest, TheQuotaShowsRequestsLeftAndStaysWithoutNumbers)
{
    const struct {
        const char* reply;
        const char* quota;
        const char* hint;
    } cases[] = {
        {R"({"content":"Uno","user_tokens":100,"used_tokens":7})", "Cuota aproximada restante: 14",
         "Fichas de generación restantes: 100"},
        {R"({"content":"Dos","user_tokens":50,"used_tokens":0})", "Cuota aproximada restante: 14",
         "Fichas de generación restantes: 100"},
        {R"({"content":"Tres"})", "Cuota aproximada restante: 14", "Fichas de generación restantes: 100"},
        {R"({"content":"Cuatro","user_tokens":30,"used_tokens":10})", "Cuota aproximada restante: 3",
         "Fichas de generación restantes: 30"},
        // The largest whole count a reply can hold is shown whole; numbers
        // beyond it leave the display as it was.
        {R"({"content":"Cinco","user_tokens":9007199254740992,"used_tokens":1})",
         "Cuota aproximada restante: 9007199254740992", "Fichas de generación restantes: 9007199254740992"},
        {R"({"content":"Seis","user_tokens":1e300,"used_tokens":1})", "Cuota aproximada restante: 9007199254740992",
         "Fichas de generación restantes: 9007199254740992"},
        {R"({"content":"Siete","user_tokens":50,"used_tokens":1e300})", "Cuota aproximada restante: 9007199254740992",
         "Fichas de generación restantes: 9007199254740992"},
    };
    TOneClueAssistant d(host);
    d.ModalWord = QStringLiteral("cat");
    d.show();
    for (const auto& c : cases) {
        d.Generated = false;
        service.Reply = c.reply;
        d.Generate(false);
        WaitFor([&] { return d.Generated; });
        EXPECT_EQ(d.Quota->text(), QString::fromUtf8(c.quota)) << c.reply;
        EXPECT_EQ(d.Quota->toolTip(), QString::fromUtf8(c.hint)) << c.reply;
    }
}

TEST_F(ClueAssistTest, AWindowFreedWhileARequestRunsHearsNothingOfIt)
{
    auto* d = new TOneClueAssistant(host);
    d->ModalWord = QStringLiteral("cat");
    d->show();
    d->Generate(false);
    ASSERT_TRUE(d->Busy());
    WaitFor([&] { return service.Bodies.size() == 1; });
    delete d;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass goes with it";
    service.AnswerWaiting({R"({"content":"Felino"})"});
    QTest::qWait(100);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(ClueAssistTest, AnErrorReplyIsShownWholeAndTheWindowCanRetry)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    service.Reply = "error: no quota left";
    d.GenerateBut->click();
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("error: no quota left"));
    EXPECT_EQ(d.GenerateBut->text(), QStringLiteral("Generar"));
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(d.Generated);
}

TEST_F(ClueAssistTest, WhenEveryAnswerHasAClueItAsksAndThenListsThemAll)
{
    for (const bool across : {true, false}) {
        TClue* c = grid->GetSq(1, 1)->GetMakeClue(across);
        c->TextClue = QStringLiteral("given");
    }
    MsgBoxes().Queue(IDOK);
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("No hay palabras sin pistas. ¿Regenerar pistas?"));

    MsgBoxes().Clear();
    MsgBoxes().Queue(IDCANCEL);
    TClueAssistant declined(host, grid.get());
    declined.show();
    WaitFor([&] { return !declined.isVisible(); });
    EXPECT_EQ(declined.result(), QDialog::Rejected);
}

TEST_F(ClueAssistTest, ClosingWhileARequestRunsClosesAMomentLaterWithoutABox)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    WaitFor([&] { return service.Bodies.size() == 1; });
    d.reject();
    EXPECT_TRUE(d.isVisible()) << "the first close is refused";
    WaitFor([&] { return !d.isVisible(); });
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(ClueAssistTest, WithoutAnAddressNothingIsSent)
{
    host.values.erase(QStringLiteral("Assistant URL"));
    EXPECT_EQ(AssistantAddress(host), QString());
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, AssistantNotConfiguredText());
    EXPECT_TRUE(service.Bodies.empty());
}

TEST_F(ClueAssistTest, ThemeWordsAreAskedForWithTheChosenCountAndLength)
{
    TThemeListGenDi d(host);
    d.show();
    EXPECT_FALSE(d.GenerateBut->isEnabled()) << "an empty theme";
    d.Theme->setPlainText(QStringLiteral("  ríos de Europa "));
    EXPECT_TRUE(d.GenerateBut->isEnabled());
    d.MaxLen->setValue(15);
    service.Reply = R"({"content":"Danubio\nRin","user_tokens":5,"used_tokens":1})";
    d.GenerateBut->click();
    WaitFor([&] { return d.result() == QDialog::Accepted; });
    EXPECT_EQ(d.WordList, QStringLiteral("Danubio\nRin"));
    ASSERT_EQ(service.Bodies.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(service.Bodies[0]).object();
    EXPECT_EQ(body.value("QX_task").toString(), QStringLiteral("Theme"));
    const QJsonArray messages = body.value("messages").toArray();
    EXPECT_EQ(messages[1].toObject().value("content").toString(), QStringLiteral("ríos de Europa"));
    const QString system = messages[0].toObject().value("content").toString();
    EXPECT_TRUE(system.contains(QStringLiteral("a list of 30 lines")));
    EXPECT_TRUE(system.contains(QStringLiteral("excluding spaces/punctuation: 15.")));

    // A theme is at most 2,000 characters long.
    TThemeListGenDi longer(host);
    longer.Theme->setPlainText(QString(2500, u'x'));
    EXPECT_EQ(longer.Theme->toPlainText().size(), 2000);
}

// The request bodies at a fixed seed, byte for byte: the service reads its
// keys in this order and these texts. A deliberate change of a body or an
// instruction text updates the files (a failure shows the body sent).
void ExpectGoldenBody(const QByteArray& body, const QString& name)
{
    QFile f(DataFile(QStringLiteral("assistant/") + name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray golden = f.readAll();
    if (body != golden)
        ADD_FAILURE() << name.toStdString() << " differs; the body sent:\n" << body.toStdString() << "\n";
    // Line feeds only, escaped in the JSON text; no carriage return at all.
    EXPECT_FALSE(body.contains('\r'));
    EXPECT_FALSE(body.contains("\\r"));
    EXPECT_FALSE(body.contains('\n'));
}

constexpr uint32_t kGoldenSeed = 20261215;

TEST_F(ClueAssistTest, RequestBodiesAtAFixedSeed)
{
    // All answers, newspaper style: the answers in the list's order, the
    // English example included (no clue language chosen).
    {
        TClueAssistant d(host, grid.get());
        d.show();
        WaitFor([&] { return d.ListGrid->rowCount() == 2; });
        d.StyleCombo->setCurrentText(QStringLiteral("Periódico"));
        d.LangBox->setEditText(QString());
        service.Reply = R"({"content":"cat: Felino\ncow: Vaca"})";
        GlobalRandom().SetSeed(kGoldenSeed);
        d.GenerateBut->click();
        WaitFor([&] { return d.Generated; });
        ASSERT_EQ(service.Bodies.size(), 1u);
        ExpectGoldenBody(service.Bodies[0], QStringLiteral("clues_all_periodico.json"));

        // Translated: neither the style nor the example.
        d.StyleCombo->setCurrentText(QStringLiteral("Traducción directa"));
        d.LangBox->setEditText(QStringLiteral("Francés"));
        d.Generated = false;
        GlobalRandom().SetSeed(kGoldenSeed);
        d.GenerateBut->click();
        WaitFor([&] { return d.Generated; });
        ASSERT_EQ(service.Bodies.size(), 2u);
        ExpectGoldenBody(service.Bodies[1], QStringLiteral("clues_all_traduccion.json"));
    }
    // One answer, translated: no style, no example.
    {
        TOneClueAssistant d(host);
        d.StyleCombo->setCurrentText(QStringLiteral("Traducción directa"));
        d.LangBox->setEditText(QStringLiteral("Español (España)"));
        d.ModalWord = QStringLiteral("mud bath");
        d.show();
        service.Reply = R"({"content":"Baño de barro"})";
        GlobalRandom().SetSeed(kGoldenSeed);
        d.Generate(false);
        WaitFor([&] { return d.Generated; });
        ASSERT_EQ(service.Bodies.size(), 3u);
        ExpectGoldenBody(service.Bodies[2], QStringLiteral("clue_one_traduccion.json"));
    }
    // Theme words, 30 of at most 15 letters: the task comes first.
    {
        TThemeListGenDi d(host);
        d.show();
        d.Theme->setPlainText(QStringLiteral("ríos de Europa\ny sus \"afluentes\""));
        d.WordNum->setValue(30);
        d.MaxLen->setValue(15);
        service.Reply = R"({"content":"Danubio"})";
        GlobalRandom().SetSeed(kGoldenSeed);
        d.GenerateBut->click();
        WaitFor([&] { return d.result() == QDialog::Accepted; });
        ASSERT_EQ(service.Bodies.size(), 4u);
        ExpectGoldenBody(service.Bodies[3], QStringLiteral("theme_30_15.json"));
    }
}

TEST_F(ClueAssistTest, TheServiceRefusesAWrongCheckValue)
{
    host.values[QStringLiteral("Assistant key")] = QStringLiteral("not the key");
    service.Reply = R"({"content":"Felino"})";
    TOneClueAssistant d(host);
    d.ModalWord = QStringLiteral("cat");
    d.show();
    d.Generate(false);
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("error: check value"));
    EXPECT_FALSE(d.Generated);
    EXPECT_EQ(service.Refused, 1);
    service.Refused = 0;
}

QStringList SuggestionRows(const TOneClueAssistant& d)
{
    QStringList out;
    for (int i = 0; i < d.ListGrid->rowCount(); ++i)
        out << (d.ListGrid->item(i, 0) ? d.ListGrid->item(i, 0)->text() : QStringLiteral("<none>"));
    return out;
}

// Answers the modal one-answer window: waits for its suggestions and uses
// row `pick`; title receives its caption.
TModalResponder PickSuggestion(int pick, QString& title, bool& nextShown)
{
    return [pick, &title, &nextShown](QDialog& dialog) {
        auto& one = dynamic_cast<TOneClueAssistant&>(dialog);
        title = one.windowTitle();
        one.show();
        nextShown = !one.UseButNext->isHidden();
        WaitFor([&] { return one.Generated; });
        ClickCell(one.ListGrid, pick, 0);
        one.UseBut->click();
        return one.result();
    };
}

class TAssistEditHost : public IClueEditHost {
public:
    explicit TAssistEditHost(IAssistantHost* a)
        : m_assistant(a)
    {
    }
    IAssistantHost* Assistant() override { return m_assistant; }

private:
    IAssistantHost* m_assistant;
};

class TAssistReviewHost : public IReviewHost {
public:
    explicit TAssistReviewHost(IAssistantHost* a)
        : m_assistant(a)
    {
    }
    IAssistantHost* Assistant() override { return m_assistant; }

private:
    IAssistantHost* m_assistant;
};

TEST_F(ClueAssistTest, OneAnswerGivesARowPerLineAndTheChosenOne)
{
    // Six lines: one blank, one with a control character, a trailing break.
    service.Reply = R"({"content":"Uno\nDos\n\nCuatro\nCinco\u0007bis\nSeis\n","user_tokens":100,"used_tokens":7})";
    TOneClueAssistant d(host);
    TOneClueAssistant::PrepareModal(d, nullptr, QStringLiteral("mud bath"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Generador de Pistas - mud bath"));
    EXPECT_EQ(d.UseBut->text(), QStringLiteral("Usar Pista"));
    d.show();
    EXPECT_TRUE(d.UseButNext->isHidden()) << "modal use has no next answer";
    WaitFor([&] { return d.Generated; });
    ASSERT_EQ(service.Bodies.size(), 1u);
    EXPECT_EQ(AskedFor(service, 0), QStringLiteral("\"mud bath\""));
    const QJsonObject body = QJsonDocument::fromJson(service.Bodies[0]).object();
    EXPECT_TRUE(body.value("messages")
                    .toArray()[0]
                    .toObject()
                    .value("content")
                    .toString()
                    .contains(QStringLiteral("Write 5-7 possible clues")));
    EXPECT_EQ(SuggestionRows(d), (QStringList{"Uno", "Dos", "", "Cuatro", "Cinco bis", "Seis"}));
    EXPECT_EQ(d.Quota->text(), QStringLiteral("Cuota aproximada restante: 14"));
    EXPECT_EQ(d.ListGrid->currentRow(), 0);
    EXPECT_TRUE(d.UseBut->isEnabled());
    EXPECT_TRUE(d.UseBut->isDefault());
    ClickCell(d.ListGrid, 3, 0);
    d.UseBut->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SelectedClue(), QStringLiteral("Cuatro"));
}

TEST_F(ClueAssistTest, ARowsAlternativesReplaceItsClue)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    service.Reply = R"({"content":"cat: Pet\ncow: Farm animal"})";
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });

    service.Reply = R"({"content":"Felino doméstico\nMaúlla"})";
    QString title;
    bool nextShown = true;
    const TModalResponder previous = SetModalResponder(PickSuggestion(1, title, nextShown));
    ClickCell(d.ListGrid, 0, 0);
    EXPECT_TRUE(d.GenOptionsMen->isEnabled());
    emit d.ListGrid->cellDoubleClicked(0, 0);
    SetModalResponder(previous);
    EXPECT_EQ(title, QStringLiteral("Generador de Pistas - cat"));
    EXPECT_FALSE(nextShown);
    ASSERT_EQ(service.Bodies.size(), 2u);
    EXPECT_EQ(AskedFor(service, 1), QStringLiteral("\"cat\""));
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Maúlla", "+cow:Farm animal"}));
}

TEST_F(ClueAssistTest, TheEditorsAssistantFollowsItFromAnswerToAnswer)
{
    TAssistEditHost editHost(&host);
    TEditDi ed(nullptr, &editHost);
    grid->SetCursorPos(QPoint(1, 1));
    grid->SetCurDirec(true);
    ed.SetGrid(grid.get());
    ed.show();
    // The first request waits; the editor moves on before its reply.
    ed.AssistBut->defaultAction()->trigger();
    TOneClueAssistant* one = ed.OneClueAssistant();
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(one->Edit, &ed);
    WaitFor([&] { return service.Bodies.size() == 1; });
    EXPECT_EQ(AskedFor(service, 0), QStringLiteral("\"cat\""));
    ed.NextClue();
    WaitFor([&] { return service.Bodies.size() == 2; });
    EXPECT_EQ(AskedFor(service, 1), QStringLiteral("\"cow\""));
    service.AnswerWaiting({R"({"content":"Gato"})", R"({"content":"Vaca\nRumiante"})"});
    WaitFor([&] { return one->Generated; });
    QTest::qWait(100);
    EXPECT_EQ(SuggestionRows(*one), (QStringList{"Vaca", "Rumiante"})) << "the late reply to cat is dropped";
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    // "Usar y siguiente": the clue is written and the next answer asked for.
    service.Reply = R"({"content":"Felino"})";
    ClickCell(one->ListGrid, 1, 0);
    one->UseButNext->click();
    TClue* down = grid->GetSq(1, 1)->Clue(false);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(GetCluePlainText(*down, *grid), QStringLiteral("Rumiante"));
    EXPECT_TRUE(ed.Across) << "the editor moved on";
    WaitFor([&] { return service.Bodies.size() == 3; });
    EXPECT_EQ(AskedFor(service, 2), QStringLiteral("\"cat\""));
    WaitFor([&] { return SuggestionRows(*one) == QStringList{"Felino"}; });

    // "Usar Pista" only writes the clue text.
    one->UseBut->click();
    EXPECT_EQ(ed.ClueText->toPlainText(), QStringLiteral("Felino"));
    EXPECT_TRUE(ed.ClueText->document()->isModified());
    EXPECT_TRUE(ed.Across);

    // Hiding the editor frees its assistant.
    QPointer<TOneClueAssistant> gone(one);
    ed.hide();
    EXPECT_EQ(ed.OneClueAssistant(), nullptr);
    WaitFor([&] { return gone.isNull(); });
}

TEST_F(ClueAssistTest, TheReviewWindowsRowTakesTheChosenSuggestion)
{
    TAssistReviewHost reviewHost(&host);
    QPointer<TReviewDi> w = new TReviewDi(nullptr, &reviewHost);
    w->resize(700, 500);
    w->SetGrid(grid.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RebuildCount() >= 1 && !w->Updating(); }, qlx::test::kPatienceMs));
    service.Reply = R"({"content":"Felino\nMascota que ronronea"})";
    QString title;
    bool nextShown = true;
    const TModalResponder previous = SetModalResponder(PickSuggestion(1, title, nextShown));
    w->GenerateRowClues(0);
    WaitFor([&] { return !title.isEmpty(); });
    SetModalResponder(previous);
    ASSERT_EQ(service.Bodies.size(), 1u);
    const QString asked = AskedFor(service, 0);
    EXPECT_EQ(title, QStringLiteral("Generador de Pistas - ") + asked.mid(1, asked.size() - 2));
    EXPECT_FALSE(nextShown);
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    WaitFor([&] { return row->toPlainText() == QStringLiteral("Mascota que ronronea"); });
    EXPECT_TRUE(row->document()->isModified());
    w->SaveCurrent();
    const bool across = asked == QStringLiteral("\"cat\"");
    TClue* clue = grid->GetSq(1, 1)->Clue(across);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(GetCluePlainText(*clue, *grid), QStringLiteral("Mascota que ronronea"));
    w->close();
    if (!QTest::qWaitFor([&] { return w.isNull(); }, qlx::test::kPatienceMs))
        delete w.data();
}

TEST_F(ClueAssistTest, TheReviewWindowsGeneratorStoresCluesAndRebuilds)
{
    TAssistReviewHost reviewHost(&host);
    QPointer<TReviewDi> w = new TReviewDi(nullptr, &reviewHost);
    w->resize(700, 500);
    w->SetGrid(grid.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RebuildCount() >= 1 && !w->Updating(); }, qlx::test::kPatienceMs));
    const int rebuilds = w->RebuildCount();
    service.Reply = R"({"content":"cat: Felino\ncow: Vaca"})";
    const TModalResponder previous = SetModalResponder([](QDialog& dialog) {
        auto& d = dynamic_cast<TClueAssistant&>(dialog);
        d.show();
        WaitFor([&] { return d.ListGrid->rowCount() == 2; });
        d.GenerateBut->click();
        WaitFor([&] { return d.Generated; });
        d.UseBut->click();
        return d.result();
    });
    w->AssistBut->trigger();
    SetModalResponder(previous);
    ASSERT_NE(grid->GetSq(1, 1)->Clue(true), nullptr);
    ASSERT_NE(grid->GetSq(1, 1)->Clue(false), nullptr);
    EXPECT_EQ(GetCluePlainText(*grid->GetSq(1, 1)->Clue(true), *grid), QStringLiteral("Felino"));
    EXPECT_EQ(GetCluePlainText(*grid->GetSq(1, 1)->Clue(false), *grid), QStringLiteral("Vaca"));
    EXPECT_GT(w->RebuildCount(), rebuilds);
    w->close();
    if (!QTest::qWaitFor([&] { return w.isNull(); }, qlx::test::kPatienceMs))
        delete w.data();
}

TEST_F(ClueAssistTest, WithoutAnAddressTheCommandsSaySoAndOpenNothing)
{
    host.values.erase(QStringLiteral("Assistant URL"));
    TAssistEditHost editHost(&host);
    TEditDi ed(nullptr, &editHost);
    grid->SetCursorPos(QPoint(1, 1));
    ed.SetGrid(grid.get());
    ed.GenerateClues();
    EXPECT_EQ(ed.OneClueAssistant(), nullptr);

    TAssistReviewHost reviewHost(&host);
    QPointer<TReviewDi> w = new TReviewDi(nullptr, &reviewHost);
    w->SetGrid(grid.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RebuildCount() >= 1 && !w->Updating(); }, qlx::test::kPatienceMs));
    w->AssistBut->trigger();
    w->GenerateRowClues(0);
    ASSERT_EQ(MsgBoxes().Asked().size(), 3u);
    for (const auto& asked : MsgBoxes().Asked())
        EXPECT_EQ(asked.text, AssistantNotConfiguredText());
    EXPECT_TRUE(service.Bodies.empty());
    w->close();
    if (!QTest::qWaitFor([&] { return w.isNull(); }, qlx::test::kPatienceMs))
        delete w.data();
}

TEST_F(ClueAssistTest, FailedRepliesWarnPlainlyLeaveTheWindowIdleAndARetryWorks)
{
    const QByteArray big = "{\"content\":\"" + QByteArray(2 * 1024 * 1024, 'a') + "\"}";
    const struct {
        QByteArray status, reply;
        QString shown;
    } cases[] = {
        {"200 OK", "error: sin cuota", QStringLiteral("error: sin cuota")},
        {"200 OK", "<b>x</b>", QStringLiteral("<b>x</b>")},
        {"200 OK", R"({"error":{"message":"clave mala"}})", QStringLiteral("clave mala")},
        {"200 OK", R"({"error":42})", QStringLiteral("42")},
        // A reply that is none of the service's forms: said so, then shown.
        {"200 OK", "sin JSON", QStringLiteral("La respuesta del asistente no se puede leer:\n\nsin JSON")},
        {"200 OK", R"({"content":7})",
         QStringLiteral("La respuesta del asistente no se puede leer:\n\n{\"content\":7}")},
        {"200 OK", "[1,2]", QStringLiteral("La respuesta del asistente no se puede leer:\n\n[1,2]")},
        // A server's error page after its status.
        {"500 Internal Server Error", "<html>500</html>",
         QStringLiteral("El asistente respondió con el error 500 (error interno del servidor).\n\n<html>500</html>")},
        {"200 OK", big, QStringLiteral("La respuesta del asistente es demasiado larga.")},
        {"200 OK", "error " + QByteArray(3000, 'e'), QStringLiteral("error ") + QString(1994, u'e') + u'…'},
    };
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    for (const auto& c : cases) {
        MsgBoxes().Clear();
        service.Status = c.status;
        service.Reply = c.reply;
        d.GenerateBut->click();
        WaitFor([&] { return !MsgBoxes().Asked().empty(); });
        EXPECT_EQ(MsgBoxes().Asked().back().text, c.shown) << c.reply.left(40).toStdString();
        EXPECT_TRUE(MsgBoxes().Asked().back().flags & MB_PLAINTEXT);
        EXPECT_FALSE(d.Busy());
        EXPECT_EQ(d.GenerateBut->text(), QStringLiteral("Generar"));
        EXPECT_EQ(Rows(d), (QStringList{"-cat:", "-cow:"})) << "the list is left as it was";
    }
    // Silence past the time-out, which only silence meets.
    MsgBoxes().Clear();
    d.TransferTimeout = 200;
    service.Status = "200 OK";
    service.Reply = QByteArray();
    d.GenerateBut->click();
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    EXPECT_FALSE(d.Busy());

    service.Reply = R"({"content":"cat: Felino"})";
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Felino", "-cow:"}));
}

TEST_F(ClueAssistTest, NoRequestLeavesForARemotePlainAddressOrATooLongBody)
{
    const struct {
        const char* address;
        int userLength;
        QString shown;
    } cases[] = {
        {"", 0, AssistantNotConfiguredText()},
        {"http://example.org/", 0, AssistantNotConfiguredText()},
        {nullptr, 70 * 1024, QStringLiteral("La solicitud es demasiado larga para el asistente.")},
    };
    for (const auto& c : cases) {
        MsgBoxes().Clear();
        host.values[QStringLiteral("Assistant URL")] = c.address ? QString::fromLatin1(c.address) : service.Address();
        TOneClueAssistant d(host);
        d.ModalWord = QString(c.userLength, u'a') + QStringLiteral("b");
        d.show();
        d.Generate(false);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.address;
        EXPECT_EQ(MsgBoxes().Asked()[0].text, c.shown);
        EXPECT_FALSE(d.Busy());
    }
    QTest::qWait(50);
    EXPECT_TRUE(service.Bodies.empty());
}

TEST_F(ClueAssistTest, ARedirectToAnotherOriginIsNotFollowed)
{
    // The request carries the key's check value: it goes to the service's
    // own origin only.
    TFakeAssistantService elsewhere;
    elsewhere.Reply = R"({"content":"cat: Felino"})";
    service.Status = "307 Temporary Redirect";
    service.Location = (elsewhere.Address() + QStringLiteral("phpfiles/clue_assist2.php")).toLatin1();
    service.Reply = "moved";
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    QTest::qWait(50);
    EXPECT_TRUE(elsewhere.Bodies.empty());
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(d.Generated);
}

// A service whose certificate nobody vouches for (made for this test).
const char* const kSelfSignedKey = "-----BEGIN PRIVATE KEY-----\n"
                                   "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgoucOijnSIY8CdDB8\n"
                                   "yFSKdHYOwvcX2ahaMx6jj7stmq+hRANCAASHwRGEpUocM+/VCl3i+IPU3HYqpzse\n"
                                   "Fc2K/hkESPxatkaaE0mU6GaA9PFEVw9epMRH6CTtwZDb2BQcoHoD4s4g\n"
                                   "-----END PRIVATE KEY-----\n";
const char* const kSelfSignedCert = "-----BEGIN CERTIFICATE-----\n"
                                    "MIIBjzCCATagAwIBAgIUbDihLBiBfHS0caak3rNwh3uidb0wCgYIKoZIzj0EAwIw\n"
                                    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNTA4MTkwOFoYDzIxMjYxMTIx\n"
                                    "MDgxOTA4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                                    "PQMBBwNCAASHwRGEpUocM+/VCl3i+IPU3HYqpzseFc2K/hkESPxatkaaE0mU6GaA\n"
                                    "9PFEVw9epMRH6CTtwZDb2BQcoHoD4s4go2QwYjAdBgNVHQ4EFgQUx6cocDUVbo+N\n"
                                    "WtcHYySxdnSA5DIwHwYDVR0jBBgwFoAUx6cocDUVbo+NWtcHYySxdnSA5DIwDwYD\n"
                                    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC\n"
                                    "IC4bwGHt1EAa5PiYpChQ2FNKfq0a9xplfCqgVuYYUYXlAiAtkq3nkX32p8wF4+9H\n"
                                    "T27lO6aEjdl+gW2TpHeo+TJsOQ==\n"
                                    "-----END CERTIFICATE-----\n";

TEST_F(ClueAssistTest, AServiceWithASelfSignedCertificateIsRefused)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    const QSslKey key(QByteArray(kSelfSignedKey), QSsl::Ec);
    ASSERT_FALSE(key.isNull());
    conf.setPrivateKey(key);
    conf.setLocalCertificate(QSslCertificate(QByteArray(kSelfSignedCert)));
    QSslServer tls;
    tls.setSslConfiguration(conf);
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost));
    bool reached = false;
    QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, &tls, [&] {
        while (QTcpSocket* s = tls.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, s, [&reached, s] {
                reached = true;
                s->readAll();
            });
    });
    host.values[QStringLiteral("Assistant URL")] = QStringLiteral("https://127.0.0.1:%1/").arg(tls.serverPort());
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    EXPECT_FALSE(reached) << "no request reaches an unverified service";
    EXPECT_EQ(
        MsgBoxes().Asked().back().text,
        QStringLiteral("No se pudo establecer una conexión segura (SSL) con el asistente (certificado no válido)."));
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(d.Generated);
}

// An https address answered in plain http: no certificate was involved.
TEST_F(ClueAssistTest, AServiceAnsweringHttpsInPlainHttpIsToldAsSuch)
{
    test::TWebTestServer web;
    QLX_REQUIRE_WEB_SERVER(web, web.Start());
    web.SetReply(QStringLiteral("a"), R"({"body": "{}"})");
    QString url = web.Url(QStringLiteral("a"));
    url.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    host.values[QStringLiteral("Assistant URL")] = url;
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(
        MsgBoxes().Asked().back().text,
        QStringLiteral("No se pudo establecer una conexión segura (SSL) con el asistente (respondió sin cifrar)."));
    EXPECT_FALSE(d.Busy());
}

// However the service writes its reply, "Generar" reads it in bounds: the
// memory taken stays within 4 MB above the reply's limit, also on a second
// try, and the user reads why in Spanish. A trickle ends by the whole
// request's deadline, its bytes coming far faster than the idle time; a
// header flood at the header's bound.
TEST_F(ClueAssistTest, EveryFakeSenderEndsWithinMemoryAndIsToldInSpanish)
{
    test::TWebTestServer web;
    QLX_REQUIRE_WEB_SERVER(web, web.Start());
    host.values[QStringLiteral("Assistant URL")] = web.Url(QStringLiteral("a"));
    ASSERT_TRUE(test::ResetPeakMemory());
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    for (const test::TFakeSender& sender : test::FakeSenders()) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(std::string(sender.name) + " try " + std::to_string(attempt));
            d.TransferTimeout = 120000;
            d.RequestDeadline = sender.deadline ? 1500 : 120000;
            web.SetReply(QStringLiteral("a"), sender.reply);
            EXPECT_LT(GenerateForPeakKb(d), kAssistantMaxReply / 1024 + sender.peakKb) << "KB more at the peak";
            const QString said = MsgBoxes().Asked().back().text;
            if (sender.deadline)
                EXPECT_EQ(said, QStringLiteral("El asistente no respondió a tiempo."));
            else if (QByteArray(sender.name) == "compressed bomb")
                EXPECT_EQ(said,
                          QStringLiteral("La respuesta comprimida del asistente es demasiado grande al "
                                         "descomprimirla o está dañada."));
            else
                EXPECT_EQ(said, QStringLiteral("La respuesta del asistente es demasiado larga."));
            EXPECT_FALSE(d.Busy());
            EXPECT_EQ(Rows(d), (QStringList{"-cat:", "-cow:"}));
        }
    }
}

// Every generated sender, from 127.0.0.1 or ::1: "Generar" ends within 4
// MB of memory above the reply's limit, with the window idle again and what
// happened told in Spanish (no sender here gives an answer).
QLX_PROP_F(ClueAssistTest, EveryGeneratedSenderEndsWithinMemoryAndInSpanish, 12, ())
{
    const test::TGenSender sender = *test::GenSender();
    test::TWebTestServer web;
    web.Ipv6 = *rc::gen::arbitrary<bool>();
    RC_ASSERT(web.Start());
    host.values[QStringLiteral("Assistant URL")] = web.Url(QStringLiteral("a"));
    web.SetReply(QStringLiteral("a"), sender.Json());
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    // A sender that stops and keeps its connection open ends by the idle
    // time, told as a time-out: short here, so that it costs little.
    d.TransferTimeout = 3000;
    d.RequestDeadline = 60000;
    const qint64 peakKb = GenerateForPeakKb(d);
    RC_ASSERT(!MsgBoxes().Asked().empty());
    const QString said = MsgBoxes().Asked().back().text;
    RC_LOG() << peakKb << " KB more at the peak; " << said.toStdString() << "\n";
    RC_ASSERT(peakKb < kAssistantMaxReply / 1024 + 4 * 1024);
    const bool spanish
        = said.startsWith(QStringLiteral("La respuesta")) || said.startsWith(QStringLiteral("El asistente"));
    RC_ASSERT(spanish);
    RC_ASSERT(!d.Busy());
}

// The service's clues wrapped into an honest reply of the size drawn: the
// letters that fill it out travel in a member the window does not read.
QByteArray HonestAssistantBody(const test::THonestReply& honest)
{
    return honest.Body(R"({"content":"cat: Felino\ncow: Vaca","pad":")", R"("})");
}

// Every honest reply, from 127.0.0.1 or ::1, arrives whole: any size up to
// the reply's limit, compressed or not, framed by its length, in chunks or by
// the close, the connection kept or not, header lines up to their bound.
QLX_PROP_F(ClueAssistTest, EveryHonestReplyArrivesWhole, 12, ())
{
    const test::THonestReply honest = *test::GenHonestReply(kAssistantMaxReply);
    test::TWebTestServer web;
    web.Ipv6 = honest.ipv6;
    RC_ASSERT(web.Start());
    host.values[QStringLiteral("Assistant URL")] = web.Url(QStringLiteral("a"));
    web.SetReply(QStringLiteral("a"), honest.Json(HonestAssistantBody(honest)));
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated || !MsgBoxes().Asked().empty(); });
    if (!MsgBoxes().Asked().empty())
        RC_LOG() << MsgBoxes().Asked().back().text.toStdString() << "\n";
    RC_ASSERT(MsgBoxes().Asked().empty());
    RC_ASSERT(Rows(d) == (QStringList{"+cat:Felino", "+cow:Vaca"}));
    RC_ASSERT(!d.Busy());
}

// The replies the relay before the network library broke, each as found: 921
// KB from a server that keeps its connection, 200 KB and 500 KB from one that
// closes it, and the service at an IPv6 literal address.
TEST_F(ClueAssistTest, RepliesTheRelayBrokeArriveWhole)
{
    test::TWebTestServer web, six;
    QLX_REQUIRE_WEB_SERVER(web, web.Start());
    six.Ipv6 = true;
    QLX_REQUIRE_WEB_SERVER(six, six.Start());
    const struct {
        qint64 size;
        const char* framing;
        bool ipv6;
    } cases[] = {
        {921 * 1024, "length", false}, {200 * 1024, "close", false},  {500 * 1024, "close", false},
        {1000, "length", true},        {921 * 1024, "chunked", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + c.framing + (c.ipv6 ? " ::1" : ""));
        MsgBoxes().Clear();
        test::THonestReply honest;
        honest.size = c.size;
        honest.framing = c.framing;
        honest.keepalive = QByteArray(c.framing) != "close";
        test::TWebTestServer& server = c.ipv6 ? six : web;
        server.SetReply(QStringLiteral("a"), honest.Json(HonestAssistantBody(honest)));
        host.values[QStringLiteral("Assistant URL")] = server.Url(QStringLiteral("a"));
        TClueAssistant d(host, grid.get());
        d.show();
        WaitFor([&] { return d.ListGrid->rowCount() == 2; });
        d.GenerateBut->click();
        WaitFor([&] { return d.Generated || !MsgBoxes().Asked().empty(); });
        ASSERT_TRUE(MsgBoxes().Asked().empty()) << MsgBoxes().Asked().back().text.toStdString();
        EXPECT_EQ(Rows(d), (QStringList{"+cat:Felino", "+cow:Vaca"}));
    }
}

// Every way the service can fail, against the stand-in web service: what
// the user reads is Spanish, says what happened and never shows the raw
// bytes of a reply.
TEST_F(ClueAssistTest, EveryFailureOfTheServiceIsToldInSpanish)
{
    test::TWebTestServer web;
    QLX_REQUIRE_WEB_SERVER(web, web.Start());
    host.values[QStringLiteral("Assistant URL")] = web.Url(QStringLiteral("a"));
    // Every case waits for the cause it provokes: the reply's own, within the
    // tests' patience; only silence, which never ends, is cut short.
    const struct {
        const char* reply;
        const char* shown;
        int timeoutMs = test::kPatienceMs;
    } cases[] = {
        {R"({"status": 500})", "El asistente respondió con el error 500 (error interno del servidor)."},
        {R"({"status": 404})", "El asistente respondió con el error 404 (página no encontrada)."},
        {R"({"status": 400})", "El asistente respondió con el error 400 (solicitud incorrecta)."},
        {R"({"status": 401})", "El asistente respondió con el error 401 (no autorizado)."},
        {R"({"status": 403})", "El asistente respondió con el error 403 (acceso prohibido)."},
        {R"({"status": 413})", "El asistente respondió con el error 413 (solicitud demasiado grande)."},
        {R"({"status": 429})", "El asistente respondió con el error 429 (demasiadas solicitudes)."},
        {R"({"status": 418})", "El asistente respondió con el error 418 (solicitud rechazada)."},
        {R"({"status": 502})", "El asistente respondió con el error 502 (puerta de enlace incorrecta)."},
        {R"({"status": 503})", "El asistente respondió con el error 503 (servicio no disponible)."},
        {R"({"status": 504})", "El asistente respondió con el error 504 (la puerta de enlace no respondió a tiempo)."},
        {R"({"status": 599})", "El asistente respondió con el error 599 (error del servidor)."},
        {R"({"status": 500, "body": "Internal Server Error"})",
         "El asistente respondió con el error 500 (error interno del servidor)."},
        // The service's own error words, with whatever status.
        {R"({"status": 500, "body": "error: sin cuota"})", "error: sin cuota"},
        {R"({"status": 403, "body": "{\"error\":{\"message\":\"clave mala\"}}"})", "clave mala"},
        // Silence past the time-out is a time-out, not a cancel.
        {R"({"silent": true})", "El asistente no respondió a tiempo.", 300},
        // A small reply that unpacks to 20 MB.
        {R"({"body": "U", "size": 20000000, "gzip": true})",
         "La respuesta comprimida del asistente es demasiado grande al descomprimirla o está dañada."},
        // Bytes that are no text.
        {R"({"body": "\u00ff\u00fe\u00fd", "encoding": "latin-1"})",
         "La respuesta del asistente no se puede leer (no es texto)."},
        {R"({"status": 200, "body": "{\"content\":\"x\"}", "cut": true})",
         "El asistente cerró la conexión antes de terminar."},
        // A success or a redirect with nothing in it.
        {R"({"status": 200})", "El asistente no envió ninguna respuesta."},
        {R"({"status": 204})", "El asistente no envió ninguna respuesta."},
        {R"({"status": 201, "body": " \n "})", "El asistente no envió ninguna respuesta."},
        {R"({"status": 301})", "El asistente respondió con el error 301 (redirección no seguida)."},
        {R"({"status": 304})", "El asistente respondió con el error 304 (redirección no seguida)."},
        {R"({"status": 302, "location": "http://localhost:9/x"})",
         "El asistente respondió con el error 302 (redirección no seguida)."},
        {R"({"status": 500, "body": "   "})", "El asistente respondió con el error 500 (error interno del servidor)."},
        // A server's error page: what happened, then the page.
        {R"({"status": 404, "body": "<html><title>404 Not Found</title></html>"})",
         "El asistente respondió con el error 404 (página no encontrada).\n\n<html><title>404 Not "
         "Found</title></html>"},
        // The service's error member, cleaned like every field.
        {R"({"status": 200, "body": "{\"error\":{\"message\":\"clave\u202E mala\u2028hoy\u2069\"}}"})",
         "clave mala hoy"},
        // Numbers no reader takes make the reply unreadable: said so, then shown.
        {R"({"status": 200, "body": "{\"content\":\"cat: x\",\"user_tokens\":NaN}"})",
         "La respuesta del asistente no se puede leer:\n\n{\"content\":\"cat: x\",\"user_tokens\":NaN}"},
        {R"({"status": 200, "body": "{\"content\":\"cat: x\",\"user_tokens\":1e999}"})",
         "La respuesta del asistente no se puede leer:\n\n{\"content\":\"cat: x\",\"user_tokens\":1e999}"},
        {R"({"status": 200, "body": "{\"content\":\"cat: x\",\"used_tokens\":-Infinity}"})",
         "La respuesta del asistente no se puede leer:\n\n{\"content\":\"cat: x\",\"used_tokens\":-Infinity}"},
    };
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    for (const auto& c : cases) {
        MsgBoxes().Clear();
        d.TransferTimeout = c.timeoutMs;
        web.SetReply(QStringLiteral("a"), c.reply);
        d.GenerateBut->click();
        WaitFor([&] { return !MsgBoxes().Asked().empty(); });
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.reply;
        EXPECT_EQ(MsgBoxes().Asked().back().text, QString::fromUtf8(c.shown)) << c.reply;
        EXPECT_FALSE(d.Busy()) << c.reply;
        EXPECT_EQ(Rows(d), (QStringList{"-cat:", "-cow:"})) << c.reply;
    }
    // A cancel by the user is no time-out: nothing is said.
    MsgBoxes().Clear();
    web.SetReply(QStringLiteral("a"), R"({"silent": true})");
    d.TransferTimeout = 30000;
    const qsizetype asked = web.Requests().size();
    d.GenerateBut->click();
    ASSERT_TRUE(d.Busy());
    WaitFor([&] { return web.Requests().size() > asked; });
    d.CancelRequest();
    QTest::qWait(200);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_FALSE(d.Busy());
    // And the window still works.
    web.SetReply(QStringLiteral("a"), R"({"body": "{\"content\":\"cat: Felino\"}"})");
    d.TransferTimeout = test::kPatienceMs;
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Felino", "-cow:"}));
}

// Line and paragraph separators, controls and direction marks in every
// field of a reply: the clue list, an answer's form, the suggestions of one
// answer, theme words and the service's error text.
TEST_F(ClueAssistTest, SeparatorsAndDirectionMarksNeverReachTheWindowsOrThePuzzle)
{
    TClueAssistant d(host, grid.get());
    d.show();
    WaitFor([&] { return d.ListGrid->rowCount() == 2; });
    service.Reply = QStringLiteral(R"({"content":"c\u202Eat: Fe\u2028lino\u2069\ncow: Vaca [c\u2028ow]"})").toUtf8();
    d.GenerateBut->click();
    WaitFor([&] { return d.Generated; });
    EXPECT_EQ(Rows(d), (QStringList{"+cat:Fe lino", "+cow:Vaca"}));
    d.UseBut->click();
    const TClue* down = grid->GetSq(1, 1)->Clue(false);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->Solution, QStringLiteral("cow"));
    EXPECT_EQ(down->TextClue, QStringLiteral("Vaca"));

    TOneClueAssistant one(host);
    one.ModalWord = QStringLiteral("cat");
    one.show();
    service.Reply = QStringLiteral(R"({"content":"\u202EonileF\nGato\u2029casero\n\u200FMichi"})").toUtf8();
    one.Generate(false);
    WaitFor([&] { return one.Generated; });
    ASSERT_EQ(one.ListGrid->rowCount(), 3);
    EXPECT_EQ(one.ListGrid->item(0, 0)->text(), QStringLiteral("onileF"));
    EXPECT_EQ(one.ListGrid->item(1, 0)->text(), QStringLiteral("Gato casero"));
    EXPECT_EQ(one.ListGrid->item(2, 0)->text(), QStringLiteral("Michi"));

    TThemeListGenDi theme(host);
    theme.show();
    theme.Theme->setPlainText(QStringLiteral("ríos"));
    service.Reply = QStringLiteral(R"({"content":"Danu\u202Ebio\nRin\u2028Main\n\u2066Po\u2069"})").toUtf8();
    theme.GenerateBut->click();
    WaitFor([&] { return theme.result() == QDialog::Accepted; });
    EXPECT_EQ(theme.WordList, QStringLiteral("Danubio\nRin Main\nPo"));

    MsgBoxes().Clear();
    service.Reply = QStringLiteral("error: sin\u202E cuota\u2028hoy").toUtf8();
    one.Generate(false);
    WaitFor([&] { return !MsgBoxes().Asked().empty(); });
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("error: sin cuota hoy"));
}

TEST(ClueGenText, ServiceTextIsKeptPlain)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Gato", u"Gato"},
        {u"a\tb", u"a b"},
        {u"a\u0007b\u001Bc", u"a b c"},
        {u"a\nb\r\nc", u"a b c"},
        {u"\u202Eoc\u202C\u200F \u2066x\u2069", u"oc x"},
        {u"línea\u2028otra\u2029fin", u"línea otra fin"},
        {u"<b>x</b>", u"<b>x</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainServiceText(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

} // namespace
