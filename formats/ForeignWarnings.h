#pragma once
// What a foreign puzzle format cannot hold, told to the user by its writer.
// The two refusals show their box and end the export with EAbort, so they
// must come before the target file is touched.

#include <QString>
#include <QStringList>

namespace qlx {

// Information only: formatted or non-Latin clue text went out as plain text.
void WarnFormattingLost();
// Information only: what the format cannot hold, one item a line; nothing
// when the list is empty.
void WarnNotHeld(const QString& format, const QStringList& items);
// Error box "El crucigrama contiene <feature> no soportados ...", then EAbort.
[[noreturn]] void RefuseUnsupportedFeature(const QString& feature);
// Error box on a numbering the format cannot express, then EAbort.
[[noreturn]] void RefuseNumbering();

} // namespace qlx
