// What a user reads when an expression is wrong: Spanish texts that say what
// is wrong and where, never the library's English wording.

#include "wordlists/RegEx.h"

#include <QString>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Returns the message of the error that compiling raises, or an empty string if the pattern
// compiles. A pattern wrongly accepted therefore still fails the test below, since an empty text
// lacks the expected opening.
QString CompileError(const QString& pattern)
{
    try {
        TRegEx re(pattern);
    } catch (const ERegExError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(RegExMessages, CompileErrorsNameTheFaultAndThePlace)
{
    struct Case {
        const char* pattern;
        const char* fault;
        const char* place;
    };
    // Positions count from 1 and the character found there is quoted: in "luna)" the parenthesis
    // is the fifth character, and in "[z-a]" the fault is reported at the "a", the fourth. An
    // empty place means that the test does not check where the fault is said to be.
    const Case cases[] = {
        {"(luna", "falta un paréntesis de cierre )", "al final de la expresión"},
        {"luna)", "sobra un paréntesis de cierre ) sin su apertura", "en la posición 5 («)»)"},
        {"[abc", "falta el corchete de cierre ] de una clase de caracteres", "al final de la expresión"},
        {"*sol", "un repetidor (*, +, ? o {}) no tiene nada que repetir", "en la posición 1 («*»)"},
        {"a{5,2}", "los números de la repetición {m,n} están al revés", "en la posición 6 («}»)"},
        {"[z-a]", "rango de caracteres al revés dentro de corchetes", "en la posición 4 («a»)"},
        {"mar\\", "la expresión termina en una barra invertida \\ sin nada detrás", "al final de la expresión"},
        {"(?<=a+)b", "la búsqueda hacia atrás (?<= o (?<! debe tener una longitud fija y corta", ""},
        {"\\p{Nada}", "propiedad \\p{...} o \\P{...} desconocida o mal escrita", ""},
        {"(a)\\2", "referencia a un grupo que no existe", ""},
        {"(?<n>a)(?<n>b)", "dos grupos tienen el mismo nombre", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString text = CompileError(pattern);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Expresión regular no válida \"%1\": ").arg(pattern)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.fault))) << text.toStdString();
        if (*c.place) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.place))) << text.toStdString();
        }
        // Nothing of the library's own English wording reaches the user.
        for (const char* english : {"missing", "quantifier", "character", "offset", "group", "error"}) {
            // The text searched includes the quoted pattern, so a new case must not have one of
            // these English words in its pattern.
            EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive)) << text.toStdString();
        }
    }
}

TEST(RegExMessages, ReplacementNamingNoGroupIsToldInSpanish)
{
    // Compiled outside the try block, so that an error here cannot pass for the replacement error
    // under test. The expression has one group, which leaves "$2" with nothing to name.
    TRegEx re(QStringLiteral("(a)"));
    try {
        re.ReplaceAll(QStringLiteral("casa"), QStringLiteral("$2"));
        FAIL() << "a replacement naming a missing group was accepted";
    } catch (const ERegExError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Reemplazo no válido \"$2\": el texto de reemplazo nombra un grupo que la expresión no tiene"));
    }
}

TEST(RegExMessages, RunawayMatchIsToldInSpanish)
{
    TRegEx re(QStringLiteral("^(a+)+$"));
    // The closing "b" rules out a match, and 31 letters can be divided between the two repeats in
    // 2^30 ways, about a billion, so the match limit is reached first.
    const QString subject = QString(31, u'a') + u'b';
    try {
        re.Match(subject);
        FAIL() << "the runaway match was not stopped";
    } catch (const ERegExLimit& e) {
        // Only the opening of the message is compared; the wording after it may change without
        // breaking this test.
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("La expresión regular es demasiado compleja: se alcanzó el límite")))
            << e.Message().toStdString();
    }
}
