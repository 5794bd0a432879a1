#pragma once
// The worker of an install: copies the files of the setup's own folder to
// where the program expects them, records the data files with their digests
// in "install_files.txt", writes the product key, the uninstall entry and
// the file types, adapts the word lists to the language, and makes the
// shortcuts. The wizard (install/ui) sets the folders and drives it; the
// questions and the progress reach the wizard through IBackUi.

#include "install/Manifest.h"
#include "platform/Registry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qlx {

// Answers of the two replace questions.
constexpr int kReplaceListYes = 6;
constexpr int kReplaceListNo = 7;
constexpr int kReplaceListRename = 1;
constexpr int kReplaceYes = 1;
constexpr int kReplaceNo = 5;
constexpr int kReplaceYesToAll = 6;
constexpr int kReplaceNoToAll = 7;

class IBackUi {
public:
    virtual ~IBackUi() = default;
    // "Sustituir Lista": kReplaceListYes, kReplaceListNo or kReplaceListRename.
    virtual int AskReplaceList(const QString& text) = 0;
    // "Instalar": kReplaceYes, kReplaceNo, kReplaceYesToAll or kReplaceNoToAll.
    virtual int AskReplace(const QString& text) = 0;
    // The file being copied, and the progress from 0 to 200.
    virtual void ShowFile(const QString& name) = 0;
    virtual void ShowProgress(int position) = 0;
};

// The one-byte scramble of files stored with a final "_" in their extension.
constexpr uint8_t kScrambleByte = 0x5A;
QByteArray Unscramble(const QByteArray& bytes);

// The target name on a volume whose names are at most maxNameLength long:
// as it is from 37 on, else at most 8 characters of the name (blanks and
// dots skipped, stopping at the first dot) and the extension.
QString ShortTargetName(const QString& target, int maxNameLength);

// The user's language by the primary language of the interface language
// (English names, as the word-list archive names its lists), or empty.
QString UserLanguageName();

class TBack {
public:
    explicit TBack(IBackUi* ui = nullptr);

    // Set by the wizard. Folders end with "/" except the puzzle folder.
    QString InstallFolder;
    QString DataFolder;
    QString PuzzleFolder;
    QString TemplateDirName = QStringLiteral("Templates");
    QString ListDirName = QStringLiteral("Word Lists");
    HKEY MainRegKey = HKEY_CURRENT_USER;
    bool AllUsers = false;

    // State of the run.
    QString SourceFolder;
    bool NoToAll = false;
    bool YesToAll = false;
    bool NewDefaultList = false;
    int FNameLength = 255;
    int64_t BytesCopied = 0;
    static constexpr int64_t kTotalBytes = 10000000;
    QString QuickLDir;
    // Lines "target=digest" of the installed data files.
    QStringList InstalledFiles;

    QString TemplateFolder() const;
    QString ListFolder() const;
    QString MainProgram() const;
    QString InstName() const;
    // The main program lies in the install folder, ready to run.
    bool MainProgramInstalled() const;

    // Whether folder holds an earlier install of the program: its record of
    // written files, or the product key of this user or of the machine
    // naming it as the install folder.
    static bool IsEarlierInstall(const QString& folder);
    // Whether folder holds anything besides the machine settings that the
    // setup itself keeps there.
    static bool HoldsOtherFiles(const QString& folder);
    // Whether every file of folder (the setup's own staged names and the
    // machine settings aside) holds the bytes of a file the setup in
    // sourceFolder writes (its folders may be empty): what a first install
    // cut short leaves, an earlier install too.
    static bool HoldsOnlyPayload(const QString& folder, const QString& sourceFolder);
    // The record of every file the installs into the install folder wrote.
    const TInstallManifest& Manifest() const { return m_manifest; }

    // Prepares the run with the setup's own folder.
    void FormsDone(const QString& sourceFolder);
    // Folders, files, then the product key, uninstall entry and file types.
    // Without the main program installed no key, type or shortcut is made.
    void CopyFiles();
    // The puzzle, template, list, look-up and database folders, with their
    // parents; false (after a message) when one cannot be made.
    bool MakeFolders();
    // Makes folder with its parents, noting each one this run made; false
    // when it is not a folder afterwards.
    bool MakePath(const QString& folder);
    // Undoes the files of this run: puts back every file it replaced or
    // renamed as it was, removes the files it wrote where none was while
    // they still hold what it wrote, then the folders it made while they are
    // empty.
    void RemoveWhatThisRunMade();
    void CopyAllFiles();
    void InstallFile(const QString& source);
    void SaveInstalledFiles();

    // The language page: English variety (0 American, 1 British, 2
    // Canadian, 3 Australian) and a list of the user's language; the list
    // becomes the default only where the user's own default list keeps its
    // content under another name (returns whether it became the default).
    void ChangeLists(int variety);
    bool InstallLang(const QString& language, bool asDefault);
    void WriteDefListLang(const QString& language);

    // Shortcuts: old ones removed when the page shows, ticked ones made.
    void initDoIcons();
    void DoMakeIcons(const QList<int>& tags);

private:
    void WriteProductKey();
    void WriteUninstallEntry();
    void RegisterTypes();
    void ResetUseCount();
    void LoadInstalledFiles();
    QString RecordedDigest(const QString& target) const;
    void Record(const QString& target, const QString& digest);
    void CopyTree(const QString& from, const QString& to);
    void MakeIcons(const QString& name, const QList<int>& tags);

    void NoteMadeFile(const QString& file, const QString& digest);
    void EndWithoutRecord();
    // The copying went through: the old contents kept for a failure go.
    void KeepWhatThisRunMade();
    // The target is absent, or still holds what an install wrote there.
    bool Replaceable(const QString& target) const;
    // Whether the file of an existing target may be replaced by one the
    // user did not see asked about: an absent or unchanged target may; a
    // changed or unknown one only after the question naming it ("Si a
    // todo" counts), never in a silent run. askAlways asks also for an
    // unchanged target.
    bool MayReplace(const QString& target, const QString& shownName, bool askAlways);
    // Runs write, which puts a new file at target or throws; during the
    // copy an old file there keeps a second name until the run is kept or
    // undone. With keepOldAs, the old file keeps that name as well (it must
    // not exist).
    // A target that is a link is replaced by the new file, never written
    // through; one whose folder leads out of the setup's folders is refused.
    void WriteOver(const QString& target, const std::function<void()>& write, const QString& keepOldAs = {});
    // Whether a file or folder at path stays in the setup's folders with
    // every link of its folder followed; a target that does not is noted as
    // left out, to be told once the copy ends.
    bool StaysInside(const QString& path);
    // Tells the files left out because their folder leads elsewhere.
    void TellLeftOut();
    void SaveManifest();

    // What this run made, in the order it made it: files with the digest of
    // what was written, and folders; and the files it replaced, each with
    // the second name that holds its old content.
    std::vector<std::pair<QString, QString>> m_madeFiles;
    QStringList m_madeFolders;
    std::vector<std::pair<QString, QString>> m_replacedFiles;
    QStringList m_leftOut; // targets whose folder leads out of the setup's folders
    TInstallManifest m_manifest;
    bool m_copyFailed = false;
    bool m_inCopy = false;
    IBackUi* m_ui;
    bool m_installedLoaded = false;
    bool m_silentInstall = false;
};

} // namespace qlx
