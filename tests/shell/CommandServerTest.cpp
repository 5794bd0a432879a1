// Macros sent to the running program: the parser's edge cases, the executor
// over fake windows, and the local socket that carries a macro.

#include "base/Exceptions.h"
#include "shell/CommandServer.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <future>

#include <unistd.h>

using namespace qlx;

namespace {

// One letter per command kind, the arguments after it: "O(a|t)", "C", "P",
// "D", "S(set|file)", "N3", "G(group|file)", "Q"; "!" for a line cut short.
QString Describe(const TMacroLine& line)
{
    // The text has one token per command, in the order parsed, joined by single blanks, so one
    // string comparison checks kind, arguments, number and order together. An OPEN, a PRINT and a
    // CLOSE give "O(a.qlx|) P C".
    QStringList out;
    for (const TMacroCommand& c : line.commands) {
        switch (c.kind) {
        // Both arguments go in through a single arg call, so a name that itself holds "%2" is not
        // filled in a second time. An OPEN without a template leaves the part after the bar empty.
        case TMacroCommand::Open: out << QStringLiteral("O(%1|%2)").arg(c.first, c.second); break;
        case TMacroCommand::Close: out << QStringLiteral("C"); break;
        case TMacroCommand::Print: out << QStringLiteral("P"); break;
        case TMacroCommand::ExportDialog: out << QStringLiteral("D"); break;
        case TMacroCommand::ExportSetting: out << QStringLiteral("S(%1|%2)").arg(c.first, c.second); break;
        case TMacroCommand::ExportCopy: out << QStringLiteral("N%1").arg(c.number); break;
        case TMacroCommand::ExportGroup: out << QStringLiteral("G(%1|%2)").arg(c.first, c.second); break;
        case TMacroCommand::Quit: out << QStringLiteral("Q"); break;
        }
    }
    // The mark comes after the commands that were kept, so "P !" reads as a PRINT that stands,
    // followed by a cut. A line aborted before its first command gives just "!".
    if (line.aborted)
        out << QStringLiteral("!");
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each row pairs one macro line with the form Describe gives its parse. The rows share no state,
// so a new case can go anywhere in the table.
TEST(MacroParser, CommandsOfOneLine)
{
    struct Case {
        // Both texts are UTF-8 bytes and are converted only when compared, which lets a template
        // name such as "Británico" stand in the table as written.
        const char* line;
        const char* parsed;
    };
    const Case cases[] = {
        // Lower case, blanks in the name.
        {R"([open("/home/ana/mis puzzles/a b.qlx")])", "O(/home/ana/mis puzzles/a b.qlx|)"},
        // A template, with a blank after the comma.
        {R"([OPEN("a.qlx", "Británico")])", "O(a.qlx|Británico)"},
        {R"([OPEN("a.qlx","T")])", "O(a.qlx|T)"},
        // The shell's print strings.
        {R"([OPEN("a.qlx")][PRINT()][CLOSE()])", "O(a.qlx|) P C"},
        {R"([OPEN("a.qlx")][PRINT()][QUIT()])", "O(a.qlx|) P Q"},
        // A "]" inside the quotes belongs to the name.
        {R"([OPEN("x]y.qlx")])", "O(x]y.qlx|)"},
        // Unbracketed text after the commands is ignored.
        {R"([CLOSE()][PRINT()] y más [QUIT()])", "C P"},
        {R"(  [close()]  )", "C"},
        // Exports.
        {R"([EXPORT()])", "D"},
        {R"([EXPORT("PDF", " out.pdf ")])", "S(PDF|out.pdf)"},
        {R"([EXPORT("PDF")][CLOSE()])", "C"},
        {R"([EXPORT(3)])", "N3"},
        {R"([EXPORT( 12)])", "N12"},
        {R"([EXPORTGROUP("Todo", "/tmp/t.zip")])", "G(Todo|/tmp/t.zip)"},
        {R"([EXPORTGROUP("Todo")][PRINT()])", "P"},
        // Unknown commands are skipped; nothing runs after QUIT.
        {R"([FOO()][PRINT()])", "P"},
        {R"([QUIT()][CLOSE()])", "Q"},
        {"", ""},
        {"CLOSE()", ""},
        // Cut short: the commands before the cut stay.
        {R"([CLOSE()][OPEN("a.qlx")][PRINT())", "C O(a.qlx|) !"},
        {R"([PRINT()][CLOSE())", "P !"},
        // An opening quote with no closing one: the first "]" ends it.
        {R"([OPEN("a.qlx][PRINT()])", "O(a.qlx|) P"},
        // A copy item that is no number ends the macro.
        {R"([CLOSE()][EXPORT(x)][PRINT()])", "C !"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails, and the macro line is
    // printed to tell which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(ParseMacroLine(QString::fromUtf8(c.line))), QString::fromUtf8(c.parsed)) << c.line;
}

// Three steps on a request's way are checked: splitting text into lines, encoding and decoding
// without loss, and refusing bytes that do not form a request.
TEST(MacroParser, RequestsTravelWhole)
{
    // The LF after the first CR LF makes an empty line, and the text ends in a line break. Neither
    // may yield an entry, so exactly two lines remain.
    EXPECT_EQ(MacroLines("[CLOSE()]\r\n\n[PRINT()]\n"), QStringList({"[CLOSE()]", "[PRINT()]"}));
    // Lines end in LF, CR LF or a lone CR, mixed too.
    for (const char* text :
         {"[OPEN(\"a.qlx\")]\n[PRINT()]\n[QUIT()]", "[OPEN(\"a.qlx\")]\r\n[PRINT()]\r\n[QUIT()]\r\n",
          "[OPEN(\"a.qlx\")]\r[PRINT()]\r[QUIT()]\r", "[OPEN(\"a.qlx\")]\r[PRINT()]\r\n\r[QUIT()]\n"})
        EXPECT_EQ(MacroLines(text), QStringList({"[OPEN(\"a.qlx\")]", "[PRINT()]", "[QUIT()]"})) << text;
    TCommandRequest files;
    // The second name holds a blank, a line break, a quote and a bracket. It comes back equal only
    // if the encoding neither splits nor quotes at the characters that matter to a macro.
    files.openFiles = QStringList({"/a/x.qlx", "/b/y z\n\"].puz"});
    const auto back = DecodeRequest(EncodeRequest(files));
    // The result may hold no request, so the test has to stop here before the lines below
    // dereference it.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->openFiles, files.openFiles);
    // The two lists of a request must not mix: files come back as files and leave the macro lines
    // empty. The macro request below checks the reverse.
    EXPECT_TRUE(back->macroLines.isEmpty());
    TCommandRequest macro;
    macro.macroLines = QStringList({"[CLOSE()]", "[PRINT()]"});
    const auto lines = DecodeRequest(EncodeRequest(macro));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->macroLines, macro.macroLines);
    EXPECT_TRUE(lines->openFiles.isEmpty());
    // What is no request runs nothing.
    for (const QByteArray& junk : {QByteArray(), QByteArray("X[QUIT()]"), QByteArray("Fa.qlx"), QByteArray("F\0", 2)})
        EXPECT_FALSE(DecodeRequest(junk)) << junk.toStdString();
}

namespace {

// Windows that log what the macro asks of them.
class FakeWindows : public IMacroWindows {
public:
    bool WizardOpen() override { return wizard; }
    void CancelWizard() override
    {
        // Clearing the flag makes later WizardOpen calls answer false, as they would once the real
        // wizard has gone.
        wizard = false;
        log << "cancel wizard";
    }
    bool Busy() override { return busy; }
    bool OpenFile(const QString& f, const QString& t) override
    {
        // The call is logged before its outcome is decided, so a failed open still appears in the
        // log. The tests rely on this to tell "tried and failed" from "not reached".
        log << "open " + f + (t.isEmpty() ? QString() : " with " + t);
        // A name that starts with "bad" stands for a file that cannot be opened. The puzzle count
        // stays as it was.
        if (f.startsWith("bad"))
            return false;
        // Counting the puzzle makes HasPuzzle true, so an OPEN in a macro enables the puzzle
        // commands after it, even when the test started with none.
        ++puzzles;
        return true;
    }
    bool HasPuzzle() override { return puzzles > 0; }
    void ClosePuzzle() override
    {
        // The count drops without a check for zero, so this expects to be called only while
        // HasPuzzle is true.
        --puzzles;
        log << "close";
    }
    bool PrintPuzzle() override
    {
        // Like an open, a print is logged even when it then reports that it was cancelled.
        log << "print";
        return !printCancelled;
    }
    void ExportDialog() override { log << "export dialog"; }
    void ExportSetting(const QString& s, const QString& f) override
    {
        // The setting "broken" throws before anything is logged, so a failed export leaves no
        // entry, unlike a failed open.
        if (s == "broken")
            throw EExportError("No se pudo exportar");
        log << "export " + s + " to " + f;
    }
    void ExportGroup(const QString& g, const QString& f) override { log << "group " + g + " to " + f; }
    void CopyItem(int tag) override { log << QStringLiteral("copy %1").arg(tag); }
    void Quit() override { log << "quit"; }

    bool wizard = false;
    bool busy = false;
    bool printCancelled = false;
    int puzzles = 0;
    // Holds the calls in the order they came. The tests compare the whole list, so an extra or
    // misplaced call fails them as surely as a missing one.
    QStringList log;
};

} // namespace

// The fake starts with no puzzle. The OPEN raises the count to 1, and the export, copy, print and
// close find that puzzle, although the last three stand on the second line.
TEST(MacroExecutor, RunsLinesInOrder)
{
    FakeWindows w;
    EXPECT_EQ(ExecuteMacro({R"([OPEN("a.qlx", "T")][EXPORT("PDF", "a.pdf")])", R"([EXPORT(2)][PRINT()][CLOSE()])"}, w),
              TMacroResult::Ran);
    EXPECT_EQ(w.log, QStringList({"open a.qlx with T", "export PDF to a.pdf", "copy 2", "print", "close"}));
}

TEST(MacroExecutor, RefusalsAndEndings)
{
    struct Case {
        const char* what;
        // The second row sets both flags. The fake stays busy after the wizard is cancelled and
        // the macro must still run, so an open wizard is dealt with ahead of the busy answer.
        bool wizard, busy;
        // The number of puzzles open at the start. With 0 the puzzle commands are passed over, and
        // the macro still counts as Ran, not Failed.
        int puzzles;
        // Several rows have a second line with a PRINT. Its absence from the log shows that the
        // whole macro ended, not just the line at fault.
        QStringList lines;
        TMacroResult result;
        QStringList log;
    };
    const Case cases[] = {
        {"a modal dialog: nothing runs", false, true, 1, {"[CLOSE()]"}, TMacroResult::Busy, {}},
        {"the wizard is cancelled, then the macro runs",
         true,
         true,
         1,
         {"[CLOSE()]"},
         TMacroResult::Ran,
         {"cancel wizard", "close"}},
        {"a failed open ends the macro",
         false,
         false,
         1,
         {R"([OPEN("bad.qlx")][CLOSE()])", "[PRINT()]"},
         TMacroResult::Failed,
         {"open bad.qlx"}},
        {"without a puzzle the puzzle commands do nothing",
         false,
         false,
         0,
         {R"([PRINT()][EXPORT()][EXPORT(1)][EXPORT("PDF","x.pdf")][EXPORTGROUP("G","y")][CLOSE()])"},
         TMacroResult::Ran,
         {}},
        {"quit ends the macro", false, false, 1, {"[QUIT()][CLOSE()]", "[PRINT()]"}, TMacroResult::Ran, {"quit"}},
        {"a line cut short ends the macro after what it held",
         false,
         false,
         1,
         {"[PRINT()][CLOSE()", "[PRINT()]"},
         TMacroResult::Failed,
         {"print"}},
        {"a bad copy item ends the macro", false, false, 1, {"[EXPORT(two)]", "[PRINT()]"}, TMacroResult::Failed, {}},
    };
    for (const Case& c : cases) {
        // A new fake for each row keeps the log and the puzzle count of one row out of the next.
        FakeWindows w;
        w.wizard = c.wizard;
        w.busy = c.busy;
        w.puzzles = c.puzzles;
        EXPECT_EQ(ExecuteMacro(c.lines, w), c.result) << c.what;
        EXPECT_EQ(w.log, c.log) << c.what;
    }
}

// ExecuteMacro gets no list for its messages here, so the error must reach the user as exactly one
// message box.
TEST(MacroExecutor, ErrorsAreToldAndEndTheMacro)
{
    struct Case {
        QStringList lines;
        QStringList log;
        const char* told;
    };
    const Case cases[] = {
        {{R"([EXPORT("broken","x.pdf")][PRINT()])"}, {}, "No se pudo exportar"},
        // The commands before a copy item that is no number have run.
        {{"[PRINT()][EXPORT( two )][CLOSE()]", "[PRINT()]"}, {"print"}, "'two' no es un valor entero válido"},
    };
    for (const Case& c : cases) {
        // The recorded boxes live outside the fake and outlast a row. Without this the second row
        // would count two boxes instead of one.
        test::MsgBoxes().Clear();
        FakeWindows w;
        // Without an open puzzle the export would be passed over, and the failure it is meant to
        // raise would not happen.
        w.puzzles = 1;
        EXPECT_EQ(ExecuteMacro(c.lines, w), TMacroResult::Failed) << c.told;
        EXPECT_EQ(w.log, c.log) << c.told;
        // ASSERT, because front() on the next line needs at least one recorded box.
        ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u) << c.told;
        EXPECT_EQ(test::MsgBoxes().Asked().front().text, QString::fromUtf8(c.told));
    }
    test::MsgBoxes().Clear();
}

// A print that did not happen stops the macro as one failure, and what
// came after it does not run.
TEST(MacroExecutor, ACancelledPrintEndsTheMacroAsFailed)
{
    FakeWindows w;
    w.puzzles = 1;
    w.printCancelled = true;
    QStringList told;
    EXPECT_EQ(ExecuteMacro({"[PRINT()][CLOSE()]", "[QUIT()]"}, w, &told), TMacroResult::Failed);
    EXPECT_EQ(w.log, QStringList({"print"}));
    // Lines are counted from 1 in the message. A single entry also shows that the CLOSE and the
    // QUIT, which did not run, are not reported on their own.
    EXPECT_EQ(told, QStringList({"La macro se detuvo en «[PRINT()]» (línea 1): no se imprimió."}));
}

// What a script's caller reads of a macro's run: the failure with the
// command and line it came at, and every command that did nothing.
TEST(MacroExecutor, ToldNamesTheStepAndWhatDidNothing)
{
    struct Case {
        int puzzles;
        QStringList lines;
        TMacroResult result;
        // The messages in the order of the commands they speak of. The list is compared whole, so
        // the first row's empty list demands that commands which did their work say nothing.
        QStringList told;
    };
    const Case cases[] = {
        {1, {"[PRINT()]", "[CLOSE()]"}, TMacroResult::Ran, {}},
        {0,
         {R"([PRINT()][EXPORT("PDF","x.pdf")])"},
         TMacroResult::Ran,
         {"«[PRINT()]» necesita un crucigrama abierto y no hay ninguno: no se hizo nada.",
          R"(«[EXPORT("PDF","x.pdf")]» necesita un crucigrama abierto y no hay ninguno: no se hizo nada.)"}},
        {1,
         {R"([FOO()][EXPORT("PDF)][EXPORTGROUP(G)] cola)"},
         TMacroResult::Ran,
         {"«[FOO()]» no es un comando conocido: no se hizo nada.",
          R"(«[EXPORT("PDF)]» no indica el archivo de destino: no se hizo nada.)",
          "«[EXPORTGROUP(G)]» no indica el grupo y el archivo de destino: no se hizo nada.",
          "«cola» no es un comando entre corchetes: se pasó por alto."}},
        {1,
         {"[PRINT()]", R"([OPEN("bad.qlx")][CLOSE()])"},
         TMacroResult::Failed,
         {R"(La macro se detuvo en «[OPEN("bad.qlx")]» (línea 2): No se pudo abrir bad.qlx)"}},
        {1,
         {"[PRINT()][CLOSE()", "[PRINT()]"},
         TMacroResult::Failed,
         {"La macro se detuvo en la línea 1: al comando «[CLOSE()» le falta el «]» de cierre."}},
        {1,
         {"[PRINT()]", R"([EXPORT("broken","x.pdf")])"},
         TMacroResult::Failed,
         {R"(La macro se detuvo en «[EXPORT("broken","x.pdf")]» (línea 2): No se pudo exportar)"}},
        {1,
         {"[EXPORT( two )]"},
         TMacroResult::Failed,
         {"La macro se detuvo en la línea 1: 'two' no es un valor entero válido."}},
        // The line that ends the program still tells what did nothing.
        {1,
         {R"([EXPORT("PDF)][FOO()][QUIT()])"},
         TMacroResult::Ran,
         {R"(«[EXPORT("PDF)]» no indica el archivo de destino: no se hizo nada.)",
          "«[FOO()]» no es un comando conocido: no se hizo nada."}},
    };
    for (const Case& c : cases) {
        test::MsgBoxes().Clear();
        FakeWindows w;
        w.puzzles = c.puzzles;
        // A fresh list for each row, so messages from an earlier macro cannot be taken for this
        // one's.
        QStringList told;
        EXPECT_EQ(ExecuteMacro(c.lines, w, &told), c.result) << c.lines.join('|').toStdString();
        EXPECT_EQ(told, c.told) << c.lines.join('|').toStdString();
    }
    // A refused macro fills the list too: the caller reads the program's own busy text rather than
    // getting a bare result code.
    FakeWindows busy;
    busy.busy = true;
    QStringList told;
    EXPECT_EQ(ExecuteMacro({"[PRINT()]"}, busy, &told), TMacroResult::Busy);
    EXPECT_EQ(told, QStringList{ProgramBusyText()});
    test::MsgBoxes().Clear();
}

TEST(MacroParser, EveryLineOfEveryArgument)
{
    // The arguments are flattened into one list in their order: two arguments of two lines each
    // give four entries, and the line break that ends the second adds no fifth.
    EXPECT_EQ(MacroArgumentLines({"[OPEN(\"a\")]\n[PRINT()]", "[CLOSE()]\r\n[QUIT()]\r\n"}),
              QStringList({"[OPEN(\"a\")]", "[PRINT()]", "[CLOSE()]", "[QUIT()]"}));
}

namespace {

// Sends from a thread of its own while this thread serves the server.
TSendResult SendServed(const QString& name, const TCommandRequest& request)
{
    // SendRequest blocks until it has an answer, so it needs another thread while this one runs
    // the server's events. launch::async forces that: a deferred call would start only at get(),
    // when nobody is serving any more.
    auto sent = std::async(std::launch::async, [&] { return SendRequest(name, request, 10000); });
    QElapsedTimer t;
    t.start();
    // Each turn waits up to 5 ms for the sender and then lets the server handle what has arrived.
    // The time limit ends the loop if no answer comes.
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready
           && t.elapsed() < qlx::test::kPatienceMs)
        QCoreApplication::processEvents();
    // get() waits for the sender to return, so the name and request that the lambda captured by
    // reference are still alive for as long as it uses them.
    return sent.get();
}

TSendResult SendServed(const QString& name, const QString& macro)
{
    TCommandRequest request;
    request.macroLines = MacroLines(macro);
    return SendServed(name, request);
}

} // namespace

TEST(CommandServer, CarriesOneMacroAndItsResult)
{
    // The socket's name is a full path in the test's temporary folder, which keeps it apart from
    // the one a running program listens on.
    const QString name = test::TempDir() + QStringLiteral("/qlx-test");
    QStringList received;
    // The handler captures this by reference, so changing it between sends changes the server's
    // reply without starting another server. The handler runs inside processEvents on this thread,
    // so neither variable needs a lock.
    TMacroResult answer = TMacroResult::Ran;
    TCommandServer server([&](const TCommandRequest& r) {
        received << r.macroLines;
        return answer;
    });
    ASSERT_TRUE(server.Listen(name));
    EXPECT_EQ(SendServed(name, QStringLiteral("[OPEN(\"/a/ñ.qlx\")]\n[QUIT()]")), TSendResult::Ran);
    EXPECT_EQ(received, QStringList({"[OPEN(\"/a/ñ.qlx\")]", "[QUIT()]"}));
    answer = TMacroResult::Busy;
    EXPECT_EQ(SendServed(name, QStringLiteral("[CLOSE()]")), TSendResult::Busy);
    answer = TMacroResult::Failed;
    EXPECT_EQ(SendServed(name, QStringLiteral("[CLOSE()]")), TSendResult::Failed);
    // A macro of 100,000 lines (over 1 MB) travels whole.
    received.clear();
    answer = TMacroResult::Ran;
    QStringList many;
    // The lines are 18 to 22 characters long, about 2.3 MB together with their line breaks, so the
    // request cannot be expected to arrive in a single read.
    for (int i = 0; i < 100000; ++i)
        many << QStringLiteral("[OPEN(\"/a/%1.qlx\")]").arg(i);
    EXPECT_EQ(SendServed(name, many.join(u'\n')), TSendResult::Ran);
    EXPECT_EQ(received, many);
    // Too long a macro is refused before it is sent.
    received.clear();
    // Each "x" is one byte in UTF-8, so this text is exactly one byte over the limit.
    EXPECT_EQ(SendServed(name, QString(kMaxMacroBytes + 1, QLatin1Char('x'))), TSendResult::Failed);
    EXPECT_TRUE(received.isEmpty());
    server.Close();
    // SendMacro is called directly, with no events served meanwhile: once the server is closed
    // there is no one left to answer.
    EXPECT_EQ(SendMacro(name, QStringLiteral("[CLOSE()]")), TSendResult::NoServer);
}

// Whatever a file is called, a running program handed its name opens that
// file and runs nothing else.
TEST(CommandServer, FileNamesAreDataNotCommands)
{
    const QString dir = test::TempDir();
    const QString name = dir + QStringLiteral("/qlx-test");
    FakeWindows w;
    // One puzzle is open so that a PRINT, EXPORT or CLOSE smuggled in by a name would reach the
    // log instead of being passed over for want of a puzzle.
    w.puzzles = 1;
    TCommandServer server([&](const TCommandRequest& r) { return ExecuteRequest(r, w); });
    ASSERT_TRUE(server.Listen(name));
    // Put between the quotes of an OPEN, the first name would read
    // [OPEN("a.qlx")][QUIT()][OPEN("b.qlx")], which is three commands. Others add line breaks,
    // which would start new macro lines, or bare brackets.
    const char* const names[] = {
        R"(a.qlx")][QUIT()][OPEN("b.qlx)",
        R"(x")][EXPORT("PDF","evil.pdf")].qlx)",
        "comillas \"dobles\".qlx",
        "corchete ] suelto.qlx",
        "[PRINT()].qlx",
        "punto;y;coma.qlx",
        "línea\nnueva.qlx",
        "  espacios  .qlx",
        "Ñandú ü ß 漢字.qlx",
        "a.qlx\")]\n[CLOSE()]\n[QUIT()]",
        "fin [QUIT()]",
    };
    QStringList files;
    QStringList expected;
    for (const char* n : names) {
        // No name contains a slash, so each one is a single entry in the folder and can really be
        // created on disk.
        const QString file = dir + QLatin1Char('/') + QString::fromUtf8(n);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n;
        files << file;
        expected << QStringLiteral("open ") + file;
    }
    // One at a time, as separate second starts, and all at once.
    for (const QString& file : files) {
        w.log.clear();
        // The first list of the request is the macro's lines, left empty here; the second is the
        // files to open.
        EXPECT_EQ(SendServed(name, TCommandRequest{{}, {file}}), TSendResult::Ran) << file.toStdString();
        EXPECT_EQ(w.log, QStringList({QStringLiteral("open ") + file})) << file.toStdString();
    }
    w.log.clear();
    EXPECT_EQ(SendServed(name, TCommandRequest{{}, files}), TSendResult::Ran);
    // Sent together, the files must be opened in the order given, once each and with nothing in
    // between.
    EXPECT_EQ(w.log, expected);
}

// A program that takes the connection and never answers (hung, stopped)
// does not hold the sender past its time limit; the sender says why.
TEST(CommandServer, ASenderGivesUpOnAProgramThatNeverAnswers)
{
    const QString name = test::TempDir() + QStringLiteral("/qlx-test");
    // A bare server accepts the connection at socket level, but nothing reads the request or
    // writes a reply, so the sender gets past connecting and then waits.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(name));
    QStringList told;
    TSendOptions options;
    // The limit is short to keep the test quick, and it shows up in the expected message as "1
    // segundo".
    options.timeoutMs = 1000;
    options.told = &told;
    QElapsedTimer clock;
    clock.start();
    auto sent = std::async(std::launch::async, [&] {
        return SendRequest(name, TCommandRequest{{QStringLiteral("[CLOSE()]")}, {}}, options);
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready
           && clock.elapsed() < qlx::test::kPatienceMs)
        QCoreApplication::processEvents();
    // Asks without waiting whether the sender has finished, so a sender that outlasts the loop is
    // reported with a reason.
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the sender waited for ever";
    EXPECT_EQ(sent.get(), TSendResult::Failed);
    EXPECT_EQ(
        told,
        QStringList{QStringLiteral("El programa abierto no acabó la macro en 1 segundo; puede que siga con ella.")});
}

TEST(CommandServer, DropsAnOversizedAnnouncementUnrun)
{
    const QString name = test::TempDir() + QStringLiteral("/qlx-test");
    bool ran = false;
    TCommandServer server([&](const TCommandRequest&) {
        ran = true;
        return TMacroResult::Ran;
    });
    ASSERT_TRUE(server.Listen(name));
    // A plain socket is used because SendRequest refuses a macro of this length before sending it,
    // and the server's own check would not be reached.
    QLocalSocket s;
    s.connectToServer(name);
    ASSERT_TRUE(s.waitForConnected(qlx::test::kPatienceMs));
    // A message starts with its length as four bytes, most significant first. This one announces
    // one byte more than the limit but is followed by only 100, so the server has to refuse on the
    // number alone, without waiting for the rest.
    QByteArray head(4, '\0');
    qToBigEndian<quint32>(quint32(kMaxMacroBytes + 1), head.data());
    s.write(head + QByteArray(100, 'x'));
    s.flush();
    QElapsedTimer t;
    t.start();
    // Both ends live on this thread: processEvents lets the server read the length and drop the
    // connection, and the short wait lets the client notice it.
    while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < qlx::test::kPatienceMs) {
        QCoreApplication::processEvents();
        s.waitForDisconnected(10);
    }
    EXPECT_NE(s.state(), QLocalSocket::ConnectedState);
    // A closed connection alone would not show that the request was left unrun, so the handler's
    // flag is checked too.
    EXPECT_FALSE(ran);
}

TEST(CommandServer, ReplacesAStaleSocketButNotALiveOne)
{
    const QString name = test::TempDir() + QStringLiteral("/qlx-test");
    // What a program that ended without closing leaves behind.
    {
        // An ordinary file occupies the path in place of a leftover socket. The inner block closes
        // it before the server tries to listen there.
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    TCommandServer first([](const TCommandRequest&) { return TMacroResult::Ran; });
    ASSERT_TRUE(first.Listen(name));
    // The two servers answer differently, so the Ran received at the end proves that the first one
    // still holds the name.
    TCommandServer second([](const TCommandRequest&) { return TMacroResult::Failed; });
    EXPECT_FALSE(second.Listen(name)) << "a live server keeps its name";
    EXPECT_EQ(SendServed(name, QStringLiteral("[CLOSE()]")), TSendResult::Ran);
}

TEST(CommandServer, FolderIsTheUsersAlone)
{
    const QString runtime = test::TempDir();
    // A null value here means the variable was unset. The restore below then removes it again
    // instead of setting it to an empty text.
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString folder = CommandFolder();
    const QString name = CommandServerName();
    // The variable is put back as soon as both names are read, so the checks below run in the
    // original environment.
    if (old.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", old);
    EXPECT_EQ(folder, runtime + QStringLiteral("/quorlex"));
    // Only the group's and others' rights are masked out and compared; not one of the six may be
    // set. The owner's rights are not checked here.
    EXPECT_EQ(QFile::permissions(folder)
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                     | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_TRUE(name.startsWith(folder + QStringLiteral("/qlx-")));
}

// Without a runtime folder the sockets go into a folder of the temporary
// folder, which another account could make first, or make a link: such a
// folder is never used, and the start says it cannot listen.
TEST(CommandServer, TemporaryFolderOnlyWhenItIsTheUsersOwn)
{
    const QString tmp = test::TempDir();
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    // The user's numeric id is part of the folder's name, so user 1000 gets "quorlex-1000" and
    // accounts sharing a temporary folder do not meet.
    const QString expected = tmp + QStringLiteral("/quorlex-%1").arg(::getuid());
    const QString elsewhere = tmp + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The link leads to a folder this very user has just made, so it must be refused for being a
    // link, not for who owns its target.
    ASSERT_TRUE(QFile::link(elsewhere, expected));
    const QString linked = CommandFolder();
    // Read while the link is still in place, since the text has to describe the folder that was
    // refused.
    const QString told = CannotListenText();
    // Removes the link itself and leaves its target, which frees the name for the real folder made
    // next.
    ASSERT_TRUE(QFile::remove(expected));
    // A folder of ours open to others is closed to them.
    ASSERT_TRUE(QDir().mkpath(expected));
    // The owner and others get all rights and the group none, 0707 in octal. CommandFolder must
    // accept the folder as the user's own and take the others' rights away.
    ASSERT_TRUE(QFile::setPermissions(expected,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther));
    // Has to be called before the variables are restored, because the folder is worked out from
    // them.
    const QString own = CommandFolder();
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    EXPECT_EQ(linked, QString());
    // The message must name the refused path, so that the user can see which folder stands in the
    // way.
    EXPECT_TRUE(told.contains(expected));
    EXPECT_EQ(own, expected);
    EXPECT_EQ(QFile::permissions(expected) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}
