/*
 * Looks a word up in an outside dictionary and keeps the entries that say how. Depending on its
 * fields, an entry opens a web address, starts a program with the word on its command line, reads
 * a program's output as the answer, or types a key script into a window. Everything outside goes
 * through an IDictLookupPort, whose desktop version stands at the end. Key scripts run in timed
 * steps after Lookup has returned, sharing the entry's window handle and a global generation
 * number that cancels them. Entries are stored one per registry subkey.
 */
#include "wordlists/DictLookup.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "platform/KeySend.h"
#include "platform/MsgBox.h"
#include "platform/OutsideProgram.h"
#include "platform/Registry.h"
#include "platform/X11Windows.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace qlx {

namespace {

// Raised by every CancelDictLookups: a waiting look-up whose generation is
// older gives up.
int g_dictLookupGeneration = 0;

// A negative index gives the bare name, any other is appended: ("Dict Name", 2) gives "Dict
// Name2".
QString RegName(const char* name, int index)
{
    return index < 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(index);
}

// An empty text is stored as a missing value, so a field that was cleared leaves no old value
// behind.
void WriteOrDelete(TRegistry& reg, const QString& name, const QString& value)
{
    if (value.isEmpty())
        reg.DeleteValue(name);
    else
        reg.WriteString(name, value);
}

// Replaces "%s" (either case) in text.
QString ReplaceWordMark(QString text, const QString& word)
{
    // The text is walked once and the inserted word is not searched again, so a word that itself
    // contains "%s" goes in unchanged.
    static const QRegularExpression mark(QStringLiteral("%[sS]"));
    QString out;
    int from = 0;
    for (auto it = mark.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from) + word;
        from = int(m.capturedEnd());
    }
    return out + text.mid(from);
}

bool HasWordMark(const QString& text)
{
    return text.contains(QStringLiteral("%s"), Qt::CaseInsensitive);
}

// The seconds of "{STARTPAUSEn}", at least 1.
int StartPauseSeconds(const QString& keys)
{
    // The caller must have checked that the mark is there. Its text is 11 characters long, so at +
    // 11 is the first digit; "{STARTPAUSE12}" gives 1, then 12. Reading stops once the number
    // reaches 3600, so it stays at or below 35999 and still fits an int when turned into
    // milliseconds.
    const int at = int(keys.indexOf(QStringLiteral("{STARTPAUSE")));
    int i = at + 11, secs = 0;
    while (i < keys.size() && keys[i].isDigit() && secs < 3600)
        secs = secs * 10 + keys[i++].digitValue();
    return std::max(1, secs);
}

// One key-script look-up that waits for its program on the port's clock.
struct TKeyLookupRun {
    // Borrowed, like the port. Each step tests Cancelled before it reads the entry, so
    // CancelDictLookups must be called before an entry with a waiting run is destroyed.
    TDict* Dict;
    IDictLookupPort* Port;
    QString Script;
    bool VisibleOnly;
    // The global number as it was when the run began; one raise outdates all runs begun before it.
    int Generation;
    int PollsLeft = 0;

    bool Cancelled() const { return Generation != g_dictLookupGeneration; }

    // Looks for the window once and, if it is not there yet, queues itself again. The shared
    // pointer held by the queued call keeps the run alive between steps.
    static void Poll(std::shared_ptr<TKeyLookupRun> run)
    {
        if (run->Cancelled())
            return;
        run->Dict->H = run->Port->FindWindow(run->Dict->Name, run->VisibleOnly);
        if (run->Dict->H) {
            const QString& keys = run->Dict->Keys;
            // The pause lets a program that has just opened its window finish starting; without
            // the mark it is 0.
            const int pause = keys.contains(QStringLiteral("{STARTPAUSE")) ? StartPauseSeconds(keys) * 1000 : 0;
            run->Port->After(pause, [run] {
                if (run->Cancelled())
                    return;
                // The window is brought forward first and the keys follow 100 ms later, as they
                // are meant for the window with the focus.
                run->Port->RestoreWindow(run->Dict->H);
                run->Port->After(100, [run] { Type(run); });
            });
            return;
        }
        // The count drops before the test, so a start value of 21 gives 21 polls, the last one
        // 10.5 seconds after the program was started.
        if (--run->PollsLeft > 0)
            run->Port->After(500, [run] { Poll(run); });
    }

    // Last step of a key script, reached from Poll for a program just started and straight from
    // Lookup for one already open.
    static void Type(const std::shared_ptr<TKeyLookupRun>& run)
    {
        const TDict& d = *run->Dict;
        if (run->Cancelled() || d.Keys.isEmpty() || !d.H)
            return;
        // IFSTART scripts are typed only into a program this look-up started, IFRUNNING scripts
        // only into one that was open before.
        const bool wanted
            = d.isRunning ? !d.Keys.contains(QStringLiteral("IFSTART")) : !d.Keys.contains(QStringLiteral("IFRUNNING"));
        if (!wanted || d.Keys.contains(QStringLiteral("HOTKEY")))
            return;
        QString script = run->Script;
        // Emptying the program's edit box: select all, then delete.
        if (d.Keys.contains(QStringLiteral("{CLEAREDIT}")))
            script = QStringLiteral("^a{BS}") + script;
        run->Port->TypeKeys(d.H, script);
    }
};

} // namespace

// ---------------------------------------------------------------------------

TDict::TDict(const QString& name, const QString& fileName, const QString& comStr)
    : Name(name)
    , FileName(fileName)
    , ComStr(comStr)
{
}

// Replaces the stored fields of this entry; the index selects numbered values within one key, as
// RegName builds them.
void TDict::ReadFromReg(TRegistry& reg, int index)
{
    Name = reg.ReadString(RegName("Dict Name", index));
    ComStr = reg.ReadString(RegName("Dict Exe Name", index));
    FileName = reg.ReadString(RegName("Dict Exe Only", index));
    // A switch after the path: "C:\Prog\dict.exe /x" or "/usr/bin/dict /x".
    const int sw = int(FileName.indexOf(QStringLiteral(" /")));
    if (sw >= 0)
        FileName = FileName.left(sw);
    DDEService = reg.ReadString(RegName("DDE Service", index));
    DDETopic = reg.ReadString(RegName("DDE Topic", index));
    DDECommand = reg.ReadString(RegName("DDE Command", index));
    Keys = reg.ReadString(RegName("Dict keys", index));
    const QString answer = RegName("Dict answer", index);
    // The type is tested first, so a value that is missing or not an integer means false and
    // ReadInteger is not called on it.
    DictAnswer = reg.GetDataType(answer) == TRegDataType::rdInteger && reg.ReadInteger(answer) == 1;
}

// Sets or deletes every value that ReadFromReg reads, so older values under the same names do not
// survive. The window handle and the other look-up state are not stored.
void TDict::WriteToReg(TRegistry& reg, int index) const
{
    WriteOrDelete(reg, RegName("Dict Name", index), Name);
    WriteOrDelete(reg, RegName("Dict Exe Name", index), ComStr);
    WriteOrDelete(reg, RegName("Dict Exe Only", index), FileName);
    WriteOrDelete(reg, RegName("DDE Service", index), DDEService);
    WriteOrDelete(reg, RegName("DDE Topic", index), DDETopic);
    WriteOrDelete(reg, RegName("DDE Command", index), DDECommand);
    WriteOrDelete(reg, RegName("Dict keys", index), Keys);
    if (DictAnswer)
        reg.WriteInteger(RegName("Dict answer", index), 1);
    else
        reg.DeleteValue(RegName("Dict answer", index));
}

// The key is fixed at the first call or by ReadFromReg, so a later change of Name does not move
// the entry. A backslash would separate key levels, hence "A\B" becomes "A_B".
QString TDict::GetRegKey()
{
    if (RegKey.isEmpty())
        RegKey = Name;
    RegKey.replace(u'\\', u'_');
    return RegKey;
}

// ComStr may hold a start folder before the command: "/opt/d||d %s" gives the command "d %s" and
// the folder "/opt/d". Without "||" it is all command.
QString TDict::Command() const
{
    const int sep = int(ComStr.indexOf(QStringLiteral("||")));
    return sep < 0 ? ComStr : ComStr.mid(sep + 2);
}

QString TDict::StartFolder() const
{
    const int sep = int(ComStr.indexOf(QStringLiteral("||")));
    return sep < 0 ? QString() : ComStr.left(sep);
}

bool TDict::IsWeb() const
{
    // A path-like command of an entry that names its program file is that
    // program, also once the program is gone.
    const QString command = Command();
    return IsURL(command) || (IsURLOrRelativePath(command) && FileName.isEmpty());
}

// The kind that remains when no other applies: no web address, no output to read, no DDE service
// and no place for the word in the command.
bool TDict::IsKeyScript() const
{
    return !IsWeb() && !DictAnswer && DDEService.isEmpty() && !HasWordMark(Command());
}

// The order of the tests decides the kind of look-up: web first, then a command that takes the
// word or answers, and the key script last. onAnswer is called only for entries with DictAnswer,
// and only when there is no failure to show. The port must outlive the look-up, since the queued
// steps refer to it.
bool TDict::Lookup(const QString& word, bool updateOnly, IDictLookupPort& port,
                   std::function<void(const QString& answer)> onAnswer)
{
    CurrWord = word;
    const QString command = Command();
    if (IsWeb()) {
        // The word is encoded as UTF-8 for the address, so spaces and accents do not break it.
        port.OpenURL(ReplaceWordMark(command, URLEncode(word.toUtf8())));
        return false;
    }
    HasLooked = true;
    const bool keyScript = IsKeyScript();
    // A HOTKEY program may sit hidden until its key is pressed, so its hidden windows count as
    // well.
    const bool visibleOnly = !Keys.contains(QStringLiteral("HOTKEY"));
    // H is found anew for each look-up and is 0 for entries that are not key scripts.
    H = keyScript && port.CanType() ? port.FindWindow(Name, visibleOnly) : 0;
    // With updateOnly no program is started: past this point there is an open window to send the
    // word to.
    if (updateOnly && !H)
        return false;

    if (DictAnswer || HasWordMark(command)) {
        // Tested before the command is built, because the word becomes an argument of another
        // program.
        if (!DictWordAllowed(word)) {
            port.ShowError(QStringLiteral("La palabra no se puede pasar a un programa: ") + word);
            return false;
        }
        const QStringList line = DictCommandLine(command, word);
        if (line.isEmpty() || line[0].isEmpty()) {
            port.ShowError(QStringLiteral("El programa no corrió"));
            return false;
        }
        if (DictAnswer) {
            // The name is copied because the answer may arrive after this entry has been changed
            // or destroyed.
            const QString name = Name;
            port.RunForAnswer(line[0], line.mid(1), StartFolder(),
                              [&port, name, onAnswer](const TProgramAnswer& answer) {
                                  // A failure ends the look-up here; a cut answer shows its
                                  // message and is still handed on.
                                  const QString failure = ProgramAnswerFailure(name, answer);
                                  if (!failure.isEmpty()) {
                                      port.ShowError(failure);
                                      return;
                                  }
                                  // An answer cut at its limit is never
                                  // taken for the whole of it.
                                  if (answer.Cut)
                                      port.ShowError(ProgramAnswerCutText(name));
                                  if (onAnswer)
                                      onAnswer(answer.Output);
                              });
            return true;
        }
        if (!port.StartProgram(line[0], line.mid(1), StartFolder())) {
            port.ShowError(QStringLiteral("El programa no corrió"));
            return false;
        }
        return true;
    }
    if (!DDEService.isEmpty()) {
        port.ShowError(QStringLiteral("No se pudo abrir el enlace con ") + Name);
        return true;
    }

    // Key script.
    auto run = std::make_shared<TKeyLookupRun>();
    run->Dict = this;
    run->Port = &port;
    run->VisibleOnly = visibleOnly;
    // Taken now, so a cancel between this point and any later step stops the run.
    run->Generation = g_dictLookupGeneration;
    // The word is on the clipboard before any key is sent, so a script without "%s" can paste it.
    port.SetClipboard(word);
    run->Script = HasWordMark(Keys) ? DictKeyScript(Keys, word) : Keys;
    // Records whether the window was there before this look-up; Type reads it later to choose
    // between IFSTART and IFRUNNING.
    isRunning = H != 0;
    if (!isRunning) {
        const QStringList line = QProcess::splitCommand(command);
        // Without a start folder of its own, the entry's program starts in the folder of its
        // program file.
        const QString folder
            = StartFolder().isEmpty() && !line.isEmpty() ? QFileInfo(line[0]).absolutePath() : StartFolder();
        if (line.isEmpty() || !port.StartProgram(line[0], line.mid(1), folder)) {
            port.ShowError(QStringLiteral("El programa no corrió"));
            return false;
        }
        // An IFRUNNING script has nothing to type into a new program, so there is no waiting for
        // the window. The same holds for an empty script or when keys cannot be sent.
        if (!Keys.isEmpty() && !Keys.contains(QStringLiteral("IFRUNNING")) && port.CanType()) {
            // Polls come every 500 ms, so 21 of them wait up to 10.5 seconds and the 51 of {SLOW}
            // up to 25.5.
            run->PollsLeft = Keys.contains(QStringLiteral("{SLOW}")) ? 51 : 21;
            port.After(500, [run] { TKeyLookupRun::Poll(run); });
        }
        return true;
    }
    // "HOTKEY" entries are only brought forward: their program takes the
    // word from the clipboard by its own key.
    port.RestoreWindow(H);
    port.After(100, [run] { TKeyLookupRun::Type(run); });
    return true;
}

// ---------------------------------------------------------------------------

void TDictList::ReadFromReg(TRegistry& reg)
{
    Items.clear();
    // Opening a subkey moves the current key, so the full path is kept to reach the next one and
    // to return at the end.
    const QString base = QStringLiteral("\\") + reg.CurrentPath();
    for (const QString& sub : reg.GetKeyNames()) {
        if (!reg.OpenKeyReadOnly(base + QStringLiteral("\\") + sub))
            continue;
        auto d = std::make_unique<TDict>();
        d->ReadFromReg(reg);
        // Remembering the subkey makes WriteToReg store the entry in the same place, even where
        // the name differs from the key.
        d->RegKey = sub;
        Items.push_back(std::move(d));
    }
    reg.OpenKey(base, false);
}

void TDictList::WriteToReg(TRegistry& reg)
{
    const QString base = QStringLiteral("\\") + reg.CurrentPath();
    for (auto& d : Items) {
        const QString key = base + QStringLiteral("\\") + d->GetRegKey();
        // The old key goes first, so nothing that WriteToReg of the entry does not write is left
        // in it.
        reg.DeleteKey(key);
        // Entries before this one have already been written when the exception leaves the loop.
        if (!reg.OpenKey(key, true))
            throw ERegistryException(QStringLiteral("No se puede crear la clave %1").arg(key));
        d->WriteToReg(reg);
    }
    reg.OpenKey(base, false);
}

// Names are compared exactly, case included. Every entry with that name is removed and the new one
// goes to the end of the list.
void AddOrReplaceDict(std::unique_ptr<TDict> entry, TDictList& list)
{
    auto& items = list.Items;
    // Must come before the push_back, which moves entry away while the comparison still needs its
    // name.
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& d) { return d->Name == entry->Name; }),
                items.end());
    items.push_back(std::move(entry));
}

bool DictWordAllowed(const QString& word)
{
    // A leading '-' would be read as a switch by the program: "-v" is refused, "e-mail" passes.
    if (word.isEmpty() || word.startsWith(u'-'))
        return false;
    for (QChar c : word)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The command is split before the word goes in, so the word stays within one argument whatever
// spaces or quotes it has: "dict %s" with "ad hoc" gives "dict" and "ad hoc".
QStringList DictCommandLine(const QString& command, const QString& word)
{
    QStringList parts = QProcess::splitCommand(command);
    for (QString& p : parts)
        p = ReplaceWordMark(p, word);
    return parts;
}

// Characters with a meaning in key scripts are put in braces, so that they are typed as
// themselves: "a+b" becomes "a{+}b".
QString DictKeyScript(const QString& keys, const QString& word)
{
    QString braced;
    for (QChar c : word) {
        if (QStringLiteral("+^@~{}").contains(c))
            braced += QStringLiteral("{") + c + QStringLiteral("}");
        else
            braced += c;
    }
    return ReplaceWordMark(keys, braced);
}

// Waiting timers are not removed; each still fires, finds its generation outdated and does
// nothing.
void CancelDictLookups()
{
    ++g_dictLookupGeneration;
}

QString ProgramAnswerCutText(const QString& name)
{
    return QStringLiteral("La respuesta del programa «%1» pasaba de %2 MB: se muestra solo su comienzo.")
        .arg(name)
        .arg(kDictAnswerMaxBytes >> 20);
}

// An empty result means that the output can be used as the answer; otherwise it is the message to
// show.
QString ProgramAnswerFailure(const QString& name, const TProgramAnswer& answer)
{
    switch (answer.End) {
    case TProgramAnswer::NotStarted: return QStringLiteral("El programa no corrió");
    case TProgramAnswer::TimedOut:
        // A limit of 0 stands for the default. Whole seconds are shown, rounded down but at least
        // 1: 2500 ms gives 2 and 400 ms gives 1.
        return QStringLiteral("El programa «%1» no respondió en %2 segundos.")
            .arg(name)
            .arg(std::max(1, (answer.TimeLimitMs > 0 ? answer.TimeLimitMs : kDictAnswerTimeoutMs) / 1000));
    case TProgramAnswer::Finished: break;
    }
    // Output is an answer, also from a program that then failed; a cut
    // answer is still one.
    if (!answer.Output.isEmpty() || (!answer.Crashed && answer.ExitCode == 0))
        return {};
    QString text = answer.Crashed
        ? QStringLiteral("El programa «%1» terminó de forma anormal.").arg(name)
        : QStringLiteral("El programa «%1» terminó con el código de error %2.").arg(name).arg(answer.ExitCode);
    // Its first words on the error output say why, cleaned as all text from
    // outside is (its first line, without codes or direction marks).
    const QString lines = CleanOutsideText(answer.ErrorOutput, true).trimmed();
    const QString said = lines.left(lines.indexOf(u'\n') < 0 ? lines.size() : lines.indexOf(u'\n')).trimmed();
    if (!said.isEmpty())
        text += QStringLiteral("\n") + said.left(300);
    return text;
}

// ---------------------------------------------------------------------------
// The desktop port.

namespace {

// The X11 connections for windows and for keys are opened at first use and tried once each. A
// failed try is remembered, and from then on the port behaves as if there were no window to find.
class TDesktopDictPort : public IDictLookupPort {
public:
    // Without a display name: $DISPLAY, and only when the program itself
    // runs on X11.
    explicit TDesktopDictPort(QString display, int answerTimeoutMs = kDictAnswerTimeoutMs)
        : m_display(std::move(display))
        , m_answerTimeoutMs(answerTimeoutMs)
    {
    }

    void OpenURL(const QString& url) override { qlx::OpenURL(url, true); }
    bool OpenLocalFile(const QString& fileName) override { return OpenLocalPage(fileName); }

    bool CanType() const override { return Windows() && Keys(); }

    TWindow FindWindow(const QString& title, bool visibleOnly) override
    {
        // Without X11 the answer is 0, which callers read as no such window.
        return Windows() ? TWindow(Windows()->FindByTitle(title, visibleOnly)) : 0;
    }

    void RestoreWindow(TWindow w) override
    {
        if (!Windows())
            return;
        Windows()->Restore(w);
        Windows()->Focus(w);
    }

    void TypeKeys(TWindow w, const QString& script) override
    {
        if (!CanType())
            return;
        TX11Windows* windows = Windows();
        // The sink keeps this test until the next call replaces it. It asks whether the target
        // window still has the focus, so that the keys do not land in another one. The plain
        // pointer stays valid because the port owns the window object.
        Keys()->BeforeSend = [windows, w] {
            return windows->HasFocus(w);
        };
        SendKeys(script, *Keys());
    }

    void SetClipboard(const QString& text) override
    {
        // Without a GUI application there is no clipboard, and the call does nothing.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
    }

    bool StartProgram(const QString& program, const QStringList& args, const QString& folder) override
    {
        // The program runs on independently of this one; the result tells only whether it could be
        // started.
        return QProcess::startDetached(program, args, folder);
    }

    void RunForAnswer(const QString& programPath, const QStringList& args, const QString& folder,
                      std::function<void(const TProgramAnswer&)> done) override
    {
        // Run as every outside program is: in a group of its own that a
        // time-out ends whole, its output read as it comes and cut at the
        // limit, its error output bounded.
        auto* program = new TOutsideProgram;
        TOutsideRun run;
        run.Program = programPath;
        run.Arguments = args;
        run.Folder = folder;
        run.TimeLimitMs = m_answerTimeoutMs;
        run.OutputLimit = kDictAnswerMaxBytes;
        run.ErrorLimit = kDictErrorMaxBytes;
        // Connected before Start, so that an end reported at once is not missed. The object frees
        // itself through deleteLater, because it is still inside its own signal here.
        QObject::connect(program, &TOutsideProgram::Ended, program, [program, done](const TOutsideAnswer& end) {
            program->deleteLater();
            TProgramAnswer a;
            a.TimeLimitMs = end.TimeLimitMs;
            a.ExitCode = end.ExitCode;
            a.Crashed = end.Crashed;
            a.Cut = end.Cut;
            switch (end.End) {
            case TOutsideAnswer::NotStarted: a.End = TProgramAnswer::NotStarted; break;
            // TProgramAnswer has no end for a cancelled run, so it is reported as a time-out.
            case TOutsideAnswer::TimedOut:
            case TOutsideAnswer::Cancelled: a.End = TProgramAnswer::TimedOut; break;
            case TOutsideAnswer::Finished: a.End = TProgramAnswer::Finished; break;
            }
            a.Output = QString::fromUtf8(UTF8WholeCharacters(end.Output, kDictAnswerMaxBytes));
            a.ErrorOutput = QString::fromUtf8(UTF8WholeCharacters(end.Errors, kDictErrorMaxBytes));
            done(a);
        });
        program->Start(run);
    }

    // The timer needs a running event loop in this thread. It knows nothing of cancelling, so the
    // queued steps test that themselves.
    void After(int ms, std::function<void()> fn) override { QTimer::singleShot(ms, std::move(fn)); }

    void ShowError(const QString& text) override { MsgBox(text, QStringLiteral("Error"), MB_OK | MB_ICONERROR); }

private:
    TX11Windows* Windows() const
    {
        if (!m_windowsTried) {
            m_windowsTried = true;
            if (OnX11())
                m_windows = TX11Windows::Open(m_display);
        }
        return m_windows.get();
    }
    TXTestKeySink* Keys() const
    {
        if (!m_keysTried) {
            m_keysTried = true;
            if (OnX11())
                m_keys = TXTestKeySink::Open(m_display);
        }
        return m_keys.get();
    }
    // A display named explicitly counts as X11 even when the program itself runs on another
    // platform.
    bool OnX11() const { return !m_display.isEmpty() || QGuiApplication::platformName() == QLatin1String("xcb"); }
    QString m_display;
    int m_answerTimeoutMs;
    mutable bool m_windowsTried = false, m_keysTried = false;
    mutable std::unique_ptr<TX11Windows> m_windows;
    mutable std::unique_ptr<TXTestKeySink> m_keys;
};

} // namespace

IDictLookupPort& DesktopDictPort()
{
    // Created at the first call and kept until the program ends, so queued look-up steps can go on
    // referring to it.
    static TDesktopDictPort port{QString()};
    return port;
}

// The caller owns the port and must keep it until its look-ups have ended, because their callbacks
// hold a reference to it.
std::unique_ptr<IDictLookupPort> NewDesktopDictPort(const QString& displayName, int answerTimeoutMs)
{
    return std::make_unique<TDesktopDictPort>(displayName, answerTimeoutMs);
}

} // namespace qlx
