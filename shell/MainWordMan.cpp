// The word-list manager as the main window opens it: the window's view of
// the main window (its lists, folders, vowels and dictionary program).

#include "shell/CWWin.h"
#include "shell/Main.h"

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "wordlists/ui/WordListDi.h"

namespace qlx {

namespace {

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
    TMainWordListManHost host(*this);
    {
        TWordListDi d(this, host);
        m_wordManDi = &d;
        d.SetLists();
        ExecModal(d);
    }
    m_wordManDi = nullptr;
    if (TCWWin* w = ActiveCWWin(); w && w->TheGrid)
        w->TheGrid->ReStartBackgroundFiller();
}

} // namespace qlx
