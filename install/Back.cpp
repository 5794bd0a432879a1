#include "install/Back.h"

#include "base/LookupFolder.h"
#include "base/Exceptions.h"
#include "base/CheckedFile.h"
#include "base/FileDigest.h"
#include "base/GeneralProcs.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "install/SetupState.h"
#include "install/Uninstall.h"
#include "install/XdgFiles.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <set>

#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

namespace qlx {

namespace {

// A failure of one file, with the step it happened in.
struct TStepError {
    int step;
    QString message;
};

const QStringList kIndicatorLists
    = {QStringLiteral("GROUPIND"), QStringLiteral("LETIND"), QStringLiteral("OTHERIND"), QStringLiteral("ANAGINDS")};
const QString kLookupFolder = LookupFolderName();

// Extensions that are recorded in the installed-files list.
const QStringList kRecorded
    = {QStringLiteral("QLX"), QStringLiteral("LST"), QStringLiteral("CSV"), QStringLiteral("CLUEDATABASE"),
       QStringLiteral("TXT"), QStringLiteral("CTM"), QStringLiteral("GLB")};
// Files of these extensions are replaced without a question.
const QStringList kAlwaysReplaced = {
    QStringLiteral("LST"), QStringLiteral("EXE"), QStringLiteral("ZIP"), QStringLiteral("OTF"), QStringLiteral("INI"),
    QStringLiteral("BMP"), QStringLiteral("CNT"), QStringLiteral("CHM"), QStringLiteral("DLL"), QStringLiteral("PDF")};

QString Md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

int NameMaxOf(const QString& folder)
{
    struct statvfs st { };
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0 || st.f_namemax == 0)
        return 255;
    return static_cast<int>(std::min<unsigned long>(st.f_namemax, 255));
}

// A name beside file for a second name of it while the setup replaces it:
// the setup's own prefix and its process number, so that no user's file is
// ever taken for it.
QString SetupStageName(const QString& file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.qlxsetup-%1-").arg(::getpid()) + info.fileName();
}

} // namespace

QByteArray Unscramble(const QByteArray& bytes)
{
    QByteArray out = bytes;
    for (char& c : out)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
    return out;
}

QString ShortTargetName(const QString& target, int maxNameLength)
{
    if (maxNameLength >= 37)
        return target;
    const QFileInfo info(target);
    const QString name = info.fileName();
    QString shortName;
    for (const QChar c : name) {
        if (c == u'.')
            break;
        if (c == u' ')
            continue;
        shortName += c;
        if (shortName.size() == 8)
            break;
    }
    const QString ext = info.suffix();
    if (!ext.isEmpty())
        shortName += u'.' + ext;
    return info.path() + u'/' + shortName;
}

QString UserLanguageName()
{
    switch (QLocale::system().language()) {
    case QLocale::Danish: return QStringLiteral("Danish");
    case QLocale::German: return QStringLiteral("German");
    case QLocale::Spanish: return QStringLiteral("Spanish");
    case QLocale::French: return QStringLiteral("French");
    case QLocale::Hungarian: return QStringLiteral("Hungarian");
    case QLocale::Icelandic: return QStringLiteral("Icelandic");
    case QLocale::Italian: return QStringLiteral("Italian");
    case QLocale::Dutch: return QStringLiteral("Dutch");
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk: return QStringLiteral("Norwegian");
    case QLocale::Polish: return QStringLiteral("Polish");
    case QLocale::Portuguese: return QStringLiteral("Portuguese");
    case QLocale::Romanian: return QStringLiteral("Romanian");
    case QLocale::Russian: return QStringLiteral("Russian");
    case QLocale::Slovak: return QStringLiteral("Slovak");
    case QLocale::Swedish: return QStringLiteral("Swedish");
    default: return {};
    }
}

TBack::TBack(IBackUi* ui)
    : m_ui(ui)
{
}

QString TBack::TemplateFolder() const
{
    return DataFolder + TemplateDirName;
}

QString TBack::ListFolder() const
{
    return DataFolder + ListDirName;
}

QString TBack::MainProgram() const
{
    return InstallFolder + MainProgramName();
}

QString TBack::InstName() const
{
    return LanguageSettings().VersionedTitle;
}

bool TBack::MainProgramInstalled() const
{
    const QFileInfo info(MainProgram());
    return !InstallFolder.isEmpty() && info.isFile() && info.isExecutable();
}

void TBack::FormsDone(const QString& sourceFolder)
{
    try {
        BytesCopied = 0;
        SourceFolder = QDir::cleanPath(QDir::fromNativeSeparators(sourceFolder));
        FNameLength = NameMaxOf(QDir::currentPath());
        m_silentInstall = SetupSilent();
    } catch (const std::exception& e) {
        SetupBox(QStringLiteral("Error al instalar: ") + QString::fromUtf8(e.what()), QStringLiteral("Instalar"),
                 MB_OK | MB_ICONERROR);
    }
}

void TBack::LoadInstalledFiles()
{
    // Without the install folder there is no record to read yet.
    if (InstallFolder.isEmpty())
        return;
    // A recorded file counts as the setup's own only inside its folders,
    // links followed.
    m_manifest.SetOwnFolders({InstallFolder, DataFolder, PuzzleFolder});
    if (m_installedLoaded)
        return;
    m_installedLoaded = true;
    m_manifest.Load(InstallFolder);
    QFile f(InstallFolder + QStringLiteral("install_files.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString l = line.trimmed();
        if (l.contains(u'='))
            InstalledFiles << l;
    }
}

QString TBack::RecordedDigest(const QString& target) const
{
    for (const QString& line : InstalledFiles) {
        const qsizetype eq = line.lastIndexOf(u'=');
        if (line.left(eq) == target)
            return line.mid(eq + 1);
    }
    return {};
}

void TBack::Record(const QString& target, const QString& digest)
{
    for (qsizetype i = 0; i < InstalledFiles.size(); ++i) {
        if (InstalledFiles[i].left(InstalledFiles[i].lastIndexOf(u'=')) == target) {
            InstalledFiles[i] = target + u'=' + digest;
            return;
        }
    }
    InstalledFiles << target + u'=' + digest;
}

bool TBack::MakeFolders()
{
    // Folders, with their parents.
    const QString templates = TemplateFolder();
    const QString lists = ListFolder();
    const QStringList folders = {
        PuzzleFolder,
        templates,
        lists,
        templates + QStringLiteral("/Java"),
        templates + QStringLiteral("/HTML"),
        templates + QStringLiteral("/Grids"),
        DataFolder + kLookupFolder,
        PuzzleFolder + QStringLiteral("/Web"),
        lists + QStringLiteral("/Themes"),
        DataFolder + QStringLiteral("Clue Databases"),
    };
    for (const QString& folder : folders) {
        // One that a link of the user's would put elsewhere is left out,
        // and told with the files that would go there.
        const qsizetype leftOut = m_leftOut.size();
        if (!MakePath(folder) && m_leftOut.size() == leftOut) {
            SetupBox(QStringLiteral("No se pudo crear la carpeta %1").arg(folder), QStringLiteral("Instalar"),
                     MB_OK | MB_ICONERROR);
            return false;
        }
    }

    return true;
}

bool TBack::MakePath(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (clean.isEmpty())
        return false;
    // Each missing folder from the top down, so that each one made is known.
    QStringList missing;
    for (QString f = clean; !f.isEmpty() && !QFileInfo::exists(f);) {
        missing.prepend(f);
        const QString parent = QFileInfo(f).path();
        if (parent == f)
            break;
        f = parent;
    }
    for (const QString& f : missing) {
        // A folder below the setup's folders whose parent is a link that
        // leads elsewhere is not made there.
        if (!StaysInside(f))
            break;
        if (!QDir().mkdir(f))
            break;
        m_madeFolders << f;
    }
    return QFileInfo(clean).isDir();
}

void TBack::NoteMadeFile(const QString& file, const QString& digest)
{
    m_madeFiles.emplace_back(QDir::cleanPath(file), digest);
}

void TBack::RemoveWhatThisRunMade()
{
    // The replaced files first: a made "_old" name goes only once its
    // content is back under the first name.
    for (auto it = m_replacedFiles.rbegin(); it != m_replacedFiles.rend(); ++it) {
        if (QFileInfo::exists(it->second) || QFileInfo(it->second).isSymLink())
            MoveFileOver(it->second, it->first);
    }
    m_replacedFiles.clear();
    for (auto it = m_madeFiles.rbegin(); it != m_madeFiles.rend(); ++it) {
        const QFileInfo info(it->first);
        if (info.isFile() && !info.isSymLink() && FileMD5(it->first) == it->second)
            QFile::remove(it->first);
    }
    m_madeFiles.clear();
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) {
        if (!QFileInfo(*it).isSymLink())
            QDir().rmdir(*it);
    }
    m_madeFolders.clear();
    // The records in memory follow the files back.
    m_installedLoaded = false;
    InstalledFiles.clear();
    LoadInstalledFiles();
}

void TBack::KeepWhatThisRunMade()
{
    for (const auto& [target, old] : m_replacedFiles)
        QFile::remove(old);
    m_replacedFiles.clear();
    m_madeFiles.clear();
    m_madeFolders.clear();
}

bool TBack::IsEarlierInstall(const QString& folder)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(TInstallManifest::FileName())).isFile()
        || QFileInfo(dir.filePath(QStringLiteral("install_files.txt"))).isFile())
        return true;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        try {
            TRegistry reg(root, KEY_READ);
            if (!reg.OpenKeyReadOnly(LanguageSettings().ProductRegKey))
                continue;
            const QString installRoot = QDir::fromNativeSeparators(reg.ReadString(QStringLiteral("InstallRoot")));
            if (!installRoot.isEmpty() && QFileInfo(installRoot).canonicalFilePath() == canonical)
                return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

bool TBack::HoldsOnlyPayload(const QString& folder, const QString& sourceFolder)
{
    if (sourceFolder.isEmpty() || !QFileInfo(sourceFolder).isDir())
        return false;
    // What the setup writes: each file of its folder as it is, or unscrambled.
    std::set<std::pair<qint64, QString>> payload;
    std::set<qint64> sizes;
    QDirIterator src(sourceFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (src.hasNext()) {
        const QString path = src.next();
        if (QFileInfo(path).isSymLink())
            continue;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = in.readAll();
        if (QFileInfo(path).suffix().endsWith(u'_'))
            bytes = Unscramble(bytes);
        payload.insert({bytes.size(), Md5Of(bytes)});
        sizes.insert(bytes.size());
    }
    const QString hive = QDir::cleanPath(HivePath(HKEY_LOCAL_MACHINE));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        const QFileInfo info(path);
        if (path == hive || path == hive + QStringLiteral(".lock"))
            continue;
        // What a killed run leaves under the names of the setup's own.
        if (IsOwnTempName(info.fileName()) || info.fileName().startsWith(QStringLiteral(".qlxsetup-")))
            continue;
        if (info.isSymLink() || !sizes.contains(info.size()))
            return false;
        if (!payload.contains({info.size(), FileMD5(path)}))
            return false;
    }
    return true;
}

bool TBack::HoldsOtherFiles(const QString& folder)
{
    const QString hive = QDir::cleanPath(HivePath(HKEY_LOCAL_MACHINE));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = QDir::cleanPath(dir.filePath(name));
        if (path != hive && path != hive + QStringLiteral(".lock"))
            return true;
    }
    return false;
}

bool TBack::Replaceable(const QString& target) const
{
    const QFileInfo info(target);
    return (!info.exists() && !info.isSymLink()) || m_manifest.Unchanged(target);
}

bool TBack::MayReplace(const QString& target, const QString& shownName, bool askAlways)
{
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (YesToAll)
        return true;
    if (NoToAll)
        return false;
    const bool unchanged = m_manifest.Unchanged(target);
    if (m_silentInstall || !m_ui)
        return unchanged;
    if (unchanged && !askAlways)
        return true;
    const int answer
        = m_ui->AskReplace(QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(shownName));
    if (answer == kReplaceYesToAll)
        YesToAll = true;
    if (answer == kReplaceNoToAll)
        NoToAll = true;
    return answer == kReplaceYes || answer == kReplaceYesToAll;
}

bool TBack::StaysInside(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    bool below = false;
    for (const QString& own : {InstallFolder, DataFolder, PuzzleFolder}) {
        const QString o = QDir::cleanPath(own);
        below = below || (!own.isEmpty() && clean.startsWith(o == QStringLiteral("/") ? o : o + u'/'));
    }
    // Above or beside the setup's folders (their parents, made as they
    // are named) nothing is followed.
    if (!below)
        return true;
    m_manifest.SetOwnFolders({InstallFolder, DataFolder, PuzzleFolder});
    if (m_manifest.Inside(clean))
        return true;
    if (!m_leftOut.contains(clean))
        m_leftOut << clean;
    return false;
}

void TBack::TellLeftOut()
{
    if (m_leftOut.isEmpty())
        return;
    QStringList shown;
    for (const QString& f : m_leftOut.mid(0, 20))
        shown << QDir::toNativeSeparators(f);
    if (m_leftOut.size() > shown.size())
        shown << QStringLiteral("... y %1 más").arg(m_leftOut.size() - shown.size());
    SetupBox(QStringLiteral("No se instalaron estos archivos y carpetas, porque su carpeta es un enlace que lleva "
                            "fuera de las carpetas del programa:\n")
                 + shown.join(u'\n'),
             QStringLiteral("Instalar"), MB_OK | MB_ICONWARNING);
    m_leftOut.clear();
}

void TBack::WriteOver(const QString& target, const std::function<void()>& write, const QString& keepOldAs)
{
    if (!StaysInside(target))
        throw SimpleMessageException(
            QStringLiteral("%1: su carpeta es un enlace que lleva fuera de las carpetas del programa").arg(target));
    const QFileInfo info(target);
    const bool existed = info.exists() || info.isSymLink();
    // A link in the setup's folders may name a file anywhere: the new file
    // takes the link's place, and the link keeps its second name until the
    // run is kept or undone.
    const bool link = info.isSymLink();
    QString old;
    if (existed) {
        old = SetupStageName(target);
        QFile::remove(old);
        QString why;
        if (!AddSecondName(target, old, &why))
            throw SimpleMessageException(QStringLiteral("No se pudo conservar %1: %2").arg(target, why));
        if (link && !QFile::remove(target)) {
            QFile::remove(old);
            throw SimpleMessageException(QStringLiteral("No se pudo sustituir el enlace %1").arg(target));
        }
    }
    try {
        write();
    } catch (...) {
        if (link)
            MoveFileOver(old, target);
        else if (existed)
            QFile::remove(old);
        throw;
    }
    if (!keepOldAs.isEmpty()) {
        QString why;
        if (!AddSecondName(old, keepOldAs, &why)) {
            // The user's list goes back where it was.
            MoveFileOver(old, target);
            throw SimpleMessageException(QStringLiteral("No se pudo renombrar %1: %2").arg(target, why));
        }
        NoteMadeFile(keepOldAs, FileMD5(keepOldAs));
    }
    if (!existed)
        return;
    if (m_inCopy)
        m_replacedFiles.emplace_back(QDir::cleanPath(target), old);
    else
        QFile::remove(old);
}

void TBack::SaveManifest()
{
    const QString file = InstallFolder + TInstallManifest::FileName();
    QString why;
    if (!WriteFileChecked(file, m_manifest.Text(), &why))
        throw SimpleMessageException(QStringLiteral("No se pudo escribir %1: %2").arg(file, why));
}

// A run that ends before the product key names the installation leaves no
// record an uninstaller could use: what it made goes again, so that a failed
// first install leaves nothing behind, and a failed repair only what was
// there before.
void TBack::EndWithoutRecord()
{
    RemoveWhatThisRunMade();
}

void TBack::CopyFiles()
{
    // Until the copy is kept or undone, every replaced file keeps its old
    // content under a second name.
    m_inCopy = true;
    struct TCopyEnd {
        bool& inCopy;
        ~TCopyEnd() { inCopy = false; }
    } copyEnd{m_inCopy};
    try {
        if (!MakeFolders()) {
            EndWithoutRecord();
            return;
        }
        m_copyFailed = false;
        CopyAllFiles();
    } catch (...) {
        EndWithoutRecord();
        throw;
    }
    // A file that could not be installed (told already) fails the whole
    // copy: every file goes back as it was, and nothing is registered.
    if (m_copyFailed) {
        EndWithoutRecord();
        return;
    }

    // The record is written only where its uninstaller is in place too.
    const QString uninstaller = InstallFolder + UninstallProgramName();
    const bool uninstallerMissing = QFileInfo(SourceFolder + u'/' + UninstallProgramName()).isFile()
        && !(QFileInfo(uninstaller).isFile() && QFileInfo(uninstaller).isExecutable());
    if (!MainProgramInstalled() || uninstallerMissing) {
        SetupBox(QStringLiteral("No se pudo instalar %1. No se registra el programa ni se crean accesos "
                                "directos.")
                     .arg(MainProgramInstalled() ? uninstaller : MainProgram()),
                 QStringLiteral("Instalar"), MB_OK | MB_ICONERROR);
        EndWithoutRecord();
        return;
    }

    bool keyBefore = true;
    try {
        keyBefore = TRegistry(MainRegKey, KEY_READ).KeyExists(LanguageSettings().ProductRegKey);
        WriteProductKey();
    } catch (const std::exception& e) {
        SetupBox(QStringLiteral("Error al instalar: ") + ExceptionText(e), QStringLiteral("Instalar"),
                 MB_OK | MB_ICONERROR);
        // A key this run began names files that are about to go: it goes
        // first, and while it stays the files stay for its uninstaller.
        bool keyGone = true;
        if (!keyBefore) {
            try {
                TRegistry reg(MainRegKey);
                DeleteRegKeyTree(reg, LanguageSettings().ProductRegKey);
                keyGone = !reg.KeyExists(LanguageSettings().ProductRegKey);
            } catch (const std::exception&) {
                keyGone = false;
            }
        }
        if (keyGone)
            EndWithoutRecord();
        else
            KeepWhatThisRunMade();
        return;
    }
    KeepWhatThisRunMade();
    WriteUninstallEntry();
    RegisterTypes();
    ResetUseCount();
}

void TBack::CopyTree(const QString& from, const QString& to)
{
    MakePath(to);
    QDir src(from);
    for (const QFileInfo& info :
         src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString target = to + u'/' + info.fileName();
        if (info.isDir()) {
            CopyTree(info.filePath(), target);
            continue;
        }
        if (!StaysInside(target))
            continue;
        // A file that cannot be copied keeps its old copy and is told
        // about, so that the setup ends as failed.
        const bool existed = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
        if (existed && !QFileInfo(target).isSymLink() && FilesEqual(info.filePath(), target)) {
            // What an earlier run cut short wrote is the setup's as well,
            // as it now lies (the record may still name the older bytes).
            m_manifest.Record(target, info.size(), FileMD5(target));
            continue;
        }
        if (existed && !MayReplace(target, info.fileName(), false))
            continue;
        const QString digest = FileMD5(info.filePath());
        try {
            WriteOver(target, [&] {
                QString why;
                if (!CopyFileForce(info.filePath(), target, &why))
                    throw SimpleMessageException(QStringLiteral("No se pudo copiar %1: %2").arg(target, why));
            });
        } catch (const std::exception& e) {
            m_copyFailed = true;
            SetupBox(ExceptionText(e), QStringLiteral("Instalar"), MB_OK | MB_ICONERROR);
            continue;
        }
        if (!existed)
            NoteMadeFile(target, digest);
        m_manifest.Record(target, info.size(), digest);
    }
}

void TBack::CopyAllFiles()
{
    LoadInstalledFiles();
    const QString app = SourceFolder + QStringLiteral("/QuorlexApp");
    if (QFileInfo(app).isDir() && !QFileInfo(app).isSymLink())
        CopyTree(app, InstallFolder + QStringLiteral("QuorlexApp"));

    const QFileInfoList files = QDir(SourceFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    if (files.isEmpty()) {
        SetupBox(QStringLiteral("Error copying files from ") + SourceFolder, QStringLiteral("Instalar"),
                 MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    for (const QFileInfo& f : files)
        InstallFile(f.filePath());
    TellLeftOut();
}

void TBack::InstallFile(const QString& source)
{
    int step = 0;
    QString target;
    // The user's list that a new one replaces is kept under this name
    // (empty: not kept).
    QString keepOldAs;
    try {
        LoadInstalledFiles();
        step = 1;
        const QFileInfo info(source);
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 0) {
            // Programs without extension go to the install folder; the
            // setup itself and anything else without extension stay.
            if (name == SetupProgramName() || !info.isExecutable())
                return;
        }
        const QString upperName = name.toUpper();
        if (upperName == QStringLiteral("INSTALL.EXE") || upperName == QStringLiteral("INST.EX_")
            || upperName == QStringLiteral("FILES.TXT") || upperName == QStringLiteral("NONENG.ZIP"))
            return;
        QString ext = dot > 0 ? name.mid(dot + 1).toUpper() : QString();
        const bool scrambled = ext.endsWith(u'_');
        if (scrambled)
            ext.chop(1);
        const QString base = dot > 0 ? name.left(dot) : name;
        const QString lowerExt = ext.toLower();

        if (ext == QStringLiteral("CTM"))
            target = TemplateFolder() + u'/' + base + QStringLiteral(".ctm");
        else if (ext == QStringLiteral("QLX"))
            target = PuzzleFolder + u'/' + base + QStringLiteral(".qlx");
        else if (ext == QStringLiteral("LST"))
            target = ListFolder() + u'/' + base + QStringLiteral(".lst");
        else if ((ext == QStringLiteral("HTML") || ext == QStringLiteral("SET")) && base.startsWith(u'J'))
            target = TemplateFolder() + QStringLiteral("/Java/") + base.mid(1) + u'.' + lowerExt;
        else if (ext == QStringLiteral("HTML") || ext == QStringLiteral("SET"))
            target = TemplateFolder() + QStringLiteral("/HTML/") + base + u'.' + lowerExt;
        else if (ext == QStringLiteral("GLB"))
            target = TemplateFolder() + QStringLiteral("/Grids/") + base + QStringLiteral(".glb");
        else if (ext == QStringLiteral("CSV"))
            target = DataFolder + QStringLiteral("Clue Databases/") + base + QStringLiteral(".csv");
        else if (ext == QStringLiteral("CLUEDATABASE"))
            target = DataFolder + QStringLiteral("Clue Databases/") + base + QStringLiteral(".cluedatabase");
        else if (ext == QStringLiteral("BIN"))
            target = DataFolder + base + QStringLiteral(".bin");
        else if (ext == QStringLiteral("TXT") && kIndicatorLists.contains(base.toUpper()))
            target = DataFolder + kLookupFolder + u'/' + base + QStringLiteral(".txt");
        else if (ext == QStringLiteral("TXT") && base.toUpper() != QStringLiteral("UKACD")
                 && base.toUpper() != QStringLiteral("README") && base.toUpper() != QStringLiteral("HISTORY"))
            target = ListFolder() + QStringLiteral("/Themes/") + base + QStringLiteral(".txt");
        else
            target = InstallFolder + (scrambled ? name.left(name.size() - 1) : name);

        // A folder of the setup's that the user made a link to a folder
        // elsewhere: nothing is written there.
        if (!StaysInside(target) || !StaysInside(ShortTargetName(target, FNameLength)))
            return;

        // The bytes to install and their digest: of the file as installed,
        // also for a scrambled one.
        QByteArray content;
        QString digest;
        if (scrambled) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly))
                throw SimpleMessageException(SpanishReason(in.errorString()));
            content = Unscramble(in.readAll());
            digest = Md5Of(content);
        } else {
            digest = FileMD5(source);
            if (digest.isEmpty())
                throw SimpleMessageException(QStringLiteral("No se puede leer el archivo"));
        }
        auto sameAsTarget = [&] {
            return GetFileSize(target) == (scrambled ? content.size() : info.size()) && FileMD5(target) == digest;
        };
        // A target that holds these bytes already is left as it is: there
        // is nothing to write (on a full disk, nothing to fail).
        if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink() && sameAsTarget()) {
            // A file an earlier run cut short wrote is recorded as the
            // setup's, with these bytes (the record may still name the ones
            // it replaced), so that the uninstaller knows it.
            m_manifest.Record(target, GetFileSize(target), digest);
            return;
        }

        if (ext == QStringLiteral("LST")) {
            step = 2;
            const bool isDefault = base == QStringLiteral("Default");
            step = 4;
            if (isDefault && RecordedDigest(target) == digest)
                return;
            if (QFileInfo::exists(target) && !sameAsTarget()) {
                step = 5;
                // A silent run replaces a list only while it is as an
                // install wrote it; the user's own or changed list stays.
                int answer = kReplaceListYes;
                if (m_silentInstall || !m_ui) {
                    if (!Replaceable(target))
                        return;
                } else {
                    answer = m_ui->AskReplaceList(
                        QStringLiteral("Lista de palabras \"%1\" ya existe. ¿Desea remplazarla?").arg(base));
                }
                step = 6;
                if (answer == kReplaceListNo)
                    return;
                if (answer == kReplaceListRename) {
                    step = 7;
                    keepOldAs = ListFolder() + u'/' + base + QStringLiteral("_old.lst");
                    // An "_old" list of an earlier run is the user's too:
                    // the list then stays as it is.
                    if (QFileInfo::exists(keepOldAs) || QFileInfo(keepOldAs).isSymLink())
                        return;
                }
            }
            if (isDefault)
                NewDefaultList = true;
        } else if (!kAlwaysReplaced.contains(ext) && base != QStringLiteral("ReadMe")
                   && base != QStringLiteral("History")) {
            step = 8;
            step = 9;
            if (QFileInfo::exists(target)) {
                step = 10;
                if (NoToAll || ext == QStringLiteral("SET"))
                    return;
                if (sameAsTarget())
                    return;
                step = 11;
                if (!MayReplace(target, base + u'.' + lowerExt, true))
                    return;
                step = 12;
            }
        } else if (QFileInfo::exists(target) && !sameAsTarget()
                   && !MayReplace(target, base + (lowerExt.isEmpty() ? QString() : u'.' + lowerExt), false)) {
            return;
        }

        step = 13;
        if (m_ui)
            m_ui->ShowFile(QFileInfo(target).fileName().toUpper());
        step = 14;
        const QString written = ShortTargetName(target, FNameLength);
        const bool existed = QFileInfo::exists(written) || QFileInfo(written).isSymLink();
        // The old file keeps a second name until the run is kept or undone;
        // a user's list kept at its "_old" name gets that name only once
        // the new list is in.
        WriteOver(
            written,
            [&] {
                if (scrambled) {
                    step = 16;
                    step = 17;
                    QFile::setPermissions(written, QFile::permissions(written) | QFileDevice::WriteOwner);
                    TCheckedSaveFile out(written);
                    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
                        throw SimpleMessageException(SpanishReason(out.errorString()));
                    QFile stamp(written);
                    if (stamp.open(QIODevice::ReadWrite))
                        stamp.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
                    step = 18;
                } else {
                    QString why;
                    if (!CopyFileForce(source, written, &why))
                        throw SimpleMessageException(QStringLiteral("No se pudo copiar el archivo: ") + why);
                    step = 15;
                }
            },
            keepOldAs);
        step = 18;
        if (!existed)
            NoteMadeFile(written, digest);
        m_manifest.Record(written, scrambled ? content.size() : info.size(), digest);
        // Recorded once the file is in: a failed copy leaves the digest of
        // the file still installed.
        if (kRecorded.contains(ext))
            Record(target, digest);
        if (dot <= 0)
            QFile::setPermissions(written,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
        BytesCopied += info.size();
        step = 19;
        if (m_ui)
            m_ui->ShowProgress(static_cast<int>(std::min<int64_t>(200, BytesCopied * 200 / kTotalBytes)));
    } catch (const std::exception& e) {
        m_copyFailed = true;
        SetupBox(QStringLiteral("An error occurred copying ") + source + QStringLiteral(".\n\nError code:")
                     + QString::number(step) + QStringLiteral(", directory:") + target + QStringLiteral("\n\n")
                     + QString::fromUtf8(e.what()),
                 QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    }
}

void TBack::SaveInstalledFiles()
{
    if (InstallFolder.isEmpty())
        return;
    // The record of every written file: without it an uninstaller could
    // tell none of them from the user's, so a run that cannot write it
    // fails.
    WriteOver(InstallFolder + TInstallManifest::FileName(), [this] { SaveManifest(); });
    if (InstalledFiles.isEmpty())
        return;
    WriteOver(InstallFolder + QStringLiteral("install_files.txt"), [this] {
        TCheckedSaveFile out(InstallFolder + QStringLiteral("install_files.txt"));
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write((InstalledFiles.join(u'\n') + u'\n').toUtf8());
        out.commit();
    });
}

void TBack::WriteProductKey()
{
    const TLanguageSettings& lang = LanguageSettings();
    TRegistry reg(MainRegKey);
    if (!reg.OpenKey(lang.ProductRegKey, true))
        throw SimpleMessageException(QStringLiteral("No se pudo crear la clave ") + lang.ProductRegKey);
    const bool english = lang.LanguageCode == QStringLiteral("EN");
    reg.WriteString(QStringLiteral("List Dir"), ListFolder());
    reg.WriteString(QStringLiteral("Template Dir"), TemplateFolder());
    reg.WriteString(QStringLiteral("Settings File"), DataFolder + QStringLiteral("settings.bin"));
    // The anagrams use a list this setup installed: the language's own.
    QStringList lists;
    for (const QFileInfo& f : QDir(ListFolder()).entryInfoList({QStringLiteral("*.lst")}, QDir::Files))
        lists << f.completeBaseName();
    reg.WriteString(QStringLiteral("Anagram List"), DefaultWordListName(lang.DefaultName, lang.LanguageCode, lists));
    reg.WriteString(QStringLiteral("No Clue text"), QStringLiteral("Ninguna pista"));
    reg.WriteString(QStringLiteral("Def Template"), lang.DefaultName);
    reg.WriteInteger(QStringLiteral("Lookup Count"), english ? 4 : 0);
    if (english) {
        const std::pair<const char*, const char*> lookups[] = {{"Letter Indicators", "LETIND.TXT"},
                                                               {"Anagram Indicators", "ANAGINDS.TXT"},
                                                               {"Group Indicators", "GROUPIND.TXT"},
                                                               {"Other Indicators", "OTHERIND.TXT"}};
        for (int i = 0; i < 4; ++i) {
            reg.WriteString(QStringLiteral("Lookup Capt%1").arg(i), QString::fromLatin1(lookups[i].first));
            reg.WriteString(QStringLiteral("Lookup%1").arg(i), QString::fromLatin1(lookups[i].second));
        }
    }
    reg.WriteString(QStringLiteral("Puzzle Dir"), PuzzleFolder);
    reg.WriteString(QStringLiteral("Web Folder"), PuzzleFolder + QStringLiteral("/Web/"));
    reg.WriteString(QStringLiteral("Java Folder"), PuzzleFolder + QStringLiteral("/Web/"));
    reg.WriteString(QStringLiteral("Database Dir"), DataFolder + QStringLiteral("Clue Databases/"));
    reg.WriteString(QStringLiteral("InstallRoot"), InstallFolder);
    SaveInstalledFiles();
    if (AllUsers)
        reg.WriteString(QStringLiteral("IsUpgrade"), QStringLiteral("0"));
}

void TBack::WriteUninstallEntry()
{
    try {
        const QString key = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + InstName();
        TRegistry reg(MainRegKey);
        reg.DeleteKey(key);
        if (!reg.OpenKey(key, true))
            return;
        // Quoted as QProcess::splitCommand reads it back.
        QString path = InstallFolder + UninstallProgramName();
        path.replace(u'"', QStringLiteral("\"\"\""));
        QString command = u'"' + path + u'"';
        if (m_silentInstall)
            command += QStringLiteral(" -s1");
        reg.WriteString(QStringLiteral("DisplayName"), InstName());
        reg.WriteString(QStringLiteral("UninstallString"), command);
        reg.WriteString(QStringLiteral("InstallLocation"), InstallFolder);
        reg.WriteInteger(QStringLiteral("VersionMajor"), 11);
        reg.WriteInteger(QStringLiteral("VersionMinor"), 3);
        reg.WriteString(QStringLiteral("Publisher"), QStringLiteral("Vantrel Software"));
        reg.WriteString(QStringLiteral("URLInfoAbout"), QStringLiteral("https://www.quorlex.com/"));
        reg.WriteString(QStringLiteral("DisplayIcon"), MainProgram());
    } catch (const std::exception&) {
        // An account without the rights writes no entry.
    }
}

void TBack::RegisterTypes()
{
    try {
        RegisterFileTypes(XdgTargetFor(AllUsers), LanguageSettings().LanguageCode, MainProgram());
    } catch (const std::exception&) {
        // An account without the rights registers none or part of the types.
    }
}

void TBack::ResetUseCount()
{
    if (!NewDefaultList)
        return;
    try {
        TRegistry reg(MainRegKey);
        if (reg.OpenKey(LanguageSettings().ProductRegKey, false))
            reg.WriteInteger(QStringLiteral("Use Count"), 0);
    } catch (const std::exception&) {
    }
}

void TBack::ChangeLists(int variety)
{
    // A failed copy left every file as it was, and so does this page.
    if (!MainProgramInstalled() || SetupFailed())
        return;
    LoadInstalledFiles();
    TRegistry reg(MainRegKey);
    if (reg.OpenKey(LanguageSettings().ProductRegKey, true))
        reg.WriteInteger(QStringLiteral("British English"), variety);
    // Only the files as the install wrote them change; the user's stay.
    const QString lists = ListFolder() + u'/';
    const QString american = lists + QStringLiteral("Basic American.lst");
    if (variety != 0) {
        if (m_manifest.Unchanged(american) && QFile::remove(american))
            m_manifest.Forget(american);
        SaveManifest();
        return;
    }
    const QString templates = TemplateFolder() + u'/';
    const QString americanTemplate = templates + QStringLiteral("American.ctm");
    const QString defaultTemplate = templates + QStringLiteral("Default.ctm");
    if (QFileInfo::exists(americanTemplate) && Replaceable(defaultTemplate)
        && CopyFileForce(americanTemplate, defaultTemplate))
        m_manifest.RecordAsIs(defaultTemplate);
    const QString basic = lists + QStringLiteral("Basic English.lst");
    if (m_manifest.Unchanged(american) && Replaceable(basic) && MoveFileOver(american, basic)) {
        m_manifest.Forget(american);
        m_manifest.RecordAsIs(basic);
    }
    SaveManifest();
}

bool TBack::InstallLang(const QString& language, bool asDefault)
{
    const QString archive = SourceFolder + QStringLiteral("/noneng.zip");
    if (language.isEmpty() || !QFileInfo(archive).isFile())
        return false;
    LoadInstalledFiles();
    const QString lists = ListFolder() + u'/';
    // The default list is replaced only where its content stays: as it was
    // installed, or under the name "English.lst" that it gets first.
    const QString def = lists + QStringLiteral("Default.lst");
    const QString english = lists + QStringLiteral("English.lst");
    if (asDefault && QFileInfo::exists(english) && !Replaceable(def))
        asDefault = false;
    const QString own = lists + language + QStringLiteral(".lst");
    if (!asDefault && !Replaceable(own))
        return false;
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!zip)
        throw SimpleMessageException(QStringLiteral("No se puede abrir %1").arg(archive));
    // The list goes to a temporary name first: a failed extraction leaves
    // every list as it was.
    QTemporaryFile temp(lists + QStringLiteral(".qlxsetup-%1-langXXXXXX.tmp").arg(::getpid()));
    bool ok = false;
    const QByteArray entry = (language + QStringLiteral(".lst")).toUtf8();
    const zip_int64_t index = zip_name_locate(zip, entry.constData(), ZIP_FL_NOCASE | ZIP_FL_NODIR);
    if (index >= 0 && temp.open()) {
        if (zip_file_t* zf = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0)) {
            char buffer[65536];
            zip_int64_t n = 0;
            qint64 total = 0;
            ok = true;
            while ((n = zip_fread(zf, buffer, sizeof buffer)) > 0) {
                total += n;
                if (total > kMaxWordListBytes) {
                    zip_fclose(zf);
                    zip_close(zip);
                    throw SimpleMessageException(WordListTooLargeText(QString::fromUtf8(entry)));
                }
                if (temp.write(buffer, n) != n) {
                    ok = false;
                    break;
                }
            }
            if (n < 0)
                ok = false;
            zip_fclose(zf);
        }
        ok = ok && temp.flush();
    }
    zip_close(zip);
    if (!ok)
        throw SimpleMessageException(
            QStringLiteral("No se pudo extraer %1 de %2").arg(QString::fromUtf8(entry), archive));
    temp.close();

    QString final = own;
    // The English list that the new default replaces is kept as
    // "English.lst" (when there is none yet): as a second name made before
    // the replacement and taken back when the replacement fails.
    QString englishMade;
    if (asDefault) {
        if (!QFileInfo::exists(english) && QFileInfo::exists(def)) {
            QString why;
            if (!AddSecondName(def, english, &why))
                throw SimpleMessageException(QStringLiteral("No se pudo escribir %1: %2").arg(english, why));
            englishMade = english;
            if (m_manifest.Unchanged(def))
                m_manifest.RecordAsIs(english);
        }
        final = def;
    }
    QString why;
    if (!MoveFileOver(temp.fileName(), final, &why)) {
        if (!englishMade.isEmpty()) {
            QFile::remove(englishMade);
            m_manifest.Forget(englishMade);
        }
        throw SimpleMessageException(QStringLiteral("No se pudo escribir %1: %2").arg(final, why));
    }
    temp.setAutoRemove(false);
    QFile::setPermissions(
        final, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    m_manifest.RecordAsIs(final);
    SaveManifest();
    return asDefault;
}

void TBack::WriteDefListLang(const QString& language)
{
    if (!MainProgramInstalled() || SetupFailed())
        return;
    TRegistry reg(MainRegKey);
    if (reg.OpenKey(LanguageSettings().ProductRegKey, true))
        reg.WriteString(QStringLiteral("DefListLang"), language);
}

namespace {

// Removes the shortcut of name in folder; false when it is there and stays.
bool RemoveShortcutIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return true;
    const QString file = QDir(folder).filePath(name + QStringLiteral(".desktop"));
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink())
        return true;
    return QFile::remove(file);
}

} // namespace

void TBack::initDoIcons()
{
    // A setup that failed leaves the shortcuts of the program still
    // installed as they are: removed here, they might not be written again.
    if (SetupFailed())
        return;
    QuickLDir.clear(); // no quick-launch bar on these desktops
    const QString name = InstName();
    const QString root = LanguageSettings().ProgNameRoot;
    auto programsOf = [&](int index) {
        const QString programs = GetSpecialFolder(index);
        RemoveShortcutIn(programs, name);
        // The product folder of an older setup and our own.
        for (const QString& product : {root, name}) {
            RemoveShortcutIn(programs + product, name);
            if (!programs.isEmpty())
                QDir(programs).rmdir(product);
        }
    };
    programsOf(3);
    RemoveShortcutIn(GetSpecialFolder(0), name);
    RemoveShortcutIn(GetSpecialFolder(9), name);
    if (CanWriteMachineKey()) {
        programsOf(17);
        RemoveShortcutIn(GetSpecialFolder(15), name);
        RemoveShortcutIn(GetSpecialFolder(18), name);
    }
}

void TBack::DoMakeIcons(const QList<int>& tags)
{
    MakeIcons(InstName(), tags);
}

void TBack::MakeIcons(const QString& name, const QList<int>& tags)
{
    if (!MainProgramInstalled())
        return;
    const QString program = MainProgram();
    try {
        InstallProgramIcon(XdgTargetFor(AllUsers));
    } catch (const std::exception&) {
        // The shortcuts still start the program, without their picture.
    }
    for (const int tag : tags) {
        QString folder;
        switch (tag) {
        case 1: folder = GetSpecialFolder(AllUsers ? 15 : 0); break;
        case 5: folder = GetSpecialFolder(AllUsers ? 17 : 3); break;
        case 8: folder = GetSpecialFolder(AllUsers ? 18 : 9); break;
        case -1: folder = GetSpecialFolder(AllUsers ? 17 : 3) + name; break;
        default: continue;
        }
        if (folder.isEmpty())
            continue;
        // The menu folders are made when missing; a missing desktop is not.
        if (tag != 1)
            QDir().mkpath(folder);
        WriteShortcut(folder, name, program);
    }
}

} // namespace qlx
