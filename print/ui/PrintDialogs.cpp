/*
 * Builds the three dialogs around printing and turns their controls into values for the caller.
 * For the print dialog the caller sets TheGrid and runs FormShow, which loads the boxes for that
 * kind of puzzle; after that the toggled handlers keep the boxes consistent, and GetOptions copies
 * them into a TPrintOptions for the preview, the PDF or the final accept. The ticks travel as one
 * 32-bit word between the boxes, the registry and a per-kind map in memory. The margin dialog
 * checks all four edits before it stores them, and the progress dialog passes Cancel to a handler
 * or to the running printout.
 */
#include "print/ui/PrintDialogs.h"
#include "base/CheckedFile.h"
#include "base/PreferenceRanges.h"
#include "base/ui/ModalDialogs.h"

#include "print/ui/PrintPreview.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "base/ui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <optional>

namespace qlx {

namespace {

QCheckBox* Box(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would press the
    // one with the focus. Off, Enter goes to the button that setDefault names.
    b->setAutoDefault(false);
    return b;
}

// SolSep is the one box off the index + 1 scheme: its index 13 would give bit 14, but it is read
// and written at bit 30. Saved values depend on this number.
constexpr int kSolSepBit = 30;
// The form's own defaults as stored bits: Puzzle, Clues and Headers ticked.
constexpr uint32_t kFormDefaultBits = (1u << 5) | (1u << 7) | (1u << 10);

} // namespace

// ------------------------------------------------------------------ print dialog

TThePrintDi::TThePrintDi(QWidget* parent, QPrinter& printer, TPrintDialogPorts ports)
    : QDialog(parent)
    , m_printer(printer)
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("ThePrintDi"));
    setWindowTitle(QStringLiteral("Imprimir"));
    Puzzle = Box(this, "Puzzle", QStringLiteral("&Puzzle"), true);
    Solution = Box(this, "Solution", QStringLiteral("&Solución"), false);
    Clues = Box(this, "Clues", QStringLiteral("P&istas"), true);
    NumSol = Box(this, "NumSol", QStringLiteral("Solució&n numerada"), false);
    NumSol->setEnabled(false);
    WithAnswers = Box(this, "WithAnswers", QStringLiteral("Pist&as con respuestas"), false);
    Headers = Box(this, "Headers", QStringLiteral("&Encabezados"), true);
    CodeGrid = Box(this, "CodeGrid", QStringLiteral("&Grilla de código"), false);
    CodeSol = Box(this, "CodeSol", QStringLiteral("Códig&o de solución"), false);
    FillIn = Box(this, "FillIn", QStringLiteral("&Rellenar palabras, impresas por longitud"), false);
    SolSep = Box(this, "SolSep", QStringLiteral("Como página final separada"), false);
    SolSep->setEnabled(false);
    EachPage = Box(this, "EachPage", QStringLiteral("En &cada página"), false);
    HeaderBox = new QComboBox(this);
    HeaderBox->setObjectName(QStringLiteral("HeaderBox"));
    // The row number is compared with THeadOpt values when options are read and saved, so these
    // entries have to stay in the order of that enum.
    HeaderBox->addItems(
        {QStringLiteral("Encabezado A"), QStringLiteral("Encabezado B"), QStringLiteral("Primera página A, luego B")});
    HeaderLabel = new QLabel(QStringLiteral("&Usar:"), this);
    HeaderLabel->setBuddy(HeaderBox);
    Dithered = Box(this, "Dithered", QStringLiteral("Usar &bloques picaditos"), false);
    SeparatePages = Box(this, "SeparatePages", QStringLiteral("Páginas separa&das"), false);
    Centred = Box(this, "Centred", QStringLiteral("Cen&trar grilla"), false);
    CodeGridVertical = Box(this, "CodeGridVertical", QStringLiteral("Cuadrícula de código vertical"), false);
    Explanations = Box(this, "Explanations", QStringLiteral("Explicaciones/citaciones"), true);
    Explanations->setVisible(false);
    Tags = Box(this, "Tags", QStringLiteral("Etiquetas"), false);
    Tags->setVisible(false);
    CopyNum = new QSpinBox(this);
    CopyNum->setObjectName(QStringLiteral("CopyNum"));
    // setValue clamps to this range, so a stored count of 5000 comes back as 1000 and one of 0 as
    // 1.
    CopyNum->setRange(1, 1000);
    CopyNum->setValue(1);
    auto* copiesLabel = new QLabel(QStringLiteral("Nú&mero de copias:"), this);
    copiesLabel->setBuddy(CopyNum);
    Collate = Box(this, "Collate", QStringLiteral("Compaginar:"), false);

    OKBtn = Button(this, "OKBtn", QStringLiteral("Imprimir"));
    OKBtn->setDefault(true);
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral("Cancelar"));
    QPushButton* setup = Button(this, "PrinterSetupBut", QStringLiteral("Con&fig. impresora..."));
    QPushButton* header = Button(this, "HeaderBut", QStringLiteral("Encabezados..."));
    PDFBut = new QToolButton(this);
    PDFBut->setObjectName(QStringLiteral("PDFBut"));
    PDFBut->setText(QStringLiteral("Guardar PDF..."));
    QPushButton* preview = Button(this, "PreviewBut", QStringLiteral("Vista Previa..."));
    QPushButton* save = Button(this, "SaveBut", QStringLiteral("Guardar opciones"));
    QPushButton* info = Button(this, "InfoBut", QStringLiteral("Título/Autor..."));
    ForReviewBut = Button(this, "ForReviewBut", QStringLiteral("Configurar revisión"));

    auto* what = new QGroupBox(this);
    auto* wl = new QGridLayout(what);
    int row = 0;
    for (QCheckBox* b : {Puzzle, Centred, Solution, NumSol, SolSep, Clues, WithAnswers, Explanations, Tags, FillIn,
                         CodeGrid, CodeGridVertical, CodeSol, SeparatePages, Dithered})
        wl->addWidget(b, row++, 0);
    auto* head = new QGroupBox(this);
    auto* hl = new QGridLayout(head);
    hl->addWidget(Headers, 0, 0, 1, 2);
    hl->addWidget(EachPage, 1, 0, 1, 2);
    hl->addWidget(HeaderLabel, 2, 0);
    hl->addWidget(HeaderBox, 2, 1);
    hl->addWidget(header, 3, 0, 1, 2);
    auto* copies = new QHBoxLayout;
    copies->addWidget(copiesLabel);
    copies->addWidget(CopyNum);
    copies->addWidget(Collate);
    auto* buttons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{OKBtn, cancel, setup, PDFBut, preview, save, info, ForReviewBut})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(what);
    left->addWidget(head);
    left->addLayout(copies);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(buttons);

    // The connections come last, when the controls that the handlers touch exist. They use toggled
    // rather than clicked, so a setChecked made in code runs the same rules as the user's click.
    for (QCheckBox* b : {Puzzle, Solution, Clues})
        connect(b, &QCheckBox::toggled, this, [this] { PrintChange(); });
    connect(NumSol, &QCheckBox::toggled, this, [this] { NumSolClick(); });
    connect(WithAnswers, &QCheckBox::toggled, this, [this] { WithAnswersClick(); });
    connect(FillIn, &QCheckBox::toggled, this, [this] { FillInClick(); });
    connect(Headers, &QCheckBox::toggled, this, [this] { HeadersClick(); });
    connect(SeparatePages, &QCheckBox::toggled, this, [this] { SeparatePagesClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TThePrintDi::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, &TThePrintDi::DoPrintSetup);
    connect(header, &QPushButton::clicked, this, &TThePrintDi::HeaderButClick);
    connect(PDFBut, &QToolButton::clicked, this, &TThePrintDi::PDFButClick);
    connect(preview, &QPushButton::clicked, this, &TThePrintDi::Button3Click);
    connect(save, &QPushButton::clicked, this, &TThePrintDi::SaveButClick);
    connect(info, &QPushButton::clicked, this, &TThePrintDi::InfoButClick);
    connect(ForReviewBut, &QPushButton::clicked, this, &TThePrintDi::ForReviewClick);
}

TThePrintDi::~TThePrintDi() = default;

// The order counts as well as the numbers: when TickBoxes walks this list with signals live,
// FillIn comes after Clues and wins if both bits are set. Renumbering a box would change the
// meaning of options already saved.
std::vector<std::pair<QCheckBox*, int>> TThePrintDi::Boxes() const
{
    return {{Puzzle, 4},        {Solution, 5},  {Clues, 6},          {NumSol, 7},   {WithAnswers, 8},
            {Headers, 9},       {CodeGrid, 10}, {CodeSol, 11},       {FillIn, 12},  {SolSep, 13},
            {EachPage, 14},     {Dithered, 17}, {SeparatePages, 18}, {Centred, 19}, {CodeGridVertical, 20},
            {Explanations, 21}, {Tags, 22},     {Collate, 27}};
}

bool TThePrintDi::IsVisibleBox(QCheckBox* box) const
{
    // isHidden tells whether the box itself was hidden. isVisible could not serve, since it is
    // false for every box as long as the dialog is not on screen.
    return !box->isHidden();
}

// Appends the kind, so "Header A" becomes "Header A Coded" for a coded puzzle and stays bare for a
// plain one or without a grid. Loading and saving both go through here, and the "Print Options"
// form doubles as the key of m_kindBits.
QString TThePrintDi::KindValue(const char* name) const
{
    QString value = QLatin1String(name);
    if (!TheGrid)
        return value;
    if (TheGrid->IsSudoku())
        value += QStringLiteral(" Sudoku");
    else if (TheGrid->IsWordSearch())
        value += QStringLiteral(" Word Search");
    else if (TheGrid->IsCoded())
        value += QStringLiteral(" Coded");
    return value;
}

bool TThePrintDi::ForcedByKind(QCheckBox* box, bool coded, bool wordSearch) const
{
    // Not only the kind greys a box: PrintChange disables NumSol when Solution is unticked and
    // WithAnswers when Clues is. Such a box counts as forced too, so its earlier bit is kept and a
    // leftover tick is not recorded.
    if (!box->isEnabled() || box->isHidden())
        return true;
    // A coded puzzle prints no clue list; a word search always lists its
    // keywords in the fill-in box.
    if (coded && (box == Clues || box == WithAnswers))
        return true;
    // The fill-in list takes the clue list's place: where the clues were
    // not the user's to choose, neither was the list; but a coded puzzle
    // lists its words by length whatever its clues, so there it is.
    if (box == FillIn)
        return wordSearch || (!coded && ForcedByKind(Clues, coded, wordSearch));
    return false;
}

// Each box gives one bit, from its tick or, when forced, from base. Example with base 1184 (bits
// 5, 7 and 10) and a coded puzzle where Puzzle, FillIn and Headers are ticked: bits 5, 13 and 10
// come from the boxes, while Clues, unticked by the kind, keeps bit 7 from base, which makes 9376.
uint32_t TThePrintDi::ChosenBits(uint32_t base, bool coded, bool wordSearch) const
{
    uint32_t bits = 0;
    for (const auto& [box, index] : Boxes()) {
        // SaveButClick stores these three as values of their own, so their bits stay clear in the
        // result.
        if (box == CodeGridVertical || box == Explanations || box == Tags)
            continue;
        const uint32_t bit = box == SolSep ? 1u << kSolSepBit : 1u << (index + 1);
        if (ForcedByKind(box, coded, wordSearch) ? (base & bit) != 0 : box->isChecked())
            bits |= bit;
    }
    return bits;
}

// A setChecked may run a handler that changes other boxes. SolSep is set after the loop because
// toggling SeparatePages copies its tick there and would overwrite the stored bit. Explanations
// and Tags are in the loop although ChosenBits leaves their bits clear, so a word from there
// unticks both and FormShow has to set them afterwards.
void TThePrintDi::TickBoxes(uint32_t bits)
{
    for (const auto& [box, index] : Boxes())
        if (box != SolSep && box != CodeGridVertical)
            box->setChecked((bits >> (index + 1)) & 1u);
    SolSep->setChecked((bits >> kSolSepBit) & 1u);
}

// TheGrid must be set before this call, since it is dereferenced at once. The steps are: remember
// the ticks of the previous kind, load those of the new one, apply what this grid allows, and
// bring the greying up to date. Remembering has to come first, because it reads ticks and enabled
// states that the later steps change.
void TThePrintDi::FormShow()
{
    TGrid& g = *TheGrid;
    const bool hasClues = g.HasClues();
    // The boxes as the user left them for the kind shown last.
    if (!m_shownKind.isEmpty()) {
        // TheGrid may already be of another kind here, so the kind comes from the m_shown fields
        // of the last call. The bits remembered earlier serve as base, so a choice made for a
        // puzzle with clues survives one without.
        const auto it = m_kindBits.find(m_shownKind);
        m_kindBits[m_shownKind]
            = ChosenBits(it != m_kindBits.end() ? it->second : kFormDefaultBits, m_shownCoded, m_shownWordSearch);
    }
    const QString kind = KindValue("Print Options");
    Collate->setEnabled(m_printer.supportsMultipleCopies());
    NumSol->setEnabled(hasClues);

    // The stored defaults, all or nothing.
    std::unique_ptr<TRegistry> reg = m_ports.Registry ? m_ports.Registry() : nullptr;
    std::optional<int32_t> bits;
    if (reg && reg->ValueExists(KindValue("Print Options"))) {
        try {
            bits = reg->ReadInteger(KindValue("Print Options"));
        } catch (const std::exception&) {
            bits.reset();
        }
    }
    if (bits) {
        // One missing or unreadable value falls back to its own default and leaves the others in
        // force, whereas an unreadable options word drops the whole stored set.
        auto readInt = [&](const QString& name, int def) {
            try {
                return reg->ValueExists(name) ? int(reg->ReadInteger(name)) : def;
            } catch (const std::exception&) {
                return def;
            }
        };
        CopyNum->setValue(readInt(KindValue("Def Num Copies"), CopyNum->value()));
        TickBoxes(uint32_t(*bits));
        // 0 stands for header B and 2 for A on the first page, then B; a missing value reads as 1.
        // SaveButClick writes the same codes.
        const int headerA = readInt(KindValue("Header A"), 1);
        if (headerA == 0)
            HeaderBox->setCurrentIndex(int(THeadOpt::HeadB));
        else if (headerA == 2)
            HeaderBox->setCurrentIndex(int(THeadOpt::HeadAthenB));
        CodeGridVertical->setChecked(readInt(KindValue("Def code vertical"), 0) != 0);
        if (WithAnswers->isChecked()) {
            Explanations->setChecked(readInt(KindValue("Def print explanations"), 0) != 0);
            Tags->setChecked(readInt(KindValue("Def print tags"), 0) != 0);
        }
    } else {
        // The boxes as the user left them for this kind, whatever another
        // kind or a box this kind decides did to them since.
        const auto it = m_kindBits.find(kind);
        // TickBoxes is about to untick both, since remembered bits never carry them; the ticks are
        // put back after it.
        const bool explanations = Explanations->isChecked(), tags = Tags->isChecked();
        // A coded puzzle can have both Clues and FillIn set in its bits, because its Clues bit
        // comes from the base and not from the box. With signals live one would untick the other,
        // and NumSol would tick Solution, so the four are muted until the block ends.
        const QSignalBlocker b1(Clues), b2(WithAnswers), b3(NumSol), b4(FillIn);
        TickBoxes(it != m_kindBits.end() ? it->second : kFormDefaultBits);
        Explanations->setChecked(explanations);
        Tags->setChecked(tags);
    }
    m_shownKind = kind;
    m_shownCoded = g.IsCoded();
    m_shownWordSearch = g.IsWordSearch();

    Clues->setEnabled(hasClues);
    WithAnswers->setEnabled(hasClues);
    FillIn->setEnabled(!g.IsSudoku());
    if (!hasClues) {
        Clues->setChecked(false);
        WithAnswers->setChecked(false);
        NumSol->setChecked(false);
        if (!g.IsCoded())
            FillIn->setChecked(false);
    }
    if (g.IsWordSearch()) {
        FillIn->setText(QStringLiteral("Palabras clave (palabras para encontrar)"));
        FillIn->setChecked(true);
    } else {
        FillIn->setText(QStringLiteral("&Rellenar palabras, impresas por longitud"));
    }
    const bool coded = g.IsCoded();
    // A grid that is not a word search gets CodeGrid and CodeSol too when it has exactly one
    // keyword with Npoints above zero. The size test comes first, so front() is not called on an
    // empty list.
    const bool oneKeyword = !g.IsWordSearch() && g.KeyWords.size() == 1 && g.KeyWords.front()->Npoints > 0;
    CodeGrid->setVisible(coded || oneKeyword);
    CodeGridVertical->setVisible(coded);
    CodeSol->setVisible(!CodeGrid->isHidden());
    if (coded) {
        Clues->setChecked(false);
        WithAnswers->setChecked(false);
    } else {
        CodeGrid->setChecked(false);
        CodeSol->setChecked(false);
    }
    ForReviewBut->setVisible(hasClues);
    // setChecked emits toggled only when the tick changes, so the handlers are called by hand;
    // otherwise greying from the previous grid could stay. PrintChange also decides again on the
    // enabled states set above for NumSol and WithAnswers.
    PrintChange();
    HeadersClick();
    WithAnswersClick();
}

// Sets the greying that follows from Puzzle, Solution, Clues and FillIn, and keeps Clues and
// FillIn from being ticked together. Unticking FillIn at the end leads through FillInClick back
// into here; that second pass finds FillIn already off, emits nothing and so ends the loop.
void TThePrintDi::PrintChange()
{
    WithAnswers->setEnabled(Clues->isChecked() && Clues->isEnabled());
    WithAnswersClick();
    const bool plainKind = TheGrid && !TheGrid->IsWordSearch() && !TheGrid->IsSudoku();
    NumSol->setEnabled(Solution->isChecked() && plainKind);
    SolSep->setEnabled(Solution->isChecked());
    // The code comes with the solution grid: alone it prints nothing.
    CodeSol->setEnabled(Solution->isChecked());
    OKBtn->setEnabled(Clues->isChecked() || Solution->isChecked() || Puzzle->isChecked() || FillIn->isChecked());
    if (Clues->isChecked())
        FillIn->setChecked(false);
}

// Hiding leaves the ticks as they are, so they reappear when answers are ticked again. The enabled
// test matters because PrintChange greys WithAnswers without unticking it.
void TThePrintDi::WithAnswersClick()
{
    const bool show = WithAnswers->isEnabled() && WithAnswers->isChecked();
    Explanations->setVisible(show);
    Tags->setVisible(show);
}

void TThePrintDi::NumSolClick()
{
    if (NumSol->isChecked())
        Solution->setChecked(true);
}

void TThePrintDi::FillInClick()
{
    if (FillIn->isChecked())
        Clues->setChecked(false);
    // Needed even if Clues was already off: no signal comes from it then, and OKBtn still has to
    // follow FillIn.
    PrintChange();
}

void TThePrintDi::HeadersClick()
{
    const bool on = Headers->isChecked();
    EachPage->setEnabled(on);
    HeaderBox->setEnabled(on);
    HeaderLabel->setEnabled(on);
}

void TThePrintDi::SeparatePagesClick()
{
    SolSep->setChecked(SeparatePages->isChecked());
}

void TThePrintDi::DoPrintSetup()
{
    if (m_ports.PrinterSetup)
        m_ports.PrinterSetup(this);
    Collate->setEnabled(m_printer.supportsMultipleCopies());
}

void TThePrintDi::InfoButClick()
{
    // Title, author and the other texts that headers and the printout show.
    if (TheGrid)
        TheGrid->ShowInfo(this);
}

void TThePrintDi::HeaderButClick()
{
    if (m_ports.ChangeHeaders)
        m_ports.ChangeHeaders(this);
}

// Sets a fixed selection and prints nothing itself. Ticking Clues unticks FillIn and enables
// WithAnswers through PrintChange. SeparatePages, CopyNum and the header choice stay as they are.
void TThePrintDi::ForReviewClick()
{
    Headers->setChecked(true);
    EachPage->setChecked(false);
    Puzzle->setChecked(false);
    Solution->setChecked(true);
    NumSol->setChecked(true);
    SolSep->setChecked(false);
    Clues->setChecked(true);
    WithAnswers->setChecked(true);
    FillIn->setChecked(false);
}

void TThePrintDi::SaveButClick()
{
    std::unique_ptr<TRegistry> reg = m_ports.Registry ? m_ports.Registry() : nullptr;
    if (!reg)
        return;
    // A box the kind decides keeps what was stored before (or the form's
    // default): the kind's choice is not the user's.
    const QString optionsName = KindValue("Print Options");
    uint32_t stored = kFormDefaultBits;
    try {
        if (reg->ValueExists(optionsName))
            stored = uint32_t(reg->ReadInteger(optionsName));
    } catch (const std::exception&) {
        stored = kFormDefaultBits;
    }
    const bool coded = TheGrid && TheGrid->IsCoded();
    const bool wordSearch = TheGrid && TheGrid->IsWordSearch();
    reg->WriteInteger(optionsName, int32_t(ChosenBits(stored, coded, wordSearch)));
    reg->WriteInteger(KindValue("Def Num Copies"), CopyNum->value());
    if (!ForcedByKind(CodeGridVertical, coded, wordSearch))
        reg->WriteBool(KindValue("Def code vertical"), CodeGridVertical->isChecked());
    if (WithAnswers->isChecked() && !ForcedByKind(WithAnswers, coded, wordSearch)) {
        reg->WriteBool(KindValue("Def print explanations"), Explanations->isChecked());
        reg->WriteBool(KindValue("Def print tags"), Tags->isChecked());
    }
    const int choice = HeaderBox->currentIndex();
    reg->WriteInteger(KindValue("Header A"),
                      choice == int(THeadOpt::HeadB)            ? 0
                          : choice == int(THeadOpt::HeadAthenB) ? 2
                                                                : 1);
}

// Collated is not set here, and CopyNum is 1 for the preview and the PDF; OKBtnClick fills in both
// for a printer run. CodeGrid and CodeSol count only while their boxes are not hidden.
void TThePrintDi::GetOptions(TPrintOptions& o) const
{
    o.ColNum = 1;
    o.PrintPuz = Puzzle->isChecked();
    o.PuzAlign = Centred->isChecked() ? TPuzAlign::prPuzCentre : TPuzAlign::prPuzLeft;
    o.NumSol = NumSol->isChecked();
    o.PrintCodegrid = CodeGrid->isChecked() && IsVisibleBox(CodeGrid);
    o.CodeGridVert = o.PrintCodegrid && CodeGridVertical->isChecked();
    o.PrintSol = Solution->isChecked();
    o.SolSeparate = SolSep->isChecked();
    o.SeparatePages = SeparatePages->isChecked();
    o.CodeSol = CodeSol->isChecked() && IsVisibleBox(CodeSol);
    o.FillIn = FillIn->isChecked();
    o.WithAnswers = WithAnswers->isChecked();
    o.Explanations = Explanations->isChecked();
    o.Tags = Tags->isChecked();
    o.Clues = Clues->isChecked();
    o.Dithered = Dithered->isChecked();
    o.WantPrintHeaders = Headers->isChecked();
    o.HeadersEachPage = EachPage->isChecked();
    o.HeaderB = uint8_t(std::clamp(HeaderBox->currentIndex(), 0, int(THeadOpt::HeadAthenB)));
    o.CopyNum = 1;
}

void TThePrintDi::PDFButClick()
{
    TSaveDialogRequest request;
    request.title = QStringLiteral("Guardar PDF");
    request.defaultExt = QStringLiteral("pdf");
    request.fileTypes = {TFileType{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}};
    if (TheGrid && !TheGrid->FileState().FName.isEmpty()) {
        // completeBaseName drops just the last suffix: mini.v2.puz suggests mini.v2.pdf. A grid
        // without a file name gets no suggestion.
        const QFileInfo info(TheGrid->FileState().FName);
        request.folder = info.absolutePath();
        request.fileName = info.completeBaseName() + QStringLiteral(".pdf");
    }
    const std::optional<QString> file = ExecSaveDialog(this, request);
    if (!file)
        return; // the dialog stays open
    // The file is replaced only when the whole document was written; a file
    // that cannot be replaced is reported and stays as it is.
    if (const QString reason = WhyNotReplaceable(*file); !reason.isEmpty()) {
        MsgBoxWnd(this, CannotWriteMessage(reason), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    TPrintOptions opts;
    GetOptions(opts);
    TPrintout printout(m_ports.Host);
    printout.Opts = &opts;
    try {
        printout.WritePDF(*TheGrid, *file);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // This path keeps the dialog open. An EAbort passes without a message and goes on to
        // reject().
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    reject(); // the PDF is the output: the puzzle window does not print
}

// The preview keeps a pointer to PrintOpts, a member that outlives the window. Accepting there
// means print: OKBtnClick reads the boxes again and adds the copy count, which GetOptions had set
// to 1. Without a HasPrinter port no printer is assumed.
void TThePrintDi::Button3Click()
{
    GetOptions(PrintOpts);
    TPrintPrevDi preview(this, m_printer, m_ports.Host, m_ports.HasPrinter ? m_ports.HasPrinter() : false);
    preview.PrOptions = &PrintOpts;
    preview.TheGrid = TheGrid;
    if (ExecModal(preview) == QDialog::Accepted)
        OKBtnClick();
}

void TThePrintDi::OKBtnClick()
{
    // Taken before GetOptions so that the earlier choice survives where the printer makes no
    // copies of its own and Collate is greyed.
    const bool collated = PrintOpts.Collated;
    GetOptions(PrintOpts);
    PrintOpts.CopyNum = CopyNum->value();
    PrintOpts.Collated = Collate->isEnabled() ? Collate->isChecked() : collated;
    accept();
}

// ------------------------------------------------------------------ page set-up

TPageSetupDi::TPageSetupDi(QWidget* parent, TPageSetup values, std::function<void(const TPageSetup&)> store)
    : QDialog(parent)
    , Values(values)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("PageSetupDi"));
    setWindowTitle(QStringLiteral("Configurar Página"));
    auto* group = new QGroupBox(QStringLiteral("Márgenes"), this);
    auto* grid = new QGridLayout(group);
    // The index runs top, bottom, left, right here, in Edits, in Values and in GetMargin's names;
    // the lists have to keep the same order.
    const char* names[4] = {"TopEdit", "BottomEdit", "LeftEdit", "RightEdit"};
    const QString captions[4] = {QStringLiteral("Superior:"), QStringLiteral("Inferior:"), QStringLiteral("Izquierdo:"),
                                 QStringLiteral("Derecho:")};
    for (int i = 0; i < 4; ++i) {
        Edits[i] = new QLineEdit(group);
        Edits[i]->setObjectName(QLatin1String(names[i]));
        grid->addWidget(new QLabel(captions[i], group), i, 0);
        grid->addWidget(Edits[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("cm"), group), i, 2);
    }
    auto* ok = Button(this, "OKBtn", QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = Button(this, "CancelBtn", QStringLiteral("Cancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TPageSetupDi::CheckValues);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

// Margins are held in thousandths of a centimetre, so 1500 shows as 1.5, with the decimal sign of
// the locale. SetValues does not touch the edits; they show its numbers only after this call.
void TPageSetupDi::FormShow()
{
    for (int i = 0; i < 4; ++i)
        Edits[i]->setText(QLocale().toString(Values[size_t(i)] / 1000.0, 'g', 10));
}

int TPageSetupDi::GetMargin(int index)
{
    bool ok = false;
    const double cm = QLocale().toDouble(Edits[index]->text().trimmed(), &ok);
    double value = 0;
    if (ok) {
        // nearbyint follows the current rounding mode, so the mode is set for this one call and
        // put back. 0.0625 cm gives 62.5 and becomes 62.
        const int old = std::fegetround();
        std::fesetround(FE_TONEAREST); // halves go to the even neighbour
        value = std::nearbyint(cm * 1000);
        std::fesetround(old);
    }
    // The range the settings reader holds a stored margin to.
    static const QString valueNames[4] = {QStringLiteral("Top Margin"), QStringLiteral("Bottom Margin"),
                                          QStringLiteral("Left Margin"), QStringLiteral("Right Margin")};
    // The four names have to exist among the preference ranges, because the result is dereferenced
    // at once.
    const TPreferenceRange& range = *PreferenceRangeOf(valueNames[index]);
    if (!ok || !std::isfinite(value) || value > range.Max || value < range.Min) {
        MsgBoxWnd(this, QStringLiteral("Los valores para los márgenes deben menores a los 10cm"),
                  QStringLiteral("Error numérico"), MB_OK | MB_ICONERROR);
        Edits[index]->setFocus();
        // Ends CheckValues at the first bad edit, so there is one message even if several are
        // wrong.
        throw EAbort();
    }
    return int(value);
}

void TPageSetupDi::CheckValues()
{
    // All four are collected in v first; a bad third margin then leaves Values and the stored ones
    // untouched.
    TPageSetup v{};
    try {
        for (int i = 0; i < 4; ++i)
            v[size_t(i)] = GetMargin(i);
    } catch (const EAbort&) {
        return; // the dialog stays open, nothing changes
    }
    Values = v;
    if (m_store)
        m_store(v);
    accept();
}

// ------------------------------------------------------------------ progress

TAbortPrintDi::TAbortPrintDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AbortPrintDi"));
    setWindowTitle(QStringLiteral("Imprimir"));
    NameTxt = new QLabel(this);
    NameTxt->setObjectName(QStringLiteral("NameTxt"));
    PrinterTxt = new QLabel(this);
    PrinterTxt->setObjectName(QStringLiteral("PrinterTxt"));
    CancelBut = Button(this, "CancelBut", QStringLiteral("&Cancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameTxt);
    layout->addWidget(PrinterTxt);
    layout->addWidget(CancelBut, 0, Qt::AlignHCenter);
    connect(CancelBut, &QPushButton::clicked, this, &TAbortPrintDi::DoAbort);
}

// With OnCancel set the default does not run. Otherwise the running printout, if there is one,
// gets its cancel flag; the window does not close itself here.
void TAbortPrintDi::DoAbort()
{
    if (OnCancel) {
        OnCancel();
        return;
    }
    if (TPrintout* current = TPrintout::Current())
        current->SetWantCancel(true);
}

} // namespace qlx
