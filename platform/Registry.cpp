/*
 * Keeps a registry in text files of the registry export format, one per root, and offers typed
 * access to it. Reads pass through ReadHive, which refreshes a cached tree from the file under
 * g_mutex and hands it to a callback. Writes pass through ModifyHive, which also takes a lock
 * file, re-reads, applies the change and replaces the whole file. ParseText yields sections that
 * ApplySection replays onto a RegKey tree; AppendKey writes the tree back as text. A TRegistry
 * remembers a path, not a node, so key and value calls look it up afresh and see what other
 * processes wrote.
 */
#include "platform/Registry.h"
#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qlx {

// The text is kept as UTF-8 in the base class and Message() decodes it as UTF-8, so accented
// letters survive the round trip.
ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString ERegistryException::Message() const
{
    return QString::fromUtf8(what());
}

namespace {

// Value types as the export format numbers them (hex(N)).
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
// These numbers are stored in the files, as in hex(7), so changing one changes the meaning of data
// already written.
constexpr uint32_t REG_MULTI_SZ = 7;

constexpr uint32_t KEY_SET_VALUE = 0x0002;
// The two bits are tested one by one. The first is needed to write or delete values, delete keys
// and import; the second to create keys with CreateKey. OpenKey creates a key with either.
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;

// Both the first line written and the line ParseText demands, compared exactly after trimming.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

QString SysError(int err)
{
    return SystemErrorText(err);
}

// Names compare without regard to case, as the system registry does; the
// spelling first stored is kept.
QString Fold(const QString& s)
{
    // Both sides of a name comparison must be folded. The result is a lookup key; the files are
    // written with the stored spelling.
    return s.toCaseFolded();
}

QString RootName(HKEY root)
{
    // A root other than HKEY_LOCAL_MACHINE is named as the current user's.
    return root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

QStringList SplitPath(const QString& path)
{
    // Leading, trailing and doubled backslashes vanish: "\Software\\App\" gives Software and App.
    // An empty list stands for the root itself.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString FullName(HKEY root, const QStringList& path)
{
    QString s = RootName(root);
    for (const QString& p : path)
        s += QLatin1Char('\\') + p;
    return s;
}

// The format holds one record per line, so a name with a line break would be read back as
// something else. PlainString uses the same test to decide whether a string can be written in
// quotes.
bool HasLineBreakOrNul(const QString& s)
{
    for (QChar c : s)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0)
            return true;
    return false;
}

// Must run before names from a caller enter the tree. The message shows a line feed as a space,
// which keeps it on one line.
void CheckKeyNames(const QStringList& path)
{
    for (const QString& p : path)
        if (HasLineBreakOrNul(p))
            throw ERegistryException(
                QStringLiteral("El nombre de clave \"%1\" contiene un salto de línea o un carácter nulo.")
                    .arg(QString(p).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

// An empty name passes: it is the key's default value, written as "@".
void CheckValueName(const QString& name)
{
    if (HasLineBreakOrNul(name))
        throw ERegistryException(
            QStringLiteral("El nombre de valor \"%1\" contiene un salto de línea o un carácter nulo.")
                .arg(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

// ---------------------------------------------------------------------------
// Data encodings (as the system stores them: UTF-16LE with terminators,
// little-endian integers).

QByteArray Utf16Z(const QString& s)
{
    // "A" becomes the four bytes 41 00 00 00. A character outside the basic plane takes two QChars
    // and so four bytes.
    QByteArray out;
    out.reserve((s.size() + 1) * 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append('\0');
    out.append('\0');
    return out;
}

QString FromUtf16(const QByteArray& data)
{
    QString s;
    s.reserve(data.size() / 2);
    // A trailing odd byte is ignored.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        // The uchar casts prevent sign extension: a byte such as E9 in a signed char would
        // otherwise fill the high bits with ones.
        const char16_t c = char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8));
        s.append(QChar(c));
    }
    return s;
}

// The text of a string value: up to its first terminator.
QString StringOf(const QByteArray& data)
{
    // Data without a terminator is returned whole; whatever follows the first terminator is
    // dropped.
    QString s = FromUtf16(data);
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

QByteArray MultiZ(const QStringList& list)
{
    QByteArray out;
    for (const QString& s : list)
        if (!s.isEmpty()) // an empty entry would end the list
            out += Utf16Z(s);
    // The extra terminator closes the list: "a", "b" become a 0 b 0 0 in 16-bit units. An empty
    // list is this terminator alone.
    out.append('\0');
    out.append('\0');
    return out;
}

QStringList MultiOf(const QByteArray& data)
{
    QStringList list;
    const QString all = FromUtf16(data);
    // a 0 b 0 0 splits into "a", "b" and two empty parts; the first empty part ends the list. A
    // list whose closing terminators are missing still yields its entries.
    for (const QString& part : all.split(QChar(0))) {
        if (part.isEmpty())
            break;
        list << part;
    }
    return list;
}

QByteArray DwordBytes(uint32_t v)
{
    // The lowest byte comes first whatever the machine's own order: 0x12345678 becomes 78 56 34
    // 12.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Reads four bytes without checking, so callers must test the size first, as AppendValue and
// ReadInteger do.
uint32_t DwordOf(const QByteArray& b)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uchar(b[i])) << (8 * i);
    return v;
}

// ---------------------------------------------------------------------------
// The tree of a hive.

struct RegValue {
    // Empty for the key's default value.
    QString Name;
    uint32_t Type = REG_SZ;
    QByteArray Data;
};

// A key owns its subkeys, so erasing one from the map frees the whole branch below it. valueIndex
// must hold exactly one entry per element of values, with its current position; change the two
// together.
struct RegKey {
    QString name;
    // Order of first writing; saving keeps it, and GetValueNames reports it.
    std::vector<RegValue> values; // stored order
    QHash<QString, qsizetype> valueIndex; // folded name -> index into values
    // Sorted by folded name, which makes the order of sections in a saved file repeatable.
    std::map<QString, std::unique_ptr<RegKey>> subkeys; // folded name -> key (sorted)

    // The pointer goes into the vector, so adding or removing a value makes it invalid.
    const RegValue* FindValue(const QString& n) const
    {
        const auto it = valueIndex.constFind(Fold(n));
        return it == valueIndex.cend() ? nullptr : &values[size_t(*it)];
    }

    // False when the value already held exactly this.
    bool SetValue(const QString& n, uint32_t type, const QByteArray& data)
    {
        // The false result matters to ModifyHive, which then leaves the file alone. An existing
        // value takes the new type and data but keeps its position and the spelling of its name.
        const QString f = Fold(n);
        const auto it = valueIndex.constFind(f);
        if (it != valueIndex.cend()) {
            RegValue& v = values[size_t(*it)];
            if (v.Type == type && v.Data == data)
                return false;
            v.Type = type;
            v.Data = data;
            return true;
        }
        // The size before push_back is the position the new value is about to get.
        valueIndex.insert(f, qsizetype(values.size()));
        values.push_back({n, type, data});
        return true;
    }

    bool RemoveValue(const QString& n)
    {
        const auto it = valueIndex.find(Fold(n));
        if (it == valueIndex.end())
            return false;
        const qsizetype idx = *it;
        valueIndex.erase(it);
        values.erase(values.begin() + idx);
        // Later values moved down by one, so their indexes must follow: after removing index 1
        // from 0, 1, 2, the old 2 becomes 1.
        for (auto& i : valueIndex)
            if (i > idx)
                --i;
        return true;
    }

    RegKey* Child(const QString& n) const
    {
        const auto it = subkeys.find(Fold(n));
        return it == subkeys.end() ? nullptr : it->second.get();
    }

    // Finds the child or adds it with the given spelling. created is set to true on adding and is
    // otherwise left as it was, so one flag can be passed along a whole path to learn whether any
    // step was new.
    RegKey* MakeChild(const QString& n, bool* created = nullptr)
    {
        auto& slot = subkeys[Fold(n)];
        if (!slot) {
            slot = std::make_unique<RegKey>();
            slot->name = n;
            if (created)
                *created = true;
        }
        return slot.get();
    }

    void Clear()
    {
        values.clear();
        valueIndex.clear();
        subkeys.clear();
    }
};

// An empty path finds the root. stored receives the names as spelled in the tree; when the search
// fails it holds just the part that was found, so it is usable only with a non-null result.
const RegKey* FindKey(const RegKey& root, const QStringList& path, QStringList* stored = nullptr)
{
    const RegKey* k = &root;
    if (stored)
        stored->clear();
    for (const QString& p : path) {
        k = k->Child(p);
        if (!k)
            return nullptr;
        if (stored)
            *stored << k->name;
    }
    return k;
}

RegKey* FindKey(RegKey& root, const QStringList& path)
{
    // Casting const away is valid here because the caller's root is not const.
    return const_cast<RegKey*>(FindKey(static_cast<const RegKey&>(root), path));
}

// ---------------------------------------------------------------------------
// The text format.

using ValueOp = TRegExportValue;
using Section = TRegExportSection;

struct ParsedFile {
    // Stays false for text with nothing but blank lines and comments. That is no parse error: a
    // hive file of this kind loads as empty, while the import and export-reading functions refuse
    // it.
    bool hasHeader = false;
    std::vector<Section> sections;
};

// Being noreturn, it lets the checks in ParseText go on without an else branch or a return.
[[noreturn]] void ParseError(const QString& source, int line, const QString& what)
{
    throw ERegistryException(
        QStringLiteral("%1, línea %2: %3").arg(QDir::toNativeSeparators(source)).arg(line).arg(what));
}

// UTF-16 (either byte order, found by its byte-order mark, or little-endian
// without one when the second byte is zero) or UTF-8.
QString DecodeText(const QByteArray& bytes, const QString& source)
{
    // Stateless makes the decoder report a character cut off at the end of the data as an error
    // instead of waiting for more bytes. skip steps over the byte-order mark already recognized.
    auto decode = [&](QStringConverter::Encoding enc, qsizetype skip) {
        QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
        QString s = dec(QByteArrayView(bytes.constData() + skip, bytes.size() - skip));
        if (dec.hasError())
            throw ERegistryException(
                QStringLiteral("%1 no es un archivo de texto válido.").arg(QDir::toNativeSeparators(source)));
        // A mark left in the text would keep the first line from equalling the header.
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, 2);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, 3);
    // A file that starts with the header as unmarked UTF-16LE begins with 'W' and a zero byte.
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0')
        return decode(QStringConverter::Utf16LE, 0);
    return decode(QStringConverter::Utf8, 0);
}

// A quoted text starting at s[pos] == '"' with \\ and \" escaped; pos ends
// after the closing quote. False when the quote is not closed.
bool ParseQuoted(const QString& s, qsizetype& pos, QString& out)
{
    // The text "a\\b\"c" yields a\b"c, and pos then stands behind the last quote, so that callers
    // can check what follows.
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const QChar c = s[pos];
        if (c == QLatin1Char('\\') && pos + 1 < s.size()) {
            const QChar n = s[pos + 1];
            if (n == QLatin1Char('\\') || n == QLatin1Char('"')) {
                out += n;
                pos += 2;
                continue;
            }
            // A backslash before another character stands for itself, so an unescaped "C:\temp" is
            // read as C:\temp.
            out += c;
            ++pos;
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        out += c;
        ++pos;
    }
    return false;
}

QString Quote(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Returns -1 for a character that is no hexadecimal digit.
int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool ParseHexNumber(QStringView s, uint32_t& out, int maxDigits)
{
    // The limit keeps the number within out: callers pass at most 8 digits, which is 32 bits. An
    // empty text is refused too.
    if (s.isEmpty() || s.size() > maxDigits)
        return false;
    out = 0;
    for (QChar c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 16 + 15 = 31.
        // After a failure out may hold part of a number.
        out = (out << 4) | uint32_t(d);
    }
    return true;
}

// Works line by line: first the header, then sections, each collecting the values below it. The
// result is a list of operations in file order, not a tree, so a caller can check the whole file
// before applying any of it. The first malformed line raises an error.
ParsedFile ParseText(const QString& text, const QString& source)
{
    ParsedFile file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Taken before a continued value advances i, so errors in such a value name the line where
        // it begins.
        const int lineNo = int(i + 1);
        // Trimming also removes the carriage return left by Windows line ends.
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (!file.hasHeader) {
            if (t != kHeader)
                ParseError(source, lineNo,
                           QStringLiteral("no es un archivo de configuración (debe empezar con \"%1\").").arg(kHeader));
            file.hasHeader = true;
            continue;
        }
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')))
                ParseError(source, lineNo, QStringLiteral("a la línea de clave le falta el \"]\" de cierre."));
            Section sec;
            sec.Line = lineNo;
            QString inner = t.mid(1, t.size() - 2);
            // "[-HKEY_CURRENT_USER\Software\App]" asks for the key to be deleted. The minus must
            // go before the split, or it would become part of the root name.
            if (inner.startsWith(QLatin1Char('-'))) {
                sec.Remove = true;
                inner.remove(0, 1);
            }
            QStringList parts = SplitPath(inner);
            if (parts.isEmpty())
                ParseError(source, lineNo, QStringLiteral("la línea de clave no nombra ninguna clave."));
            // [HKEY_CURRENT_USER\Software\App] gives the root name HKEY_CURRENT_USER and the path
            // Software, App. Whether the root is the right one is left to the caller.
            sec.RootName = parts.takeFirst();
            sec.Path = parts;
            file.sections.push_back(std::move(sec));
            continue;
        }
        if (file.sections.empty())
            ParseError(source, lineNo, QStringLiteral("hay un valor antes de la primera clave."));

        ValueOp v;
        v.Line = lineNo;
        qsizetype pos = 0;
        if (t.startsWith(QLatin1Char('@'))) {
            // The name stays empty, which means the default value.
            pos = 1;
        } else if (t.startsWith(QLatin1Char('"'))) {
            if (!ParseQuoted(t, pos, v.Name))
                ParseError(source, lineNo, QStringLiteral("al nombre del valor le faltan las comillas de cierre."));
        } else {
            ParseError(source, lineNo, QStringLiteral("la línea no es una clave ni un valor: %1").arg(t.left(60)));
        }
        while (pos < t.size() && t[pos].isSpace())
            ++pos;
        if (pos >= t.size() || t[pos] != QLatin1Char('='))
            ParseError(source, lineNo, QStringLiteral("falta \"=\" después del nombre del valor."));
        ++pos;
        while (pos < t.size() && t[pos].isSpace())
            ++pos;
        const QString data = t.mid(pos);

        // An unquoted minus deletes the value; the string "-" would come with quotes.
        if (data == QLatin1String("-")) {
            v.Remove = true;
        } else if (data.startsWith(QLatin1Char('"'))) {
            qsizetype p = 0;
            QString str;
            // ParseQuoted stops at the first unescaped quote, so the rest has to be checked: text
            // after the closing quote is an error.
            if (!ParseQuoted(data, p, str) || !QStringView(data).mid(p).trimmed().isEmpty())
                ParseError(source, lineNo,
                           QStringLiteral("el valor de texto no termina con comillas al final de la línea."));
            v.Type = REG_SZ;
            v.Data = Utf16Z(str);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            uint32_t n = 0;
            // 6 is the length of "dword:". For "dword:1f" the number is 31, stored as 1f 00 00 00.
            if (!ParseHexNumber(QStringView(data).mid(6).trimmed(), n, 8))
                ParseError(source, lineNo,
                           QStringLiteral("el número después de \"dword:\" no tiene de 1 a 8 dígitos hexadecimales."));
            v.Type = REG_DWORD;
            v.Data = DwordBytes(n);
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            // Position 3 lies just behind "hex". A plain "hex:" is binary, while "hex(7):" sets
            // type 7 from the digits between the parentheses; a type without a name here is kept
            // as its number.
            qsizetype p = 3;
            v.Type = REG_BINARY;
            if (p < data.size() && data[p] == QLatin1Char('(')) {
                const qsizetype close = data.indexOf(QLatin1Char(')'), p);
                if (close < 0 || !ParseHexNumber(QStringView(data).mid(p + 1, close - p - 1), v.Type, 8))
                    ParseError(source, lineNo, QStringLiteral("el tipo en \"hex(...)\" no es un número hexadecimal."));
                p = close + 1;
            }
            if (p >= data.size() || data[p] != QLatin1Char(':'))
                ParseError(source, lineNo, QStringLiteral("falta \":\" después de \"hex\"."));
            QString bytes = data.mid(p + 1).trimmed();
            // Long values continue on the next lines after a trailing "\".
            while (bytes.endsWith(QLatin1Char('\\'))) {
                bytes.chop(1);
                // This advances the index of the outer loop, so continuation lines are consumed
                // here and not parsed again as lines of their own.
                if (++i >= lines.size())
                    ParseError(source, lineNo, QStringLiteral("el archivo termina dentro de un valor continuado."));
                bytes += lines[i].trimmed();
            }
            // Each byte takes about three characters, two digits and a comma.
            v.Data.reserve(bytes.size() / 3 + 1);
            for (QStringView piece : QStringView(bytes).split(QLatin1Char(','))) {
                piece = piece.trimmed();
                // Empty pieces come from "hex:" without data, which gives a value of zero bytes,
                // and from a trailing comma.
                if (piece.isEmpty())
                    continue;
                uint32_t b = 0;
                if (!ParseHexNumber(piece, b, 2))
                    ParseError(source, lineNo, QStringLiteral("\"%1\" no es un byte hexadecimal.").arg(piece.left(20)));
                v.Data.append(char(b));
            }
        } else {
            ParseError(source, lineNo,
                       QStringLiteral("los datos del valor son de un tipo desconocido: %1").arg(data.left(40)));
        }
        file.sections.back().Values.push_back(std::move(v));
    }
    return file;
}

// Sections take effect in the order they are applied, so a deletion followed by a section for the
// same key leaves a key with just the new content.
void ApplySection(RegKey& root, const Section& sec)
{
    if (sec.Remove) {
        // A deletion that names the root alone empties it; the root node itself stays.
        if (sec.Path.isEmpty()) {
            root.Clear();
            return;
        }
        // A missing parent means there is nothing to delete, which is no error.
        RegKey* parent = FindKey(root, sec.Path.mid(0, sec.Path.size() - 1));
        if (parent)
            parent->subkeys.erase(Fold(sec.Path.last()));
        return;
    }
    // Missing keys on the way are created, so a section without values still creates its key.
    RegKey* k = &root;
    for (const QString& p : sec.Path)
        k = k->MakeChild(p);
    for (const ValueOp& v : sec.Values) {
        if (v.Remove)
            k->RemoveValue(v.Name);
        else
            k->SetValue(v.Name, v.Type, v.Data);
    }
}

// A string that "..." shows exactly: terminated once, no inner terminator
// and no line break. Anything else is written as hex(1).
bool PlainString(const QByteArray& data, QString& out)
{
    // The shortest string accepted is the two zero bytes of an empty text. Data of odd length or
    // without a terminator fails, so its exact bytes are kept in hex form.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
        return false;
    out = FromUtf16(data.left(data.size() - 2));
    return !HasLineBreakOrNul(out);
}

// Uses the readable form where it restores exactly the same bytes, and the hex form for the rest.
// The output must remain something ParseText accepts, since it is how a hive is read back.
void AppendValue(QString& out, const RegValue& v)
{
    const QString name = v.Name.isEmpty() ? QStringLiteral("@") : Quote(v.Name);
    QString str;
    if (v.Type == REG_SZ && PlainString(v.Data, str)) {
        out += name + QLatin1Char('=') + Quote(str) + QLatin1Char('\n');
        return;
    }
    // A number of another size than four bytes is written as hex(4), which keeps its length.
    if (v.Type == REG_DWORD && v.Data.size() == 4) {
        // Padded to eight digits: 31 becomes dword:0000001f.
        out += name + QStringLiteral("=dword:%1\n").arg(DwordOf(v.Data), 8, 16, QLatin1Char('0'));
        return;
    }
    QString line
        = name + (v.Type == REG_BINARY ? QStringLiteral("=hex:") : QStringLiteral("=hex(%1):").arg(v.Type, 0, 16));
    static const char digits[] = "0123456789abcdef";
    const qsizetype n = v.Data.size();
    // column counts characters on the current output line. From 75 a middle byte with its comma
    // reaches 78, after which either the backslash makes 79 or the last byte makes 80. A
    // continuation line starts at 2 and holds 25 such bytes, ending at 77 before its backslash.
    qsizetype column = line.size();
    out += line;
    // A third of the room goes to each digit and comma; the second term allows for the four
    // characters of each line break.
    out.reserve(out.size() + n * 3 + n / 20 * 4 + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        // Lines stay within 80 columns, continued with a trailing "\".
        if (!last && column + 3 > 78) {
            out += QStringLiteral("\\\n  ");
            column = 2;
        }
        const uchar b = uchar(v.Data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
        column += 2;
        if (!last) {
            out += QLatin1Char(',');
            ++column;
        }
    }
    out += QLatin1Char('\n');
}

// The key's section (when forced or when it needs one), then the sections
// of every key below it in name order.
void AppendKey(QString& out, const QString& fullName, const RegKey& key, bool forceSection)
{
    // Keys below the starting one are forced, because an empty key without a section would be gone
    // after the next load. ModifyHive does not force the root, so a root without values gets no
    // section.
    if (forceSection || !key.values.empty()) {
        out += QLatin1Char('[') + fullName + QStringLiteral("]\n");
        for (const RegValue& v : key.values)
            AppendValue(out, v);
        out += QLatin1Char('\n');
    }
    for (const auto& [folded, child] : key.subkeys)
        AppendKey(out, fullName + QLatin1Char('\\') + child->name, *child, true);
}

QString HeaderText()
{
    return kHeader + QStringLiteral("\n\n");
}

// ---------------------------------------------------------------------------
// Hive files, shared by every registry object of the process. A hive is
// re-read whenever its file is another one than the one last read (each write
// replaces the file, so its inode changes).

struct FileId {
    // False describes a file that is absent, a state the cache can hold like any other.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    // Size and time also reveal a file edited in place, where the inode stays the same.
    long long mtimeNs = 0;

    bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st)
{
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    // Widened to 64 bits before multiplying, as seconds in nanoseconds do not fit in 32.
    id.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

// Owns a file descriptor and closes it once. Moving sets the source to -1, so two objects never
// close the same number; copying is forbidden for that reason.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Fd& operator=(Fd&& other) noexcept
    {
        // Without this test, moving an object onto itself would close its descriptor.
        if (this != &other) {
            Reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    // Lends the descriptor; ownership stays here.
    int get() const { return m_fd; }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct Hive {
    // True with id.exists false means the file is known to be missing and the empty root is its
    // correct content.
    bool loaded = false;
    FileId id;
    // The file last parsed stays open: while it is, its inode cannot be
    // given to a newer file, so the inode tells files apart reliably.
    Fd file;
    RegKey root;

    // Returns to the state before the first load, so the next Refresh reads the file again. Needed
    // whenever root may differ from the file.
    void Forget()
    {
        loaded = false;
        id = FileId();
        file.Reset();
        root.Clear();
    }
};

// Guards the map and the trees in it. It is not recursive, so a callback given to ReadHive or
// ModifyHive must not call a registry method that takes it again.
std::mutex g_mutex;
std::map<QString, Hive>& Hives()
{
    // Keyed by path, so a hive path changed through the environment gets its own cache. References
    // to map elements stay valid when others are added.
    static std::map<QString, Hive> hives;
    return hives;
}

// Adds to whatever root holds, so the caller passes an empty one. An error midway leaves it partly
// filled, and Refresh then discards it.
void LoadInto(RegKey& root, const QByteArray& bytes, const QString& path, HKEY hive)
{
    const ParsedFile file = ParseText(DecodeText(bytes, path), path);
    const QString rootName = Fold(RootName(hive));
    for (const Section& sec : file.sections) {
        if (Fold(sec.RootName) != rootName)
            ParseError(path, sec.Line,
                       QStringLiteral("la clave \"%1\" no pertenece a %2.").arg(sec.RootName, RootName(hive)));
        ApplySection(root, sec);
    }
}

// Brings the cached tree up to date with the file. Called with g_mutex held.
void Refresh(Hive& h, const QString& path, HKEY hive)
{
    // Identity and content are both taken from this one descriptor, so they belong together even
    // if the path is given a new file meanwhile.
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        // A missing file counts as an empty hive. Other failures raise, as treating them as empty
        // would let the next write replace existing settings.
        if (err != ENOENT)
            throw ERegistryException(
                QStringLiteral("No se puede leer el archivo de configuración %1: %2").arg(path, SysError(err)));
        // Skipped when the cache already stands for a missing file.
        if (!h.loaded || h.id.exists) {
            h.Forget();
            h.loaded = true;
        }
        return;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throw ERegistryException(
            QStringLiteral("No se puede leer el archivo de configuración %1: %2").arg(path, SysError(errno)));
    const FileId id = IdOf(st);
    // The usual case: the file is the one already parsed, and the new descriptor is closed on
    // return.
    if (h.loaded && h.id == id)
        return;
    QFile f;
    // DontCloseHandle leaves the descriptor open after f.close(), since it is handed to h.file
    // below.
    if (!f.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw ERegistryException(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                                     .arg(path, SpanishReason(f.errorString())));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ERegistryException(QStringLiteral("No se puede leer el archivo de configuración %1: %2")
                                     .arg(path, SpanishReason(f.errorString())));
    f.close();
    // The old tree must go first, or keys deleted from the file would live on in the cache.
    h.Forget();
    try {
        LoadInto(h.root, bytes, path, hive);
    } catch (...) {
        h.Forget();
        throw;
    }
    // The identity is set only after a successful parse, so a malformed file is tried and reported
    // again on the next call.
    h.id = id;
    h.file = std::move(fd);
    h.loaded = true;
}

mode_t ModeOf(HKEY hive)
{
    // The user's hive will hold secrets: only its owner may read it.
    return hive == HKEY_CURRENT_USER ? 0600 : 0644;
}

// f runs with the mutex held and must return copies: a pointer into the tree could dangle as soon
// as another call reloads it.
template <class F> auto ReadHive(HKEY hive, F&& f)
{
    const QString path = HivePath(hive);
    std::lock_guard<std::mutex> guard(g_mutex);
    Hive& h = Hives()[path];
    Refresh(h, path, hive);
    return f(static_cast<const RegKey&>(h.root));
}

// Applies change to the hive: under an exclusive lock on the side file
// "<hive>.lock" the hive is re-read, changed and written to a temporary file
// that then replaces it. change returns false when it changed nothing (the
// file is then left alone).
bool ModifyHive(HKEY hive, const std::function<bool(RegKey&)>& change)
{
    const QString path = HivePath(hive);
    const QString folder = QFileInfo(path).absolutePath();
    const mode_t mode = ModeOf(hive);
    // The mutex orders threads of this process, the lock file orders processes. Both are held
    // until the function ends.
    std::lock_guard<std::mutex> guard(g_mutex);
    Hive& h = Hives()[path];

    // Comes before the lock, whose side file lies in the same folder.
    if (!QDir().mkpath(folder))
        throw ERegistryException(
            QStringLiteral("No se puede crear la carpeta %1 del archivo de configuración.").arg(folder));
    // The lock is released when it goes out of scope, also when this
    // process dies; its side file stays for the next writer.
    TFileLock lock(path + QStringLiteral(".lock"), mode, false);
    try {
        lock.Lock();
    } catch (const SimpleMessageException& e) {
        throw ERegistryException(e.Message());
    }

    try {
        // Re-reading under the lock picks up what other processes wrote; otherwise saving the
        // whole tree would undo their changes.
        Refresh(h, path, hive);
        // change must return true whenever it altered the tree. After false the cache is kept as
        // matching the file.
        if (!change(h.root))
            return false;
        const QByteArray bytes = [&] {
            QString text = HeaderText();
            AppendKey(text, RootName(hive), h.root, false);
            return text.toUtf8();
        }();
        TCheckedSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw ERegistryException(QStringLiteral("No se puede escribir el archivo de configuración %1: %2")
                                         .arg(path, SpanishReason(out.errorString())));
        // Set on the temporary file before it takes the hive's name, so the hive never appears
        // with other permissions. Unlike the mode given on creation, fchmod is not reduced by the
        // umask.
        if (::fchmod(out.handle(), mode) != 0)
            throw ERegistryException(
                QStringLiteral("No se pueden fijar los permisos del archivo de configuración %1: %2")
                    .arg(path, WriteErrorText(errno)));
        out.write(bytes); // a failed write fails the commit
        if (!out.commit())
            throw ERegistryException(QStringLiteral("No se puede escribir el archivo de configuración %1: %2")
                                         .arg(path, SpanishReason(out.errorString())));
        // Nobody else writes while the lock is held: the tree is the file's.
        Fd written(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        struct stat st;
        // Recording the new file's identity spares parsing what was just written. If it cannot be
        // determined, forgetting the tree merely costs a reload.
        if (written.get() >= 0 && ::fstat(written.get(), &st) == 0) {
            h.id = IdOf(st);
            h.file = std::move(written);
        } else {
            h.Forget();
        }
    } catch (...) {
        // The cached tree may hold a change that never reached the file.
        h.Forget();
        // The lock and the mutex are released while the exception leaves the function.
        throw;
    }
    return true;
}

// The folder of the running program, from the kernel (needs no
// QCoreApplication).
QString ProgramFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // Falls back to the current directory when the link cannot be read.
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

// Days since 30 December 1899 with the time of day as fraction: the stored
// form of dates and times.
constexpr double kMsPerDay = 86400000.0;

double ToDays(const QDateTime& dt)
{
    // An invalid date is stored as 0, which reads back as midnight on 30 December 1899.
    if (!dt.isValid())
        return 0.0;
    const QDate base(1899, 12, 30);
    const double days = double(base.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // The sign belongs to the day, and the fraction counts forward within that day. 31 December
    // 1899 at 06:00 is 1.25, and 29 December 1899 at 06:00 is -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromDays(double v)
{
    const double whole = std::trunc(v);
    // For -1.25 the whole part is -1 and the fraction 0.25, giving 29 December 1899 and 21,600,000
    // ms, which is 06:00.
    const double frac = std::fabs(v - whole);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    // Rounding may reach a full 24 hours, which is no valid time; the last millisecond of the day
    // is used instead.
    if (ms >= qint64(kMsPerDay))
        ms = qint64(kMsPerDay) - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace

// The environment variables take precedence and are read on each call. The path is also the cache
// key and the base of the lock file's name, so processes sharing a hive must arrive at the same
// one.
QString HivePath(HKEY root)
{
    if (root == HKEY_CURRENT_USER) {
        const QString env = qEnvironmentVariable("QLX_USER_HIVE");
        if (!env.isEmpty())
            return env;
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/quorlex/user.reg");
    }
    const QString env = qEnvironmentVariable("QLX_MACHINE_HIVE");
    if (!env.isEmpty())
        return env;
    return ProgramFolder() + QStringLiteral("/machine.reg");
}

// ---------------------------------------------------------------------------

struct TRegistry::Impl {
    HKEY root = HKEY_CURRENT_USER;
    uint32_t access = KEY_ALL_ACCESS;
    // Distinguishes an opened root, where current is empty too, from no key at all.
    bool hasKey = false;
    // Set by OpenKeyReadOnly: until another key is opened, the object
    // refuses every write, as one opened with KEY_READ does.
    bool keyReadOnly = false;
    QStringList current; // stored spelling

    // With Software\App open, "Fonts" means Software\App\Fonts, "\Fonts" means Fonts below the
    // root, and an empty text means the open key itself. Without an open key all paths start at
    // the root.
    QStringList Resolve(const QString& key) const
    {
        const QStringList parts = SplitPath(key);
        if (key.startsWith(QLatin1Char('\\')) || !hasKey)
            return parts;
        return current + parts;
    }

    QString CurrentName() const { return FullName(root, current); }

    bool CanWrite() const { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

    void RequireWrite(const QString& what) const
    {
        // Writing needs both the access bit and a key that was not opened by OpenKeyReadOnly.
        if (!(access & KEY_SET_VALUE) || keyReadOnly)
            throw ERegistryException(
                QStringLiteral("La clave \"%1\" está abierta solo para lectura: no se puede cambiar %2.")
                    .arg(CurrentName(), what));
    }

    // f receives null both when the value is missing and when the open key no longer exists. The
    // pointer is valid only inside f, which runs under the mutex.
    template <class F> auto WithValue(const QString& name, F&& f) const
    {
        const QStringList path = current;
        return ReadHive(root, [&](const RegKey& r) {
            const RegKey* k = FindKey(r, path);
            return f(k ? k->FindValue(name) : nullptr);
        });
    }

    // A copy of the value; raises when it is missing.
    RegValue Get(const QString& name) const
    {
        // The optional copies the value while the mutex is still held.
        const auto v
            = WithValue(name, [](const RegValue* p) { return p ? std::optional<RegValue>(*p) : std::nullopt; });
        if (!v)
            throw ERegistryException(QStringLiteral("El valor \"%1\" no existe en \"%2\".").arg(name, CurrentName()));
        return *v;
    }

    [[noreturn]] void WrongType(const QString& name) const
    {
        throw ERegistryException(
            QStringLiteral("Tipo de dato no válido para \"%1\" en \"%2\".").arg(name, CurrentName()));
    }

    // The checks come first, so a refused write never touches the lock or the file. Writing the
    // same type and data again leaves the file alone, because SetValue then returns false.
    void Put(const QString& name, uint32_t type, const QByteArray& data)
    {
        RequireWrite(QStringLiteral("\"%1\"").arg(name));
        CheckValueName(name);
        const QStringList path = current;
        ModifyHive(root, [&](RegKey& r) {
            RegKey* k = FindKey(r, path);
            // Another process may have deleted the key since it was opened. Raising here avoids
            // bringing it back with a single value; the exception also makes ModifyHive drop its
            // cached tree.
            if (!k)
                throw ERegistryException(QStringLiteral("La clave \"%1\" ya no existe: no se puede escribir \"%2\".")
                                             .arg(FullName(root, path), name));
            return k->SetValue(name, type, data);
        });
    }
};

TRegistry::TRegistry(HKEY root, uint32_t access)
    : d(new Impl)
{
    d->root = root;
    d->access = access;
}

TRegistry::~TRegistry()
{
    delete d;
}

HKEY TRegistry::RootKey() const
{
    return d->root;
}

void TRegistry::SetRootKey(HKEY root)
{
    // The current path belongs to the old root, so it cannot be kept.
    CloseKey();
    d->root = root;
}

uint32_t TRegistry::Access() const
{
    return d->access;
}

void TRegistry::SetAccess(uint32_t access)
{
    // The open key stays open; the new mask counts from the next call.
    d->access = access;
}

// Makes the key current, by preference with its stored spelling. A false result leaves the
// previously open key as it was.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList path = d->Resolve(key);
    QStringList stored;
    const bool found = ReadHive(d->root, [&](const RegKey& r) { return FindKey(r, path, &stored) != nullptr; });
    if (!found) {
        // Creating is a write: a registry object opened for reading cannot.
        if (!canCreate || !d->CanWrite())
            return false;
        CheckKeyNames(path);
        ModifyHive(d->root, [&](RegKey& r) {
            // Another process may create the key between the search and this point. MakeChild then
            // finds it, created stays false and the file is not rewritten.
            bool created = false;
            RegKey* k = &r;
            // The failed search may have left the first names of the path in here.
            stored.clear();
            for (const QString& p : path) {
                k = k->MakeChild(p, &created);
                stored << k->name;
            }
            return created;
        });
    }
    d->current = stored;
    d->hasKey = true;
    d->keyReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Relative to the open key, as in OpenKey, but a missing key is never created.
    const QStringList path = d->Resolve(key);
    QStringList stored;
    const bool found = ReadHive(d->root, [&](const RegKey& r) { return FindKey(r, path, &stored) != nullptr; });
    if (!found)
        return false;
    d->current = stored;
    d->hasKey = true;
    d->keyReadOnly = true;
    return true;
}

// Later paths are resolved from the root again, and the write block set by OpenKeyReadOnly ends.
void TRegistry::CloseKey()
{
    d->hasKey = false;
    d->keyReadOnly = false;
    d->current.clear();
}

bool TRegistry::HasCurrentKey() const
{
    return d->hasKey;
}

QString TRegistry::CurrentPath() const
{
    return d->current.join(QLatin1Char('\\'));
}

bool TRegistry::KeyExists(const QString& key) const
{
    const QStringList path = d->Resolve(key);
    return ReadHive(d->root, [&](const RegKey& r) { return FindKey(r, path) != nullptr; });
}

// Creates missing parents too and returns true also when the key already existed. It does not open
// the key: current stays unchanged.
bool TRegistry::CreateKey(const QString& key)
{
    const QStringList path = d->Resolve(key);
    if (!(d->access & KEY_CREATE_SUB_KEY) || d->keyReadOnly)
        throw ERegistryException(
            QStringLiteral("No se puede crear la clave \"%1\": la configuración está abierta solo para lectura.")
                .arg(FullName(d->root, path)));
    CheckKeyNames(path);
    ModifyHive(d->root, [&](RegKey& r) {
        bool created = false;
        RegKey* k = &r;
        for (const QString& p : path)
            k = k->MakeChild(p, &created);
        return created;
    });
    return true;
}

// Removes the key with everything below it and returns false when it did not exist, in which case
// nothing is written.
bool TRegistry::DeleteKey(const QString& key)
{
    const QStringList path = d->Resolve(key);
    if (!(d->access & KEY_SET_VALUE) || d->keyReadOnly)
        throw ERegistryException(
            QStringLiteral("No se puede eliminar la clave \"%1\": la configuración está abierta solo para lectura.")
                .arg(FullName(d->root, path)));
    // The root has no parent to be erased from, and an empty path would also break path.last()
    // below.
    if (path.isEmpty())
        throw ERegistryException(QStringLiteral("La clave raíz %1 no se puede eliminar.").arg(RootName(d->root)));
    return ModifyHive(d->root, [&](RegKey& r) {
        RegKey* parent = FindKey(r, path.mid(0, path.size() - 1));
        return parent && parent->subkeys.erase(Fold(path.last())) > 0;
    });
}

// Names come in folded order with their stored spelling. The list is empty when the open key has
// been deleted meanwhile.
QStringList TRegistry::GetKeyNames() const
{
    const QStringList path = d->current;
    return ReadHive(d->root, [&](const RegKey& r) {
        QStringList names;
        if (const RegKey* k = FindKey(r, path))
            for (const auto& [folded, child] : k->subkeys)
                names << child->name;
        return names;
    });
}

// The default value, if set, appears as an empty name.
QStringList TRegistry::GetValueNames() const
{
    const QStringList path = d->current;
    return ReadHive(d->root, [&](const RegKey& r) {
        QStringList names;
        if (const RegKey* k = FindKey(r, path))
            for (const RegValue& v : k->values)
                names << v.Name;
        return names;
    });
}

bool TRegistry::ValueExists(const QString& name) const
{
    return d->WithValue(name, [](const RegValue* v) { return v != nullptr; });
}

bool TRegistry::DeleteValue(const QString& name)
{
    d->RequireWrite(QStringLiteral("\"%1\"").arg(name));
    const QStringList path = d->current;
    return ModifyHive(d->root, [&](RegKey& r) {
        RegKey* k = FindKey(r, path);
        return k && k->RemoveValue(name);
    });
}

// rdUnknown covers two cases: no such value, and a type number not listed here. ValueExists tells
// them apart.
TRegDataType TRegistry::GetDataType(const QString& name) const
{
    return d->WithValue(name, [](const RegValue* v) {
        if (!v)
            return TRegDataType::rdUnknown;
        switch (v->Type) {
        case REG_SZ: return TRegDataType::rdString;
        case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
        case REG_DWORD: return TRegDataType::rdInteger;
        case REG_BINARY: return TRegDataType::rdBinary;
        case REG_MULTI_SZ: return TRegDataType::rdMultiString;
        default: return TRegDataType::rdUnknown;
        }
    });
}

// Counts stored bytes, terminators included: the string "A" has size 4. A missing value gives -1,
// an empty one 0.
int TRegistry::GetDataSize(const QString& name) const
{
    return d->WithValue(name, [](const RegValue* v) { return v ? int(v->Data.size()) : -1; });
}

QString TRegistry::ReadString(const QString& name) const
{
    const auto v = d->WithValue(name, [](const RegValue* p) { return p ? std::optional<RegValue>(*p) : std::nullopt; });
    // A missing string reads as a null QString, whereas the readers built on Get raise an error.
    if (!v)
        return QString();
    if (v->Type != REG_SZ && v->Type != REG_EXPAND_SZ)
        d->WrongType(name);
    return StringOf(v->Data);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    d->Put(name, REG_SZ, Utf16Z(value));
}

QString TRegistry::ReadExpandString(const QString& name) const
{
    return ReadString(name);
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    d->Put(name, REG_EXPAND_SZ, Utf16Z(value));
}

int32_t TRegistry::ReadInteger(const QString& name) const
{
    const RegValue v = d->Get(name);
    if (v.Type != REG_DWORD || v.Data.size() != 4)
        d->WrongType(name);
    // The bits are kept through the unsigned form: -1 is stored as ff ff ff ff and reads back as
    // -1.
    return int32_t(DwordOf(v.Data));
}

void TRegistry::WriteInteger(const QString& name, int32_t value)
{
    d->Put(name, REG_DWORD, DwordBytes(uint32_t(value)));
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

double TRegistry::ReadFloat(const QString& name) const
{
    const RegValue v = d->Get(name);
    if (v.Type != REG_BINARY || v.Data.size() != int(sizeof(double)))
        d->WrongType(name);
    double out;
    // memcpy is used because the bytes in a QByteArray need not be aligned for a double. They are
    // in the machine's own order, the same as WriteFloat stores them.
    std::memcpy(&out, v.Data.constData(), sizeof out);
    return out;
}

void TRegistry::WriteFloat(const QString& name, double value)
{
    d->Put(name, REG_BINARY, QByteArray(reinterpret_cast<const char*>(&value), sizeof value));
}

QDateTime TRegistry::ReadDateTime(const QString& name) const
{
    return FromDays(ReadFloat(name));
}

void TRegistry::WriteDateTime(const QString& name, const QDateTime& value)
{
    WriteFloat(name, ToDays(value));
}

// Returns the full size of the data, not the number of bytes copied. With 10 stored bytes and a
// buffer of 4 it copies 4 and returns 10, so a call with size 0 can ask for the size needed.
int TRegistry::ReadBinaryData(const QString& name, void* buffer, int size) const
{
    const QByteArray data = ReadBinary(name);
    const int n = std::min<int>(int(data.size()), std::max(size, 0));
    if (n > 0)
        std::memcpy(buffer, data.constData(), size_t(n));
    return int(data.size());
}

QByteArray TRegistry::ReadBinary(const QString& name) const
{
    const RegValue v = d->Get(name);
    if (v.Type != REG_BINARY)
        d->WrongType(name);
    return v.Data;
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int size)
{
    // A null buffer is accepted only together with size 0, which writes an empty value.
    if (size < 0 || (size > 0 && !buffer))
        throw ERegistryException(QStringLiteral("Datos binarios no válidos para \"%1\".").arg(name));
    WriteBinary(name, QByteArray(static_cast<const char*>(buffer), size));
}

void TRegistry::WriteBinary(const QString& name, const QByteArray& data)
{
    d->Put(name, REG_BINARY, data);
}

QStringList TRegistry::ReadMultiString(const QString& name) const
{
    const auto v = d->WithValue(name, [](const RegValue* p) { return p ? std::optional<RegValue>(*p) : std::nullopt; });
    if (!v)
        return QStringList();
    if (v->Type != REG_MULTI_SZ)
        d->WrongType(name);
    return MultiOf(v->Data);
}

void TRegistry::WriteMultiString(const QString& name, const QStringList& value)
{
    d->Put(name, REG_MULTI_SZ, MultiZ(value));
}

void TRegistry::ExportKey(const QString& key, const QString& fileName) const
{
    const QStringList path = d->Resolve(key);
    // The text is built under the mutex, but the target file is written after its release, so a
    // slow disk does not hold up other registry calls.
    const QByteArray bytes = ReadHive(d->root, [&](const RegKey& r) {
        QStringList stored;
        const RegKey* k = FindKey(r, path, &stored);
        if (!k)
            throw ERegistryException(
                QStringLiteral("No se puede exportar \"%1\": la clave no existe.").arg(FullName(d->root, path)));
        QString text = HeaderText();
        AppendKey(text, FullName(d->root, stored), *k, true);
        return text.toUtf8();
    });
    TCheckedSaveFile out(fileName);
    // The conditions run in order and stop at the first failure, so a short write is never
    // committed.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ERegistryException(QStringLiteral("No se puede escribir %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), SpanishReason(out.errorString())));
}

void TRegistry::ImportKey(const QString& fileName, const QString& allowedRoot)
{
    // Tested before the file is opened, so a read-only registry reports that and not a problem
    // with the file.
    if (!(d->access & KEY_SET_VALUE) || d->keyReadOnly)
        throw ERegistryException(
            QStringLiteral("No se puede importar %1: la configuración está abierta solo para lectura.")
                .arg(QDir::toNativeSeparators(fileName)));
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw ERegistryException(QStringLiteral("No se puede abrir %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), SpanishReason(in.errorString())));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw ERegistryException(QStringLiteral("No se puede leer %1: %2")
                                     .arg(QDir::toNativeSeparators(fileName), SpanishReason(in.errorString())));
    const ParsedFile file = ParseText(DecodeText(bytes, fileName), fileName);
    if (!file.hasHeader)
        throw ERegistryException(
            QStringLiteral("%1 está vacío: no tiene claves de configuración.").arg(QDir::toNativeSeparators(fileName)));
    ImportSections(file.sections, allowedRoot, fileName);
}

void TRegistry::ImportSections(const std::vector<TRegExportSection>& sections, const QString& allowedRoot,
                               const QString& source)
{
    if (!(d->access & KEY_SET_VALUE) || d->keyReadOnly)
        throw ERegistryException(
            QStringLiteral("No se puede importar %1: la configuración está abierta solo para lectura.")
                .arg(QDir::toNativeSeparators(source)));
    // Every key must lie inside the allowed one; otherwise nothing is taken.
    const QStringList allowed = SplitPath(allowedRoot);
    const QString rootName = Fold(RootName(d->root));
    for (const Section& sec : sections) {
        // With Software\App allowed, Software\App\Fonts passes, while Software alone is too short
        // and Software\Other differs in its second name. An empty allowedRoot admits all keys of
        // this root. The length test also keeps sec.Path[i] within range.
        bool inside = Fold(sec.RootName) == rootName && sec.Path.size() >= allowed.size();
        for (qsizetype i = 0; inside && i < allowed.size(); ++i)
            inside = Fold(sec.Path[i]) == Fold(allowed[i]);
        if (!inside)
            throw ERegistryException(
                QStringLiteral("%1, línea %2: la clave \"%3\" está fuera de \"%4\". No se importó nada.")
                    .arg(QDir::toNativeSeparators(source))
                    .arg(sec.Line)
                    .arg((QStringList{sec.RootName} + sec.Path).join(QLatin1Char('\\')), FullName(d->root, allowed)));
        // Sections may come from a caller instead of the parser, so their names are checked here
        // as well.
        CheckKeyNames(sec.Path);
        for (const ValueOp& v : sec.Values)
            CheckValueName(v.Name);
    }
    // All sections go into one change, so the file receives either the whole import or none of it.
    ModifyHive(d->root, [&](RegKey& r) {
        for (const Section& sec : sections)
            ApplySection(r, sec);
        return !sections.empty();
    });
}

// A missing value, or one of another type or size, is replaced by def in the registry. The call is
// therefore a write in that case and raises an error on a key opened for reading.
int32_t ReadRegIntDef(TRegistry& reg, const QString& name, int32_t def)
{
    if (reg.GetDataType(name) == TRegDataType::rdInteger && reg.GetDataSize(name) == 4)
        return reg.ReadInteger(name);
    reg.WriteInteger(name, def);
    return def;
}

// Gives callers the same key the tree uses, so their own tables treat names as equal exactly when
// the registry does.
QString RegNameKey(const QString& name)
{
    return Fold(name);
}

QString RegExportText(const TRegExportValue& value)
{
    // Other types give an empty text, as does an empty string, so check Type to tell them apart.
    return value.Type == REG_SZ || value.Type == REG_EXPAND_SZ ? StringOf(value.Data) : QString();
}

std::vector<TRegExportSection> ReadRegExport(const QByteArray& bytes, const QString& source)
{
    ParsedFile file = ParseText(DecodeText(bytes, source), source);
    if (!file.hasHeader)
        throw ERegistryException(
            QStringLiteral("%1 está vacío: no tiene claves de configuración.").arg(QDir::toNativeSeparators(source)));
    for (const Section& sec : file.sections) {
        CheckKeyNames(sec.Path);
        for (const ValueOp& v : sec.Values)
            CheckValueName(v.Name);
    }
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return; without it the sections would be copied.
    return std::move(file.sections);
}

QStringList ParseRegExport(const QByteArray& bytes, const QString& source)
{
    const ParsedFile file = ParseText(DecodeText(bytes, source), source);
    if (!file.hasHeader)
        throw ERegistryException(
            QStringLiteral("%1 está vacío: no tiene claves de configuración.").arg(QDir::toNativeSeparators(source)));
    QStringList keys;
    for (const Section& sec : file.sections) {
        CheckKeyNames(sec.Path);
        for (const ValueOp& v : sec.Values)
            CheckValueName(v.Name);
        // The list follows the file: repeated keys appear repeatedly, and a key marked for
        // deletion is listed like the others, without its minus.
        keys << (QStringList{sec.RootName} + sec.Path).join(QLatin1Char('\\'));
    }
    return keys;
}

} // namespace qlx
