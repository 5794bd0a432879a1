#pragma once
// The state of one running rewrite of a word list: the temporary file beside
// the list and the information block being built for it.

#include "wordlists/WordList.h"

#include "base/CheckedFile.h"

namespace qlx {

struct TWordList::TRewrite {
    explicit TRewrite(const QString& fileName)
        : Out(fileName)
    {
    }
    TCheckedSaveFile Out;
    TLstInfo Info;
    uint32_t Pos = lst::HeaderSize;
};

} // namespace qlx
