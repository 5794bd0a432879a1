#pragma once
// The interactive web puzzle's settings record and its two stores: the
// user's defaults under the registry subkey "JavaExport" and a template's
// own ".set" file beside its HTML template. Both are written and read field
// by field; the fixed blocks keep the byte layout of the packed record, so
// files written by earlier versions still read.

#include "base/PuzzleTypes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace qlx {

class TRegistry;

struct TJavaAppProps {
    uint8_t Layout = 0; // clue viewer: 0 right, 1 left, 2 below
    uint8_t Font = 0; // 0 sans serif, 1 Times Roman
    int32_t ClueWidth = 0;
    TColor GridWordCol = 0;
    TColor GridSqCol = 0;
    TColor ClueSelCol = 0;
    QString CodeBase, SaveURL, SubmitURL, FinishedURL, CompletionMessage;
    std::array<QString, 8> ButCapts; // reveal word, check, submit, save, revert, solution, reveal letter, pencil
    QString CopyrightTem, TitleTem;
    int32_t Reserved = 0; // in a ".set" file: the count of the fixed block
    bool ShowWrongLets = false;
    TColor ShowWrongCol = 0;
    TColor URLCol = 0;
    TColor ScrollCol = 0;
    TColor ClueCol = 0;
    bool ScrollGrad = false;
    int32_t MaxCheats = 0;
    bool GraphicalButtons = false;
    bool LoadTimer = false;
    bool NoPause = false;
    bool JavaPDF = false;
    int32_t ClueGutter = 0;
    TColor AppBackCol = 0;
    bool BarSeparators = false;
    bool FriendlySubmit = false;
    bool ForceWideButtons = false;
    bool FinishedGotoURL = false;
    bool ShowAlphabet = false;
    bool NumVisible = false;
    bool JavaCompleteIfCorrect = false;
    bool JavaIncSol = false;
    bool IntClues = false;
    bool TxtClues = false;
    int32_t JavaButtonLayout = 0; // 0 left, 1 below
    int32_t Buttons = 0; // bit set, see TJavaButton
    int32_t SqSize = 0;
    int32_t ClueSize = 0;
    int32_t Opts2 = 0; // bit set, see the Opts2 constants
    int32_t ClueOpts = 0; // bit 0 interactive clues, bit 1 text clues
    int32_t ReservedI = 0;
    THTMLOpts HTMOpts;
    bool UseScrollers = false;
    int32_t ScrollWidth = 0;
    int32_t ScrollHeight = 0;
    bool OnlyAlphabet = false;
    bool SkipExisting = false;
    TColor ClueSolvedCol = 0;
    TColor ClueFloatBackgroundCol = 0;
    TColor PencilColor = 0;

    bool operator==(const TJavaAppProps&) const = default;
};
using PJavaAppProps = TJavaAppProps*;

// Bits of TJavaAppProps::Buttons.
enum TJavaButton : int32_t {
    JbRevealWord = 0,
    JbCheck = 1,
    JbSubmit = 2,
    JbSave = 3,
    JbRevert = 4,
    JbSolution = 5,
    JbRevealLetter = 6,
    JbPencil = 7,
    JbTimer = 8,
};
// Bits of TJavaAppProps::Opts2.
constexpr int32_t Opts2NumVisible = 0x1, Opts2SolLink = 0x2, Opts2NumSolLink = 0x4, Opts2Always = 0x8,
                  Opts2ClueHints = 0x10, Opts2Zipped = 0x20, Opts2PDF = 0x40, Opts2AlsoXML = 0x80;

// What the defaults depend on besides fixed values.
struct TJavaDefaultsSource {
    int PuzSize = 700; // the grid's print square size
    int Columns = 15, Rows = 15;
    int ClueFontSize = 10; // points
    QString DefaultTemplate; // the configured default name
};

// The export dialog's boxes that live in "JavaExport" beside the record.
struct TJavaExportChoices {
    int32_t WebSubmit = 0; // uploads only
    QString Template; // "Java Templage"
    bool AlsoExportXML = false; // "Applet Type"
    bool OnlyJS = false; // "Only JS"
    bool ClueTypeEnabled = true; // "Clue Type" is written only while its box is enabled
};

// The completion message and captions a fresh user starts with.
extern const QString kJavaCompletionMessage;
// The eight captions given when the first is empty.
QString DefaultButtonCaption(int index);

// Sets the fields that the "all defaults" rule names; the others stay.
void ApplyJavaDefaults(TJavaAppProps& p, TJavaExportChoices& choices, const TJavaDefaultsSource& src);
// The square size the defaults give for a grid.
int32_t DefaultJavaSquareSize(const TJavaDefaultsSource& src);

// Reads the record and the dialog's boxes from "JavaExport" below the open
// product key of reg (the key is opened without creating it; the caller's
// open key is left as it was). Missing values fall back as the groups say.
void LoadJavaSettings(TRegistry& reg, const QString& productKey, TJavaAppProps& p, TJavaExportChoices& choices,
                      const TJavaDefaultsSource& src, bool uploading);
// Writes the registry values of the record and the dialog's boxes.
void SaveJavaSettings(TRegistry& reg, const QString& productKey, const TJavaAppProps& p,
                      const TJavaExportChoices& choices, bool uploading);

// ---- template settings files (".set")
// The 18 bytes of "AppSettings" and item 1 of a ".set" file.
QByteArray AppSettingsBytes(const TJavaAppProps& p);
bool ReadAppSettingsBytes(const QByteArray& b, TJavaAppProps& p);

// The bytes of a ".set" file (Reserved is written as 26).
QByteArray JavaSetFileBytes(const TJavaAppProps& p);
// Fills p from the bytes of a ".set" file: the record is cleared, items
// missing at the end keep their reset values, a string whose length runs
// past the end reads as empty. A fixed block longer than 26 bytes is refused
// with SimpleMessageException (p is then left unchanged).
void ReadJavaSetFile(const QByteArray& bytes, TJavaAppProps& p);

// The subfolder sub of the template folder, found in any letter case
// ("Java", "java", "JAVA"); templateDir + "/" + sub when none exists.
QString TemplateSubFolder(const QString& templateDir, const QString& sub);

// A ".set" file is only touched for a template name that is plain (no
// folder part, IsPlainFileName) and listed among the templates.
// The ".set" file of a template name inside the template folder's "Java"
// subfolder; empty when the name is not plain or not listed in templates.
QString JavaSetFileName(const QString& templateDir, const QString& name, const QStringList& templates);
// Writes and reads a template's ".set" file (raise on failure).
void WriteJavaSetFile(const QString& fileName, const TJavaAppProps& p);
// False when there is no such file.
bool LoadJavaSetFile(const QString& fileName, TJavaAppProps& p);

} // namespace qlx
