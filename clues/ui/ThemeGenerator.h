#pragma once
// The theme-word generator: the assistant service lists words on a theme
// the setter describes, for a themed or vocabulary puzzle.

#include "clues/ui/ClueAssist.h"

class QPlainTextEdit;
class QSpinBox;

namespace qlx {

class TThemeListGenDi : public TLLMForm {
    Q_OBJECT
public:
    TThemeListGenDi(IAssistantHost& host, QWidget* parent = nullptr);

    QPlainTextEdit* Theme = nullptr;
    QSpinBox* MaxLen = nullptr;
    QSpinBox* WordNum = nullptr;
    QPushButton* Button1 = nullptr;
    // The service's answer, a word a line.
    QString WordList;

    void GenerateClick();

protected:
    void HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens) override;
};

} // namespace qlx
