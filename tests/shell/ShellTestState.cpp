// Every shell test starts from the state of a fresh process, whatever ran
// before it in the same process: the program keeps some state for the whole
// process, and a test that starts the program loads it from its own settings
// and leaves it so.

#include "base/Hints.h"

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include <optional>

namespace {

QList<QTranslator*> Translators()
{
    return QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
}

class FreshProcessState : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        m_translators = Translators();
        m_locale = QLocale();
    }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The fill's one-time hint would add a box to every fill, and the
        // tests count the boxes they meet: it is off, and no other hint is;
        // the test of the hint turns it on.
        qlx::SetHintsOffMask(16);
        qlx::SetHintsOffNames({});
        // A program start shows hints in its own window from then on; the
        // tests answer them as message boxes.
        qlx::SetHintPresenter(nullptr);
        // A program start installs the toolkit's translations and the
        // program's locale for its language; the tests expect the toolkit
        // untranslated and the locale of the environment.
        for (QTranslator* t : Translators()) {
            if (!m_translators.contains(t)) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        }
        if (m_locale)
            QLocale::setDefault(*m_locale);
    }

    QList<QTranslator*> m_translators;
    std::optional<QLocale> m_locale;
};

[[maybe_unused]] const bool kFreshProcessState
    = (::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState), true);

} // namespace
