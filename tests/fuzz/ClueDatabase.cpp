// Clue databases: a file opened as the clue windows open one, its indexing
// setting, its count and a look-up.

#include "FuzzSupport.h"

#include "clues/ClueDatabase.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = qlx::fuzz::ScratchFile(qlx::fuzz::Bytes(data, size), QStringLiteral(".cdb"));
    qlx::fuzz::Refusing([&] {
        qlx::TClueDatabase db(name, false);
        (void)db.Indexing();
        (void)db.ClueCount();
        qlx::TClueDataList clues;
        db.GetClues(QStringLiteral("CASA"), clues, false);
    });
    return 0;
}
