// Whatever a received file holds, the running program draws, prints and
// exports only that: pictures of hostile shapes (references to a local
// picture and a pipe, document types, nested documents, kinds that lie,
// metafiles that once crashed or froze the program) and puzzle texts full
// of markup, in a puzzle the user opens, a template a new puzzle is made
// from, or a backup whose default template is restored. Opening, drawing,
// printing and exporting read no file the shapes name (the kernel's notice
// of every open of them), write no reference to one into what leaves the
// program, and stay within a bound of memory measured as the kernel's peak
// of the process, whatever the load of the machine.

#include "ShellFixture.h"
#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "export/JavaAppProps.h"
#include "export/WebExporter.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "gridio/GridPictures.h"
#include "platform/BitmapProcs.h"
#include "platform/MsgBox.h"
#include "shell/Backup.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/common/Property.h"
#include "tests/common/WebTestServer.h"
#include "tests/export/FakeExportHost.h"
#include "tests/export/WebFixtures.h"
#include "tests/grid/GridFakes.h"
#include "tests/gridio/HostilePictures.h"
#include "tests/platform/HostileMetafiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The ways a received file reaches the program.
enum class TCarrier { Puzzle, Template, Backup };

// The metafiles that once crashed or froze the program, after the SVG shapes.
constexpr int kMetafileShapes = 3;
QByteArray CostlyMetafile(int shape)
{
    switch (shape) {
    case 0: return TinyWindowEmf(HugeText);
    case 1: return TinyWindowWmf(FarLines);
    default: return TinyWindowEmf(WidePen);
    }
}

// Markup a puzzle text may hold, naming the file given. Quotes are single,
// as a writer of ours never writes them, so a reference that leaves in an
// attribute of ours is told from the text shown as text.
QStringList MarkupTexts(const QString& file)
{
    return {
        QStringLiteral("<img src='%1'>Sal & Pimienta <3").arg(file),
        QStringLiteral("<a href='file://%1'>pulse</a>").arg(file),
        QStringLiteral("<script>alert(1)</script><b>Ana</b>"),
        QStringLiteral("]]><!DOCTYPE x [<!ENTITY e SYSTEM 'file://%1'>]>&e;").arg(file),
        QStringLiteral("\"><img src='%1'><style>@import url(file://%1);</style>").arg(file),
        QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"%1\"}}}").arg(file),
    };
}

// What a file written for another program must never hold: markup of the
// puzzle's texts as markup, a reference to a bait file in an attribute or
// a style, a document type or entity, or a script of the puzzle's.
QStringList ReferencesIn(const QString& name, const QByteArray& bytes, const QString& dir)
{
    const QByteArray d = QFile::encodeName(dir);
    QStringList found;
    // Rich text holds markup of another language as letters; what it must
    // not hold is a field of the puzzle's that its reader would run.
    if (name.endsWith(QLatin1String(".rtf"))) {
        if (bytes.contains("{\\field{"))
            found << QStringLiteral("{\\field{");
        return found;
    }
    const QList<QByteArray> banned{"<img src='" + d, "<a href='",     "href=\"" + d,      "href=\"file://",
                                   "src=\"" + d,     "src=\"file://", "fill:url(file://", "<script>alert",
                                   "<!ENTITY",       "<!DOCTYPE x",   "<!DOCTYPE svg",    "data:image/svg"};
    for (const QByteArray& b : banned)
        if (bytes.contains(b))
            found << QString::fromUtf8(b);
    return found;
}

class HostileFilesTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        CloseAll();
        out = Folder("out");
    }
    void TearDown() override
    {
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }
    void CloseAll()
    {
        for (TCWWin* w : main->PuzzleWindows()) {
            w->TheGrid->SetHasChanged(false);
            delete w;
        }
        SettleEvents();
    }

    // Brings the file in as the carrier does and opens the window the user
    // then sees.
    TCWWin* Receive(TCarrier carrier, const QByteArray& file)
    {
        TCWWin* form = nullptr;
        switch (carrier) {
        case TCarrier::Puzzle: {
            const QString name = puzzles + QStringLiteral("/recibido.qlx");
            WriteFile(name, file);
            main->OpenFile(name, false, false, form);
            break;
        }
        case TCarrier::Template: {
            const QString name = templates + QStringLiteral("/Recibida.ctm");
            WriteFile(name, file);
            main->LoadTemplateLists();
            main->OpenFile(name, true, false, form);
            break;
        }
        case TCarrier::Backup: {
            const QString inside = out + QStringLiteral("/Default.ctm");
            WriteFile(inside, file);
            const QString zip = out + QStringLiteral("/copia.zip");
            QFile::remove(zip);
            WriteBackupArchive(zip, {{QStringLiteral("Templates/Default.ctm"), inside}}, {});
            {
                TRestoreSet set(main->BackupFolders());
                if (set.StageZip(zip, {}, {}) != TArchiveOutcome::Done)
                    return nullptr;
                set.Commit();
            }
            main->LoadTemplateLists();
            main->S.DefTemplate = QStringLiteral("Default");
            main->OpenDefTemplate(form);
            break;
        }
        }
        return form;
    }

    // Every output of the open puzzle: the files written.
    QStringList Outputs(TGrid& g)
    {
        struct Kind {
            std::vector<const char*> options;
            const char* file;
        };
        const Kind kinds[] = {
            {{"format=Rompecabezas XML", "filter=Rompecabezas XML|*.xml", "Datos de rompecabezas=1"}, "p.xml"},
            {{"format=PDF", "filter=PDF|*.pdf", "Puzzle=1", "Pistas=1", "Solución=1"}, "print.pdf"},
            {{"format=imagen PDF", "filter=imagen PDF|*.pdf", "Puzzle=1"}, "p.pdf"},
            {{"format=Imagen", "filter=PNG|*.png", "Puzzle=1"}, "p.png"},
            {{"format=Imagen", "filter=WEBP|*.webp", "Solución=1"}, "s.webp"},
            {{"format=Metarchivo", "filter=Metarchivo|*.emf", "Puzzle=1"}, "p.emf"},
            {{"format=Texto enriquecido", "filter=Texto enriquecido|*.rtf", "Puzzle=1", "Pistas=1"}, "p.rtf"},
        };
        QStringList files;
        FakeExportHost host(out);
        TExporter e(&host);
        e.TheGrid = &g;
        for (const Kind& k : kinds) {
            QStringList options;
            for (const char* o : k.options)
                options << QString::fromUtf8(o);
            const QString target = out + u'/' + QString::fromLatin1(k.file);
            try {
                e.ExportFileOptions(options, QString(), target);
                files << target;
            } catch (const EExportError&) {
                // A format the puzzle's kind does not offer.
            }
        }
        // The clipboard's vector picture.
        const QString svg = out + QStringLiteral("/clip.svg");
        WriteFile(svg, g.GetSvgPicture(ExpSolution));
        files << svg;
        // The web export: the puzzle's data files and the page of the
        // shipped template with its pictures.
        FakeWebPort port;
        TJavaAppProps props;
        TWebExporter web(&port, &g, &props);
        web.GetXML(out + QStringLiteral("/web.xml"), false, false, nullptr, false, false);
        web.GetXML(out + QStringLiteral("/web.js"), false, false, nullptr, true, false);
        files << out + QStringLiteral("/web.xml") << out + QStringLiteral("/web.js");
        TWebExporter page(&port, &g, nullptr);
        THTMExportOpts opts;
        opts.DoPuz = true;
        opts.DoSol = true;
        opts.DoTextClues = true;
        page.ExportHTMLWithTemplate(TestPath(QStringLiteral("data"))
                                        + QStringLiteral("/../../data/Templates/HTML/Default.html"),
                                    out + QStringLiteral("/page.html"), opts, false, false, false, true);
        files << out + QStringLiteral("/page.html");
        return files;
    }

    TMain* main = nullptr;
    QString out;
};

} // namespace

TEST_F(HostileFilesTest, AReceivedFileDrawsPrintsAndExportsOnlyWhatItHolds)
{
    Bait bait;
    const QStringList markup = MarkupTexts(bait.png);
    CheckProperty(
        [&] {
            const auto carrier = TCarrier(*rc::gen::inRange(0, 3));
            const int shape = *rc::gen::inRange(0, kHostileShapes + kMetafileShapes);
            const bool metafile = shape >= kHostileShapes;
            const auto kind
                = metafile ? TPictureKind::Metafile : TPictureKind(*rc::gen::inRange(0, int(TPictureKind::Other) + 1));
            const bool fifo = *rc::gen::arbitrary<bool>();
            const QByteArray picture
                = metafile ? CostlyMetafile(shape - kHostileShapes) : HostileSvg(shape, fifo ? bait.fifo : bait.png);
            const auto text = [&] {
                return markup[*rc::gen::inRange(0, int(markup.size()))];
            };

            TGrid g(5, 5);
            Paint(g, {"CASA.", "A#...", "S....", "A....", "....."});
            g.GetNewNumbers();
            g.Look().CopyrightBelowGrid = true;
            g.Texts().TitleText = text();
            g.Texts().AuthorText = text();
            g.Texts().CopyText = text();
            g.Texts().DescriptText = text();
            g.Texts().Instructions = text();
            g.Texts().NotepadText = text();
            g.GetSq(1, 1)->GetMakeClue(true)->TextClue = text();
            g.GetSq(1, 1)->GetMakeClue(false)->TextClue = text();
            auto over = std::make_unique<TPasteImage>();
            over->SetFilePicture(kind, picture);
            over->ImageX = over->ImageY = 2;
            over->ImageW = over->ImageH = 2;
            over->Stretch = true;
            g.PasteImages.push_back(std::move(over));
            TGridImage background;
            background.SetFilePicture(kind, picture);
            g.GetSq(5, 5)->SetBackgroundImage(&background);
            QByteArray file;
            try {
                file = GridBytes(g);
            } catch (const Exception&) {
                // A kind whose bytes cannot be stored as they are is refused whole.
                RC_ASSERT(bait.Opened().isEmpty());
                return;
            }

            MsgBoxes().Clear();
            bait.Opened();
            ResetPeakMemory();
            const qint64 before = MemoryKb();
            TCWWin* form = Receive(carrier, file);
            RC_ASSERT(form != nullptr);
            form->show();
            form->grab();
            QApplication::processEvents();
            const QStringList files = Outputs(*form->TheGrid);
            CloseAll();
            const qint64 peak = PeakMemoryKb();

            RC_ASSERT(bait.Opened().isEmpty());
            for (const QString& name : files) {
                QFile f(name);
                RC_ASSERT(f.open(QIODevice::ReadOnly));
                const QStringList found = ReferencesIn(name, f.readAll(), bait.dir);
                if (!found.isEmpty())
                    RC_FAIL((QFileInfo(name).fileName() + QStringLiteral(": ") + found.join(u' ')).toStdString());
            }
            // A picture costs its own squares: a few pictures of the
            // decoder's largest size at the most, never the gigabytes a
            // metafile once took.
            RC_ASSERT(peak - before < qint64(4) * PictureAllocationLimitMB * 1024);
            // A metafile cut by the player's limits says so.
            if (metafile)
                RC_ASSERT(AskedTexts().contains(PictureInPartText()));
        },
        24);
}

// The honest twin: a puzzle's own picture and plain texts come in by every
// carrier whole: the window and the picture export draw the picture, and
// the XML export carries it.
TEST_F(HostileFilesTest, AReceivedFilesOwnPictureIsDrawnAndExported)
{
    for (const TCarrier carrier : {TCarrier::Puzzle, TCarrier::Template, TCarrier::Backup}) {
        SCOPED_TRACE(int(carrier));
        TGrid g(5, 5);
        Paint(g, {"CASA.", "A#...", "S....", "A....", "....."});
        g.GetNewNumbers();
        g.Texts().TitleText = QStringLiteral("Sal & Pimienta");
        auto over = std::make_unique<TPasteImage>();
        over->SetFilePicture(TPictureKind::PNG, RedPng());
        over->ImageX = over->ImageY = 2;
        over->ImageW = over->ImageH = 2;
        over->Stretch = true;
        g.PasteImages.push_back(std::move(over));
        TCWWin* form = Receive(carrier, GridBytes(g));
        ASSERT_NE(form, nullptr);
        form->show();
        EXPECT_TRUE(HasRed(form->grab().toImage()));
        const QStringList files = Outputs(*form->TheGrid);
        EXPECT_TRUE(HasRed(QImage(out + QStringLiteral("/p.png"))));
        QFile xml(out + QStringLiteral("/p.xml"));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        EXPECT_TRUE(xml.readAll().contains("encoded-image"));
        EXPECT_TRUE(files.contains(out + QStringLiteral("/page.html")));
        CloseAll();
    }
}
