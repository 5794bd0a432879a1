// A list's history over whatever happens to it: changes, merges, drops,
// reverts and restores at times seconds to days apart, with the backup
// folder trimmed after each as the program does. No version the list ever
// had is lost while it is younger than the age limit: it is the list itself
// or one of its backups, byte for byte.

#include "tests/wordlists/ListHelpers.h"
#include "Property.h"
#include "UserFolders.h"

#include "base/OSProcs.h"
#include "shell/Backup.h"
#include "wordlists/ListBackups.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListChange.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The file's bytes, or a mark that no file has.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("\x01<none>");
}

// Time passes: every file of the folders becomes `seconds` older.
void Age(const QStringList& folders, qint64 seconds)
{
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QByteArray name = QFile::encodeName(it.next());
            struct stat st { };
            if (::stat(name.constData(), &st) != 0)
                continue;
            timespec times[2] = {st.st_atim, st.st_mtim};
            times[0].tv_sec -= seconds;
            times[1].tv_sec -= seconds;
            ::utimensat(AT_FDCWD, name.constData(), times, 0);
        }
    }
}

QString WordOf(int n)
{
    QString w = QStringLiteral("pal");
    for (int i = 0; i < 3; ++i, n /= 26)
        w += QChar(u'a' + char16_t(n % 26));
    return w;
}

TScoredWordStringList OneWord(const QString& word, int score)
{
    TScoredWordStringList l;
    l.AddWord(word + QChar(char16_t(score)));
    l.Sort();
    return l;
}

enum TStepKind { Add, Remove, Merge, Drop, Revert, Restore, kStepKinds };

struct TStep {
    int Kind;
    qint64 GapSeconds;
    int Pick;
};

void showValue(const TStep& s, std::ostream& os)
{
    static const char* const kinds[] = {"change +", "change -", "merge", "drop", "revert", "restore"};
    os << kinds[s.Kind] << " after " << s.GapSeconds << " s (" << s.Pick << ")";
}

// One list's life in a folder of its own.
class TListLife {
public:
    TListLife()
    {
        Root = Dir.path();
        F = UserFoldersBelow(Root);
        QDir().mkpath(Root + "/src");
        QDir().mkpath(F.ListBackupDir);
        Path = F.ListDir + "/mia.lst";
        SetListBackupFolder(F.ListBackupDir + u'/');
        List = MakeList(Path, kCharsetUTF8, {{"casa", 50}, {"perro", 40}});
        Seen();
    }
    ~TListLife() { SetListBackupFolder(QString()); }

    // A list file of other words, outside the user's folders.
    QString Source(int pick, const QString& ext = QStringLiteral(".lst"))
    {
        const QString path = Root + QStringLiteral("/src/s%1").arg(++m_sources) + ext;
        MakeList(path, kCharsetUTF8, {{"casa", 50}, {WordOf(pick), 1 + pick % 99}, {WordOf(pick + 7), 30}});
        return path;
    }

    void Run(const TStep& s, const TListBackupLimits& limits)
    {
        Age({F.ListDir, F.ListBackupDir, Root + "/src"}, s.GapSeconds);
        Now += s.GapSeconds;
        Seen(); // in use until now
        switch (s.Kind) {
        case Add: {
            const TScoredWordStringList add = OneWord(WordOf(s.Pick), 1 + s.Pick % 99);
            List->ChangeList(&add, nullptr, true, false, false, false);
            break;
        }
        case Remove: {
            const TScoredWordStringList rem = OneWord(s.Pick % 2 ? QStringLiteral("perro") : WordOf(s.Pick), 50);
            List->ChangeList(nullptr, &rem, true, false, false, false);
            break;
        }
        case Merge: {
            TWordList other(Source(s.Pick));
            TMergeWordRec opts;
            List->MergeWordList(other, &opts, false, nullptr, false, true);
            break;
        }
        case Drop:
            PlaceDroppedList(Source(s.Pick), Path, List.get());
            Reopen();
            break;
        case Revert: {
            const std::vector<TListBackupVersion> versions = ListBackupVersions(F.ListBackupDir, "mia");
            if (versions.empty())
                break;
            PlaceDroppedList(versions[size_t(s.Pick) % versions.size()].Path, Path, List.get());
            Reopen();
            break;
        }
        case Restore: {
            const QString zip = Root + QStringLiteral("/src/r%1.zip").arg(++m_sources);
            if (WriteBackupArchive(zip, {{kBackupListFolder + "/mia.lst", Source(s.Pick)}}, {})
                != TArchiveOutcome::Done)
                throw std::runtime_error("no archive");
            List.reset();
            TRestoreSet set(F);
            set.StageZip(zip, {}, {});
            set.Commit();
            Reopen();
            break;
        }
        }
        Seen();
        TPruneListBackups trim;
        trim.Folder = F.ListBackupDir + u'/';
        trim.Limits = limits;
        trim.RefusedFolders = {F.ListDir, F.ThemeListDir};
        const std::atomic<bool> cancel{false};
        PruneListBackups(trim, cancel);
    }

    // The versions younger than the age limit that are neither the list nor
    // a backup (their sizes and ages, for the failure's text).
    std::vector<std::pair<qsizetype, qint64>> Lost(double maxAgeMonths) const
    {
        std::set<QByteArray> kept{Bytes(Path)};
        QDirIterator it(F.ListBackupDir, QDir::Files | QDir::Hidden);
        while (it.hasNext())
            kept.insert(Bytes(it.next()));
        // An hour's margin for the time the run itself takes.
        const double limitSeconds = maxAgeMonths * kBackupMonthDays * 86400.0 - 3600.0;
        std::vector<std::pair<qsizetype, qint64>> lost;
        for (const auto& [bytes, lastUsed] : m_versions)
            if (double(Now - lastUsed) < limitSeconds && !kept.contains(bytes))
                lost.push_back({bytes.size(), Now - lastUsed});
        return lost;
    }

    QTemporaryDir Dir;
    QString Root, Path;
    TBackupFolders F;
    std::unique_ptr<TWordList> List;
    qint64 Now = 0; // seconds since the list was made

private:
    void Reopen()
    {
        List.reset();
        List = std::make_unique<TWordList>(Path);
    }
    void Seen() { m_versions[Bytes(Path)] = Now; }

    std::map<QByteArray, qint64> m_versions; // every version, with the last time it was the list
    int m_sources = 0;
};

rc::Gen<TStep> StepGen()
{
    // Seconds apart (the same minute), hours apart, or days apart.
    return rc::gen::apply(
        [](int kind, int scale, int amount, int pick) {
            const qint64 unit = scale == 0 ? 1 : scale == 1 ? 3600 : 86400;
            const qint64 most = scale == 0 ? 300 : scale == 1 ? 48 : 90;
            return TStep{kind, unit * (1 + amount % most), pick};
        },
        rc::gen::inRange(0, int(kStepKinds)), rc::gen::inRange(0, 3), rc::gen::inRange(0, 1000),
        rc::gen::inRange(0, 100000));
}

} // namespace

QLX_PROP(ListHistory, EveryVersionYoungerThanTheAgeLimitIsTheListOrABackup, 14, ())
{
    // The limits as the history window lets the user set them.
    TListBackupLimits limits;
    limits.MaxAgeMonths = *rc::gen::inRange(1, 10001) / 10.0;
    limits.MaxSizeGB = *rc::gen::inRange(1, 100001) / 100.0;
    auto steps = *rc::gen::container<std::vector<TStep>>(StepGen());
    if (steps.size() > 12)
        steps.resize(12);
    TListLife life;
    for (const TStep& s : steps)
        life.Run(s, limits);
    const auto lost = life.Lost(limits.MaxAgeMonths);
    for (const auto& [size, age] : lost)
        RC_LOG() << "lost: " << size << " bytes, last the list " << age << " s ago\n";
    RC_ASSERT(lost.empty());
}

// Histories the property found or the reports told, kept as fixed rows;
// the limits are the lowest the history window allows.
TEST(ListHistory, KnownHistoriesKeepEveryVersion)
{
    const struct {
        const char* what;
        std::vector<TStep> steps;
    } rows[] = {
        {"two changes a second apart", {{Add, 1, 1}, {Add, 1, 2}}},
        {"a list merged in twice, then a word deleted", {{Merge, 5, 3}, {Merge, 5, 4}, {Remove, 5, 1}}},
        {"a revert, then a change 46 s later", {{Add, 1, 1}, {Add, 1, 2}, {Revert, 2, 0}, {Add, 46, 5}}},
        {"a revert to each version in turn", {{Add, 1, 1}, {Add, 1, 2}, {Revert, 1, 0}, {Revert, 1, 1}, {Add, 1, 3}}},
        {"drops and restores over versions backups hold",
         {{Drop, 1, 4}, {Revert, 1, 0}, {Drop, 1, 4}, {Restore, 1, 4}, {Restore, 1, 9}}},
    };
    TListBackupLimits limits;
    limits.MaxAgeMonths = 0.1;
    limits.MaxSizeGB = 0.01;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TListLife life;
        for (const TStep& s : row.steps)
            life.Run(s, limits);
        EXPECT_TRUE(life.Lost(limits.MaxAgeMonths).empty());
    }
}
