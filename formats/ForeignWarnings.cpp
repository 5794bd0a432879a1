/*
 * Shows message boxes about puzzle content a file format cannot take: the warnings return to the
 * caller, while the refusals throw once their box is closed.
 */
#include "formats/ForeignWarnings.h"

#include "base/Exceptions.h"
#include "platform/MsgBox.h"

namespace qlx {

void WarnFormattingLost()
{
    MsgBox(QStringLiteral("El crucigrama contiene pistas con formato o unicode.\n"
                          "El formato se ha perdido en el crucigrama exportado."),
           QStringLiteral("Exportar advertencia"), MB_OK | MB_ICONINFORMATION);
}

void WarnNotHeld(const QString& format, const QStringList& items)
{
    if (items.isEmpty())
        return;
    // Both texts go in with one arg call, so a percent sign in an item is not taken for a
    // placeholder. The first dash stands in the pattern; join adds the others.
    MsgBox(QStringLiteral("El formato %1 no puede guardar todo lo que contiene el crucigrama:\n\n- %2")
               .arg(format, items.join(QStringLiteral("\n- "))),
           QStringLiteral("Exportar advertencia"), MB_OK | MB_ICONINFORMATION);
}

void RefuseUnsupportedFeature(const QString& feature)
{
    MsgBox(QStringLiteral("El crucigrama contiene %1 no soportados por este formato de archivo").arg(feature),
           QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    // The box has already given the reason, so the exception carries no text.
    throw EAbort();
}

void RefuseNumbering()
{
    MsgBox(QStringLiteral("La grilla utiliza un esquema de numeración no soportado por este formato de archivo"),
           QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    throw EAbort();
}

} // namespace qlx
