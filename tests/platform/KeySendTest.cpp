/*
 * Checks how a key script becomes batches of key events, and how those events reach a real window.
 * The first tests send scripts to a recording sink and compare the batches in memory, including
 * early stops, failures and modifiers already held. The later ones start a private X server and a
 * separate target program, give its window the focus, and read the received keys back from a log
 * file. The order there is fixed: server, target, ready mark, window search, focus, then keys.
 * Where the server can't be started, those tests are skipped.
 */
#include "platform/KeySend.h"
#include "platform/X11Windows.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Records every batch; can fail at a chosen batch and pretend a modifier
// is held.
class TRecordingKeySink : public IKeySink {
public:
    // The default of 0 matches none of the modifiers asked about. The answer does not change when
    // a release is sent, so a held key stays held for the whole script.
    bool HeldDown(uint32_t v) const override { return v == Held; }
    void Send(const TKeyBatch& batch) override
    {
        // FailAt counts batches from zero and is checked before storing: with 1, the first batch
        // is recorded and the second throws. The default of -1 never matches.
        if (int(Batches.size()) == FailAt)
            throw std::runtime_error("device gone");
        Batches.push_back(batch);
    }
    std::vector<TKeyBatch> Batches;
    uint32_t Held = 0;
    int FailAt = -1;
};

// The flag marks an extended key; the script cases expect it for PGDN and INS, on the press and
// the release alike.
TKeyEvent Dn(uint32_t v, bool ext = false)
{
    return {v, 0, false, ext};
}
TKeyEvent Up(uint32_t v, bool ext = false)
{
    return {v, 0, true, ext};
}
// A character sent as itself travels as vk::Packet with the character in the second field, whereas
// a real key has its code in the first field and 0 in the second.
TKeyEvent ChDn(char32_t c)
{
    return {vk::Packet, c, false, false};
}
TKeyEvent ChUp(char32_t c)
{
    return {vk::Packet, c, true, false};
}

// One inner list is one call to Send: a key's press and release together with the modifiers that
// surround them.
struct TScriptCase {
    const char* Script;
    std::vector<TKeyBatch> Expected;
};

} // namespace

TEST(SendKeys, ScriptsGiveTheseBatches)
{
    const std::vector<TScriptCase> cases{
        {"^v{ENTER}", {{Dn(vk::Control), Dn('V'), Up('V'), Up(vk::Control)}, {Dn(13), Up(13)}}},
        {"{enter}", {{Dn(13), Up(13)}}},
        {"{Enter}", {{Dn(13), Up(13)}}},
        {"{PGDN}", {{Dn(vk::Next, true), Up(vk::Next, true)}}},
        {"+{INS}", {{Dn(vk::RShift), Dn(vk::Insert, true), Up(vk::Insert, true), Up(vk::RShift)}}},
        // Shift never goes with Ctrl: it waits for the next key.
        {"^+xy",
         {{Dn(vk::Control), Dn('X'), Up('X'), Up(vk::Control)}, {Dn(vk::RShift), Dn('Y'), Up('Y'), Up(vk::RShift)}}},
        {"A", {{Dn(vk::RShift), Dn('A'), Up('A'), Up(vk::RShift)}}},
        {"@EP",
         {{Dn(vk::Menu), Dn(vk::RShift), Dn('E'), Up('E'), Up(vk::RShift), Up(vk::Menu)},
          {Dn(vk::RShift), Dn('P'), Up('P'), Up(vk::RShift)}}},
        {"~", {{Dn(13), Up(13)}}},
        {"{}", {}},
        {"{}}", {{ChDn(U'}'), ChUp(U'}')}}},
        {"a{+}b", {{Dn('A'), Up('A')}, {ChDn(U'+'), ChUp(U'+')}, {Dn('B'), Up('B')}}},
        {"{~}{{}", {{ChDn(U'~'), ChUp(U'~')}, {ChDn(U'{'), ChUp(U'{')}}},
        {"\xc3\xb1", {{ChDn(U'ñ'), ChUp(U'ñ')}}},
        {"{SCROLLLOCK}", {{Dn(vk::Scroll), Up(vk::Scroll)}}},
        {"{F12}{f1}", {{Dn(123), Up(123)}, {Dn(112), Up(112)}}},
        // No closing brace: the last character is left out of the name.
        {"{ENTER", {}},
        // Unknown names are skipped and leave the modifiers pending.
        {"^{NOSUCH}x", {{Dn(vk::Control), Dn('X'), Up('X'), Up(vk::Control)}}},
        // Script-control words are braced names the sender skips.
        {"{SLOW}{STARTPAUSE3}{IFRUNNING}x", {{Dn('X'), Up('X')}}},
        // 13 letters: the script stops once 12 are read; keys before stay sent.
        {"x{ABCDEFGHIJKLM}y", {{Dn('X'), Up('X')}}},
        {"{ABCDEFGHIJKL}y", {{Dn('Y'), Up('Y')}}},
        {"", {}},
    };
    for (const TScriptCase& c : cases) {
        // A new sink for each script, so that batches and pending state can't leak from one case
        // to the next.
        TRecordingKeySink sink;
        int called = 0;
        // The result is 0 even for scripts that stop early at an overlong name; only an exception
        // from the sink gives another result in these tests.
        EXPECT_EQ(SendKeys(
                      QString::fromUtf8(c.Script), sink, [&](int v) { called = v; }, 7),
                  0)
            << c.Script;
        // Whole lists are compared, so an extra batch, a missing one or the same events grouped
        // differently all fail.
        EXPECT_EQ(sink.Batches, c.Expected) << c.Script;
    }
}

TEST(SendKeys, CallbackOnlyAfterAWholeScript)
{
    TRecordingKeySink sink;
    int called = 0;
    SendKeys(
        QStringLiteral("ab"), sink, [&](int v) { called = v; }, 5);
    // The callback receives the number given as the last argument, here 5.
    EXPECT_EQ(called, 5);
    called = 0;
    // The name has 14 letters, so the script is given up inside the braces and the callback is not
    // run, although the batch for the a came before it.
    SendKeys(
        QStringLiteral("a{ABCDEFGHIJKLMN}"), sink, [&](int v) { called = v; }, 5);
    EXPECT_EQ(called, 0);
    // Any other failure: result 3, no callback.
    TRecordingKeySink failing;
    // The a is recorded, the b throws, and the c is never tried, which leaves the single batch
    // checked below.
    failing.FailAt = 1;
    EXPECT_EQ(SendKeys(
                  QStringLiteral("abc"), failing, [&](int v) { called = v; }, 5),
              3);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(failing.Batches.size(), 1u);
}

TEST(SendKeys, AHeldModifierIsReleasedBeforeTheFirstKeyOnly)
{
    TRecordingKeySink sink;
    // Held keeps its value through both keys. The second batch is free of a release because the
    // sender deals with held modifiers once, not because the sink stopped reporting one.
    sink.Held = vk::LControl;
    SendKeys(QStringLiteral("ab"), sink);
    ASSERT_EQ(sink.Batches.size(), 2u);
    // The release comes first and in the same batch as the key, so nothing can slip between them,
    // and Control is not pressed again afterwards.
    EXPECT_EQ(sink.Batches[0], (TKeyBatch{Up(vk::LControl), Dn('A'), Up('A')}));
    EXPECT_EQ(sink.Batches[1], (TKeyBatch{Dn('B'), Up('B')}));
}

TEST(SendKeys, KeyNames)
{
    EXPECT_EQ(KeyNameToVk(QStringLiteral("BKSP")), vk::Back);
    EXPECT_EQ(KeyNameToVk(QStringLiteral("ESCAPE")), vk::Escape);
    // Function keys run upward from F1 at 112, so F10 is 112 + 9 = 121. F13 lies past the last
    // known one and gives 0, the result for no such key.
    EXPECT_EQ(KeyNameToVk(QStringLiteral("F10")), 121u);
    EXPECT_EQ(KeyNameToVk(QStringLiteral("F13")), 0u);
    EXPECT_EQ(KeyNameToVk(QStringLiteral("F")), 0u);
    EXPECT_EQ(KeyNameToVk(QStringLiteral("")), 0u);
}

// ---------------------------------------------------------------------------
// Real keys through XTest on an X server of the test's own, into another
// program's window.

namespace {

class TOwnXServer {
public:
    // Returns false when Xvfb is not found or reports no display in time; the callers then skip
    // their test instead of failing it.
    bool Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output, so tests don't collide with a running server. It writes only once it
        // accepts clients, so the wait below also waits for readiness.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!m_server.waitForReadyRead(qlx::test::kPatienceMs))
            return false;
        // The server prints the bare number and a line end; an output of 99 becomes the display
        // name :99.
        Name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
        return true;
    }
    ~TOwnXServer()
    {
        // Tests declare the server before the target and the connections. Locals are destroyed in
        // reverse order, so those are gone before the display closes.
        m_server.terminate();
        m_server.waitForFinished(qlx::test::kPatienceMs);
    }
    QString Name;

private:
    QProcess m_server;
};

// The key target program in keys mode; its log is read line by line.
class TKeyTarget {
public:
    // The log's name is derived from the title, so that two targets running in one test can each
    // write their own file.
    TKeyTarget(const QString& display, const QString& title)
        : Log(qlx::test::TempDir() + QStringLiteral("/keys-") + QString::number(qHash(title)))
    {
        // Must happen before the start: a READY left over from an earlier run would make WaitReady
        // succeed too soon.
        QFile::remove(Log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the child's environment is changed; the test program keeps its own display.
        env.insert(QStringLiteral("DISPLAY"), display);
        m_proc.setProcessEnvironment(env);
        m_proc.start(qlx::test::TestPath(QStringLiteral("keytarget")), {QStringLiteral("keys"), title, Log});
    }
    ~TKeyTarget()
    {
        m_proc.kill();
        m_proc.waitForFinished(qlx::test::kPatienceMs);
    }
    QStringList Lines() const
    {
        QFile f(Log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The ready mark is no key event, so it is taken out before the lines are compared with
        // the expected keys. A log that can't be read counts as empty.
        out.removeAll(QStringLiteral("READY"));
        return out;
    }
    bool WaitReady()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qlx::test::kPatienceMs) {
            // The file is opened afresh on each round, because the target may not have created it
            // yet.
            QFile f(Log);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("READY"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // The log once it holds at least the lines expected and then stops
    // growing: on a loaded machine the target may stand still between two
    // keys for longer than any quiet spell that would otherwise mean "done".
    QStringList Settled(qsizetype expected) const
    {
        QElapsedTimer t;
        t.start();
        QStringList last = Lines();
        while (last.size() < expected && t.elapsed() < qlx::test::kPatienceMs) {
            QThread::msleep(50);
            last = Lines();
        }
        // Anything more than expected shows up meanwhile.
        for (int i = 0; i < 5; ++i) {
            // Two equal readings 100 ms apart end the wait. A log that keeps growing is given up
            // after five rounds, and the last reading is returned for the comparison to reject.
            QThread::msleep(100);
            const QStringList now = Lines();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }
    // Empties the file in place while the target runs. The READY mark goes with it, so WaitReady
    // has to come first.
    void Clear() const { QFile(Log).resize(0); }
    QString Log;

private:
    QProcess m_proc;
};

} // namespace

TEST(XTestKeys, AnotherProgramReceivesExactlyTheScript)
{
    TOwnXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not installed: keys through XTest not checked";
    TKeyTarget target(server.Name, QStringLiteral("Diccionario de prueba"));
    ASSERT_TRUE(target.WaitReady());
    auto windows = TX11Windows::Open(server.Name);
    ASSERT_TRUE(windows);
    const auto w = windows->FindByTitle(QStringLiteral("Diccionario de prueba"), true);
    ASSERT_NE(w, 0u);
    // XTest events go to whichever window has the focus, so without this the target would log
    // nothing.
    windows->Focus(w);
    auto sink = TXTestKeySink::Open(server.Name);
    ASSERT_TRUE(sink);

    // The names are those the target sees, with + for a press and - for a release. The character +
    // arrives as Shift and its key, so ++ is the press of that key, while the letter ñ arrives
    // without any modifier.
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("^v{ENTER}"), {"+Control", "+v", "-v", "-Control", "+Return", "-Return"}},
        {QStringLiteral("+{INS}"), {"+Shift", "+Insert", "-Insert", "-Shift"}},
        {QStringLiteral("a{+}b"), {"+a", "-a", "+Shift", "++", "-+", "-Shift", "+b", "-b"}},
        {QStringLiteral("ñ"), {"+ñ", "-ñ"}},
    };
    for (const auto& [script, expected] : cases) {
        target.Clear();
        EXPECT_EQ(SendKeys(script, *sink), 0);
        EXPECT_EQ(target.Settled(expected.size()), expected) << script.toStdString();
        // A modifier left down would change the next script's keys, so both sides of Shift,
        // Control and Alt must be up after each script.
        for (uint32_t m : {vk::LShift, vk::RShift, vk::LControl, vk::RControl, vk::LMenu, vk::RMenu})
            EXPECT_FALSE(sink->HeldDown(m)) << script.toStdString();
    }
}

TEST(XTestKeys, NothingIsTypedOnceTheCheckBeforeSendingSaysNo)
{
    TOwnXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not installed: keys through XTest not checked";
    TKeyTarget target(server.Name, QStringLiteral("Destino"));
    ASSERT_TRUE(target.WaitReady());
    auto windows = TX11Windows::Open(server.Name);
    ASSERT_TRUE(windows);
    windows->Focus(windows->FindByTitle(QStringLiteral("Destino"), true));
    auto sink = TXTestKeySink::Open(server.Name);
    ASSERT_TRUE(sink);
    int asked = 0;
    // Says yes the first time and no from then on: the a goes out with its release and the b is
    // dropped. SendKeys still returns 0, so a refusal does not count as a failure.
    sink->BeforeSend = [&] {
        return ++asked == 1;
    };
    target.Clear();
    EXPECT_EQ(SendKeys(QStringLiteral("ab"), *sink), 0);
    EXPECT_EQ(target.Settled(2), (QStringList{"+a", "-a"}));
    EXPECT_FALSE(sink->HeldDown(vk::RShift));
}

TEST(X11Windows, FoundByTitleAndFocusIsKnown)
{
    TOwnXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not installed: windows not checked";
    TKeyTarget exact(server.Name, QStringLiteral("WordNet"));
    TKeyTarget longer(server.Name, QStringLiteral("WordNet 3.0 Browser"));
    ASSERT_TRUE(exact.WaitReady());
    ASSERT_TRUE(longer.WaitReady());
    auto windows = TX11Windows::Open(server.Name);
    ASSERT_TRUE(windows);
    // Both titles contain this word, so the search has to prefer the window whose whole title it
    // is; the title check below confirms which one was found.
    const auto a = windows->FindByTitle(QStringLiteral("WordNet"), true);
    // No window has exactly this title, so the longer one is found by a part of its title.
    const auto b = windows->FindByTitle(QStringLiteral("Browser"), true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(windows->Title(a), QStringLiteral("WordNet"));
    EXPECT_EQ(windows->FindByTitle(QStringLiteral(""), false), 0u);
    EXPECT_EQ(windows->FindByTitle(QStringLiteral("Nada"), false), 0u);
    for (auto w : windows->TopLevels())
        EXPECT_FALSE(windows->Title(w).isEmpty());
    // The focus is moved to one window and then to the other, so that HasFocus is seen to give
    // both answers.
    windows->Focus(b);
    EXPECT_TRUE(windows->HasFocus(b));
    EXPECT_FALSE(windows->HasFocus(a));
    windows->Restore(a);
    windows->Focus(a);
    EXPECT_TRUE(windows->IsVisible(a));
    EXPECT_TRUE(windows->HasFocus(a));
}
