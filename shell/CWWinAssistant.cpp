// The puzzle window's clue generator: the assistant service writes clues
// for the answers that have none.

#include "shell/CWWin.h"

#include "base/ui/ModalDialogs.h"
#include "clues/ui/ClueAssist.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"
#include "shell/AssistantHost.h"
#include "shell/Main.h"

namespace qlx {

namespace {

bool IsAssistantKey(const QString& name)
{
    return name.compare(QLatin1String("Assistant key"), Qt::CaseInsensitive) == 0;
}

// The generator's settings live under the product key of the user hive.
class TMainAssistantHost : public IAssistantHost {
public:
    explicit TMainAssistantHost(TMain& main)
        : m_main(main)
    {
    }
    QString Setting(const QString& name) const override
    {
        try {
            // The key is a secret: kept in the desktop's store, as the web
            // password is.
            if (IsAssistantKey(name))
                return ReadSecret(*m_main.Registry(), name, true);
            return m_main.ReadRegString(name);
        } catch (...) {
            // No product key: nothing is set.
            return {};
        }
    }
    void SetSetting(const QString& name, const QString& value) override
    {
        try {
            if (IsAssistantKey(name))
                WriteSecret(*m_main.Registry(), name, value, true);
            else
                m_main.Registry()->WriteString(name, value);
        } catch (...) {
            // A choice not remembered is no reason to lose the clues.
        }
    }
    QFont ListFont() const override { return m_main.S.DatabaseFont.font.Font(); }

private:
    TMain& m_main;
};

} // namespace

std::unique_ptr<IAssistantHost> MakeAssistantHost(TMain& main)
{
    return std::make_unique<TMainAssistantHost>(main);
}

void TCWWin::ClueGenMenuClick(QAction*)
{
    if (!TheGrid || TheGrid->CheckEditView())
        return;
    TMainAssistantHost host(*m_main);
    if (AssistantAddress(host).isEmpty()) {
        MsgBox(AssistantNotConfiguredText(), QStringLiteral("Generador de Pistas"), MB_ICONWARNING);
        return;
    }
    TClueAssistant dialog(host, TheGrid, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    ReviewChanged(*TheGrid);
    UpdateStatistics(*TheGrid);
    UpdateCaption();
}

} // namespace qlx
