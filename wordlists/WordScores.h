#pragma once
// The scores of a set of words (a puzzle's answers, or words chosen in a
// list) in the open word lists: changing them in bulk, and the state of the
// word-score editor: which list is chosen, the list's spelling of each row,
// the score of one word in every list, and the three ways an edited score
// reaches the lists.

#include "wordlists/WordRowModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

class TWordList;

// The puzzle whose words the dialogs show (the grid's dialogs install it).
class IScorePuzzle {
public:
    virtual ~IScorePuzzle() = default;
    // The puzzle's answers; unformatted: without spaces and punctuation.
    virtual QStringList Answers(bool unformatted) const = 0;
    // The list last used for filling, and the puzzle's default list.
    virtual QString LastFillList() const = 0;
    virtual QString DefaultList() const = 0;
    // The grid's selection becomes these ids (null ones passed over).
    virtual void SelectSlots(const std::vector<const void*>& ids) = 0;
    // The clue of the slot (made when missing) takes the answer and format.
    virtual void SetAnswer(const void* slot, const QString& answer, const QString& format) = 0;
};

// The choices of "Cambiar puntuaciones de palabras".
struct TPuzWdScChange {
    bool ToBut = false; // set to SetTo rather than change by ChangeBy
    int ChangeBy = -1;
    int SetTo = 50;
    bool AddBut = false; // add the words a list lacks, scored AddSc
    int AddSc = 50;
    bool Equiv = false;
    bool Forms = false;
    bool Upper = false;
};

// The words a change works on, sorted: the given words (reduced to their
// letters and in capitals with upper), or, when none are given and there is
// a puzzle, its answers.
QStringList PuzWdScoreWords(const QStringList& words, const IScorePuzzle* puzzle, bool upper);
// Merges the words into each list with the change's options.
void ApplyPuzWdScores(const QStringList& words, const std::vector<TWordList*>& lists, const TPuzWdScChange& c,
                      const QString& caption);

// One open list in the editor, with the score and spelling of the word
// shown for every list (-1 when the list lacks it).
struct TWordListStateInfo {
    QString Name;
    TWordList* List = nullptr;
    int Score = -1;
    QString Form;
};

enum TScoreEditMode { EditSelectedList = 0, EditAllListsWithWord = 1, EditAllWithSameScore = 2 };

class TWordScoresEdit {
public:
    TWordScoresEdit();

    TWordRowStore Rows;
    std::vector<TWordListStateInfo> WordListInfo;
    int Active = -1;
    QHash<QString, QString> MatchedForms;
    bool MatchEquiv = false;
    TScoreEditMode Mode = EditSelectedList;
    IScorePuzzle* Puzzle = nullptr;
    // The word whose score in every list is shown (empty: none).
    QString ShownWord;

    TWordList* ActiveList() const;
    // Chooses a list: every row shows its score there.
    void ChooseList(int index);
    // Every row's score in the chosen list again (after a list changed).
    void Refresh();
    // The per-list scores of one word (empty: none shown).
    void ShowWord(const QString& word);

    // A score typed into a row: stores it in the lists the mode says. The
    // row shows what the chosen list holds afterwards. A list that no longer
    // has the word is reported. Returns false when nothing was stored.
    bool EditScore(int row, int score, const QString& oldText);

    // Every row that the chosen list spells otherwise takes the list's
    // spelling and score, and its slot the answer and its format.
    // selectedRow: the only selected row, or -1.
    void SetAllForms(int selectedRow);

private:
    // The score and spelling of word in list i.
    int Lookup(int i, const QString& word, QString& form) const;
};

} // namespace qlx
