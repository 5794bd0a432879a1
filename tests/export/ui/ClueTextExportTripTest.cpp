// The plain-text clue list as the export dialog writes it, with choices
// drawn from the dialog's own controls, read back by "Importar pistas para
// el puzzle" into a puzzle of the same shipped template: the same clues, or
// a warning, or a box that offers them; with the dialog's defaults, the
// first offer is the one.

#include "export/ui/ExportDialog.h"

#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "grid/ClueRichEdit.h"
#include "gridio/PlainText.h"
#include "platform/MsgBox.h"
#include "richtext/RichEdit.h"
#include "tests/grid/ClueEditorStyles.h"
#include "tests/gridio/ClueListFixtures.h"

#include "Property.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace qlx::test {
namespace {

class TripHost : public IExportHost {
public:
    explicit TripHost(const QString& dir)
        : m_dir(dir + u'/')
    {
    }
    QString AskSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString ExportFormatDir() const override { return m_dir; }
    void SaveXML(TGrid&, QIODevice&, bool, bool) override { }

private:
    QString m_dir;
};

const std::vector<QString> kGrid = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};
const int kSlots[4][3] = {{1, 1, 1}, {1, 3, 1}, {1, 1, 0}, {3, 1, 0}};

const QString kPieces[] = {
    QStringLiteral("Felino"),
    QStringLiteral("\u00F1and\u00FA"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
    QStringLiteral("x\u00B2"),
    QStringLiteral("\u2660"),
    QStringLiteral("\u03A9"),
    QStringLiteral("\\"),
    QStringLiteral("/"),
    QStringLiteral("."),
    QStringLiteral(" "),
    QStringLiteral("12"),
    QStringLiteral("(5)"),
    QStringLiteral(": "),
    QStringLiteral("\t"),
    QStringLiteral("\n"),
    QStringLiteral("gato"),
    QStringLiteral("CAT"),
    QStringLiteral("d\u2019al"),
};

// What a separator box of the dialog may hold: its own default, and what a
// user types there.
const QString kTyped[] = {QStringLiteral(" "), QStringLiteral("\t"),    QStringLiteral("TB"), QStringLiteral("^t"),
                          QString(),           QStringLiteral(". "),    QStringLiteral(": "), QStringLiteral(" - "),
                          QStringLiteral(")"), QStringLiteral(" pts "), QStringLiteral("0"),  QStringLiteral("\\")};

// A clue: its text and, where the clue editor styled a part of it, the
// style's change and the part.
struct TGenClue {
    QString Text;
    int Style = -1; // -1: none; else one of EditorStyles()
    int From = 0, To = 0;
};

rc::Gen<TGenClue> GenClue()
{
    return rc::gen::exec([] {
        TGenClue c;
        if (*rc::gen::inRange(0, 6) == 0)
            return c; // unwritten
        const int n = *rc::gen::inRange(1, 6);
        for (int k = 0; k < n; ++k)
            c.Text += kPieces[*rc::gen::inRange(0, int(std::size(kPieces)))];
        c.Text = c.Text.trimmed();
        if (!c.Text.isEmpty() && *rc::gen::arbitrary<bool>()) {
            c.Style = *rc::gen::inRange(0, int(EditorStyles().size()));
            c.From = *rc::gen::inRange(0, int(c.Text.size()));
            c.To = *rc::gen::inRange(c.From + 1, int(c.Text.size()) + 1);
        }
        return c;
    });
}

std::unique_ptr<TGrid> TripGrid(const QString& templateName, FakeGridHost& host, const std::vector<TGenClue>& clues)
{
    auto g = TemplateClueGrid(templateName, kGrid, &host);
    for (size_t i = 0; i < clues.size(); ++i) {
        const TGenClue& c = clues[i];
        TClue* clue = g->GetSq(kSlots[i][0], kSlots[i][1])->GetMakeClue(kSlots[i][2] != 0);
        if (c.Style < 0) {
            clue->TextClue = c.Text;
            clue->PlainText = true;
            continue;
        }
        SetStyledClue(*g, *clue, c.Text, EditorStyles()[size_t(c.Style)].change, c.From, c.To);
    }
    return g;
}

std::vector<QString> SlotTexts(TGrid& g)
{
    std::vector<QString> r;
    for (const auto& s : kSlots) {
        TClue* c = g.GetSq(s[0], s[1])->Clue(s[2] != 0);
        r.push_back(c && TClue::HasClue(c) ? GetCluePlainText(*c, g) : QString());
    }
    return r;
}

// The export's choices as the dialog holds them.
struct TDialogChoice {
    QStringList Options;
    bool Defaults = false;
};

// Sets the plain-text page's visible controls: each check box on or off,
// each radio group at one of its buttons, each separator box at its
// default or a typed text; the clue list alone is exported.
TDialogChoice Choose(TExportDi& dlg)
{
    dlg.SelectFormat(ExfPlainTExt);
    QWidget* page = dlg.findChild<QWidget*>(QStringLiteral("OptionPage%1").arg(int(ExfPlainTExt)));
    RC_ASSERT(page != nullptr);
    bool defaults = true;
    // One paragraph first: it shows and hides the other controls.
    auto* onePara = page->findChild<QCheckBox*>(QStringLiteral("TxtOnePara"));
    if (*rc::gen::inRange(0, 5) == 0) {
        onePara->click();
        defaults = false;
    }
    for (QWidget* c : page->findChildren<QWidget*>()) {
        if (c->isHidden() || c->parentWidget() != page || c == onePara || !c->isEnabled())
            continue;
        if (auto* b = qobject_cast<QCheckBox*>(c)) {
            if (*rc::gen::arbitrary<bool>()) {
                b->click();
                defaults = false;
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            if (c->objectName() == QStringLiteral("TxtBlockChar") || c->objectName() == QStringLiteral("TxtVoidChar"))
                continue; // the grid's squares, not its clues
            if (*rc::gen::arbitrary<bool>()) {
                const QString typed = kTyped[*rc::gen::inRange(0, int(std::size(kTyped)))];
                defaults = defaults && typed == e->text();
                e->setText(typed);
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            const QList<QRadioButton*> buttons = g->findChildren<QRadioButton*>();
            if (buttons.isEmpty())
                continue;
            const int k = *rc::gen::inRange(0, int(buttons.size()));
            defaults = defaults && buttons[k]->isChecked();
            buttons[k]->click();
        }
    }
    for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
        if (b->property("what").isValid())
            b->setChecked(b->property("what").toInt() == ExpClues);
    dlg.BuildOptions();
    return {dlg.OptionStrings, defaults};
}

QString Option(const QStringList& options, const QString& key)
{
    for (const QString& o : options)
        if (o.startsWith(key + u'='))
            return o.mid(key.size() + 1);
    return QString();
}

// The file the export wrote, read into a fresh puzzle of the template with
// the given buttons pressed where a box offers them.
struct TImported {
    std::vector<QString> Clues;
    std::vector<MsgBoxRequest> Boxes;
};

TImported Import(const QString& file, const QString& templateName, const std::vector<int>& answers)
{
    FakeGridHost host = ClueHost();
    auto g = TemplateClueGrid(templateName, kGrid, &host);
    MsgBoxes().Clear();
    MsgBoxes().decide = [answers](const MsgBoxRequest& box) {
        for (int a : answers)
            for (const auto& button : box.buttons)
                if (button.first == a)
                    return a;
        return 0;
    };
    try {
        g->ImportClues(ClueImportText(file, std::nullopt).split(u'\n'));
    } catch (const EAbort&) {
    }
    MsgBoxes().decide = nullptr;
    return {SlotTexts(*g), MsgBoxes().Asked()};
}

std::string Lines(const std::vector<QString>& v)
{
    std::string r;
    for (const QString& s : v)
        r += s.toStdString() + "\n";
    return r;
}

QLX_PROP(ClueTextExportTrip, DialogChoicesReadBack, 400, ())
{
    static const std::vector<QString> templates = [] {
        std::vector<QString> r;
        for (const QString& name : ShippedCrosswordTemplates()) {
            FakeGridHost host = ClueHost();
            if (TemplateClueGrid(name, kGrid, &host)->HasClueLists())
                r.push_back(name);
        }
        return r;
    }();
    const QString templateName = *rc::gen::elementOf(templates);
    std::vector<TGenClue> clues;
    for (int i = 0; i < 4; ++i)
        clues.push_back(*GenClue());
    FakeGridHost host = ClueHost();
    auto g = TripGrid(templateName, host, clues);
    const std::vector<QString> want = SlotTexts(*g);

    const QString dir = TempDir();
    TripHost eh(dir);
    TExportDi dlg(&eh);
    dlg.Prepare(g.get());
    const TDialogChoice choice = Choose(dlg);
    RC_LOG() << templateName.toStdString() << "\n" << choice.Options.join(u'|').toStdString() << "\n";

    // As the export writes the file and what it tells the user.
    const QString text = dlg.Exporter->GetText(choice.Options);
    const TEncoding enc = PlainTextFileEncoding(Option(choice.Options, QStringLiteral("TxtCharSet")).toInt());
    const bool warned = !PlainTextExportWarning(text, enc).isEmpty();
    const QString file = dir + QStringLiteral("/pistas.txt");
    {
        QFile f(file);
        RC_ASSERT(f.open(QIODevice::WriteOnly));
        f.write(enc.Preamble() + enc.Encode(text));
    }
    const TImported got = Import(file, templateName, {});
    RC_LOG() << "wanted:\n" << Lines(want) << "read:\n" << Lines(got.Clues);
    for (const MsgBoxRequest& box : got.Boxes)
        RC_LOG() << box.text.toStdString() << "\n";
    if (warned)
        return;
    // The dialog's defaults: the first offer gives the clues.
    if (choice.Defaults) {
        RC_ASSERT(got.Clues == want);
        return;
    }
    if (got.Clues == want)
        return;
    // Else a box offers them, or tells why the lines cannot be read (the
    // clues of one paragraph are no lines of clues).
    RC_ASSERT(!got.Boxes.empty());
    if (std::all_of(got.Boxes.begin(), got.Boxes.end(), [](const MsgBoxRequest& b) { return b.buttons.empty(); }))
        return;
    bool offered = false;
    for (const MsgBoxRequest& box : got.Boxes)
        for (const auto& button : box.buttons)
            if (!offered && button.first != IDCANCEL)
                offered = Import(file, templateName, {button.first}).Clues == want;
    RC_ASSERT(offered);
}

} // namespace
} // namespace qlx::test
