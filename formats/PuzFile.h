#pragma once
// The .puz puzzle file held in memory. TPuzzle reads a file, verifies its
// checksums and keeps every byte it does not interpret (preamble, reserved
// header fields, unknown sections, postscript), so that a file read and
// written back unchanged is the same file. It locks and unlocks a scrambled
// solution with a four-digit key and decodes the rebus and markup sections
// through small helpers.
//
// Every count and length is checked against the bytes that remain before it
// is read: a file that ends early raises EPuzzleFormatError instead of being
// read past its end. Section codes and the rebus grid stay raw bytes, since
// they are byte values, not text.

#include "base/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace qlx {

// A damaged or foreign .puz file; the message is shown to the user.
class EPuzzleFormatError : public SimpleMessageException {
public:
    using SimpleMessageException::SimpleMessageException;
};

// Messages of a refused file.
QString PuzNotAcrossMessage(); // "No es un archivo Across v1"
QString PuzIncompleteMessage(); // the file ends early or is inconsistent

// The format's 16-bit running checksum of a byte run, continued from c.
uint16_t PuzChecksum(const QByteArray& bytes, uint16_t c = 0);

using TIntArray = std::vector<int32_t>;

class TPuzzle;

class TPuzzleHelper {
public:
    explicit TPuzzleHelper(TPuzzle* puzzle)
        : puzzle(puzzle)
    {
    }
    virtual ~TPuzzleHelper() = default;
    // Writes the helper's state back into the puzzle's sections.
    virtual void Save() { }

protected:
    TPuzzle* puzzle;
};

// The rebus sections: "GRBS" (one byte per square, 0 = none, n + 1 = entry
// n), "RTBL" (solutions) and "RUSR" (the solver's entries).
class TRebus : public TPuzzleHelper {
public:
    using TEntries = std::vector<std::pair<QString, QString>>; // key, value

    explicit TRebus(TPuzzle* puzzle);
    // A square beyond a short "GRBS" section is a plain square.
    bool is_rebus_square(int index) const;
    QString get_rebus_solution(int index) const;
    QString get_rebus_fill(int index) const;
    void set_rebus_solution(int index, const QString& value);
    void set_rebus_fill(int index, const QString& value);
    TIntArray get_rebus_squares() const;
    void Save() override;

    // Splits a table's text into its entries (see the .cpp for the rules).
    static TEntries ParseEntries(const QString& text);
    static QString JoinEntries(const TEntries& entries);

    QByteArray table;
    TEntries solutions;
    TEntries fill;

private:
    QString KeyOf(int index) const;
    static QString Lookup(const TEntries& entries, const QString& key);
    static void Store(TEntries& entries, const QString& key, const QString& value);
};

// The markup section "GEXT": one byte per square; 0x80 marks a circle.
class TMarkup : public TPuzzleHelper {
public:
    explicit TMarkup(TPuzzle* puzzle);
    bool has_markup() const;
    bool is_markup_square(int index) const;
    TIntArray get_markup_squares() const;
    void Save() override;

    QByteArray markup;
};

struct TClueNumberingRec {
    int num = 0;
    QString clue;
    int cell = 0;
    int len = 0;
};

// The standard numbering of the format: across before down at each square,
// in row order; it stops when the clues run out.
class TDefaultClueNumbering : public TPuzzleHelper {
public:
    TDefaultClueNumbering(const QByteArray& Agrid, const QStringList& Aclues, int Awidth, int Aheight);

    QByteArray grid;
    QStringList clues;
    int width = 0;
    int height = 0;
    std::vector<TClueNumberingRec> across;
    std::vector<TClueNumberingRec> down;
};

class TPuzzle {
public:
    explicit TPuzzle(bool UTF8 = false);
    ~TPuzzle();
    TPuzzle(const TPuzzle&) = delete;
    TPuzzle& operator=(const TPuzzle&) = delete;

    void Load(QIODevice& AStream);
    void Load(const QByteArray& bytes);
    void Save(QIODevice& AStream);
    // The complete file. Raises SimpleMessageException, writing nothing,
    // when a field would overflow (a side over 255, more than 65,535 clues,
    // a section over 65,535 bytes).
    QByteArray tostring();

    bool is_solution_locked() const { return solution_state != 0; }
    bool check_answers(const QByteArray& fill) const;
    bool unlock_solution(int key);
    void lock_solution(int key);
    bool has_rebus() const;
    bool has_markup();

    TRebus& rebus();
    TMarkup& markup();
    TDefaultClueNumbering& clue_numbering();

    QByteArray Encode(const QString& s) const;
    QString Decode(const QByteArray& s) const;

    // The version text read as a number ("1.3" gives 1.3).
    double VersionNumber() const { return m_versionNumber; }

    // Checksums over the current content.
    uint16_t HeaderChecksum() const;
    uint16_t TextChecksum(uint16_t c) const;
    uint16_t GlobalChecksum() const;
    uint64_t MagicChecksum() const;
    // The checksum of a solution's letters column by column, black squares
    // left out.
    uint16_t ScrambledChecksum(const QByteArray& grid) const;

    // Sets the section data under a code (4 bytes).
    void SetExtension(const QByteArray& code, const QByteArray& data);

    QByteArray preamble, postscript;
    QByteArray title, author, copyright, notes;
    QString version;
    QByteArray solution, fill;
    QStringList clues;
    QStringList ext_cksum; // code=checksum in decimal
    std::vector<QByteArray> extensions_order;
    std::map<QByteArray, QByteArray> extensions;
    int CharSet = 0;

    uint16_t cksum_gbl = 0;
    QByteArray _acrossDown;
    uint16_t cksum_hdr = 0;
    uint64_t cksum_magic = 0;
    QByteArray fileversion;
    QByteArray unk1;
    uint16_t scrambled_cksum = 0;
    QByteArray unk2;
    int width = 0;
    int height = 0;
    int numclues = 0;
    uint16_t puzzletype = 1;
    uint16_t solution_state = 0;

private:
    void SetVersion(const QByteArray& text);
    std::map<QString, std::unique_ptr<TPuzzleHelper>> helpers;
    double m_versionNumber = 1.3;
};

// Scrambling of a letter sequence with a four-digit key (exposed for tests).
QString PuzScrambleString(const QString& s, int key);
QString PuzUnscrambleString(const QString& s, int key);
// Black squares ("." and ":") stay in place.
QByteArray PuzScrambleSolution(const QByteArray& solution, int width, int height, int key, bool unscramble);

} // namespace qlx
