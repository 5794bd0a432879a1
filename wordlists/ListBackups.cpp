#include "wordlists/ListBackups.h"

#include "base/CheckedFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace qlx {

namespace {

struct TPruneFile {
    qint64 Size = 0;
    double AgeDays = 0;
    QString Root;
    QString F;
    bool Gone = false;
};

struct TPruneStop { };

// A file that cannot be deleted counts as deleted: the trim must not loop
// on it, and the next trim tries again.
void DeleteBackupFile(const QString& path)
{
    RemoveProgramFile(path, TRemoveWhy::ListBackup);
}

bool SameFolder(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

double LimitOr(double value, double fallback)
{
    return value > 0 && std::isfinite(value) ? value : fallback;
}

} // namespace

QStringList ListBackupFiles(const QString& folder)
{
    const QDir dir(folder);
    QStringList out;
    for (const QString& name :
         dir.entryList(QStringList{QStringLiteral("*.lst")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (IsListBackupFile(name))
            out << name;
    return out;
}

QStringList ListBackupNames(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // A list whose backups differ in capitals is named as the first of them.
    QStringList files = ListBackupFiles(folder);
    files.sort();
    for (const QString& f : files) {
        const QString root = BackupListName(f);
        if (!names.contains(root, Qt::CaseInsensitive))
            names << root;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

std::vector<TListBackupVersion> ListBackupVersions(const QString& folder, const QString& name)
{
    std::vector<TListBackupVersion> out;
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    for (const QString& f : ListBackupFiles(folder)) {
        if (BackupListName(f).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QFileInfo fi(dir.filePath(f));
        out.push_back({fi.absoluteFilePath(), fi.lastModified(), fi.size()});
    }
    std::sort(out.begin(), out.end(), [](const TListBackupVersion& a, const TListBackupVersion& b) {
        return a.Date != b.Date ? a.Date > b.Date : a.Path > b.Path;
    });
    return out;
}

bool IsRefusedBackupFolder(const QString& folder, const QStringList& refusedFolders)
{
    for (const QString& refused : refusedFolders)
        if (!refused.isEmpty() && SameFolder(folder, refused))
            return true;
    return false;
}

int DeleteAllListBackups(const QString& folder, const QStringList& refusedFolders)
{
    if (folder.isEmpty() || IsRefusedBackupFolder(folder, refusedFolders))
        return 0;
    const QDir dir(folder);
    int n = 0;
    for (const QString& f : ListBackupFiles(folder)) {
        DeleteBackupFile(dir.filePath(f));
        ++n;
    }
    return n;
}

void PruneListBackups(const TPruneListBackups& request, const std::atomic<bool>& cancel)
{
    if (request.Folder.isEmpty())
        return;
    try {
        if (IsRefusedBackupFolder(request.Folder, request.RefusedFolders))
            return;
        // The settings reader holds the limits to the history window's
        // range; here a limit of nothing (not above 0, or rounding to no
        // byte at all) still means the default, never "keep nothing".
        const TListBackupLimits defaults;
        const double maxGb = LimitOr(request.Limits.MaxSizeGB, defaults.MaxSizeGB);
        const double maxMonths = LimitOr(request.Limits.MaxAgeMonths, defaults.MaxAgeMonths);
        const qint64 bytes = std::llround(std::min(maxGb, 1e6) * double(qint64(1) << 30));
        const qint64 limit = bytes >= 1 ? bytes : std::llround(defaults.MaxSizeGB * double(qint64(1) << 30));
        const QDateTime now = request.Now.isValid() ? request.Now : QDateTime::currentDateTime();
        const QDir dir(request.Folder);
        const auto check = [&cancel] {
            if (cancel.load())
                throw TPruneStop();
        };

        std::vector<TPruneFile> files;
        std::map<QString, int> counts; // backups per list, as found
        qint64 total = 0;
        for (const QString& name : ListBackupFiles(request.Folder)) {
            check();
            const QString path = dir.filePath(name);
            const QFileInfo fi(path);
            if (!fi.exists())
                throw TPruneStop(); // the folder changes under the trim
            const QDateTime written = fi.lastModified();
            const qint64 size = fi.size();
            if (size >= limit) {
                DeleteBackupFile(path);
                continue;
            }
            TPruneFile f;
            f.Size = size;
            f.AgeDays = double(written.msecsTo(now)) / 86400000.0;
            f.Root = BackupListName(name);
            f.F = path;
            ++counts[f.Root];
            total += size;
            files.push_back(std::move(f));
        }

        // Age: only the sole backup of a list outlives the limit.
        for (TPruneFile& f : files)
            if (f.AgeDays / kBackupMonthDays > maxMonths && counts[f.Root] != 1) {
                DeleteBackupFile(f.F);
                total -= f.Size;
                f.Gone = true;
            }
        std::erase_if(files, [](const TPruneFile& f) { return f.Gone; });
        if (total <= limit)
            return;

        const auto byAge = [](const TPruneFile* a, const TPruneFile* b) {
            return a->AgeDays > b->AgeDays;
        };
        // Thinning: of versions less than a day apart, older than a day and
        // close to the next, one is enough; a list's oldest and newest stay.
        std::map<QString, std::vector<TPruneFile*>> byRoot;
        for (TPruneFile& f : files)
            byRoot[f.Root].push_back(&f);
        std::map<QString, bool> several;
        for (auto& [root, list] : byRoot) {
            if (list.size() >= 2)
                several[root] = true;
            if (list.size() < 3)
                continue;
            std::stable_sort(list.begin(), list.end(), byAge);
            double ref = list.front()->AgeDays;
            for (size_t i = 1; i + 1 < list.size(); ++i) {
                TPruneFile& b = *list[i];
                const TPruneFile& next = *list[i + 1];
                if (b.AgeDays > 1 && ref - b.AgeDays < 1 && b.AgeDays - next.AgeDays < 0.5) {
                    DeleteBackupFile(b.F);
                    total -= b.Size;
                    b.Gone = true;
                    if (total < limit)
                        return;
                } else {
                    ref = b.AgeDays;
                }
            }
        }

        // Oldest first: lists with several backups give theirs before the
        // only backup of another list goes.
        std::vector<TPruneFile*> order;
        for (TPruneFile& f : files)
            if (!f.Gone)
                order.push_back(&f);
        std::stable_sort(order.begin(), order.end(), byAge);
        for (const bool pass : {true, false})
            for (TPruneFile* f : order) {
                if (several.contains(f->Root) != pass)
                    continue;
                check();
                DeleteBackupFile(f->F);
                total -= f->Size;
                if (total < limit)
                    return;
            }
    } catch (...) {
        // Cancelled or the folder changed: what was deleted stays deleted.
    }
}

} // namespace qlx
