/*
 * Changes the scores of a set of words across word lists, in bulk or one row at a time. For the
 * bulk change, PuzWdScoreWords prepares the words and ApplyPuzWdScores merges them into each list.
 * The editor keeps three views of the same lists in step: the rows with their scores in the active
 * list, MatchedForms with that list's spelling of each row's word, and WordListInfo with the score
 * of ShownWord in every list. Refresh rebuilds all three from the lists, and EditScore reads its
 * row and ShownWord again after writing.
 */
#include "wordlists/WordScores.h"

#include "base/Exceptions.h"
#include "base/WordFormats.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

namespace qlx {

namespace {

QString LettersOnly(const QString& w)
{
    QString out;
    out.reserve(w.size());
    for (QChar c : w)
        if (c != u' ' && c != u'\'' && c != u'-')
            out += c;
    return out;
}

} // namespace

QStringList PuzWdScoreWords(const QStringList& words, const IScorePuzzle* puzzle, bool upper)
{
    QStringList out;
    // The puzzle is asked only when no words were given; with neither, the result is empty.
    if (!words.isEmpty() || !puzzle) {
        for (const QString& w : words)
            out << (upper ? LettersOnly(w).toUpper() : w);
    } else {
        out = puzzle->Answers(upper);
    }
    // A word made up only of spaces, apostrophes and hyphens is empty once reduced, and is dropped
    // here.
    out.removeAll(QString());
    out.sort();
    out.removeDuplicates();
    return out;
}

void ApplyPuzWdScores(const QStringList& words, const std::vector<TWordList*>& lists, const TPuzWdScChange& c,
                      const QString& caption)
{
    if (words.isEmpty())
        return;
    TMergeWordRec opts;
    opts.SetToNotChangeBy = c.ToBut;
    // The clamps keep the values within int8_t, which ends at 127; a change of 300 is passed on as
    // 100.
    opts.ChangeBy = int8_t(std::clamp(c.ChangeBy, -100, 100));
    opts.SetToIfSame = int8_t(std::clamp(c.SetTo, 0, 100));
    opts.AllEquiv = c.Equiv;
    // The new spelling is asked for only together with equivalent matching; Forms alone has no
    // effect.
    opts.UseNewForm = c.Equiv && c.Forms;
    for (TWordList* l : lists)
        l->MergeList(words, opts, c.AddSc, !c.AddBut, caption, true, true);
}

TWordScoresEdit::TWordScoresEdit()
    : Rows({QStringLiteral("Palabra"), QStringLiteral("Puntaje")})
{
}

TWordList* TWordScoresEdit::ActiveList() const
{
    return Active >= 0 && Active < int(WordListInfo.size()) ? WordListInfo[size_t(Active)].List : nullptr;
}

int TWordScoresEdit::Lookup(int i, const QString& word, QString& form) const
{
    form.clear();
    TWordList* l = WordListInfo[size_t(i)].List;
    // The form was cleared above, so a failed lookup leaves no spelling from an earlier call. The
    // index i is not checked and must be valid.
    if (!l || !l->Status || word.trimmed().isEmpty())
        return -1;
    return l->GetWordScore(word, MatchEquiv, form);
}

void TWordScoresEdit::ChooseList(int index)
{
    if (index < 0 || index >= int(WordListInfo.size()))
        return;
    Active = index;
    Refresh();
}

void TWordScoresEdit::Refresh()
{
    // The keys are the rows' words and the values the active list's spellings, so another list or
    // other words make the whole map stale.
    MatchedForms.clear();
    if (ActiveList()) {
        for (TWordRow& r : Rows.Rows) {
            QString form;
            r.Score = Lookup(Active, r.Word, form);
            if (r.Score >= 0)
                MatchedForms.insert(r.Word, form);
        }
    }
    ShowWord(ShownWord);
}

void TWordScoresEdit::ShowWord(const QString& word)
{
    ShownWord = word;
    for (int i = 0; i < int(WordListInfo.size()); ++i) {
        TWordListStateInfo& info = WordListInfo[size_t(i)];
        info.Score = word.isEmpty() ? -1 : Lookup(i, word, info.Form);
        // A list without the word must show no spelling, even if the lookup wrote one.
        if (info.Score < 0)
            info.Form.clear();
    }
}

bool TWordScoresEdit::EditScore(int row, int score, const QString& oldText)
{
    if (row < 0 || row >= int(Rows.Rows.size()) || !ActiveList())
        return false;
    // The row counts in Rows.Rows, so a row of a sorted view has to be mapped to its source row
    // first.
    TWordRow& r = Rows.Rows[size_t(row)];
    const QString word = r.Word;
    // The edited word's own spelling in every list, whatever row was last
    // shown in the lists' column.
    std::vector<std::pair<int, QString>> targets; // list, spelling there
    std::vector<int> before(WordListInfo.size(), -1);
    std::vector<QString> forms(WordListInfo.size());
    for (int i = 0; i < int(WordListInfo.size()); ++i)
        before[size_t(i)] = Lookup(i, word, forms[size_t(i)]);
    // The replaced text tells the old score; only when it was empty does the active list's present
    // score stand in.
    const int activeOld = oldText.isEmpty() ? before[size_t(Active)] : oldText.toInt();
    for (int i = 0; i < int(WordListInfo.size()); ++i) {
        // In the same-score mode, an old score of 50 with lists at 50, 50 and 60 takes the first
        // two. A list without the word has -1 and is passed over.
        const bool take = Mode == EditSelectedList ? i == Active
            : Mode == EditAllListsWithWord         ? before[size_t(i)] >= 0
                                                   : before[size_t(i)] >= 0 && before[size_t(i)] == activeOld;
        // The active list is kept as a target even when it lacks the word, so that the user is
        // told of it below.
        if (take && (i == Active || before[size_t(i)] >= 0))
            targets.push_back({i, i == Active ? MatchedForms.value(word, forms[size_t(i)]) : forms[size_t(i)]});
    }
    bool stored = false;
    QStringList missing;
    for (const auto& [i, form] : targets) {
        TWordList* l = WordListInfo[size_t(i)].List;
        try {
            l->QueryModify();
        } catch (const EAbort&) {
            // A list whose change was called off is skipped without a message, and the others
            // still get the score.
            continue;
        }
        if (form.isEmpty() || !l->ChangeWordScore(form, score))
            missing << WordListInfo[size_t(i)].Name;
        else
            stored = true;
    }
    if (!missing.isEmpty())
        MsgBox(QStringLiteral("La palabra \"%1\" no está en la lista de palabras \"%2\"; no se cambió su puntaje.")
                   .arg(word, missing.join(QStringLiteral("\", \""))),
               QStringLiteral("Listas de palabras"), MB_OK | MB_ICONWARNING);
    // The row shows what the chosen list holds now.
    QString form;
    // Reading the list again also puts the old score back into the row when nothing was stored.
    r.Score = Lookup(Active, word, form);
    if (r.Score >= 0)
        MatchedForms.insert(word, form);
    else
        MatchedForms.remove(word);
    ShowWord(ShownWord);
    return stored;
}

void TWordScoresEdit::SetAllForms(int selectedRow)
{
    TWordList* list = ActiveList();
    if (!list)
        return;
    for (int k = 0; k < int(Rows.Rows.size()); ++k) {
        TWordRow& r = Rows.Rows[size_t(k)];
        QString form;
        // Equivalent spellings are matched here whatever MatchEquiv says, since finding a
        // different spelling is the purpose.
        const int score = list->GetWordScore(r.Word, true, form);
        if (score < 0 || form == r.Word)
            continue;
        r.Word = form;
        r.Score = score;
        // The row's word is now the list's own spelling, so it maps to itself and a later
        // EditScore finds it.
        MatchedForms.insert(form, form);
        if (k == selectedRow) {
            ShownWord = form;
            TWordListStateInfo& info = WordListInfo[size_t(Active)];
            if (info.Score < 0) {
                info.Score = score;
                info.Form = form;
            }
        }
        // Only rows tied to a slot pass their answer on; rows already spelled as in the list were
        // skipped above.
        if (Puzzle && r.Data)
            Puzzle->SetAnswer(r.Data, form, GetWordFormat(form));
    }
}

} // namespace qlx
