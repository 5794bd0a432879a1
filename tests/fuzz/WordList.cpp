// Word lists (.lst): the file opened as the fill and the list commands open
// it, then every word of every letter read with its score.

#include "FuzzSupport.h"

#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = qlx::fuzz::ScratchFile(qlx::fuzz::Bytes(data, size), QStringLiteral(".lst"));
    qlx::fuzz::Refusing([&] {
        qlx::TWordList list(name);
        if (!list.Status)
            return;
        qlx::TScoredEquivWordStringList words;
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            list.GetAllList(words, QChar(c), qlx::TScoreSet());
    });
    return 0;
}
