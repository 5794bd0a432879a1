#include "wordlists/RegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <new>
#include <vector>

namespace qlx {

namespace {

QString PcreMessage(int code)
{
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(code, buf, 256);
    if (n < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
}

} // namespace

TRegEx::TRegEx(const QString& pattern, bool caseless)
    : m_pattern(pattern)
{
    int err = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                     &err, &offset, nullptr);
    if (!code)
        throw ERegExError(QStringLiteral("Expresión regular no válida \"%1\": %2 (posición %3)")
                              .arg(pattern, PcreMessage(err))
                              .arg(offset));
    m_code = code;
    m_jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    m_data = pcre2_match_data_create_from_pattern(code, nullptr);
    auto* ctx = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(ctx, kMatchLimit);
    pcre2_set_depth_limit(ctx, kDepthLimit);
    m_context = ctx;
    if (!m_data || !m_context) {
        Free();
        throw std::bad_alloc();
    }
}

TRegEx::~TRegEx()
{
    Free();
}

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
    auto subject = reinterpret_cast<PCRE2_SPTR>(s ? s : &empty);
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* data = static_cast<pcre2_match_data*>(m_data);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    const int rc = m_jit ? pcre2_jit_match(code, subject, n, start, 0, data, ctx)
                         : pcre2_match(code, subject, n, start, 0, data, ctx);
    if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH)
        return rc;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT
        || rc == PCRE2_ERROR_HEAPLIMIT)
        throw ERegExLimit(QStringLiteral("Search pattern is too complex: %1").arg(PcreMessage(rc)));
    throw ERegExError(QStringLiteral("La expresión regular falló: %1").arg(PcreMessage(rc)));
}

bool TRegEx::Match(const char16_t* s, size_t n)
{
    return Exec(s, n, 0) >= 0;
}

bool TRegEx::Find(const char16_t* s, size_t n, size_t start, size_t& mStart, size_t& mEnd)
{
    if (start > n || Exec(s, n, start) < 0)
        return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(m_data));
    mStart = ov[0];
    mEnd = ov[1];
    return true;
}

QString TRegEx::ReplaceAll(const QString& s, const QString& replacement)
{
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    static const char16_t empty = 0;
    const auto subject = s.isEmpty() ? reinterpret_cast<PCRE2_SPTR>(&empty) : reinterpret_cast<PCRE2_SPTR>(s.utf16());
    const auto rep = replacement.isEmpty() ? reinterpret_cast<PCRE2_SPTR>(&empty)
                                           : reinterpret_cast<PCRE2_SPTR>(replacement.utf16());
    std::vector<char16_t> out(size_t(s.size() + replacement.size()) * 2 + 16);
    for (;;) {
        PCRE2_SIZE outLen = out.size();
        const int rc = pcre2_substitute(
            code, subject, PCRE2_SIZE(s.size()), 0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
            ctx, rep, PCRE2_SIZE(replacement.size()), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outLen);
        if (rc >= 0)
            return QString::fromUtf16(out.data(), qsizetype(outLen));
        if (rc == PCRE2_ERROR_NOMEMORY && outLen > out.size()) {
            out.resize(outLen);
            continue;
        }
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            throw ERegExLimit(QStringLiteral("Search pattern is too complex: %1").arg(PcreMessage(rc)));
        throw ERegExError(QStringLiteral("Reemplazo no válido \"%1\": %2").arg(replacement, PcreMessage(rc)));
    }
}

bool TRegEx::IsAnchored() const
{
    uint32_t options = 0;
    pcre2_pattern_info(static_cast<pcre2_code*>(m_code), PCRE2_INFO_ALLOPTIONS, &options);
    return (options & PCRE2_ANCHORED) != 0;
}

bool TRegEx::CanStartWith(char16_t u)
{
    if (u >= 0xD800 && u <= 0xDFFF)
        return true;
    auto* code = static_cast<pcre2_code*>(m_code);
    auto* data = static_cast<pcre2_match_data*>(m_data);
    auto* ctx = static_cast<pcre2_match_context*>(m_context);
    const int rc
        = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(&u), 1, 0, PCRE2_PARTIAL_HARD | PCRE2_NO_JIT, data, ctx);
    // Only a plain "no match" rules the unit out; a limit or any other
    // failure keeps the words in the search.
    return rc != PCRE2_ERROR_NOMATCH;
}

QString QuoteRegEx(const QString& s)
{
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
