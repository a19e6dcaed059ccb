// The XML trace file: header, items with local time, escaping, changing and closing destinations.
#include <cctype>
#include <fstream>

#include "logging_fixture.h"

namespace logging_test {
namespace {

// "y/m/d h:m:s.ms": seven decimal numbers without leading zeros between those separators.
bool isTimeText(const std::string& text) {
    // One entry for each of the seven numbers: the character that must follow it, with '\0' for
    // the end of the text.
    const char separators[] = {'/', '/', ' ', ':', ':', '.', '\0'};
    std::size_t at = 0;
    for (char separator : separators) {
        const std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        // Refuses a missing number and a leading zero: "08" fails, while a single "0" is fine.
        if (at == start || (text[start] == '0' && at - start > 1)) return false;
        // After the last number the text must be over, so "70x" is refused.
        if (separator == '\0') return at == text.size();
        if (at == text.size() || text[at] != separator) return false;
        ++at;
    }
    return false;
}

TEST_F(LoggingTest, ATraceIsTheHeaderTheItemsAndTheClosingLine) {
    ASSERT_EQ(setDestination(fileUrl("trace.xml")), 0);
    // Read while the trace is still open, which works because the header is flushed when the file
    // is begun.
    EXPECT_EQ(readFile(path("trace.xml")), traceHeader);
    ASSERT_EQ(setLevel(10), 0);
    EXPECT_EQ(writeFixed("Tavlo", 10, "view ready"), 0);
    EXPECT_EQ(writeFixed("Database", 2, "3 maps"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    EXPECT_EQ(context()->traceFile, nullptr);
    EXPECT_EQ(readFile(path("trace.xml")), traceHeader + fixedItem("Tavlo", 10, "view ready") +
                                               fixedItem("Database", 2, "3 maps") + "</trace>\n");
}

TEST_F(LoggingTest, AWrittenItemCarriesTheLocalTime) {
    ASSERT_EQ(setDestination(fileUrl("now.xml")), 0);
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(log("Nimbra", 4, "port open"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    const std::string text = readFile(path("now.xml"));
    // 9 is the length of the closing line with its line break. The check keeps the substr calls
    // below within the text.
    ASSERT_GE(text.size(), traceHeader.size() + 9);
    EXPECT_EQ(text.substr(0, traceHeader.size()), traceHeader);
    EXPECT_EQ(text.substr(text.size() - 9), "</trace>\n");
    std::istringstream body(text.substr(traceHeader.size(), text.size() - traceHeader.size() - 9));
    std::string lines[7];
    // An item has six lines, so the seventh read finds nothing and leaves its string empty;
    // anything more would show up in lines[6].
    for (std::string& line : lines) std::getline(body, line);
    EXPECT_TRUE(body.eof() || body.peek() == EOF);
    EXPECT_EQ(lines[0], "<item>");
    EXPECT_EQ(lines[1], "<from>Nimbra</from>");
    // "<at>" and "</at>" take 4 + 5 = 9 characters, so a longer line has at least one character of
    // time between them.
    ASSERT_GT(lines[2].size(), 9u);
    EXPECT_EQ(lines[2].substr(0, 4), "<at>");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 5), "</at>");
    EXPECT_TRUE(isTimeText(lines[2].substr(4, lines[2].size() - 9))) << lines[2];
    // The check itself tells a time text from near misses.
    EXPECT_TRUE(isTimeText("2026/12/18 0:5:3.70"));
    EXPECT_FALSE(isTimeText("2026/12/08 0:5:3.70"));
    EXPECT_FALSE(isTimeText("2026/12/18 0:5:3"));
    EXPECT_FALSE(isTimeText("2026/12/18 0:5:3.70x"));
    EXPECT_EQ(lines[3], "<priority>4</priority>");
    EXPECT_EQ(lines[4], "<message>port open</message>");
    EXPECT_EQ(lines[5], "</item>");
    EXPECT_EQ(lines[6], "");
}

TEST_F(LoggingTest, ANewDestinationClosesTheOldTraceFirst) {
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(setDestination(fileUrl("first.xml")), 0);
    EXPECT_EQ(writeFixed("a", 1, "one"), 0);
    ASSERT_EQ(setDestination(fileUrl("second.xml")), 0);
    EXPECT_EQ(writeFixed("b", 2, "two"), 0);
    // The second trace is still open here; the first already has its end line because
    // setDestination closes the old file before it opens the new one.
    EXPECT_EQ(readFile(path("first.xml")), traceHeader + fixedItem("a", 1, "one") + "</trace>\n");
    ASSERT_EQ(unregisterPerformer(instance, 0, logger), 0);
    EXPECT_EQ(deleteLogger(instance, logger), 0);
    // Tells TearDown that the logger is already deleted.
    logger = nullptr;
    EXPECT_EQ(readFile(path("second.xml")), traceHeader + fixedItem("b", 2, "two") + "</trace>\n");
    // The shell's stop after the logger is gone: nobody answers, nothing breaks.
    EXPECT_EQ(setDestination(nullptr), 0);
}

TEST_F(LoggingTest, UnusableDestinationsAreRefusedAndStillCloseTheTrace) {
    struct Case {
        std::string destination;
        int result;
    };
    // -5 means that the text gives no usable file URL, -6 that the URL was fine but the file could
    // not be opened. An empty text is refused, unlike null, which clears the destination and gives
    // 0.
    const Case cases[] = {
        {"", -5}, // the shell's own empty destination
        {"no colon at all", -5},
        {"http://example.org/trace", -5},
        {"file://host", -5}, // a file URL that names no file
        {"file:relative/trace.xml", -5},
        {"file:" + directory + "/missing/trace.xml", -6},
        {"file:" + directory, -6}, // a directory cannot be a trace
    };
    ASSERT_EQ(setLevel(10), 0);
    int round = 0;
    for (const Case& c : cases) {
        const std::string file = "before" + std::to_string(round++) + ".xml";
        // Each round opens a trace of its own first, so that the refused destination has something
        // to close.
        ASSERT_EQ(setDestination(fileUrl(file.c_str())), 0);
        EXPECT_EQ(setDestination(c.destination), c.result) << c.destination;
        EXPECT_EQ(context()->traceFile, nullptr) << c.destination;
        EXPECT_EQ(context()->debuggerFlag, 0) << c.destination;
        EXPECT_EQ(readFile(path(file.c_str())), traceHeader + "</trace>\n") << c.destination;
        // With neither a file nor the debugger output the item is dropped and still answered with
        // 0. The read that follows shows that it did not reach the closed trace.
        EXPECT_EQ(writeFixed("after", 1, "goes nowhere"), 0);
        EXPECT_EQ(readFile(path(file.c_str())), traceHeader + "</trace>\n") << c.destination;
    }
}

TEST_F(LoggingTest, TextsAreEscapedSoTheTraceStaysWellFormed) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Ampersands are escaped even where the text looks escaped already, so "&amp;" becomes
    // "&amp;amp;". Quotes, tabs and line breaks stay. Bytes that are not valid text are replaced
    // one by one: two stray bytes give two replacements, while whole sequences of two, three or
    // four bytes pass unchanged.
    const Case cases[] = {
        {"a<b", "a&lt;b"},
        {"</message><x>", "&lt;/message&gt;&lt;x&gt;"},
        {"fish & chips", "fish &amp; chips"},
        {"&amp;", "&amp;amp;"},
        {"quote \" and ' stay", "quote \" and ' stay"},
        {"tab\tand\nnewline", "tab\tand\nnewline"},
        {"bell\x07", "bell\xEF\xBF\xBD"}, // no XML character
        {"cut \xC3", "cut \xEF\xBF\xBD"}, // a sequence cut short
        {"stray \x80\xFF", "stray \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"M\xC3\xBCnchen \xE2\x82\xAC \xF0\x9F\x97\xBA",
         "M\xC3\xBCnchen \xE2\x82\xAC \xF0\x9F\x97\xBA"},
        {"", ""},
    };
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(setDestination(fileUrl("escaped.xml")), 0);
    std::string expected = traceHeader;
    for (const Case& c : cases) {
        // The same text serves as sender and message, so both fields are shown to be escaped.
        EXPECT_EQ(writeFixed(c.text, 1, c.text), 0);
        expected += fixedItem(c.written, 1, c.written);
    }
    // Null texts must give the same item as empty ones.
    EXPECT_EQ(writeFixed(nullptr, 1, nullptr), 0);
    expected += fixedItem("", 1, "");
    ASSERT_EQ(setDestination(nullptr), 0);
    expected += "</trace>\n";
    EXPECT_EQ(readFile(path("escaped.xml")), expected);
}

TEST_F(LoggingTest, DeletingTheLoggerEndsAnOpenTrace) {
    ASSERT_EQ(setDestination(fileUrl("ended.xml")), 0);
    // Taken out of its role first, so that no writer can find the logger while it is being
    // deleted.
    ASSERT_EQ(unregisterPerformer(instance, 0, logger), 0);
    EXPECT_EQ(deleteLogger(instance, logger), 0);
    logger = nullptr;
    // Nobody cleared the destination, so the end line can only come from deleteLogger.
    EXPECT_EQ(readFile(path("ended.xml")), traceHeader + "</trace>\n");
}

} // namespace
} // namespace logging_test

namespace logging_test {
namespace {

// A bounded trace: the item that takes it over the bound is the last of that file, which is
// ended and kept as ".1" (replacing an older one); the next item begins a new trace. Without
// a bound nothing rotates.
TEST_F(LoggingTest, ABoundedTraceIsKeptAsTheOneBeforeOnceFull) {
    const std::string item = fixedItem("Nimbra", 1, "port gone");
    // Stands for the trace kept by an earlier rotation; it must survive until the bound is really
    // passed.
    std::ofstream(path("log.xml.1")) << "older";
    // Room for the header and exactly one item. The header counts too, so the second item is the
    // one that goes over.
    ASSERT_EQ(loggerBoundTrace(logger, static_cast<long>(traceHeader.size() + item.size())), 0);
    ASSERT_EQ(setDestination(fileUrl("log.xml")), 0);
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(writeFixed("Nimbra", 1, "port gone"), 0); // exactly at the bound: kept
    EXPECT_EQ(readFile(path("log.xml.1")), "older");
    ASSERT_EQ(writeFixed("Nimbra", 1, "port gone"), 0); // over it
    // Both items are in the kept file, since the size is checked only after an item is written.
    // The end line comes on top, so a kept trace is larger than its bound.
    EXPECT_EQ(readFile(path("log.xml.1")), traceHeader + item + item + "</trace>\n");
    // The new trace is begun during the rotation itself and not by the next item, so its header is
    // already there.
    EXPECT_EQ(readFile(path("log.xml")), traceHeader);
    ASSERT_EQ(writeFixed("Tavlo", 2, "map failed"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    EXPECT_EQ(readFile(path("log.xml")),
              traceHeader + fixedItem("Tavlo", 2, "map failed") + "</trace>\n");

    // The bound outlives a change of destination, so it has to be lifted before the next trace can
    // grow freely.
    ASSERT_EQ(loggerBoundTrace(logger, 0), 0);
    ASSERT_EQ(setDestination(fileUrl("free.xml")), 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(writeFixed("Nimbra", 1, "port gone"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    // Header, 50 items and the 9 bytes of the end line: nothing was moved away.
    EXPECT_EQ(readFile(path("free.xml")).size(), traceHeader.size() + 50 * item.size() + 9);
    EXPECT_EQ(readFile(path("free.xml.1")), "");
    EXPECT_EQ(loggerBoundTrace(nullptr, 10), kalmoInvalid);
}

} // namespace
} // namespace logging_test
