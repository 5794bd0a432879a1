// The clue editor of the running program with the dictionary entries of the
// registry: a dictionary server started here, read through the `dict`
// program, answers into the editor, and "Insertar" puts a line of the
// answer into the clue; the first start adds the programs found.

#include "ShellFixture.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/DictAnswerDi.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "wordlists/DictLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>

using namespace qlx;
using namespace qlx::test;

namespace {

// Start-up ports that report the default template as opened without opening one, so the start goes
// on as if that step had succeeded.
class DictEntryPorts : public IStartupPorts {
public:
    TOpenResult OpenDefTemplate(TMain&) override { return TOpenResult::Opened; }
};

// A dictionary server of the test's own on 127.0.0.1, serving WordNet.
class TOwnDictServer {
public:
    // Returns false when a program, the index or a resource is missing, and the test then skips
    // instead of failing. Otherwise it picks a port, writes the configuration and starts the
    // server, in that order, because the command line needs both the port and the file.
    bool Start()
    {
        const QString dictd = QStandardPaths::findExecutable(QStringLiteral("dictd"));
        if (dictd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("dict")).isEmpty()
            || !QFile::exists(QStringLiteral("/usr/share/dictd/wn.index")))
            return false;
        {
            // Listening without a port number lets the system pick a free one. The probe lives
            // only in this block: its destructor closes the socket, so that dictd can bind the
            // same port afterwards.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            Port = probe.serverPort();
        }
        // The server reads its configuration after giving up its rights: a
        // folder of its own that everybody may read.
        if (!m_folder.isValid())
            return false;
        // QTemporaryDir makes a folder only its owner can enter. Others need the execute right to
        // reach a file inside, as well as the read right set on the file below.
        QFile::setPermissions(m_folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString conf = m_folder.filePath(QStringLiteral("dictd.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("global { listen_to 127.0.0.1 }\naccess { allow 127.0.0.1 }\n"
                "database wn { data \"/usr/share/dictd/wn.dict.dz\" index \"/usr/share/dictd/wn.index\" }\n");
        // Closing flushes the buffered text to disk; the server must not start before the
        // configuration is complete.
        f.close();
        QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // "nodetach" keeps dictd in the foreground. If it detached, m_server would follow a
        // process that has already ended, and the destructor could not stop the real server.
        m_server.start(dictd, {"-c", conf, "-p", QString::number(Port), "-d", "nodetach"});
        if (!m_server.waitForStarted(qlx::test::kPatienceMs))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qlx::test::kPatienceMs) {
            if (m_server.readAllStandardError().contains("starting")
                || m_server.readAllStandardOutput().contains("starting"))
                return true;
            m_server.waitForReadyRead(200);
        }
        return true;
    }
    // Asks the server to end first and kills it only if it outstays the wait. The last wait
    // collects the killed process, so QProcess is not destroyed while its child still runs.
    ~TOwnDictServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(qlx::test::kPatienceMs))
            m_server.kill();
        m_server.waitForFinished(qlx::test::kPatienceMs);
    }
    // Zero until Start() has chosen a port; the test puts it into the dictionary's command line.
    quint16 Port = 0;

private:
    // Declared before the process, so it is destroyed after it: the configuration folder outlasts
    // the server that reads it.
    QTemporaryDir m_folder;
    QProcess m_server;
};

using DictEntryStartTest = ShellCommandStartTest<DictEntryPorts>;

} // namespace

TEST_F(DictEntryStartTest, WordNetsAnswerGoesIntoTheClue)
{
    TOwnDictServer server;
    if (!server.Start())
        GTEST_SKIP() << "dictd, dict or the WordNet database is not installed";
    {
        // The entry must be in the registry before Start(), since the editor's buttons are looked
        // for right after the start.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Dicts\\WordNet"), true));
        TDict d(QStringLiteral("WordNet"), QStandardPaths::findExecutable(QStringLiteral("dict")),
                QStringLiteral("dict -h 127.0.0.1 -p %1 %s").arg(server.Port));
        // Marks the entry as one whose output is shown in the editor's answer box, which the test
        // waits for below.
        d.DictAnswer = true;
        d.WriteToReg(reg);
    }
    auto startup = Start(Folder("prog"));
    TEditDi* ed = ClueEditor();
    ASSERT_NE(ed, nullptr);
    // One row of five squares. Squares count from 1 and the literal from 0, so x = 1 takes 'H' and
    // x = 5 takes 'E'.
    TGrid g(1, 5);
    for (int x = 1; x <= 5; ++x)
        g.PutChar(QString(QChar(u"HOUSE"[x - 1])), g.GetSq(x, 1));
    g.UpdateNumbers();
    ed->SetGrid(&g);
    ed->show();
    // The first start may have added the programs found beside it.
    QToolButton* button = nullptr;
    // Found by its tooltip, not by its position, because other entries may stand before or after
    // it.
    for (QToolButton* b : ed->DictButtons)
        if (b->toolTip() == QStringLiteral("Buscar en WordNet"))
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    button->click();
    QElapsedTimer t;
    t.start();
    // The answer comes from another process, so the event loop has to run for it to arrive. The
    // time limit turns a missing answer into a failed check instead of a hang.
    while (!ed->DictAnswer->isVisible() && t.elapsed() < qlx::test::kPatienceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    ASSERT_TRUE(ed->DictAnswer->isVisible());
    const QString answer = ed->DictAnswer->AnswerText->toPlainText();
    EXPECT_TRUE(answer.contains(QStringLiteral("From WordNet"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("a dwelling that serves as living quarters"))) << answer.toStdString();
    // The line of the first sense, chosen.
    QPlainTextEdit* text = ed->DictAnswer->AnswerText;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
        if (b.text().contains(QStringLiteral("a dwelling"))) {
            // A cursor made from a block stands at the block's start with nothing selected; the
            // caret's line alone tells "Insertar" what to take.
            text->setTextCursor(QTextCursor(b));
            break;
        }
    // Emptied first, so that the check below sees only what the button inserted.
    ed->ClueText->Clear();
    ed->DictAnswer->InsertBut->click();
    EXPECT_TRUE(ed->ClueText->Text().startsWith(QStringLiteral("N 1: a dwelling that serves as living quarters")))
        << ed->ClueText->Text().toStdString();
    // The editor was given the address of the local grid, so it is hidden while that grid still
    // exists.
    ed->hide();
}

TEST_F(DictEntryStartTest, TheFirstStartAddsTheProgramsFound)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dict")).isEmpty())
        GTEST_SKIP() << "dict is not installed";
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        // A count of zero makes the coming start the first one, which is when found programs are
        // added.
        reg.WriteInteger(QStringLiteral("Use Count"), 0);
    }
    auto startup = Start(Folder("prog"));
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Dicts"), false));
    TDictList list;
    list.ReadFromReg(reg);
    bool found = false;
    // Compares the full path of the program and the answer flag, not the entry's name, which may
    // be anything.
    for (const auto& d : list.Items)
        found = found || (d->DictAnswer && d->FileName == QStandardPaths::findExecutable(QStringLiteral("dict")));
    EXPECT_TRUE(found);
}
