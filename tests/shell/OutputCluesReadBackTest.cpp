// The clues of a puzzle as the outputs show them, read back by real
// readers. Puzzles made from the shipped templates, their clues in Latin
// letters with accents, Greek or Cyrillic and of several lengths, are
// exported in the formats of the export dialog's own list that a text
// reader can read (EPS through Ghostscript, PDF pictures and printouts
// through pdftotext), along every road a setting takes: the dialog itself,
// a setting saved by the dialog (on this puzzle or on another) and applied
// through "Formato de exportación", an export group, and a macro. Each
// clue's text must be there in its own letters: inside its clue square in
// a picture (whole, or cut with an ellipsis where the square cannot hold
// it), whole in the printout's text. A setting that cannot serve the
// puzzle is refused with a message and writes nothing.

#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "export/ui/ExportDialog.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"
#include "shell/CommandServer.h"
#include "tests/grid/GridFakes.h"
#include "tests/gridio/ClueListFixtures.h"

#include "Property.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace qlx::test {
namespace {

class OutputHost : public IExportHost {
public:
    explicit OutputHost(const QString& dir)
        : m_dir(dir + u'/')
    {
    }
    QString AskSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return target; }
    QString ExportFormatDir() const override { return m_dir; }
    void SaveXML(TGrid&, QIODevice&, bool, bool) override { }
    QString target;

private:
    QString m_dir;
};

// The words clue texts are made of, by script.
const std::vector<std::vector<QString>> kWords = {
    {QStringLiteral("Ave"), QStringLiteral("rapaz"), QStringLiteral("nocturna"), QStringLiteral("Órgano"),
     QStringLiteral("ñandú"), QStringLiteral("pingüino"), QStringLiteral("lugar"), QStringLiteral("río"),
     QStringLiteral("Déjà"), QStringLiteral("façade")},
    {QStringLiteral("Θεός"), QStringLiteral("ποταμός"), QStringLiteral("νότα"), QStringLiteral("Ήλιος"),
     QStringLiteral("θάλασσα"), QStringLiteral("πουλί")},
    {QStringLiteral("Река"), QStringLiteral("птица"), QStringLiteral("ночная"), QStringLiteral("Бог"),
     QStringLiteral("нота"), QStringLiteral("Солнце")},
};

// One of the choices, each as likely at every size of the run.
template <typename T> T Pick(const std::vector<T>& choices)
{
    return *rc::gen::resize(rc::kNominalSize, rc::gen::elementOf(choices));
}
int PickBelow(int n)
{
    return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(0, n));
}

rc::Gen<QString> GenClueText()
{
    return rc::gen::exec([] {
        const auto& words = kWords[size_t(PickBelow(int(kWords.size())))];
        const int n = 1 + PickBelow(4);
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << Pick(words);
        return out.join(u' ');
    });
}

// The layouts: a crossword whose clues are listed by number, and an arrow
// word whose clues stand in its clue squares.
const std::vector<QString> kListRows = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};
const std::vector<QString> kSquareRows = {QStringLiteral("*A*B*C"), QStringLiteral("DEFGHI"), QStringLiteral("*JKLMN"),
                                          QStringLiteral("OPRSTU"), QStringLiteral("*VXYWA")};
struct TSquareSpot {
    int x, y;
    int clues;
    DirSet arrows;
};
const TSquareSpot kSquareSpots[] = {{1, 1, 2, DirSet{TDirecClue::RDown, TDirecClue::DRight}},
                                    {3, 1, 2, DirSet{TDirecClue::RDown, TDirecClue::DClue}},
                                    {5, 1, 2, DirSet{TDirecClue::RDown, TDirecClue::DClue}},
                                    {1, 3, 2, DirSet{TDirecClue::RClue, TDirecClue::DRight}},
                                    {1, 5, 1, DirSet{TDirecClue::RClue}}};

// The shipped templates whose puzzles have clues, each with whether its
// clues stand in clue squares.
struct TKind {
    QString templateName;
    bool clueSquares;
};

std::vector<TKind> ClueKinds()
{
    std::vector<TKind> out;
    const QDir shipped(DataFile(QStringLiteral("../../data/Templates")));
    for (const QString& file : shipped.entryList({QStringLiteral("*.ctm")}, QDir::Files, QDir::Name)) {
        const QString name = QFileInfo(file).completeBaseName();
        FakeGridHost host;
        auto g = TemplateClueGrid(name, kListRows, &host);
        if (g->IsSudoku() || g->IsWordSearch() || g->IsCoded())
            continue; // no clue texts to show
        out.push_back({name, g->ClueSettings().Numbering == TNumberingMethod::NoNumbers});
    }
    return out;
}

// A puzzle of the kind with its clue texts; texts: the clues, in the order
// of the squares (or slots) they belong to.
std::unique_ptr<TGrid> MakePuzzle(const TKind& kind, FakeGridHost& host, const std::vector<QString>& texts)
{
    size_t next = 0;
    if (kind.clueSquares) {
        auto g = TemplateClueGrid(kind.templateName, kSquareRows, &host);
        for (const TSquareSpot& s : kSquareSpots) {
            auto* cs = static_cast<TClueSquare*>(g->GetSq(s.x, s.y));
            QStringList lines;
            for (int i = 0; i < s.clues; ++i) {
                if (i > 0)
                    lines << QStringLiteral("-");
                lines << texts[next++ % texts.size()];
            }
            cs->SetClueLines(lines);
            cs->SetDirecs(s.arrows);
        }
        g->GetNewNumbers();
        return g;
    }
    auto g = TemplateClueGrid(kind.templateName, kListRows, &host);
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasStart(across))
                g->Square(i)->GetMakeClue(across)->TextClue = texts[next++ % texts.size()];
    return g;
}

// The clue texts a puzzle shows, by clue square ((0, 0) for a list).
std::vector<std::pair<QPoint, QStringList>> ShownClues(const TKind& kind, const std::vector<QString>& texts)
{
    std::vector<std::pair<QPoint, QStringList>> out;
    size_t next = 0;
    if (kind.clueSquares) {
        for (const TSquareSpot& s : kSquareSpots) {
            QStringList clues;
            for (int i = 0; i < s.clues; ++i)
                clues << texts[next++ % texts.size()];
            out.push_back({QPoint(s.x, s.y), clues});
        }
        return out;
    }
    QStringList all;
    for (int i = 0; i < 4; ++i)
        all << texts[next++ % texts.size()];
    out.push_back({QPoint(), all});
    return out;
}

QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kPatienceMs))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A piece of text where a reader put it: its box in points from the top
// left of the picture, and its baseline.
struct TGlyph {
    QString text;
    double x0, x1, top, base;
};

// The glyphs of an EPS as Ghostscript's text output gives them, and the
// picture's size from its bounding box.
std::vector<TGlyph> EpsGlyphs(const QString& file, QSizeF& size)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    static const QRegularExpression box(
        QStringLiteral("%%BoundingBox:\\s*(-?\\d+)\\s+(-?\\d+)\\s+(-?\\d+)\\s+(-?\\d+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    if (m.hasMatch())
        size = QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                      m.captured(4).toDouble() - m.captured(2).toDouble());
    const QString out
        = Run(QStringLiteral("gs"),
              {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
               QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-dTextFormat=0"),
               QStringLiteral("-sOutputFile=-"), file});
    std::vector<TGlyph> glyphs;
    static const QRegularExpression span(QStringLiteral("<span bbox=\"[^\"]*\" font=\"[^\"]*\" size=\"([0-9.]+)\""));
    static const QRegularExpression ch(
        QStringLiteral("<char bbox=\"(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)\" c=\"([^\"]*)\"/>"));
    double fontSize = 0;
    for (const QString& line : out.split(u'\n')) {
        const QRegularExpressionMatch s = span.match(line);
        if (s.hasMatch())
            fontSize = s.captured(1).toDouble();
        const QRegularExpressionMatch c = ch.match(line);
        if (!c.hasMatch())
            continue;
        QString text = c.captured(5);
        text = ReaderTextUnescaped(text);
        const double base = c.captured(2).toDouble();
        glyphs.push_back({text, c.captured(1).toDouble(), c.captured(3).toDouble(), base - fontSize * 0.7, base});
    }
    return glyphs;
}

// The words of a PDF's first page as pdftotext places them, and the page's
// size.
std::vector<TGlyph> PdfWords(const QString& file, QSizeF& size)
{
    const QString out = Run(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                             QStringLiteral("1"), file, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch p = page.match(out);
    if (p.hasMatch())
        size = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<TGlyph> words;
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        QString text = w.captured(5);
        text = ReaderTextUnescaped(text);
        words.push_back({text, w.captured(1).toDouble(), w.captured(3).toDouble(), w.captured(2).toDouble(),
                         w.captured(4).toDouble()});
    }
    return words;
}

// Letters only: what wrapping, dividers and blanks leave of a text.
QString Letters(const QString& s)
{
    QString out;
    for (const QChar c : s)
        if (!c.isSpace() && c != u'-' && c != QChar(0x00AD) && c != QChar(0x2010))
            out += c;
    return out;
}

// The text a picture shows inside a square: its glyphs whose middle is in
// the square, line by line; a glyph that starts in it and runs out of it
// is named in spilled.
QString TextInSquare(const std::vector<TGlyph>& glyphs, const QRectF& cell, QStringList& spilled)
{
    std::vector<const TGlyph*> in;
    for (const TGlyph& g : glyphs) {
        const QPointF mid((g.x0 + g.x1) / 2, (g.top + g.base) / 2);
        if (!cell.contains(mid))
            continue;
        in.push_back(&g);
        const double slack = cell.width() * 0.08;
        if (g.x0 < cell.left() - slack || g.x1 > cell.right() + slack)
            spilled << g.text;
    }
    std::sort(in.begin(), in.end(), [](const TGlyph* a, const TGlyph* b) {
        if (std::abs(a->base - b->base) > 1.5)
            return a->base < b->base;
        return a->x0 < b->x0;
    });
    QString out;
    for (const TGlyph* g : in)
        out += g->text;
    return Letters(out);
}

// Whether a square's text holds its clues in order, each whole or cut
// short with an ellipsis (as a square too small for it shows it).
bool ShowsClues(QString shown, const QStringList& clues)
{
    const QChar ellipsis(0x2026);
    for (const QString& clue : clues) {
        const QString want = Letters(clue);
        if (shown.startsWith(want)) {
            shown = shown.mid(want.size());
            continue;
        }
        const qsizetype cut = shown.indexOf(ellipsis);
        if (cut <= 0 || !want.startsWith(shown.left(cut)))
            return false;
        shown = shown.mid(cut + 1);
    }
    return shown.isEmpty();
}

// A picture rendered by a reader, gray, at 144 pixels an inch.
QImage Rendered(const QString& file, bool eps, const QString& dir)
{
    const QString png = dir + (eps ? QStringLiteral("/eps.png") : QStringLiteral("/pdf"));
    if (eps)
        Run(QStringLiteral("gs"),
            {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
             QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r144"),
             QStringLiteral("-dTextAlphaBits=4"), QStringLiteral("-dGraphicsAlphaBits=4"),
             QStringLiteral("-sOutputFile=") + png, file});
    else
        Run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), file, png});
    return QImage(eps ? png : png + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// How much of the ink of two renderings of a square the other has within a
// pixel (the two renderers place and smooth glyphs a little differently).
double SharedInk(const QImage& a, const QImage& b, const QRectF& cell)
{
    auto ink = [](const QImage& i, int x, int y) {
        return i.valid(x, y) && qGray(i.pixel(x, y)) < 128;
    };
    auto near = [&](const QImage& i, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(i, x + dx, y + dy))
                    return true;
        return false;
    };
    int matched = 0, all = 0;
    for (int y = int(cell.top()) + 2; y < int(cell.bottom()) - 2; ++y)
        for (int x = int(cell.left()) + 2; x < int(cell.right()) - 2; ++x) {
            if (ink(a, x, y)) {
                ++all;
                matched += near(b, x, y);
            }
            if (ink(b, x, y)) {
                ++all;
                matched += near(a, x, y);
            }
        }
    return all == 0 ? 0 : double(matched) / all;
}

// The roads a setting takes to the file.
enum class TRoad { Dialog, SavedSetting, Group, Macro };
const char* const kRoadNames[] = {"diálogo", "Formato de exportación", "grupo", "macro"};

class MacroWindows : public IMacroWindows {
public:
    MacroWindows(TExporter& exporter)
        : m_exporter(exporter)
    {
    }
    bool WizardOpen() override { return false; }
    void CancelWizard() override { }
    bool Busy() override { return false; }
    bool OpenFile(const QString&, const QString&) override { return true; }
    bool HasPuzzle() override { return true; }
    void ClosePuzzle() override { }
    bool PrintPuzzle() override { return false; }
    void ExportDialog() override { }
    // As the puzzle window runs them.
    void ExportSetting(const QString& setting, const QString& fileName) override
    {
        m_exporter.ExportFileFile(setting, fileName);
    }
    void ExportGroup(const QString& group, const QString& fileName) override
    {
        m_exporter.ExportGroupFile(group, fileName);
    }
    void CopyItem(int) override { }
    void Quit() override { }

private:
    TExporter& m_exporter;
};

// The formats of the dialog's list that a reader here reads as text.
bool ReadableFormat(int f)
{
    return f == ExfEPS || f == ExfPDF || f == ExfPDFPrint;
}

// Chooses, in a dialog prepared on a puzzle, a format of its list and the
// options of that format; false when the puzzle offers none of them.
bool ChooseInDialog(TExportDi& dlg, int& format)
{
    std::vector<int> offered;
    for (int f = 0; f < ExportFormatCount; ++f) {
        auto* b = dlg.findChild<QAbstractButton*>(QStringLiteral("Format%1").arg(f));
        if (b && b->isEnabled() && ReadableFormat(f) && !dlg.DisabledFormats.Has(TExportFormat(f)))
            offered.push_back(f);
    }
    if (offered.empty())
        return false;
    format = Pick(offered);
    dlg.SelectFormat(TExportFormat(format));
    // A picture of the puzzle or of its solution: both show the clues.
    std::vector<QAbstractButton*> whats;
    for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
        if (b->property("what").isValid())
            whats.push_back(b);
    if (format == ExfPDFPrint) {
        for (QAbstractButton* b : whats) {
            const int w = b->property("what").toInt();
            if ((w == ExpPuzzle || w == ExpClues) != b->isChecked())
                b->click();
        }
    } else {
        std::vector<QAbstractButton*> pictures;
        for (QAbstractButton* b : whats)
            if (b->property("what").toInt() == ExpPuzzle || b->property("what").toInt() == ExpSolution)
                pictures.push_back(b);
        if (pictures.empty())
            return false;
        Pick(pictures)->click();
    }
    if (format == ExfEPS) {
        std::vector<QRadioButton*> writers;
        for (const char* name : {"EPSBasicPS", "EPSAdvancedPS"}) {
            auto* r = dlg.findChild<QRadioButton*>(QLatin1String(name));
            if (r && r->isEnabled())
                writers.push_back(r);
        }
        if (!writers.empty())
            Pick(writers)->click();
    }
    dlg.BuildOptions();
    return true;
}

QString Option(const QStringList& options, const QString& key)
{
    for (const QString& o : options)
        if (o.startsWith(key + u'='))
            return o.mid(key.size() + 1);
    return QString();
}

QLX_PROP(OutputCluesReadBack, EveryRoadShowsEveryClueInItsOwnLetters, 80, ())
{
    static const bool readers = !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    if (!readers) {
        RC_SUCCEED("Ghostscript or pdftotext is not installed");
    }
    static const std::vector<TKind> kinds = ClueKinds();
    // Clue squares as often as clue lists: the pictures show only theirs.
    auto drawKind = [] {
        const bool squares = PickBelow(2) == 1;
        std::vector<TKind> some;
        for (const TKind& k : kinds)
            if (k.clueSquares == squares)
                some.push_back(k);
        RC_ASSERT(!some.empty());
        return Pick(some);
    };
    const TKind kind = drawKind();
    // The setting comes from a dialog on this puzzle or on a puzzle of
    // another kind.
    const TKind source = drawKind();
    const TRoad road = TRoad(PickBelow(4));
    std::vector<QString> texts;
    for (int i = 0; i < 9; ++i)
        texts.push_back(*GenClueText());

    FakeGridHost host;
    auto g = MakePuzzle(kind, host, texts);
    auto other = MakePuzzle(source, host, texts);
    TGrid& chooser = road == TRoad::Dialog ? *g : *other;

    const QString dir = TempDir();
    OutputHost eh(dir);
    TExportDi dlg(&eh);
    dlg.Prepare(&chooser);
    int format = -1;
    if (!ChooseInDialog(dlg, format)) {
        RC_DISCARD("the dialog offers no readable format for this puzzle");
    }
    const QStringList options = dlg.OptionStrings;
    RC_LOG() << kind.templateName.toStdString() << " (setting from " << source.templateName.toStdString() << ") by "
             << kRoadNames[int(road)] << "\n"
             << options.join(u'|').toStdString() << "\n";
    for (const QString& t : texts)
        RC_LOG() << t.toStdString() << "\n";

    const TExportFormat chosen = ExportFormatFromName(Option(options, QStringLiteral("format")));
    QString ext = ExportFormatExt(chosen);
    if (!ext.startsWith(u'.'))
        ext.prepend(u'.');
    const QString out = dir + QStringLiteral("/salida/puzzle") + ext;
    QDir().mkpath(dir + QStringLiteral("/salida"));
    eh.target = out;
    MsgBoxes().Clear();
    QString refused;
    try {
        if (road == TRoad::Dialog) {
            dlg.FileButClick();
        } else {
            dlg.findChild<QLineEdit*>(QStringLiteral("NewFormatName"))->setText(QStringLiteral("Ajuste"));
            dlg.SaveFormatClick();
            TExporter exporter(&eh);
            exporter.TheGrid = g.get();
            if (road == TRoad::SavedSetting) {
                exporter.ExportFileFile(QStringLiteral("Ajuste"), out);
            } else if (road == TRoad::Group) {
                exporter.SaveGroup(QStringLiteral("Grupo"), {QStringLiteral("Ajuste")});
                exporter.ExportGroupFile(QStringLiteral("Grupo"), out);
            } else {
                MacroWindows windows(exporter);
                QStringList told;
                const TMacroResult r
                    = ExecuteMacro({QStringLiteral("[EXPORT(\"Ajuste\",\"%1\")]").arg(out)}, windows, &told);
                if (r != TMacroResult::Ran)
                    refused = told.join(u'\n');
            }
        }
    } catch (const EExportError& e) {
        refused = QString::fromUtf8(e.what());
    }
    const QStringList written = QDir(dir + QStringLiteral("/salida")).entryList(QDir::Files);
    if (!refused.isEmpty() || written.isEmpty()) {
        // Refused: the user is told, nothing is written.
        RC_LOG() << "refused: " << refused.toStdString() << "\n";
        RC_ASSERT(!refused.isEmpty() || !MsgBoxes().Asked().empty());
        RC_ASSERT(written.isEmpty());
        RC_TAG("refused");
        return;
    }
    RC_ASSERT(written.size() == 1);
    QString file = dir + QStringLiteral("/salida/") + written[0];
    TExportFormat writtenFormat = ExportFormatFromName(Option(options, QStringLiteral("format")));
    RC_TAG(ExportFormatName(writtenFormat).toStdString());

    const auto shown = ShownClues(kind, texts);
    if (writtenFormat == ExfPDFPrint) {
        // A list of clues is printed when the setting asks for it; clue
        // squares are in the grid's picture.
        const bool listAsked = Option(options, ExportWhatName(ExpClues)) == u"1";
        const bool gridAsked = Option(options, ExportWhatName(ExpPuzzle)) == u"1"
            || Option(options, ExportWhatName(ExpSolution)) == u"1";
        if (kind.clueSquares ? !gridAsked : !listAsked)
            return;
        // The printout's text holds each clue whole, in its column (the
        // reader gives a column's lines one after the other).
        const QString all = Letters(Run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
        for (const auto& [at, clues] : shown)
            for (const QString& c : clues) {
                RC_LOG() << "clue " << c.toStdString() << "\n";
                if (kind.clueSquares) {
                    // In the grid's squares: whole, or cut short with an
                    // ellipsis where the square cannot hold it.
                    const QString want = Letters(c);
                    bool found = all.contains(want);
                    for (qsizetype k = want.size() - 1; k > 0 && !found; --k)
                        found = all.contains(want.left(k) + QChar(0x2026));
                    RC_ASSERT(found);
                } else {
                    RC_ASSERT(all.contains(Letters(c)));
                }
            }
        return;
    }
    // A picture: only the clue squares hold text, and a solution's only
    // where the puzzle shows them there.
    if (!kind.clueSquares || (OptionsToWhat(options) == ExpSolution && !g->Look().ClueSquaresInSol))
        return;
    const bool basicEps = writtenFormat == ExfEPS && Option(options, QStringLiteral("EPSAdvancedPS")) != u"1"
        && BasicEPSCapable(*g, OptionsToWhat(options));
    if (basicEps)
        RC_TAG("basic EPS of clue squares");
    if (writtenFormat == ExfEPS && !basicEps) {
        // The advanced writer keeps the fonts' glyphs without their letters
        // (no text reader reads them back): Ghostscript's pixels of each
        // clue square must show what the picture PDF of the same puzzle
        // shows there, whose text is read below.
        TExporter pdfWriter(&eh);
        pdfWriter.TheGrid = g.get();
        QStringList pdfOptions = options;
        pdfOptions.replaceInStrings(QRegularExpression(QStringLiteral("^format=.*")),
                                    QStringLiteral("format=") + ExportFormatName(ExfPDF));
        const QString pdf = dir + QStringLiteral("/mismo.pdf");
        pdfWriter.ExportFormat(ExfPDF, pdfOptions, pdf);
        const QImage epsImage = Rendered(file, true, dir), pdfImage = Rendered(pdf, false, dir);
        RC_LOG() << "rendered " << epsImage.width() << "x" << epsImage.height() << " and " << pdfImage.width() << "x"
                 << pdfImage.height() << "\n";
        RC_ASSERT(!epsImage.isNull());
        RC_ASSERT(std::abs(epsImage.width() - pdfImage.width()) <= 3);
        RC_ASSERT(std::abs(epsImage.height() - pdfImage.height()) <= 3);
        const double cw = double(pdfImage.width()) / g->xmax(), ch = double(pdfImage.height()) / g->ymax();
        for (const auto& [at, clues] : shown) {
            const double shared = SharedInk(epsImage, pdfImage, QRectF((at.x() - 1) * cw, (at.y() - 1) * ch, cw, ch));
            RC_LOG() << "square " << at.x() << "," << at.y() << " shares " << shared << " of its ink\n";
            RC_ASSERT(shared > 0.9);
        }
        file = pdf;
        writtenFormat = ExfPDF;
    }
    QSizeF size;
    const std::vector<TGlyph> glyphs = writtenFormat == ExfEPS ? EpsGlyphs(file, size) : PdfWords(file, size);
    RC_ASSERT(size.width() > 0);
    const double cw = size.width() / g->xmax(), ch = size.height() / g->ymax();
    RC_LOG() << "picture " << size.width() << "x" << size.height() << ":";
    for (const TGlyph& t : glyphs)
        RC_LOG() << " " << t.text.toStdString() << "@" << t.x0 << "," << t.base;
    RC_LOG() << "\n";
    for (const auto& [at, clues] : shown) {
        const QRectF cell((at.x() - 1) * cw, (at.y() - 1) * ch, cw, ch);
        QStringList spilled;
        const QString inSquare = TextInSquare(glyphs, cell, spilled);
        RC_LOG() << "square " << at.x() << "," << at.y() << ": " << inSquare.toStdString() << " (wants "
                 << clues.join(u'|').toStdString() << ")\n";
        RC_ASSERT(ShowsClues(inSquare, clues));
        RC_ASSERT(spilled.isEmpty());
    }
}

} // namespace
} // namespace qlx::test
