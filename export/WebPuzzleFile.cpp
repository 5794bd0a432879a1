// The interactive web puzzle's files: the applet settings document with the
// puzzle in it, its three file forms (.xml, .jpz, .js), the player's size,
// and the script block that a page receives with the player copied beside it.

#include "export/WebExporter.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"
#include "platform/ZipBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

namespace qlx {

namespace {

const char* const kAppletNamespace = "http://www.quorlex.com/xml/quorlex-applet";
// The same name serves as the folder CopyPlayer creates beside the page and as the first part of
// the script addresses GetJava writes, so changing it here keeps both in step.
const char* const kPlayerFolder = "QuorlexApp";
// The order is the loading order in the page: jquery comes first because the page's start-up code
// calls its $ function. CopyPlayer also uses this list to report scripts absent from the player
// folder.
const char* const kPlayerScripts[3] = {"jquery", "raphael", "Quorlex"};

void Attr(pugi::xml_node n, const char* name, const QString& v)
{
    n.append_attribute(name).set_value(v.toUtf8().constData());
}
// A bare string literal passed as the value would pick this overload, since a pointer converts to
// bool before it converts to QString, and the attribute would read "true". That is why callers
// wrap their literals in QString::fromLatin1.
void Attr(pugi::xml_node n, const char* name, bool v)
{
    n.append_attribute(name).set_value(v ? "true" : "false");
}
void Attr(pugi::xml_node n, const char* name, int v)
{
    n.append_attribute(name).set_value(QByteArray::number(v).constData());
}
void ColAttr(pugi::xml_node n, const char* name, TColor c)
{
    Attr(n, name, ColorToXML(c));
}

// The document as UTF-8 without indentation: the only line breaks left are
// those inside values, which become character references so that no form of
// the file depends on how its line ends are treated.
QByteArray Serialise(const pugi::xml_document& doc)
{
    QByteArray b = XMLNodeBytes(doc, pugi::format_raw);
    // A carriage return and line feed inside a value become two references, so JavaScriptData
    // finds no raw line break left to drop or convert when it gets these bytes.
    b.replace("\r", "&#13;");
    b.replace("\n", "&#10;");
    return b;
}

// A file name as a relative address in a page.
QString PageAddress(const QString& name)
{
    // Percent-encoding leaves the slash alone so that folder and file stay separate parts, while a
    // blank, "#" or "?" in a name can't cut the address short: "mi juego.js" becomes
    // "mi%20juego.js". The result is plain ASCII, so fromLatin1 loses nothing.
    return HTMLAttr(QString::fromLatin1(QUrl::toPercentEncoding(name, "/")));
}

} // namespace

// Wraps the XML in a variable declaration. The variable's name is a contract with the start-up
// code in GetJava and with the prefix that XmlFromJavaScriptData looks for; all three must change
// together.
QByteArray JavaScriptData(const QByteArray& xmlUtf8)
{
    QByteArray x = xmlUtf8;
    // Pairs go before single characters; otherwise each half of a pair would turn into a reference
    // of its own instead of being dropped.
    x.replace("\r\n", "");
    x.replace("\r", "&#13;");
    x.replace("\n", "&#10;");
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash put
    // before a quote would itself be doubled and the quote would end the string. As it is, a\b"c
    // becomes a\\b\"c.
    x.replace("\\", "\\\\");
    x.replace("\"", "\\\"");
    return QByteArray("var CrosswordPuzzleData = \"") + x + QByteArray("\";");
}

std::optional<QByteArray> XmlFromJavaScriptData(const QByteArray& bytes)
{
    // Compared byte for byte, so a different variable name or even different spacing makes the
    // function return nothing.
    static const QByteArray prefix("var CrosswordPuzzleData = \"");
    if (!bytes.startsWith(prefix))
        return std::nullopt;
    QByteArray x = bytes.mid(prefix.size());
    // Blanks and control characters around the string go, then its closing
    // quote and the semicolon.
    qsizetype from = 0, to = x.size();
    while (from < to && quint8(x[from]) <= ' ')
        ++from;
    while (to > from && quint8(x[to - 1]) <= ' ')
        --to;
    // The two bytes are the closing quote and semicolon that JavaScriptData appends. With exactly
    // two left the string was empty, and the result is empty text rather than nothing.
    if (to - from < 2)
        return std::nullopt;
    x = x.mid(from, to - from - 2);
    // Escaped backslashes are set aside first as references, which the XML parser later turns
    // back. Without this, C:\\new would be read as containing the escape \n, and the final removal
    // would swallow the backslashes.
    x.replace("\\\\", "&#92;");
    QByteArray out;
    out.reserve(x.size());
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x[i] == '\\' && i + 5 < x.size() && x[i + 1] == 'u') {
            out += "&#x" + x.mid(i + 2, 4) + ';';
            i += 5;
        } else
            out += x[i];
    }
    // Line break escapes must go as whole pairs before the last step, which strips the lone
    // backslashes. In the reverse order a stray "r" or "n" would stay in the text. What that last
    // step leaves of \" is the plain quote.
    out.replace("\\r", "");
    out.replace("\\n", "");
    out.replace("\\", "");
    return out;
}

QByteArray XmlFromAppletFile(const QByteArray& bytes)
{
    // These four bytes open a ZIP archive's first local file header. Anything else, including
    // empty input, is handed back unchanged as XML text.
    if (!bytes.startsWith("PK\x03\x04"))
        return bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it still belongs to the caller's array, which
    // must outlive the archive. Here it does, as everything is closed before the function returns.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // Once opened, the archive owns the source and releases it when discarded. If opening fails,
    // the source still belongs to this function, hence the separate release below.
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        // Not an archive after all: the bytes are the document.
        if (src)
            zip_source_free(src);
        return bytes;
    }
    const auto bad = []() {
        return EExportError(QStringLiteral("No se puede leer el archivo comprimido."));
    };
    // Only entry 0 is read, whatever its name, and an archive with no entries is reported as
    // unreadable. From here on each way out must discard the archive, after closing the entry if
    // that was opened.
    zip_file_t* f = zip_get_num_entries(z, 0) > 0 ? zip_fopen_index(z, 0, 0) : nullptr;
    if (!f) {
        zip_discard(z);
        throw bad();
    }
    // The size the archive declares is not trusted: the entry is read in
    // pieces and refused as soon as it passes the limit.
    QByteArray out;
    char buf[65536];
    for (;;) {
        // libzip returns a negative number on a read error and 0 at the end of the entry, so a
        // short piece alone doesn't end the loop.
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            zip_fclose(f);
            zip_discard(z);
            throw bad();
        }
        if (n == 0)
            break;
        // Tested before the piece is appended, so the collected text never grows past the limit.
        // An entry of exactly MaxFileBytes is still accepted.
        if (out.size() + n > TXMLLimits::MaxFileBytes) {
            zip_fclose(f);
            zip_discard(z);
            throw EExportError(
                QStringLiteral("El archivo es demasiado grande para ser un rompecabezas (se admiten %1 MB).")
                    .arg(TXMLLimits::MaxFileBytes / (1024 * 1024)));
        }
        out.append(buf, qsizetype(n));
    }
    zip_fclose(f);
    zip_discard(z);
    return out;
}

void WriteJPZ(const QString& fileName, const QByteArray& bytes)
{
    // The archive is made in memory and replaces the old file only when it
    // is whole on disk.
    const QString fail = QStringLiteral("No se puede escribir el archivo ") + fileName;
    // The entry carries the bare file name without its folder. The array is kept in a variable
    // because ZipBytes is given a pointer into it.
    const QByteArray entry = QFileInfo(fileName).fileName().toUtf8();
    const QByteArray zip = ZipBytes({{entry.constData(), &bytes}}, true);
    // An archive with one entry has headers even when its content is empty, so an empty result can
    // only mean failure.
    if (zip.isEmpty())
        throw EExportError(fail);
    QString reason;
    if (!WriteFileChecked(fileName, zip, &reason))
        throw EExportError(fail + QStringLiteral("\n\n(%1)").arg(reason));
}

// Bit i of Buttons and caption i describe the same button, so a long caption on a hidden button is
// ignored. Eight characters still fit; nine ask for wide buttons. CalcAppletSize and
// BuildAppletXML both ask here, which keeps the reserved width and the written attribute in
// agreement.
bool TWebExporter::NeedsWideButtons() const
{
    const TJavaAppProps& p = *JavaAppProps;
    if (p.ForceWideButtons)
        return true;
    for (int i = 0; i < 8; ++i)
        if ((p.Buttons >> i) & 1 && p.ButCapts[size_t(i)].size() > 8)
            return true;
    return false;
}

bool TWebExporter::WritesClueHints() const
{
    return (JavaAppProps->Opts2 & Opts2ClueHints) != 0 && TheGrid->HasClueURLs();
}

// Adds up the space around the grid: w and h are the grid's own size, s the width beside it and t
// the height above or below it. For example, 15 by 15 squares of 28 give w = h = 422. With clues
// at the side, ClueWidth 200 and ClueGutter 10, s is 210, and t is 16, so without other extras the
// player is 632 by 438.
void TWebExporter::CalcAppletSize()
{
    const TJavaAppProps& p = *JavaAppProps;
    const TGrid& g = *TheGrid;
    const int sq = p.SqSize;
    int w = g.xmax() * sq + 2;
    int h = g.ymax() * sq + 2;
    if (g.Look().ThickBorder) {
        w += 4;
        h += 4;
    }
    if (g.Look().NumberedSides) {
        w += sq;
        h += sq;
    }
    int t = 16;
    if (g.ClueSettings().Numbering == TNumberingMethod::ByLetter)
        t += sq + 3;
    if (p.ShowAlphabet)
        t += 28;
    int s = 0;
    // A word search has its word list in place of clues, so it is the key words that decide
    // whether room for a list is needed.
    const bool hasClues = g.IsWordSearch() ? !g.KeyWords.empty() : g.WrittenClues() > 0;
    if (p.IntClues && hasClues) {
        // Layout 2 is "below" in BuildAppletXML's table, so the list adds height, with ClueWidth
        // counted as that height. Other layouts put it beside the grid and add width.
        if (p.Layout == 2)
            t += p.ClueWidth + p.ClueGutter + p.ClueSize + 2;
        else
            s = p.ClueWidth + p.ClueGutter;
    }
    if (p.Buttons != 0) {
        // Zero means a column at the left, 63 wide and up to 108 with wide and graphical buttons
        // together. Other values mean a row below with a fixed height.
        if (p.JavaButtonLayout != 0) {
            t += 35;
        } else {
            s += 63;
            if (NeedsWideButtons())
                s += 20;
            if (p.GraphicalButtons)
                s += 25;
        }
    }
    if (!p.TitleTem.isEmpty())
        t += 17;
    if (!g.KeyWords.empty() && !g.IsWordSearch())
        t += sq + 4;
    // Cleared on each run because the flag is a member and would otherwise keep the answer of an
    // earlier calculation.
    AppHasScrollbars = false;
    if (p.UseScrollers) {
        // ScrollWidth limits the whole player, so only the grid's visible part shrinks. With a
        // limit of 600, s = 210 and w = 422, the grid gets 390 and the total is exactly 600. A
        // player that just fits gets no scrollbars.
        if (p.ScrollWidth < s + w) {
            w = p.ScrollWidth - s;
            AppHasScrollbars = true;
        }
        if (p.ScrollHeight < t + h) {
            h = p.ScrollHeight - t;
            AppHasScrollbars = true;
        }
    }
    AppWidth = s + w;
    AppHeight = t + h;
    AppGridWidth = w;
    AppGridHeight = h;
}

std::unique_ptr<pugi::xml_document> TWebExporter::BuildAppletXML(bool IsWebPub, QStringList* SolList)
{
    const TJavaAppProps& p = *JavaAppProps;
    TGrid& g = *TheGrid;
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node top = doc->append_child("quorlex-applet");
    top.append_attribute("xmlns").set_value(kAppletNamespace);
    pugi::xml_node set = top.append_child("applet-settings");
    // Must run before the size attributes are written, since it fills the App fields they are
    // taken from.
    CalcAppletSize();
    Attr(set, "width", AppWidth);
    Attr(set, "height", AppHeight);
    if (AppHasScrollbars) {
        Attr(set, "scroll-width", AppGridWidth);
        Attr(set, "scroll-height", AppGridHeight);
    }
    const bool coded = g.ClueSettings().Numbering == TNumberingMethod::ByLetter;
    if (coded || p.ShowAlphabet)
        Attr(set, "show-alphabet", true);
    if (p.ShowAlphabet)
        Attr(set, "enforce-alphabet", p.OnlyAlphabet);
    // Left out when the colour equals this constant, so whatever reads the document has to take a
    // missing attribute as that value. Several colours below follow the same pattern, each with
    // its own constant.
    if (p.AppBackCol != 0xFFFFFF)
        ColAttr(set, "background-color", p.AppBackCol);
    if ((p.Buttons >> JbTimer) & 1)
        Attr(set, "timer", true);
    ColAttr(set, "cursor-color", p.GridSqCol);
    if (p.ShowWrongLets)
        ColAttr(set, "wrong-letter-color", p.ShowWrongCol);
    // A word search marks found words in its key word colour, and clDefault there stands for the
    // grid's colour. Other puzzles use GridWordCol instead.
    const TColor keyCol = g.WordSearch().KeyWordColor == clDefault ? g.Look().GridColor : g.WordSearch().KeyWordColor;
    ColAttr(set, "selected-cells-color", g.IsWordSearch() ? keyCol : p.GridWordCol);
    Attr(set, "hide-numbers", !p.NumVisible);
    if (p.SkipExisting)
        Attr(set, "type-skip-existing", true);
    if (p.ClueFloatBackgroundCol != 0xFFFFCC)
        ColAttr(set, "clue-float-background", p.ClueFloatBackgroundCol);
    if (p.PencilColor != 0xFF0000)
        ColAttr(set, "pencil-color", p.PencilColor);
    const bool hints = WritesClueHints();
    // A puzzle numbered by letter gets no clues element, even when IntClues is set.
    if (!coded && p.IntClues) {
        pugi::xml_node c = set.append_child("clues");
        // Indexed by Layout, so the order matters; values above 2 fall back to "right", which
        // matches how CalcAppletSize counts them as beside the grid.
        static const char* const kLayouts[3] = {"right", "left", "below"};
        Attr(c, "layout", QString::fromLatin1(kLayouts[p.Layout <= 2 ? p.Layout : 0]));
        Attr(c, "font-family", QString::fromLatin1(p.Font == 1 ? "TimesRoman" : "SansSerif"));
        Attr(c, "font-size", int(p.ClueSize));
        Attr(c, "width", int(p.ClueWidth));
        Attr(c, "gutter", int(p.ClueGutter));
        ColAttr(c, "selection-color", p.ClueSelCol);
        Attr(c, "bold-numbers", g.ClueSettings().ClueProps.NumBold);
        Attr(c, "right-align-numbers", g.ClueSettings().ClueProps.NumAlign == TClueNumAlign::numAlignRight);
        if (g.ClueSettings().ClueProps.NumAlign == TClueNumAlign::numAlignLeft)
            Attr(c, "clue-indent-align", true);
        Attr(c, "period-with-numbers", g.ClueSettings().ClueProps.NumPeriod);
        if (p.ClueCol != 0)
            ColAttr(c, "color", p.ClueCol);
        if (g.ClueSettings().ClueProps.HeadCentred)
            Attr(c, "heading-centered", true);
        if (hints && p.URLCol != 0xFF0000)
            ColAttr(c, "url-color", p.URLCol);
        if (p.ScrollCol != 0)
            ColAttr(c, "scroll-color", p.ScrollCol);
        if (p.ClueSolvedCol != 0x808080)
            ColAttr(c, "completed-color", p.ClueSolvedCol);
    }
    pugi::xml_node actions = set.append_child("actions");
    Attr(actions, "buttons-layout", QString::fromLatin1(p.JavaButtonLayout == 0 ? "left" : "below"));
    Attr(actions, "wide-buttons", NeedsWideButtons());
    Attr(actions, "graphical-buttons", p.GraphicalButtons);
    // The position in this table is the button's bit in Buttons and its index in ButCapts;
    // reordering it would put captions on the wrong actions. Buttons = 5 has bits 0 and 2 set and
    // writes "reveal-word" and "submit".
    static const char* const kButtons[8]
        = {"reveal-word", "check", "submit", "save", "revert", "solution", "reveal-letter", "pencil"};
    for (int i = 0; i < 8; ++i) {
        if (!((p.Buttons >> i) & 1))
            continue;
        pugi::xml_node b = actions.append_child(kButtons[i]);
        Attr(b, "label", p.ButCapts[size_t(i)]);
        // A web publication's document carries no submit or save address. Otherwise the attribute
        // is written even when SafeWebAddress refuses the address, and is then empty.
        if (!IsWebPub && i == JbSubmit)
            Attr(b, "target-url", SafeWebAddress(p.SubmitURL));
        if (!IsWebPub && i == JbSave)
            Attr(b, "target-url", SafeWebAddress(p.SaveURL));
    }
    pugi::xml_node done = set.append_child("completion");
    // The element holds either an address to go to or a message, not both. When the address is
    // refused, neither is written.
    if (p.FinishedGotoURL) {
        const QString url = SafeWebAddress(p.FinishedURL);
        if (!url.isEmpty())
            Attr(done, "target-url", url);
    } else {
        done.append_child(pugi::node_pcdata).set_value(RemoveLineBreaks(p.CompletionMessage).toUtf8().constData());
    }
    Attr(done, "friendly-submit", IsWebPub || p.FriendlySubmit);
    Attr(done, "only-if-correct", p.JavaCompleteIfCorrect);
    if (p.MaxCheats != 0)
        Attr(done, "cheating", int(p.MaxCheats));
    if (!p.TitleTem.isEmpty())
        set.append_child("title").append_child(pugi::node_pcdata).set_value(p.TitleTem.toUtf8().constData());
    QString copyright = p.CopyrightTem;
    if (copyright.isEmpty() && g.Look().CopyrightBelowGrid)
        copyright = g.Texts().CopyText;
    if (!copyright.isEmpty())
        set.append_child("copyright").append_child(pugi::node_pcdata).set_value(copyright.toUtf8().constData());
    if ((p.Buttons >> JbTimer) & 1) {
        pugi::xml_node timer = set.append_child("timer");
        Attr(timer, "start-on-load", p.LoadTimer);
        Attr(timer, "allow-pause", !p.NoPause);
        Attr(timer, "initial-value", 0);
    }
    TGridXMLOptions xo;
    xo.CellSize = p.SqSize;
    xo.IncludeSolution = p.JavaIncSol;
    xo.IncludeCitations = true;
    xo.BarSeparators = p.BarSeparators;
    xo.WithURLHints = hints;
    xo.HasUnclued = false;
    xo.AlwaysFormats = false;
    xo.AllSolutions = false;
    xo.LineBreakClueSquares = true;
    xo.PictureOpt = 0;
    QString err;
    // Writing marks the words it finds without a clue; they stay marked
    // while its message names them, then the user's selection comes back.
    const TGridMarks marks = g.Marks();
    g.GetXML(top, xo, err, SolList);
    // The message is only a notice: the document is returned as built and the export goes on.
    if (!err.isEmpty())
        MsgBox(err, QStringLiteral("Exportar A Web"), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    g.RestoreMarks(marks);
    return doc;
}

void TWebExporter::GetXML(const QString& F, bool zipped, bool IsWebPub, QStringList* SolList, bool JavaScript,
                          bool getXMLFile)
{
    const std::unique_ptr<pugi::xml_document> doc = BuildAppletXML(IsWebPub, SolList);
    // With no file name the document is still built, so the App sizes are updated and SolList has
    // been handed to the grid, but nothing is written.
    if (F.isEmpty())
        return;
    const QByteArray xml = Serialise(*doc);
    const QFileInfo fi(F);
    // Only the last extension is cut, so "a.b.js" gets the companion "a.b.xml" or "a.b.jpz".
    const QString root = fi.dir().filePath(fi.completeBaseName());
    // In this form F is the script file, and getXMLFile adds an XML or archive copy made from the
    // same bytes. In the other forms F itself is that file and getXMLFile plays no part.
    if (JavaScript) {
        SaveAnsiFile(F, JavaScriptData(xml));
        if (getXMLFile) {
            if (zipped)
                WriteJPZ(root + QStringLiteral(".jpz"), xml);
            else
                SaveAnsiFile(root + QStringLiteral(".xml"), xml);
        }
    } else if (zipped) {
        WriteJPZ(F, xml);
    } else {
        SaveAnsiFile(F, xml);
    }
}

// Problems found here end up in Warnings rather than stopping the export, because the page and its
// data are already written and the user can still put the folder in place by hand.
void TWebExporter::CopyPlayer(const QString& destFolder)
{
    const QString player = QString::fromLatin1(kPlayerFolder);
    const QFileInfo src(PlayerDir);
    if (PlayerDir.isEmpty() || !src.isDir() || src.isSymLink()) {
        Warnings << QStringLiteral("No se encontró la carpeta del reproductor \"%1\" (%2): la página no funcionará "
                                   "hasta que copie esa carpeta junto a ella.")
                        .arg(player, PlayerDir);
        return;
    }
    // Absent scripts are only noted; whatever the folder does hold is still copied.
    QStringList missing;
    for (const char* script : kPlayerScripts) {
        const QFileInfo f(QDir(PlayerDir).filePath(QString::fromLatin1(script) + QStringLiteral(".js")));
        if (!f.isFile() || f.isSymLink())
            missing << f.fileName();
    }
    const QDir dest(QDir(destFolder).filePath(player));
    QStringList failed;
    // A link at the destination is refused, since copying through it would write the files
    // somewhere other than beside the page.
    if (QFileInfo(dest.path()).isSymLink() || !QDir().mkpath(dest.path())) {
        failed << dest.path();
    } else {
        // Links are not followed: a link inside the player could carry any
        // file of the user's onto a web server.
        QDirIterator it(PlayerDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            // The iterator doesn't descend into linked folders, but it still returns the links
            // themselves, so they have to be passed over here.
            if (fi.isSymLink())
                continue;
            const QString rel = QDir(PlayerDir).relativeFilePath(fi.filePath());
            if (rel.startsWith(QStringLiteral("..")))
                continue;
            const QString target = dest.filePath(rel);
            // Folders are made as they are met, which gives the files inside them a place to go
            // and also keeps empty ones. One failure is noted and the rest of the copying
            // continues.
            if (fi.isDir()) {
                if (!QDir().mkpath(target))
                    failed << rel;
                continue;
            }
            if (QFileInfo(target).isSymLink() || !CopyFileChecked(fi.filePath(), target))
                failed << rel;
        }
    }
    if (!missing.isEmpty())
        Warnings << QStringLiteral(
                        "Faltan en la carpeta del reproductor \"%1\": %2. La página no funcionará sin ellos.")
                        .arg(player, missing.join(QStringLiteral(", ")));
    if (!failed.isEmpty())
        Warnings << QStringLiteral("No se pudieron copiar de la carpeta del reproductor \"%1\": %2.")
                        .arg(player, failed.join(QStringLiteral(", ")));
}

QString TWebExporter::GetJava(const QString& AName, bool getXMLFile, bool zipped)
{
    const TJavaAppProps& p = *JavaAppProps;
    const QFileInfo fi(AName);
    const QString root = fi.dir().filePath(fi.completeBaseName());
    const QString rootName = fi.completeBaseName();
    // An empty or refused base leaves the script addresses relative, pointing at the folder beside
    // the page. The slash is added because the folder name is appended directly.
    QString base = SafeWebAddress(p.CodeBase.trimmed());
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    QString block;
    for (const char* script : kPlayerScripts)
        block += QStringLiteral("<script src=\"") + HTMLAttr(base)
            + PageAddress(QString::fromLatin1(kPlayerFolder) + u'/' + QString::fromLatin1(script)
                          + QStringLiteral(".js"))
            + QStringLiteral("\"></script>");
    // The data file is addressed without the base: it lies beside the page even when the player's
    // scripts come from elsewhere. It must load before the start-up code, which uses its variable.
    block += QStringLiteral("<script src=\"") + PageAddress(rootName + QStringLiteral(".js"))
        + QStringLiteral("\"></script>");
    // jQuery runs this function once the page is parsed, so the element it looks up may follow the
    // script. The id here and the one on that element must match.
    block += QStringLiteral("<script>\r\n$(function(){ $(\"#QuorlexPuz\").Quorlex(CrosswordPuzzleData,null,    "
                            "{SUBMITMETHOD:\"POST\",");
    // Each optional setting ends with its own comma; PROGRESS is written last without one and so
    // closes the list whichever of them are present.
    if ((p.Buttons >> JbSubmit) & 1)
        block += QStringLiteral("SUBMIT   :   \"") + JSString(SafeWebAddress(p.SubmitURL)) + QStringLiteral("\",");
    if ((p.Buttons >> JbSave) & 1)
        block += QStringLiteral("SAVE   :   \"") + JSString(SafeWebAddress(p.SaveURL)) + QStringLiteral("\",");
    block += QStringLiteral("PROGRESS :  \"\" } );});</script>\r\n<div id=\"QuorlexPuz\"></div>");
    GetXML(root + QStringLiteral(".js"), zipped, false, nullptr, true, getXMLFile);
    // Names are listed after GetXML returns, so a write that raises an exception adds none. They
    // are relative to the page's folder, unlike root, which includes the path.
    ExportedFiles << rootName + QStringLiteral(".js");
    if (getXMLFile)
        ExportedFiles << rootName + (zipped ? QStringLiteral(".jpz") : QStringLiteral(".xml"));
    ExportedFiles << QString::fromLatin1(kPlayerFolder);
    CopyPlayer(fi.absolutePath());
    return block;
}

} // namespace qlx
