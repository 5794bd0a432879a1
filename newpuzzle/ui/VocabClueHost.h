#pragma once
// What the vocabulary set-up dialog's clue page needs of the main window:
// the names of the clue databases, a reference of the shared pool to the one
// chosen (the active puzzle's grid attached to it too), and the database
// indexing dialog.

#include "wordlists/WordListLetterMaps.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace qlx {

class TClueDatabase;

class IVocabClueHost {
public:
    virtual ~IVocabClueHost() = default;
    virtual QStringList DatabaseNames() = 0;
    // Attaches the active puzzle's grid to the named database (made when
    // missing) and lends the dialog a reference of its own; null when the
    // database cannot be had. Errors are raised.
    virtual TClueDatabase* TakeDatabase(const QString& name) = 0;
    virtual void FreeDatabase(TClueDatabase* db) = 0;
    // The indexing mode chosen in the indexing dialog; none when cancelled.
    virtual std::optional<TEquivSetting> AskIndexing(QWidget* owner, TEquivSetting current) = 0;
};

} // namespace qlx
