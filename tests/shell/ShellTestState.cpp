// Every shell test starts from the state of a fresh process, whatever ran
// before it in the same process: the program keeps some state for the whole
// process, and a test that starts the program loads it from its own settings
// and leaves it so.

#include "base/Hints.h"

#include <gtest/gtest.h>

namespace {

class FreshProcessState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The fill's one-time hint would add a box to every fill, and the
        // tests count the boxes they meet: it is off, and no other hint is;
        // the test of the hint turns it on.
        qlx::SetHintsOffMask(16);
        qlx::SetHintsOffNames({});
    }
};

[[maybe_unused]] const bool kFreshProcessState
    = (::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState), true);

} // namespace
