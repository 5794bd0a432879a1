// The word-list manager as the main window opens it: the window's view of
// the main window (its lists, folders, vowels and dictionary program).

#include "shell/CWWin.h"
#include "shell/Main.h"

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "newpuzzle/ui/VocabDi.h"
#include "platform/Registry.h"
#include "wordlists/WordListChange.h"

#include <QDir>
#include "wordlists/ui/WordListDi.h"

namespace qlx {

namespace {

// Forwards the word-list dialog's requests to the main window through a reference, so settings and
// lists are read live on each call. The host must not outlive the TMain it was given; ShowWordMan
// keeps it on the stack for the length of the dialog.
class TMainWordListManHost : public IWordListManHost {
public:
    explicit TMainWordListManHost(TMain& main)
        : m_main(main)
    {
    }
    TWordListNameList& Lists() override { return m_main.LoadedLists; }
    void LoadWordLists(bool noThemes) override { m_main.LoadWordLists(noThemes); }
    QString ListDir() const override { return m_main.S.ListDir; }
    QString Vowels() const override { return m_main.S.Vowels; }
    bool CanLookup() const override { return m_main.DictLib.Loaded(); }
    void Lookup(const QString& word) override
    {
        if (m_main.DictLib.Loaded())
            m_main.DictLib.LookupInVantrel(word, false);
    }
    QString ThemeListDir() const override { return m_main.S.ThemeListDir; }
    QStringList ReadThemeLists() override
    {
        // The lists are read afresh before the member is returned, so the caller gets the result
        // of this reading.
        m_main.ReadThemeLists();
        return m_main.ThemeLists;
    }
    void ThemeUsedWordsDeleted(const QString& usedFile) override
    {
        // With no vocabulary dialog in existence there is nothing to clear, and the call does
        // nothing.
        if (TVocabDi* d = TCWWin::ExistingVocabDialog())
            d->ClearUsed(usedFile);
    }
    TListBackupLimits ListBackupLimits() const override
    {
        return {m_main.S.ListAutoBackupOptions.MaxSizeGB, m_main.S.ListAutoBackupOptions.MaxAgeMonths};
    }
    void SaveListBackupSettings(const QString& folder, const TListBackupLimits& limits) override
    {
        m_main.S.ListAutoBackupOptions.MaxSizeGB = limits.MaxSizeGB;
        m_main.S.ListAutoBackupOptions.MaxAgeMonths = limits.MaxAgeMonths;
        m_main.S.ListBackupDir = folder;
        // The settings in memory and the backup folder in force change even under NoSaveSettings,
        // which holds back only the registry writes below.
        SetListBackupFolder(folder);
        if (!m_main.NoSaveSettings) {
            const std::unique_ptr<TRegistry> reg = m_main.Registry();
            // An empty folder is stored as such: backups off, not the default.
            reg->WriteString(QStringLiteral("List Backup Dir"), QDir::toNativeSeparators(folder));
            reg->WriteFloat(QStringLiteral("List backup max age"), limits.MaxAgeMonths);
            reg->WriteFloat(QStringLiteral("List backup max size"), limits.MaxSizeGB);
        }
        // An empty folder means backups are off, so there is no change to pass on.
        if (!folder.isEmpty())
            m_main.ListBackupsChanged();
    }
    void StopListBackupTrim() override { m_main.ListBackupTimerFree(); }
    void BackupLists(QWidget* owner) override { m_main.BackupFiles(owner, true); }
    void RestoreLists() override { m_main.RestoreFiles(nullptr, true); }

private:
    TMain& m_main;
};

} // namespace

TWordListDi* TMain::WordManDi() const
{
    return m_wordManDi;
}

void TMain::ShowWordMan()
{
    if (m_wordManDi)
        return; // it is open: modal, so this comes only from a queued call
    // Declared outside the dialog's block because the dialog is given this host: the host must be
    // destroyed after it.
    TMainWordListManHost host(*this);
    {
        TWordListDi d(this, host);
        m_wordManDi = &d;
        d.SetLists();
        ExecModal(d);
    }
    m_wordManDi = nullptr;
    // The lists may have been edited in the dialog, so the background filler of the active puzzle
    // starts again. Without an active puzzle there is nothing to restart.
    if (TCWWin* w = ActiveCWWin(); w && w->TheGrid)
        w->TheGrid->ReStartBackgroundFiller();
}

} // namespace qlx
