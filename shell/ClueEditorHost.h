#pragma once
// The clue editor's link to the main window: its settings and the maker's
// dictionary library.

namespace qlx {

class TMain;

// Makes the program's one clue editor, owned by the main window.
void CreateMainClueEditor(TMain& main);
// Hides the editor's dictionary button (the library is missing).
void HideClueEditorDictionary();

} // namespace qlx
