// Whole words in the grid: writing a word into a slot with the clue
// bookkeeping that goes with it, the slot's answer text, temporary letters
// and the default word list.

#include "base/CodePages.h"
#include "base/WordFormats.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"
#include "wordlists/RegEx.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListLetterMaps.h"
#include "wordlists/WordListList.h"

namespace qlx {

namespace {

// Whether storing s as the slot's answer changes what its clue holds.
bool SlotSolutionDiffers(const TGrid& g, const QPoint& p, bool across, bool themeWord, const QString& s)
{
    // Off the grid there is nothing to store, so nothing differs. SetSlotSolution relies on this
    // to leave before it uses its square.
    if (!g.IsInGrid(p))
        return false;
    const TClue* clue = g.GetSq(p.x(), p.y())->Clue(across);
    // A missing clue counts as a difference because storing would create one. So does a clue whose
    // recorded grid letters or format are out of date, even if its answer is the same.
    if (!clue || clue->GridString != g.GetGridString(p, across)
        || clue->Format != (s.isEmpty() ? QString() : GetWordFormat(s)))
        return true;
    // The same answer written again keeps its tags and theme mark.
    if (clue->Solution == s && !s.isEmpty())
        return themeWord && !clue->IsTheme;
    // Reached with another answer or an empty one. An empty answer over an empty one still differs
    // if the theme mark changes or tags are left to clear.
    return clue->Solution != s || clue->IsTheme != themeWord || !clue->Tags.isEmpty();
}

} // namespace

void TGrid::DetachClue(TSquare* sq, bool across)
{
    TClue* clue = sq->Clue(across);
    if (!clue)
        return;
    if (clue->Links) {
        // The chain no longer spells one answer: its clues fall apart.
        ClearClueLinks(sq, across);
        clue->TextClue.clear();
        clue->PlainText = true;
    }
    OrphanClue(sq, across);
}

// Takes the clue out of its square in any case. It is kept among the orphans only if it has a clue
// or an answer and also a GridString; otherwise it is freed on return.
void TGrid::OrphanClue(TSquare* sq, bool across)
{
    std::unique_ptr<TClue> taken = sq->TakeClue(across);
    if (!taken || (!TClue::HasClue(taken.get()) && taken->Solution.isEmpty()) || taken->GridString.isEmpty())
        return;
    // Notes the slot it came from, which RestoreClues also puts back on clues it returns.
    taken->OrphanedAt = sq->Pos();
    taken->OrphanedAcross = across;
    m_orphanClues.push_back(std::move(taken));
}

// Writes w from p onwards, recording each changed square first, and then brings the slot's clue
// into line. s is the answer as it is to be stored, while gridString, when given, supplies the
// letters for the squares. Running off the grid or into a block leaves the letters already written
// but skips the clue work; the Finish destructor still closes the undo step.
void TGrid::InsertWordAt(QPoint p, bool across, const QString& s, bool draw, const QString& gridString,
                         bool insertBlock, bool themeWord)
{
    const QString w = !gridString.isEmpty() ? gridString : UserUpperCase(StripWordSeparators(s));
    m_histList->SetEndOp(true);
    m_histList->NoteClues();
    struct Finish {
        TGrid& g;
        bool draw;
        ~Finish()
        {
            // A letter the code lacks joins it at the renumbering: the code
            // as it was goes into this word's undo step, not one of its own
            // that each undo would make again.
            if (g.ClueSettings().Numbering == TNumberingMethod::ByLetter)
                g.UpdateNumbers();
            g.m_histList->SetEndOp(true);
            if (draw && g.m_view)
                g.m_view->DrawCursor();
        }
    } finish{*this, draw};

    const QString upper = w.toUpper();
    const QPoint first = p;
    // k counts characters of w, not squares, because one square may hold several letters.
    qsizetype k = 0;
    for (qsizetype step = 0; step < w.size() && k < w.size(); ++step) {
        if (!IsInGrid(p) || !SqAt(p)->IsLet())
            return; // off the grid or into a block: no clue bookkeeping
        TSquare* sq = SqAt(p);
        const QString text = sq->LetterText();
        // A square already spelling the next letters is kept whole. For QUEEN over squares QU, E,
        // E, N, k goes 0, 2, 3, 4, 5.
        if (text.size() >= 2 && upper.mid(k, text.size()) == text.toUpper()) {
            k += text.size();
        } else {
            // A locked square keeps its letter, but k still moves on so that the rest of the word
            // stays aligned.
            if (!sq->Locked()) {
                const QString letter(w[k]);
                // Only a real change makes an undo entry.
                if (letter != sq->LetterTextOrBlank()) {
                    AddHist(*sq);
                    sq->SetLetterText(letter);
                }
            }
            ++k;
        }
        if (draw)
            RedrawSquareFully(*sq);
        p = NextSquarePos(p, across);
    }

    TSquare* start = SqAt(first);
    if (TClue* clue = start->Clue(across)) {
        // Compared after the letters are written: a clue that belonged to another word leaves the
        // slot before the new answer is stored, unless the host forbids orphaning.
        if (clue->GridString != GetGridString(first, across) && !(m_host && m_host->NoOrphaning()))
            DetachClue(start, across);
    }
    // A word with open letters is no answer, so the clue's stored solution is left alone.
    if (!w.contains(QLatin1Char('?')) && !w.contains(QChar(BlankLetter))) {
        // What the slot's clue stored beside its text (its answer's
        // spelling, tags, theme mark) goes into the word's undo step, even
        // where every letter was there already.
        if (SlotSolutionDiffers(*this, first, across, themeWord, s))
            m_histList->KeepClue(*start, across);
        SetSlotSolution(first, across, themeWord, s);
    }
    // p now stands one past the last letter. The word is closed off there only without symmetry
    // and only on a blank square, so no letter is overwritten; in a grid without blocks a bar does
    // the work.
    if (insertBlock && IsInGrid(p) && EditRules().Sym == TSymmetry::NoSym && SqAt(p)->IsBlank()) {
        if (EditRules().NoBlocks)
            ChangeBarWithSymmetry(SqAt(p), !across);
        else
            (this->*Input().FirstBlockProc)(SqAt(p));
    }
}

void TGrid::InsertWord(bool across, const QString& s, bool draw, const QString& gridString, bool insertBlock)
{
    InsertWordAt(GetWordStart(CPos, across), across, s, draw, gridString, insertBlock, false);
}

// Stores s as the slot's answer, together with the letters and format it belongs to. The change
// mark is set only if something differs.
void TGrid::SetSlotSolution(const QPoint& p, bool across, bool themeWord, const QString& s)
{
    TSquare* sq = GetSq(p.x(), p.y());
    const QString gs = GetGridString(p, across);
    if (!SlotSolutionDiffers(*this, p, across, themeWord, s))
        return; // the change mark stays as it was
    TClue* clue = sq->GetMakeClue(across);
    if (!clue)
        return; // off the grid
    // Must be worked out before the fields below are overwritten. With the same answer and the
    // same letters, the call is here only for a changed format or a new theme mark, so the tags
    // and an existing mark survive.
    const bool same = clue->Solution == s && !s.isEmpty() && clue->GridString == gs;
    clue->Solution = s;
    clue->Format = s.isEmpty() ? QString() : GetWordFormat(s);
    clue->GridString = gs;
    clue->IsTheme = themeWord || (same && clue->IsTheme);
    if (!same)
        clue->Tags.clear();
    SetChangedMark(true);
}

// Prefers the stored answer, with its own spelling, and otherwise reads the letters from the
// squares. fromGrid forces the second way.
QString TGrid::GetSolutionWord(const QPoint& pos, bool across, bool uppercase, bool fromGrid) const
{
    const QPoint start = GetWordStart(pos, across);
    const TClue* clue = IsInGrid(start) ? SqAt(start)->Clue(across) : nullptr;
    // One walk of the squares gives the letters and the rebus texts.
    QString template_, rebus;
    for (const TSquare* sq : GetWordSquares(start, across, !fromGrid)) {
        template_ += sq->WideLetter();
        rebus += sq->LetterTextOrBlank();
    }
    QString result;
    // The stored answer counts only while the slot is full and its letters still match those the
    // answer was stored for.
    if (clue && !clue->Solution.isEmpty() && !fromGrid && !template_.contains(QChar(BlankLetter))
        && GetGridString(start, across) == clue->GridString) {
        result = clue->Solution;
    } else {
        // Letters read from the squares come out in lower case, except that a single letter is put
        // in upper case.
        result = BlanksToQuestionMarks(UserLowerCase(rebus));
        if (result.size() == 1)
            result = UserUpperCase(result);
        if (clue && clue->Solution.isEmpty() && !clue->Format.isEmpty() && !fromGrid) {
            QString formatted;
            if (!ApplyWordFormat(result, clue->Format, false, formatted))
                result = formatted;
        }
    }
    return uppercase ? UserUpperCase(result) : result;
}

bool TGrid::HasBlanks() const
{
    for (const auto& sq : m_squares)
        if (sq->IsBlank())
            return true;
    return false;
}

// With draw set, only squares that showed a temporary letter are redrawn.
void TGrid::ClearTempStatus(bool draw)
{
    for (const auto& sq : m_squares) {
        // Deselection leaves the blank code: no letter either.
        const bool shown = !sq->TempStatus().isEmpty() && sq->TempStatus() != QString(QChar(BlankLetter));
        // The blank code is "no temporary letter": an empty text would be
        // drawn in place of the square's own letter, hiding every letter.
        sq->SetTempStatus(QString(QChar(BlankLetter)));
        sq->SetTempIsForced(false);
        if (draw && shown)
            SquareRedraw(sq->Pos());
    }
}

void TGrid::ClearTempBold()
{
    for (const auto& sq : m_squares)
        sq->SetTempBold(0);
}

// Picks the global or the puzzle's own list name, and replaces it by the host's offer if that list
// is not open. With no offer the unopened name is returned, so callers must be ready for IndexOf
// to give a negative index.
QString TGrid::GetDefaultList() const
{
    if (!m_host)
        return Fill().FDefaultList;
    const TGridWordSettings s = m_host->WordSettings();
    const QString name = s.GlobalListUsage ? s.GlobalDefaultList : Fill().FDefaultList;
    // A puzzle that names no open list (a new one names none) works with the
    // list its setter would choose, not with whichever list sorts first.
    const TWordListNameList* open = m_host->OpenWordLists();
    if (open && open->IndexOf(name) < 0) {
        const QString offered = m_host->OfferedListName();
        if (!offered.isEmpty())
            return offered;
    }
    return name;
}

uint8_t TGrid::GridChar(QChar c) const
{
    return WideCharToCharset(c, Look().Font.Charset());
}

// With global list usage GetDefaultList reads the host's name and not the puzzle's, so both are
// set; otherwise the change would not be seen.
void TGrid::SetDefaultList(const QString& name)
{
    Fill().FDefaultList = name;
    if (m_host && m_host->WordSettings().GlobalListUsage)
        m_host->SetGlobalDefaultList(name);
}

// ---------------------------------------------------------------- auto-find

bool WordMatchesPattern(const QString& w, const QString& pattern, const QString& vowels)
{
    if (pattern.size() < w.size())
        return false;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar p = pattern[i];
        if (p.unicode() == BlankLetter || w[i].toUpper() == p.toUpper())
            continue;
        // In the pattern @ takes a vowel and # takes any character that is not in vowels.
        const bool vowel = vowels.contains(w[i], Qt::CaseInsensitive);
        if ((p == QLatin1Char('@') && vowel) || (p == QLatin1Char('#') && !vowel))
            continue;
        return false;
    }
    // The word may stop early only in front of a blank. With _ as blank, CAT fits C_T_S but not
    // CATS, where the S would run on from it.
    return pattern.size() == w.size() || pattern[w.size()].unicode() == BlankLetter;
}

// A UTF-8 list fits every font, equal charsets fit, and 0 and 1 are taken as interchangeable.
bool ListCharsetFits(int listCharset, int fontCharset)
{
    return listCharset == kCharsetUTF8 || listCharset == fontCharset || (listCharset == 0 && fontCharset == 1)
        || (listCharset == 1 && fontCharset == 0);
}

namespace {

constexpr int kMaxAutoFindLists = 16;
// Measured on the text with multi-letter squares spelt out, so a slot of fewer squares can exceed
// it.
constexpr int kMaxAutoFindLength = 50;

QString AutoFindCaption()
{
    return QStringLiteral("AutoBúsqueda");
}

// A square text copied into the finder's expression: wildcards of the
// finder stay, everything else stands for itself.
QString QuoteForFinder(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('#') || c == QLatin1Char('@'))
            out += c;
        else
            out += QuoteRegEx(QString(c));
    }
    return out;
}

// The expression for "any length": the fixed start, then at every run of
// blanks either the word ends inside the run or runs through it and goes on
// with the letters after it.
QString AnyLengthExpression(const QString& t, int leadingBlanks)
{
    QString r = QStringLiteral("\\^");
    qsizetype c = 0; // 0-based scan position
    if (leadingBlanks >= 1) {
        // Leading blanks may be used in part or not at all: __AB gives \^.{0,2}AB$.
        r += QStringLiteral(".{0,%1}").arg(leadingBlanks);
        c = leadingBlanks;
    } else {
        // Without leading blanks the first three positions are fixed, a blank among them standing
        // for exactly one letter. A text shorter than three is used up here and the loop below
        // does not run.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, t.size()); ++i)
            r += t[i].unicode() == BlankLetter ? QStringLiteral(".") : QuoteForFinder(QString(t[i]));
        c = 3;
    }
    int open = 0;
    while (c < t.size()) {
        if (t[c].unicode() != BlankLetter) {
            qsizetype e = c;
            while (e < t.size() && t[e].unicode() != BlankLetter)
                ++e;
            r += QuoteForFinder(t.mid(c, e - c));
            c = e;
            continue;
        }
        qsizetype e = c;
        while (e + 1 < t.size() && t[e + 1].unicode() == BlankLetter)
            ++e;
        const qsizetype len = e - c + 1;
        // A run at the very end needs no alternative, since nothing follows it: CAT__ gives
        // \^CAT.{0,2}$.
        if (e == t.size() - 1) {
            r += QStringLiteral(".{0,%1}").arg(len);
            break;
        }
        // The left branch ends the word inside the run, the right one fills the run and goes on.
        // CAT__S gives \^CAT(.?|..S)$, so CAT and CATS match, and so does a word with S in sixth
        // place.
        r += QLatin1Char('(');
        ++open;
        // At most len - 1 letters here, because a word that fills the run would touch the letter
        // after it.
        if (len >= 2)
            r += QStringLiteral(".{0,%1}").arg(len - 1);
        r += QLatin1Char('|');
        r += len < 4 ? QString(len, QLatin1Char('.')) : QStringLiteral(".{%1}").arg(len);
        c = e + 1;
    }
    // The groups nest, each inside the right branch of the one before, so they all close together
    // at the end.
    r += QString(open, QLatin1Char(')'));
    r.replace(QStringLiteral(".{0,1}"), QStringLiteral(".?"));
    r += QLatin1Char('$');
    return r;
}

} // namespace

// A charset of -1 means that of the grid's font, and charset 0 goes straight to the default list.
// Otherwise the first list with that charset or UTF-8 wins, with the default list as fallback. The
// result is negative if no lists are available or the default one is not open either.
int TGrid::FirstWLIndexFromCharset(int charset) const
{
    const TWordListNameList* open = m_host ? m_host->OpenWordLists() : nullptr;
    if (!open)
        return -1;
    if (charset == -1)
        charset = Look().Font.Charset();
    const int def = open->IndexOf(GetDefaultList());
    if (charset == 0)
        return def;
    for (int i = 0; i < open->Count(); ++i) {
        const TWordList* list = open->GetList(i);
        if (list && (list->FontID == charset || list->FontID == kCharsetUTF8))
            return i;
    }
    return def;
}

// Collects up to kMaxAutoFindLists open lists that fit the font and makes them the puzzle's lists.
// Names and Lists are filled in step, so one index serves both.
TGrid::TAutoFindLists TGrid::FillAutoFindLists()
{
    TAutoFindLists result;
    Fill().WordLists.clear();
    const TWordListNameList* open = m_host ? m_host->OpenWordLists() : nullptr;
    for (int i = 0; open && i < open->Count() && result.Names.size() < kMaxAutoFindLists; ++i) {
        TWordList* list = open->GetList(i);
        if (!list || !ListCharsetFits(list->FontID, Look().Font.Charset()))
            continue;
        result.Names << open->Name(i);
        result.Lists.push_back(list);
    }
    Fill().WordLists = result.Names;
    return result;
}

// Settles which lists a search uses: the global ones if so set, else the puzzle's, else all that
// fit. Names that are no longer open are dropped, and if none remain it falls back to
// FillAutoFindLists.
TGrid::TAutoFindLists TGrid::UpdateWordListsForAutoFind()
{
    const TGridWordSettings settings = m_host ? m_host->WordSettings() : TGridWordSettings();
    if (settings.GlobalListUsage) {
        Fill().UseAllLists = false;
        Fill().WordLists = settings.GlobalAutoFindLists;
    }
    if (Fill().WordLists.isEmpty())
        Fill().UseAllLists = true;
    if (Fill().UseAllLists)
        return FillAutoFindLists();
    const TWordListNameList* open = m_host ? m_host->OpenWordLists() : nullptr;
    TAutoFindLists result;
    // Runs backwards so that a removal does not shift the names still to be checked.
    for (qsizetype i = Fill().WordLists.size() - 1; i >= 0; --i) {
        const int index = open ? open->IndexOf(Fill().WordLists[i]) : -1;
        if (index < 0)
            Fill().WordLists.removeAt(i);
    }
    for (const QString& name : std::as_const(Fill().WordLists)) {
        result.Names << name;
        // Every name left was found in open just above, so open is not null when this runs.
        result.Lists.push_back(open->GetList(open->IndexOf(name)));
    }
    if (result.Names.isEmpty())
        return FillAutoFindLists();
    // The default list has to be one of those searched, so the first one takes over if it is not.
    if (!result.Names.contains(GetDefaultList()))
        SetDefaultList(result.Names.first());
    return result;
}

void TGrid::ShowWordFinder(const QString& searchText, bool fixedSelection, int maxLen)
{
    if (!m_dialogs)
        return;
    IGridDialogs::TWordFindRequest request;
    request.SearchText = searchText;
    request.FixedSelection = fixedSelection;
    request.OnShowTabIndex = FirstWLIndexFromCharset(-1);
    request.MaxWordLen = maxLen;
    m_dialogs->ShowWordFind(*this, request);
}

// Looks for words for the slot at the cursor. An exact-length search without wildcards opens the
// suggestion dialog and writes the chosen word; the other cases build an expression and pass it to
// the word finder. The guard objects undo temporary changes on every way out.
void TGrid::AutoFind(bool across, TAutoFindOpt varLength)
{
    if (EditViewRefused())
        return;
    QString t = GetWordFromW(CPos, across, false);
    // No word in the wanted direction, so the other one is tried; everything below uses the
    // direction settled here.
    if (t.size() < 2) {
        across = !across;
        t = GetWordFromW(CPos, across, false);
    }
    if (t.size() <= 1)
        return;
    if (GetRebusWordFrom(CPos, across, false).size() > kMaxAutoFindLength) {
        MsgBox(QStringLiteral("La palabra es muy larga para AutoBúsqueda"), AutoFindCaption(), MB_ICONERROR);
        return;
    }
    // The temporary letters of the dialogs never outlive the command.
    struct Cleanup {
        TGrid& g;
        ~Cleanup() { g.ClearTempStatus(false); }
    } cleanup{*this};

    // The lists are looked up, not chosen: the puzzle's own list usage is
    // kept as it was unless the user changes the lists in the dialog.
    struct KeepLists {
        TGrid& g;
        bool useAll;
        QStringList lists;
        bool changed = false;
        ~KeepLists()
        {
            if (changed)
                return;
            g.Fill().UseAllLists = useAll;
            g.Fill().WordLists = lists;
        }
    } keepLists{*this, Fill().UseAllLists, Fill().WordLists};
    const TAutoFindLists lists = UpdateWordListsForAutoFind();
    const TGridWordSettings settings = m_host ? m_host->WordSettings() : TGridWordSettings();
    const std::vector<TSquare*> squares = GetWordSquares(CPos, across, false);
    const QPoint start = squares.front()->Pos();
    const auto hasWildcards = [](const QString& s) {
        return s.contains(QLatin1Char('#')) || s.contains(QLatin1Char('@'));
    };
    // Only a full slot is opened up for alternatives. In CAT with a complete crossing through the
    // A alone, the template becomes _A_.
    if (settings.AutofindAlternatives && !t.contains(QChar(BlankLetter))
        && (varLength == TAutoFindOpt::AutoFindFit || !hasWildcards(t))) {
        // Only letters held by complete crossing words stay fixed.
        for (size_t i = 0; i < squares.size(); ++i) {
            const QString crossing = GetWordFromW(squares[i]->Pos(), !across, false);
            // A square without a crossing word is opened too, since no other word depends on its
            // letter.
            if (crossing.size() <= 1 || crossing.contains(QChar(BlankLetter)))
                t[qsizetype(i)] = QChar(BlankLetter);
        }
    }
    // Until here t holds one character per square, which the indexing relies on. Now the letters
    // of multi-letter squares are spelt out, so t may become longer than squares.
    QString full;
    for (size_t i = 0; i < squares.size(); ++i) {
        const QChar c = t[qsizetype(i)];
        full += c.unicode() != BlankLetter && squares[i]->IsRebus() ? squares[i]->LetterText() : QString(c);
    }
    t = full;

    if (varLength != TAutoFindOpt::AutoFindFit || hasWildcards(t)) {
        QString search;
        bool fixedSelection = false;
        if (varLength == TAutoFindOpt::AutoFindAnyMax) {
            qsizetype n = t.size();
            // Trailing blanks become one star, so CAT__ searches for CAT*. At least one character
            // is kept, even when all are blank.
            while (n > 1 && t[n - 1].unicode() == BlankLetter)
                --n;
            search = BlanksToQuestionMarks(n < t.size() ? t.left(n) + QLatin1Char('*') : t);
        } else if (varLength == TAutoFindOpt::AutoFindAny) {
            QPoint selStart;
            bool selAcross = true;
            const QString selected = SelectedWord(CPos, selStart, selAcross);
            int leadingBlanks = 0;
            if (!selected.isEmpty()) {
                // A selection replaces the whole slot as the template, and its leading blanks
                // become optional letters. Without one, leadingBlanks stays 0 and the first three
                // positions are fixed.
                t = selected;
                fixedSelection = true;
                while (leadingBlanks < t.size() && t[leadingBlanks].unicode() == BlankLetter)
                    ++leadingBlanks;
            }
            search = AnyLengthExpression(t, leadingBlanks);
        } else {
            search = BlanksToQuestionMarks(t);
        }
        ShowWordFinder(search, fixedSelection, int(t.size()));
        return;
    }

    // The suggestion dialog.
    SelectWord(across, false);
    // Declared after the selection is made, so the selection is cleared on each return below, with
    // or without a chosen word.
    struct Deselect {
        TGrid& g;
        ~Deselect() { g.ClearSelection(); }
    } deselect{*this};
    IGridDialogs::TAutoFindRequest request;
    request.Template = t;
    qsizetype k = 0;
    for (TSquare* sq : squares) {
        if (k >= t.size())
            break;
        if (t[k].unicode() == BlankLetter) {
            IGridDialogs::TAutoFindRequest::TInterlock lock;
            const std::vector<TSquare*> crossing = GetWordSquares(sq->Pos(), !across, false);
            // A square with no crossing word still gets an entry, an empty one, so Interlocks
            // keeps step with the template.
            if (crossing.size() >= 2) {
                for (size_t j = 0; j < crossing.size(); ++j) {
                    const TSquare* c = crossing[j];
                    if (c == sq) {
                        // A letter position in the crossing's text, which
                        // spells multi-letter squares out.
                        lock.Pos = int(lock.Text.size()) + 1;
                        // This square may still hold the letter that was opened up above; a blank
                        // in its place keeps the old letter from limiting the alternatives.
                        if (settings.AutofindAlternatives) {
                            lock.Text += QChar(BlankLetter);
                            continue;
                        }
                    }
                    lock.Text += c->LetterTextOrBlank();
                }
            }
            request.Interlocks.push_back(lock);
            ++k;
        } else {
            // One empty entry per character: a square holding QU adds two and moves k by two.
            const qsizetype len = std::max<qsizetype>(1, sq->LetterText().size());
            for (qsizetype j = 0; j < len; ++j)
                request.Interlocks.emplace_back();
            k += len;
        }
    }
    request.ListNames = lists.Names;
    request.Lists = lists.Lists;
    // Is -1 when the default list is not among the lists searched.
    request.DefIndex = int(lists.Names.indexOf(GetDefaultList()));
    request.CrossButton = settings.CheckIntersections;
    if (!t.contains(QChar(BlankLetter)))
        request.SolWd = GetSolutionWord(start, across, false, false);
    if (!m_dialogs)
        return;
    const IGridDialogs::TAutoFindResult chosen = m_dialogs->AutoFindMatch(*this, request);
    if (!chosen.Word.isEmpty()) {
        QString word = chosen.Word;
        if (chosen.List && chosen.List->Unformatted)
            word = UserLowerCase(word);
        // The letters for the squares are derived apart from the spelling. InsertWordAt writes key
        // into the grid and stores word as the answer.
        const QString key = chosen.List ? chosen.List->UnPunctEquiv(word) : UserUpperCase(StripWordSeparators(word));
        InsertWordAt(start, across, word, false, key, false, false);
        NotifyChanged(false);
    }
    // Has to be set before the function ends, or the KeepLists destructor would put the old lists
    // back over the user's choice.
    keepLists.changed = chosen.ListsChanged;
    if (chosen.ListsChanged && m_editServices)
        ReStartBackgroundFiller();
    if (chosen.DoFindWord)
        ShowWordFinder(chosen.SearchText, false, int(t.size()));
}

// Previews the word picked in the finder as temporary letters; the squares' own letters do not
// change. With no key, or more than one, it only clears the earlier preview, and during a fill
// even that is left out.
void TGrid::FindWordMatchesClick(const QStringList* selectedKeys, bool fixedSelection)
{
    if (!Fill().Filling) {
        // The fixed selection has to survive, because the run to search is read from it below.
        if (fixedSelection) {
            ClearTempStatus(true);
        } else {
            ClearTempStatus(false);
            ClearSelection();
        }
    }
    if (EditRules().LockedGrid || !selectedKeys || selectedKeys->size() != 1)
        return;
    const QString w = selectedKeys->first();
    if (w.isEmpty())
        return;
    // Squares that may show a preview letter: blanks and the two wildcards.
    const auto open = [](const TSquare* sq) {
        return sq->IsBlank() || sq->LetterText() == QLatin1String("#") || sq->LetterText() == QLatin1String("@");
    };
    const auto show = [this](TSquare* sq, const QString& letter) {
        sq->SetTempStatus(letter);
        sq->SetTempIsForced(true);
        SquareRedraw(sq->Pos());
    };
    if (fixedSelection) {
        QPoint selStart;
        bool selAcross = true;
        const QString r = SelectedWord(CPos, selStart, selAcross);
        if (r.size() < w.size())
            return;
        // The run's squares and the character offset each begins at.
        std::vector<TSquare*> run;
        std::vector<qsizetype> offsets;
        qsizetype chars = 0;
        for (QPoint p = selStart; chars < r.size() && IsInGrid(p); p = NextSquarePos(p, selAcross)) {
            run.push_back(SqAt(p));
            // Offsets count characters, not squares: the squares C, QU and a blank begin at 0, 1
            // and 3.
            offsets.push_back(chars);
            chars += SqAt(p)->LetterTextOrBlank().size();
        }
        const QString vowels = m_host ? m_host->WordSettings().Vowels : QString();
        // The first pass passes over stretches of nothing but blanks, so a place that uses letters
        // already present wins. CAT over ____A__ goes to offset 3, where the second pass alone
        // would take offset 0.
        for (bool skipBlankRuns : {true, false}) {
            for (size_t first = 0; first < run.size(); ++first) {
                const qsizetype o = offsets[first];
                // Offsets only grow, so no later square leaves room for the word either.
                if (o + w.size() > r.size())
                    break;
                const QString under = r.mid(o, w.size());
                if (skipBlankRuns && under == QString(w.size(), QChar(BlankLetter)))
                    continue;
                // The pattern runs on to the end of the selection, so the character after the word
                // is checked as well.
                if (!WordMatchesPattern(w, r.mid(o), vowels))
                    continue;
                qsizetype k = 0;
                for (size_t i = first; i < run.size() && k < w.size(); ++i) {
                    TSquare* sq = run[i];
                    if (open(sq)) {
                        show(sq, QString(w[k]));
                        ++k;
                    } else {
                        // Filled squares keep their letters and use up as many characters of w as
                        // they hold.
                        k += sq->LetterText().size();
                    }
                }
                return;
            }
        }
        return;
    }
    // Without a fixed selection the word is laid from the start of the current slot, and the
    // squares that receive letters are also selected.
    qsizetype k = 0;
    for (TSquare* sq : GetWordSquares(CPos, CurrentDirec, false)) {
        if (k >= w.size())
            break;
        if (open(sq)) {
            show(sq, QString(w[k]));
            sq->SetSelected(true);
            Input().SomeSel = true;
            ++k;
        } else {
            // At least one character is used up, even by a square with an empty text, so the
            // letters after it stay in step.
            k += std::max<qsizetype>(1, sq->LetterText().size());
        }
    }
}

} // namespace qlx
