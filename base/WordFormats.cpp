/*
 * Derives a length format from a spaced answer, lays a letters-only answer out by such a format,
 * and swaps the unknown-letter code with "?". GetWordFormat counts the letters between separators;
 * ApplyWordFormat copies that many letters and puts the separators back. No state is shared
 * between calls, and a mismatch warning goes through Queue when the caller is not on the main
 * thread.
 */
#include "base/WordFormats.h"

#include "base/CodePages.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"

#include <QCoreApplication>
#include <QThread>

namespace qlx {

namespace {

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void WarnMismatch()
{
    const QString text
        = QStringLiteral("La longitud del formato no es considerada en la longitud de la palabra de solución.")
        + QStringLiteral("\n\n")
        + QStringLiteral("Si desea crear un rompecabezas específico con una solución diferente, escriba su solución y "
                         "reemplace las palabras de solución en el editor de pista.");
    // The text is captured by copy, because a queued lambda can run after this function has
    // returned.
    auto show = [text] {
        MsgBox(text, QStringLiteral("Formato de palabra"), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    };
    if (OnMainThread())
        show();
    else
        Queue(show);
}

} // namespace

QString GetWordFormat(const QString& text)
{
    QString format;
    int count = 0;
    for (QChar c : text) {
        if (c == u' ' || c == u'-') {
            // Neighbouring separators write a count of 0: "A - B" gives "1,0-0,1", from which
            // ApplyWordFormat rebuilds the same spacing.
            format += QString::number(count) + (c == u' ' ? u',' : u'-');
            count = 0;
        } else if (!c.isSpace() && !c.isPunct()) {
            ++count;
        }
    }
    if (count != 0)
        format += QString::number(count);
    return format;
}

bool ApplyWordFormat(const QString& answer, const QString& format, bool warnOnMismatch, QString& result,
                     bool emptyOnMismatch)
{
    bool mismatch = false;
    QString out;
    qsizetype pos = 0; // letters of the answer used so far
    qint64 requested = 0; // letters the format asks for
    out.reserve(answer.size() + format.size());
    auto copyPart = [&](qint64 n) {
        // Counted before the cut, so requested holds what the format asks for even when the answer
        // runs out.
        requested += n;
        const qint64 available = answer.size() - pos;
        if (n > available) {
            mismatch = true;
            n = available;
        }
        out += QStringView(answer).mid(pos, n);
        pos += n;
    };
    if (!format.isEmpty()) {
        qint64 n = 0;
        for (QChar c : format) {
            if (c >= u'0' && c <= u'9') {
                // Beyond any answer's length; capped so a long run of digits cannot overflow.
                n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), 1'000'000'000);
                continue;
            }
            copyPart(n);
            out += (c == u',') ? QChar(u' ') : c;
            n = 0;
        }
        copyPart(n);
        // Catches a format that asks for too few letters: "3,4" on ICECREAMCONE asks for 7 of 12,
        // and the rest is appended, giving "ICE CREAMCONE". A format without counts is no
        // mismatch.
        if (requested != answer.size() && requested > 0)
            mismatch = true;
        out += QStringView(answer).mid(pos);
    } else {
        out = answer;
    }
    out.replace(QChar(kUnknownLetter), QChar(u'?'));
    if (mismatch && emptyOnMismatch)
        out.clear();
    else if (mismatch && warnOnMismatch)
        WarnMismatch();
    // Assigned last, so answer and result may be the same string.
    result = out;
    return mismatch;
}

QString BlanksToQuestionMarks(const QString& word)
{
    // A word without unknown letters comes back with its case unchanged; the other path
    // upper-cases it.
    if (!word.contains(QChar(kUnknownLetter)))
        return word;
    QString out = word;
    out.replace(QChar(kUnknownLetter), QChar(u'?'));
    return UserUpperCase(out);
}

QString QuestionMarksToBlanks(const QString& word)
{
    QString out = word;
    out.replace(QChar(u'?'), QChar(kUnknownLetter));
    return out;
}

} // namespace qlx
