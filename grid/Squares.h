#pragma once
// The cell of a puzzle grid and what hangs on it.
//
// A square answers questions about itself and asks its grid for anything
// that needs neighbours. Every state change goes through a setter, for two
// reasons: a change of kind or letter must first pause the background
// checker that reads the grid from its own thread, and the grid's shared edge
// square must never change (its setters ignore every write).

#include "base/Geometry.h"
#include "base/PuzzleTypes.h"
#include "grid/Clue.h"

#include <QByteArray>
#include <QIODevice>
#include <QPoint>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qlx {

class TGrid;
class TSquare;
class TCanvas;
class TScripter;

// Verdicts of the fill checks (stored as one byte).
enum class TFail : uint8_t {
    FOK = 0,
    FNoGaps = 1,
    FLongWords = 2,
    FNoFit = 3,
    FNoWord = 4,
    FPanWordListNoLetter = 5,
    FNoPatternFitStartNum = 6,
    FNoIntersect = 7,
    FNoIntersects = 8,
    FNoFullFill = 9,
    FFullNotUnique = 10,
    FNoFitWithoutRepeats = 11,
    FNoSelectedSlots = 12,
    FUnknown = 13,
    FNotChecked = 14,
    FFullUnknownUnique = 15,
    FFullUnique = 16,
};
template <> struct TEnumCount<TFail> {
    static constexpr int value = 17;
};

enum class TBackgroundShape : uint8_t { shpNone = 0, shpCircle = 1 };
template <> struct TEnumCount<TBackgroundShape> {
    static constexpr int value = 2;
};

// The letter code of a blank square.
constexpr char16_t BlankLetter = 0x0007;
// The letter code that stands for a multi-letter (rebus) text.
constexpr char16_t RebusLetter = u'!';

// Bits of TSquare's no-number field.
constexpr int DontNumberAcross = 1;
constexpr int DontNumberDown = 2;
constexpr int DontNumberBit(bool across)
{
    return across ? DontNumberAcross : DontNumberDown;
}

// The kinds of picture a cell can hold, as stored.
enum class TPictureKind : int32_t {
    Icon = 0,
    Bitmap = 1,
    Metafile = 2,
    PNG = 3,
    JPEG = 4,
    SVG = 5,
    Other = 6,
};

// The message for a picture kind or class this program cannot store.
inline QString UnsupportedPictureFormat()
{
    return QStringLiteral("Unsupported picture format");
}
// What the status bar says of a picture drawn only in part.
inline QString PictureInPartText()
{
    return QStringLiteral("Una imagen del puzzle se dibujó solo en parte: pide más de lo que el programa dibuja "
                          "de una imagen.");
}

// Each picture an output (an export, a printout, a copy: anything drawn
// outside the window) draws only in part adds one to this count; the output
// compares it before and after and tells the user, as the status bar does
// in the window.
void NotePictureDrawnInPart();
int PicturesDrawnInPart();

// Watches one output: Finish, once the output is written, warns with
// PictureInPartText under the caption given when a picture in it was drawn
// only in part. Outputs nest (a printable PDF export runs the printout):
// only the outermost watch warns.
class TPartialPictureWatch {
public:
    explicit TPartialPictureWatch(QString caption);
    ~TPartialPictureWatch();
    TPartialPictureWatch(const TPartialPictureWatch&) = delete;
    TPartialPictureWatch& operator=(const TPartialPictureWatch&) = delete;
    void Finish();
    // Whether this (outermost) watch saw a picture drawn in part, for an
    // output that gathers its warnings itself.
    bool SawPictureInPart() const;

private:
    QString m_caption;
    int m_before;
    bool m_outer;
};

// What the pictures one puzzle holds say when the puzzle's budget is spent.
inline QString PicturesOverBudgetText()
{
    return QStringLiteral("Algunas imágenes del puzzle no se dibujaron: juntas piden más de lo que el programa "
                          "dibuja de un puzzle.");
}

class TPictureBudget;

// A picture placed in a cell: the picture as loaded, kept as its kind and
// encoded bytes. Decoding, resizing and drawing belong to the drawing code.
class TGridImage {
public:
    struct TPicture {
        TPictureKind Kind = TPictureKind::Bitmap;
        QByteArray Data;
        bool operator==(const TPicture&) const = default;
    };

    TGridImage() = default;
    TGridImage(const TGridImage&) = default;
    TGridImage& operator=(const TGridImage&) = default;
    virtual ~TGridImage() = default;

    // The kind for a stored number; any other number raises
    // SimpleMessageException("Unsupported picture format").
    static TPictureKind KindFromInt(int32_t kind);

    const TPicture& FilePicture() const { return m_filePicture; }
    void SetFilePicture(TPictureKind kind, const QByteArray& data);
    bool IsEmpty() const { return m_filePicture.Data.isEmpty(); }

    // Loads a picture file: a GIF or a bitmap becomes a plain bitmap, other
    // formats keep their bytes; an empty name takes the clipboard's image.
    // Raises SimpleMessageException: "Unsupported picture format" for a file
    // that is not a picture this program reads, or that the file cannot be
    // opened.
    void LoadFromFile(const QString& fileName);

    // The picture decoded and resized to a size in device pixels: made once
    // per size (so once per zoom), not on every paint. Null when the
    // picture cannot be decoded. A raster picture is decoded against the
    // puzzle's budget (none given: its own alone); one past it is shown as a
    // placeholder.
    const QImage& ShownCopy(const QSize& size, TPictureBudget* budget = nullptr) const;
    // Whether the shown copy was drawn only in part (a metafile past the
    // player's limits, a picture past the puzzle's budget); true once per
    // picture, so the user is told once.
    bool TakePartialNotice() const
    {
        const bool tell = m_partial && !m_partialTold;
        m_partialTold = m_partialTold || m_partial;
        return tell;
    }
    // Whether the copy last made was drawn only in part.
    bool DrawnInPart() const { return m_partial; }

    // The rectangle the shown copy was made for (emptied by loading).
    mutable QRect ImgRect;
    bool AutoSize = false;
    bool VisibleInSolution = false;

private:
    TPicture m_filePicture;
    mutable QImage m_shown;
    mutable bool m_partial = false, m_partialTold = false;
};

// What decoding one puzzle's raster pictures may cost in all, so that a
// received file cannot hold the program for long: each distinct picture is
// counted once, by the pixels its decoder would make; one that would pass the
// budget is not decoded.
class TPictureBudget {
public:
    // About five pictures as large as the decoder takes at all.
    static constexpr qint64 kPixels = 160'000'000;
    // Whether the picture with these bytes, of that many pixels, may be
    // decoded (a picture admitted once always is).
    bool Admit(const QByteArray& data, qint64 pixels);
    qint64 Used() const { return m_used; }

private:
    QSet<QByteArray> m_admitted;
    qint64 m_used = 0;
};

// The identity of one word slot: the square where it starts and its direction
// (True = across). Two exist per square; slot lists compare them by address.
class TWordSlotId {
public:
    TWordSlotId(TSquare* sq, bool across)
        : m_sq(sq)
        , m_direc(across)
    {
    }
    TSquare* Sq() const { return m_sq; }
    bool Direc() const { return m_direc; }

private:
    TSquare* m_sq;
    bool m_direc;
};

using TWordSlotIds = std::vector<TWordSlotId*>;
bool SlotIdsContain(const TWordSlotIds& ids, const TWordSlotId* id);
bool SlotIdsMixedDirections(const TWordSlotIds& ids);
// The slots' default numbers joined with "/"; with mixed directions a square
// that starts slots both ways gets the grid's direction letter after it.
QString SlotIdsNumberString(const TWordSlotIds& ids);
// The number normal numbering gives the slot's start square.
QString SlotDefaultNumber(const TWordSlotId& id);

struct TArrowMetrics;

// The least character height, in pixels, of a square's numbers on screen.
inline constexpr int kLeastScreenNumberHeight = 8;

class TSquare {
public:
    TSquare(TGrid* grid, int cellSize, int y, int x);
    virtual ~TSquare();
    TSquare(const TSquare&) = delete;
    TSquare& operator=(const TSquare&) = delete;

    virtual bool IsClueSquare() const { return false; }

    // ---- identity and position
    TGrid* Grid() const { return FGrid; }
    QPoint Pos() const { return m_pos; }
    int X() const { return m_pos.x(); }
    int Y() const { return m_pos.y(); }
    int GridIndex() const { return m_gridIndex; }
    int Size() const { return m_size; }
    QRect DrawRect() const { return m_drawRect; }
    void SetDrawRect(const QRect& r);
    void MoveTo(int x, int y);
    // The grid's edge square: read-only, every write is ignored.
    bool IsReadOnly() const { return m_readOnly; }
    TSquare* ThisSq() { return this; }
    TWordSlotId* SlotId(bool across) const { return SlotIds[DirIndex(across)].get(); }

    // ---- kind and letter
    TBlock BlockType() const { return BType; }
    TBlock SqType() const { return BType; }
    // Clue squares are their own class: a plain square never takes the kind
    // ClueBlock and a clue square never leaves it (the grid replaces the
    // object instead). Pauses the background checker when the kind changes.
    void SetBlockType(TBlock kind);
    QChar WideLetter() const { return QChar(FWideLetter); }
    QString LetterText() const;
    // Empty or U+0007 blanks the square; one character is the letter; a
    // longer text is a rebus. The kind is not changed. Pauses the background
    // checker when the letter changes.
    void SetLetterText(const QString& text);
    QString LetterTextOrBlank() const;
    bool IsBlank() const { return BType == TBlock::NonBlock && FWideLetter == BlankLetter; }
    bool IsNonBlankLetter() const { return BType == TBlock::NonBlock && FWideLetter != BlankLetter; }
    bool IsBlock() const { return BType == TBlock::Block; }
    bool IsLet() const { return BType == TBlock::NonBlock; }
    bool IsRebus() const { return FLetterText.size() > 1; }
    bool DrawLine() const { return BType != TBlock::Void && BType != TBlock::PictureVoid; }

    // ---- bars
    bool LeftBar() const { return FLeftBar; }
    bool TopBar() const { return FTopBar; }
    void SetLeftBar(bool on);
    void SetTopBar(bool on);
    bool LeftBarSep() const { return m_leftBarSep; }
    bool TopBarSep() const { return m_topBarSep; }
    void SetLeftBarSep(bool on);
    void SetTopBarSep(bool on);

    // ---- start marks (kept by TGrid::UpdateAttribs) and word ends
    TDirSet Att() const { return FAtt; }
    void SetAtt(TDirSet att);
    bool HasStart(bool across) const { return FAtt.Has(across ? TDir::Across : TDir::Down); }
    void SetStart(bool across, bool on);
    bool HasAStart() const { return !FAtt.Empty(); }
    bool AcrossStart() const { return HasStart(true); }
    bool DownStart() const { return HasStart(false); }
    int DontNumberBits() const { return FDontNumber; }
    void SetDontNumberBits(int bits);
    bool DontNumber(bool across) const { return (FDontNumber & DontNumberBit(across)) != 0; }
    bool HasClueStartDirec(bool across) const { return HasStart(across) && !DontNumber(across); }
    bool HasAClueStart() const { return HasClueStartDirec(false) || HasClueStartDirec(true); }
    // This square ends the across word to its left / the down word above it.
    bool AcrossWordEnd() const { return BType != TBlock::NonBlock || FLeftBar; }
    bool DownWordEnd() const { return BType != TBlock::NonBlock || FTopBar; }
    bool WordEnd(bool across) const { return across ? AcrossWordEnd() : DownWordEnd(); }
    int PosVary(bool across) const { return across ? m_pos.x() : m_pos.y(); }

    // ---- bend marks (a word turning at this square)
    bool GetLinkedDirec(bool across) const;
    // Sets or clears the mark and the matching no-number bit; the grid's
    // clue-square count follows. Callers call it only to change the mark.
    void SetLinkedDirec(bool across, bool on);

    // ---- properties
    TSquareProp SqProp() const { return Prop; }
    void SetSqProp(TSquareProp p);
    bool PuzVisible() const { return Prop.Has(TSquarePropItem::PuzVis); }
    void SetPuzVisible(bool on);
    bool CustomDraw() const { return Prop.Has(TSquarePropItem::CustomDraw); }

    // ---- formatting
    bool Bold() const { return IsB; }
    void SetBold(bool on);
    bool Italic() const { return IsI; }
    void SetItalic(bool on);
    TColor BackColor() const { return BkColor; }
    void SetBackColor(TColor c);
    TColor ForeColor() const { return FColor; }
    void SetForeColor(TColor c);
    TColor BlockColor() const { return BlockCol; }
    void SetBlockColor(TColor c);
    TColor CircleCol() const { return FCircleColor; }
    void SetCircleCol(TColor c);
    TBackgroundShape BackgroundShape() const { return FBackgroundShape; }
    void SetBackgroundShape(TBackgroundShape s);
    const TGridImage* BackgroundImage() const { return FBackgroundImage.get(); }
    // Keeps a copy of the given picture (none removes it and clears Rebus).
    void SetBackgroundImage(const TGridImage* image);
    bool Rebus() const { return m_rebus; }
    void SetRebus(bool on);
    bool FormattedSol() const { return FFormattedSol; }
    void SetFormattedSol(bool on);
    bool NoPuzFormat() const { return FNoPuzFormat; }
    void SetNoPuzFormat(bool on);
    bool BlankInPuz() const { return FBlankInPuz; }
    void SetBlankInPuz(bool on);
    // The style check's colour; none off screen.
    TColor StatusColor() const;
    void SetStatusColor(TColor c);

    // ---- numbers
    QString TopLeftNumber() const { return FTopLeftNumber; }
    void SetTopLeftNumber(const QString& text);
    QString TopRightNumber() const { return FTopRightNumber; }
    void SetTopRightNumber(const QString& text);
    bool CustomNumber() const { return FCustomNumber; }
    void SetCustomNumber(bool on);
    bool NumberChanged() const { return m_numberChanged; }
    void SetNumberChanged(bool on);

    // ---- selection and lock
    bool Selected() const { return FSelected; }
    // Ignored on a picture void or when unchanged; redraws the square.
    void SetSelected(bool on);
    bool SelectedSelected() const { return m_selectedSelected; }
    void SetSelectedSelected(bool on);
    bool Locked() const { return FLocked; }
    void SetLocked(bool on);

    // ---- clue-square layout
    int MaxLines() const { return m_maxLines; }
    void SetMaxLines(int n);
    bool HalfLines() const { return m_halfLines; }
    void SetHalfLines(bool on);

    // ---- checker and fill display
    TFail FillStatus() const { return m_fillStatus; }
    void SetFillStatus(TFail f);
    char16_t ForcedStatus() const { return m_forcedStatus; }
    QString ForcedStatusText() const { return m_forcedStatusText; }
    void SetForcedStatus(char16_t letter, const QString& text);
    QString TempStatus() const { return m_tempStatus; }
    void SetTempStatus(const QString& s);
    int TempBold() const { return m_tempBold; }
    void SetTempBold(int v);
    bool TempIsForced() const { return m_tempIsForced; }
    void SetTempIsForced(bool on);
    bool LastThemeDrawn() const { return m_lastThemeDrawn; }
    void SetLastThemeDrawn(bool on);
    int WordId(bool across) const { return m_wordIds[DirIndex(across)]; }
    void SetWordId(bool across, int id);

    // ---- clues of the slots that start here (owned by the square)
    TClue* Clue(bool across) const { return TheClues[DirIndex(across)].get(); }
    TClue* AcClue() const { return Clue(true); }
    TClue* DnClue() const { return Clue(false); }
    // Attaches a clue (freeing the one it replaces); ignored on the edge square.
    void SetClue(bool across, std::unique_ptr<TClue> clue);
    std::unique_ptr<TClue> TakeClue(bool across);
    // The clue, made on first use with the slot's current grid string.
    TClue* GetMakeClue(bool across);

    bool HasWordStart(bool across) const;
    bool HasWordSlotStart(bool across) const;
    bool HasClueLink(bool across) const;
    bool HasClueLinkStart(bool across) const;
    // The head of the linked chain this slot belongs to; null without links.
    // A chain that loops or leaves the grid raises SimpleMessageException.
    TWordSlotId* GetClueLinkStart(bool across) const;
    TWordSlotIds GetLinkedSlots(bool across) const;
    bool HasClueNoLink(bool across) const;
    bool HasClueOrLinkText(bool across) const;
    QString NumberString(bool across, const QString& def) const;
    bool IsPartThemeWord(bool across) const;
    bool HasThemeClue() const;
    // Length of the slot that ends here (0 when none ends here).
    int AcrossEndLen() const;
    int DownEndLen() const;

    // Copies another square's content through the property writes.
    void SetEqual(const TSquare& other);

    // The neighbours as a closed ring clipped to the grid (at most 9).
    std::vector<TSquare*> AdjacentSquares() const;

    // --- drawing (SquareDraw.cpp) ---
    // The square on a canvas at a cell size, letters centred on the given
    // letter height; through the PostScript writer; and in full with its
    // background (without arguments: the grid's cell size, on a canvas).
    virtual void Draw(int cellSize, int letterHeight, TCanvas& canvas);
    virtual void DrawPS(int cellSize, TScripter& ps);
    virtual void DrawFully(int cellSize, TCanvas& canvas);
    void DrawNumber(int cellSize, TCanvas& canvas);
    void DrawNumberPS(int cellSize, TScripter& ps);
    // Whether the letters and numbers of this square, as last drawn on
    // screen, reached out of its cell.
    bool TextOutsideCell() const { return m_textOutside; }
    void DrawLeftBar(int cellSize, TCanvas& canvas);
    void DrawTopBar(int cellSize, TCanvas& canvas);
    void DrawLeftBarPS(int cellSize, TScripter& ps);
    void DrawTopBarPS(int cellSize, TScripter& ps);
    void DrawBackgroundCircle(TCanvas& canvas, bool smooth);
    void DrawBackgroundCirclePS(TScripter& ps);
    // The small arrow of a word that turns in this square (across: it
    // continues to the right; else downward), through the operations of the
    // arrow metrics, so that canvases and the PostScript writer share it.
    void DrawLinkArrow(int cellSize, TArrowMetrics& ops, bool across) const;
    // A temporary status text shown while a fill runs.
    void DrawSelChar(int cellSize, int letterHeight, bool redraw, const QString& text, TCanvas& canvas);
    // The thick outline of a void: one rectangle per side facing a non-void
    // neighbour and per inner corner.
    void EachVoidBorder(const std::function<void(const TRect&)>& callback) const;
    // The square's own formatting is shown in the current view.
    bool WantFormat() const;
    bool HasVisibleNumber() const;
    // The drawing rectangle with right/bottom exclusive (y negative when the
    // grid draws with its y axis up).
    TRect GdiRect() const { return TRect::FromQRect(m_drawRect); }
    void SetGdiRect(const TRect& r) { SetDrawRect(r.ToQRect()); }

protected:
    // Writes to the edge square are dropped here.
    bool Writable() const { return !m_readOnly; }
    void PauseChecker();

    TSquareProp Prop;
    char16_t FWideLetter = BlankLetter;
    TBlock BType = TBlock::NonBlock;

private:
    friend class TGrid;
    void MakeReadOnly() { m_readOnly = true; }
    // Tells the grid when the square gained its first bar or lost its last.
    void BarsSet(bool barredBefore);

    bool FLeftBar = false;
    bool FTopBar = false;
    bool IsI = false;
    bool IsB = false;
    TColor BkColor = clNone;
    TColor FColor = clDefault;
    TColor BlockCol = clDefault;
    bool FFormattedSol = false;
    bool FBlankInPuz = false;
    TDirSet FAtt;
    bool FSelected = false;
    TColor FStatusColor = clNone;
    QString FLetterText;
    TBackgroundShape FBackgroundShape = TBackgroundShape::shpNone;
    bool FNoPuzFormat = false;
    QString FTopRightNumber;
    QString FTopLeftNumber;
    bool FCustomNumber = false;
    std::unique_ptr<TGridImage> FBackgroundImage;
    bool FLocked = false;
    TColor FCircleColor = clDefault;
    TGrid* FGrid;
    std::array<std::unique_ptr<TClue>, 2> TheClues;
    std::array<int, 2> m_wordIds{};
    std::array<std::unique_ptr<TWordSlotId>, 2> SlotIds;
    int m_gridIndex = 0;
    QPoint m_pos;
    int m_size = 0;
    QRect m_drawRect;
    QString m_tempStatus = QString(QChar(BlankLetter));
    char16_t m_forcedStatus = 0;
    QString m_forcedStatusText;
    int m_tempBold = 0;
    bool m_tempIsForced = false;
    bool m_selectedSelected = false;
    int FDontNumber = 0;
    int m_maxLines = 5;
    bool m_halfLines = false;
    bool m_numberChanged = false;
    bool m_topBarSep = false;
    bool m_leftBarSep = false;
    bool m_rebus = false;
    TFail m_fillStatus = TFail::FUnknown;
    bool m_lastThemeDrawn = false;
    bool m_readOnly = false;
    bool m_textOutside = false;
    bool m_drawnOutside = false; // while Draw runs: a text of it reached out of the cell

    // TextOut, noting on screen whether the text stays inside the cell.
    void CellTextOut(TCanvas& canvas, int x, int y, const QString& text);
};

// The cell of an arrow-word puzzle that holds clue texts and arrows.
class TClueSquare : public TSquare {
public:
    TClueSquare(TGrid* grid, int cellSize, int y, int x);
    ~TClueSquare() override;

    bool IsClueSquare() const override { return true; }

    const QStringList& ClueLines() const { return AClueLines; }
    void SetClueLines(const QStringList& lines);
    DirSet Direcs() const { return m_direcs; }
    void SetDirecs(DirSet d);
    TDiagSet DiagDirecs() const { return m_diagDirecs; }
    void SetDiagDirecs(TDiagSet d);
    float LeftRaiseFraction() const { return m_leftRaise; }
    float RightRaiseFraction() const { return m_rightRaise; }
    void SetLeftRaiseFraction(float f);
    void SetRightRaiseFraction(float f);
    // The slots the arrows point at (ids owned by other squares).
    TWordSlotIds WordSlots;

    // The clue-square record of puzzle files and pattern libraries: arrows,
    // diagonal arrows when flagged, the raise fractions as 32-bit floats and,
    // withLines, the clue lines in UTF-8.
    void SaveExtra(QIODevice& S, bool withLines) const;
    // The same record with the arrow sets given (the grid writes the valid ones).
    void SaveExtra(QIODevice& S, bool withLines, DirSet direcs, TDiagSet diags) const;
    // Reads that record. Without floatFractions the fractions are the older
    // codes -1, 0, 1 for 0.25, 0.5, 0.75; the lines are in charset. Raises
    // EReadError when the stream ends early.
    void ReadExtra(QIODevice& S, bool floatFractions, bool withLines, int charset);

    // Copies the arrows (dropping those that would leave the grid), the raise
    // fractions and the lines of another clue square.
    void SetSame(const TClueSquare& other);

    // Divider lines: exactly "-", or when lenient any run of "-".
    int GetNumDividerLines(bool lenient) const;
    QStringList SeparateClues(bool keepLineBreaks) const;
    static QStringList SplitClueLines(const QStringList& lines, bool keepLineBreaks);

    // The text a new clue square holds until somebody writes a clue in it.
    static const QString& PlaceholderText();
    // A written clue: neither empty nor the placeholder. The one test of
    // whether a clue square's text counts as a clue, for every count, check,
    // printout, picture and writer.
    static bool IsWrittenClue(const QString& text);
    // The clues written in the square, each once, trimmed.
    QStringList WrittenClues() const;
    bool HasWrittenClue() const { return !WrittenClues().isEmpty(); }

    // --- drawing (SquareDraw.cpp) ---
    void Draw(int cellSize, int letterHeight, TCanvas& canvas) override;
    void DrawPS(int cellSize, TScripter& ps) override;
    void DrawFully(int cellSize, TCanvas& canvas) override;
    // Divider positions as fractions of the cell height (at most 10).
    std::vector<double> GetLinePositions(bool lenient) const;

private:
    QStringList AClueLines;
    DirSet m_direcs;
    TDiagSet m_diagDirecs;
    float m_leftRaise = 0.5f;
    float m_rightRaise = 0.5f;
};

} // namespace qlx
