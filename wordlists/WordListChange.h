#pragma once
// Changing a word list: the options of a merge, the progress port that long
// changes report to, the list-backup folder, the text-import filters and the
// free functions that make lists from text files.

#include "base/GeneralProcs.h"
#include "wordlists/WordListLetterMaps.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qlx {

class TWordList;

// How words that a list already has are treated when the same word (or,
// with AllEquiv, a word with the same letter key) is merged in.
// Lines of text files that did not become words as they stood: too long
// for a word, or changed on the way in (a control character dropped, a
// decomposed letter composed), with how many went for each reason and the
// first few as examples ("línea 12: ...").
struct TTextImportReport {
    int Lines = 0;
    QStringList Examples;
    std::map<QString, int> Reasons;
    void Add(int64_t lineNo, QStringView line, const QString& reason);
    void Merge(const TTextImportReport& other);
};

struct TMergeWordRec {
    bool UseOriginalIfSame = false; // the existing entry stays
    bool ChangeNew = false; // the new entry (form and score) replaces it
    bool SetToNotChangeBy = false; // the existing entry gets SetToIfSame
    int8_t ChangeBy = 0; // added to the kept score, clamped to 0..100
    int8_t SetToIfSame = 0;
    bool AllEquiv = false; // match by letter key
    bool UseNewForm = false; // with AllEquiv: the kept entry takes the new form
    bool UseFormCaseEqual = false; // ...only when both forms agree in capitals
    bool UseFormPuncEqual = false; // ...only when both agree in spaces, hyphens, apostrophes
};

// Which words of a text file an import accepts.
enum TWordImportFilter : int {
    WordImp_Any,
    WordImp_Alphanumeric,
    WordImp_Alphabetic,
    WordItem_AZ,
    WordItem_AZEquiv,
    WordItem_AlphanumericEquiv,
    WordItem_LatinAlphanumeric,
    WordItem_LatinAlphabetic,
};
constexpr int kWordImportFilterCount = 8;

// The small window that shows the progress of a list change. Logic talks to
// it through this port; the windows install a factory (tests a fake).
class IListWait {
public:
    enum Field { Added, Duplicates, Removed };
    virtual ~IListWait() = default;
    virtual void SetList(const QString& name) = 0;
    virtual void ChangeLabel(const QString& text) = 0;
    virtual void SetLength(const QString& text) = 0;
    virtual void SetCount(Field field, int n) = 0;
    virtual void Grey(Field field) = 0;
    // Ends the change: closes the window, or with closeOnFinish false keeps
    // it open with the counts until the user confirms.
    virtual void Finish(bool closeOnFinish) = 0;
    // Lets the window repaint and take a click on Cancel.
    virtual void Pump() = 0;
    // The change waits for another program that is writing the list
    // (holder: who, in words); empty when the wait is over.
    virtual void ShowWaitingFor(const QString& holder) { (void)holder; }
};
// hidden: show only a busy cursor. A null factory shows nothing.
using TListWaitFactory = std::function<std::unique_ptr<IListWait>(TWordList& list, bool hidden)>;
void SetListWaitFactory(TListWaitFactory factory);
const TListWaitFactory& ListWaitFactory();

// The folder that replaced lists are copied to (empty: no copies) and the
// call made after each copy (run on the main thread).
void SetListBackupFolder(const QString& folder);
QString ListBackupFolder();
void SetListBackupsChanged(std::function<void()> notify);
// Tells the main window, on its thread, that a backup copy was made.
void NotifyListBackupMade();
// Keeps the version of a list file that is about to be replaced whole: in
// the backup folder, or, with none set or none writable, in the trash. The
// message to refuse the replacement with when neither took it; empty when
// one did.
QString KeepReplacedList(const QString& listFile);

// Where a rewrite stands, for tests that make it fail at that point.
enum class TRewriteStage { Block, Write, Rename };
void SetRewriteFaultHook(std::function<void(TRewriteStage, int len)> hook);

// Creates OutFile from text files. The list is built beside OutFile and
// renamed over it only when everything succeeded; an existing OutFile that
// is not a word list is never replaced.
TTextImportReport MakeListFromTextFiles(const QStringList& files, const QString& outFile, int charset,
                                        TEquivSetting equiv, int defaultScore, std::optional<TEncoding> encoding,
                                        const QString& scoreSeparator, const QString& info, int minScore,
                                        TPunctSetting punctSetting, const QString& punctCustom,
                                        TWordImportFilter importFilter);

// What separates the word from the score in "word<sep>score" lines.
struct TScoreSeparatorGuess {
    // Empty: a list without scores.
    QString Separator;
    // False when no reading fits every line, or more than one does: then
    // LineNo and Line name the first line where they part, and Readings
    // (when more than one fits) holds each one's separator ("" for none).
    bool Certain = true;
    int64_t LineNo = 0;
    QString Line;
    QStringList Readings;
    // What each reading makes of the first lines where the readings part.
    QString Differences;
};
// How a word list written as text reads. The readings are the given
// separator (the format's own) and every separator a line shows in front of
// the number it ends in (each ending of the run of marks and blanks there,
// before a sign or a decimal number's whole part too, and none where a
// letter stands right before the number); a reading that would put a
// control character into a word does not fit. Each fitting reading is read
// in full: where all give the same words and scores the list is taken, else
// none is, and Readings and Differences name them and the first lines where
// they part. With givenFixed, the given separator is taken, lines without it
// being words with the default score; it fails only on a line whose word
// would hold a control character.
TScoreSeparatorGuess GuessScoreSeparator(QStringView text, const QString& given, bool givenFixed);
// The word and score of one line (trimmed) read with the separator, or
// without scores when it is empty; a score is rounded and held to 0-100.
std::pair<QString, int> SplitScoredLine(QStringView line, const QString& separator, int defaultScore);
// The separator of the guess, the given one when it is not certain.
QString DetectScoreSeparator(QStringView text, const QString& given);
// The message that tells the user the score separator of a line is unknown.
QString UnknownSeparatorMessage(const TScoreSeparatorGuess& guess);
// The message that tells the user of lines not taken as they stood; empty
// when every line was.
QString TextImportWarning(const TTextImportReport& report);

// The code pages an eight-bit text file may be written in, and the one its
// letters read best in (the ANSI code page where none reads better).
const std::vector<uint32_t>& EightBitCodePages();
uint32_t GuessCodePage(const QByteArray& bytes);
// A code page of EightBitCodePages as the user sees it: "Griego (1253)".
QString EightBitCodePageName(uint32_t page);
// The first lines of an eight-bit file where its readings in the code pages
// of EightBitCodePages differ, each with every reading; empty where they
// all read alike.
QString CodePageDifferences(const QByteArray& bytes);
// Whether a text file is eight-bit text that is not UTF-8 (no mark, bytes
// above 127 that are not valid UTF-8): its code page must be chosen.
bool NeedsCodePage(const QString& path);

// The font charset of a "charset" option of the list conversion ("UTF8",
// "Cyrillic", ...; case and hyphens ignored); raises "Invalid charset".
int ConvertListCharset(const QString& name);
// The batch command "convert_list" with its options.
TTextImportReport ConvertList(const QJsonObject& options);
// Runs the "convert_list" elements of a document's "commands" in order
// (other commands are passed over); the first failure ends the run.
TTextImportReport RunListCommands(const QJsonObject& document);

} // namespace qlx
