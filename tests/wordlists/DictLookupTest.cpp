/*
 * Checks dictionary entries and look-ups, from the registry form up to keys typed into a window.
 * Most look-ups run against TFakeDictPort, which records what is asked of the desktop and whose
 * clock moves only in AdvanceTo, so long waits take no real time. The next group starts real
 * scripts through the desktop port and keeps the Qt event loop turning until an answer or an error
 * arrives. The last group works on an X server of its own and is skipped where Xvfb or xclip is
 * not installed.
 */
#include "wordlists/DictLookup.h"

#include "base/CodePages.h"
#include "platform/Registry.h"

#include "FakeOutsidePrograms.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

using namespace qlx;

namespace {

// A desktop with a clock of its own: windows appear when the test says,
// every call is recorded.
class TFakeDictPort : public IDictLookupPort {
public:
    void OpenURL(const QString& url) override { Urls << url; }
    bool OpenLocalFile(const QString& fileName) override
    {
        Urls << fileName;
        return true;
    }
    bool CanType() const override { return true; }
    // A window listed in Windows exists from its time on and has the handle 7, which then shows up
    // in Restored and in front of the script in Typed. Searches that find nothing are counted too.
    // The count() test comes first because operator[] would add the title with time 0, and the
    // window would exist from then on.
    TWindow FindWindow(const QString& title, bool) override
    {
        ++Searches;
        return Windows.count(title) && Now >= Windows[title] ? 7 : 0;
    }
    void RestoreWindow(TWindow w) override { Restored << w; }
    void TypeKeys(TWindow w, const QString& script) override { Typed << QStringLiteral("%1:%2").arg(w).arg(script); }
    void SetClipboard(const QString& text) override { Clipboard = text; }
    // The parts are joined with "|" so that a test can see where one argument ends: a word with
    // blanks must show up between two bars, not split at its blanks.
    bool StartProgram(const QString& program, const QStringList& args, const QString& folder) override
    {
        Started << (QStringList{program} + args).join(u'|');
        Folders << folder;
        return StartWorks;
    }
    // Calls done before it returns, so the caller has the answer without moving the clock.
    void RunForAnswer(const QString& program, const QStringList& args, const QString&,
                      std::function<void(const TProgramAnswer&)> done) override
    {
        Started << (QStringList{program} + args).join(u'|');
        TProgramAnswer a;
        a.Output = QStringLiteral("answer");
        done(a);
    }
    // Keyed by the absolute time at which the call is due. Calls due at the same time keep the
    // order in which they were queued, as a multimap does for equal keys.
    void After(int ms, std::function<void()> fn) override { Pending.emplace(Now + ms, std::move(fn)); }
    void ShowError(const QString& text) override { Errors << text; }

    // Runs the clock forward to t, firing what is due in order.
    void AdvanceTo(int t)
    {
        // The first element is looked up afresh in each round because a callback may queue another
        // one that is also due by t. A poll every 500 ms thus runs as often as it fits into one
        // AdvanceTo.
        while (!Pending.empty() && Pending.begin()->first <= t) {
            auto it = Pending.begin();
            // The clock stands at the due time while the callback runs, not at t. A poll at 500
            // that asks for another 500 ms later gets 1000, even when the test jumps straight to
            // 60000.
            Now = it->first;
            auto fn = std::move(it->second);
            // Taken out before the call, so that Pending holds only what is still to come while fn
            // runs and adds to it.
            Pending.erase(it);
            fn();
        }
        // Reached also when nothing was due, so that windows appear on time for the next search.
        Now = t;
    }

    int Now = 0;
    std::multimap<int, std::function<void()>> Pending;
    std::map<QString, int> Windows; // title -> time it appears
    int Searches = 0;
    bool StartWorks = true;
    QStringList Urls, Typed, Started, Folders, Errors;
    QList<TWindow> Restored;
    QString Clipboard;
};

// The leading "\" starts the path at the root. CurrentPath gives it back without that sign, hence
// the mid(1) in the comparisons.
const QString kDictsKey = QStringLiteral("\\Software\\QlxDictTest\\Dicts");

// An executable file that exists, so that a command naming it is a program
// (a path to nothing reads as a page).
QString Exe()
{
    return QCoreApplication::applicationFilePath();
}
// Where a program is expected to start when its command line names no folder before "||".
QString ExeDir()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace

TEST(DictEntries, RoundTripTheRegistry)
{
    TRegistry reg;
    reg.DeleteKey(kDictsKey);
    ASSERT_TRUE(reg.OpenKey(kDictsKey, true));
    TDictList list;
    // No program file and an address as the command: this is what makes IsWeb true after reading
    // it back.
    auto web = std::make_unique<TDict>(QStringLiteral("RAE"), QString(), QStringLiteral("https://dle.rae.es/%s"));
    auto answer = std::make_unique<TDict>(QStringLiteral("WordNet"), QStringLiteral("/usr/bin/dict"),
                                          QStringLiteral("/usr/bin/dict -d wn %s"));
    answer->DictAnswer = true;
    // The part before "||" is the folder to start in and the part after it the command. They come
    // back through StartFolder() and Command().
    auto keys = std::make_unique<TDict>(QStringLiteral("Lexicón\\2"), QStringLiteral("/opt/lex/lex"),
                                        QStringLiteral("/opt/lex||/opt/lex/lex"));
    keys->Keys = QStringLiteral("{CLEAREDIT}^v{ENTER}");
    list.Items.push_back(std::move(web));
    list.Items.push_back(std::move(answer));
    list.Items.push_back(std::move(keys));
    list.WriteToReg(reg);
    EXPECT_EQ(reg.CurrentPath(), kDictsKey.mid(1));
    // A "\" in the name would nest a key: the entry keeps one key of its own.
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Lexicón_2", "RAE", "WordNet"}));
    ASSERT_TRUE(reg.OpenKey(kDictsKey + QStringLiteral("\\RAE"), false));
    // Empty keys and a false answer flag are left out of the registry rather than written as empty
    // values.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Dict keys")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Dict answer")));
    // A switch after the program: the path alone is the program file.
    ASSERT_TRUE(reg.OpenKey(kDictsKey + QStringLiteral("\\WordNet"), false));
    reg.WriteString(QStringLiteral("Dict Exe Only"), QStringLiteral("/usr/bin/dict /x"));
    ASSERT_TRUE(reg.OpenKey(kDictsKey, false));

    TDictList back;
    back.ReadFromReg(reg);
    EXPECT_EQ(reg.CurrentPath(), kDictsKey.mid(1));
    ASSERT_EQ(back.Count(), 3);
    // The entries come back in the order of their key names, Lexicón_2, RAE, WordNet, not in the
    // order they were added. The name keeps its "\" while RegKey holds the changed form under
    // which the entry is stored.
    EXPECT_EQ(back[0]->Name, QStringLiteral("Lexicón\\2"));
    EXPECT_EQ(back[0]->RegKey, QStringLiteral("Lexicón_2"));
    EXPECT_EQ(back[0]->Keys, QStringLiteral("{CLEAREDIT}^v{ENTER}"));
    EXPECT_EQ(back[0]->StartFolder(), QStringLiteral("/opt/lex"));
    EXPECT_EQ(back[0]->Command(), QStringLiteral("/opt/lex/lex"));
    EXPECT_EQ(back[1]->ComStr, QStringLiteral("https://dle.rae.es/%s"));
    EXPECT_TRUE(back[1]->IsWeb());
    EXPECT_FALSE(back[1]->DictAnswer);
    EXPECT_TRUE(back[2]->DictAnswer);
    EXPECT_EQ(back[2]->FileName, QStringLiteral("/usr/bin/dict"));
    // Writing again replaces each entry's key whole.
    back[2]->DictAnswer = false;
    back.WriteToReg(reg);
    ASSERT_TRUE(reg.OpenKey(kDictsKey + QStringLiteral("\\WordNet"), false));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Dict answer")));
}

// The third call finds A at the front, removes it and appends the new one, so A, B becomes B, A
// with the command a2.
TEST(DictEntries, AddOrReplaceMovesTheSameNameLast)
{
    TDictList list;
    AddOrReplaceDict(std::make_unique<TDict>(QStringLiteral("A"), QString(), QStringLiteral("a")), list);
    AddOrReplaceDict(std::make_unique<TDict>(QStringLiteral("B"), QString(), QStringLiteral("b")), list);
    AddOrReplaceDict(std::make_unique<TDict>(QStringLiteral("A"), QString(), QStringLiteral("a2")), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Name, QStringLiteral("B"));
    EXPECT_EQ(list[1]->ComStr, QStringLiteral("a2"));
}

TEST(DictLookup, AWebEntryOpensTheEncodedAddress)
{
    TFakeDictPort port;
    TDict d(QStringLiteral("RAE"), QString(), QStringLiteral("https://dle.rae.es/%s?m=form"));
    // False although the page was opened: no program was started or found for a web entry.
    EXPECT_FALSE(d.Lookup(QStringLiteral("cañón a"), false, port));
    // The word is encoded as UTF-8 bytes: ñ becomes %c3%b1, ó becomes %c3%b3 and the blank %20.
    // What follows the %s in the address is kept as it is.
    EXPECT_EQ(port.Urls, QStringList{QStringLiteral("https://dle.rae.es/ca%c3%b1%c3%b3n%20a?m=form")});
    EXPECT_EQ(port.Searches, 0);
    EXPECT_TRUE(port.Started.isEmpty());
}

TEST(DictLookup, ACommandLineGetsTheWordAsOneArgument)
{
    TFakeDictPort port;
    // The quotes belong to the command line and keep a program path with blanks in one piece; they
    // are not passed on. The placeholder is accepted as %S as well as %s.
    TDict d(QStringLiteral("Dic"), Exe(), QStringLiteral("/srv||\"") + Exe() + QStringLiteral("\" -x %S"));
    EXPECT_TRUE(d.Lookup(QStringLiteral("a b; rm x"), false, port));
    // The blanks and the semicolon arrive inside a single argument, so the word is put in after
    // the command line has been split and cannot add arguments of its own.
    EXPECT_EQ(port.Started, QStringList{Exe() + QStringLiteral("|-x|a b; rm x")});
    EXPECT_EQ(port.Folders, QStringList{QStringLiteral("/srv")});
    EXPECT_TRUE(port.Typed.isEmpty());
    // A program that does not start.
    port.StartWorks = false;
    EXPECT_FALSE(d.Lookup(QStringLiteral("x"), false, port));
    EXPECT_EQ(port.Errors, QStringList{QStringLiteral("El programa no corrió")});
}

TEST(DictLookup, WordsAProgramCouldMistakeAreRefused)
{
    // A leading dash would be read as a switch; line breaks, tabs and escape codes are control
    // characters; and an empty word asks for nothing. Each gives one error and starts no program.
    for (const char* word : {"-rf", "a\nb", "a\tb", "\x1b[0m", ""}) {
        TFakeDictPort port;
        TDict d(QStringLiteral("Dic"), Exe(), Exe() + QStringLiteral(" %s"));
        EXPECT_FALSE(d.Lookup(QString::fromUtf8(word), false, port)) << word;
        EXPECT_TRUE(port.Started.isEmpty()) << word;
        EXPECT_EQ(port.Errors.size(), 1) << word;
    }
    // Only a dash at the start is refused, since one inside a word cannot turn it into a switch.
    EXPECT_TRUE(DictWordAllowed(QStringLiteral("pre-fijo")));
}

TEST(DictLookup, KeyScriptsBraceTheWord)
{
    // Signs that mean something in a key script are wrapped in braces when they come from the
    // word, so that they are typed as characters. The {CLEAREDIT} and {ENTER} of the script itself
    // stay commands.
    EXPECT_EQ(DictKeyScript(QStringLiteral("{CLEAREDIT}%s{ENTER}"), QStringLiteral("a+b^c{d}~@")),
              QStringLiteral("{CLEAREDIT}a{+}b{^}c{{}d{}}{~}{@}{ENTER}"));
    // The text put in is not searched again, so a word that is itself "%s" is typed as such. The
    // "~" of the script stays bare, where one in the word would become {~}.
    EXPECT_EQ(DictKeyScript(QStringLiteral("%S~"), QStringLiteral("%s")), QStringLiteral("%s~"));
}

struct TStartCase {
    const char* Keys;
    int AppearsAt; // ms after the start; -1 never
    int TypedBy; // ms by which the script is typed; -1 never
    const char* Script; // as typed
};

// Polls come every 500 ms, the first one at 500. A window that appears at 400 is found at 500 and
// typed into at 600. With {STARTPAUSE5} a window there at 1000 is found by the poll at 1000, and
// 5000 ms of pause and the usual 100 make 6100. A bare {STARTPAUSE} waits one second, which gives
// 2100.
TEST(DictLookup, AKeyScriptWaitsForTheProgramItStarted)
{
    const std::vector<TStartCase> cases{
        // Found at the first poll, typed 100 ms later.
        {"^v{ENTER}", 400, 600, "^v{ENTER}"},
        // The last of 21 polls is at 10.5 s.
        {"^v{ENTER}", 10500, 10600, "^v{ENTER}"},
        {"^v{ENTER}", 10600, -1, nullptr},
        // Slow programs get 51 polls, 25.5 s.
        {"{SLOW}^v", 25500, 25600, "{SLOW}^v"},
        {"{SLOW}^v", 25600, -1, nullptr},
        // Five seconds more once the window is there.
        {"{STARTPAUSE5}^v", 1000, 6100, "{STARTPAUSE5}^v"},
        {"{STARTPAUSE}^v", 1000, 2100, "{STARTPAUSE}^v"},
        // Only started.
        {"{IFRUNNING}^v", 300, -1, nullptr},
        {"{CLEAREDIT}%s{ENTER}", 500, 600, "^a{BS}{CLEAREDIT}ca{+}n{ENTER}"},
    };
    for (const TStartCase& c : cases) {
        TFakeDictPort port;
        TDict d(QStringLiteral("Buscador"), Exe(), Exe() + QStringLiteral(" -q"));
        d.Keys = QString::fromUtf8(c.Keys);
        port.Windows[QStringLiteral("Buscador")] = c.AppearsAt < 0 ? 1 << 30 : c.AppearsAt;
        // True means that the program was started. It comes back before any poll has run, and so
        // also in the cases where nothing is ever typed.
        EXPECT_TRUE(d.Lookup(QStringLiteral("ca+n"), false, port)) << c.Keys;
        EXPECT_EQ(port.Started, QStringList{Exe() + QStringLiteral("|-q")}) << c.Keys;
        EXPECT_EQ(port.Folders, QStringList{ExeDir()}) << c.Keys;
        // The clipboard holds the plain word, without the braces a key script needs, because ^v
        // pastes it as it is.
        EXPECT_EQ(port.Clipboard, QStringLiteral("ca+n"));
        // The window was not there yet when the look-up began, as every case has it appear later
        // than time 0.
        EXPECT_FALSE(d.isRunning);
        if (c.TypedBy >= 0) {
            // Checking one millisecond before and then exactly at the time pins the delay down; a
            // look-up that types early fails just as one that types late.
            port.AdvanceTo(c.TypedBy - 1);
            EXPECT_TRUE(port.Typed.isEmpty()) << c.Keys;
            port.AdvanceTo(c.TypedBy);
            EXPECT_EQ(port.Typed, QStringList{QStringLiteral("7:") + QString::fromUtf8(c.Script)}) << c.Keys;
        } else {
            // Far beyond the last poll of a slow program at 25.5 s.
            port.AdvanceTo(60000);
            EXPECT_TRUE(port.Typed.isEmpty()) << c.Keys;
        }
        // After typing or giving up, the look-up must leave no further poll behind.
        EXPECT_TRUE(port.Pending.empty()) << c.Keys;
    }
}

TEST(DictLookup, ARunningProgramIsBroughtForwardFirst)
{
    struct TCase {
        const char* Keys;
        bool Typed;
    };
    // With the window there from time 0, the program is not started again. {IFSTART} keeps its
    // keys for a program that was just started, and {HOTKEY} types nothing here either; both still
    // bring the window forward.
    for (const TCase& c : std::vector<TCase>{{"^v", true}, {"{IFSTART}+{INS}", false}, {"{HOTKEY}", false}}) {
        TFakeDictPort port;
        port.Windows[QStringLiteral("Buscador")] = 0;
        TDict d(QStringLiteral("Buscador"), Exe(), Exe());
        d.Keys = QString::fromUtf8(c.Keys);
        EXPECT_TRUE(d.Lookup(QStringLiteral("x"), false, port));
        EXPECT_TRUE(d.isRunning);
        EXPECT_TRUE(port.Started.isEmpty()) << c.Keys;
        EXPECT_EQ(port.Restored, QList<IDictLookupPort::TWindow>{7}) << c.Keys;
        // The same 100 ms pass between bringing the window forward and typing as after a
        // successful poll.
        port.AdvanceTo(100);
        EXPECT_EQ(port.Typed.size(), c.Typed ? 1 : 0) << c.Keys;
    }
}

TEST(DictLookup, UpdateOnlyWithoutAWindowDoesNothing)
{
    TFakeDictPort port;
    TDict d(QStringLiteral("Buscador"), Exe(), Exe());
    d.Keys = QStringLiteral("^v");
    // The second argument asks only to update a window that is already open. Without one the
    // look-up returns false at once instead of starting the program.
    EXPECT_FALSE(d.Lookup(QStringLiteral("x"), true, port));
    EXPECT_TRUE(port.Started.isEmpty());
}

TEST(DictLookup, CancellingStopsTheWait)
{
    TFakeDictPort port;
    port.Windows[QStringLiteral("Buscador")] = 3000;
    TDict d(QStringLiteral("Buscador"), Exe(), Exe());
    d.Keys = QStringLiteral("^v");
    d.Lookup(QStringLiteral("x"), false, port);
    // Polls have run at 500 and 1000 by now, and the next one waits in the queue for 1500.
    port.AdvanceTo(1000);
    // The call knows nothing of the port, so the queued poll stays in Pending. When AdvanceTo
    // fires it, it must neither type into the window that appears at 3000 nor queue another poll.
    CancelDictLookups();
    port.AdvanceTo(20000);
    EXPECT_TRUE(port.Typed.isEmpty());
    EXPECT_TRUE(port.Pending.empty());
}

TEST(DictLookup, ADdeOnlyEntrySaysItCannotConnect)
{
    TFakeDictPort port;
    // The program file exists and could be started, but the entry has neither a key script nor a
    // %s in its command. The user is told that the link failed and no program runs.
    TDict d(QStringLiteral("Viejo"), Exe(), Exe());
    d.DDEService = QStringLiteral("DIC");
    EXPECT_TRUE(d.IsDDEOnly());
    d.Lookup(QStringLiteral("x"), false, port);
    EXPECT_EQ(port.Errors, QStringList{QStringLiteral("No se pudo abrir el enlace con Viejo")});
    EXPECT_TRUE(port.Started.isEmpty());
}

// ---------------------------------------------------------------------------
// Real programs.

namespace {

// The file is closed before its path is returned, because Linux refuses to execute a file that is
// still open for writing.
QString WriteScript(const QString& name, const QByteArray& body)
{
    const QString path = QDir(qlx::test::TempDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// The test program's peak resident memory.
qint64 PeakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Keeps the event loop running, since answers and timers of the desktop port arrive through it.
// The condition is asked once more after the time limit, so one met in the last round still
// counts. A condition that is never true makes this a pause of ms during which events are handled.
template <typename Pred> bool WaitFor(Pred pred, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return pred();
}

} // namespace

TEST(DictLookup, TheAnswerOfAProgramIsItsOutput)
{
    // Prints the number of arguments, the first one and the folder. The "-P" resolves symbolic
    // links, so the result can be compared with canonicalPath() even if the temporary folder is
    // reached through a link.
    const QString script = WriteScript(QStringLiteral("args.sh"), "#!/bin/sh\necho \"$#:$1:$(pwd -P)\"\n");
    const QString folder = qlx::test::TempDir();
    TDict d(QStringLiteral("Args"), script, folder + QStringLiteral("||") + script + QStringLiteral(" %s"));
    d.DictAnswer = true;
    const QString before = QDir::currentPath();
    QString answer;
    auto port = NewDesktopDictPort(QString());
    // The callback only stores the text; it runs later, from the event loop inside WaitFor.
    EXPECT_TRUE(d.Lookup(QStringLiteral("a b; rm x"), false, *port, [&](const QString& a) { answer = a; }));
    ASSERT_TRUE(WaitFor([&] { return !answer.isEmpty(); }));
    // The count of 1 shows that no shell split the word. The line break written by echo is part of
    // the answer and is not trimmed.
    EXPECT_EQ(answer, QStringLiteral("1:a b; rm x:") + QDir(folder).canonicalPath() + QStringLiteral("\n"));
    // Only the program started in the folder.
    EXPECT_EQ(QDir::currentPath(), before);
}

// Dictionary programs that misbehave, run through the desktop port: what
// the look-up hands over or tells, and that no stream of theirs is kept
// beyond its limit.
TEST(DictLookup, AProgramsStreamsAreBoundedAndItsEndIsToldAsItWas)
{
    // With error set, no answer may be handed over. Otherwise an answer must come, and answer,
    // answerBytes and told say what else is compared; "long" sets only the last two because its
    // text is too big to spell out.
    struct Case {
        const char* name;
        QByteArray script;
        // The answer handed over (null: none), or the error told.
        const char* answer;
        const char* error;
        int answerBytes = -1; // the answer's length in UTF-8 bytes, when it is long
        // Run under a short time limit: the case is a program that hangs.
        // Every other case runs under a limit far above what its program
        // needs on a loaded machine, so that only a hang is a time-out.
        bool hangs = false;
        // What the user is told beside the answer handed over.
        const char* told = nullptr;
    };
    const Case cases[] = {
        // 400 MB on the error output and a short answer.
        {"flood", "#!/bin/sh\nhead -c 400000000 /dev/zero | tr '\\0' 'e' >&2\nprintf 'Gato: felino'\n", "Gato: felino",
         nullptr},
        // An answer that stops in the middle of a character ("ñ" is C3 B1).
        {"half", "#!/bin/sh\nprintf 'ca\\303\\261a\\303'\n", "caña", nullptr},
        // "a" and 3 MB of "ñ": cut at 1 MB on a character's end.
        {"long", "#!/bin/sh\nprintf a\nhead -c 3000000 /dev/zero | tr '\\0' 'n' | sed 's/n/\\xc3\\xb1/g'\n", nullptr,
         nullptr, int(kDictAnswerMaxBytes) - 1, false,
         "La respuesta del programa «long» pasaba de 1 MB: se muestra solo su comienzo."},
        // A child that would outlive the program, which answers or hangs:
        // the child ends with it.
        {"leaves", "#!/bin/sh\nsleep 600 &\necho $! > \"$0.child\"\nprintf hecho\n", "hecho", nullptr},
        {"leaveshung", "#!/bin/sh\nsleep 600 &\necho $! > \"$0.child\"\nexec sleep 600\n", nullptr,
         "El programa «leaveshung» no respondió en 2 segundos.", -1, true},
        // Silent past the time limit after half an answer.
        {"slow", "#!/bin/sh\nprintf 'medio '\nexec sleep 60\n", nullptr,
         "El programa «slow» no respondió en 2 segundos.", -1, true},
        // Silent from the start: a time-out too, not a program that did not run.
        {"silent", "#!/bin/sh\nexec sleep 60\n", nullptr, "El programa «silent» no respondió en 2 segundos.", -1, true},
        // A failure with its reason on the error output, flooded after it.
        {"fails", "#!/bin/sh\necho 'no existe la palabra' >&2\nhead -c 50000000 /dev/zero | tr '\\0' 'x' >&2\nexit 3\n",
         nullptr, "El programa «fails» terminó con el código de error 3.\nno existe la palabra"},
        {"crash", "#!/bin/sh\nkill -SEGV $$\n", nullptr, "El programa «crash» terminó de forma anormal."},
        // Its reason with direction marks, a terminal's codes and a lone CR
        // ending its line: told cleaned, and only its first line.
        {"marks",
         "#!/bin/sh\nprintf '\\342\\200\\256no \\033[1mexiste\\033[0m\\342\\200\\254\\rsegunda\\n' >&2\nexit 2\n",
         nullptr, "El programa «marks» terminó con el código de error 2.\nno [1mexiste[0m"},
    };
    // The 2000 ms reappear as "2 segundos" in the expected messages, so the two change together.
    auto hungPort = NewDesktopDictPort(QString(), 2000);
    auto patientPort = NewDesktopDictPort(QString(), 600000);
    // The peak is a high-water mark that never falls, so the difference taken at the end shows
    // growth during any of the cases, even if the memory was freed again.
    const qint64 peakBefore = PeakMemoryKb();
    for (const Case& c : cases) {
        IDictLookupPort* port = c.hangs ? hungPort.get() : patientPort.get();
        const QString script = WriteScript(QString::fromLatin1(c.name) + QStringLiteral(".sh"), c.script);
        TDict d(QString::fromLatin1(c.name), script, script + QStringLiteral(" %s"));
        d.DictAnswer = true;
        QString answer;
        bool answered = false;
        QStringList errors;
        // Passes on only what a look-up for an answer needs, running the program and the timer,
        // and collects the errors in a list. It holds references to locals of this round, as the
        // callback below does, so the round must not end before the run has.
        struct TErrors : IDictLookupPort {
            IDictLookupPort& real;
            QStringList& errors;
            TErrors(IDictLookupPort& r, QStringList& e)
                : real(r)
                , errors(e)
            {
            }
            void OpenURL(const QString&) override { }
            bool OpenLocalFile(const QString&) override { return false; }
            bool CanType() const override { return false; }
            TWindow FindWindow(const QString&, bool) override { return 0; }
            void RestoreWindow(TWindow) override { }
            void TypeKeys(TWindow, const QString&) override { }
            void SetClipboard(const QString&) override { }
            bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
            void RunForAnswer(const QString& p, const QStringList& a, const QString& f,
                              std::function<void(const TProgramAnswer&)> done) override
            {
                real.RunForAnswer(p, a, f, std::move(done));
            }
            void After(int ms, std::function<void()> fn) override { real.After(ms, std::move(fn)); }
            void ShowError(const QString& text) override { errors << text; }
        } errorPort(*port, errors);
        // True as soon as the program is under way, also for those that crash or hang later.
        EXPECT_TRUE(d.Lookup(QStringLiteral("gato"), false, errorPort, [&](const QString& a) {
            answer = a;
            answered = true;
        })) << c.name;
        // The port's time limit ends every run, so the wait is for its end.
        while (!answered && errors.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (c.error) {
            EXPECT_FALSE(answered) << c.name << ": a program that gave no answer hands none over";
            // Exactly one message is expected. For "marks" the direction marks and the escape
            // characters are gone, the printable rest of the terminal codes, such as [1m, stays,
            // and "segunda" is missing because the CR ended the first line.
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.error)}) << c.name;
        } else {
            EXPECT_EQ(errors, c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList()) << c.name;
            ASSERT_TRUE(answered) << c.name;
            // A character cut in half would be decoded to this sign, as in "half" if its last byte
            // were kept.
            EXPECT_FALSE(answer.contains(QChar::ReplacementCharacter)) << c.name;
            if (c.answer) {
                EXPECT_EQ(answer, QString::fromUtf8(c.answer)) << c.name;
            }
            if (c.answerBytes >= 0) {
                // The "a" takes one byte and each "ñ" two, so characters end at odd byte counts.
                // The limit is even and falls inside a "ñ", which leaves one byte less than the
                // limit.
                EXPECT_EQ(answer.toUtf8().size(), c.answerBytes) << c.name;
                EXPECT_EQ(answer.mid(1), QString(answer.size() - 1, QChar(0xF1))) << c.name;
            }
        }
        // Only "leaves" and "leaveshung" write this file, with the process number of their
        // background sleep; for the other scripts the open fails and the check is passed over.
        QFile child(script + QStringLiteral(".child"));
        if (child.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(qlx::test::AllGone({pid_t(child.readAll().trimmed().toInt())})) << c.name;
        }
    }
    // 450 MB went by on the error outputs; what was kept of them is small.
    // (Under AddressSanitizer freed buffers stay in its quarantine, so the
    // process's peak says nothing of what the reader kept.)
#if defined(__SANITIZE_ADDRESS__)
    (void)peakBefore;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)peakBefore;
#else
    // The value is in kB, so this allows 100 MB. That covers an answer of 1 MB with ease, but not
    // the 400 MB that "flood" alone sends.
    EXPECT_LT(PeakMemoryKb() - peakBefore, 100 * 1024);
#endif
#else
    EXPECT_LT(PeakMemoryKb() - peakBefore, 100 * 1024);
#endif
}

// Run by the test below as a child: a dictionary program asked for its
// answer is left running when the program ends.
TEST(DictLookupQuitChild, Run)
{
    const auto job = qlx::test::QuitChildJob();
    if (!job)
        GTEST_SKIP() << "runs only as a child of the program-end test";
    // Ten minutes, so that the end of this process and not the time limit is what stops the
    // program.
    auto port = NewDesktopDictPort(QString(), 600000);
    port->RunForAnswer(job->first, {QStringLiteral("gato")}, QString(), [](const TProgramAnswer&) {});
    // Without this wait the process could end before the program and its children were up, and the
    // test would prove nothing. The port goes away after it, with the program still running.
    ASSERT_TRUE(qlx::test::WaitForFakeProgram(job->first, job->second));
}

// The misbehaving programs as dictionary programs: whether they end at the
// answer's limit or its time limit, or the program ends while they run, no
// process of theirs is left, in their group or out of it.
TEST(DictLookup, NoProcessOfADictionaryProgramOutlivesItsAnswerOrTheProgram)
{
    const QString dir = qlx::test::TempDir();
    auto hungPort = NewDesktopDictPort(QString(), 1500);
    auto patientPort = NewDesktopDictPort(QString(), 600000);
    // Counts both kinds of run, giving dict0, quit1, dict2, quit3 and so on, so that no two runs
    // share a program file.
    int n = 0;
    for (const qlx::test::TFakeProgram& p : qlx::test::FakePrograms()) {
        SCOPED_TRACE(p.name);
        const QString path = qlx::test::WriteFakeProgram(dir, QStringLiteral("dict%1").arg(n++), p);
        // Stays empty until the callback has run, which tells an empty answer from none.
        std::optional<TProgramAnswer> answer;
        (p.hangs ? hungPort : patientPort)
            ->RunForAnswer(path, {QStringLiteral("gato")}, QString(), [&](const TProgramAnswer& a) { answer = a; });
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->End, p.hangs ? TProgramAnswer::TimedOut : TProgramAnswer::Finished);
        EXPECT_TRUE(qlx::test::AllGone(qlx::test::FakeProgramProcesses(path)));
        EXPECT_TRUE(qlx::test::NoneLeft(path));

        const QString quit = qlx::test::WriteFakeProgram(dir, QStringLiteral("quit%1").arg(n++), p);
        // The first argument is the name of the child test above and must change with it.
        ASSERT_TRUE(qlx::test::RunChildThatQuits("DictLookupQuitChild.Run", quit, p.processes));
        // Makes sure that the processes were really there; with none recorded, the check that they
        // are gone would have nothing to look at.
        EXPECT_EQ(int(qlx::test::FakeProgramProcesses(quit).size()), p.processes);
        EXPECT_TRUE(qlx::test::AllGone(qlx::test::FakeProgramProcesses(quit)));
        EXPECT_TRUE(qlx::test::NoneLeft(quit));
    }
}

TEST(DictLookup, CutsOnACharactersEnd)
{
    // Characters of one, two, three and four bytes, which end at 1, 3, 6 and 10. A limit of 5
    // falls inside the third one and gives 3; a limit of 11 is past the end and gives all 10.
    const QByteArray n = "a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80";
    // Every limit: the longest prefix of whole characters.
    const int ends[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (int limit = 0; limit < 12; ++limit)
        EXPECT_EQ(UTF8WholeCharacters(n, limit), n.left(ends[limit])) << limit;
    // An unfinished character at the end is dropped even though the limit is nowhere near.
    EXPECT_EQ(UTF8WholeCharacters("ab\xc3", 100), QByteArray("ab"));
    EXPECT_EQ(UTF8WholeCharacters("\xb1\xb1", 100), QByteArray("\xb1\xb1")) << "stray bytes are no sequence";
}

namespace {

// The desktop port on the test's X server; the clipboard through xclip
// there, and a hook just before typing.
class TXvfbDictPort : public IDictLookupPort {
public:
    explicit TXvfbDictPort(QString display)
        : Display(display)
        , Real(NewDesktopDictPort(display))
    {
    }
    void OpenURL(const QString& url) override { Real->OpenURL(url); }
    bool OpenLocalFile(const QString& fileName) override { return Real->OpenLocalFile(fileName); }
    bool CanType() const override { return Real->CanType(); }
    TWindow FindWindow(const QString& t, bool v) override { return Real->FindWindow(t, v); }
    void RestoreWindow(TWindow w) override { Real->RestoreWindow(w); }
    void TypeKeys(TWindow w, const QString& s) override
    {
        // Runs when the look-up has already chosen its window, so a test can change the focus in
        // the last moment before the keys go out.
        if (BeforeTyping)
            BeforeTyping();
        Real->TypeKeys(w, s);
    }
    void SetClipboard(const QString& text) override
    {
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child process alone, so that xclip talks to the test's server and not to the
        // user's own clipboard.
        env.insert(QStringLiteral("DISPLAY"), Display);
        xclip.setProcessEnvironment(env);
        xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i"});
        xclip.waitForStarted();
        xclip.write(text.toUtf8());
        // xclip reads its input to the end, so without closing the channel it would wait for more
        // text and never take the selection.
        xclip.closeWriteChannel();
        // xclip goes on serving the selection from a background process after the one started here
        // has ended, so the text can still be pasted later.
        xclip.waitForFinished(qlx::test::kPatienceMs);
    }
    bool StartProgram(const QString& p, const QStringList& a, const QString& f) override
    {
        return Real->StartProgram(p, a, f);
    }
    void RunForAnswer(const QString& p, const QStringList& a, const QString& f,
                      std::function<void(const TProgramAnswer&)> done) override
    {
        Real->RunForAnswer(p, a, f, std::move(done));
    }
    void After(int ms, std::function<void()> fn) override { Real->After(ms, std::move(fn)); }
    void ShowError(const QString& text) override { Errors << text; }

    QString Display;
    std::unique_ptr<IDictLookupPort> Real;
    std::function<void()> BeforeTyping;
    QStringList Errors;
};

class TLookupXServer {
public:
    // False when a tool is missing or the server does not report in time; callers then skip their
    // test.
    bool Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            return false;
        // With -displayfd the server picks a free display number and writes it to its standard
        // output once it accepts connections. Reading that line thus gives the name and shows that
        // the server is ready.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!m_server.waitForReadyRead(qlx::test::kPatienceMs))
            return false;
        Name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
        // Programs the look-up starts find the server through the
        // environment.
        m_oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", Name.toLocal8Bit());
        return true;
    }
    ~TLookupXServer()
    {
        qputenv("DISPLAY", m_oldDisplay);
        m_server.terminate();
        // Waits so that the QProcess is not destroyed while the server is still running.
        m_server.waitForFinished(qlx::test::kPatienceMs);
    }
    QString Name;

private:
    QProcess m_server;
    QByteArray m_oldDisplay;
};

// A missing file reads as empty text, so a test can poll for a program's output before the program
// has created the file.
QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(DictLookupOnX, TheStartedProgramGetsTheWordPastedAndEnter)
{
    TLookupXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb or xclip is not installed: key-script look-ups not checked";
    const QString out = qlx::test::TempDir() + QStringLiteral("/edit-out");
    // Output left from an earlier run would satisfy the wait below before anything was typed.
    QFile::remove(out);
    // Declared after the server and therefore destroyed before it, while the display still exists.
    TXvfbDictPort port(server.Name);
    ASSERT_TRUE(port.CanType());
    // The entry's name is the window title that the look-up searches for, so the same text is
    // given to the program as its title. The quotes keep that title and the paths whole.
    TDict d(QStringLiteral("Buscador de prueba"), qlx::test::TestPath(QStringLiteral("keytarget")),
            QStringLiteral("\"%1\" edit \"Buscador de prueba\" \"%2\"")
                .arg(qlx::test::TestPath(QStringLiteral("keytarget")), out));
    d.Keys = QStringLiteral("^v{ENTER}");
    EXPECT_TRUE(d.Lookup(QStringLiteral("cañón"), false, port));
    EXPECT_FALSE(d.isRunning);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(out).contains(QStringLiteral("cañón")); })) << ReadAll(out).toStdString();
    // The wait only looks for the word anywhere in the output. Here it has to stand alone on a
    // line, so nothing else may have been typed along with it.
    EXPECT_TRUE(ReadAll(out).split(u'\n').contains(QStringLiteral("cañón")));
    EXPECT_TRUE(port.Errors.isEmpty());
}

TEST(DictLookupOnX, IfRunningOnlyStartsTheProgram)
{
    TLookupXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb or xclip is not installed: key-script look-ups not checked";
    const QString out = qlx::test::TempDir() + QStringLiteral("/ifrunning-out");
    QFile::remove(out);
    TXvfbDictPort port(server.Name);
    TDict d(QStringLiteral("Solo arranque"), qlx::test::TestPath(QStringLiteral("keytarget")),
            QStringLiteral("\"%1\" keys \"Solo arranque\" \"%2\"")
                .arg(qlx::test::TestPath(QStringLiteral("keytarget")), out));
    d.Keys = QStringLiteral("{IFRUNNING}x");
    EXPECT_TRUE(d.Lookup(QStringLiteral("palabra"), false, port));
    ASSERT_TRUE(WaitFor([&] { return ReadAll(out).contains(QStringLiteral("READY")); }));
    // A plain pause with events running, long enough for the first polls at 500 and 1000 ms and
    // the typing after them. An "x" sent by mistake would be in the output by then.
    WaitFor([] { return false; }, 1500);
    // The program ends with the test's X server.
    EXPECT_EQ(ReadAll(out), QStringLiteral("READY\n"));
}

TEST(DictLookupOnX, AWindowFocusedAtTheLastMomentGetsNothing)
{
    TLookupXServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb or xclip is not installed: key-script look-ups not checked";
    const QString target = qlx::test::TempDir() + QStringLiteral("/target-out");
    const QString other = qlx::test::TempDir() + QStringLiteral("/other-out");
    QFile::remove(target);
    QFile::remove(other);
    const QString program = qlx::test::TestPath(QStringLiteral("keytarget"));
    QProcess a, b;
    a.start(program, {"keys", "Objetivo", target});
    b.start(program, {"keys", "Intruso", other});
    // Both windows must be up first; otherwise the search for the intruder could miss it, or the
    // look-up could start the program again instead of finding its window.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(target).contains("READY") && ReadAll(other).contains("READY"); }));
    TXvfbDictPort port(server.Name);
    const auto intruder = port.FindWindow(QStringLiteral("Intruso"), true);
    ASSERT_NE(intruder, 0u);
    // Takes the focus away from the target after the look-up has brought it forward and just
    // before the keys are sent.
    port.BeforeTyping = [&] {
        port.RestoreWindow(intruder);
    };
    TDict d(QStringLiteral("Objetivo"), program, program);
    d.Keys = QStringLiteral("^v{ENTER}");
    bool typed = false;
    EXPECT_TRUE(d.Lookup(QStringLiteral("x"), false, port));
    EXPECT_TRUE(d.isRunning);
    // Tells only that a second has passed, not that keys were typed. The typing is due 100 ms
    // after the look-up, so by then the attempt is over.
    port.After(1000, [&] { typed = true; });
    ASSERT_TRUE(WaitFor([&] { return typed; }));
    // The keys may reach neither window: when the focus has moved, they are dropped rather than
    // sent to the window that now has it.
    EXPECT_EQ(ReadAll(target), QStringLiteral("READY\n"));
    EXPECT_EQ(ReadAll(other), QStringLiteral("READY\n"));
    // These two were started by the test and not by the look-up, so it ends them itself, and waits
    // so that no QProcess is destroyed while its program runs.
    a.kill();
    b.kill();
    a.waitForFinished();
    b.waitForFinished();
}
