// The .puz file object: golden bytes of a hand-made 3 × 3 puzzle in both
// text encodings (checksums, sections), byte-identical round trips with
// preamble, unknown sections and postscript, locking and unlocking, the rebus
// and markup helpers, the standard numbering, and damaged files.
//
// The golden bytes were worked out apart from this program, by a short script
// written from the format's public description.

#include "formats/PuzFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// 3 × 3: CAT / A.E / BED, a rebus "DOG" on the last square, a circle on the
// first; clue 3 holds an "é"; the copyright a "©".
const char* const kGolden13
    = "e6cd4143524f535326444f574e00005249c5114813c9a6cc312e3300000000000000000000000000000000000303040001000000"
      "434154412e454245442d2d2d2d2e2d2d2d2d50727565626100596f00a92032303236004761746f00436f63686520646520616c71"
      "75696c6572004e6f6d6272652064652070696c6120696e676ce9730043616d61004e6f7461730047524253090001000000000000"
      "00000001005254424c0700806020303a444f473b00474558540900008080000000000000000000";
// The same puzzle with its text in UTF-8: "©" and "é" take two bytes each instead of one, so the
// sections start two bytes later than in kGolden13.
const char* const kGolden20
    = "63b04143524f535326444f574e00005249c511a813c9a62a322e3000000000000000000000000000000000000303040001000000"
      "434154412e454245442d2d2d2d2e2d2d2d2d50727565626100596f00c2a92032303236004761746f00436f63686520646520616c"
      "7175696c6572004e6f6d6272652064652070696c6120696e676cc3a9730043616d61004e6f746173004752425309000100000000"
      "000000000001005254424c0700806020303a444f473b00474558540900008080000000000000000000";
// kGolden13 locked with the key 1234.
const char* const kLocked1234
    = "20364143524f535326444f574e0002524bd7114813a2a6cc312e330000008bca0000000000000000000000000303040001000400"
      "4c4d504e2e424f4b4c2d2d2d2d2e2d2d2d2d50727565626100596f00a92032303236004761746f00436f63686520646520616c71"
      "75696c6572004e6f6d6272652064652070696c6120696e676ce9730043616d61004e6f7461730047524253090001000000000000"
      "00000001005254424c0700806020303a444f473b00474558540900008080000000000000000000";

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

void Fill(TPuzzle& p)
{
    p.width = 3;
    p.height = 3;
    p.solution = "CATA.EBED";
    p.fill = "----.----";
    p.title = "Prueba";
    p.author = "Yo";
    p.copyright = p.Encode(QStringLiteral("© 2026"));
    p.notes = "Notas";
    p.clues = {"Gato", "Coche de alquiler", QStringLiteral("Nombre de pila inglés"), "Cama"};
    // GRBS has one byte per square, row by row: 0 for a plain square, otherwise the RTBL key plus
    // one. The 1 at index 8 therefore points to key 0, "DOG". The zero bytes are built by count
    // because a literal would end at its first NUL.
    p.SetExtension("GRBS", QByteArray(8, '\0') + '\x01');
    p.SetExtension("RTBL", " 0:DOG;");
    // One byte of flags per square; 0x80 on square 0 is the circle that markup() must find.
    p.SetExtension("GEXT", QByteArray(1, '\x80') + QByteArray(8, '\0'));
}

QByteArray WriteNew(bool utf8)
{
    TPuzzle p(utf8);
    Fill(p);
    return p.tostring();
}

// Gives the message of the format error, or an empty string when the bytes load. An exception of
// another type is not caught and fails the test that called this.
QString LoadError(const QByteArray& bytes)
{
    TPuzzle p;
    try {
        p.Load(bytes);
    } catch (const EPuzzleFormatError& e) {
        return e.Message();
    }
    return QString();
}

// Writes the checksums of a file (without preamble) over its raw bytes, as a
// writer that knew nothing of text encodings would.
QByteArray Resum(const QByteArray& bytes)
{
    QByteArray b = bytes;
    // Without the uint8_t cast, a size above 127 could turn negative where char is signed.
    const int w = uint8_t(b[44]), h = uint8_t(b[45]);
    const int clues = qFromLittleEndian<uint16_t>(b.constData() + 46);
    const uint16_t header = PuzChecksum(b.mid(44, 8));
    const QByteArray sol = b.mid(52, w * h), fill = b.mid(52 + w * h, w * h);
    // The strings start right after the two grids: 52 + 2 * 9 = 70 for the 3 × 3 puzzle.
    qsizetype at = 52 + 2 * w * h;
    auto next = [&] {
        const qsizetype end = b.indexOf('\0', at);
        const QByteArray s = b.mid(at, end - at);
        at = end + 1;
        return s;
    };
    auto text = [&](uint16_t c) {
        at = 52 + 2 * w * h;
        for (int i = 0; i < 3; ++i)
            if (const QByteArray s = next(); !s.isEmpty())
                c = PuzChecksum(s + '\0', c);
        for (int i = 0; i < clues; ++i)
            if (const QByteArray s = next(); !s.isEmpty())
                c = PuzChecksum(s, c);
        if (const QByteArray s = next(); !s.isEmpty())
            c = PuzChecksum(s + '\0', c);
        return c;
    };
    // The order must match the letters of the two masks below: header, solution, fill, texts.
    const uint16_t sums[4] = {header, PuzChecksum(sol), PuzChecksum(fill), text(0)};
    // The global checksum is one chain: the header's sum starts the solution's, that one starts
    // the fill's, and the result starts the texts'.
    qToLittleEndian<uint16_t>(text(PuzChecksum(fill, PuzChecksum(sol, header))), b.data());
    qToLittleEndian<uint16_t>(header, b.data() + 14);
    // The low bytes of the four sums go to 16–19 and the high bytes to 20–23, each XORed with its
    // mask letter. A header sum of 0x1234 would give 0x34 ^ 'I' = 0x7D at 16 and 0x12 ^ 'A' = 0x53
    // at 20.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = char("ICHE"[i] ^ (sums[i] & 0xFF));
        b[20 + i] = char("ATED"[i] ^ (sums[i] >> 8));
    }
    return b;
}

} // namespace

TEST(PuzFile, GoldenBytesInBothEncodings)
{
    // Compared as hex, so that a failure prints readable text instead of raw bytes.
    EXPECT_EQ(WriteNew(false).toHex(), Hex(kGolden13).toHex());
    EXPECT_EQ(WriteNew(true).toHex(), Hex(kGolden20).toHex());
    EXPECT_TRUE(Hex(kGolden13).contains("ngl\xe9s"));
    EXPECT_TRUE(Hex(kGolden20).contains("ngl\xc3\xa9s"));
}

TEST(PuzFile, ReadsGoldenFilesBack)
{
    // One default-constructed TPuzzle serves both files, so Load itself has to find out the
    // encoding; the same decoded strings are expected from each.
    for (const char* hex : {kGolden13, kGolden20}) {
        TPuzzle p;
        p.Load(Hex(hex));
        EXPECT_EQ(p.width, 3);
        EXPECT_EQ(p.height, 3);
        EXPECT_EQ(p.solution, QByteArray("CATA.EBED"));
        EXPECT_EQ(p.clues.value(2), QStringLiteral("Nombre de pila inglés"));
        EXPECT_EQ(p.Decode(p.copyright), QStringLiteral("© 2026"));
        EXPECT_EQ(p.numclues, 4);
        ASSERT_EQ(p.extensions_order.size(), 3u);
        EXPECT_EQ(p.extensions_order[0], QByteArray("GRBS"));
        // ext_cksum runs parallel to extensions_order: entry 1 is the second section, written as
        // its name, "=" and the checksum in decimal.
        EXPECT_EQ(p.ext_cksum.value(1), QStringLiteral("RTBL=%1").arg(PuzChecksum(" 0:DOG;")));
        EXPECT_TRUE(p.has_rebus());
        EXPECT_TRUE(p.rebus().is_rebus_square(8));
        EXPECT_EQ(p.rebus().get_rebus_solution(8), QStringLiteral("DOG"));
        EXPECT_TRUE(p.has_markup());
        EXPECT_EQ(p.markup().get_markup_squares(), (TIntArray{0}));
    }
}

TEST(PuzFile, UnchangedFileWritesBackByteForByte)
{
    // A preamble, an unknown section between known ones and a postscript.
    QByteArray golden = Hex(kGolden13);
    const qsizetype gext = golden.indexOf("GEXT");
    // A section is a four-byte name, a 16-bit length, a 16-bit checksum, both low byte first, then
    // the data and a NUL that the length of 3 does not count.
    QByteArray unknown = "ZZZZ";
    unknown += char(3);
    unknown += char(0);
    unknown += char(PuzChecksum("abc") & 0xFF);
    unknown += char(PuzChecksum("abc") >> 8);
    unknown += QByteArray("abc", 3) + '\0';
    // The preamble ends two bytes before the magic, since the global checksum stands there. "tail"
    // is too short to be a section header, so it must end up as the postscript.
    const QByteArray file = "pre\x01\x02" + golden.left(gext) + unknown + golden.mid(gext) + "tail";
    TPuzzle p;
    p.Load(file);
    EXPECT_EQ(p.preamble, QByteArray("pre\x01\x02"));
    EXPECT_EQ(p.postscript, QByteArray("tail"));
    EXPECT_EQ(p.extensions.at("ZZZZ"), QByteArray("abc"));
    EXPECT_EQ(p.tostring().toHex(), file.toHex());
    // Asking for the markup leaves its section as it was.
    p.markup();
    EXPECT_EQ(p.tostring().toHex(), file.toHex());
}

TEST(PuzFile, LockingWithAKeyAndUnlocking)
{
    TPuzzle p;
    p.Load(Hex(kGolden13));
    p.lock_solution(1234);
    EXPECT_EQ(p.solution, QByteArray("LMPN.BOKL"));
    EXPECT_EQ(p.scrambled_cksum, 0xCA8B);
    EXPECT_EQ(p.solution_state, 4);
    EXPECT_EQ(p.tostring().toHex(), Hex(kLocked1234).toHex());

    TPuzzle locked;
    locked.Load(Hex(kLocked1234));
    EXPECT_TRUE(locked.is_solution_locked());
    // Answers are checked here while the solution is still scrambled and no key has been given.
    EXPECT_TRUE(locked.check_answers("CATA.EBED"));
    EXPECT_FALSE(locked.check_answers("CATA.EBEE"));
    // A wrong key must change nothing: solution, checksum and state stay as loaded, so the right
    // key still works afterwards.
    EXPECT_FALSE(locked.unlock_solution(1235));
    EXPECT_EQ(locked.solution, QByteArray("LMPN.BOKL"));
    EXPECT_EQ(locked.scrambled_cksum, 0xCA8B);
    EXPECT_EQ(locked.solution_state, 4);
    EXPECT_TRUE(locked.unlock_solution(1234));
    EXPECT_EQ(locked.solution, QByteArray("CATA.EBED"));
    EXPECT_EQ(locked.scrambled_cksum, 0);
    EXPECT_EQ(locked.solution_state, 0);
    // Once unlocked, the puzzle writes the same bytes as the file that was never locked.
    EXPECT_EQ(locked.tostring().toHex(), Hex(kGolden13).toHex());
}

TEST(PuzFile, ScramblingRoundTripsAndKeepsBlackSquares)
{
    struct Case {
        QByteArray solution;
        int w, h, key;
    };
    const std::vector<Case> cases = {
        {"CATA.EBED", 3, 3, 1234},
        {"AB:.CD", 3, 2, 9999}, // fewer letters than some key digits
        {"QUIZ", 2, 2, 7}, // a key shorter than four digits is padded
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 5, 5, 5080},
    };
    for (const Case& c : cases) {
        // The last argument gives the direction: false scrambles, true restores.
        const QByteArray locked = PuzScrambleSolution(c.solution, c.w, c.h, c.key, false);
        // Both '.' and ':' mark black squares and must keep their places, so only letters move or
        // change.
        for (int i = 0; i < c.solution.size(); ++i)
            if (c.solution[i] == '.' || c.solution[i] == ':') {
                EXPECT_EQ(locked[i], c.solution[i]);
            }
        EXPECT_EQ(PuzScrambleSolution(locked, c.w, c.h, c.key, true), c.solution) << c.solution.constData();
    }
    // With letters fewer than a digit, that rotation leaves them alone.
    EXPECT_EQ(PuzUnscrambleString(PuzScrambleString("AB", 9999), 9999), QStringLiteral("AB"));
}

TEST(PuzFile, RebusTablesAndMarkup)
{
    TPuzzle p;
    p.width = 3;
    p.height = 1;
    p.solution = "ABC";
    p.fill = "---";
    // The explicit length keeps the leading zero byte. Square 1 holds 3, which means key 2 in
    // RTBL, "HEART".
    p.SetExtension("GRBS", QByteArray("\x00\x03", 2)); // short: square 2 is plain
    p.SetExtension("RTBL", " 2:HEART;\"1:ICE CREAM\";");
    p.SetExtension("GEXT", QByteArray("\x00\x01", 2));
    TRebus& r = p.rebus();
    EXPECT_FALSE(r.is_rebus_square(0));
    EXPECT_TRUE(r.is_rebus_square(1));
    EXPECT_FALSE(r.is_rebus_square(2));
    EXPECT_EQ(r.get_rebus_solution(1), QStringLiteral("HEART"));
    EXPECT_EQ(r.get_rebus_solution(0), QString());
    EXPECT_EQ(r.get_rebus_squares(), (TIntArray{1}));
    EXPECT_EQ(TRebus::ParseEntries(" 1:ICE CREAM").size(), 2u) << "a blank outside quotes cuts the value";
    EXPECT_EQ(TRebus::ParseEntries("\"1:ICE CREAM\";").at(0).second, QStringLiteral("ICE CREAM"));
    // Square 1 uses key 2, so that entry changes. Square 0 is no rebus square, so the next call
    // must add nothing to the table.
    r.set_rebus_solution(1, QStringLiteral("LOVE"));
    r.set_rebus_solution(0, QStringLiteral("IGNORED"));
    EXPECT_TRUE(p.markup().is_markup_square(1));
    // Index 5 lies beyond both the section and the grid; the answer is false, not a read past the
    // end.
    EXPECT_FALSE(p.markup().is_markup_square(5));
    TPuzzle back;
    // Going through the bytes shows that an edit made on the TRebus reaches the RTBL section when
    // the puzzle is written.
    back.Load(p.tostring());
    EXPECT_EQ(back.rebus().get_rebus_solution(1), QStringLiteral("LOVE"));
    // Entries keep their order, the leading blank is gone, and the value containing a blank is
    // quoted again.
    EXPECT_EQ(back.extensions.at("RTBL"), QByteArray("2:LOVE;\"1:ICE CREAM\";"));
}

TEST(PuzFile, DefaultNumberingSkipsOneLetterWordsAndStopsWithTheClues)
{
    // A.B / CDE / F.G: (0,0) down only, (0,1) across, (2,0) down.
    TDefaultClueNumbering n("A.BCDEF.G", {"d1", "a2", "d3"}, 3, 3);
    // Clues are handed out in reading order, whatever their text says: A starts a down word and
    // takes "d1", B takes "a2", and C, starting CDE, takes "d3". D has black squares above and
    // below, so it starts no down word.
    ASSERT_EQ(n.across.size(), 1u);
    ASSERT_EQ(n.down.size(), 2u);
    EXPECT_EQ(n.down[0].num, 1);
    EXPECT_EQ(n.down[1].num, 2);
    EXPECT_EQ(n.down[1].cell, 2);
    EXPECT_EQ(n.across[0].num, 3);
    EXPECT_EQ(n.across[0].clue, QStringLiteral("d3"));
    EXPECT_EQ(n.across[0].len, 3);
    // With a single clue the numbering ends after the first word, although the grid has three.
    TDefaultClueNumbering shortList("A.BCDEF.G", {"only"}, 3, 3);
    EXPECT_EQ(shortList.down.size() + shortList.across.size(), 1u);
}

TEST(PuzFile, DamagedFiles)
{
    const QByteArray good = Hex(kGolden13);
    // The header takes 52 bytes and each grid 9, hence 52, 61 and 70.
    const qsizetype solAt = 52, fillAt = 61, titleAt = 70;
    const qsizetype cluesAt = good.indexOf("Gato"), notesAt = good.indexOf("Notas");
    const qsizetype grbs = good.indexOf("GRBS"), rtbl = good.indexOf("RTBL"), gext = good.indexOf("GEXT");
    const QString incomplete = PuzIncompleteMessage();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // empty: loads
    };
    // Cuts before the sections must fail, but a cut exactly at the first section loads: the
    // checksums cover header, grids and texts, not the sections. In the offset 1 case only one
    // byte is left before the magic, too few for the global checksum.
    std::vector<Case> cases = {
        {"no magic", QByteArray(60, 'x'), PuzNotAcrossMessage()},
        {"magic at offset 1", "x" + good.mid(2), incomplete},
        {"inside header", good.left(40), incomplete},
        {"at solution", good.left(solAt), incomplete},
        {"inside solution", good.left(solAt + 4), incomplete},
        {"inside fill", good.left(fillAt + 4), incomplete},
        {"inside title", good.left(titleAt + 3), incomplete},
        {"inside clues", good.left(cluesAt + 2), incomplete},
        {"inside notes", good.left(notesAt + 2), incomplete},
        {"at first section", good.left(grbs), ""},
        {"inside a section header", good.left(grbs + 5), ""}, // too short for a section: postscript
        {"inside GRBS data", good.left(grbs + 10), incomplete},
        {"before GRBS's NUL", good.left(rtbl - 1), incomplete},
        {"inside RTBL", good.left(rtbl + 12), incomplete},
        {"inside GEXT", good.left(gext + 9), incomplete},
    };
    // Each case below starts again from a fresh copy of the good file, so that damage does not add
    // up unless the case wants it.
    QByteArray b;
    b = good;
    b[0] = char(b[0] ^ 1);
    cases.push_back({"global checksum", b, "global checksum fail"});
    b = good;
    b[14] = char(b[14] ^ 1);
    cases.push_back({"header checksum", b, "header checksum fail"});
    b = good;
    // Byte 18 is the masked low byte of the fill's sum.
    b[18] = char(b[18] ^ 1);
    cases.push_back({"magic checksum", b, "magic checksum fail"});
    b = good;
    b[0] = char(b[0] ^ 1);
    b[14] = char(b[14] ^ 1);
    cases.push_back({"several checksums: the first reported", b, "global checksum fail"});
    b = good;
    // The header checksum is now wrong too, but running out of strings is what must be reported.
    qToLittleEndian<uint16_t>(400, b.data() + 46);
    cases.push_back({"numclues beyond the file", b, incomplete});
    b = good;
    qToLittleEndian<uint16_t>(60000, b.data() + grbs + 4);
    cases.push_back({"section length beyond the file", b, incomplete});
    b = good;
    b.replace(rtbl, 4, "GRBS");
    cases.push_back({"repeated section", b, incomplete});
    b = good;
    b.replace(24, 3, "x.y");
    cases.push_back({"version not a number", b, incomplete});
    b = good;
    // 200 × 3 squares need 600 bytes for each grid, more than the whole file has.
    b[44] = char(200);
    cases.push_back({"width beyond the file", b, incomplete});
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(c.bytes), c.message) << c.name;
}

TEST(PuzFile, TextThatIsNotValidInItsEncoding)
{
    // Bad UTF-8 in a 2.0 clue: decoding changes it, so the text checksum no
    // longer matches.
    QByteArray clue20 = Hex(kGolden20);
    clue20.replace("Cama",
                   "C\xff"
                   "ma");
    // Resum makes the sums right for the raw bytes, so the failure can only come from the clue
    // changing when it is decoded and encoded again.
    EXPECT_EQ(LoadError(Resum(clue20)), QStringLiteral("global checksum fail"));
    // In a title the bytes are kept as they are: the file loads.
    QByteArray title20 = Hex(kGolden20);
    // The literal is split because "b" and "a" are hex digits and would otherwise be read as part
    // of the \x escape.
    title20.replace("Prueba",
                    "Pru\xff"
                    "ba");
    EXPECT_EQ(LoadError(Resum(title20)), QString());
    // 0x81 has no character in code page 1252 but survives the round trip.
    QByteArray clue13 = Hex(kGolden13);
    clue13.replace("Cama", "C\x81ma");
    EXPECT_EQ(LoadError(Resum(clue13)), QString());
}

TEST(PuzFile, WriterRefusesFieldsThatOverflow)
{
    TPuzzle p;
    Fill(p);
    // A section's length field has 16 bits and holds at most 65535.
    p.SetExtension("BIGS", QByteArray(70000, 'x'));
    EXPECT_THROW(p.tostring(), SimpleMessageException);
    TPuzzle wide;
    // The width is stored in one byte, so 256 is the first value that does not fit. Both grids
    // match it in size, leaving the width as the only thing to refuse.
    wide.width = 256;
    wide.height = 1;
    wide.solution = wide.fill = QByteArray(256, 'A');
    EXPECT_THROW(wide.tostring(), SimpleMessageException);
}
