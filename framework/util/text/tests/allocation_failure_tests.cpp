// URLs, items and scans when each allocation in turn fails: error answers and no leaks.
#include <cstdlib>

#include <gtest/gtest.h>

#include "failing_heap.h"
#include "kalmo/text.h"

namespace {

using failing_heap::outstanding;
using failing_heap::stopFailing;

// Later allocations succeed again, so a parse that carried on past the failure would show it.
void failAfter(int allowed) {
    failing_heap::failAfter(allowed, failing_heap::Refusal::onlyTheNext);
}

// In the tests here this is read before stopFailing, while the plan is still the one that was
// armed.
bool failed() { return failing_heap::refused() > 0; }

class TextUrlMemoryExhaustion : public testing::TestWithParam<const char*> {};

// Fails each allocation of a parse in turn until one parse needs no more.
TEST_P(TextUrlMemoryExhaustion, GivesErrorMinusTwoAndLeaksNothing) {
    const char* text = GetParam();
    int failures = 0;
    for (int allowed = 0; allowed < 10; ++allowed) {
        // 99 is neither success nor an error code, so the checks below prove that the parse wrote
        // both outputs.
        int error = 99;
        int position = 99;
        failAfter(allowed);
        ParsedURL* url = parseURL(text, &error, &position);
        bool hitFailure = failed();
        // A refusal that was not used up is still armed here and would otherwise hit some later
        // allocation.
        stopFailing();
        if (!hitFailure) {
            ASSERT_NE(url, nullptr);
            deleteParsedURL(url);
            EXPECT_EQ(outstanding(), 0);
            // Without this check a parse that allocated nothing would pass in the first round with
            // no failure tested.
            EXPECT_GT(failures, 0) << "the parse allocates nothing";
            return;
        }
        ++failures;
        EXPECT_EQ(url, nullptr) << "allocation " << allowed;
        EXPECT_EQ(error, -2) << "allocation " << allowed;
        EXPECT_EQ(position, -1) << "allocation " << allowed;
        EXPECT_EQ(outstanding(), 0) << "allocation " << allowed;
    }
    ADD_FAILURE() << "still failing after 10 allocations";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextUrlMemoryExhaustion,
                         testing::Values("file://host/a.jpg", "file:/a.jpg",
                                         "debug:", "database:/map?select=name:string",
                                         "database:/lai", "positioning:/position"));

TEST(TextItemMemoryExhaustion, GivesNoItemWithBothPointersNullAndLeaksNothing) {
    // An item needs two blocks, one for the name and one for the value. With allowed at 1 the
    // second is refused, so the first must be released and its pointer be null again.
    for (int allowed = 0; allowed < 2; ++allowed) {
        char* name = nullptr;
        char* value = nullptr;
        failAfter(allowed);
        const char* next = parseAttributeValueItem("port=1;", nullptr, ";", &name, &value);
        ASSERT_TRUE(failed());
        stopFailing();
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(value, nullptr);
        EXPECT_EQ(outstanding(), 0);
    }
}

TEST(TextScanMemoryExhaustion, GivesNullWithThePointerNull) {
    // Starting from a non-null pointer shows that the failing call itself sets it to null.
    char mark[] = "mark";
    char* collected = mark;
    failAfter(0);
    EXPECT_EQ(scanAndCollect("a;b", ";", &collected), nullptr);
    EXPECT_TRUE(failed());
    EXPECT_EQ(collected, nullptr);

    collected = mark;
    failAfter(0);
    // The predicate accepts every character, so a copy of "ab" is due and its allocation is the
    // one refused.
    EXPECT_EQ(scanAndCollectPos(
                  "ab", [](int) { return 1; }, &collected),
              nullptr);
    EXPECT_TRUE(failed());
    EXPECT_EQ(collected, nullptr);

    failAfter(0);
    EXPECT_EQ(collect("a"), nullptr);
    EXPECT_TRUE(failed());
    stopFailing();
}

} // namespace
