#include "clues/PuzzleClues.h"

#include "base/CodePages.h"
#include "grid/Grid.h"

#include <cctype>
#include <mutex>

namespace qlx {

namespace {

std::mutex g_converterMutex;
TClueRtfConverter g_converter;

bool IsDestinationToSkip(const QByteArray& word)
{
    static const QByteArrayList kSkip{"fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header",
        "footer"};
    return kSkip.contains(word);
}

} // namespace

void SetClueRtfConverter(TClueRtfConverter converter)
{
    std::lock_guard lock(g_converterMutex);
    g_converter = std::move(converter);
}

QString PlainTextOfRtf(const QByteArray& rtf)
{
    QByteArray bytes;
    QString out;
    const auto flush = [&] {
        if (!bytes.isEmpty()) {
            out += AnsiToWideCP(bytes, 1252);
            bytes.clear();
        }
    };
    int depth = 0;
    int skipDepth = -1; // inside a group that holds no text
    qsizetype uc = 1, pendingSkip = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            if (i + 2 < rtf.size() && rtf[i + 1] == '\\' && rtf[i + 2] == '*' && skipDepth < 0)
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        const bool skipping = skipDepth >= 0;
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!skipping)
                bytes += c;
            continue;
        }
        if (i + 1 >= rtf.size())
            break;
        const char n = rtf[i + 1];
        if (n == '\\' || n == '{' || n == '}') {
            if (!skipping)
                bytes += n;
            ++i;
            continue;
        }
        if (n == '\'') {
            if (i + 3 < rtf.size() && !skipping) {
                bool ok = false;
                const int v = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok && pendingSkip == 0)
                    bytes += char(v);
                else if (pendingSkip > 0)
                    --pendingSkip;
            }
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(n))) {
            if (n == '~' && !skipping)
                bytes += char(0xA0);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
            ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
            ++k;
        const int param = rtf.mid(j, k - j).toInt();
        if (k < rtf.size() && rtf[k] == ' ')
            ++k;
        i = k - 1;
        if (IsDestinationToSkip(word) && skipDepth < 0) {
            skipDepth = depth;
            continue;
        }
        if (skipping)
            continue;
        if (word == "uc") {
            uc = param;
        } else if (word == "u") {
            flush();
            out += QChar(char16_t(param < 0 ? param + 65536 : param));
            pendingSkip = uc;
        } else if (word == "tab") {
            bytes += '\t';
        } else if (word == "line" || word == "par") {
            bytes += ' ';
        }
    }
    flush();
    return out.simplified();
}

std::vector<TPuzzleClue> CollectPuzzleClues(const TGrid& grid, bool plainText)
{
    TClueRtfConverter converter;
    {
        std::lock_guard lock(g_converterMutex);
        converter = g_converter;
    }
    std::vector<TPuzzleClue> out;
    for (int y = 1; y <= grid.ymax(); ++y) {
        for (int x = 1; x <= grid.xmax(); ++x) {
            const TSquare* sq = grid.GetSq(x, y);
            for (bool across : {true, false}) {
                const TClue* clue = sq->Clue(across);
                if (!TClue::HasClue(clue) || clue->IsContinuation() || !sq->HasStart(across))
                    continue;
                QString word;
                bool blank = false;
                for (const TSquare* s : grid.GetWordSquares(QPoint(x, y), across, true)) {
                    if (s->IsBlank())
                        blank = true;
                    word += s->IsRebus() ? s->LetterText() : QString(QChar(s->WideLetter()));
                }
                if (blank || word.isEmpty())
                    continue;
                TPuzzleClue c;
                c.Pos = QPoint(x, y);
                c.Across = across;
                c.Word = word;
                if (clue->PlainText || clue->RTFClue.isEmpty())
                    c.Clue = clue->TextClue;
                else if (converter)
                    c.Clue = converter(clue->RTFClue, grid.ClueStartRTF, plainText);
                else
                    c.Clue = PlainTextOfRtf(clue->RTFClue);
                c.Clue = c.Clue.trimmed();
                c.Citation = clue->Citation;
                out.push_back(std::move(c));
            }
        }
    }
    return out;
}

TClueDataList PuzzleClueRecords(const std::vector<TPuzzleClue>& clues, const QDate& date, bool setCitation,
    const QString& citationValue)
{
    TClueDataList list;
    for (const TPuzzleClue& c : clues) {
        auto r = std::make_unique<TClueData>();
        r->Word = c.Word;
        r->Clue = c.Clue;
        r->Date = date;
        r->Citation = setCitation ? citationValue.trimmed() : c.Citation;
        list.push_back(std::move(r));
    }
    return list;
}

} // namespace qlx
