#pragma once
// The assistant service's request and reply: the JSON body the program
// posts (keys in the service's order) and what a reply means.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qlx {

struct TAssistantRequest {
    QString UserText;
    QString SystemText;
    // "Theme" for theme words; empty for clues.
    QString Task;
    // The interface language code.
    QString Language;
    // The random number sent, 0 to 2147483646.
    uint32_t Salt = 0;
    // The setting "Assistant key" the check value is formed with.
    QString Key;
};

// The check value: the HMAC-MD5 of the random number's decimal text under
// the key, as 32 lower-case hexadecimal digits.
QString AssistantCheckValue(uint32_t salt, const QString& key);

// The compact UTF-8 JSON body; carriage returns are dropped from both
// messages.
QByteArray AssistantRequestBody(const TAssistantRequest& r);

// The service's address: the base setting with the service path appended;
// empty when the base is empty, not https, or http to another computer.
QString AssistantEndpoint(const QString& base);

struct TAssistantReply {
    bool IsError = false;
    // The error text, or the model's answer.
    QString Text;
    // user_tokens div used_tokens; -1 when unknown.
    int64_t RemainingRequests = -1;
    // user_tokens when it was read, else 0. Both counts are whole numbers
    // from 0 to 2^53 as the reply gives them; any other value is unread.
    int64_t RemainingTokens = 0;
};

TAssistantReply ParseAssistantReply(const QByteArray& body);

// Limits of what is sent and taken: the request body, the reply, and the
// service's text as shown in a message.
constexpr qsizetype kAssistantMaxBody = 64 * 1024;
constexpr qsizetype kAssistantMaxReply = 1024 * 1024;
constexpr qsizetype kAssistantMaxShown = 2000;

} // namespace qlx
