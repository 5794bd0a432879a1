#pragma once
// Grid-pattern libraries: files of named grid layouts (blocks, voids, bars
// and clue squares without letters) from which new puzzles start. A library
// object is made by whoever needs it, reads the whole file when loaded and
// rewrites the whole file when saved; it never keeps the file open.
//
// File (".glb", little-endian): a magic number, the pattern count, the
// pattern records (name with a 16-bit byte length, width, height, cell bytes,
// and in files with extra data a version byte (newer format only), a 32-bit
// length and the clue-square records), then optionally the name template.

#include "grid/GridPattern.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace qlx {

class TGrid;

constexpr uint32_t GlbMagic4 = 0x02C48A73; // older names in the ANSI code page
constexpr uint32_t GlbMagic4Extra = 0x02C48A74;
constexpr uint32_t GlbMagic10 = 0x02C48A75; // names in UTF-8
constexpr uint32_t GlbMagic10Extra = 0x02C48A76;

// The longest name or template a library stores (its UTF-8 byte length has
// 16 bits).
constexpr int MaxGlbNameBytes = 65535;

// The error text of a damaged library.
QString InvalidGridLibraryText();

// One stored layout.
class TGridPattern : public TPatternLayout {
public:
    TGridPattern() = default;
    // A copy owns its bytes: the patterns of a loaded library point into the
    // library's file bytes, which go with the library.
    TGridPattern(const TGridPattern& other)
        : TPatternLayout(other)
    {
        Own();
    }
    TGridPattern& operator=(const TGridPattern& other)
    {
        TPatternLayout::operator=(other);
        Own();
        return *this;
    }
    TGridPattern(TGridPattern&&) = default;
    TGridPattern& operator=(TGridPattern&&) = default;
    void Own()
    {
        Data.detach();
        Extra.detach();
    }

    // Same size and the same cell bytes (clue-square records not compared).
    bool Equals(const TGridPattern& other) const { return W == other.W && H == other.H && Data == other.Data; }
};

// The order of pattern names: runs of digits compare by their value (at any
// length, so "x9" < "x10"), other runs code unit by code unit; a name that
// ends where the other goes on sorts first, and a number sorts before text
// at the same place. Negative, zero or positive like a three-way compare.
int ComparePatternNames(QStringView a, QStringView b);

// Pattern names in the name order, each owning its pattern; equal names may
// repeat (a new one goes after those already there).
class TPatternList {
public:
    int Count() const { return int(m_items.size()); }
    const QString& Name(int i) const { return m_items.at(size_t(i)).name; }
    // Valid until the list changes; null for an entry whose pattern was taken.
    TGridPattern* Pat(int i) const
    {
        const Item& it = m_items.at(size_t(i));
        return it.taken ? nullptr : const_cast<TGridPattern*>(&it.pat);
    }
    QStringList Names() const;
    // Inserts at the sorted place; returns the index.
    int Add(const QString& name, std::unique_ptr<TGridPattern> pat);
    // Appends without sorting (loading); Sort puts the list in order once.
    void Append(const QString& name, std::unique_ptr<TGridPattern> pat);
    void Append(QString&& name, TGridPattern&& pat);
    void Sort();
    // The first entry whose name compares equal to name; -1 when none.
    int IndexOf(const QString& name) const;
    void Delete(int i);
    std::unique_ptr<TGridPattern> Take(int i);
    void Clear()
    {
        m_items.clear();
        m_backing.clear();
    }
    // The bytes the patterns of a loaded file point into.
    void SetBacking(const QByteArray& bytes) { m_backing = bytes; }
    void Reserve(int n) { m_items.reserve(size_t(n)); }

private:
    // Patterns are held in place: a library of thousands loads without an
    // allocation per pattern.
    struct Item {
        QString name;
        TGridPattern pat;
        bool taken = false;
    };
    std::vector<Item> m_items;
    QByteArray m_backing;
};

// A size found in a library ("%2ux%2u": " 9x 9", "15x15") with its count.
struct TGlbSize {
    QString Text;
    int Count = 0;
    bool operator==(const TGlbSize&) const = default;
};

class TGridLibrary {
public:
    explicit TGridLibrary(const QString& AFile);

    // Every pattern of the file, or (ASize.x() not 0) those of one size.
    // A missing file gives an empty library; a damaged one raises
    // EInOutError "Invalid grid library" and leaves the library empty.
    void LoadFromFile();
    void LoadFromFile(QPoint ASize);
    // Rewrites the file through a temporary file: the old file stays until
    // the new one is complete. Raises EInOutError when it cannot be written,
    // SimpleMessageException for a name or template too long to store.
    void SaveToFile();
    // The bytes SaveToFile writes.
    QByteArray ToBytes() const;

    // Stores the layout of AGrid under AName; false when it was not added
    // (an equal pattern exists: NoDups refuses silently, otherwise the user
    // is asked). A name too long to store raises SimpleMessageException.
    bool Add(const QString& AName, const TGrid& AGrid, bool NoDups);
    // The entry named exactly S whose pattern equals Pat: deleted, or moved
    // to the name SNew. Nothing happens when there is none.
    void Delete(const QString& S, const TGridPattern& Pat);
    void Rename(const QString& S, const QString& SNew, const TGridPattern& Pat);
    // Moves G's patterns into NewPatterns (unless Dups, only those equal to
    // none here or already moved); G is left empty.
    void AddOtherLib(TGridLibrary& G, bool Dups, TPatternList& NewPatterns);
    // Deletes every entry whose pattern equals one of G's.
    void RemoveOtherLib(const TGridLibrary& G);

    // The sizes of the file's patterns with their counts, in text order;
    // L is left as it was when the file does not exist.
    void GetSizes(std::vector<TGlbSize>& L);
    // The name template to offer for added patterns.
    QString DefaultPattern();
    // The template read from the file; empty when none was read.
    QString CustomPatternRead() const { return ReadDefaultNameTemplate ? DefaultNameTemplate : QString(); }
    // The file name of F without folder and extension.
    QString LibraryName() const;
    TGridPattern* GetPat(int Index) const { return Patterns.Pat(Index); }

    // Shows pattern Ix in AGrid, or (Ix -1) clears its blocks, bars, voids
    // and letters; unless Silent the grid is redrawn.
    void UseItem(TGrid& AGrid, int Ix, bool Silent);

    bool HasExtra = false;
    bool ReadDefaultNameTemplate = false;
    TPatternList Patterns;
    QString F;
    QString DefaultNameTemplate;
    QDateTime FileDate;

private:
    void Load(QPoint size, bool sizesOnly, std::vector<TGlbSize>* sizes);
};

// The default name template of added patterns.
QString DefaultNameTemplateText();

} // namespace qlx
