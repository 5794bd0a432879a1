/*
 * Keeps the silent and failed flags of the run and works out the machine hive's folder. SetupBox
 * joins the two flags: an error icon sets one, the other chooses between standard error and a real
 * box. The hive's path itself is kept in the environment.
 */
#include "install/SetupState.h"

#include "base/Language.h"
#include "base/OSProcs.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstdio>

namespace qlx {

namespace {

std::atomic<bool> g_setupSilent{false};
std::atomic<bool> g_setupFailed{false};
// Whether the environment named the machine hive before this process moved
// it (read at the first call): a hive given from outside is never moved.
bool MachineHiveGiven()
{
    static const bool given = !qEnvironmentVariableIsEmpty("QLX_MACHINE_HIVE");
    return given;
}

} // namespace

bool SetupSilent()
{
    return g_setupSilent.load();
}

void SetSetupSilent(bool silent)
{
    g_setupSilent.store(silent);
}

bool SetupFailed()
{
    return g_setupFailed.load();
}

void SetSetupFailed(bool failed)
{
    g_setupFailed.store(failed);
}

int SetupBox(const QString& text, const QString& caption, uint32_t flags)
{
    const uint32_t icon = flags & MB_ICONMASK;
    // Marked before the silent branch, so both kinds of run end with the failure known.
    if (icon == MB_ICONERROR)
        SetSetupFailed(true);
    if (SetupSilent()) {
        const QByteArray line = (caption + QStringLiteral(": ") + text).toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        return MsgBoxDefaultButton(flags);
    }
    return MsgBox(text, caption, flags);
}

QString MainProgramName()
{
    return QStringLiteral("qlx");
}

QString UninstallProgramName()
{
    return QStringLiteral("uninstall");
}

QString SetupProgramName()
{
    return QStringLiteral("install");
}

QString MachineInstallFolder()
{
    const QString hive = qEnvironmentVariable("QLX_MACHINE_HIVE");
    // Given /srv/q/machine.reg from outside, the folder is /srv/q; a path set by UseMachineHiveIn
    // is passed over.
    if (MachineHiveGiven() && !hive.isEmpty())
        return QFileInfo(hive).absolutePath();
    return QDir::cleanPath(GetSpecialFolder(19) + LanguageSettings().ProgNameRoot);
}

void UseMachineHiveIn(const QString& folder)
{
    // Must be asked before qputenv: the first call fixes the answer, and afterwards this process's
    // own path would pass for one given from outside.
    if (MachineHiveGiven())
        return;
    qputenv("QLX_MACHINE_HIVE", QFile::encodeName(QDir::cleanPath(folder) + QStringLiteral("/machine.reg")));
}

} // namespace qlx
