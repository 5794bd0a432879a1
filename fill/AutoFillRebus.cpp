// Squares that hold several letters. Each distinct text becomes a letter of
// its own, a code unit from kFirstRebusCode on; the candidate keys are
// rewritten so that a list word spelling the text out ("QUEEN" for a square
// holding "QU") fits the slot as one letter shorter, and fills are shown and
// written back with the texts spelled out again.

#include "fill/AutoFill.h"

#include "base/Exceptions.h"
#include "base/WordStringLists.h"
#include "fill/FillTasks.h"
#include "wordlists/RegEx.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordList.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <set>
#include <vector>

namespace qlx {

QString TAutoFill::WordKey(const QString& s) const
{
    if (!TheLists.empty() && TheLists.front())
        return TheLists.front()->UnPunctEquiv(s);
    QString key;
    for (QChar c : s) {
        if (c.isLetter())
            key += c.toUpper();
    }
    return key;
}

char16_t TAutoFill::RebusCode(const QString& s) const
{
    const int ix = int(RebusEquivWords.indexOf(WordKey(s)));
    if (ix >= 0)
        return char16_t(kFirstRebusCode + ix);
    return s.isEmpty() ? char16_t(0) : s[0].toUpper().unicode();
}

QString TAutoFill::RebusMappedChar(char16_t c) const
{
    int ix = 0;
    if (IsMappedRebusChar(c, ix) && ix < RebusEquivWords.size())
        return RebusEquivWords[ix];
    return QString(QChar(c));
}

QString TAutoFill::MapRebusText(const QString& s, bool* hasRebus) const
{
    QString out;
    bool any = false;
    for (QChar c : s) {
        int ix = 0;
        if (IsMappedRebusChar(c.unicode(), ix) && ix < RebusEquivWords.size()) {
            out += RebusEquivWords[ix];
            any = true;
        } else {
            out += c;
        }
    }
    if (hasRebus)
        *hasRebus = any;
    return out;
}

char16_t TAutoFill::SquareChar(const QString& text) const
{
    return text.size() > 1 ? RebusCode(text) : text.toUpper()[0].unicode();
}

QString TAutoFill::CodeText(uint8_t code) const
{
    if (code == kOpenCode || code == 0)
        return QString();
    return RebusMappedChar(Alph.Char(code));
}

bool TAutoFill::CollectRebusKeys()
{
    RebusEquivWords.clear();
    if (m_opts.RebusSquares) {
        for (size_t c = 0; c < m_grid.Text.size(); ++c) {
            const QString& t = m_grid.Text[c];
            if (!m_grid.IsLetter[c] || t.size() < 2)
                continue;
            // A text whose key is a single letter is that letter.
            const QString key = WordKey(t);
            if (key.size() >= 2 && !RebusEquivWords.contains(key))
                RebusEquivWords << key;
        }
    }
    // Each text needs a code unit of its own below the first real character.
    if (RebusEquivWords.size() > kMaxRebusTexts) {
        StartError = QStringLiteral("La grilla contiene %1 textos distintos de varias letras. El rellenado automático "
                                    "admite como máximo %2.")
                         .arg(RebusEquivWords.size())
                         .arg(kMaxRebusTexts);
        NothingToDo = TFail::FUnknown;
        return false;
    }
    // The grid's own characters must all have letter codes.
    std::set<char16_t> chars;
    for (size_t c = 0; c < m_grid.Text.size(); ++c) {
        if (m_grid.IsLetter[c] && !TFillGridDef::IsOpenText(m_grid.Text[c]))
            chars.insert(SquareChar(m_grid.Text[c]));
    }
    if (int(chars.size()) > kMaxLetterCodes) {
        StartError = QStringLiteral("La grilla usa %1 letras distintas (cada texto de varias letras cuenta como una). "
                                    "El rellenado automático admite como máximo %2.")
                         .arg(chars.size())
                         .arg(kMaxLetterCodes);
        NothingToDo = TFail::FUnknown;
        return false;
    }
    return true;
}

void TAutoFill::FinishLength(int len, std::unique_ptr<TWideStrListLen>& w)
{
    if (!w)
        return;
    w->Rng = &m_rng;
    if (m_patternFilter)
        w->DeletePattern(*m_patternFilter);
    if (!m_opts.ThemeWords.isEmpty()) {
        // Theme words join their length with their score raised above
        // 100 (a word also in the lists takes the theme's entry), so
        // the search, best score first, tries them before any other.
        auto theme = TWideAutoWordList::CreateFromList(len, m_opts.ThemeWords, false, false, eqCase, false);
        w->MergeList(theme->SList.get(), 101);
    }
}

bool TAutoFill::BuildSubstitutedLists(const std::array<bool, kMaxFillWordLen + 1>& needed, const TStartThreads& threads,
                                      std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1>& wide)
{
    // A key of n letters becomes one code: the words of length L + n - 1
    // that spell it out end up in the list of length L.
    std::array<bool, kMaxFillWordLen + 1> load = needed;
    TTwoWordStringList pairs;
    for (int i = 0; i < RebusEquivWords.size(); ++i) {
        const QString& key = RebusEquivWords[i];
        pairs.AddTwo(key, QString(QChar(char16_t(kFirstRebusCode + i))));
        for (int len = 2; len <= kMaxFillWordLen; ++len) {
            const int from = len + int(key.size()) - 1;
            if (needed[size_t(len)] && from <= kMaxFillWordLen)
                load[size_t(from)] = true;
        }
    }
    const std::atomic<int>* stop = m_opts.StopFlag;
    auto stopped = [&] {
        const int c = WantingQuit.load();
        return c == fcCancel || c == fcTimeLimit || c == fcNewOptions || (stop && stop->load() != 0);
    };
    std::vector<int> lens;
    for (int len = 2; len <= kMaxFillWordLen; ++len) {
        if (load[size_t(len)])
            lens.push_back(len);
    }
    // The source's calls, one a length: a length's words never depend on
    // another's, and the source draws nothing from the generator, so they
    // come out the same in any order. The rest of each length, and a
    // source's failure, follow in length order.
    std::array<std::exception_ptr, kMaxFillWordLen + 1> failed;
    std::array<bool, kMaxFillWordLen + 1> read{};
    const auto readLength = [&](size_t k) {
        const int len = lens[k];
        if (stopped())
            return;
        try {
            wide[size_t(len)] = m_words(len, m_rng);
        } catch (...) {
            failed[size_t(len)] = std::current_exception();
        }
        read[size_t(len)] = true;
    };
    // The list's size is not known before it is read: helpers join only
    // once this thread has read alone for a helper's share of work, so that
    // a small list stays here, where a helper's wake-up and fresh memory
    // would cost more than its share. A helper that joins a source's
    // once-only work over the whole list shares it.
    RunTasks(lens.size(), threads.Most, readLength, threads.Always ? 0 : kThreadWorkNs);
    for (int len : lens) {
        if (stopped() || !read[size_t(len)]) {
            NothingToDo = TFail::FNoFit;
            return false;
        }
        try {
            if (failed[size_t(len)])
                std::rethrow_exception(failed[size_t(len)]);
            FinishLength(len, wide[size_t(len)]);
        } catch (const ERegExLimit& e) {
            StartError = QStringLiteral("El filtro de patrones del relleno es demasiado complejo para las palabras "
                                        "de %1 letras:\n%2")
                             .arg(len)
                             .arg(e.Message());
            NothingToDo = TFail::FUnknown;
            return false;
        } catch (const ERegExError& e) {
            StartError = QStringLiteral("El filtro de patrones del relleno no es válido:\n%1").arg(e.Message());
            NothingToDo = TFail::FUnknown;
            return false;
        }
    }
    if (pairs.Count() == 0)
        return true;
    std::array<TWideStrListLen*, kMaxFillWordLen + 1> lists{};
    for (int len = 0; len <= kMaxFillWordLen; ++len)
        lists[size_t(len)] = wide[size_t(len)].get();
    // Any command stops the rewrite between lengths, and ends the start.
    ApplyWordSubstitutions(lists, load, pairs, int8_t(std::clamp(m_grid.RebusScore, -128, 127)), WantingQuit);
    if (WantingQuit.load() != 0 || stopped()) {
        NothingToDo = TFail::FNoFit;
        return false;
    }
    for (int len = 0; len <= kMaxFillWordLen; ++len) {
        if (!needed[size_t(len)])
            wide[size_t(len)].reset();
    }
    return true;
}

} // namespace qlx
