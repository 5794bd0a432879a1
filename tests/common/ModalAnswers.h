#pragma once
// The program's modal dialogs answered by a function of the test while the
// object lives; the previous responder comes back when it goes.

#include "base/ui/ModalDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace qlx::test {

class ModalAnswers {
public:
    explicit ModalAnswers(TModalResponder answer)
        : m_previous(SetModalResponder(std::move(answer)))
    {
    }
    ~ModalAnswers() { SetModalResponder(m_previous); }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

private:
    TModalResponder m_previous;
};

// The dialogs answered in the order they open, each by the answer queued
// next (with Then) while the object lives; a dialog with none left fails
// the test and is rejected, and so does an answer no dialog took.
class QueuedModalAnswers {
public:
    QueuedModalAnswers()
        : m_answers([this](QDialog& d) {
            if (m_queue.empty()) {
                ADD_FAILURE() << "no answer for " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // Taken first: the answer may open and answer another dialog.
            TModalResponder answer = std::move(m_queue.front());
            m_queue.pop_front();
            return answer(d);
        })
    {
    }
    ~QueuedModalAnswers() { EXPECT_TRUE(m_queue.empty()) << m_queue.size() << " answers no dialog took"; }
    QueuedModalAnswers(const QueuedModalAnswers&) = delete;
    QueuedModalAnswers& operator=(const QueuedModalAnswers&) = delete;
    // fn(Di&) answers the next dialog, which is a Di, and closes it.
    template <typename Di, typename Fn> void Then(Fn fn)
    {
        m_queue.push_back([fn](QDialog& dialog) {
            auto* d = qobject_cast<Di*>(&dialog);
            EXPECT_NE(d, nullptr) << dialog.objectName().toStdString();
            if (!d)
                return int(QDialog::Rejected);
            fn(*d);
            EXPECT_FALSE(d->isVisible()) << "the answer left " << d->objectName().toStdString() << " open";
            return d->result();
        });
    }

private:
    std::deque<TModalResponder> m_queue;
    ModalAnswers m_answers;
};

} // namespace qlx::test
