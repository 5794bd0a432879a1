/*
 * Turns bracketed command text into a list of typed commands, runs them against the program's
 * windows, and carries such requests from one start of the program to another over a local socket.
 * Parsing touches no window; the executor works through the IMacroWindows port, stops at the first
 * failure and gathers what the caller should read in a list of lines. On the wire a request is a
 * four-byte length, a kind byte and the body, and the reply is one result byte followed by text up
 * to the disconnect. A sender blocks in SendRequest, while TCommandServer collects the request
 * from socket signals and runs it later from its event loop. The server's name comes from a folder
 * private to the user and the settings hive in use, so both sides must compute it the same way.
 */
#include "shell/CommandServer.h"

#include "base/Exceptions.h"
#include "base/FileNameBytes.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

// ---- parser -----------------------------------------------------------------

namespace {

bool StartsWithCI(const QString& text, QLatin1StringView prefix)
{
    // Case is ignored, so [open("a.qlx")] is an OPEN. Only the beginning is compared, which leaves
    // the arguments to the caller.
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// The two quoted arguments of an export: the name up to the next quote, then,
// after a comma, the file between the next pair of quotes. False when the
// second argument is missing.
bool TwoQuotedArguments(const QString& rest, QString& name, QString& file)
{
    // rest must begin with the opening quote, which both callers check, so the search starts at 1.
    // For "A","b.pdf") the closing quote is at 2 and the comma at 3, which gives the name A; the
    // next quotes at 4 and 10 enclose b.pdf.
    const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
    if (end < 0 || end + 1 >= rest.size() || rest[end + 1] != QLatin1Char(','))
        return false;
    name = rest.mid(1, end - 1);
    const qsizetype open = rest.indexOf(QLatin1Char('"'), end + 1);
    if (open < 0)
        return false;
    const qsizetype close = rest.indexOf(QLatin1Char('"'), open + 1);
    file = (close < 0 ? rest.mid(open + 1) : rest.mid(open + 1, close - open - 1)).trimmed();
    return true;
}

// A command as a message quotes it: at most 60 characters.
QString Shortened(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() > 60 ? t.left(60) + QStringLiteral("…") : t;
}

QString NothingDone(const QString& command, const QString& why)
{
    // Both values go into one arg call, which replaces them in a single pass. With two chained
    // calls, a %2 inside the quoted command would be taken for the place of the reason.
    return QStringLiteral("«%1» %2: no se hizo nada.").arg(Shortened(command), why);
}

} // namespace

// Cuts one bracketed command after another off the front of the line and sorts it by its prefix.
// Commands found before a broken one stay in the result, so the executor still runs them before it
// reports the break.
TMacroLine ParseMacroLine(const QString& line)
{
    TMacroLine result;
    // A blank after the comma between two quoted arguments is allowed.
    QString text = line;
    // Done on the whole line before anything is cut, because the argument parsing below counts on
    // the comma and the next quote being adjacent. Exactly one blank is removed.
    text.replace(QStringLiteral("\", \""), QStringLiteral("\",\""));
    text = text.trimmed();
    // The next command has to begin right after the previous closing bracket. A blank between two
    // commands ends the loop, and the rest of the line goes into the note at the end.
    while (!text.isEmpty() && text.startsWith(QLatin1Char('['))) {
        // In [OPEN("a]b.qlx")] the first closing bracket is at 8, inside the name. The opening
        // parenthesis and quote at 5 come before it, so the quote and parenthesis that end the
        // argument are looked up, at 14, and the search from there finds the real end at 16.
        qsizetype close = text.indexOf(QLatin1Char(']'));
        const qsizetype paren = text.indexOf(QStringLiteral("(\""));
        if (paren >= 0 && (close < 0 || paren < close)) {
            // A "]" inside a quoted argument does not end the command; with
            // no closing quote the first "]" does.
            const qsizetype quoteEnd = text.indexOf(QStringLiteral("\")"), paren + 1);
            if (quoteEnd >= 0)
                close = text.indexOf(QLatin1Char(']'), quoteEnd);
        }
        if (close < 0) {
            // Only cut is filled, not error: the executor writes this to the list of lines but
            // shows no message box for it.
            result.aborted = true;
            result.cut = QStringLiteral("al comando «%1» le falta el «]» de cierre").arg(Shortened(text));
            return result;
        }
        const QString cmd = text.mid(1, close - 1);
        const QString written = text.left(close + 1);
        // The command is taken off before it is examined, so the continue further down moves on to
        // the next one instead of meeting the same text forever.
        text = text.mid(close + 1);

        TMacroCommand c;
        c.text = written;
        if (StartsWithCI(cmd, QLatin1StringView("OPEN(\""))) {
            const qsizetype end = cmd.indexOf(QLatin1Char('"'), 6);
            c.kind = TMacroCommand::Open;
            // The name starts at 6, just past OPEN(" and its quote. Without a closing quote it
            // runs to the end of the command.
            c.first = end < 0 ? cmd.mid(6) : cmd.mid(6, end - 6);
            if (end >= 0 && end + 1 < cmd.size() && cmd[end + 1] == QLatin1Char(',')) {
                // For OPEN("a.qlx","t") the name's closing quote is at 11, the comma at 12 and the
                // opening quote at 13, so the template name starts at 14, which is end + 3.
                const qsizetype from = end + 3; // after the comma and the opening quote
                const qsizetype to = cmd.indexOf(QLatin1Char('"'), from);
                c.second = to < 0 ? cmd.mid(from) : cmd.mid(from, to - from);
            }
            result.commands.push_back(c);
        } else if (StartsWithCI(cmd, QLatin1StringView("CLOSE()"))) {
            c.kind = TMacroCommand::Close;
            result.commands.push_back(c);
        } else if (StartsWithCI(cmd, QLatin1StringView("PRINT()"))) {
            c.kind = TMacroCommand::Print;
            result.commands.push_back(c);
        } else if (StartsWithCI(cmd, QLatin1StringView("EXPORT()"))) {
            // This test has to come before the one for EXPORT( below, which also matches EXPORT()
            // and would stop the macro because an empty text is no number.
            c.kind = TMacroCommand::ExportDialog;
            result.commands.push_back(c);
        } else if (StartsWithCI(cmd, QLatin1StringView("EXPORT("))) {
            // What follows the parenthesis decides the kind: a quote means a named setting and a
            // file, anything else has to be the number of a copy item. EXPORT(3) leaves 3) here,
            // and the text before the parenthesis is converted.
            const QString rest = cmd.mid(7);
            if (rest.startsWith(QLatin1Char('"'))) {
                c.kind = TMacroCommand::ExportSetting;
                if (!TwoQuotedArguments(rest, c.first, c.second)) {
                    result.notes << NothingDone(written, QStringLiteral("no indica el archivo de destino"));
                    continue; // no file: nothing to do
                }
            } else {
                const qsizetype end = rest.indexOf(QLatin1Char(')'));
                bool ok = false;
                c.kind = TMacroCommand::ExportCopy;
                const QString number = (end < 0 ? rest : rest.left(end)).trimmed();
                c.number = number.toInt(&ok);
                if (!ok) {
                    // Unlike an export without a file, which is noted and passed over, a bad
                    // number ends the whole macro. The commands already collected from this line
                    // still run.
                    result.aborted = true;
                    result.error = QStringLiteral("'%1' no es un valor entero válido").arg(number);
                    return result;
                }
            }
            result.commands.push_back(c);
        } else if (StartsWithCI(cmd, QLatin1StringView("EXPORTGROUP("))) {
            const QString rest = cmd.mid(12);
            c.kind = TMacroCommand::ExportGroup;
            if (rest.startsWith(QLatin1Char('"')) && TwoQuotedArguments(rest, c.first, c.second))
                result.commands.push_back(c);
            else
                result.notes << NothingDone(written, QStringLiteral("no indica el grupo y el archivo de destino"));
        } else if (StartsWithCI(cmd, QLatin1StringView("QUIT()"))) {
            c.kind = TMacroCommand::Quit;
            result.commands.push_back(c);
            // The rest of the line is dropped without a note, even if it is malformed.
            return result; // nothing after it runs
        } else {
            // Other commands are skipped.
            result.notes << NothingDone(written, QStringLiteral("no es un comando conocido"));
        }
    }
    // Text after the last command is not read.
    if (!text.trimmed().isEmpty())
        result.notes << QStringLiteral("«%1» no es un comando entre corchetes: se pasó por alto.").arg(Shortened(text));
    return result;
}

QStringList MacroLines(const QString& macro)
{
    QString text = macro;
    // Lines end in LF, CR LF or a lone CR, as each system writes them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList MacroArgumentLines(const QStringList& arguments)
{
    QStringList lines;
    for (const QString& a : arguments)
        lines << MacroLines(a);
    return lines;
}

QString ProgramBusyText()
{
    return QStringLiteral("Quorlex está ocupado: cierre el diálogo abierto e inténtelo de nuevo.");
}

// ---- executor ---------------------------------------------------------------

namespace {

// Shared by macros and by requests to open files. Gives Busy before anything has run, Failed at
// the first step that fails, and Ran otherwise, even when some commands did nothing and were only
// noted.
TMacroResult ExecuteLines(const std::vector<TMacroLine>& lines, IMacroWindows& windows, QStringList* told)
{
    QStringList ignored;
    // Messages always have a list to go to, so no later line needs to test told for null.
    QStringList& out = told ? *told : ignored;
    // An open wizard is cancelled and the run goes on; Busy is asked only when no wizard is open.
    if (windows.WizardOpen())
        windows.CancelWizard();
    else if (windows.Busy()) {
        out << ProgramBusyText();
        return TMacroResult::Busy;
    }
    // A file handed over to be opened is no command of a macro.
    const auto stoppedAt = [&](const TMacroCommand& c, size_t line, const QString& why) {
        // The parser sets text on every command, while ExecuteRequest leaves it empty. An empty
        // text therefore marks a file handed over, for which naming a macro and a line would make
        // no sense.
        if (c.text.isEmpty())
            out << why;
        else
            out << QStringLiteral("La macro se detuvo en «%1» (línea %2): %3")
                       .arg(Shortened(c.text))
                       .arg(line + 1)
                       .arg(why);
    };
    // This and current live outside the try so that the handlers can name the step that raised.
    // current is null once a line's commands are done, so an exception raised then is not blamed
    // on the last command.
    size_t lineIndex = 0;
    const TMacroCommand* current = nullptr;
    try {
        for (; lineIndex < lines.size(); ++lineIndex) {
            const TMacroLine& parsed = lines[lineIndex];
            for (const TMacroCommand& c : parsed.commands) {
                current = &c;
                if (c.kind == TMacroCommand::Open) {
                    if (!windows.OpenFile(c.first, c.second)) {
                        stoppedAt(c, lineIndex, QStringLiteral("No se pudo abrir ") + c.first);
                        return TMacroResult::Failed;
                    }
                    continue;
                }
                if (c.kind == TMacroCommand::Quit) {
                    // What did nothing on this line is told before the end.
                    out << parsed.notes;
                    windows.Quit();
                    return TMacroResult::Ran;
                }
                // The other commands act on the active puzzle.
                if (!windows.HasPuzzle()) {
                    out << NothingDone(c.text, QStringLiteral("necesita un crucigrama abierto y no hay ninguno"));
                    continue;
                }
                switch (c.kind) {
                case TMacroCommand::Close: windows.ClosePuzzle(); break;
                case TMacroCommand::Print:
                    // A print that did not happen (cancelled, with or without
                    // a screen to show the dialog on, or failed) is one
                    // outcome: the macro stops there.
                    if (!windows.PrintPuzzle()) {
                        stoppedAt(c, lineIndex, QStringLiteral("no se imprimió."));
                        return TMacroResult::Failed;
                    }
                    break;
                case TMacroCommand::ExportDialog: windows.ExportDialog(); break;
                case TMacroCommand::ExportSetting: windows.ExportSetting(c.first, c.second); break;
                case TMacroCommand::ExportGroup: windows.ExportGroup(c.first, c.second); break;
                case TMacroCommand::ExportCopy: windows.CopyItem(c.number); break;
                default: break;
                }
            }
            current = nullptr;
            out << parsed.notes;
            // Checked only after the line's commands have run, so what stands before the broken
            // command takes effect. Later lines are not reached.
            if (parsed.aborted) {
                if (!parsed.error.isEmpty())
                    MsgBox(parsed.error, QStringLiteral("Error"), MB_OK | MB_ICONERROR);
                out << QStringLiteral("La macro se detuvo en la línea %1: %2.")
                           .arg(lineIndex + 1)
                           .arg(parsed.error.isEmpty() ? parsed.cut : parsed.error);
                return TMacroResult::Failed;
            }
        }
    } catch (const EAbort&) {
        // A cancelled step shows no message box, unlike other exceptions, but the caller still
        // gets Failed.
        if (current)
            stoppedAt(*current, lineIndex, QStringLiteral("se canceló."));
        return TMacroResult::Failed;
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        if (current)
            stoppedAt(*current, lineIndex, ExceptionText(e));
        return TMacroResult::Failed;
    }
    return TMacroResult::Ran;
}

} // namespace

TMacroResult ExecuteMacro(const QStringList& lines, IMacroWindows& windows, QStringList* told)
{
    std::vector<TMacroLine> parsed;
    parsed.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        parsed.push_back(ParseMacroLine(line));
    return ExecuteLines(parsed, windows, told);
}

TMacroResult ExecuteRequest(const TCommandRequest& request, IMacroWindows& windows, QStringList* told)
{
    // Files take precedence: when a request holds both, its macro lines are ignored. EncodeRequest
    // makes the same choice, so a request means the same before and after its trip.
    if (request.openFiles.isEmpty())
        return ExecuteMacro(request.macroLines, windows, told);
    // The names are never parsed: each is one OPEN of exactly that file.
    TMacroLine opens;
    for (const QString& name : request.openFiles) {
        TMacroCommand c;
        c.kind = TMacroCommand::Open;
        c.first = name;
        opens.commands.push_back(c);
    }
    return ExecuteLines({opens}, windows, told);
}

// ---- transport --------------------------------------------------------------

namespace {

// A folder of this user's alone: made when missing, refused when someone
// else owns it, it is a link or others may enter it.
bool PrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing folder is no failure here; whether it can be used is settled by the checks on
    // the opened folder.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // The folder itself, never what a link there points to: its owner and
    // mode are checked and mended on the open folder, so nothing can be
    // put in its place between the check and the change.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    // The order matters: the owner is confirmed before fchmod is tried. This user's folder with
    // mode 0755 has 0055 in the tested bits and is narrowed to 0700; it is refused only if that
    // change fails.
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && ((st.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours;
}

// The first byte of a request: a macro's text follows, or file names, each
// ended by a zero byte (which no file name holds).
constexpr char kRequestMacro = 'M';
constexpr char kRequestFiles = 'F';

// The result byte a server answers with.
constexpr char kAnswerRan = '0';
constexpr char kAnswerFailed = '1';
// The sender knows this byte and the one for Ran; every other value reads as Failed.
constexpr char kAnswerBusy = 'B';
// At most this much of what the program told follows the answer.
constexpr int kMaxToldBytes = 64 * 1024;

// The user id comes from the kernel's record of the connection, not from anything the sender
// writes. A failed query counts as a stranger.
bool PeerIsThisUser(QLocalSocket* socket)
{
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

} // namespace

// Only computes the path and creates nothing. The user id in the fallback name keeps users of a
// shared temporary folder apart: with /tmp and user 1000 it is /tmp/quorlex-1000.
QString CommandFolderPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/quorlex");
    return QDir::tempPath() + QStringLiteral("/quorlex-%1").arg(::getuid());
}

QString CommandFolder()
{
    const QString folder = CommandFolderPath();
    return PrivateFolder(folder) ? folder : QString();
}

QString CannotListenText()
{
    // Names the folder through CommandFolderPath, since CommandFolder gives an empty text in just
    // the case this message is for.
    return QStringLiteral("Quorlex no puede recibir los archivos ni las macros de otros inicios: la carpeta %1 no es "
                          "una carpeta de este usuario solo. Cada inicio abrirá otro programa.")
        .arg(CommandFolderPath());
}

QString CommandServerName()
{
    const QString folder = CommandFolder();
    if (folder.isEmpty())
        return QString();
    // The absolute path makes the name independent of the directory the program was started in.
    // Sixteen hex digits of the digest stand for it, which keeps the socket's path short; Unix
    // limits such paths to about a hundred bytes.
    const QByteArray hive = QFile::encodeName(QFileInfo(HivePath(HKEY_CURRENT_USER)).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(hive, QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/qlx-") + QString::fromLatin1(digest);
}

// Files a.qlx and b.qlx become F, a.qlx, a zero, b.qlx and a zero: 13 bytes. The length in front
// is added by SendRequest.
QByteArray EncodeRequest(const TCommandRequest& request)
{
    if (request.openFiles.isEmpty())
        return kRequestMacro + request.macroLines.join(QLatin1Char('\n')).toUtf8();
    QByteArray bytes(1, kRequestFiles);
    for (const QString& name : request.openFiles) {
        // The name's own bytes: one that is not UTF-8 arrives as it is.
        bytes += FileNameToBytes(name);
        bytes += '\0';
    }
    return bytes;
}

std::optional<TCommandRequest> DecodeRequest(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    TCommandRequest request;
    const QByteArray body = bytes.mid(1);
    if (bytes[0] == kRequestMacro) {
        request.macroLines = MacroLines(QString::fromUtf8(body));
        return request;
    }
    if (bytes[0] != kRequestFiles || !body.endsWith('\0'))
        return std::nullopt;
    // The last zero is removed before splitting, as it would otherwise yield an empty name at the
    // end and the request would be refused.
    for (const QByteArray& name : body.left(body.size() - 1).split('\0')) {
        if (name.isEmpty())
            return std::nullopt;
        request.openFiles << FileNameFromBytes(name);
    }
    return request;
}

TSendResult SendMacro(const QString& serverName, const QString& macro, int timeoutMs)
{
    TCommandRequest request;
    request.macroLines = MacroLines(macro);
    return SendRequest(serverName, request, timeoutMs);
}

TSendResult SendOpenFiles(const QString& serverName, const QStringList& fileNames, int timeoutMs)
{
    TCommandRequest request;
    request.openFiles = fileNames;
    return SendRequest(serverName, request, timeoutMs);
}

// Leaves options.told unset, so the messages of the run are dropped and the caller learns only the
// result.
TSendResult SendRequest(const QString& serverName, const TCommandRequest& request, int timeoutMs)
{
    TSendOptions options;
    options.timeoutMs = timeoutMs;
    return SendRequest(serverName, request, options);
}

TSendResult SendRequest(const QString& serverName, const TCommandRequest& request, const TSendOptions& options)
{
    QStringList ignored;
    QStringList& told = options.told ? *options.told : ignored;
    if (serverName.isEmpty())
        return TSendResult::NoServer;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(1000))
        return TSendResult::NoServer;
    // Called before the size check, so it may be followed by a request that is never sent.
    if (options.connected)
        options.connected();
    const QByteArray bytes = EncodeRequest(request);
    // The server drops a request over this limit without an answer, so the check here is what lets
    // the user learn the reason.
    if (bytes.size() > kMaxMacroBytes) {
        told << QStringLiteral("La macro ocupa %1 KB y el programa abierto acepta hasta %2 KB: no se envió.")
                    .arg((bytes.size() + 1023) / 1024)
                    .arg(kMaxMacroBytes / 1024);
        return TSendResult::Failed;
    }
    QByteArray message(4, '\0');
    // The length covers the kind byte and the body but not these four bytes. A request of 13 bytes
    // travels as 17.
    qToBigEndian<quint32>(quint32(bytes.size()), message.data());
    message += bytes;
    socket.write(message);
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0) {
        // The limit applies to each wait, not to the whole transfer.
        if (!socket.waitForBytesWritten(kMacroTimeoutMs)) {
            told << QStringLiteral("No se pudo entregar la macro al programa abierto.");
            return TSendResult::Failed;
        }
    }
    // The macro may open dialogs: its answer comes when it has run, and
    // after the answer what the program told of the run, up to the end.
    clock.restart();
    const auto timeLeft = [&] {
        // Without a limit the wait is cut into slices of a second, and the loop goes round until
        // an answer or a disconnect. Otherwise the value is kept from going below zero, because Qt
        // takes a negative wait as one without end.
        return options.timeoutMs < 0 ? 1000 : int(std::max<qint64>(0, options.timeoutMs - clock.elapsed()));
    };
    const auto outOfTime = [&] {
        return options.timeoutMs >= 0 && clock.elapsed() >= options.timeoutMs;
    };
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeLeft())) {
            if (socket.state() != QLocalSocket::ConnectedState) {
                told << QStringLiteral("El programa abierto terminó sin acabar la macro.");
                return TSendResult::Failed;
            }
            if (outOfTime()) {
                // At least one second is named, so a limit of 500 ms does not read as 0 seconds.
                const int seconds = std::max(1, options.timeoutMs / 1000);
                told << QStringLiteral("El programa abierto no acabó la macro en %1; puede que siga con ella.")
                            .arg(seconds == 1 ? QStringLiteral("1 segundo")
                                              : QStringLiteral("%1 segundos").arg(seconds));
                return TSendResult::Failed;
            }
        }
    }
    char answer = 0;
    socket.getChar(&answer);
    QByteArray text = socket.readAll();
    QElapsedTimer tail;
    tail.start();
    // The server's disconnect marks the end of the text. The size and the time limit keep a peer
    // that never disconnects from holding the sender here.
    while (socket.state() == QLocalSocket::ConnectedState && text.size() <= kMaxToldBytes
           && tail.elapsed() < kMacroTimeoutMs) {
        socket.waitForReadyRead(100);
        text += socket.readAll();
    }
    told << MacroLines(QString::fromUtf8(text.left(kMaxToldBytes)));
    return answer == kAnswerRan ? TSendResult::Ran : answer == kAnswerBusy ? TSendResult::Busy : TSendResult::Failed;
}

TCommandServer::TCommandServer(TRun run, QObject* parent)
    : QObject(parent)
    , m_run(std::move(run))
{
}

TCommandServer::TCommandServer(std::function<TMacroResult(const TCommandRequest&)> run, QObject* parent)
    : QObject(parent)
    , m_run([run = std::move(run)](const TCommandRequest& r, QStringList&) {
        // Adapts a function that tells nothing to the fuller signature. An empty one yields Failed
        // instead of a call that would throw.
        return run ? run(r) : TMacroResult::Failed;
    })
{
}

TCommandServer::~TCommandServer()
{
    Close();
}

bool TCommandServer::Listen(const QString& name)
{
    // An earlier server of this object must go first: listening again under the same name, the
    // probe below would otherwise reach this very object and the call would give up.
    Close();
    if (name.isEmpty())
        return false;
    {
        // A program that answers keeps its name; a socket nobody answers on
        // was left by one that ended, and goes.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
        QLocalServer::removeServer(name);
    }
    m_server = new QLocalServer(this);
    // Has to be set before listen, since it governs the access rights the socket is created with.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TCommandServer::NewConnection);
    if (m_server->listen(name))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void TCommandServer::Close()
{
    if (m_server) {
        m_server->close();
        // Accepted sockets are children of the server and are deleted with it, so closing during a
        // run also takes away the socket waiting for the answer.
        delete m_server;
        m_server = nullptr;
    }
}

QString TCommandServer::FullServerName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void TCommandServer::NewConnection()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // Connected before the check of the peer, so that a socket refused there is freed as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        // A sender that does not finish its macro in time is dropped unrun.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(kMacroTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    }
}

// Runs on each arrival of data and returns without consuming any until the whole request is there.
// It then takes the request once and schedules its run.
void TCommandServer::Read(QLocalSocket* socket)
{
    // One request per connection: anything sent after it is ignored.
    if (socket->property("macroTaken").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    // Peeked, not read: if the body is still incomplete, the next call needs to find the length at
    // the front again.
    const QByteArray head = socket->peek(4);
    const quint32 size = qFromBigEndian<quint32>(head.constData());
    // Tested before the sum below, which is computed in 32 bits and could wrap round for a huge
    // length.
    if (size > quint32(kMaxMacroBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + size))
        return;
    socket->read(4);
    const QByteArray bytes = socket->read(size);
    socket->setProperty("macroTaken", true);
    // The timer limits only the delivery. Left running, it would abort the connection of a macro
    // that keeps a dialog open for more than five seconds.
    if (auto* timer = socket->findChild<QTimer*>())
        timer->stop();
    const std::optional<TCommandRequest> request = DecodeRequest(bytes);
    QPointer<QLocalSocket> guard(socket);
    // Run from the event loop, not inside the socket's signal.
    QTimer::singleShot(0, this, [this, guard, request] {
        QStringList told;
        // Stays Failed when the request could not be decoded or there is no function to run it.
        TMacroResult result = TMacroResult::Failed;
        if (!request)
            told << QStringLiteral("El programa abierto no entendió la petición.");
        else if (m_run)
            result = m_run(*request, told);
        // The sender may have gone while the macro ran, and its socket with it. What the macro did
        // stands; only the answer is dropped.
        if (!guard)
            return;
        const char answer = result == TMacroResult::Ran ? kAnswerRan
            : result == TMacroResult::Busy              ? kAnswerBusy
                                                        : kAnswerFailed;
        guard->write(&answer, 1);
        guard->write(told.join(QLatin1Char('\n')).toUtf8().left(kMaxToldBytes));
        guard->flush();
        // Pending bytes are still written before the connection closes, and the close is what
        // tells the sender that the text is complete.
        guard->disconnectFromServer();
    });
}

} // namespace qlx
