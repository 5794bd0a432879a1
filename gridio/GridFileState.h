#pragma once
// What the body reader and the tagged section hand each other while one
// puzzle file is read or written.

#include "base/CodePages.h"
#include "grid/Grid.h"

#include <QByteArray>

#include <vector>

namespace qlx {

struct TFileReadState {
    bool Unicode = true; // version 10 or later
    int GridCS = kCharsetUTF8;
    int ClueCS = kCharsetUTF8;
    int SysCS = kCharsetUTF8;
    bool FullRead = true;
    bool NoSettings = false;
    bool ForSolve = false;

    // Names read with the settings, made text once the fonts that follow
    // them give their code page.
    QByteArray BaseList;
    QByteArray ThemeList;
    QByteArray DefaultList;
    QByteArray Alphabet;

    // Results of the tagged section.
    bool TitleFromSection = false;
    bool TitlesUtf8 = false;
    bool CodeFromSection = false;
    QByteArray LinkTexts; // tag 28
    QByteArray CustomNumbers; // tag 29
    QByteArray ClueFlags; // tag 40

    // Version 4: block colours of the custom-formatted squares, in order.
    std::vector<TColor> V4Colors;
    size_t V4Next = 0;
    // Per square being read: the exact clue-square fractions of old files.
    QByteArray PendingFractions;
};

struct TFileWriteState {
    // The letter code goes into the section because the sequence field
    // cannot hold it.
    bool CodeInSection = false;
};

// The tagged extension section.
void WriteGridTags(const TGrid& grid, QIODevice& S, const TFileWriteState& st);
void ReadGridTags(TGrid& grid, QIODevice& S, TFileReadState& st);

// The id under which one-letter words are also stored as a setting, besides
// the version notice that older readers show.
constexpr int32_t kTagOneLetterWords = 47;

} // namespace qlx
