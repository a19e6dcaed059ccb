// Registering performers: refused cases, full and restricted roles, order, nested registration.
#include <cctype>
#include <string>
#include <vector>

#include "model_fixture.h"

namespace {

using core_model_test::ModelTest;

// Exercises performer registration on the fixture's three-role instance: roles 0 and 2 hold one
// performer each, while role 1 is unlimited but open only to _registerPerformer. A parameterised
// suite runs the refused calls, and the other tests build up registrations step by step and read
// them back through the count, the earliest performer and an iterator. The tests fix the result
// codes: -5 for an unusable argument, -7 for a role that will not take the performer, -2 for
// unregistering one that is not there. Each test gets a fresh instance and three unregistered
// performers from the fixture.
struct RegistrationCase {
    const char* what;
    bool nullInstance;
    int role;
    bool nullPerformer;
    int expected;
};

class CoreRegistrationRefused : public ModelTest,
                                public ::testing::WithParamInterface<RegistrationCase> {};
class CoreRegistration : public ModelTest {};

TEST_P(CoreRegistrationRefused, ChangesNothing) {
    const RegistrationCase& c = GetParam();
    EXPECT_EQ(registerPerformer(c.nullInstance ? nullptr : instance, c.role,
                                c.nullPerformer ? nullptr : performers[0]),
              c.expected)
        << c.what;
    // The queries go to the fixture's real instance even in the null-instance case, so a refused
    // call that still registered in one of its three roles shows up here.
    for (int role = 0; role < 3; ++role) {
        EXPECT_EQ(getNumberOfPerformers(instance, role), 0) << c.what;
        EXPECT_EQ(getSomePerformer(instance, role), nullptr) << c.what;
    }
}

// Valid roles are 0 to 2, so 3 is the first index past the end. The restricted case runs on an
// empty role, which shows that its -7 comes from the restriction and not from a full role.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreRegistrationRefused,
    ::testing::Values(RegistrationCase{"role equal to the role count", false, 3, false, -5},
                      RegistrationCase{"negative role", false, -1, false, -5},
                      RegistrationCase{"null instance", true, 0, false, -5},
                      RegistrationCase{"null performer", false, 0, true, -5},
                      RegistrationCase{"restricted role, empty", false, 1, false, -7}),
    [](const ::testing::TestParamInfo<RegistrationCase>& info) {
        // Googletest wants unique names without spaces, so only letters and digits are kept: "null
        // instance" becomes "nullinstance". Two descriptions that differ only in spaces or
        // punctuation would clash.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST_F(CoreRegistration, FrameworkFillsRestrictedRoleWithoutLimit) {
    // The index i % 3 runs 0, 1, 2, 0, 1, so performers 0 and 1 are registered twice, and each
    // registration counts.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(_registerPerformer(instance, 1, performers[i % 3]), 0);
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 5);
    EXPECT_EQ(registerPerformer(instance, 1, performers[0]), -7);
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 5);
}

TEST_F(CoreRegistration, FullRoleKeepsFirstUntilItLeaves) {
    ASSERT_EQ(registerPerformer(instance, 0, performers[0]), 0);
    EXPECT_EQ(registerPerformer(instance, 0, performers[1]), -7);
    // The framework's call passes over the restriction but not the maximum, so a second performer
    // is refused here as well.
    EXPECT_EQ(_registerPerformer(instance, 0, performers[1]), -7);
    EXPECT_EQ(getSomePerformer(instance, 0), performers[0]);
    EXPECT_EQ(getNumberOfPerformers(instance, 0), 1);

    ASSERT_EQ(unregisterPerformer(instance, 0, performers[0]), 0);
    EXPECT_EQ(registerPerformer(instance, 0, performers[1]), 0);
    EXPECT_EQ(getSomePerformer(instance, 0), performers[1]);
}

TEST_F(CoreRegistration, SomePerformerIsEarliestStillRegistered) {
    for (Performer* performer : performers)
        ASSERT_EQ(_registerPerformer(instance, 1, performer), 0);
    EXPECT_EQ(getSomePerformer(instance, 1), performers[0]);
    ASSERT_EQ(unregisterPerformer(instance, 1, performers[0]), 0);
    EXPECT_EQ(getSomePerformer(instance, 1), performers[1]);
    // Roles just outside 0 to 2 give null, the same answer as an empty role.
    EXPECT_EQ(getSomePerformer(instance, 3), nullptr);
    EXPECT_EQ(getSomePerformer(instance, -1), nullptr);
}

// Collects what an iterator yields until its first null. The extra calls then check that a
// finished iterator keeps answering null instead of starting again.
std::vector<Performer*> drain(InteractionInstance* instance, int role, int extraCalls) {
    std::vector<Performer*> seen;
    PerformerIterator* iterator = createPerformerIterator(instance, role);
    // An ASSERT macro needs a function returning void, so a null iterator is reported here without
    // ending the function.
    EXPECT_NE(iterator, nullptr);
    while (Performer* performer = getNextPerformer(iterator)) seen.push_back(performer);
    for (int i = 0; i < extraCalls; ++i) EXPECT_EQ(getNextPerformer(iterator), nullptr);
    deletePerformerIterator(iterator);
    return seen;
}

TEST_F(CoreRegistration, IterationFollowsRegistrationOrder) {
    // An empty role still gets an iterator that is not null; its very first step answers null.
    EXPECT_TRUE(drain(instance, 1, 2).empty());

    ASSERT_EQ(_registerPerformer(instance, 1, performers[2]), 0);
    ASSERT_EQ(_registerPerformer(instance, 1, performers[0]), 0);
    ASSERT_EQ(_registerPerformer(instance, 1, performers[1]), 0);
    EXPECT_EQ(drain(instance, 1, 3),
              (std::vector<Performer*>{performers[2], performers[0], performers[1]}));
}

TEST_F(CoreRegistration, UnregisterRemovesOneOfTwoRegistrations) {
    ASSERT_EQ(_registerPerformer(instance, 1, performers[0]), 0);
    ASSERT_EQ(_registerPerformer(instance, 1, performers[1]), 0);
    ASSERT_EQ(_registerPerformer(instance, 1, performers[0]), 0);
    ASSERT_EQ(getNumberOfPerformers(instance, 1), 3);

    // The role holds performers 0, 1, 0. Unregistering performer 0 takes out its earliest entry
    // only, which leaves 1, 0.
    EXPECT_EQ(unregisterPerformer(instance, 1, performers[0]), 0);
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 2);
    EXPECT_EQ(drain(instance, 1, 0), (std::vector<Performer*>{performers[1], performers[0]}));

    EXPECT_EQ(unregisterPerformer(instance, 1, performers[2]), -2);
    // Performer 1 is registered in role 1, but the search is confined to the role that is named.
    EXPECT_EQ(unregisterPerformer(instance, 0, performers[1]), -2);
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 2);
}

TEST_F(CoreRegistration, OnePerformerInSeveralRoles) {
    ASSERT_EQ(registerPerformer(instance, 0, performers[0]), 0);
    ASSERT_EQ(registerPerformer(instance, 2, performers[0]), 0);
    EXPECT_EQ(getSomePerformer(instance, 0), performers[0]);
    EXPECT_EQ(getSomePerformer(instance, 2), performers[0]);
    ASSERT_EQ(unregisterPerformer(instance, 0, performers[0]), 0);
    EXPECT_EQ(getSomePerformer(instance, 2), performers[0]);
}

TEST_F(CoreRegistration, HeldMutexAllowsNestedRegistration) {
    // A handler runs under the instance mutex and may register into the same instance.
    ASSERT_EQ(lockMutex(instance->mutex), 0);
    EXPECT_EQ(registerPerformer(instance, 0, performers[0]), 0);
    EXPECT_EQ(unregisterPerformer(instance, 0, performers[0]), 0);
    // unlockMutex answers nonzero when it gives up a lock and 0 when none is left, while lockMutex
    // answers 0 on success. Had the nested calls kept a lock, the second unlock would also be
    // nonzero.
    EXPECT_NE(unlockMutex(instance->mutex), 0);
    // Balanced: the mutex is free again, not held once more than it was locked.
    EXPECT_EQ(unlockMutex(instance->mutex), 0);
}

TEST_F(CoreRegistration, PerformerRecordKeepsItsWords) {
    int data = 0;
    const char* name = "AppMainDrawingPerformer";
    Performer* performer = generatePerformer(instance, name, &data, 42);
    ASSERT_NE(performer, nullptr);
    EXPECT_EQ(performer->instance, instance);
    EXPECT_EQ(performer->name, name);
    EXPECT_EQ(performer->data, &data);
    EXPECT_EQ(performer->context, 42);
    // The data is a local variable, so deleting the performer must leave it alone. A null instance
    // is accepted for a performer that was never registered.
    EXPECT_EQ(deletePerformer(nullptr, performer), 0);
}

} // namespace
