#pragma once
// The clue of one word slot, and the link that makes several slots one answer.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

namespace qlx {

// A clue's place in a chain of slots that form one answer. Positions are the
// start squares of the neighbouring slots; X = 0 means there is none.
struct TLink {
    QPoint NextPos{0, 0};
    QPoint PreviousPos{0, 0};
    bool PreviousDirec = false;
    bool NextDirec = false;
    QString NumberText; // shown for the whole answer at its head, e.g. 3/7
    QString LinkText; // shown for a continuation slot in place of its clue

    bool IsHead() const { return PreviousPos.x() == 0; }
    bool IsLast() const { return NextPos.x() == 0; }
};

class TClue {
public:
    TClue() = default;
    TClue(const TClue& other);
    TClue& operator=(const TClue& other);

    QByteArray RTFClue;
    QString TextClue;
    QString Format;
    QString Citation;
    bool PlainText = true;
    std::unique_ptr<TLink> Links;
    QString Solution;
    QString GridString;
    QString CustomNumber;
    bool IsTheme = false;
    QStringList Tags;
    bool DefaultNumber = false;
    // Where an orphaned clue stood before its letters changed: when they
    // spell it again (an undo), it goes back there before anywhere else.
    QPoint OrphanedAt{0, 0};
    bool OrphanedAcross = false;
    // Which clue this object is, for an undo that puts clues back where they
    // stood: a copy is another clue, an assignment keeps the object's own.
    const quint64 Serial = NextSerial();

    // The plain text last read from RTFClue under the grid's clue RTF head:
    // the statistics and the clue lists read every formatted clue on each
    // refresh, and an unchanged clue need not be parsed again. Not copied
    // with the clue; GetCluePlainText keeps it.
    struct TPlainTextMemo {
        QByteArray Rtf;
        QString StartRtf;
        QString Text;
    };
    TPlainTextMemo PlainTextMemo;

    // Empties the texts, the citation and the custom number and drops the
    // link; the answer data and the tags stay.
    void Clear();
    // The clue's current text is not empty (False for no clue).
    static bool HasClue(const TClue* clue);
    bool HasTag(const QString& tag) const { return Tags.contains(tag); }
    bool HasTags() const { return !Tags.isEmpty(); }
    QString CommaTag() const { return Tags.join(QLatin1Char(',')); }
    void SetCommaTag(const QString& text);
    // Reads a clue from a line of text whose last brackets may hold the
    // answer's enumeration; grid is the answer's grid string or empty.
    void SetClueFromText(const QString& text, const QString& gridString);
    // Where the enumeration that SetClueFromText would read from text
    // starts (its "("), an answer of any length allowed; -1 for none. A "("
    // behind a backslash starts none: the plain-text clue list writes a
    // clue's own brackets so.
    static qsizetype EnumerationStart(const QString& text);
    // The clue continues a linked answer (it has a link with a previous slot).
    bool IsContinuation() const { return Links && !Links->IsHead(); }

private:
    static quint64 NextSerial();
};

} // namespace qlx
