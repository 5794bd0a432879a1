#pragma once
// The exception types that cross module boundaries. Every handler that shows
// errors to the user shows Message(); EAbort is passed over silently because
// whoever raised it has already told the user (or had nothing to tell).

#include <QByteArray>
#include <QString>

#include <exception>

namespace qlx {

class Exception : public std::exception {
public:
    explicit Exception(const QString& message)
        : m_message(message)
        , m_utf8(message.toUtf8())
    {
    }
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text to show the user for any caught exception: Message() for ours,
// what() for the rest.
inline QString ExceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// An error whose message is meant for the user as it stands.
class SimpleMessageException : public Exception {
public:
    using Exception::Exception;
};

// An export that cannot be done; the message is shown as it stands.
class EExportError : public SimpleMessageException {
public:
    using SimpleMessageException::SimpleMessageException;
};

// Ends an operation without any further message.
class EAbort : public Exception {
public:
    EAbort()
        : Exception(QStringLiteral("Operation aborted"))
    {
    }
    using Exception::Exception;
};

// A stream ended early or holds values that cannot be right.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened (missing, locked, no permission).
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A stream refused to take the bytes written to it.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// Text that should hold a number does not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EArgumentOutOfRangeException : public Exception {
public:
    using Exception::Exception;
};

// An operation a list does not support, or an index outside the list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// The user cancelled a printout; the print run ends quietly.
class EPrintAbort : public Exception {
public:
    EPrintAbort()
        : Exception(QStringLiteral("Print cancelled"))
    {
    }
};

// A file that is damaged or could not be written as a whole (an input/output
// error in the user's terms).
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The XML writer's error text, for callers that asked for no messages.
class XMLException : public Exception {
public:
    using Exception::Exception;
};

} // namespace qlx
