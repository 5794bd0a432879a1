/*
 * Holds the state of one grid cell and the rules for changing it, and reads the picture a cell may
 * show. Square setters do nothing when Writable() is false, and those that alter block type,
 * letters or bars pause the grid's background filler before writing. Changes the grid keeps a
 * tally of, bars and bend marks, are passed to it as differences, so they must go through their
 * setters. Linked clues form a chain of positions and directions stored in each clue's link, which
 * is followed through the grid back to its head and then forward. Clue squares add arrows and text
 * lines, which are split into separate clues at divider lines.
 */
#include "grid/Squares.h"

#include "grid/Grid.h"
#include "grid/GridErrors.h"

#include "base/GeneralProcs.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace qlx {

// ---------------------------------------------------------------- TGridImage

TPictureKind TGridImage::KindFromInt(int32_t kind)
{
    // Negative numbers and numbers above Other throw, so the cast below cannot produce a value
    // outside the enum's range.
    if (kind < 0 || kind > int32_t(TPictureKind::Other))
        throw SimpleMessageException(UnsupportedPictureFormat());
    return TPictureKind(kind);
}

void TGridImage::SetFilePicture(TPictureKind kind, const QByteArray& data)
{
    // Called only for its range check: a kind cast from a bad number throws here, before any
    // member has changed.
    KindFromInt(int32_t(kind));
    m_filePicture.Kind = kind;
    m_filePicture.Data = data;
    // The shown image and its rectangle belong to the previous picture, so both are emptied along
    // with it.
    m_shown = QImage();
    ImgRect = QRect();
}

namespace {

QByteArray ImageAsBitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image throws as well, which covers a clipboard without an image and a file whose
    // decoding failed in LoadFromFile.
    if (image.isNull() || !image.save(&buffer, "BMP"))
        throw SimpleMessageException(UnsupportedPictureFormat());
    return bytes;
}

bool IsMetafile(const QByteArray& b)
{
    // A placeable metafile starts with its key; an enhanced one has record
    // type 1 and the signature " EMF" at offset 40.
    if (b.size() >= 4 && uint8_t(b[0]) == 0xD7 && uint8_t(b[1]) == 0xCD && uint8_t(b[2]) == 0xC6
        && uint8_t(b[3]) == 0x9A)
        return true;
    // The signature takes up bytes 40 to 43, hence the minimum of 44 bytes.
    return b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b.mid(40, 4) == " EMF";
}

} // namespace

void TGridImage::LoadFromFile(const QString& fileName)
{
    // The picture is built in a local and stored only at the end, so any throw on the way leaves
    // the current picture as it was.
    TPicture picture;
    // An empty name means the clipboard. Its image has no file bytes to keep, so it is encoded as
    // a bitmap.
    if (fileName.isEmpty()) {
        const QImage image = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->image() : QImage();
        picture.Kind = TPictureKind::Bitmap;
        picture.Data = ImageAsBitmap(image);
    } else {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw SimpleMessageException(QStringLiteral("No se puede abrir el archivo %1").arg(fileName));
        const QByteArray bytes = file.readAll();
        // Metafiles are recognised by their own bytes and kept unchanged, without ever being
        // handed to the image reader.
        if (IsMetafile(bytes)) {
            picture.Kind = TPictureKind::Metafile;
            picture.Data = bytes;
        } else {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // The reader sees a buffer and no file name, so the format comes from the content and
            // a wrong extension does no harm. An empty format means no reader accepts the data.
            const QByteArray format = reader.format().toLower();
            if (format.isEmpty())
                throw SimpleMessageException(UnsupportedPictureFormat());
            picture.Data = bytes;
            // BMP and GIF are decoded and written again as BMP, which keeps just the first frame
            // of an animated GIF. The other formats keep the bytes exactly as read.
            if (format == "bmp" || format == "gif") {
                picture.Kind = TPictureKind::Bitmap;
                picture.Data = ImageAsBitmap(reader.read());
            } else if (format == "png") {
                picture.Kind = TPictureKind::PNG;
            } else if (format == "jpeg" || format == "jpg") {
                picture.Kind = TPictureKind::JPEG;
            } else if (format == "ico" || format == "cur") {
                picture.Kind = TPictureKind::Icon;
            } else if (format == "svg" || format == "svgz") {
                picture.Kind = TPictureKind::SVG;
            } else {
                picture.Kind = TPictureKind::Other;
            }
        }
    }
    m_filePicture = picture;
    m_shown = QImage();
    ImgRect = QRect();
    AutoSize = true;
    ImgRect = QRect();
}

// ---------------------------------------------------------------- slot ids

bool SlotIdsContain(const TWordSlotIds& ids, const TWordSlotId* id)
{
    // Slots are compared by address: the list holds pointers to the slot ids owned by the squares,
    // so the same slot is the same pointer.
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool SlotIdsMixedDirections(const TWordSlotIds& ids)
{
    // Each direction is compared with the first one. An empty list gives false, and front() is
    // then never reached.
    for (const TWordSlotId* id : ids)
        if (id->Direc() != ids.front()->Direc())
            return true;
    return false;
}

QString SlotDefaultNumber(const TWordSlotId& id)
{
    const TGrid* g = id.Sq()->Grid();
    return g ? g->ClueNumberStr(id.Sq()->GridIndex()) : QString();
}

QString SlotIdsNumberString(const TWordSlotIds& ids)
{
    if (ids.empty())
        return QString();
    // Builds the number shown for a linked clue. Later numbers get a direction letter only if the
    // chain mixes directions and their square starts words both ways. With the default letters, 1
    // across followed by 5 down, where square 5 also starts an across word, gives "1/5D".
    const bool mixed = SlotIdsMixedDirections(ids);
    QString s = SlotDefaultNumber(*ids.front());
    for (size_t i = 1; i < ids.size(); ++i) {
        const TWordSlotId* id = ids[i];
        s += QLatin1Char('/') + SlotDefaultNumber(*id);
        const TSquare* sq = id->Sq();
        if (mixed && sq->HasStart(true) && sq->HasStart(false) && sq->Grid()) {
            const TCluePropRec& props = sq->Grid()->ClueSettings().ClueProps;
            // An unset letter falls back to A and D, as the link dialog shows.
            const QChar letter = id->Direc() ? props.AText : props.DText;
            s += !letter.isNull() ? letter : id->Direc() ? QLatin1Char('A') : QLatin1Char('D');
        }
    }
    return s;
}

// ---------------------------------------------------------------- TSquare

TSquare::TSquare(TGrid* grid, int cellSize, int y, int x)
    : FGrid(grid)
    , m_size(cellSize)
{
    if (grid) {
        m_maxLines = grid->Look().DefClueSqLines;
        m_halfLines = grid->Look().DefHalfLines;
    }
    // The constructor takes y before x, while MoveTo takes x first. The look defaults above apply
    // only with a grid; without one the header's initial values stay.
    MoveTo(x, y);
    SlotIds[0] = std::make_unique<TWordSlotId>(this, false);
    SlotIds[1] = std::make_unique<TWordSlotId>(this, true);
}

TSquare::~TSquare() = default;

void TSquare::MoveTo(int x, int y)
{
    if (!Writable())
        return;
    m_pos = QPoint(x, y);
    const QRect base = FGrid ? FGrid->Layout().DrawRect : QRect();
    // Coordinates start at 1. With cells of 30, x = 3 and y = 2 shift the grid's rectangle by 60
    // and 30.
    m_drawRect = base.translated(m_size * (x - 1), m_size * (y - 1));
    // The index starts at 0 and runs row by row: in a grid 15 wide, x = 3 and y = 2 give 3 + 15 -
    // 1 = 17. It depends on the width, so it must be computed again if xmax changes.
    m_gridIndex = FGrid ? x + (y - 1) * FGrid->xmax() - 1 : 0;
}

void TSquare::SetDrawRect(const QRect& r)
{
    if (Writable())
        m_drawRect = r;
}

void TSquare::PauseChecker()
{
    if (FGrid)
        FGrid->PauseBackgroundFiller();
}

void TSquare::SetBlockType(TBlock kind)
{
    if (!Writable() || kind == BType)
        return;
    // Clue squares are objects of their own class, so a plain square cannot become one by changing
    // its type, nor the reverse. Such a request is ignored.
    if (IsClueSquare() != (kind == TBlock::ClueBlock))
        return;
    PauseChecker();
    BType = kind;
}

QString TSquare::LetterText() const
{
    // A block may still hold a letter in its fields, but it is not reported while the square is
    // not a NonBlock.
    if (BType != TBlock::NonBlock)
        return QString();
    // The letter can be present in FWideLetter alone, for example after SetEqual, so that form is
    // read too.
    if (FLetterText.isEmpty() && FWideLetter != BlankLetter)
        return QString(QChar(FWideLetter));
    return FLetterText;
}

void TSquare::SetLetterText(const QString& given)
{
    if (!Writable())
        return;
    // A square holds letters: the marks a text keeps inside its words (a
    // joiner, a soft hyphen) are none, whichever file or key brought them.
    const QString text = WithoutInvisibleMarks(given, true);
    // Two fields are kept in step. One character goes into both; "QU" puts RebusLetter in
    // FWideLetter and the whole text in FLetterText; an empty text or a lone BlankLetter clears
    // both to blank.
    char16_t letter;
    QString letterText;
    if (text.isEmpty() || (text.size() == 1 && text[0].unicode() == BlankLetter)) {
        letter = BlankLetter;
    } else if (text.size() == 1) {
        letter = text[0].unicode();
        letterText = text;
    } else {
        letter = RebusLetter;
        letterText = text;
    }
    // The old text is worked out as LetterText does, so a letter held only in FWideLetter counts
    // as equal and the filler is not paused for nothing.
    const QString oldText
        = FLetterText.isEmpty() && FWideLetter != BlankLetter ? QString(QChar(FWideLetter)) : FLetterText;
    if (letter == FWideLetter && letterText == oldText)
        return;
    PauseChecker();
    FWideLetter = letter;
    FLetterText = letterText;
}

QString TSquare::LetterTextOrBlank() const
{
    return IsBlank() ? QString(QChar(BlankLetter)) : LetterText();
}

void TSquare::SetLeftBar(bool on)
{
    if (!Writable() || FLeftBar == on)
        return;
    PauseChecker(); // a bar ends words: the checker must not read half a change
    // The state before the change has to be taken first, because BarsSet compares it with the
    // state afterwards.
    const bool barred = FLeftBar || FTopBar;
    FLeftBar = on;
    BarsSet(barred);
}

void TSquare::SetTopBar(bool on)
{
    if (!Writable() || FTopBar == on)
        return;
    PauseChecker(); // a bar ends words: the checker must not read half a change
    const bool barred = FLeftBar || FTopBar;
    FTopBar = on;
    BarsSet(barred);
}

void TSquare::BarsSet(bool barredBefore)
{
    const bool barred = FLeftBar || FTopBar;
    // The grid hears of a square becoming barred or unbarred, not of each bar. Adding a left bar
    // sends 1, adding a top bar then sends nothing, and -1 follows only once both are gone.
    if (FGrid && barred != barredBefore)
        FGrid->BarsChanged(*this, barred ? 1 : -1);
}

void TSquare::SetLeftBarSep(bool on)
{
    if (Writable())
        m_leftBarSep = on;
}

void TSquare::SetTopBarSep(bool on)
{
    if (Writable())
        m_topBarSep = on;
}

void TSquare::SetAtt(TDirSet att)
{
    if (Writable())
        FAtt = att;
}

void TSquare::SetStart(bool across, bool on)
{
    if (Writable())
        FAtt.Set(across ? TDir::Across : TDir::Down, on);
}

void TSquare::SetDontNumberBits(int bits)
{
    if (Writable())
        FDontNumber = bits;
}

bool TSquare::GetLinkedDirec(bool across) const
{
    return Prop.Has(across ? TSquarePropItem::DirecAcross : TSquarePropItem::DirecDown);
}

void TSquare::SetLinkedDirec(bool across, bool on)
{
    if (!Writable() || GetLinkedDirec(across) == on)
        return;
    TSquareProp p = Prop;
    p.Set(across ? TSquarePropItem::DirecAcross : TSquarePropItem::DirecDown, on);
    // Goes through SetSqProp rather than writing Prop directly, so that the grid learns of the new
    // or removed bend mark.
    SetSqProp(p);
    // The don't-number bit for a direction follows its bend mark: setting the mark suppresses the
    // number, and clearing it allows the number again.
    if (on)
        FDontNumber |= DontNumberBit(across);
    else
        FDontNumber &= ~DontNumberBit(across);
}

namespace {
int BendMarks(TSquareProp p)
{
    return (p.Has(TSquarePropItem::DirecAcross) ? 1 : 0) + (p.Has(TSquarePropItem::DirecDown) ? 1 : 0);
}
} // namespace

void TSquare::SetSqProp(TSquareProp p)
{
    if (!Writable())
        return;
    // A square has 0 to 2 bend marks, so the grid receives a change between -2 and 2. Code here
    // that writes Prop directly adds CustomDraw only, which leaves this count right.
    const int delta = BendMarks(p) - BendMarks(Prop);
    Prop = p;
    if (delta != 0 && FGrid)
        FGrid->BendMarkChanged(*this, delta);
}

void TSquare::SetPuzVisible(bool on)
{
    if (!Writable())
        return;
    TSquareProp p = Prop;
    p.Set(TSquarePropItem::PuzVis, on);
    SetSqProp(p);
}

void TSquare::SetBold(bool on)
{
    if (!Writable())
        return;
    IsB = on;
    // CustomDraw is added when bold is switched on but not removed when it is switched off, since
    // another format may still need it.
    if (on)
        Prop.Include(TSquarePropItem::CustomDraw);
}

void TSquare::SetItalic(bool on)
{
    if (!Writable())
        return;
    IsI = on;
    if (on)
        Prop.Include(TSquarePropItem::CustomDraw);
}

void TSquare::SetBackColor(TColor c)
{
    // The back colour is not for blocks, which use SetBlockColor. Passing clNone stores the colour
    // without marking the square as custom drawn.
    if (!Writable() || BType == TBlock::Block)
        return;
    BkColor = c;
    if (c != clNone)
        Prop.Include(TSquarePropItem::CustomDraw);
}

void TSquare::SetForeColor(TColor c)
{
    if (!Writable())
        return;
    if (BType != TBlock::NonBlock && BType != TBlock::ClueBlock && BType != TBlock::PictureVoid)
        return;
    Prop.Include(TSquarePropItem::CustomDraw);
    FColor = c;
}

void TSquare::SetBlockColor(TColor c)
{
    if (!Writable() || BType != TBlock::Block)
        return;
    Prop.Include(TSquarePropItem::CustomDraw);
    BlockCol = c;
}

void TSquare::SetCircleCol(TColor c)
{
    // The colour is accepted only while the shape is already a circle, so callers must set the
    // shape first.
    if (!Writable() || BType != TBlock::NonBlock || FBackgroundShape != TBackgroundShape::shpCircle)
        return;
    FCircleColor = c;
}

void TSquare::SetBackgroundShape(TBackgroundShape s)
{
    if (!Writable())
        return;
    FBackgroundShape = s;
    if (s != TBackgroundShape::shpNone && BType == TBlock::NonBlock)
        Prop.Include(TSquarePropItem::CustomDraw);
}

void TSquare::SetBackgroundImage(const TGridImage* image)
{
    if (!Writable())
        return;
    FBackgroundImage.reset();
    if (image) {
        // The square gets its own copy made from the picture bytes. Apart from VisibleInSolution,
        // the source's other settings, such as AutoSize, are not carried over.
        FBackgroundImage = std::make_unique<TGridImage>();
        FBackgroundImage->SetFilePicture(image->FilePicture().Kind, image->FilePicture().Data);
        FBackgroundImage->VisibleInSolution = image->VisibleInSolution;
        Prop.Include(TSquarePropItem::CustomDraw);
    } else {
        // The rebus flag cannot outlive the image: removing the image clears it.
        m_rebus = false;
    }
}

void TSquare::SetRebus(bool on)
{
    if (Writable())
        m_rebus = on;
}

void TSquare::SetFormattedSol(bool on)
{
    if (Writable())
        FFormattedSol = on;
}

void TSquare::SetNoPuzFormat(bool on)
{
    if (Writable())
        FNoPuzFormat = on;
}

void TSquare::SetBlankInPuz(bool on)
{
    if (Writable())
        FBlankInPuz = on;
}

TColor TSquare::StatusColor() const
{
    return FGrid && FGrid->Layout().IsWindow ? FStatusColor : clNone;
}

void TSquare::SetStatusColor(TColor c)
{
    if (Writable())
        FStatusColor = c;
}

void TSquare::SetTopLeftNumber(const QString& text)
{
    if (!Writable())
        return;
    // The flag is only ever raised here. Setting the same text again does not lower it; that takes
    // SetNumberChanged.
    if (text != FTopLeftNumber)
        m_numberChanged = true;
    FTopLeftNumber = text;
}

void TSquare::SetTopRightNumber(const QString& text)
{
    if (Writable())
        FTopRightNumber = text;
}

void TSquare::SetCustomNumber(bool on)
{
    if (Writable())
        FCustomNumber = on;
}

void TSquare::SetNumberChanged(bool on)
{
    if (Writable())
        m_numberChanged = on;
}

void TSquare::SetSelected(bool on)
{
    // An unchanged value returns early, which avoids a needless full redraw of the square.
    if (!Writable() || BType == TBlock::PictureVoid || FSelected == on)
        return;
    FSelected = on;
    if (FGrid)
        FGrid->RedrawSquareFully(*this);
}

void TSquare::SetSelectedSelected(bool on)
{
    if (Writable())
        m_selectedSelected = on;
}

void TSquare::SetLocked(bool on)
{
    if (Writable())
        FLocked = on;
}

void TSquare::SetMaxLines(int n)
{
    if (Writable())
        m_maxLines = n;
}

void TSquare::SetHalfLines(bool on)
{
    if (Writable())
        m_halfLines = on;
}

void TSquare::SetFillStatus(TFail f)
{
    if (Writable())
        m_fillStatus = f;
}

void TSquare::SetForcedStatus(char16_t letter, const QString& text)
{
    if (!Writable())
        return;
    m_forcedStatus = letter;
    m_forcedStatusText = text;
}

void TSquare::SetTempStatus(const QString& s)
{
    if (Writable())
        m_tempStatus = s;
}

void TSquare::SetTempBold(int v)
{
    if (Writable())
        m_tempBold = v;
}

void TSquare::SetTempIsForced(bool on)
{
    if (Writable())
        m_tempIsForced = on;
}

void TSquare::SetLastThemeDrawn(bool on)
{
    if (Writable())
        m_lastThemeDrawn = on;
}

void TSquare::SetWordId(bool across, int id)
{
    if (Writable())
        m_wordIds[DirIndex(across)] = id;
}

void TSquare::SetEqual(const TSquare& other)
{
    if (!Writable() || &other == this)
        return;
    // The type is copied first because the colour setters below depend on it: SetBlockColor, for
    // one, ignores any square that is not a Block. If either side is a clue square, this square
    // keeps its type.
    if (!IsClueSquare() && !other.IsClueSquare())
        SetBlockType(other.BType);
    m_maxLines = other.m_maxLines;
    m_halfLines = other.m_halfLines;
    SetBackColor(other.BkColor);
    SetForeColor(other.FColor);
    SetBlockColor(other.BlockCol);
    SetItalic(other.IsI);
    SetBold(other.IsB);
    if (FWideLetter != other.FWideLetter) {
        PauseChecker();
        FWideLetter = other.FWideLetter;
    }
    // Comes after the colours and fonts, whose setters may have added CustomDraw. Assigning the
    // other square's whole set replaces those marks with the real ones and reports the bend mark
    // difference to the grid.
    SetSqProp(other.Prop);
    SetPuzVisible(other.PuzVisible());
    FFormattedSol = other.FFormattedSol;
    FNoPuzFormat = other.FNoPuzFormat;
    FBlankInPuz = other.FBlankInPuz;
    FLocked = other.FLocked;
    FDontNumber = other.FDontNumber;
    if (BType == TBlock::NonBlock) {
        SetLetterText(other.FLetterText.isEmpty() && other.FWideLetter != BlankLetter
                          ? QString(QChar(other.FWideLetter))
                          : other.FLetterText);
        FTopRightNumber = other.FTopRightNumber;
        FCustomNumber = other.FCustomNumber;
        // Only a custom number is copied. An automatic one belongs to the position, so this square
        // keeps the number it has.
        if (other.FCustomNumber)
            SetTopLeftNumber(other.FTopLeftNumber);
    } else {
        FLetterText.clear();
        FTopRightNumber.clear();
        FCustomNumber = false;
        SetTopLeftNumber(QString());
    }
    // The shape goes before the circle colour, which SetCircleCol would otherwise refuse.
    SetBackgroundShape(other.FBackgroundShape);
    if (other.FBackgroundShape != TBackgroundShape::shpNone)
        SetCircleCol(other.FCircleColor);
    SetBackgroundImage(other.FBackgroundImage.get());
    // Must follow SetBackgroundImage, which clears the flag when the other square has no image.
    m_rebus = other.m_rebus;
}

void TSquare::SetClue(bool across, std::unique_ptr<TClue> clue)
{
    if (Writable())
        TheClues[DirIndex(across)] = std::move(clue);
}

std::unique_ptr<TClue> TSquare::TakeClue(bool across)
{
    if (!Writable())
        return nullptr;
    // Ownership passes to the caller, and this direction is left without a clue.
    return std::move(TheClues[DirIndex(across)]);
}

TClue* TSquare::GetMakeClue(bool across)
{
    // Null comes back only for a square that is not writable, so callers must check for it before
    // using the clue.
    if (!Writable())
        return nullptr;
    auto& clue = TheClues[DirIndex(across)];
    if (!clue) {
        clue = std::make_unique<TClue>();
        // A new clue records the word as it stands now. IsPartThemeWord later compares this string
        // with the grid to tell whether the clue still fits its word.
        if (FGrid)
            clue->GridString = FGrid->GetGridString(m_pos, across);
    }
    return clue.get();
}

bool TSquare::HasWordStart(bool across) const
{
    const TClue* clue = Clue(across);
    // A continuation does not count as a start of its own, since its clue is carried by another
    // slot of the chain. HasWordSlotStart applies the same rule to HasStart.
    return HasClueStartDirec(across) && !(clue && clue->IsContinuation());
}

bool TSquare::HasWordSlotStart(bool across) const
{
    const TClue* clue = Clue(across);
    return HasStart(across) && !(clue && clue->IsContinuation());
}

bool TSquare::HasClueLink(bool across) const
{
    const TClue* clue = Clue(across);
    return HasClueStartDirec(across) && clue && clue->Links;
}

bool TSquare::HasClueLinkStart(bool across) const
{
    return HasClueLink(across) && Clue(across)->Links->IsHead();
}

namespace {
// The link of the slot at a position, or a corrupt-chain error.
const TLink& LinkAt(const TGrid& g, const QPoint& pos, bool across)
{
    // Link positions are stored data, so the position is tested before SqAt uses it. Leaving the
    // grid, or reaching a slot without a link, throws instead of returning a null the walkers
    // would have to handle.
    if (!g.IsInGrid(pos))
        throw SimpleMessageException(CorruptLinkMessage());
    const TClue* clue = g.SqAt(pos)->Clue(across);
    if (!clue || !clue->Links)
        throw SimpleMessageException(CorruptLinkMessage());
    return *clue->Links;
}
} // namespace

TWordSlotId* TSquare::GetClueLinkStart(bool across) const
{
    const TClue* clue = Clue(across);
    // Null means that this slot is not linked at all or there is no grid. A broken chain throws
    // instead.
    if (!clue || !clue->Links || !FGrid)
        return nullptr;
    QPoint pos = m_pos;
    bool dir = across;
    const TLink* link = clue->Links.get();
    // A chain visits each slot once: more steps than slots means it loops.
    for (int steps = 0; steps <= 2 * FGrid->xmaxymax(); ++steps) {
        // The head test comes before the step back, so a slot that is itself the head returns its
        // own id without reading PreviousPos.
        if (link->IsHead())
            return FGrid->SqAt(pos)->SlotId(dir);
        pos = link->PreviousPos;
        dir = link->PreviousDirec;
        link = &LinkAt(*FGrid, pos, dir);
    }
    throw SimpleMessageException(CorruptLinkMessage());
}

TWordSlotIds TSquare::GetLinkedSlots(bool across) const
{
    TWordSlotIds chain;
    // The walk goes back to the head first, so every member of a sound chain gives the same list
    // in the same order.
    TWordSlotId* head = GetClueLinkStart(across);
    if (!head)
        return chain;
    chain.push_back(head);
    const TLink* link = &LinkAt(*FGrid, head->Sq()->Pos(), head->Direc());
    while (!link->IsLast()) {
        // A grid has two slots per square, so a longer list can only come from a loop in the
        // forward links. The backward walk does not check those.
        if (int(chain.size()) > 2 * FGrid->xmaxymax())
            throw SimpleMessageException(CorruptLinkMessage());
        const QPoint pos = link->NextPos;
        const bool dir = link->NextDirec;
        link = &LinkAt(*FGrid, pos, dir);
        chain.push_back(FGrid->SqAt(pos)->SlotId(dir));
    }
    return chain;
}

bool TSquare::HasClueNoLink(bool across) const
{
    const TClue* clue = Clue(across);
    return HasClueStartDirec(across) && TClue::HasClue(clue) && !clue->IsContinuation();
}

bool TSquare::HasClueOrLinkText(bool across) const
{
    const TClue* clue = Clue(across);
    // A linked slot counts when it has link text, even if it is a continuation that HasClueNoLink
    // rejects.
    return HasClueNoLink(across) || (clue && clue->Links && !clue->Links->LinkText.isEmpty());
}

QString TSquare::NumberString(bool across, const QString& def) const
{
    const TClue* clue = Clue(across);
    if (!clue)
        return def;
    // The head of a chain uses the link's number text; any other clue uses its custom number. If
    // the chosen one is empty the default is returned, with no further attempt at the other.
    const QString s = clue->Links && clue->Links->IsHead() ? clue->Links->NumberText : clue->CustomNumber;
    return s.isEmpty() ? def : s;
}

bool TSquare::IsPartThemeWord(bool across) const
{
    if (!IsLet() || !FGrid)
        return false;
    const QPoint start = FGrid->GetWordStart(m_pos, across);
    if (!FGrid->IsInGrid(start))
        return false;
    const TClue* clue = FGrid->SqAt(start)->Clue(across);
    // The theme flag holds only while the string kept in the clue equals the word now in the grid.
    // After a letter changes, the old clue no longer marks the word as theme.
    return clue && clue->IsTheme && clue->GridString == FGrid->GetGridString(start, across);
}

bool TSquare::HasThemeClue() const
{
    // These tests need no search of the grid, so they stand before the two word start lookups.
    // Theme words are reported only in a window showing a crossword outside the puzzle and
    // solution views.
    if (!FGrid || FGrid->ViewState().FPuzView || FGrid->ViewState().SolutionView
        || FGrid->Kind().PuzzleStyle != TPuzzleStyle::pzCrossword || !FGrid->Layout().IsWindow
        || !FGrid->MayHaveThemeClues())
        return false;
    return IsPartThemeWord(true) || IsPartThemeWord(false);
}

int TSquare::AcrossEndLen() const
{
    if (!IsLet() || !FGrid)
        return 0;
    // Zero means that no across word ends here. The last column always ends one; elsewhere the
    // square to the right decides.
    if (X() != FGrid->xmax() && !FGrid->GetSq(X() + 1, Y())->AcrossWordEnd())
        return 0;
    // Both ends count: a word starting at x = 3 and ending at x = 7 has 7 - 3 + 1 = 5 letters.
    return X() - FGrid->GetWordStart(m_pos, true).x() + 1;
}

int TSquare::DownEndLen() const
{
    if (!IsLet() || !FGrid)
        return 0;
    if (Y() != FGrid->ymax() && !FGrid->GetSq(X(), Y() + 1)->DownWordEnd())
        return 0;
    return Y() - FGrid->GetWordStart(m_pos, false).y() + 1;
}

std::vector<TSquare*> TSquare::AdjacentSquares() const
{
    std::vector<TSquare*> ring;
    if (!FGrid)
        return ring;
    const int x = m_pos.x();
    const int y = m_pos.y();
    auto add = [&](int ax, int ay) {
        if (FGrid->IsInGrid(ax, ay))
            ring.push_back(FGrid->GetSq(ax, ay));
    };
    // Goes clockwise from the top left: upper row, right, lower row from right to left, then left.
    // Positions outside the grid are skipped.
    for (int ax = x - 1; ax <= x + 1; ++ax)
        add(ax, y - 1);
    add(x + 1, y);
    for (int ax = x + 1; ax >= x - 1; --ax)
        add(ax, y + 1);
    add(x - 1, y);
    // The top left square is added a second time to close the ring, so neighbouring entries can be
    // compared in pairs all the way round. Code that counts squares must allow for this duplicate.
    if (y > 1)
        add(x - 1, y - 1);
    return ring;
}

// ---------------------------------------------------------------- TClueSquare

TClueSquare::TClueSquare(TGrid* grid, int cellSize, int y, int x)
    : TSquare(grid, cellSize, y, x)
{
    // A new clue square starts with the placeholder, which IsWrittenClue does not count as a clue.
    AClueLines << PlaceholderText();
    BType = TBlock::ClueBlock;
}

TClueSquare::~TClueSquare() = default;

void TClueSquare::SetClueLines(const QStringList& lines)
{
    if (Writable())
        AClueLines = lines;
}

void TClueSquare::SetDirecs(DirSet d)
{
    if (Writable())
        m_direcs = d;
}

void TClueSquare::SetDiagDirecs(TDiagSet d)
{
    if (Writable())
        m_diagDirecs = d;
}

void TClueSquare::SetLeftRaiseFraction(float f)
{
    if (Writable())
        m_leftRaise = f;
}

void TClueSquare::SetRightRaiseFraction(float f)
{
    if (Writable())
        m_rightRaise = f;
}

void TClueSquare::SetSame(const TClueSquare& other)
{
    if (!Writable() || &other == this)
        return;
    using D = TDirecClue;
    using G = TDiagClue;
    // Copies arrows, arrow heights and lines; the common square fields are left to SetEqual.
    // Arrows that would leave the grid from this position are dropped, so a square in the top left
    // corner loses both the left and the upward ones.
    DirSet direcs = other.m_direcs;
    TDiagSet diags = other.m_diagDirecs;
    const int xm = Grid() ? Grid()->xmax() : X();
    const int ym = Grid() ? Grid()->ymax() : Y();
    const bool firstCol = X() == 1, firstRow = Y() == 1, lastCol = X() == xm, lastRow = Y() == ym;
    if (firstCol)
        direcs = direcs - DirSet{D::ULeft, D::DLeft, D::LUp, D::LClue, D::LDown};
    if (firstRow)
        direcs = direcs - DirSet{D::ULeft, D::UClue, D::URight, D::RUp, D::LUp};
    if (lastCol)
        direcs = direcs - DirSet{D::URight, D::DRight, D::RUp, D::RClue, D::RDown};
    if (lastRow)
        direcs = direcs - DirSet{D::DLeft, D::DClue, D::DRight, D::RDown, D::LDown};
    if (direcs.Has(D::DiagArrows)) {
        if (firstCol)
            diags = diags - TDiagSet{G::DiagUpLeft, G::DiagLeftUp, G::DiagDownLeft, G::DiagLeftdown};
        if (firstRow)
            diags = diags - TDiagSet{G::DiagUpRight, G::DiagUpLeft, G::DiagRightUp, G::DiagLeftUp};
        if (lastCol)
            diags = diags - TDiagSet{G::DiagUpRight, G::DiagRightUp, G::DiagDownRight, G::DiagRightDown};
        if (lastRow)
            diags = diags - TDiagSet{G::DiagDownRight, G::DiagDownLeft, G::DiagRightDown, G::DiagLeftdown};
    }
    m_direcs = direcs;
    m_diagDirecs = diags;
    if (!firstCol)
        m_leftRaise = other.m_leftRaise;
    // The straight right arrow cannot exist in the last column, so its
    // height is not taken there (as the left one is not in column 1).
    if (!lastCol)
        m_rightRaise = other.m_rightRaise;
    AClueLines = other.AClueLines;
}

namespace {
bool IsDividerLine(const QString& line, bool lenient)
{
    // A single hyphen is a divider in both modes, while "---" is one only in the lenient mode. The
    // line is not trimmed, so a hyphen with a space beside it is ordinary text.
    if (line == QLatin1String("-"))
        return true;
    if (!lenient || line.isEmpty())
        return false;
    for (QChar c : line)
        if (c != QLatin1Char('-'))
            return false;
    return true;
}

bool EndsInHyphen(const QString& s)
{
    if (s.isEmpty())
        return false;
    const char16_t c = s.back().unicode();
    // Besides the plain hyphen, the en dash (0x2013) and the em dash (0x2014) count.
    return c == u'-' || c == 0x2013 || c == 0x2014;
}
} // namespace

int TClueSquare::GetNumDividerLines(bool lenient) const
{
    int n = 0;
    for (const QString& line : AClueLines)
        if (IsDividerLine(line, lenient))
            ++n;
    return n;
}

QStringList TClueSquare::SeparateClues(bool keepLineBreaks) const
{
    return SplitClueLines(AClueLines, keepLineBreaks);
}

const QString& TClueSquare::PlaceholderText()
{
    // IsWrittenClue compares with this exact text, so if it changes, squares still holding the old
    // one will count as having a written clue.
    static const QString placeholder = QStringLiteral("Pista");
    return placeholder;
}

bool TClueSquare::IsWrittenClue(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != PlaceholderText();
}

QStringList TClueSquare::WrittenClues() const
{
    QStringList written;
    // Splitting can yield empty clues, for instance from a blank line between two dividers. They
    // are dropped here together with the placeholder.
    for (const QString& c : SeparateClues(false))
        if (IsWrittenClue(c))
            written << c.trimmed();
    return written;
}

QStringList TClueSquare::SplitClueLines(const QStringList& lines, bool keepLineBreaks)
{
    QStringList clues;
    QString text;
    auto complete = [&] {
        // Nothing is added when no line came before the divider, so a leading divider or two in a
        // row produce no clue.
        if (!text.isEmpty()) {
            text.chop(1);
            clues << text;
        }
        text.clear();
    };
    for (const QString& line : lines) {
        if (IsDividerLine(line, true)) {
            complete();
            continue;
        }
        const QString t = line.trimmed();
        text += t;
        // A word broken at a hyphen is joined without a space, and the hyphen stays: "Auto-",
        // "movil", "-", "Rio" gives "Auto-movil" and "Rio". With line breaks kept, the first clue
        // is "Auto-", a carriage return and "movil".
        if (!keepLineBreaks && EndsInHyphen(t))
            continue;
        text += keepLineBreaks ? QStringLiteral("\r") : QStringLiteral(" ");
    }
    // The last clue has no divider after it, so it is closed here.
    complete();
    return clues;
}

} // namespace qlx
