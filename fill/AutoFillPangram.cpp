// Pangram fills: the alphabet a fill must use up (offering a reduced one
// when the lists lack letters), the weights that put words bringing in rare
// letters first, and the check that a complete fill holds every letter.

#include "fill/AutoFill.h"

#include "platform/Synchronize.h"

namespace qlx {

// Prepares a pangram fill. The letters the lists or the grid can supply become the required set,
// the lists are restricted to it and scored by letter rarity. During the search
// UpdatePangramTallies rescores them as letters get used, and PangramComplete tests a grid against
// the same set, so this must succeed before either runs.
bool TAutoFill::PangramSetUp(const QString& gridLetters)
{
    std::array<int64_t, 128> tally{};
    for (const auto& l : Wds) {
        if (l)
            l->TallyLetters(tally);
    }
    m_startUsedLets.fill(false);
    for (int c = 0; c < m_grid.W * m_grid.H; ++c) {
        const uint8_t code = FData->CurrentGrid[size_t(c)];
        if (code > 0 && code < kOpenCode)
            m_startUsedLets[code] = true;
    }
    QString kept, missing;
    for (QChar ch : m_grid.Alphabet) {
        if (ch.isSpace() || kept.contains(ch) || missing.contains(ch))
            continue;
        const uint8_t code = Alph.Code(ch.unicode());
        // A letter found in no list still counts as available when the grid already holds it.
        const bool inLists = code > 0 && code < kOpenCode && tally[code] > 0;
        if (inLists || gridLetters.contains(ch))
            kept += ch;
        else
            missing += ch;
    }
    // With no host, or in silent mode, the reduced alphabet is accepted without asking.
    if (!missing.isEmpty() && Host && !m_opts.Silent) {
        IFillHost* host = Host;
        const QString msg = QStringLiteral("La lista de palabras no contiene todas las letras necesarias\npara un "
                                           "relleno pangramático, faltan estas letras: %1.\n\n¿Continuar usando el "
                                           "alfabeto reducido %2?")
                                .arg(missing, kept);
        int answer = 0;
        Synchronize([host, msg, &answer] { answer = host->FillMessage(msg, 1, 4); });
        if (answer != 1) {
            NothingToDo = TFail::FPanWordListNoLetter;
            return false;
        }
    }
    PanAlphabet = kept;
    m_panCodes.Clear();
    int64_t sum = 0;
    for (QChar ch : kept) {
        const uint8_t code = Alph.Code(ch.unicode());
        if (code > 0 && code < kOpenCode) {
            m_panCodes.Add(code);
            sum += tally[code];
        }
    }
    // Rare letters weigh most: a word that brings one in goes first.
    m_panWeights.fill(0);
    for (int c = 1; c < 128; ++c) {
        if (!m_panCodes.Has(c) || sum == 0)
            continue;
        // The letter's share of all kept letters, in 300ths and rounded down. With a sum of 10000,
        // a tally of 50 gives 1 and weight 2, 500 gives 15 and weight 1, 600 gives 18 and weight
        // 0.
        const int64_t a = tally[size_t(c)] * 300 / sum;
        m_panWeights[size_t(c)] = tally[size_t(c)] > 0 && a <= 1 ? 2 : (a >= 2 && a <= 17 ? 1 : 0);
    }
    for (const auto& l : Wds) {
        if (!l)
            continue;
        if (m_opts.Optimise == OpNone)
            l->ClearTallyScores();
        l->RestrictToLetters(m_panCodes);
        l->SetTallyScores(m_panWeights);
        l->PanAlph = true;
    }
    m_curTally = m_panWeights;
    return true;
}

void TAutoFill::UpdatePangramTallies(const TFillThreadData& d)
{
    // Rebuilt from the grid on each call, so a letter lost when the search takes a word back
    // regains its weight.
    std::array<bool, 128> used = m_startUsedLets;
    for (int c : FillCells) {
        const uint8_t code = d.CurrentGrid[size_t(c)];
        if (code > 0 && code < kOpenCode)
            used[code] = true;
    }
    std::array<int32_t, 128> now{};
    for (size_t c = 0; c < now.size(); ++c)
        now[c] = used[c] ? 0 : m_panWeights[c];
    if (now == m_curTally)
        return;
    // This changes lists that workers share; WorkerCount keeps pangram fills to one worker.
    for (const auto& l : Wds) {
        if (l && l->PanAlph)
            l->SetTallyScores(now);
    }
    m_curTally = now;
}

bool TAutoFill::PangramComplete(const TFillThreadData& d) const
{
    TLetterSet present;
    for (uint8_t code : d.CurrentGrid) {
        if (code > 0 && code < kOpenCode)
            present.Add(code);
    }
    // Tested against the reduced alphabet, so letters dropped at set-up do not fail the fill.
    return m_panCodes.SubsetOf(present);
}

} // namespace qlx
