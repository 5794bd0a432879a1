/*
 * Compiles a regular expression with PCRE2 and runs it directly on UTF-16 text: testing, finding
 * positions, replacing, and telling which first characters a match could have. The constructor
 * builds the compiled code, the match data and a context holding the work limits; the later calls
 * share them until the destructor releases them. Match and Find both go through Exec, which
 * returns a match or "no match" and turns other results into exceptions. Because the match data is
 * overwritten by each run, one object must not be used by two threads at once. Library error codes
 * reach the user as Spanish text.
 */
#include "wordlists/RegEx.h"

// Must stand before the include: it maps the generic pcre2_ names to the 16-bit functions. QString
// data is then passed without conversion, and the offsets that come back are QString indexes.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <new>
#include <vector>

namespace qlx {

namespace {

// What is wrong with an expression or a replacement, in the user's words:
// the library's own texts are English and name its internals.
QString PcreMessage(int code)
{
    // One switch serves both kinds of failure, since the library numbers compile errors above zero
    // and matching or replacement errors below it. Codes that call for the same correction by the
    // user share a text.
    switch (code) {
    case PCRE2_ERROR_END_BACKSLASH:
        return QStringLiteral("la expresión termina en una barra invertida \\ sin nada detrás");
    case PCRE2_ERROR_END_BACKSLASH_C: return QStringLiteral("\\c al final de la expresión");
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
        return QStringLiteral("secuencia de escape desconocida tras la barra invertida");
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        return QStringLiteral("los números de la repetición {m,n} están al revés");
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return QStringLiteral("el número de la repetición {m,n} es demasiado grande");
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return QStringLiteral("falta el corchete de cierre ] de una clase de caracteres");
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
        return QStringLiteral("secuencia de escape no permitida dentro de corchetes");
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return QStringLiteral("rango de caracteres al revés dentro de corchetes");
    case PCRE2_ERROR_CLASS_INVALID_RANGE: return QStringLiteral("rango de caracteres no válido dentro de corchetes");
    case PCRE2_ERROR_QUANTIFIER_INVALID: return QStringLiteral("un repetidor (*, +, ? o {}) no tiene nada que repetir");
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
    case PCRE2_ERROR_UNRECOGNIZED_AFTER_QUERY_P: return QStringLiteral("carácter no reconocido tras \"(?\"");
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
        return QStringLiteral("una clase [:nombre:] solo puede ir dentro de corchetes");
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS: return QStringLiteral("clase [:nombre:] desconocida");
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return QStringLiteral("falta un paréntesis de cierre )");
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        return QStringLiteral("sobra un paréntesis de cierre ) sin su apertura");
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_BAD_RELATIVE_REFERENCE:
    case PCRE2_ERROR_ZERO_RELATIVE_REFERENCE: return QStringLiteral("referencia a un grupo que no existe");
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        return QStringLiteral("falta el paréntesis de cierre de un comentario (?#");
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_PARENTHESES_STACK_CHECK: return QStringLiteral("demasiados paréntesis anidados");
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_PATTERN_STRING_TOO_LONG: return QStringLiteral("la expresión es demasiado larga o compleja");
    case PCRE2_ERROR_MISSING_CONDITION_CLOSING: return QStringLiteral("falta el paréntesis de cierre de una condición");
    case PCRE2_ERROR_TOO_MANY_CONDITION_BRANCHES: return QStringLiteral("una condición tiene más de dos alternativas");
    case PCRE2_ERROR_CONDITION_ASSERTION_EXPECTED:
    case PCRE2_ERROR_CONDITION_ATOMIC_ASSERTION_EXPECTED: return QStringLiteral("condición no válida tras \"(?(\"");
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
    case PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED:
    case PCRE2_ERROR_LOOKBEHIND_TOO_LONG:
        return QStringLiteral("la búsqueda hacia atrás (?<= o (?<! debe tener una longitud fija y corta");
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_OCTAL_BYTE_TOO_BIG: return QStringLiteral("código de carácter demasiado grande");
    case PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT:
    case PCRE2_ERROR_NO_SURROGATES_IN_UTF16: return QStringLiteral("código de carácter no permitido");
    case PCRE2_ERROR_MISSING_NAME_TERMINATOR: return QStringLiteral("falta el cierre del nombre de un grupo");
    case PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME: return QStringLiteral("dos grupos tienen el mismo nombre");
    case PCRE2_ERROR_INVALID_SUBPATTERN_NAME:
    case PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED:
    case PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG: return QStringLiteral("nombre de grupo no válido");
    case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return QStringLiteral("propiedad \\p{...} o \\P{...} desconocida o mal escrita");
    case PCRE2_ERROR_INVALID_OCTAL:
    case PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE: return QStringLiteral("número en base ocho no válido");
    case PCRE2_ERROR_INVALID_HEXADECIMAL:
    case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS: return QStringLiteral("número hexadecimal no válido");
    case PCRE2_ERROR_BACKSLASH_G_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_K_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_C_SYNTAX: return QStringLiteral("referencia \\g o \\k mal escrita");
    case PCRE2_ERROR_BACKSLASH_N_IN_CLASS: return QStringLiteral("\\N no se permite dentro de corchetes");
    case PCRE2_ERROR_VERB_UNKNOWN:
    case PCRE2_ERROR_VERB_ARGUMENT_NOT_ALLOWED:
    case PCRE2_ERROR_MARK_MISSING_ARGUMENT:
    case PCRE2_ERROR_VERB_NAME_TOO_LONG:
    case PCRE2_ERROR_ESCAPE_INVALID_IN_VERB: return QStringLiteral("verbo de control (*...) desconocido o mal escrito");
    case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
    case PCRE2_ERROR_TOO_MANY_NAMED_SUBPATTERNS: return QStringLiteral("demasiados grupos");
    case PCRE2_ERROR_ALPHA_ASSERTION_UNKNOWN: return QStringLiteral("aserción (*...) desconocida");
    case PCRE2_ERROR_INVALID_HYPHEN_IN_OPTIONS:
    case PCRE2_ERROR_BAD_LITERAL_OPTIONS: return QStringLiteral("opciones (?...) mal escritas");
    case PCRE2_ERROR_BADREPLACEMENT:
    case PCRE2_ERROR_BADREPESCAPE:
    case PCRE2_ERROR_BADSUBSTITUTION: return QStringLiteral("el texto de reemplazo está mal escrito");
    case PCRE2_ERROR_REPMISSINGBRACE: return QStringLiteral("falta la llave de cierre } en el texto de reemplazo");
    case PCRE2_ERROR_NOSUBSTRING:
    case PCRE2_ERROR_UNSET: return QStringLiteral("el texto de reemplazo nombra un grupo que la expresión no tiene");
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT: return QStringLiteral("se alcanzó el límite de intentos de coincidencia");
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT: return QStringLiteral("se alcanzó el límite de memoria de la búsqueda");
    // Keeps the number in the message, so a code with no text of its own can still be looked up.
    default: return QStringLiteral("error de sintaxis (código %1)").arg(code);
    }
}

// Where in the pattern the library stopped: the character (counted from 1)
// or the end of the expression.
QString PcrePlace(const QString& pattern, size_t offset)
{
    // An offset equal to the length means the pattern ended too early; it has no character to
    // show, and indexing there would be out of range. Otherwise the offset counts UTF-16 units
    // from 0, so offset 2 in "ABCD" is reported as position 3 and «C».
    if (offset >= size_t(pattern.size()))
        return QStringLiteral("al final de la expresión");
    return QStringLiteral("en la posición %1 («%2»)").arg(offset + 1).arg(pattern.at(qsizetype(offset)));
}

} // namespace

TRegEx::TRegEx(const QString& pattern, bool caseless)
    : m_pattern(pattern)
{
    int err = 0;
    PCRE2_SIZE offset = 0;
    // UCP makes classes such as \w and \d follow Unicode properties instead of ASCII.
    // MATCH_INVALID_UTF lets a subject contain an unpaired surrogate: it simply matches nothing,
    // where plain UTF mode would require valid text. The pattern itself must still be valid
    // UTF-16.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                     &err, &offset, nullptr);
    // The three texts go into a single arg call on purpose: chained calls would treat a "%2" typed
    // in the user's pattern as a place to fill.
    if (!code)
        throw ERegExError(QStringLiteral("Expresión regular no válida \"%1\": %2, %3.")
                              .arg(pattern, PcreMessage(err), PcrePlace(pattern, size_t(offset))));
    m_code = code;
    // Failure here is not an error: where no machine code can be made, Exec uses the interpreter.
    // Only complete matching is compiled, so the partial test in CanStartWith needs the
    // interpreter in either case.
    m_jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    // Sized from the pattern, so there is room for the whole match and each of its groups.
    m_data = pcre2_match_data_create_from_pattern(code, nullptr);
    auto* ctx = pcre2_match_context_create(nullptr);
    // The limits stop runaway backtracking, as (A+)+B can cause on a long run of A; Exec then
    // raises ERegExLimit instead of running on. The depth limit affects only the interpreter.
    pcre2_set_match_limit(ctx, kMatchLimit);
    pcre2_set_depth_limit(ctx, kDepthLimit);
    m_context = ctx;
    if (!m_data || !m_context) {
        // A destructor does not run for an object whose constructor throws, so what was already
        // allocated has to be released here.
        Free();
        throw std::bad_alloc();
    }
}

TRegEx::~TRegEx()
{
    Free();
}

// The library's free functions ignore null, and the pointers are cleared afterwards, so a partly
// built object can be freed and a second call does nothing.
void TRegEx::Free()
{
    pcre2_match_context_free(static_cast<pcre2_match_context*>(m_context));
    pcre2_match_data_free(static_cast<pcre2_match_data*>(m_data));
    pcre2_code_free(static_cast<pcre2_code*>(m_code));
    m_context = m_data = m_code = nullptr;
}

int TRegEx::Exec(const char16_t* s, size_t n, size_t start)
{
    static const char16_t empty = 0;
    // Gives an empty subject a real address; a null s is meant to come with n = 0.
    auto subject = reinterpret_cast<PCRE2_SPTR>(s ? s : &empty);
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* data = static_cast<pcre2_match_data*>(m_data);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    // The direct JIT entry is faster because it skips the usual argument checks, so start must not
    // exceed n. Find tests that first, and Match passes 0.
    const int rc = m_jit ? pcre2_jit_match(code, subject, n, start, 0, data, ctx)
                         : pcre2_match(code, subject, n, start, 0, data, ctx);
    // "No match" is an ordinary answer and is returned as a negative number, which is why callers
    // test for >= 0.
    if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH)
        return rc;
    // Hitting a limit gets its own exception type, so a caller can tell an expression that is too
    // costly from other failures.
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT
        || rc == PCRE2_ERROR_HEAPLIMIT)
        throw ERegExLimit(QStringLiteral("La expresión regular es demasiado compleja: %1.").arg(PcreMessage(rc)));
    throw ERegExError(QStringLiteral("La expresión regular falló: %1").arg(PcreMessage(rc)));
}

// True when the expression matches anywhere in the text: "AT" accepts "CAT". To test a whole word
// the expression itself must be anchored at both ends.
bool TRegEx::Match(const char16_t* s, size_t n)
{
    return Exec(s, n, 0) >= 0;
}

// Positions count from the beginning of s, not from start, and mEnd is one past the match: "AT" in
// "CATBAT" from 3 gives 4 and 6. Text before start stays visible to lookbehinds, and ^ does not
// match at start unless it is 0. On false the outputs are left untouched. An empty match gives
// mStart == mEnd, so a loop over matches must step forward itself.
bool TRegEx::Find(const char16_t* s, size_t n, size_t start, size_t& mStart, size_t& mEnd)
{
    if (start > n || Exec(s, n, start) < 0)
        return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(m_data));
    mStart = ov[0];
    mEnd = ov[1];
    return true;
}

// Replaces each match; $1 or ${name} in the replacement inserts a group and $$ a dollar sign.
// Without a match the text comes back unchanged. Naming a group that does not exist, or one that
// took no part in the match, raises ERegExError.
QString TRegEx::ReplaceAll(const QString& s, const QString& replacement)
{
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    static const char16_t empty = 0;
    const auto subject = s.isEmpty() ? reinterpret_cast<PCRE2_SPTR>(&empty) : reinterpret_cast<PCRE2_SPTR>(s.utf16());
    const auto rep = replacement.isEmpty() ? reinterpret_cast<PCRE2_SPTR>(&empty)
                                           : reinterpret_cast<PCRE2_SPTR>(replacement.utf16());
    // A first guess that usually spares a second pass: 10 units of text and 3 of replacement give
    // 42. The added 16 keeps the buffer non-empty for empty input.
    std::vector<char16_t> out(size_t(s.size() + replacement.size()) * 2 + 16);
    for (;;) {
        // Set anew on each pass because the call overwrites it: with the units written on success,
        // or with the size needed, terminator included, when the buffer is too small. The
        // OVERFLOW_LENGTH option is what makes it report that size.
        PCRE2_SIZE outLen = out.size();
        const int rc = pcre2_substitute(
            code, subject, PCRE2_SIZE(s.size()), 0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
            ctx, rep, PCRE2_SIZE(replacement.size()), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLen);
        if (rc >= 0)
            return QString::fromUtf16(out.data(), qsizetype(outLen));
        // Retries only with a larger buffer, so the same size is never tried twice.
        if (rc == PCRE2_ERROR_NOMEMORY && outLen > out.size()) {
            out.resize(outLen);
            continue;
        }
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            throw ERegExLimit(QStringLiteral("La expresión regular es demasiado compleja: %1.").arg(PcreMessage(rc)));
        throw ERegExError(QStringLiteral("Reemplazo no válido \"%1\": %2").arg(replacement, PcreMessage(rc)));
    }
}

// Asks for the options in force after compiling, not those passed in: the library sets ANCHORED
// itself when every alternative must match at the start. "^CAT|^DOG" is therefore anchored,
// "^CAT|DOG" is not.
bool TRegEx::IsAnchored() const
{
    uint32_t options = 0;
    pcre2_pattern_info(static_cast<pcre2_code*>(m_code), PCRE2_INFO_ALLOPTIONS, &options);
    return (options & PCRE2_ANCHORED) != 0;
}

// Tells whether a text beginning with u could match, by running the expression on that single
// unit. The answer is useful only when IsAnchored holds; otherwise a match could begin further on.
// This run overwrites the match data too.
bool TRegEx::CanStartWith(char16_t u)
{
    // Half of a surrogate pair is invalid on its own and would never match, though the full
    // character might, so it is not ruled out.
    if (u >= 0xD800 && u <= 0xDFFF)
        return true;
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* data = static_cast<pcre2_match_data*>(m_data);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    // PARTIAL_HARD reports a partial match once the text runs out while matching could still go
    // on. With "^C.T$", C gives a partial match and counts as possible, while B gives "no match".
    const int rc
        = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(&u), 1, 0, PCRE2_PARTIAL_HARD | PCRE2_NO_JIT, data, ctx);
    // Only a plain "no match" rules the unit out; a limit or any other
    // failure keeps the words in the search.
    return rc != PCRE2_ERROR_NOMATCH;
}

QString QuoteRegEx(const QString& s)
{
    // Letters and digits must stay out of this set, as a backslash can give them a special
    // meaning. Before punctuation it always means the literal character, so "A.B" becomes "A\.B"
    // and escaping more than strictly needed does no harm.
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}-#/");
    QString out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        if (special.contains(c))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

} // namespace qlx
