// The clue generator against a local stand-in for the assistant service:
// the request it posts, a reply turned into checked clues that are stored,
// an error reply, the question when every answer has a clue, and a close
// while a request runs.

#include "TestSupport.h"
#include "tests/grid/GridFakes.h"

#include "clues/ui/ClueAssist.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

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
    std::vector<QByteArray> Bodies;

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
        if (Reply.isNull())
            return;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(Reply.size()) + "\r\n\r\n" + Reply);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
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
    while (!pred() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(pred()) << "not within 10 s";
}

class ClueAssistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        host.values[QStringLiteral("Assistant URL")] = service.Address();
        host.values[QStringLiteral("Assistant key")] = QStringLiteral("secret");
        grid = std::make_unique<TGrid>(3, 3);
        test::Paint(*grid, {"CAT", "O..", "W.."});
        grid->UpdateNumbers();
        grid->SetHasChanged(false);
    }
    void TearDown() override { MsgBoxes().Clear(); }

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
    EXPECT_EQ(body.value("QX_h").toString().size(), 32);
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

} // namespace
