/*
 * Serves the clue editor with what it needs from the main window: settings, dictionary lookups,
 * the anagram window, database names and the assistant. The host and the editor are created as a
 * pair, with the editor receiving the host and the host then learning of the editor. Requests from
 * the editor pass through the host to TMain or its dictionary library, and words picked in the
 * dictionary travel back through a paste target. The host is deleted when the editor is destroyed.
 */
#include "shell/ClueEditorHost.h"

#include "base/GeneralProcs.h"
#include "base/ui/WindowProcs.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ClueAssist.h"
#include "platform/Registry.h"
#include "shell/AssistantHost.h"
#include "shell/Main.h"
#include "wordlists/DictLookup.h"
#include "wordlists/ui/AnagDi.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace qlx {

namespace {

// The main window is held by a QPointer, which turns null when the window is destroyed. Methods
// that use it check it first and fall back to a default, so a new method must do the same.
class TMainClueEditHost : public IClueEditHost {
public:
    explicit TMainClueEditHost(TMain& main)
        : m_main(&main)
    {
    }

    void SetEditor(TEditDi* editor) { m_editor = editor; }

    bool CluesByDirec() const override { return m_main && m_main->S.ClueOrderByDirection; }
    bool ShowCharCount() const override { return m_main && m_main->S.ShowCharCount != 0; }
    void SetShowCharCount(bool on) override
    {
        if (!m_main)
            return;
        m_main->S.ShowCharCount = on ? 1 : 0;
        m_main->SaveRegInt(QStringLiteral("Show char count"), on ? 1 : 0);
    }
    bool NoCitationAdd() const override { return m_main && m_main->S.NoCitationAdd; }
    QStringList ClueDropDefaults() const override { return m_main ? m_main->S.ClueDropDefaults : QStringList(); }
    void SetClueDropDefaults(const QStringList& items) override
    {
        if (!m_main)
            return;
        m_main->S.ClueDropDefaults = items;
        m_main->SaveRegString(QStringLiteral("Clue drop items"), JoinCommaText(items, TCommaBlanks::Keep));
    }
    QStringList UsedTags() const override { return m_main ? m_main->S.UsedTagList : QStringList(); }
    // Changes the list in memory only; unlike SetClueDropDefaults, it writes nothing to the
    // registry.
    void SetUsedTags(const QStringList& tags) override
    {
        if (m_main)
            m_main->S.UsedTagList = tags;
    }
    uint32_t ThemeFillCol() const override { return m_main ? m_main->S.ThemeFillCol : 0x808000; }
    bool DictLoaded() const override { return m_main && m_main->DictLib.Loaded(); }
    QString DictWordFormat(const QString& answer, QString& form) override
    {
        // Cleared before the early return, so the caller gets an empty form, not an old one, when
        // automatic lookup is off.
        form.clear();
        if (!m_main || !m_main->S.VantrelAuto)
            return {};
        return m_main->DictLib.WordFormat(answer, form);
    }
    void DictClueLoaded(const QString& answer, bool redoSolution) override
    {
        if (!m_main || !m_main->DictLib.Loaded() || !m_main->S.VantrelAutoAlways)
            return;
        // Shown in the running dictionary; otherwise entry 5 hears of it.
        if (!m_main->DictLib.LookupInVantrel(answer, true) && (!m_main->S.VantrelAuto || !redoSolution))
            m_main->DictLib.AnsiWordForm(answer);
    }
    void DictLookup(const QString& word, bool receive) override
    {
        if (!m_main || !m_main->DictLib.Loaded())
            return;
        m_main->DictLib.LookupInVantrel(word, false);
        if (receive) {
            // The dictionary library keeps the lambda beyond this call, so it captures a guarded
            // pointer and not the host. A word that arrives once the editor is gone or hidden is
            // dropped.
            QPointer<TEditDi> editor = m_editor;
            m_main->DictLib.SetVantrelPasteTarget([editor](const QString& w) {
                if (editor && editor->isVisible()) {
                    editor->InsertText(w);
                    editor->activateWindow();
                }
            });
        }
    }
    void DictEditorHidden() override
    {
        if (!m_main)
            return;
        // A hidden editor must not go on receiving words, so the target set by DictLookup is
        // released here.
        m_main->DictLib.ReleaseVantrelPasteTarget();
        m_main->DictLib.ClueCommand();
    }

    // The list is left as the caller passed it when the main window is gone or the key does not
    // open.
    void ReadDicts(TDictList& list) override
    {
        if (!m_main)
            return;
        auto reg = m_main->Registry();
        if (reg->OpenKey(QStringLiteral("Dicts"), true))
            list.ReadFromReg(*reg);
    }
    bool NoURLs() const override { return m_main && m_main->S.NoURLs; }
    QString WebLookupTemplate() const override
    {
        const QString t = m_main ? m_main->ReadRegString(QStringLiteral("Def Web Lookup")) : QString();
        // An empty registry value counts as not set and gives the built-in template.
        return t.isEmpty() ? QString::fromLatin1(kDefWebLookup) : t;
    }
    QList<QPair<QString, QString>> CustomLookups() const override
    {
        return m_main ? m_main->CustomLookupFiles() : QList<QPair<QString, QString>>();
    }
    QString IconCacheFile() const override
    {
        return m_main ? QDir(m_main->AppDataPath()).filePath(QStringLiteral("iconcache_v10.bin")) : QString();
    }
    QFont DatabaseFont() const override { return m_main ? m_main->S.DatabaseFont.font.Font() : QFont(); }
    bool HasWordTools() const override { return bool(m_main); }
    void ShowAnagrams(const QString& word, bool onlyIfOpen) override
    {
        // With onlyIfOpen the call merely updates an anagram window that is already open; it
        // neither creates nor moves one. Without it GetAnagDi supplies the window, which is then
        // placed clear of the editor.
        if (!m_main || (onlyIfOpen && !m_main->AnagDiOpen()))
            return;
        TAnagDi* anag = m_main->GetAnagDi();
        // Beside the editor, never over the answer it works on or its
        // buttons.
        if (!onlyIfOpen)
            KeepClearOf(anag, ClueEditor());
        anag->SetNewWord(word, !onlyIfOpen);
    }
    void FindWords() override
    {
        if (m_main)
            m_main->FindWord1Click();
    }
    QStringList DatabaseNames() const override
    {
        QStringList files;
        if (m_main)
            for (const QString& name : m_main->GetDatabaseNames())
                files << m_main->FullDataFilename(name);
        return files;
    }
    QString DatabaseDisplayName(const QString& fileName) const override
    {
        return m_main ? m_main->DatabaseDisplayName(fileName) : fileName;
    }
    IAssistantHost* Assistant() override
    {
        // Made at the first request and kept for later ones. The host owns it, so the returned
        // pointer is valid only as long as the host and may be null.
        if (!m_assistant && m_main)
            m_assistant = MakeAssistantHost(*m_main);
        return m_assistant.get();
    }

private:
    QPointer<TMain> m_main;
    std::unique_ptr<IAssistantHost> m_assistant;
    // A plain pointer is enough because the host is deleted on the editor's destroyed signal. It
    // stays null until SetEditor is called.
    TEditDi* m_editor = nullptr;
};

} // namespace

void CreateMainClueEditor(TMain& main)
{
    auto* host = new TMainClueEditHost(main);
    auto* editor = new TEditDi(&main, host);
    host->SetEditor(editor);
    // The signal comes from the base-class destructor, after TEditDi's own destructor body has
    // run, so the editor can still use its host while it shuts down.
    QObject::connect(editor, &QObject::destroyed, [host] { delete host; });
    SetClueEditor(editor);
}

void HideClueEditorDictionary()
{
    if (TEditDi* editor = ClueEditor())
        editor->HideDictionaryCommands();
}

} // namespace qlx
