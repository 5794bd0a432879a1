// "Bloc de notas...": the one notepad window of the program, bound to the
// working puzzle's grid.

#include "shell/Main.h"

#include "shell/CWWin.h"
#include "shell/NotepadDi.h"
#include "wordlists/ui/AnagDi.h"

namespace qlx {

// Opens the notepad, a window made at the first call and kept, and binds it anew to the active
// window's grid each time; without such a grid nothing happens. Its callbacks are set once, at
// creation, and lead to the anagram dialog and the dictionary. CloseNotepad takes the notes over
// before it deletes the window, after which the next click makes a new one.
void TMain::NotepadMenClick()
{
    TCWWin* w = ActiveCWWin();
    if (!w || !w->TheGrid)
        return;
    if (!m_notepad) {
        m_notepad = new TNotepadDi(this);
        m_notepad->ShowAnagrams = [this](const QString& word) {
            TAnagDi* d = GetAnagDi();
            if (!word.isEmpty())
                d->SetNewWord(word);
            d->ShowBeside();
        };
        if (DictLib.Loaded()) {
            // The paste target set below can outlive the window, so it holds a guarded pointer,
            // which turns null on deletion.
            QPointer<TNotepadDi> notepad = m_notepad;
            m_notepad->DictLookup = [this, notepad](const QString& word, bool receive) {
                DictLib.LookupInVantrel(word, false);
                if (!receive) {
                    DictLib.ReleaseVantrelPasteTarget();
                    return;
                }
                DictLib.SetVantrelPasteTarget([notepad](const QString& w) {
                    if (notepad && notepad->isVisible())
                        notepad->ReceiveDictWord(w);
                });
            };
            m_notepad->DictStopReceiving = [this] {
                DictLib.ReleaseVantrelPasteTarget();
            };
        }
    }
    m_notepad->SetGrid(w->TheGrid);
    m_notepad->show();
    m_notepad->raise();
    m_notepad->activateWindow();
}

TNotepadDi* TMain::Notepad() const
{
    return m_notepad.data();
}

void TMain::HandOverNotes()
{
    if (m_notepad)
        m_notepad->HandOver();
}

void TMain::CloseNotepad()
{
    if (m_notepad) {
        m_notepad->HandOver();
        delete m_notepad.data();
    }
}

} // namespace qlx
