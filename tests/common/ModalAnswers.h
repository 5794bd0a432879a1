#pragma once
// The program's modal dialogs answered by a function of the test while the
// object lives; the previous responder comes back when it goes.

#include "base/ui/ModalDialogs.h"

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

} // namespace qlx::test
