#pragma once
// A compiled regular expression over UTF-16 text (PCRE2's 16-bit library,
// JIT-compiled when the machine allows it). Every match runs under a match
// limit and a depth limit, so a pattern that backtracks without end fails
// with ERegExLimit instead of hanging the search. One instance is used by one
// thread at a time: it keeps its match data between calls.

#include "base/Exceptions.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace qlx {

// The expression does not compile; the message names the error and the
// offset in the pattern.
class ERegExError : public SimpleMessageException {
public:
    using SimpleMessageException::SimpleMessageException;
};

// A match gave up at the match or depth limit.
class ERegExLimit : public SimpleMessageException {
public:
    using SimpleMessageException::SimpleMessageException;
};

class TRegEx {
public:
    // Compiles the pattern (Unicode properties for \w and case folding);
    // raises ERegExError.
    explicit TRegEx(const QString& pattern, bool caseless = false);
    ~TRegEx();
    TRegEx(const TRegEx&) = delete;
    TRegEx& operator=(const TRegEx&) = delete;

    const QString& Pattern() const { return m_pattern; }

    // True when the expression matches somewhere in s.
    bool Match(const char16_t* s, size_t n);
    bool Match(QStringView s) { return Match(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }
    // The first match at or after `start`: its bounds [mStart, mEnd).
    bool Find(const char16_t* s, size_t n, size_t start, size_t& mStart, size_t& mEnd);
    // s with every match replaced by `replacement`, in which "$1", "${1}"
    // and so on stand for the groups and "$$" for a dollar sign; raises
    // ERegExError for a replacement that names no group.
    QString ReplaceAll(const QString& s, const QString& replacement);
    // True when the expression is anchored at the start of the subject.
    bool IsAnchored() const;
    // For an anchored expression: false only when no subject beginning with
    // the code unit u can match (a hard partial match on u alone fails).
    // True for surrogates, whose lone unit is no text of its own.
    bool CanStartWith(char16_t u);

    static constexpr uint32_t kMatchLimit = 1000000;
    static constexpr uint32_t kDepthLimit = 10000;

private:
    int Exec(const char16_t* s, size_t n, size_t start);
    void Free();

    QString m_pattern;
    void* m_code = nullptr;
    void* m_data = nullptr;
    void* m_context = nullptr;
    bool m_jit = false;
};

// The pattern that matches s literally (every character that an expression
// would read as an operator escaped with a backslash).
QString QuoteRegEx(const QString& s);

} // namespace qlx
