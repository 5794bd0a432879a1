// Opening foreign puzzle files: the hook the open routine calls for them, the
// .puz opener with its unlock dialog, the iPuz, .cmo, .xwd and text openers. Every file is read
// and checked before a window exists, so a refused file opens nothing and
// leaves every open puzzle as it was.

#include "shell/Main.h"
#include "base/CheckedFile.h"
#include "base/FileNameBytes.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "formats/CrossdownFile.h"
#include "formats/IPuzReader.h"
#include "formats/MaestroFile.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "formats/TextPuzzleFile.h"
#include "formats/ui/UnlockPuzDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/XmlPuzzle.h"
#include "gridio/FileHeader.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace qlx {

namespace {

const QString kOpenedCaption = QStringLiteral("Archivo abierto");

[[noreturn]] void Refuse(const QString& text, const QString& caption = kOpenedCaption)
{
    MsgBox(OpeningFileText(text), caption, MB_OK | MB_ICONERROR);
    throw EAbort();
}

QByteArray ReadWholeFile(const QString& name, qint64 maxBytes = -1)
{
    QFile f;
    OpenPuzzleFileForReading(f, name);
    return maxBytes < 0 ? f.readAll() : f.read(maxBytes);
}

// A puzzle file read whole, refused when it is larger than limit.
QByteArray ReadPuzzleFile(const QString& name, qint64 limit)
{
    const QByteArray bytes = ReadWholeFile(name, limit + 1);
    if (bytes.size() > limit)
        Refuse(PuzzleTooLargeText(QFileInfo(name).size(), limit));
    return bytes;
}

// A .cmo file of the largest grid with the longest texts stays far below
// this; anything past it is not read.
constexpr qint64 kMaestroReadLimit = 16 * 1024 * 1024;
constexpr qint64 kTextPuzzleReadLimit = 4 * 1024 * 1024;
// The largest grid with the longest texts stays far below these.
constexpr qint64 kAcrossReadLimit = 16 * 1024 * 1024;

// The main window's import flags for the time of one import, put back on
// every path.
struct TImportScope {
    explicit TImportScope(TMain& m)
        : main(m)
        , nonQX(m.IsNonQXFormat)
        , deferred(m.DeferNewWindowShow)
    {
        m.IsNonQXFormat = true;
        m.DeferNewWindowShow = true;
    }
    ~TImportScope()
    {
        main.IsNonQXFormat = nonQX;
        main.DeferNewWindowShow = deferred;
    }
    TMain& main;
    bool nonQX, deferred;
};

bool SideFits(double side)
{
    return std::isfinite(side) && side >= 1 && side <= kMaxGridSide && side == std::floor(side);
}

} // namespace

TCWWin* TMain::NewImportWindow(const QString& TemName, const QString& FName, QPoint Size,
                               const std::function<void(TCWWin*)>& fill)
{
    TImportScope scope(*this);
    NewSize = Size;
    TCWWin* form = NewFormForImport(TemName, FName);
    try {
        fill(form);
    } catch (...) {
        // A puzzle that fails half-way leaves no half-read window behind.
        delete form;
        throw;
    }
    if (MakeHiddenMDI) {
        form->IsTemporaryForm = true;
        return form;
    }
    form->SavedTime = FileFacts(FName).modified;
    form->SetWindowSizes();
    form->TheGrid->SetFileLoadedState();
    form->TheGrid->SetHasChanged(false);
    form->UpdateCaption();
    DoNewWindowStuff(form);
    return form;
}

void TMain::ReadAcrossFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm)
{
    const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    const QByteArray bytes = ReadPuzzleFile(FName, kAcrossReadLimit);
    if (bytes.size() < 50)
        Refuse(PuzNotAcrossMessage());
    TPuzzle puzzle;
    try {
        puzzle.Load(bytes);
    } catch (const EPuzzleFormatError& e) {
        Refuse(e.Message());
    }
    if (puzzle.width < 1 || puzzle.height < 1 || puzzle.width > kMaxGridSide || puzzle.height > kMaxGridSide)
        Refuse(GridSizeMessage(puzzle.width, puzzle.height));
    if (puzzle.solution_state & 4) {
        QString code;
        for (;;) {
            const TUnlockReply reply = ExecUnlockPuzDialog(this, code);
            if (reply.answer == TUnlockAnswer::Cancel)
                throw EAbort();
            if (reply.answer == TUnlockAnswer::Limited)
                break;
            code = reply.code;
            // A code with a gap is no number: the dialog asks again.
            bool ok = false;
            const QString digits = code.trimmed();
            const int key = digits.size() == 4 ? digits.toInt(&ok) : 0;
            if (ok && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })
                && puzzle.unlock_solution(key))
                break;
        }
    }
    const uint16_t state = puzzle.solution_state;
    QStringList notHeld;
    AForm = NewImportWindow(TemplateSel, FName, QPoint(puzzle.width, puzzle.height), [&](TCWWin* form) {
        notHeld = PuzzleToGrid(puzzle, *form->TheGrid, Ctrl, alt);
        FinishImportedGrid(form);
    });
    if (!notHeld.isEmpty() && !MakeHiddenMDI) {
        HideSplash();
        MsgBox(QStringLiteral("El crucigrama no puede guardar esto del archivo .puz, que se ha dejado fuera:\n\n- ")
                   + notHeld.join(QStringLiteral("\n- ")),
               kOpenedCaption, MB_OK | MB_ICONINFORMATION);
    }
    if (state & (2 | 4)) {
        HideSplash();
        if (!MakeHiddenMDI)
            MsgBox(QStringLiteral("La solución a este rompecabezas está restringida"), kOpenedCaption,
                   MB_OK | MB_ICONINFORMATION);
    }
}

void TMain::ReadIPuzFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm)
{
    Q_UNUSED(Ctrl);
    const QString errorCaption = QStringLiteral("Error");
    const QByteArray bytes = ReadPuzzleFile(FName, TXMLLimits::MaxFileBytes);
    // Strict JSON: comments, trailing commas, bad UTF-8 and nesting deeper
    // than the parser allows are all refused here.
    QJsonParseError err;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !json.isObject())
        Refuse(QStringLiteral("Archivo iPuz dañado, incompleto o inválido (no se puede traducir a JSON)"),
               errorCaption);
    const QJsonObject doc = json.object();
    const QJsonValue kind = doc.value(QLatin1String("kind"));
    const QString firstKind
        = kind.isArray() && !kind.toArray().isEmpty() ? kind.toArray().first().toString() : QString();
    const bool sudoku = firstKind.contains(QLatin1String(kIPuzSudokuKind));
    QString tem = sudoku ? QStringLiteral("Sudoku") : TemplateSel;
    const QJsonValue dims = doc.value(QLatin1String("dimensions"));
    int width = 9, height = 9;
    if (!dims.isObject()) {
        if (!sudoku)
            Refuse(QStringLiteral("Archivo iPuz no soportado (rompecabezas sin dimensiones)"), errorCaption);
    }
    if (!sudoku && !firstKind.contains(QLatin1String(kIPuzCrosswordKind)))
        Refuse(QStringLiteral("Tipo de rompecabezas iPuz no soportado"), errorCaption);
    if (dims.isObject()) {
        const QJsonObject d = dims.toObject();
        const QString wt = IPuzText(d.value(QLatin1String("width")));
        const QString ht = IPuzText(d.value(QLatin1String("height")));
        const double w = QLocale::c().toDouble(wt);
        const double h = QLocale::c().toDouble(ht);
        if (!SideFits(w) || !SideFits(h))
            Refuse(GridSizeMessage(wt, ht));
        width = int(w);
        height = int(h);
    }
    AForm = NewImportWindow(tem, FName, QPoint(width, height), [&](TCWWin* form) {
        TGrid* g = form->TheGrid;
        {
            THistOff off(*g->HistList());
            ReadIPuz(*g, doc);
        }
        g->SetFileLoadedState();
        if (g->View())
            g->View()->RedrawAll();
    });
}

void TMain::ReadMaestroFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm)
{
    TMaestroFile file;
    try {
        file = ReadMaestro(ReadWholeFile(FName, kMaestroReadLimit));
    } catch (const SimpleMessageException& e) {
        Refuse(e.Message());
    }
    AForm = NewImportWindow(TemplateSel, FName, QPoint(file.width, file.height), [&](TCWWin* form) {
        MaestroToGrid(file, *form->TheGrid, Ctrl);
        FinishImportedGrid(form);
    });
}

void TMain::ReadCrossdownFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm)
{
    TCrossdownFile file;
    try {
        // One byte past the long layout is enough to tell the layouts apart.
        file = ReadCrossdown(ReadWholeFile(FName, kCrossdownLongSize + 1));
    } catch (const SimpleMessageException& e) {
        Refuse(e.Message());
    }
    AForm = NewImportWindow(TemplateSel, FName, QPoint(file.size, file.size), [&](TCWWin* form) {
        CrossdownToGrid(file, *form->TheGrid, Ctrl);
        FinishImportedGrid(form);
    });
}

void TMain::ReadTextPuzzleFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm)
{
    Q_UNUSED(Ctrl);
    const QString caption = QStringLiteral("Abrir rompecabezas");
    // A puzzle of at most 50 lines of 50 squares with its clues is small; a
    // file far larger is no text puzzle and is not read past the limit. The
    // file is opened by its own bytes, as every other format is.
    const QByteArray bytes = ReadWholeFile(FName, kTextPuzzleReadLimit + 1);
    if (bytes.size() > kTextPuzzleReadLimit)
        Refuse(TextPuzzleBadMessage(), caption);
    TTextPuzzle puzzle;
    try {
        QString text = DecodeText(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        puzzle = ParseTextPuzzle(text.split(QLatin1Char('\n')));
    } catch (const SimpleMessageException& e) {
        Refuse(e.Message(), caption);
    }
    AForm = NewImportWindow(TemplateSel, FName, QPoint(puzzle.width, puzzle.height), [&](TCWWin* form) {
        TextPuzzleToGrid(puzzle, *form->TheGrid);
        FinishImportedGrid(form);
    });
}

void TMain::InstallForeignReaders()
{
    ForeignReader
        = [this](TForeignFormat format, const QString& fileName, const QString& templateSel, bool forSolve) -> TCWWin* {
        TCWWin* form = nullptr;
        switch (format) {
        case TForeignFormat::AppletXml: ReadAppletFile(fileName, templateSel, false, forSolve, form); break;
        case TForeignFormat::AppletScript: ReadAppletFile(fileName, templateSel, true, forSolve, form); break;
        case TForeignFormat::Across: ReadAcrossFile(fileName, templateSel, forSolve, form); break;
        case TForeignFormat::IPuz: ReadIPuzFile(fileName, templateSel, forSolve, form); break;
        case TForeignFormat::Maestro: ReadMaestroFile(fileName, templateSel, forSolve, form); break;
        case TForeignFormat::Crossdown: ReadCrossdownFile(fileName, templateSel, forSolve, form); break;
        case TForeignFormat::TextPuzzle: ReadTextPuzzleFile(fileName, templateSel, forSolve, form); break;
        }
        return form;
    };
}

} // namespace qlx
