#pragma once
// Errors of the grid model that carry a message for the user, shown by the
// common handler as they stand.

#include <QString>

#include <stdexcept>

namespace qlx {

class EGridMessage : public std::runtime_error {
public:
    explicit EGridMessage(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A chain of bends or linked clues that loops or leads outside the grid.
inline QString CorruptLinkMessage()
{
    return QStringLiteral(
        "Error getting word, long corrupted linked. Please report the error along with details of what edits "
        "you made to the puzzle leading to this error.");
}

} // namespace qlx
