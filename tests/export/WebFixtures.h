/*
 * Supplies the web export tests with a crossword, a port that answers from preset values, and
 * helpers for reading and writing files. A test sets the port's answers before the export; the
 * port then records each call, and the test reads these records afterwards. The file helpers
 * report no errors, so a file that cannot be read comes back as empty content.
 */
#pragma once
// A small puzzle and a scripted port for the web export tests.

#include "export/WebExporter.h"
#include "grid/Grid.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <functional>
#include <QDir>
#include <QFile>

#include <memory>

namespace qlx::test {

// Stands in for the user and the windows. An answer left unset is returned as an empty optional,
// as if the user had cancelled.
class FakeWebPort : public IWebExportPort {
public:
    void OpenProgress(const QString& caption, const QString& line) override { log << caption + u'|' + line; }
    void SetProgressLine(const QString& line) override { log << line; }
    void CloseProgress() override { log << QStringLiteral("closed"); }
    std::optional<QString> Prompt(const QString&, const QString& question) override
    {
        questions << question;
        return promptAnswer;
    }
    std::optional<QString> AskSaveName(const QString&, const QString& folder, const QString& proposed,
                                       const QString& ext, const QString& filter) override
    {
        saveAsked << folder + u'|' + proposed + u'|' + ext + u'|' + filter;
        return saveAnswer;
    }
    void ShowExportedFiles(const QString& html, const QString& hint, const QStringList& files, int help) override
    {
        shownPage = html;
        shownHint = hint;
        shownFiles = files;
        shownHelp = help;
        if (onShown)
            onShown();
    }
    void WritePDF(TGrid&, const QString& fileName) override
    {
        // Writes only a header line, enough for the file to exist under the name the exporter
        // asked for.
        QFile f(fileName);
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n");
        pdfs << fileName;
    }

    QStringList log, questions, saveAsked, pdfs, shownFiles;
    std::optional<QString> promptAnswer;
    std::optional<QString> saveAnswer;
    QString shownPage, shownHint;
    int shownHelp = 0;
    // Runs while the exported-files window would be shown.
    std::function<void()> onShown;
};

// CAT / A#O / BOW with a clue on every slot.
inline std::unique_ptr<TGrid> WebCrossword(FakeGridHost& host)
{
    // The grid keeps the address of the host, so the host must outlive it.
    auto g = std::make_unique<TGrid>(3, 3, &host);
    Paint(*g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
    // Numbering follows the painting, because the block in the middle decides where words start.
    g->GetNewNumbers();
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    const struct {
        int x, y;
        bool across;
        const char* text;
    } clues[] = {{1, 1, true, "Felino"}, {1, 3, true, "Arco"}, {1, 1, false, "Taxi"}, {3, 1, false, "Remolcar"}};
    // Squares count from 1, so (3, 1) going down is the slot TOW in the last column.
    for (const auto& c : clues)
        g->GetSq(c.x, c.y)->GetMakeClue(c.across)->TextClue = QString::fromUtf8(c.text);
    return g;
}

inline QString WriteTemplate(const QString& dir, const QString& name, const QByteArray& bytes)
{
    // Creates missing parent folders too; without the folder the file could not be opened.
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(name);
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return file;
}

inline QByteArray ReadBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page text without its byte-order mark.
inline QString ReadPage(const QString& name)
{
    QByteArray b = ReadBytes(name);
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

} // namespace qlx::test
