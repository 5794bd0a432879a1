#pragma once
// Word formats: how an answer stored as letters only (ICECREAMCONE) is
// written (ICE-CREAM CONE). A format lists the part lengths, each followed
// by its separator: "," for a word break shown as a space, "-" or any other
// character shown as itself (3-5,4). An unknown letter of a grid answer is
// the character with code 7 and is shown as "?".
//
// Safe to call from any thread: a mismatch is returned to the caller, and the
// warning box is always shown on the main thread.

#include <QString>

namespace qlx {

constexpr char16_t kUnknownLetter = 7;

QString GetWordFormat(const QString& text);

// Writes answer in format into result. Returns true when the format does not
// fit the answer; then result is empty with emptyOnMismatch, and otherwise
// warnOnMismatch shows the warning (once per call).
bool ApplyWordFormat(const QString& answer, const QString& format, bool warnOnMismatch, QString& result,
                     bool emptyOnMismatch = false);

QString BlanksToQuestionMarks(const QString& word);
QString QuestionMarksToBlanks(const QString& word);

} // namespace qlx
