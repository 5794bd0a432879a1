/*
 * Answers a grid's questions about files with fixed values and lends it real databases. Each loan
 * is owned by pool through a unique_ptr, so the pointer handed out stays good when the vector
 * grows.
 */
#pragma once
// A grid's file host whose clue databases are the files of one folder,
// opened when the grid borrows one.

#include "clues/ClueDatabase.h"
#include "grid/GridFileTypes.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qlx::test {

class TDbFileHost : public IGridFileHost {
public:
    QStringList WordListNames() const override { return {}; }
    QString DefaultListName() const override { return {}; }
    QString GlobalDefaultList() const override { return {}; }
    QString DatabaseDir() const override { return dir; }
    IGridClueDatabase* GetDatabase(const QString&) override { return nullptr; }
    QString DatabaseFileName(const IGridClueDatabase* d) const override { return d ? d->GetFName() : QString(); }
    QString PlainTextOfRich(const QString& rich) const override { return rich; }
    int ScreenPixelsPerInch() const override { return 96; }
    IGridClueDatabase* LendDatabase(const QString& fileName, bool create) override
    {
        // Nothing looks for an earlier loan, so asking twice for one file makes two separate
        // objects.
        pool.push_back(std::make_unique<TClueDatabase>(fileName, create));
        return pool.back().get();
    }
    // A returned loan is only counted; its object stays in pool, where a test can still read it.
    void FreeDatabase(IGridClueDatabase*) override { ++freed; }

    QString dir;
    std::vector<std::unique_ptr<TClueDatabase>> pool;
    int freed = 0;
};

} // namespace qlx::test
