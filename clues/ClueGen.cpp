/*
 * Writes the instructions that ask a text service for crossword clues or theme words, and brings a
 * reply with clues back into the grid. CollectClueGenWords turns the grid's words into rows,
 * MatchClueReply fills the rows from the reply, and UseGeneratedClues stores the checked ones in
 * the slots the rows have carried along. The line format requested in ClueGenInstructions is the
 * one MatchClueReply takes apart, so the two have to change together. Text from the reply passes
 * through PlainServiceText before it is kept.
 */
#include "clues/ClueGen.h"

#include "base/GeneralProcs.h"
#include "base/WordFormats.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"

#include <QLocale>

#include <algorithm>

namespace qlx {

namespace {

// Serves both as an entry of the style list and as the value ClueGenInstructions compares with to
// ask for translations instead of clues.
const QString kTranslation = QStringLiteral("Traducción directa");

bool NoLanguageOrEnglish(const QString& l)
{
    return l.isEmpty() || l.contains(QStringLiteral("English"));
}

// Trailing ":" and "." dropped, trimming after each.
QString WithoutTrailingMarks(QString s)
{
    s = s.trimmed();
    // Looping handles mixed endings: "Felino. :" loses the colon, then the space, then the full
    // stop.
    while (s.endsWith(u':') || s.endsWith(u'.'))
        s = s.chopped(1).trimmed();
    return s;
}

// One line of the reply, split at its first colon into the answer and the clue.
struct TReplyLine {
    QString Name;
    QString Value;
    // The value as it came, before cleaning.
    QString RawValue;
};

// The answer's form in brackets at the end of a clue ("... [Tom, Dick and
// Harry]"), where its brackets start; empty when the clue has none.
QString BracketForm(const QString& clue, qsizetype& open)
{
    // Set even when the clue does not end in a bracket, so a caller has to test for the closing
    // bracket as well as for the position.
    open = clue.indexOf(u'[');
    if (!clue.endsWith(u']') || open < 0)
        return {};
    // For "xx [Indian]" the bracket opens at 3 and the size is 11, so six characters from position
    // 4 are taken.
    return clue.mid(open + 1, clue.size() - open - 2).trimmed();
}

} // namespace

// The chosen text itself goes into the instructions as the required style, apart from the
// translation entry, which is recognised by comparison and must remain the shared constant.
QStringList ClueGenStyles()
{
    return {QStringLiteral("Periódico"),
            QStringLiteral("Periódico americano"),
            QStringLiteral("Rompecabezas rápido"),
            QStringLiteral("Educación (escuela secundaria)"),
            QStringLiteral("Educación (universidad)"),
            QStringLiteral("Educación (vocabulario técnico)"),
            kTranslation,
            QStringLiteral("Definiciones de cada palabra"),
            QStringLiteral("Rellenar los espacios en blanco"),
            QStringLiteral("Sinónimos (donde sea posible)"),
            QStringLiteral("Juego de palabras ingenioso"),
            QStringLiteral("Juego de palabras atrevido")};
}

QStringList ClueGenLanguages()
{
    // One language to a line; an entry added without its line break would run together with its
    // neighbour.
    return QStringLiteral("Español (España)\nEspañol (Latinoamérica)\nInglés americano\nInglés británico\n"
                          "Inglés internacional\nAfrikáans\nAlemán\nBengalí\nChino (simplificado)\n"
                          "Chino (tradicional)\nCheco\nCoreano\nDanés\nHolandés\nFinlandés\nFrancés\nGriego\n"
                          "Guyaratí\nHindi\nIndonesio\nItaliano\nJaponés\nLatín\nMalayo\nMaratí\nNoruego\nPolaco\n"
                          "Portugués\nRuso\nSwahili\nSueco\nTamil\nTélugu\nTailandés\nTurco\nVietnamita")
        .split(u'\n');
}

// Builds the instructions for a list of answers or, with oneAnswer, for several clues to a single
// one. The two replies differ in form: lines of "solution word: clue text" for a list, bare clues
// for one answer. MatchClueReply looks for the answer before the colon, so it fits only the list
// form.
QString ClueGenInstructions(const TClueGenOptions& o, bool oneAnswer)
{
    const QString L = o.Language.trimmed();
    const QString S = o.Style.trimmed();
    const QString X = o.Extra.trimmed();
    // True for ordinary clues, false for direct translation. A translation request names its
    // language in its main sentence and leaves out the style and language lines further down.
    const bool T = S != kTranslation;
    const bool english = o.InterfaceCode.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    const QString U = english ? QStringLiteral("English") : o.InterfaceName;
    // Without a chosen language the clues are asked for in the language of the interface.
    const QString LorU = L.isEmpty() ? U : L;
    QString out;
    if (!oneAnswer) {
        out += QStringLiteral("Here are some solution words in a crossword puzzle. ");
        if (T) {
            // MatchClueReply depends on this format: it splits the reply at line breaks and each
            // line at its first colon.
            out += QStringLiteral(
                "Write new clues for each word, and output in the format \"solution word: clue text\" "
                "with each word and clue on a separate line (no other output). ");
            out += QStringLiteral("Make sure no repetition between clues, and not using any of the answer words in the "
                                  "clues. Clues should be concise where possible. Do not write anagram clues.");
            // The form in brackets comes back as a better spelling of the answer, which
            // MatchClueReply puts into the row in place of the grid's spelling.
            if (NoLanguageOrEnglish(L))
                out += QStringLiteral("If the capitalization or punctuation of the solution word is clearly incorrect "
                                      "in the original language (e.g. all uppercase, where should be lower case), ")
                    + QStringLiteral("include the corrected version in [] at the end of the clue, in the original "
                                     "language. Do not expand abbreviations. Allow variant spellings or alternative "
                                     "accents without correction. ")
                    + QStringLiteral("If the word is a variant spelling, do not include the more common spelling in "
                                     "[] after the clue.");
        } else {
            out += QStringLiteral("Each clue should be the translation into ") + LorU
                + QStringLiteral(", in the format \"solution word: translation\", each on a separate line (no other "
                                 "output) - don't translate the solution word.");
        }
        // An answer left out of the reply is expected: MatchClueReply then clears its row's clue
        // and unchecks it.
        out += QStringLiteral("If the solution word has a typo or is unknown, do not return anything for that solution "
                              "word.");
        if (T) {
            if (!S.isEmpty())
                out += QStringLiteral("\nRequired style of clues: ") + S + u'.';
            // Left out only when no language is chosen and the interface is English.
            if (!L.isEmpty() || !english)
                out += QStringLiteral("\nThe clues should all be in ") + LorU
                    + QStringLiteral(". Do not translate the solution words.");
        }
        if (!X.isEmpty())
            out += u'\n' + X;
        // The sample shows the rules at work: "rhotiani" gets no line at all, and only the answers
        // whose spelling needs correcting carry brackets.
        if (T && NoLanguageOrEnglish(L))
            out += QStringLiteral(
                "\n\nExample input:\nIraqi\nrhotiani\nobnoxious\nindian\nMUDBATH\nTom Dick and "
                "Harry\nFeb\n\nExample output (xx is the clue):\nIraqi: xx\nobnoxious: xx\nindian: xx "
                "[Indian]\nMUDBATH: xx [mud bath]\nTom Dick and Harry: xx [Tom, Dick and Harry]\nFeb: "
                "xx");
        return out;
    }
    // From here on the text is for a single answer, the list form having returned above.
    out += QStringLiteral("You write possible crossword clues for a given solution word (or compound). ");
    if (T)
        out += QStringLiteral("Make sure not to use the solution word in any of the clues, or word forms that are very "
                              "similar. Clues should include any metaphorical and different senses. Do not write "
                              "anagram clues.");
    else
        out += QStringLiteral("Each clue should be a possible translation into ") + LorU;
    out += QStringLiteral(
        "If the solution word probably has a typo, return a clue that says it is a typo for something "
        "else.");
    if (T) {
        if (!S.isEmpty())
            out += QStringLiteral("\nRequired style of clues: ") + S + u'.';
        if (!L.isEmpty() || !english)
            out += QStringLiteral("\nThe clues should all be in ") + LorU;
    }
    if (!X.isEmpty())
        out += u'\n' + X;
    out += QStringLiteral("\n\nWrite 5-7 possible clues the solution word, and output each clue on a separate line (no "
                          "other output). Each clue should be only one line, e.g.\nClue1\nClue2\nClue3\netc.");
    return out;
}

// The key by which answers are compared, without spaces, the listed punctuation and case. "Tom,
// Dick and Harry" and "TOM DICK AND HARRY" both give TOMDICKANDHARRY. Other signs, such as an
// apostrophe, stay and count as a difference.
QString NormaliseAnswer(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c.isSpace() || QStringLiteral("!\",-.:;?").contains(c))
            continue;
        out += c;
    }
    // The program's language, never the desktop's: an answer compares the
    // same on every desktop.
    return QLocale().toUpper(out);
}

QString PlainServiceText(const QString& s)
{
    return CleanOutsideText(s, false);
}

// Cleans line by line and joins again, so the breaks between the lines remain whatever the
// cleaning does to a break inside a text.
QString PlainServiceLines(const QString& s)
{
    QStringList lines = s.split(u'\n');
    for (QString& l : lines)
        l = PlainServiceText(l);
    return lines.join(u'\n');
}

// Lists the across words first and then the down words, both in the order of the squares. The
// solution words are brought up to date before the loop because the rows take their answers from
// them.
std::vector<TClueGenRow> CollectClueGenWords(TGrid& grid, bool withClued)
{
    grid.FixupSolutionWords(true, false);
    std::vector<TClueGenRow> rows;
    for (const bool across : {true, false}) {
        for (int i = 0; i < grid.xmaxymax(); ++i) {
            TSquare* sq = grid.Square(i);
            if (!sq->HasWordStart(across))
                continue;
            // A word with a square still blank has no complete answer to write a clue for.
            if (grid.GetGridString(sq->Pos(), across).contains(QChar(BlankLetter)))
                continue;
            // Unless withClued is set, words that already have a clue are passed over.
            if (!withClued && sq->HasClueNoLink(across))
                continue;
            TClueGenRow r;
            r.Answer = grid.GetSolutionWord(sq->Pos(), across);
            r.Slot = sq->SlotId(across);
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

// Gives each row the clue of its answer from the reply, whatever the order of the lines. While
// regenerating, checked rows keep what they have; any other row ends either checked with a clue or
// unchecked with none.
void MatchClueReply(std::vector<TClueGenRow>& rows, const QString& content, bool regenerating)
{
    std::vector<TReplyLine> lines;
    for (const QString& raw : content.split(u'\n')) {
        // Every field of the reply (answer, clue, the answer's form) as
        // clue text is kept.
        QString uncleaned = raw;
        // Only the carriage returns go before the raw value is taken. Other unwanted characters
        // stay in it, so that the test on the bracketed form can notice them.
        uncleaned.remove(u'\r');
        const QString l = PlainServiceText(uncleaned);
        if (l.trimmed().isEmpty())
            continue;
        // Later colons belong to the clue: "Roma: Ciudad: la eterna" gives the answer Roma and the
        // rest as its clue. A line without a colon has an empty value and so leaves its row
        // unchecked.
        const qsizetype colon = l.indexOf(u':');
        TReplyLine line;
        line.Name = colon < 0 ? l : l.left(colon);
        line.Value = colon < 0 ? QString() : l.mid(colon + 1);
        // Searched for again because cleaning may have removed characters before the colon and
        // moved it.
        const qsizetype rawColon = uncleaned.indexOf(u':');
        line.RawValue = rawColon < 0 ? QString() : uncleaned.mid(rawColon + 1);
        if (line.Name.trimmed() != line.Name)
            line.Name = line.Name.trimmed();
        lines.push_back(std::move(line));
    }
    for (TClueGenRow& r : rows) {
        if (regenerating && r.Checked)
            continue;
        QString answer = r.Answer;
        // An exact match goes first, so that with both "Polish" and "polish" in the reply each
        // answer finds its own line. Only then does the comparison ignore case and punctuation.
        auto it = std::find_if(lines.begin(), lines.end(), [&](const TReplyLine& l) { return l.Name == answer; });
        if (it == lines.end()) {
            const QString key = NormaliseAnswer(answer);
            it = std::find_if(lines.begin(), lines.end(),
                              [&](const TReplyLine& l) { return NormaliseAnswer(l.Name) == key; });
        }
        if (it == lines.end()) {
            r.Checked = false;
            r.Clue.clear();
            continue;
        }
        QString clue = WithoutTrailingMarks(it->Value);
        qsizetype open = -1;
        // Decides what to do with a bracketed form: use it as the answer's spelling, drop it and
        // keep the clue, or reject the clue with it.
        if (QString form = BracketForm(clue, open); open >= 0 && clue.endsWith(u']')) {
            // A registered or trade mark sign at the end is no part of the answer's spelling.
            if (form.endsWith(QChar(0x00AE)) || form.endsWith(QChar(0x2122)))
                form.chop(1);
            // A form that held a line break, a control or a direction mark
            // is no spelling of the answer: the answer stays as it is.
            qsizetype rawOpen = -1;
            const QString rawForm = BracketForm(WithoutTrailingMarks(it->RawValue), rawOpen);
            // The form is clean when cleaning changes nothing in it. The raw text is needed for
            // this, as the form taken from the cleaned line would pass in any case.
            if (rawForm.trimmed() != PlainServiceText(rawForm).trimmed()) {
                clue = WithoutTrailingMarks(clue.left(open));
            } else if (NormaliseAnswer(form) == NormaliseAnswer(answer)) {
                // A no-break space between the words of an answer is a
                // space: the stored answer and its word lengths hold none.
                for (const char16_t nbsp : {u'\u00A0', u'\u2007', u'\u202F'})
                    form.replace(QChar(nbsp), u' ');
                // For MUDBATH and "xx [mud bath]" both sides normalise to MUDBATH, so the answer
                // becomes "mud bath" and the clue "xx".
                answer = form;
                clue = WithoutTrailingMarks(clue.left(open));
            } else {
                // A correction that is another word rejects the clue.
                clue.clear();
            }
        }
        if (!clue.isEmpty()) {
            r.Answer = answer;
            r.Clue = clue;
            r.Checked = true;
        } else {
            // The answer keeps its old spelling when the clue is empty or rejected.
            r.Checked = false;
            r.Clue.clear();
        }
        // A line serves one row only, even when its clue was rejected. An answer that stands twice
        // in the grid thus takes the next line for it, if the reply has one. The iterator is
        // invalid after this.
        lines.erase(it);
    }
}

// Stores the checked rows in the grid and returns how many were stored. Rows that are unchecked,
// have no slot or have no text left after cleaning are skipped.
int UseGeneratedClues(TGrid& grid, const std::vector<TClueGenRow>& rows)
{
    int stored = 0;
    for (const TClueGenRow& r : rows) {
        const QString clue = PlainServiceText(r.Clue).trimmed();
        if (!r.Checked || clue.isEmpty() || !r.Slot)
            continue;
        TSquare* sq = r.Slot->Sq();
        const bool across = r.Slot->Direc();
        TClue* c = sq->GetMakeClue(across);
        if (!c)
            continue;
        // The grid string is read from the grid as it is now, while the solution and its format
        // come from the row's answer. That may have gained spaces or capitals from a bracketed
        // form, so the format has to be worked out from the same text as the solution.
        c->GridString = grid.GetGridString(sq->Pos(), across);
        c->Solution = r.Answer;
        c->Format = GetWordFormat(r.Answer);
        c->PlainText = true;
        c->TextClue = clue;
        ++stored;
    }
    // A call that stored nothing leaves the grid's changed state alone.
    if (stored > 0)
        grid.SetHasChanged(true);
    return stored;
}

// The first arg fills %1 with the number of lines and the second fills %2 with the greatest
// length, so their order matters. The limits are only requested in the text; nothing here checks a
// reply against them.
QString ThemeWordInstructions(int wordNum, int maxLen)
{
    return QStringLiteral(
               "Given a description of a theme, you generate a list of words and compounds for making crosswords. You "
               "should return a list of %1 lines, with each line being one word, compound word, name, title, phrase, "
               "etc. Only give list of words, no numbers or introductory text. Unless otherwise specified, return "
               "words in the same language as the description. Maximum length of each line excluding "
               "spaces/punctuation: %2. \nEach line should be distinct, don't repeat with anything similar to a "
               "previous line, esp. no variations of the same name. Each line should be correctly punctuated and with "
               "proper nouns, acronyms, names, etc. capitalized only where necessary (i.e. \"top-notch\" but "
               "\"Plorn-like\")")
        .arg(wordNum)
        .arg(maxLen);
}

} // namespace qlx
