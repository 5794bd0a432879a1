// The interactive web puzzle's settings: defaults, the registry values
// under "JavaExport" and the template settings files.

#include "export/JavaAppProps.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/PreferenceRanges.h"
#include "base/Templates.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace qlx {

// Moves the web puzzle's properties between memory, registry values and a compact binary settings
// file. Registry loading reads named values one by one, some alone and some in groups that stand
// or fall together, and a missing required value ends the reading and lays the common defaults
// over what was read. The binary form has no field names, so writer and reader must list the same
// fields in the same order; both go through the small byte writer and reader below. The 18-byte
// settings block is shared by the registry and the file. File reading fills a fresh object and
// hands it over only at the end, so a rejected file leaves the caller's properties alone.
const QString kJavaCompletionMessage = QStringLiteral("¡Felicitaciones, ha completado el rompecabezas!");

namespace {

// The size FixedBlock produces: 1 flag, 4 colours of 4 bytes, 1 flag, a 4-byte number and 4 flags,
// so 1 + 16 + 1 + 4 + 4 = 26. A field added there changes this number and the limit checked in
// ReadJavaSetFile.
constexpr int kFixedBlockSize = 26;
// Two single bytes and four 4-byte values: 2 + 16 = 18, the length AppSettingsBytes writes.
constexpr int kAppSettingsSize = 18;

// ---- little-endian pieces of the stored blocks

class TBytesOut {
public:
    void U8(uint8_t v) { m_b.append(char(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void I32(int32_t v)
    {
        // Shifting an unsigned copy keeps negative numbers well defined, and the byte order does
        // not depend on the machine: 500 (0x1F4) is stored as F4 01 00 00.
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            m_b.append(char((u >> (8 * i)) & 0xFF));
    }
    void Str(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        // The length counts UTF-8 bytes, not characters, because the reader advances by bytes:
        // "Lápiz" has 5 characters but is stored with length 6.
        I32(int32_t(utf8.size()));
        m_b.append(utf8);
    }
    void Raw(const QByteArray& b) { m_b.append(b); }
    const QByteArray& Bytes() const { return m_b; }

private:
    QByteArray m_b;
};

// Reads never pass the end: what is missing leaves the target as it was.
class TBytesIn {
public:
    // Keeps a reference to the bytes, not a copy, so the array must outlive the reader. A
    // temporary passed to ReadFixedBlock is fine because it lives until that call returns.
    explicit TBytesIn(const QByteArray& b)
        : m_b(b)
    {
    }
    qsizetype Remaining() const { return m_b.size() - m_pos; }
    void U8(uint8_t& v)
    {
        if (Remaining() >= 1)
            v = uint8_t(m_b[m_pos++]);
    }
    void Bool(bool& v)
    {
        // Any byte other than 0 counts as true, although the writer stores just 0 or 1.
        if (Remaining() >= 1)
            v = m_b[m_pos++] != 0;
    }
    void I32(int32_t& v)
    {
        // With 1 to 3 bytes left the position jumps to the end, so that later single-byte reads do
        // not take the remains of a cut number for flags.
        if (Remaining() < 4) {
            m_pos = m_b.size();
            return;
        }
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= uint32_t(uint8_t(m_b[m_pos + i])) << (8 * i);
        m_pos += 4;
        v = int32_t(u);
    }
    void Col(TColor& c)
    {
        // Starts from the current colour so that a failed I32 writes the same colour back.
        int32_t v = int32_t(c);
        I32(v);
        c = TColor(v);
    }
    // A length that runs past the end reads as nothing and ends the data.
    void Str(QString& s)
    {
        // Starting at -1 makes a missing length fail the test below; with 0 it would look like a
        // stored empty string and clear the target.
        int32_t n = -1;
        I32(n);
        if (n < 0 || n > Remaining()) {
            m_pos = m_b.size();
            return;
        }
        s = QString::fromUtf8(m_b.constData() + m_pos, n);
        m_pos += n;
    }
    QByteArray Take(qsizetype n)
    {
        // Returns fewer bytes than asked for when the data runs out. The count must not be
        // negative: the position would then move backwards.
        n = std::min(n, Remaining());
        QByteArray r = m_b.mid(m_pos, n);
        m_pos += n;
        return r;
    }

private:
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

// Field order is the stored format and must match ReadFixedBlock. MaxCheats lies at bytes 18 to 21
// and the last four flags at bytes 22 to 25.
QByteArray FixedBlock(const TJavaAppProps& p)
{
    TBytesOut o;
    o.Bool(p.ShowWrongLets);
    o.I32(int32_t(p.ShowWrongCol));
    o.I32(int32_t(p.URLCol));
    o.I32(int32_t(p.ScrollCol));
    o.I32(int32_t(p.ClueCol));
    o.Bool(p.ScrollGrad);
    o.I32(p.MaxCheats);
    o.Bool(p.GraphicalButtons);
    o.Bool(p.LoadTimer);
    o.Bool(p.NoPause);
    o.Bool(p.JavaPDF);
    return o.Bytes();
}

// Takes blocks shorter than 26 bytes: fields beyond the end keep what the caller put into p, which
// is why ReadJavaSetFile sets its colours first.
void ReadFixedBlock(const QByteArray& b, TJavaAppProps& p)
{
    TBytesIn in(b);
    in.Bool(p.ShowWrongLets);
    in.Col(p.ShowWrongCol);
    in.Col(p.URLCol);
    in.Col(p.ScrollCol);
    in.Col(p.ClueCol);
    in.Bool(p.ScrollGrad);
    in.I32(p.MaxCheats);
    in.Bool(p.GraphicalButtons);
    in.Bool(p.LoadTimer);
    in.Bool(p.NoPause);
    in.Bool(p.JavaPDF);
}

// Writes 4 + 4 bytes, ten flags and seven 4-byte numbers, 46 bytes in all, followed by the HTML
// options. The two lists must keep the same order as those in ReadItem11.
QByteArray Item11(const TJavaAppProps& p)
{
    TBytesOut o;
    o.I32(p.ClueGutter);
    o.I32(int32_t(p.AppBackCol));
    for (bool b : {p.BarSeparators, p.FriendlySubmit, p.ForceWideButtons, p.FinishedGotoURL, p.ShowAlphabet,
                   p.NumVisible, p.JavaCompleteIfCorrect, p.JavaIncSol, p.IntClues, p.TxtClues})
        o.Bool(b);
    for (int32_t v : {p.JavaButtonLayout, p.Buttons, p.SqSize, p.ClueSize, p.Opts2, p.ClueOpts, p.ReservedI})
        o.I32(v);
    o.Raw(p.HTMOpts.ToBytes());
    return o.Bytes();
}

void ReadItem11(TBytesIn& in, TJavaAppProps& p)
{
    in.I32(p.ClueGutter);
    in.Col(p.AppBackCol);
    for (bool* b : {&p.BarSeparators, &p.FriendlySubmit, &p.ForceWideButtons, &p.FinishedGotoURL, &p.ShowAlphabet,
                    &p.NumVisible, &p.JavaCompleteIfCorrect, &p.JavaIncSol, &p.IntClues, &p.TxtClues})
        in.Bool(*b);
    for (int32_t* v : {&p.JavaButtonLayout, &p.Buttons, &p.SqSize, &p.ClueSize, &p.Opts2, &p.ClueOpts, &p.ReservedI})
        in.I32(*v);
    const QByteArray opts = in.Take(THTMLOpts::StoredSize);
    // When the bytes give no valid options, HTMOpts keeps its earlier value.
    if (auto h = THTMLOpts::FromBytes(opts))
        p.HTMOpts = *h;
}

// ---- registry reading

// A value marked "all defaults" is missing or of the wrong type.
struct TAllDefaults { };

// Checks the stored type before a read, so a value of the same name but another type is treated
// like a missing one.
bool HasInt(const TRegistry& reg, const QString& name)
{
    return reg.GetDataType(name) == TRegDataType::rdInteger;
}

// For values without a fallback of their own: the throw leaves the reading in LoadJavaSettings at
// once, and its handler applies the common defaults.
int32_t IntOrAll(const TRegistry& reg, const QString& name)
{
    if (!HasInt(reg, name))
        throw TAllDefaults{};
    return reg.ReadInteger(name);
}

int32_t IntDef(const TRegistry& reg, const QString& name, int32_t def)
{
    return HasInt(reg, name) ? reg.ReadInteger(name) : def;
}

// A number of the table of ranges: within its dialog's range, or its
// default (also when missing or mistyped).
int32_t RangedInt(const TRegistry& reg, const QString& name)
{
    // The result is dereferenced without a check, so every name passed here needs an entry under
    // "JavaExport" in the table of ranges, spelled exactly as in the registry.
    const TPreferenceRange& r = *PreferenceRangeOf(QStringLiteral("JavaExport"), name);
    return int32_t(HeldToRange(r, IntDef(reg, name, int32_t(r.Default))));
}

// A missing or mistyped text reads as empty and, unlike IntOrAll, does not bring in the common
// defaults.
QString Str(const TRegistry& reg, const QString& name)
{
    const TRegDataType t = reg.GetDataType(name);
    if (t == TRegDataType::rdString || t == TRegDataType::rdExpandString)
        return reg.ReadString(name);
    return {};
}

THTMLOpts DefaultHTMOpts()
{
    THTMLOpts h;
    h.OneParaClues = false;
    h.IncludeFont = true;
    h.SmallSpace = true;
    h.Monochrome = false;
    h.Bits = 2;
    return h;
}

QString CaptionName(int i)
{
    // Registry names count from 1 while the array counts from 0: index 0 is "Button Caption1" and
    // index 7 is "Button Caption8".
    return QStringLiteral("Button Caption") + QString::number(i + 1);
}

} // namespace

QString DefaultButtonCaption(int index)
{
    static const char* const kCaptions[8]
        = {"Revelar", "Comprobación", "Enviar", "Guardar", "Revertir", "Solución", "Revelar letra", "Lápiz"};
    // An index outside 0 to 7 gives an empty string.
    return index >= 0 && index < 8 ? QString::fromUtf8(kCaptions[index]) : QString();
}

int32_t DefaultJavaSquareSize(const TJavaDefaultsSource& src)
{
    // The product is formed in 64 bits so that a large size cannot overflow before the division,
    // which rounds down. A PuzSize of 1000 gives 92000 / 2540 = 36; with 18 columns the cap below
    // makes it 21. A PuzSize of 300 gives 10, which the lower bound raises to 12.
    int32_t sq = int32_t(int64_t(src.PuzSize) * 92 / 2540);
    if (src.Columns > 17 || src.Rows > 17)
        sq = std::min(sq, 21);
    return std::max(sq, 12);
}

// Sets just part of the properties. Link, scroll and clue colours, MaxCheats and the captions 0 to
// 6, among others, keep what they hold, so LoadJavaSettings has to give them values itself.
void ApplyJavaDefaults(TJavaAppProps& p, TJavaExportChoices& choices, const TJavaDefaultsSource& src)
{
    p.ShowWrongLets = false;
    p.HTMOpts = DefaultHTMOpts();
    p.ClueWidth = 200;
    p.BarSeparators = false;
    p.GridWordCol = 0xC0C0C0;
    p.GridSqCol = 0xFFFF;
    p.ClueSelCol = 0xFF;
    p.AppBackCol = 0xFFFFFF;
    p.ClueGutter = 5;
    p.CompletionMessage = kJavaCompletionMessage;
    p.SqSize = DefaultJavaSquareSize(src);
    p.ClueSize = src.ClueFontSize;
    choices.Template = src.DefaultTemplate;
    p.ButCapts[7] = DefaultButtonCaption(7);
    p.Buttons = 0;
    p.Opts2 = 9;
    p.ClueOpts = 1;
    p.JavaIncSol = true;
    p.UseScrollers = false;
    p.SkipExisting = false;
    p.ScrollHeight = 500;
    p.ScrollWidth = 600;
}

void LoadJavaSettings(TRegistry& reg, const QString& productKey, TJavaAppProps& p, TJavaExportChoices& choices,
                      const TJavaDefaultsSource& src, bool uploading)
{
    // Remembered because the registry object is shared with the caller and has to be back on this
    // key at the end.
    const QString oldKey = reg.CurrentPath();
    const bool opened = reg.OpenKey(productKey + QStringLiteral("\\JavaExport"), false);
    try {
        if (!opened) {
            // No key at all: every value is missing, so each one's own
            // fallback applies besides the common defaults (else a fresh user
            // would get black for completed clues, the floating clue and the
            // pencil).
            p.URLCol = 0xFF0000;
            p.ScrollCol = 0;
            p.ClueCol = 0;
            p.ScrollGrad = false;
            p.MaxCheats = 0;
            p.GraphicalButtons = true;
            p.ShowAlphabet = false;
            p.OnlyAlphabet = false;
            p.ClueSolvedCol = 0x808080;
            p.ClueFloatBackgroundCol = 0xFFFFCC;
            p.PencilColor = 0xFF0000;
            p.FinishedGotoURL = false;
            p.ForceWideButtons = false;
            throw TAllDefaults{};
        }
        // Group C.
        if (HasInt(reg, QStringLiteral("URL Color")) && HasInt(reg, QStringLiteral("Scroll Color"))
            && HasInt(reg, QStringLiteral("Clue color")) && HasInt(reg, QStringLiteral("Scroll grad"))) {
            // These four are taken together or not at all: if one is missing, the other three
            // stored values are ignored and the fixed fallbacks below apply.
            p.URLCol = TColor(reg.ReadInteger(QStringLiteral("URL Color")));
            p.ScrollCol = TColor(reg.ReadInteger(QStringLiteral("Scroll Color")));
            p.ClueCol = TColor(reg.ReadInteger(QStringLiteral("Clue color")));
            p.ScrollGrad = reg.ReadInteger(QStringLiteral("Scroll grad")) != 0;
        } else {
            p.URLCol = 0xFF0000;
            p.ScrollCol = 0;
            p.ClueCol = 0;
            p.ScrollGrad = false;
        }
        p.ClueGutter = RangedInt(reg, QStringLiteral("Clue gutter"));
        p.MaxCheats = RangedInt(reg, QStringLiteral("Max cheats"));
        p.GraphicalButtons = ReadRegIntDef(reg, QStringLiteral("Pic buttons"), 1) != 0;
        p.ShowWrongLets = IntDef(reg, QStringLiteral("Color wrong"), 0) != 0;
        // The colour is read just when the marking is on; otherwise ShowWrongCol keeps the value
        // it came with. SaveJavaSettings writes it under the same condition.
        if (p.ShowWrongLets && HasInt(reg, QStringLiteral("Wrong color")))
            p.ShowWrongCol = TColor(reg.ReadInteger(QStringLiteral("Wrong color")));
        if (uploading)
            choices.WebSubmit = IntDef(reg, QStringLiteral("Web submit"), 0);
        // Exactly 1 means on here and in the next two lines, so a stored 2 reads as off, unlike
        // the flags compared with 0.
        p.ShowAlphabet = IntDef(reg, QStringLiteral("Show Alphabet"), 0) == 1;
        p.OnlyAlphabet = IntDef(reg, QStringLiteral("Only Alphabet"), 0) == 1;
        p.SkipExisting = IntDef(reg, QStringLiteral("Skip Existing"), 0) == 1;
        p.ClueSolvedCol = TColor(IntDef(reg, QStringLiteral("Solved clue"), 0x808080));
        p.ClueFloatBackgroundCol = TColor(IntDef(reg, QStringLiteral("Clue float background"), 0xFFFFCC));
        p.PencilColor = TColor(IntDef(reg, QStringLiteral("PencilColor"), 0xFF0000));
        // Group A: the values that were there are kept.
        bool groupA = true;
        // A missing value in this group leaves its property as the caller had it, apart from
        // JavaIncSol, which is settled after the three reads.
        if (HasInt(reg, QStringLiteral("Correct complete")))
            p.JavaCompleteIfCorrect = reg.ReadInteger(QStringLiteral("Correct complete")) == 1;
        else
            groupA = false;
        if (HasInt(reg, QStringLiteral("Button Layout")))
            p.JavaButtonLayout = reg.ReadInteger(QStringLiteral("Button Layout"));
        else
            groupA = false;
        // Stored the other way round: 1 means the solution is not included, so JavaIncSol becomes
        // false. SaveJavaSettings inverts it again.
        if (HasInt(reg, QStringLiteral("No Sol Include")))
            p.JavaIncSol = reg.ReadInteger(QStringLiteral("No Sol Include")) == 0;
        else
            groupA = false;
        // One missing value among the three is enough to override a stored "No Sol Include". With
        // that value at 1 but no "Button Layout", JavaIncSol is first false and then true.
        if (!groupA)
            p.JavaIncSol = true;
        p.FriendlySubmit = IntDef(reg, QStringLiteral("Friendly submit"), 0) != 0;
        // Group B.
        const TRegDataType urlType = reg.GetDataType(QStringLiteral("Finished URL"));
        // All four must be present with the right type. Otherwise three of them get fixed values
        // and FinishedURL stays as it was.
        if (HasInt(reg, QStringLiteral("Back color")) && HasInt(reg, QStringLiteral("Wide buttons"))
            && HasInt(reg, QStringLiteral("End goto URL"))
            && (urlType == TRegDataType::rdString || urlType == TRegDataType::rdExpandString)) {
            p.AppBackCol = TColor(reg.ReadInteger(QStringLiteral("Back color")));
            p.ForceWideButtons = reg.ReadInteger(QStringLiteral("Wide buttons")) != 0;
            p.FinishedGotoURL = reg.ReadInteger(QStringLiteral("End goto URL")) != 0;
            p.FinishedURL = reg.ReadString(QStringLiteral("Finished URL"));
        } else {
            p.AppBackCol = 0xFFFFFF;
            p.FinishedGotoURL = false;
            p.ForceWideButtons = false;
        }
        choices.AlsoExportXML = IntDef(reg, QStringLiteral("Applet Type"), 0) != 0;
        choices.OnlyJS = ReadRegIntDef(reg, QStringLiteral("Only JS"), 0) != 0;
        p.CompletionMessage = Str(reg, QStringLiteral("Complete Msg"));
        p.TitleTem = Str(reg, QStringLiteral("Title"));
        p.CopyrightTem = Str(reg, QStringLiteral("Copyright"));
        p.CodeBase = Str(reg, QStringLiteral("Code Base"));
        p.SaveURL = Str(reg, QStringLiteral("Save URL"));
        // Registry names have to be spelled as SaveJavaSettings writes them, here "Sumit URL" and
        // below "Java Templage"; changing one side alone would lose stored settings.
        p.SubmitURL = Str(reg, QStringLiteral("Sumit URL"));
        // From here on a missing required number stops the reading, so the values after it are not
        // read at all.
        p.SqSize = IntOrAll(reg, QStringLiteral("Sq Size"));
        p.ClueSize = IntOrAll(reg, QStringLiteral("Clue Size"));
        // Bytes shorter than the block are ignored and leave the layout, font, clue width and
        // colours untouched.
        if (reg.GetDataType(QStringLiteral("AppSettings")) == TRegDataType::rdBinary)
            ReadAppSettingsBytes(reg.ReadBinary(QStringLiteral("AppSettings")), p);
        std::optional<THTMLOpts> htm;
        if (reg.GetDataType(QStringLiteral("HTM Opts")) == TRegDataType::rdBinary)
            htm = THTMLOpts::FromBytes(reg.ReadBinary(QStringLiteral("HTM Opts")));
        // Unusable HTML options fall back alone, without resetting the other settings.
        p.HTMOpts = htm ? *htm : DefaultHTMOpts();
        p.Buttons = IntOrAll(reg, QStringLiteral("Buttons"));
        p.Opts2 = IntOrAll(reg, QStringLiteral("Exp opts"));
        p.ClueOpts = IntDef(reg, QStringLiteral("Clue Type"), 1);
        choices.Template = Str(reg, QStringLiteral("Java Templage"));
        p.BarSeparators = IntOrAll(reg, QStringLiteral("Bar punctuation")) == 1;
        for (int i = 0; i < 8; ++i)
            p.ButCapts[size_t(i)] = Str(reg, CaptionName(i));
        if (p.ButCapts[7].isEmpty())
            p.ButCapts[7] = QStringLiteral("Pencil");
        if (HasInt(reg, QStringLiteral("Scrollers"))) {
            p.UseScrollers = reg.ReadInteger(QStringLiteral("Scrollers")) != 0;
            // The two sizes are read just when scrollers are on, matching what SaveJavaSettings
            // stores.
            if (p.UseScrollers) {
                p.ScrollHeight = RangedInt(reg, QStringLiteral("Scroll heigth"));
                p.ScrollWidth = RangedInt(reg, QStringLiteral("Scroll width"));
            }
        }
    } catch (const TAllDefaults&) {
        // Runs after a partial read as well, so it overwrites some values already taken from the
        // registry, such as ClueGutter, which returns to 5. Values it does not set, such as
        // MaxCheats or URLCol, keep what was read.
        ApplyJavaDefaults(p, choices, src);
    }
    if (opened)
        reg.CloseKey();
    if (!oldKey.isEmpty())
        reg.OpenKey(QStringLiteral("\\") + oldKey, false);
    // The dialog's boxes carry these three from the stored bit sets.
    p.IntClues = (p.ClueOpts & 1) != 0;
    p.TxtClues = (p.ClueOpts & 2) != 0;
    p.NumVisible = (p.Opts2 & Opts2NumVisible) != 0;
    // The first caption stands for the whole set: when it is empty all eight are replaced,
    // including others that had been read.
    if (p.ButCapts[0].isEmpty())
        for (int i = 0; i < 8; ++i)
            p.ButCapts[size_t(i)] = DefaultButtonCaption(i);
}

void SaveJavaSettings(TRegistry& reg, const QString& productKey, const TJavaAppProps& p,
                      const TJavaExportChoices& choices, bool uploading)
{
    const QString oldKey = reg.CurrentPath();
    // The key is created if needed, and a failure raises before any value has been written.
    if (!reg.OpenKey(productKey + QStringLiteral("\\JavaExport"), true))
        throw SimpleMessageException(QStringLiteral("No se puede escribir la configuración \"JavaExport\""));
    auto b = [](bool v) {
        return int32_t(v ? 1 : 0);
    };
    reg.WriteBinary(QStringLiteral("AppSettings"), AppSettingsBytes(p));
    // An upload stores its own submit choice and leaves the template, the addresses and the other
    // values of the second branch as they were.
    if (uploading) {
        reg.WriteInteger(QStringLiteral("Web submit"), choices.WebSubmit);
    } else {
        reg.WriteString(QStringLiteral("Java Templage"), choices.Template);
        reg.WriteInteger(QStringLiteral("Friendly submit"), b(p.FriendlySubmit));
        reg.WriteInteger(QStringLiteral("Applet Type"), b(choices.AlsoExportXML));
        reg.WriteInteger(QStringLiteral("Only JS"), b(choices.OnlyJS));
        reg.WriteString(QStringLiteral("Save URL"), p.SaveURL);
        reg.WriteString(QStringLiteral("Sumit URL"), p.SubmitURL);
        reg.WriteBinary(QStringLiteral("HTM Opts"), p.HTMOpts.ToBytes());
        reg.WriteString(QStringLiteral("Code Base"), p.CodeBase);
    }
    reg.WriteInteger(QStringLiteral("Correct complete"), b(p.JavaCompleteIfCorrect));
    reg.WriteInteger(QStringLiteral("Button Layout"), p.JavaButtonLayout);
    reg.WriteInteger(QStringLiteral("No Sol Include"), b(!p.JavaIncSol));
    reg.WriteInteger(QStringLiteral("Back color"), int32_t(p.AppBackCol));
    reg.WriteString(QStringLiteral("Complete Msg"), p.CompletionMessage);
    reg.WriteString(QStringLiteral("Copyright"), p.CopyrightTem);
    reg.WriteString(QStringLiteral("Title"), p.TitleTem);
    reg.WriteInteger(QStringLiteral("Sq Size"), p.SqSize);
    reg.WriteInteger(QStringLiteral("Clue Size"), p.ClueSize);
    reg.WriteInteger(QStringLiteral("Buttons"), p.Buttons);
    reg.WriteInteger(QStringLiteral("Exp opts"), p.Opts2);
    reg.WriteInteger(QStringLiteral("Clue gutter"), p.ClueGutter);
    reg.WriteInteger(QStringLiteral("Max cheats"), p.MaxCheats);
    reg.WriteInteger(QStringLiteral("Bar punctuation"), b(p.BarSeparators));
    reg.WriteInteger(QStringLiteral("Wide buttons"), b(p.ForceWideButtons));
    reg.WriteInteger(QStringLiteral("End goto URL"), b(p.FinishedGotoURL));
    reg.WriteString(QStringLiteral("Finished URL"), p.FinishedURL);
    reg.WriteInteger(QStringLiteral("Show Alphabet"), b(p.ShowAlphabet));
    reg.WriteInteger(QStringLiteral("Only Alphabet"), b(p.OnlyAlphabet));
    reg.WriteInteger(QStringLiteral("Skip Existing"), b(p.SkipExisting));
    reg.WriteInteger(QStringLiteral("Solved clue"), int32_t(p.ClueSolvedCol));
    reg.WriteInteger(QStringLiteral("Clue float background"), int32_t(p.ClueFloatBackgroundCol));
    reg.WriteInteger(QStringLiteral("PencilColor"), int32_t(p.PencilColor));
    reg.WriteInteger(QStringLiteral("Color wrong"), b(p.ShowWrongLets));
    // While the marking is off, the colour stored earlier stays in the registry.
    if (p.ShowWrongLets)
        reg.WriteInteger(QStringLiteral("Wrong color"), int32_t(p.ShowWrongCol));
    reg.WriteInteger(QStringLiteral("URL Color"), int32_t(p.URLCol));
    reg.WriteInteger(QStringLiteral("Scroll Color"), int32_t(p.ScrollCol));
    reg.WriteInteger(QStringLiteral("Clue color"), int32_t(p.ClueCol));
    reg.WriteInteger(QStringLiteral("Scroll grad"), b(p.ScrollGrad));
    reg.WriteInteger(QStringLiteral("Pic buttons"), b(p.GraphicalButtons));
    reg.WriteInteger(QStringLiteral("Scrollers"), b(p.UseScrollers));
    // With scrollers off, the sizes stored earlier are left alone.
    if (p.UseScrollers) {
        reg.WriteInteger(QStringLiteral("Scroll heigth"), p.ScrollHeight);
        reg.WriteInteger(QStringLiteral("Scroll width"), p.ScrollWidth);
    }
    // Written just when the choice was enabled, so a disabled one does not replace the stored clue
    // type.
    if (choices.ClueTypeEnabled)
        reg.WriteInteger(QStringLiteral("Clue Type"), p.ClueOpts);
    // An empty caption is not written, so a caption stored earlier under that name remains.
    for (int i = 0; i < 8; ++i)
        if (!p.ButCapts[size_t(i)].isEmpty())
            reg.WriteString(CaptionName(i), p.ButCapts[size_t(i)]);
    reg.CloseKey();
    if (!oldKey.isEmpty())
        reg.OpenKey(QStringLiteral("\\") + oldKey, false);
}

// Produces the 18 bytes that ReadAppSettingsBytes expects, used both for the registry value
// "AppSettings" and as the start of a settings file.
QByteArray AppSettingsBytes(const TJavaAppProps& p)
{
    TBytesOut o;
    o.U8(p.Layout);
    o.U8(p.Font);
    o.I32(p.ClueWidth);
    o.I32(int32_t(p.GridWordCol));
    o.I32(int32_t(p.GridSqCol));
    o.I32(int32_t(p.ClueSelCol));
    return o.Bytes();
}

bool ReadAppSettingsBytes(const QByteArray& b, TJavaAppProps& p)
{
    // Checked before any read, so a short block changes nothing instead of half the fields. Extra
    // bytes after the first 18 are ignored.
    if (b.size() < kAppSettingsSize)
        return false;
    TBytesIn in(b);
    in.U8(p.Layout);
    in.U8(p.Font);
    in.I32(p.ClueWidth);
    in.Col(p.GridWordCol);
    in.Col(p.GridSqCol);
    in.Col(p.ClueSelCol);
    // Enumerations out of their range take their defaults.
    if (p.Layout > 2)
        p.Layout = 0;
    if (p.Font > 1)
        p.Font = 0;
    return true;
}

// The order of these writes is the file format, and ReadJavaSetFile walks through it in the same
// order. New fields belong at the end, where a reader that finds no more bytes keeps its earlier
// values.
QByteArray JavaSetFileBytes(const TJavaAppProps& p)
{
    TBytesOut o;
    o.Raw(AppSettingsBytes(p));
    for (const QString* s : {&p.CodeBase, &p.SaveURL, &p.SubmitURL, &p.CompletionMessage})
        o.Str(*s);
    for (int i = 0; i < 7; ++i)
        o.Str(p.ButCapts[size_t(i)]);
    o.Str(p.FinishedURL);
    // The block's length goes in front of it, so the reader can accept shorter blocks and still
    // find what follows.
    o.I32(kFixedBlockSize);
    o.Raw(FixedBlock(p));
    o.Str(p.TitleTem);
    o.Str(p.CopyrightTem);
    o.Str(p.ButCapts[7]);
    o.Raw(Item11(p));
    o.Bool(p.UseScrollers);
    o.I32(p.ScrollWidth);
    o.I32(p.ScrollHeight);
    o.Bool(p.OnlyAlphabet);
    o.Bool(p.SkipExisting);
    o.I32(int32_t(p.ClueSolvedCol));
    o.I32(int32_t(p.ClueFloatBackgroundCol));
    // MaxCheats is already in the fixed block. The reader takes both, and this later one wins.
    o.I32(p.MaxCheats);
    o.I32(int32_t(p.PencilColor));
    return o.Bytes();
}

void ReadJavaSetFile(const QByteArray& bytes, TJavaAppProps& out)
{
    TJavaAppProps p; // cleared: strings empty, every number 0
    TBytesIn in(bytes);
    // Take always advances over the block, and if the file is shorter than 18 bytes the cleared
    // values stay.
    ReadAppSettingsBytes(in.Take(kAppSettingsSize), p);
    for (QString* s : {&p.CodeBase, &p.SaveURL, &p.SubmitURL, &p.CompletionMessage})
        in.Str(*s);
    for (int i = 0; i < 7; ++i)
        in.Str(p.ButCapts[size_t(i)]);
    in.Str(p.FinishedURL);
    int32_t n = 0;
    in.I32(n);
    // Checked before Take, which needs a count that is not negative. A file that ends before this
    // number leaves n at 0 and passes with an empty block.
    if (n > kFixedBlockSize || n < 0)
        throw SimpleMessageException(QStringLiteral("El archivo de opciones de la plantilla no es válido: bloque de ")
                                     + QString::number(n) + QStringLiteral(" bytes (máximo 26)."));
    p.Reserved = n;
    // Set before the reads below so that a short block or an early end of the file leaves these
    // colours instead of 0.
    p.URLCol = 0xFF0000;
    p.ScrollCol = 0;
    p.ClueCol = 0;
    p.ScrollGrad = false;
    p.ClueSolvedCol = 0x808080;
    p.ClueFloatBackgroundCol = 0xFFFFCC;
    p.PencilColor = 0xFF0000;
    ReadFixedBlock(in.Take(n), p);
    // A length of 25 or 26 means that three texts come next; after a block of up to 24 bytes
    // Item11 follows directly. Reading the texts regardless would take its numbers for string
    // lengths.
    if (n > 24) {
        in.Str(p.TitleTem);
        in.Str(p.CopyrightTem);
        in.Str(p.ButCapts[7]);
    }
    ReadItem11(in, p);
    // Layouts other than 0 and 1 become 1.
    if (p.JavaButtonLayout >= 2 || p.JavaButtonLayout < 0)
        p.JavaButtonLayout = 1;
    // The flag and the two sizes take 1 + 4 + 4 = 9 bytes and are read together or not at all.
    // With fewer left, the reads below take what remains.
    if (in.Remaining() >= 9) {
        in.Bool(p.UseScrollers);
        in.I32(p.ScrollWidth);
        in.I32(p.ScrollHeight);
    }
    in.Bool(p.OnlyAlphabet);
    in.Bool(p.SkipExisting);
    in.Col(p.ClueSolvedCol);
    in.Col(p.ClueFloatBackgroundCol);
    in.I32(p.MaxCheats);
    in.Col(p.PencilColor);
    // Replaces the caller's object as a whole: fields the file does not hold end up cleared rather
    // than keeping the caller's values. The throw above happens before this point.
    out = p;
}

// Finds the folder in any letter case, which matters on file systems that tell cases apart; with
// several matches the first in name order wins. Without a match it returns the path with sub as
// given and creates nothing.
QString TemplateSubFolder(const QString& templateDir, const QString& sub)
{
    const QDir dir(templateDir);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.compare(sub, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(sub);
}

QString JavaSetFileName(const QString& templateDir, const QString& name, const QStringList& templates)
{
    // The name becomes part of a path, so it must be a plain file name and also one of the known
    // templates. The empty result makes LoadJavaSetFile return false.
    if (!IsPlainFileName(name) || !templates.contains(name, Qt::CaseInsensitive))
        return {};
    const QDir dir(TemplateSubFolder(templateDir, QStringLiteral("Java")));
    // An existing settings file is found in any letter case of its extension.
    const QString wanted = name + QStringLiteral(".set");
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // No such file yet: this is the path under which a new one would be written.
    return dir.filePath(name + QStringLiteral(".set"));
}

void WriteJavaSetFile(const QString& fileName, const TJavaAppProps& p)
{
    QString reason;
    if (!WriteFileChecked(fileName, JavaSetFileBytes(p), &reason))
        throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo ") + fileName
                                     + QStringLiteral("\n\n(%1)").arg(reason));
}

// Returns false for an empty name or a missing file and leaves p alone, so the caller can keep its
// current settings. A file that exists but cannot be opened or is not valid raises an exception
// instead.
bool LoadJavaSetFile(const QString& fileName, TJavaAppProps& p)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw SimpleMessageException(QStringLiteral("No se puede abrir el archivo ") + fileName);
    // A settings file is a few hundred bytes; a huge one is not ours.
    if (f.size() > 1 << 20)
        throw SimpleMessageException(QStringLiteral("El archivo de opciones de la plantilla no es válido: ")
                                     + fileName);
    // The size test above comes before readAll, so an oversized file is not loaded into memory;
    // the limit is 1 << 20 = 1048576 bytes, and a file of exactly that size still passes.
    ReadJavaSetFile(f.readAll(), p);
    return true;
}

} // namespace qlx
