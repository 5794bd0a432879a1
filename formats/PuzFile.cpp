/*
 * Reads a .puz file into a TPuzzle, checks it and writes it back. Load walks the bytes once in
 * file order, then recomputes three stored checksums from the parsed fields and refuses the file
 * if one differs. Rebus, markup and clue numbering come from helpers made on first request, which
 * copy what they need from the puzzle; tostring first lets them put their changes back into the
 * sections, then computes fresh checksums and joins the bytes. Scrambling works on the letters
 * taken column by column, and the checksum of the unscrambled letters tells whether a key fits.
 */
#include "formats/PuzFile.h"

#include "base/CodePages.h"
#include "base/Streams.h"

#include <QBuffer>
#include <QLocale>
#include <QtEndian>

namespace qlx {

namespace {

// Held without the NUL that follows it in the header; the writer and the constructor add that byte
// themselves.
const QByteArray kMagic("ACROSS&DOWN", 11);
// The sum of the fields Load reads from the global checksum to solution_state:
// 2+12+2+8+4+2+2+12+1+1+2+2+2.
constexpr int kHeaderSize = 52;
const QByteArray kGRBS("GRBS");
const QByteArray kRTBL("RTBL");
const QByteArray kRUSR("RUSR");
const QByteArray kGEXT("GEXT");

[[noreturn]] void Damaged()
{
    throw EPuzzleFormatError(PuzIncompleteMessage());
}

// Scrambling, the letter checksum and the numbering all use this one test, so they agree on which
// squares carry letters.
bool IsBlack(char c)
{
    return c == '.' || c == ':';
}

uint16_t ReadU16(QIODevice& s)
{
    const QByteArray b = ReadBytes(s, 2);
    return qFromLittleEndian<uint16_t>(b.constData());
}

void PutU16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Bytes up to the next NUL, which is consumed; a missing NUL means the file
// ends inside the string.
QByteArray ReadZString(QIODevice& s, const QByteArray& data)
{
    // The stream position is used as an index into data, so s must be a buffer over exactly these
    // bytes.
    const qsizetype end = data.indexOf('\0', s.pos());
    if (end < 0)
        Damaged();
    const QByteArray text = ReadBytes(s, end - s.pos());
    ReadBytes(s, 1);
    return text;
}

// Moves each letter along the alphabet by one of four amounts, taken in turn by position; sign -1
// undoes sign 1. The text must hold only A to Z, since any other character has index -1 and cannot
// be restored.
QString Shift(const QString& s, const int (&amounts)[4], int sign)
{
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString out = s;
    for (qsizetype p = 0; p < s.size(); ++p) {
        const int index = int(kAlphabet.indexOf(s[p]));
        // C++ keeps the sign in a remainder, hence the second + 26 and % 26. Y (24) plus 3 is 27
        // and gives 1, B; back again, 1 - 3 is -2 and gives 24, Y.
        const int n = ((index + sign * amounts[p % 4]) % 26 + 26) % 26;
        out[p] = kAlphabet[n];
    }
    return out;
}

QString Rotate(const QString& s, qsizetype k)
{
    // A text no longer than the key digit is left as it is. The reverse call passes size - digit,
    // which is then zero or negative and also changes nothing, so both directions agree.
    if (k < 0 || k >= s.size())
        return s;
    return s.mid(k) + s.left(k);
}

// Merges the two halves, second half first, and leaves the last letter of an odd length at the
// end: ABCDE has m = 2 and gives CADBE.
QString Interleave(const QString& s)
{
    const qsizetype m = s.size() / 2;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < m; ++i) {
        out += s[m + i];
        out += s[i];
    }
    if (s.size() % 2)
        out += s.back();
    return out;
}

// Undoes Interleave: the odd positions held the first half, the even ones the second half and any
// odd last letter. CADBE gives AB + CDE.
QString Uninterleave(const QString& s)
{
    QString odd, even;
    for (qsizetype i = 0; i < s.size(); ++i)
        (i % 2 ? odd : even) += s[i];
    return odd + even;
}

void KeyDigits(int key, int (&d)[4])
{
    // Short keys are padded with zeros, so 42 gives the digits 0, 0, 4, 2. Only the first four
    // characters count, and a minus sign counts as 0.
    const QString text = QString::number(key).rightJustified(4, QLatin1Char('0'));
    for (int i = 0; i < 4; ++i)
        d[i] = text[i].digitValue() < 0 ? 0 : text[i].digitValue();
}

} // namespace

QString PuzNotAcrossMessage()
{
    return QStringLiteral("No es un archivo Across v1");
}
QString PuzIncompleteMessage()
{
    return QStringLiteral("Archivo .puz incompleto o dañado");
}

uint16_t PuzChecksum(const QByteArray& bytes, uint16_t c)
{
    for (const char ch : bytes) {
        // Rotates the sum right by one bit, then adds the byte modulo 65536: from 1 the rotation
        // gives 0x8000, and adding 0x41 gives 0x8041. The rotation makes the order of the bytes
        // matter, and passing a result back in as c equals one run over the joined bytes.
        c = uint16_t((c >> 1) | ((c & 1) << 15));
        // Plain char may be signed; without the cast a byte over 127 would be subtracted.
        c = uint16_t(c + uint8_t(ch));
    }
    return c;
}

QString PuzScrambleString(const QString& s, int key)
{
    int d[4];
    KeyDigits(key, d);
    QString t = s;
    // Each of the four rounds shifts with all four digits but rotates by its own digit only. With
    // key 1234, the first round turns ABCD into BDFH, then DFHB, then HDBF.
    for (int i = 0; i < 4; ++i) {
        t = Shift(t, d, 1);
        t = Rotate(t, d[i]);
        t = Interleave(t);
    }
    return t;
}

QString PuzUnscrambleString(const QString& s, int key)
{
    int d[4];
    KeyDigits(key, d);
    QString t = s;
    // The rounds run backwards, and so do the steps inside each one; any other order would not
    // give the letters back.
    for (int i = 3; i >= 0; --i) {
        t = Uninterleave(t);
        // Turning left by size - digit is turning right by digit.
        t = Rotate(t, t.size() - d[i]);
        t = Shift(t, d, -1);
    }
    return t;
}

QByteArray PuzScrambleSolution(const QByteArray& solution, int width, int height, int key, bool unscramble)
{
    // A solution shorter than the grid comes back unchanged, which keeps the indexing below in
    // bounds.
    if (solution.size() < qsizetype(width) * height)
        return solution;
    QString letters;
    // Letters are collected down each column, from left to right. A grid two wide with the rows
    // "AB" and ".C" gives ABC.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const char c = solution[y * width + x];
            if (!IsBlack(c))
                letters += QLatin1Char(c);
        }
    letters = unscramble ? PuzUnscrambleString(letters, key) : PuzScrambleString(letters, key);
    QByteArray out = solution;
    // The second pass visits the squares in the same order as the first, and scrambling keeps the
    // length, so there is one letter for each open square.
    qsizetype k = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            char& c = out[y * width + x];
            if (!IsBlack(c))
                c = char(letters[k++].toLatin1());
        }
    return out;
}

// ---------------------------------------------------------------- TRebus

TRebus::TRebus(TPuzzle* p)
    : TPuzzleHelper(p)
{
    // A missing section reads as empty bytes, so a puzzle without rebus gets an empty table and no
    // entries.
    auto section = [&](const QByteArray& code) {
        const auto it = puzzle->extensions.find(code);
        return it == puzzle->extensions.end() ? QByteArray() : it->second;
    };
    // The grid bytes are not decoded, because they are entry numbers and must keep one byte per
    // square.
    table = section(kGRBS);
    solutions = ParseEntries(puzzle->Decode(section(kRTBL)));
    fill = ParseEntries(puzzle->Decode(section(kRUSR)));
}

// Entries are separated by ";" and, outside double quotes, by white space;
// white space before an entry is skipped, a ";" at the very end adds an
// empty entry, and "" inside quotes is one quote. An entry is key:value, the
// key trimmed of the blank that pads it.
TRebus::TEntries TRebus::ParseEntries(const QString& text)
{
    // For example, 0:HEART;"1:A B"; gives the pairs 0 and HEART, 1 and "A B", and a last empty
    // entry for the closing semicolon.
    TEntries out;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && text[p] <= QLatin1Char(' '))
            ++p;
    };
    auto add = [&](const QString& entry) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // An entry without a colon gets a null value, whereas "key:" gets an empty one.
        // JoinEntries uses the difference to decide whether to write the colon.
        if (colon < 0)
            out.emplace_back(entry, QString());
        else
            out.emplace_back(entry.left(colon).trimmed(), entry.mid(colon + 1));
    };
    skipBlanks();
    while (p < n) {
        QString entry;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            // Inside quotes blanks and semicolons are ordinary text. If the closing quote is
            // missing, the entry runs to the end of the text.
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                entry += text[p++];
            }
        } else {
            while (p < n && text[p] != QLatin1Char(';') && text[p] > QLatin1Char(' '))
                entry += text[p++];
        }
        add(entry);
        skipBlanks();
        if (p < n && text[p] == QLatin1Char(';')) {
            ++p;
            // The empty entry makes JoinEntries write the closing semicolon again.
            if (p >= n)
                add(QString());
            skipBlanks();
        }
    }
    return out;
}

QString TRebus::JoinEntries(const TEntries& entries)
{
    QStringList parts;
    for (const auto& [key, value] : entries) {
        QString e = value.isNull() ? key : key + QLatin1Char(':') + value;
        // These characters would split or end the entry when it is read again, so it is quoted as
        // a whole and inner quotes are doubled: key 1 with value A;B becomes "1:A;B" in quotes.
        if (e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(';')) || e.contains(QLatin1Char('"')))
            e = QLatin1Char('"') + QString(e).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        parts << e;
    }
    return parts.join(QLatin1Char(';'));
}

bool TRebus::is_rebus_square(int index) const
{
    return index >= 0 && index < table.size() && table[index] != 0;
}

QString TRebus::KeyOf(int index) const
{
    // Call this only after is_rebus_square, which checks the index and excludes 0. The table byte
    // is one more than the key, so byte 1 gives "0"; the unsigned cast keeps bytes over 127
    // positive.
    return QString::number(int(uint8_t(table[index])) - 1);
}

QString TRebus::Lookup(const TEntries& entries, const QString& key)
{
    // The first entry with the key wins. A key that is present without a value gives an empty
    // string, and only a missing key gives a null one.
    for (const auto& [k, v] : entries)
        if (k == key)
            return v.isNull() ? QString(QLatin1String("")) : v;
    return QString();
}

void TRebus::Store(TEntries& entries, const QString& key, const QString& value)
{
    for (auto& [k, v] : entries)
        if (k == key) {
            v = value;
            return;
        }
    // A table read with its closing ";" ends in an empty entry: keep it last.
    auto at = entries.end();
    if (!entries.empty() && entries.back().first.isEmpty() && entries.back().second.isNull())
        at = entries.end() - 1;
    entries.insert(at, {key, value});
}

QString TRebus::get_rebus_solution(int index) const
{
    return is_rebus_square(index) ? Lookup(solutions, KeyOf(index)) : QString();
}

QString TRebus::get_rebus_fill(int index) const
{
    return is_rebus_square(index) ? Lookup(fill, KeyOf(index)) : QString();
}

void TRebus::set_rebus_solution(int index, const QString& value)
{
    // The value belongs to the key, not to the square: all squares with the same table byte change
    // together. A plain square has no key, so the call does nothing there.
    if (is_rebus_square(index))
        Store(solutions, KeyOf(index), value);
}

void TRebus::set_rebus_fill(int index, const QString& value)
{
    if (is_rebus_square(index))
        Store(fill, KeyOf(index), value);
}

TIntArray TRebus::get_rebus_squares() const
{
    TIntArray out;
    for (int i = 0; i < table.size(); ++i)
        if (table[i] != 0)
            out.push_back(i);
    return out;
}

void TRebus::Save()
{
    // With no solution entries nothing is stored, so asking for the helper of a puzzle without
    // rebus adds no sections.
    if (solutions.empty())
        return;
    puzzle->SetExtension(kGRBS, table);
    puzzle->SetExtension(kRTBL, puzzle->Encode(JoinEntries(solutions)));
    // An existing solver section is rewritten even when fill is now empty; otherwise the old
    // entries would stay in the file.
    if (!fill.empty() || puzzle->extensions.count(kRUSR))
        puzzle->SetExtension(kRUSR, puzzle->Encode(JoinEntries(fill)));
}

// ---------------------------------------------------------------- TMarkup

TMarkup::TMarkup(TPuzzle* p)
    : TPuzzleHelper(p)
{
    // Works on a copy of the section; changes to markup reach the puzzle only through Save.
    const auto it = puzzle->extensions.find(kGEXT);
    if (it != puzzle->extensions.end())
        markup = it->second;
}

bool TMarkup::has_markup() const
{
    for (const char c : markup)
        if (c != 0)
            return true;
    return false;
}

bool TMarkup::is_markup_square(int index) const
{
    return index >= 0 && index < markup.size() && markup[index] != 0;
}

TIntArray TMarkup::get_markup_squares() const
{
    TIntArray out;
    for (int i = 0; i < markup.size(); ++i)
        if (markup[i] != 0)
            out.push_back(i);
    return out;
}

void TMarkup::Save()
{
    // An all-zero markup is not stored, so a puzzle without marks gains no section.
    if (has_markup())
        puzzle->SetExtension(kGEXT, markup);
}

// ---------------------------------------------------------------- numbering

TDefaultClueNumbering::TDefaultClueNumbering(const QByteArray& Agrid, const QStringList& Aclues, int Awidth,
                                             int Aheight)
    : TPuzzleHelper(nullptr)
    , grid(Agrid)
    , clues(Aclues)
    , width(Awidth)
    , height(Aheight)
{
    // A grid with too few squares leaves across and down empty.
    if (grid.size() < qsizetype(width) * height)
        return;
    auto black = [&](int x, int y) {
        return IsBlack(grid[y * width + x]);
    };
    // In an open 3 by 3 grid, square 0 starts 1 across and 1 down and takes the first two clues,
    // squares 1 and 2 start 2 and 3 down, and squares 3 and 6 start 4 and 5 across.
    int num = 1;
    qsizetype next = 0;
    for (int i = 0; i < width * height; ++i) {
        const int x = i % width, y = i / width;
        if (black(x, y))
            continue;
        int alen = 0, dlen = 0;
        // A word can start only at an edge or just after a black square; elsewhere the length
        // stays 0.
        if (x == 0 || black(x - 1, y))
            while (x + alen < width && !black(x + alen, y))
                ++alen;
        if (y == 0 || black(x, y - 1))
            while (y + dlen < height && !black(x, y + dlen))
                ++dlen;
        bool started = false;
        // Across must come before down, because the clue list has no numbers of its own and is
        // dealt out purely in this order.
        for (const auto& [len, list] : {std::pair{alen, &across}, std::pair{dlen, &down}}) {
            // A run of one square is no word and uses up no clue.
            if (len < 2)
                continue;
            if (next >= clues.size())
                return; // more slots than clues: the numbering stops here
            list->push_back({num, clues[next++], i, len});
            started = true;
        }
        // The number goes up once per square, even when both an across and a down word start
        // there.
        if (started)
            ++num;
    }
}

// ---------------------------------------------------------------- TPuzzle

TPuzzle::TPuzzle(bool UTF8)
    : _acrossDown(kMagic + '\0')
    , unk1(2, '\0')
    , unk2(12, '\0')
{
    // The lengths are given so that the closing NUL belongs to the four-byte field. SetVersion
    // also chooses the character set.
    SetVersion(UTF8 ? QByteArray("2.0\0", 4) : QByteArray("1.3\0", 4));
}

TPuzzle::~TPuzzle() = default;

void TPuzzle::SetVersion(const QByteArray& text)
{
    // All four bytes are kept for writing back, while the number comes from the first three, cut
    // at a NUL: "1.2c" reads as 1.2.
    fileversion = text;
    QByteArray v = text.left(3);
    const qsizetype nul = v.indexOf('\0');
    if (nul >= 0)
        v.truncate(nul);
    bool ok = false;
    // The C locale makes the dot the decimal sign whatever the user's settings.
    const double number = QLocale::c().toDouble(QString::fromLatin1(v), &ok);
    if (!ok)
        Damaged();
    version = QString::fromLatin1(v);
    m_versionNumber = number;
    // From version 2 on, clues and rebus tables are UTF-8; below that they use the ANSI code page.
    CharSet = number >= 2 ? kCharsetUTF8 : ANSI_CHARSET;
}

QByteArray TPuzzle::Encode(const QString& s) const
{
    return CharSet == kCharsetUTF8 ? s.toUtf8() : StringToCharset(s, CharSet);
}

QString TPuzzle::Decode(const QByteArray& s) const
{
    return CharSet == kCharsetUTF8 ? UTF8BytesToString(s) : CharsetToString(s, CharSet);
}

void TPuzzle::Load(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Load(buf);
}

void TPuzzle::Load(QIODevice& AStream)
{
    const QByteArray data = AStream.readAll();
    // The signature is searched for, not expected at a fixed place, so bytes before the header are
    // accepted and kept as preamble.
    const qsizetype at = data.indexOf(kMagic);
    if (at < 0)
        throw EPuzzleFormatError(PuzNotAcrossMessage());
    // The header starts two bytes before the magic and is 52 bytes long.
    if (at < 2 || data.size() - (at - 2) < kHeaderSize)
        Damaged();
    // Helpers hold copies of the former content; if kept, they would answer for the old puzzle and
    // write its sections into the new one.
    helpers.clear();
    QBuffer s;
    s.setData(data);
    s.open(QIODevice::ReadOnly);
    preamble = ReadBytes(s, at - 2);
    try {
        cksum_gbl = ReadU16(s);
        _acrossDown = ReadBytes(s, 12);
        cksum_hdr = ReadU16(s);
        cksum_magic = qFromLittleEndian<uint64_t>(ReadBytes(s, 8).constData());
        // Must come before the clues and sections are read, since Decode depends on the character
        // set it sets.
        SetVersion(ReadBytes(s, 4));
        unk1 = ReadBytes(s, 2);
        scrambled_cksum = ReadU16(s);
        unk2 = ReadBytes(s, 12);
        width = ReadByte(s);
        height = ReadByte(s);
        numclues = ReadU16(s);
        puzzletype = ReadU16(s);
        solution_state = ReadU16(s);

        // Both sides are single bytes, so this is at most 65,025. Solution and fill need that many
        // bytes each, hence the doubled count in the check.
        const qsizetype cells = qsizetype(width) * height;
        if (RemainingBytes(s) < 2 * cells)
            Damaged();
        solution = ReadBytes(s, cells);
        fill = ReadBytes(s, cells);
        title = ReadZString(s, data);
        author = ReadZString(s, data);
        copyright = ReadZString(s, data);
        clues.clear();
        for (int i = 0; i < numclues; ++i)
            clues << Decode(ReadZString(s, data));
        notes = ReadZString(s, data);

        ext_cksum.clear();
        extensions.clear();
        extensions_order.clear();
        // A section starts with 8 bytes: code, length and checksum. Fewer than that cannot be a
        // section and go to postscript.
        while (RemainingBytes(s) >= 8) {
            const QByteArray code = ReadBytes(s, 4);
            const uint16_t length = ReadU16(s);
            const uint16_t sum = ReadU16(s);
            // The data and its closing NUL must both be there.
            if (RemainingBytes(s) < qint64(length) + 1 || extensions.count(code))
                Damaged();
            // The sum from the file is recorded here as text; tostring works out a new one from
            // the data.
            ext_cksum << Decode(code) + QLatin1Char('=') + QString::number(sum);
            extensions[code] = ReadBytes(s, length);
            ReadBytes(s, 1);
            // The map sorts by code, so the order in the file has to be remembered apart for
            // writing back.
            extensions_order.push_back(code);
        }
        postscript = RemainingBytes(s) > 0 ? ReadBytes(s, RemainingBytes(s)) : QByteArray();
    } catch (const EReadError&) {
        Damaged();
    }

    // The checks come last because the sums cover everything from the header to the notes. Clues
    // are encoded again for this, so a clue whose bytes do not survive decoding and encoding makes
    // the check fail.
    if (GlobalChecksum() != cksum_gbl)
        throw EPuzzleFormatError(QStringLiteral("global checksum fail"));
    if (HeaderChecksum() != cksum_hdr)
        throw EPuzzleFormatError(QStringLiteral("header checksum fail"));
    if (MagicChecksum() != cksum_magic)
        throw EPuzzleFormatError(QStringLiteral("magic checksum fail"));
}

uint16_t TPuzzle::HeaderChecksum() const
{
    QByteArray b;
    b.append(char(width));
    b.append(char(height));
    // Takes the length of the list, not numclues, so the sum is right even after clues were added
    // or removed.
    PutU16(b, uint16_t(clues.size()));
    PutU16(b, puzzletype);
    PutU16(b, solution_state);
    return PuzChecksum(b);
}

uint16_t TPuzzle::TextChecksum(uint16_t c) const
{
    for (const QByteArray* s : {&title, &author, &copyright})
        if (!s->isEmpty())
            c = PuzChecksum(*s + '\0', c);
    for (const QString& clue : clues)
        if (!clue.isEmpty())
            c = PuzChecksum(Encode(clue), c);
    // Notes enter the sum only from version 1.3 on.
    if (m_versionNumber >= 1.3 && !notes.isEmpty())
        c = PuzChecksum(notes + '\0', c);
    return c;
}

uint16_t TPuzzle::GlobalChecksum() const
{
    // The header's sum is the starting value for the rest, so the parts must be added in this
    // order.
    uint16_t c = HeaderChecksum();
    c = PuzChecksum(solution, c);
    c = PuzChecksum(fill, c);
    return TextChecksum(c);
}

uint64_t TPuzzle::MagicChecksum() const
{
    // Four separate sums, each starting from 0, unlike the chained global one.
    const uint16_t sums[4] = {HeaderChecksum(), PuzChecksum(solution), PuzChecksum(fill), TextChecksum(0)};
    static const char kLow[] = "ICHE";
    static const char kHigh[] = "ATED";
    uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
        // The low bytes fill the first half and the high bytes the second. A first sum of 0x1234
        // gives 'I' ^ 0x34 = 0x7D in byte 0 and 'A' ^ 0x12 = 0x53 in byte 4.
        bytes[i] = uint8_t(kLow[i] ^ (sums[i] & 0xFF));
        bytes[4 + i] = uint8_t(kHigh[i] ^ (sums[i] >> 8));
    }
    return qFromLittleEndian<uint64_t>(bytes);
}

uint16_t TPuzzle::ScrambledChecksum(const QByteArray& grid) const
{
    if (grid.size() < qsizetype(width) * height)
        return 0;
    // The column order must match PuzScrambleSolution, because lock_solution and unlock_solution
    // compare sums of the same letter sequence.
    QByteArray letters;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const char c = grid[y * width + x];
            if (!IsBlack(c))
                letters += c;
        }
    return PuzChecksum(letters);
}

bool TPuzzle::check_answers(const QByteArray& answer) const
{
    // An unlocked solution is compared byte by byte, black squares included. A locked one is
    // scrambled, so only the checksum of the plain letters can be compared.
    if (!is_solution_locked())
        return answer == solution;
    return ScrambledChecksum(answer) == scrambled_cksum;
}

bool TPuzzle::unlock_solution(int key)
{
    if (!is_solution_locked())
        return true;
    // The key is tried on a copy, so a wrong key leaves the puzzle locked and unchanged.
    const QByteArray copy = PuzScrambleSolution(solution, width, height, key, true);
    if (!check_answers(copy))
        return false;
    solution = copy;
    // Cleared only after check_answers, which needs both the sum and the locked state to judge the
    // copy.
    scrambled_cksum = 0;
    solution_state = 0;
    return true;
}

void TPuzzle::lock_solution(int key)
{
    // A second lock would scramble scrambled letters and replace the checksum that the first key
    // needs.
    if (is_solution_locked())
        return;
    // Must be taken before the next line scrambles the letters; it is what unlock_solution tests a
    // key against.
    scrambled_cksum = ScrambledChecksum(solution);
    solution = PuzScrambleSolution(solution, width, height, key, false);
    solution_state = 4;
}

bool TPuzzle::has_rebus() const
{
    return extensions.count(kGRBS) != 0;
}

bool TPuzzle::has_markup()
{
    // Asking creates the markup helper, which is why this method is not const while has_rebus is.
    return markup().has_markup();
}

TRebus& TPuzzle::rebus()
{
    // The helper is built once and copies the sections then. A later SetExtension on the rebus
    // codes is not seen by it, and may be overwritten when tostring saves the helpers.
    auto& h = helpers[QStringLiteral("rebus")];
    if (!h)
        h = std::make_unique<TRebus>(this);
    return static_cast<TRebus&>(*h);
}

TMarkup& TPuzzle::markup()
{
    auto& h = helpers[QStringLiteral("markup")];
    if (!h)
        h = std::make_unique<TMarkup>(this);
    return static_cast<TMarkup&>(*h);
}

TDefaultClueNumbering& TPuzzle::clue_numbering()
{
    auto& h = helpers[QStringLiteral("clues")];
    // Black squares are taken from fill. The numbering is a snapshot: later changes to fill or
    // clues do not show until Load drops the helpers.
    if (!h)
        h = std::make_unique<TDefaultClueNumbering>(fill, clues, width, height);
    return static_cast<TDefaultClueNumbering&>(*h);
}

void TPuzzle::SetExtension(const QByteArray& code, const QByteArray& data)
{
    // The order list is not touched; tostring places a code that is not in it after the sections
    // that are.
    extensions[code] = data;
}

void TPuzzle::Save(QIODevice& AStream)
{
    // The whole file is built first, so a refusal is raised before anything reaches the stream.
    WriteBytes(AStream, tostring());
}

QByteArray TPuzzle::tostring()
{
    // Has to come first: the size checks and the output below must see the sections with the
    // helpers' changes.
    for (auto& [name, helper] : helpers)
        helper->Save();
    auto refuse = [](const QString& what) {
        throw SimpleMessageException(QStringLiteral("El rompecabezas no cabe en un archivo .puz (%1).").arg(what));
    };
    // Each side is stored in one byte, while the clue count and section lengths take two; a larger
    // value would be cut silently by the casts.
    if (width < 0 || width > 255 || height < 0 || height > 255)
        refuse(QStringLiteral("más de 255 casillas por lado"));
    if (clues.size() > 0xFFFF)
        refuse(QStringLiteral("más de 65.535 pistas"));
    const qsizetype cells = qsizetype(width) * height;
    if (solution.size() != cells || fill.size() != cells)
        refuse(QStringLiteral("la solución no tiene una letra por casilla"));
    for (const auto& [code, section] : extensions)
        if (section.size() > 0xFFFF || code.size() != 4)
            refuse(QStringLiteral("sección %1 de más de 65.535 bytes").arg(QString::fromLatin1(code)));

    numclues = int(clues.size());
    QByteArray out = preamble;
    // The sums are computed from the current content. The cksum_ members keep the values Load
    // read.
    PutU16(out, GlobalChecksum());
    out += kMagic + '\0';
    PutU16(out, HeaderChecksum());
    uint8_t magic[8];
    qToLittleEndian<uint64_t>(MagicChecksum(), magic);
    out.append(reinterpret_cast<const char*>(magic), 8);
    // Pads or cuts to the exact field size, so that the fields after it keep their places whatever
    // these members hold.
    out += fileversion.leftJustified(4, '\0', true);
    out += unk1.leftJustified(2, '\0', true);
    PutU16(out, scrambled_cksum);
    out += unk2.leftJustified(12, '\0', true);
    out.append(char(width));
    out.append(char(height));
    PutU16(out, uint16_t(numclues));
    PutU16(out, puzzletype);
    PutU16(out, solution_state);
    out += solution;
    out += fill;
    for (const QByteArray* s : {&title, &author, &copyright})
        out += *s + '\0';
    for (const QString& clue : clues)
        out += Encode(clue) + '\0';
    out += notes + '\0';

    auto writeSection = [&](const QByteArray& code, const QByteArray& section) {
        out += code;
        PutU16(out, uint16_t(section.size()));
        PutU16(out, PuzChecksum(section));
        out += section + '\0';
    };
    std::vector<QByteArray> written;
    // Sections from the file keep their order. Codes no longer in the map are skipped, and a code
    // listed twice is written once.
    for (const QByteArray& code : extensions_order) {
        const auto it = extensions.find(code);
        if (it == extensions.end() || std::find(written.begin(), written.end(), code) != written.end())
            continue;
        writeSection(code, it->second);
        written.push_back(code);
    }
    // Sections added since the file was read follow in the format's usual
    // order: rebus grid, rebus table, solver's rebus, markup, then the rest.
    std::vector<QByteArray> rest;
    for (const QByteArray& code : {kGRBS, kRTBL, kRUSR, kGEXT})
        if (extensions.count(code))
            rest.push_back(code);
    for (const auto& [code, section] : extensions)
        if (std::find(rest.begin(), rest.end(), code) == rest.end())
            rest.push_back(code);
    for (const QByteArray& code : rest)
        if (std::find(written.begin(), written.end(), code) == written.end())
            writeSection(code, extensions[code]);
    out += postscript;
    return out;
}

} // namespace qlx
