#pragma once
// Properties over generated inputs, run as GoogleTest cases.
//
// Every property runs from a fixed seed of its own (derived from its test
// name), so a failure repeats on every machine and in CI. RC_PARAMS still
// rules where it names a seed or a count: `RC_PARAMS="seed=N"` repeats a
// reported run, `RC_PARAMS="max_success=N"` runs more cases. A shrunk
// failure is kept as a fixed row of the test's own table beside the
// property.
//
//     QLX_PROP(Suite, Name, 500, (const std::vector<int>& v)) { RC_ASSERT(...); }
//     QLX_PROP_F(Fixture, Name, 50, (int x)) { ... uses the fixture ... }

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

namespace qlx::test {

// The seed and count a property runs with.
inline rc::detail::TestParams PropertyParams(const std::string& id, int cases)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    const char* env = std::getenv("RC_PARAMS");
    const std::string given = env ? env : "";
    if (given.find("seed") == std::string::npos) {
        // FNV-1a of the test's name: stable from run to run and machine to
        // machine, different from property to property.
        std::uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : id)
            h = (h ^ c) * 1099511628211ULL;
        params.seed = h;
    }
    if (given.find("max_success") == std::string::npos)
        params.maxSuccess = cases;
    return params;
}

template <typename Testable> void CheckProperty(Testable&& testable, int cases)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    rc::detail::TestMetadata metadata;
    metadata.id = std::string(info->test_suite_name()) + "/" + info->name();
    metadata.description = info->name();
    const auto params = PropertyParams(metadata.id, cases);
    const auto result = rc::detail::checkTestable(std::forward<Testable>(testable), metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream ss;
        rc::detail::printResultMessage(result, ss);
        FAIL() << ss.str() << "\n(seed " << params.seed << "; repeat with RC_PARAMS=\"seed=" << params.seed << "\")";
    }
}

} // namespace qlx::test

#define QLX_PROP(Suite, Name, Cases, ArgList)                                                                          \
    void qlxProp_##Suite##_##Name ArgList;                                                                             \
    TEST(Suite, Name)                                                                                                  \
    {                                                                                                                  \
        ::qlx::test::CheckProperty(&qlxProp_##Suite##_##Name, Cases);                                                  \
    }                                                                                                                  \
    void qlxProp_##Suite##_##Name ArgList

// A property that runs on a fixture, set up and torn down anew for every
// generated case.
#define QLX_PROP_F(Fixture, Name, Cases, ArgList)                                                                      \
    class QlxPropImpl_##Fixture##_##Name : public Fixture {                                                            \
    public:                                                                                                            \
        void rapidCheck_fixtureSetUp() { SetUp(); }                                                                    \
        void TestBody() override { }                                                                                   \
        void operator() ArgList;                                                                                       \
        void rapidCheck_fixtureTearDown() { TearDown(); }                                                              \
    };                                                                                                                 \
    TEST(Fixture##_Property, Name)                                                                                     \
    {                                                                                                                  \
        ::qlx::test::CheckProperty(&::rc::detail::ExecFixture<QlxPropImpl_##Fixture##_##Name>::exec, Cases);           \
    }                                                                                                                  \
    void QlxPropImpl_##Fixture##_##Name::operator() ArgList
