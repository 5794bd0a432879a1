// Every pattern of every grid library the program ships, filled from the
// shipped word list it is made for by the program's own fill engine (one
// worker, the fixed seed), 10 s at most each. Prints one line a pattern:
// library, name, size, list, milliseconds and filled|nofill|stopped; then
// the slowest time. Exit code 1 when any pattern did not fill.
// Usage: bench_shippedpatterns [list folder] [seconds] [library] [both]
// (the lists the build makes by default; "both" also fills every pattern
// from the other language's list, for information).

#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/PatternFill.h"
#include "newpuzzle/ShippedLibraries.h"
#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <memory>

using namespace qlx;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString listDir
        = args.size() > 1 ? args[1] : QDir(QCoreApplication::applicationDirPath()).filePath("../data/lists");
    const int seconds = args.size() > 2 ? args[2].toInt() : 10;
    const QString only = args.size() > 3 ? args[3] : QString();
    const bool both = args.size() > 4 && args[4] == QLatin1String("both");
    std::map<QString, std::unique_ptr<TWordList>> lists;
    auto list = [&](const QString& name) -> TWordList& {
        auto& l = lists[name];
        if (!l)
            l = std::make_unique<TWordList>(QDir(listDir).filePath(name + ".lst"));
        return *l;
    };
    int failures = 0;
    double slowest = 0;
    std::printf("%-16s %-30s %-6s %-8s %10s  %s\n", "library", "pattern", "size", "list", "ms", "result");
    for (const QString& libName : ShippedLibraryNames()) {
        if (!only.isEmpty() && libName != only)
            continue;
        const std::unique_ptr<TGridLibrary> lib = ShippedLibrary(libName);
        QStringList listNames{ShippedLibraryList(libName)};
        if (both)
            listNames << (listNames[0] == "english" ? QStringLiteral("spanish") : QStringLiteral("english"));
        for (int i = 0; i < lib->Patterns.Count(); ++i) {
            const TGridPattern& p = *lib->GetPat(i);
            TGrid g(p.H, p.W);
            g.SetOneLetterWords(false);
            lib->UseItem(g, i, true);
            for (const QString& ln : listNames) {
                TWordList& l = list(ln);
                if (!l.Status) {
                    std::fprintf(stderr, "cannot read the list %s in %s\n", qPrintable(ln), qPrintable(listDir));
                    return 2;
                }
                const TPatternFill r = FillPattern(g, l, seconds * 1000);
                const bool own = ln == listNames[0];
                if (own) {
                    slowest = std::max(slowest, r.Ms);
                    failures += r.Filled ? 0 : 1;
                }
                std::printf("%-16s %-30s %2dx%-3d %-8s %10.1f  %s%s%s\n", qPrintable(libName),
                            qPrintable(lib->Patterns.Name(i)), p.W, p.H, qPrintable(ln), r.Ms,
                            r.Filled         ? "filled"
                                : r.TimedOut ? "stopped"
                                             : "nofill",
                            own ? "" : " (other list)",
                            qPrintable(r.FailedSlot.isEmpty() ? QString() : " at " + r.FailedSlot));
                std::fflush(stdout);
            }
        }
    }
    std::printf("slowest fill %.1f ms; %d pattern(s) not filled\n", slowest, failures);
    return failures == 0 ? 0 : 1;
}
