#pragma once
// The puzzle's information as its dialog shows and returns it: texts,
// metadata, custom fields, where its file is and whether the copyright line
// stands under the grid.

#include <QFont>
#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;

struct TPuzzleInfo {
    QString Title, Author, Copy, Description, Instructions;
    QString FileName, TemplateName;
    QString Date, Identifier, Editor, Publisher, Rights;
    QStringList Custom; // name=value lines
    bool CopyrightBelow = false;
    bool ShowCopyrightBox = true; // only when the puzzle's window owns the dialog
    bool FolderButton = false; // the puzzle has a file of its own
    QFont Font; // of the text fields: the clue font
};

TPuzzleInfo PuzzleInfoOf(const TGrid& g);
// The dialog's answer into the grid (marked changed): description and
// instructions trimmed, a metadata value left empty removed; the copyright
// line follows the box unless both were off.
void ApplyPuzzleInfo(TGrid& g, const TPuzzleInfo& info);

} // namespace qlx
