// Puzzles drawn from what the model holds (multi-letter squares, letters
// outside code page 1252, circles, voids, linked clues with labels, clues
// with line breaks and other alphabets) written to each foreign format and
// read back: the same puzzle comes back, except what the writer's warning
// names; and what a warning names is there to name.

#include "TestSupport.h"
#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "tests/common/Property.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Mixes plain letters, letters inside and outside code page 1252, and squares with several
// letters, one of them wholly Greek.
const QString kLetters[]
    = {QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("É"),   QStringLiteral("Ñ"),
       QStringLiteral("Ł"), QStringLiteral("Ω"), QStringLiteral("ß"), QStringLiteral("HEY"), QStringLiteral("ΩΣ")};
const QString kClues[] = {QStringLiteral("Pista"), QStringLiteral("Línea\r\ndos"),         QStringLiteral("Ωμέγα"),
                          QStringLiteral("Łódź"),  QStringLiteral("Dos\r\nlíneas\r\nmás"), QStringLiteral("Fin.")};

struct TGenPuzzle {
    int w = 3, h = 3;
    std::vector<int> cells; // 0 block, 1 void, else a letter square
    std::vector<int> letters; // into kLetters
    std::vector<bool> circles;
    std::vector<int> clues; // into kClues, one per slot in order
    bool link = false; // the first slot continues into the last
    bool label = false; // the first slot shows "1/2" for its number
    bool alsoDown = false; // the link goes to the last down slot rather than the last slot
};

std::ostream& operator<<(std::ostream& os, const TGenPuzzle& p)
{
    // Printed by RapidCheck for a failing puzzle. Clue choices are left out, so a failure that
    // depends on a clue text needs more than this line.
    os << p.w << "x" << p.h << " cells";
    for (size_t i = 0; i < p.cells.size(); ++i)
        os << ' '
           << (p.cells[i] == 0       ? "#"
                   : p.cells[i] == 1 ? ":"
                                     : kLetters[p.letters[i]].toStdString())
           << (p.circles[i] ? "o" : "");
    os << " link " << p.link << " label " << p.label;
    return os;
}

rc::Gen<TGenPuzzle> GenPuzzle()
{
    return rc::gen::exec([] {
        TGenPuzzle p;
        // The upper bound is exclusive, so both sides run from 2 to 6.
        p.w = *rc::gen::inRange(2, 7);
        p.h = *rc::gen::inRange(2, 7);
        const size_t n = size_t(p.w * p.h);
        for (size_t i = 0; i < n; ++i) {
            // Out of ten draws one gives a block, one a void and eight a letter square.
            const int kind = *rc::gen::inRange(0, 10);
            p.cells.push_back(kind == 0 ? 0 : kind == 1 ? 1 : 2);
            // Drawn for blocks and voids as well, so that `letters` and `circles` keep the same
            // indexes as `cells`.
            p.letters.push_back(*rc::gen::inRange(0, int(std::size(kLetters))));
            p.circles.push_back(*rc::gen::inRange(0, 4) == 0);
        }
        // A square can start two words at most, so 2 * n texts suffice for any layout and Build
        // can index `clues` by slot without a check.
        for (size_t i = 0; i < 2 * n; ++i)
            p.clues.push_back(*rc::gen::inRange(0, int(std::size(kClues))));
        p.link = *rc::gen::arbitrary<bool>();
        p.label = *rc::gen::arbitrary<bool>();
        p.alsoDown = *rc::gen::arbitrary<bool>();
        return p;
    });
}

struct TSlot {
    TSquare* sq;
    bool across;
};

std::vector<TSlot> Slots(TGrid& g)
{
    // Slots come in reading order, across before down at the same square. Build relies on this for
    // which slot is the first and which the last.
    std::vector<TSlot> out;
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across))
                out.push_back({g.Square(i), across});
    return out;
}

std::unique_ptr<TGrid> Build(const TGenPuzzle& p)
{
    auto g = std::make_unique<TGrid>(p.h, p.w);
    for (int i = 0; i < p.w * p.h; ++i) {
        TSquare* sq = g->Square(i);
        if (p.cells[size_t(i)] == 0) {
            g->PutChar(QStringLiteral(" "), sq);
        } else if (p.cells[size_t(i)] == 1) {
            g->RemoveSquare(sq);
        } else {
            const QString& letters = kLetters[p.letters[size_t(i)]];
            // PutChar gets the first character. Longer texts, and any letter that PutChar did not
            // leave as given, are then set directly, so the square holds exactly the drawn text.
            g->PutChar(letters.left(1), sq);
            if (letters.size() > 1 || sq->LetterText() != letters)
                sq->SetLetterText(letters);
            if (p.circles[size_t(i)])
                sq->SetBackgroundShape(TBackgroundShape::shpCircle);
        }
    }
    g->GetNewNumbers();
    // Taken after the squares are final, since blocks and voids decide which slots exist.
    const std::vector<TSlot> slotList = Slots(*g);
    for (size_t k = 0; k < slotList.size(); ++k)
        slotList[k].sq->GetMakeClue(slotList[k].across)->TextClue = kClues[p.clues[k]];
    if (p.label && !slotList.empty())
        slotList[0].sq->Clue(slotList[0].across)->CustomNumber = QStringLiteral("1/2");
    if (p.link && slotList.size() >= 2) {
        size_t last = slotList.size() - 1;
        // Steps back to the last down slot but stops at 1, so the head at 0 is never linked to
        // itself. In a 2 × 2 grid of letters the slots are 1 across, 1 down, 2 down and 3 across;
        // the link then goes to index 2 instead of 3.
        if (p.alsoDown)
            while (last > 1 && slotList[last].across)
                --last;
        TClue* head = slotList[0].sq->Clue(slotList[0].across);
        TClue* tail = slotList[last].sq->Clue(slotList[last].across);
        head->Links = std::make_unique<TLink>();
        head->Links->NextPos = slotList[last].sq->Pos();
        head->Links->NextDirec = slotList[last].across;
        // A linked head carries its label in the link rather than in the clue, so the label moves
        // there and is not set twice.
        if (p.label) {
            head->CustomNumber.clear();
            head->Links->NumberText = QStringLiteral("1/2");
        }
        tail->Links = std::make_unique<TLink>();
        tail->Links->PreviousPos = slotList[0].sq->Pos();
        tail->Links->PreviousDirec = slotList[0].across;
        // A continuation has no text of its own; ExpectSameExcept compares its link and skips its
        // text.
        tail->TextClue.clear();
    }
    return g;
}

QString Label(const TClue* c)
{
    if (!c)
        return QString();
    // Looks in both places where Build can put a label, the link first, so the comparison does not
    // depend on which one a reader fills.
    return c->Links && !c->Links->NumberText.isEmpty() ? c->Links->NumberText : c->CustomNumber;
}

bool Names(const QStringList& warning, const char* what)
{
    return warning.join(u'\n').contains(QString::fromUtf8(what));
}

// The puzzle read back equals the one written, except what the warning
// names.
void ExpectSameExcept(TGrid& a, TGrid& b, const QStringList& warning, bool ipuz)
{
    // Everything below pairs squares by index, so a different number of squares must stop the
    // check first.
    RC_ASSERT(a.xmaxymax() == b.xmaxymax());
    for (int i = 0; i < a.xmaxymax(); ++i) {
        TSquare* p = a.Square(i);
        TSquare* q = b.Square(i);
        RC_ASSERT(p->BlockType() == q->BlockType());
        if (!p->IsLet())
            continue;
        // Compared as std::string, which RapidCheck can print when the check fails.
        RC_ASSERT(p->LetterText().toStdString() == q->LetterText().toStdString());
        RC_ASSERT(p->BackgroundShape() == q->BackgroundShape());
    }
    const std::vector<TSlot> slotList = Slots(a);
    for (const TSlot& s : slotList) {
        TClue* c = s.sq->Clue(s.across);
        TClue* d = b.Square(s.sq->GridIndex())->Clue(s.across);
        RC_ASSERT(d != nullptr);
        const bool linksNamed = Names(warning, "pistas enlazadas");
        if (c->IsContinuation()) {
            // When the format cannot keep links, the second slot has to come back with some text
            // instead of an empty clue that nothing explains.
            if (linksNamed) {
                RC_ASSERT(!GetCluePlainText(*d, b).isEmpty());
            } else {
                RC_ASSERT(d->IsContinuation());
                RC_ASSERT(d->Links->PreviousPos == c->Links->PreviousPos);
                RC_ASSERT(d->Links->PreviousDirec == c->Links->PreviousDirec);
            }
            continue;
        }
        QString text = c->TextClue;
        // A named loss is still checked: each line break must have become exactly one blank, so
        // "Línea\r\ndos" reads back as "Línea dos".
        if (Names(warning, "saltos de línea"))
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        RC_ASSERT(GetCluePlainText(*d, b).toStdString() == text.toStdString());
        if (!Names(warning, "etiquetas"))
            RC_ASSERT(Label(d).toStdString() == Label(c).toStdString());
        if (c->Links && !linksNamed) {
            RC_ASSERT(d->Links != nullptr);
            RC_ASSERT(d->Links->NextPos == c->Links->NextPos);
            RC_ASSERT(d->Links->NextDirec == c->Links->NextDirec);
        }
    }
    // What a warning names is there to name.
    bool linked = false, labelled = false, breaks = false;
    for (const TSlot& s : slotList) {
        const TClue* c = s.sq->Clue(s.across);
        linked |= c->Links != nullptr;
        labelled |= !Label(c).isEmpty();
        breaks |= !c->IsContinuation() && c->TextClue.contains(u'\n');
    }
    // Equality covers both sides. For iPuz the right side is false, so no such warning may appear
    // at all.
    RC_ASSERT(Names(warning, "pistas enlazadas") == (linked && !ipuz));
    RC_ASSERT(Names(warning, "etiquetas") == (labelled && !ipuz));
    RC_ASSERT(Names(warning, "saltos de línea") == (breaks && !ipuz));
}

} // namespace

QLX_PROP(ForeignRoundTrip, EveryPuzzleReadsBackButWhatTheWarningNames, 150, ())
{
    const TGenPuzzle gen = *GenPuzzle();
    RC_TAG(gen.link);
    {
        // .puz
        auto g = Build(gen);
        TAcrossResult result;
        QByteArray bytes;
        try {
            // Puzzles the writer refuses are discarded rather than counted as failures, since
            // there are no bytes to read back.
            bytes = AcrossFileBytes(*g, {}, &result);
        } catch (const SimpleMessageException& e) {
            RC_DISCARD(e.Message().toStdString());
        }
        TPuzzle p;
        p.Load(bytes);
        TGrid back(gen.h, gen.w);
        const QStringList readWarning = PuzzleToGrid(p, back, false, false);
        // What the .puz file could not hold was named while writing, so reading it must add
        // nothing.
        RC_ASSERT(readWarning.isEmpty());
        back.GetNewNumbers();
        ExpectSameExcept(*g, back, result.NotHeld, false);
    }
    {
        // iPuz
        auto g = Build(gen);
        // Built anew from the same draw, so nothing the .puz half did to its grid can carry over.
        const QJsonDocument d = QJsonDocument::fromJson(IPuzFileBytes(*g, {}));
        RC_ASSERT(d.isObject());
        TGrid back(gen.h, gen.w);
        MsgBoxes().Clear();
        ReadIPuz(back, d.object());
        RC_ASSERT(MsgBoxes().Asked().empty());
        // With an empty warning no exception applies: links, labels and line breaks must all come
        // back unchanged.
        ExpectSameExcept(*g, back, {}, true);
    }
}
