#pragma once
// The puzzle window as the fill tests see it, and the pump that serves the
// engine's main-thread calls.

#include "fill/AutoFill.h"
#include "platform/Synchronize.h"

#include <functional>
#include <map>
#include <vector>

namespace qlx::test {

// The puzzle window as a test sees it: records what the engine shows and
// answers message boxes with a fixed button.
class HeadlessHost : public IFillHost {
public:
    std::map<int, QString> Letters;
    std::vector<QString> Messages;
    QString Status;
    int FoundCount = 0;
    bool Querying = false;
    bool Finished = false;
    bool Refill = false;
    TFillOutcome Outcome;
    int Answer = 1;

    void FillStatus(const QString& text) override { Status = text; }
    void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) override
    {
        for (const auto& [i, t] : cells)
            Letters[i] = t;
    }
    void ShowFillFound(const QString& status) override
    {
        Status = status;
        ++FoundCount;
        Querying = true;
    }
    void ResumeFillingDisplay(const QString& status) override
    {
        Status = status;
        Querying = false;
    }
    int FillMessage(const QString& text, int, int) override
    {
        Messages.push_back(text);
        return Answer;
    }
    void FinishFilling(const TFillOutcome& o) override
    {
        Outcome = o;
        Finished = true;
        Querying = false;
    }
    void PostRefill(bool) override { Refill = true; }
    void FillError(const QString& text) override { Errors.push_back(text); }
    std::vector<QString> Errors;

    QString Row(const TFillGridDef& g, int y) const
    {
        QString s;
        for (int x = 0; x < g.W; ++x) {
            const int i = y * g.W + x;
            if (!g.IsLetter[size_t(i)])
                s += u'#';
            else if (!g.Text[size_t(i)].isEmpty())
                s += g.Text[size_t(i)];
            else {
                auto it = Letters.find(i);
                s += it == Letters.end() || it->second.isEmpty() ? QStringLiteral(".") : it->second;
            }
        }
        return s;
    }
};

// Serves the engine's main-thread calls until pred holds or the engine ends.
inline bool PumpUntil(TAutoFill& f, const std::function<bool()>& pred)
{
    for (int i = 0; i < 20000; ++i) {
        if (pred())
            return true;
        if (f.Finished()) {
            while (CheckSynchronize(0)) {
            }
            return pred();
        }
        CheckSynchronize(5);
    }
    return pred();
}

} // namespace qlx::test
