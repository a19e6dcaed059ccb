// The query language on its own: select lists, filters, whole query texts.
#include <gtest/gtest.h>

#include <string>

#include "database/quoted_text.h"
#include "query_language.h"

namespace {

using database::Filter;
using database::FilterSubject;
using database::MapSelection;
using database::Operand;
using database::ParsedQuery;
using database::SelectItemKind;
using database::SelectList;
using database::TableKind;

// A compact picture of a select list: f(name:type), j(a|b:type/"lit"), [..], {..}, joined by &.
std::string describe(const SelectList& list) {
    // Groups are described by recursion, so nesting in the result mirrors nesting in the list.
    // Tests can then compare a whole tree as one string.
    std::string out;
    for (const auto& item : list) {
        if (!out.empty()) out += "&";
        switch (item.kind) {
        case SelectItemKind::field:
            out += "f(" + item.fieldName + ":" + item.valueType + ")";
            break;
        case SelectItemKind::joined: {
            std::string names;
            // The separator goes in front of each name but the first, so first and last become
            // first|last.
            for (const auto& name : item.fieldNames) names += (names.empty() ? "" : "|") + name;
            out += "j(" + names + ":" + item.valueType + "/\"" + item.literal + "\")";
            break;
        }
        // Bracket and brace items must carry a group, since it is dereferenced without a check. An
        // empty group gives a bare pair of brackets.
        case SelectItemKind::bracket: out += "[" + describe(*item.group) + "]"; break;
        case SelectItemKind::brace: out += "{" + describe(*item.group) + "}"; break;
        }
    }
    return out;
}

// A text and what it should become.
struct TextCase {
    const char* text;
    const char* expected;
};

// Parsing reports no error. It returns the items before the first bad one, so a caller sees a
// shorter or empty list. In a:string&b:float&c:string the unknown type float stops the parser, and
// c is lost although it is well formed.
TEST(SelectList, ParsesItemsAndCutsAtTheFirstThatDoesNot) {
    // A group counts as one item: if it is not closed properly, nothing inside it survives. A bad
    // start also empties the result, since no earlier item is there to keep.
    const TextCase cases[] = {
        {"name:string", "f(name:string)"},
        {"name:string&id:int32&x:int64&d:double&m:mime&b:bool",
         "f(name:string)&f(id:int32)&f(x:int64)&f(d:double)&f(m:mime)&f(b:bool)"},
        {"[calibration.world.y:string]", "[f(calibration.world.y:string)]"},
        {"{a:int32&b:bool}&c:string", "{f(a:int32)&f(b:bool)}&f(c:string)"},
        {"[[a:string]]", "[[f(a:string)]]"},
        {"first&last:string/\", \"", "j(first|last:string/\", \")"},
        {"a:string&b:float&c:string", "f(a:string)"}, // an unknown type cuts the list
        {"a:int32&nocolon", "f(a:int32)"},
        {"a:int64/\"x\"", ""},   // joined items are strings only
        {"a:string/\"open", ""}, // unclosed literal
        {"a:string/x", ""},      // no quote after "/"
        {"[a:string", ""},       // group never closed
        {"[a:string}", ""},      // closed by the other bracket
        {"[]", "[]"},
        {"[]&a:string", ""}, // a field name runs to the next ":"
        {"a:string)ignored", "f(a:string)"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(describe(database::parseSelectList(c.text)), c.expected) << c.text;
    }
}

TEST(SelectList, DeepNestingIsRefusedNotFollowed) {
    // With no closing bracket this text yields an empty list in any case. What matters is that the
    // call comes back without descending 10000 levels and exhausting the stack.
    std::string deep(10000, '[');
    EXPECT_TRUE(database::parseSelectList(deep.c_str()).empty());
    // Exactly the limit still parses, as one outer item.
    std::string allowed = std::string(database::selectNestingLimit, '[') + "a:string" +
                          std::string(database::selectNestingLimit, ']');
    EXPECT_EQ(database::parseSelectList(allowed.c_str()).size(), 1u);
    // One level more refuses the whole item. It is not cut down to the depth that would fit.
    std::string tooDeep = "[" + allowed + "]";
    EXPECT_TRUE(database::parseSelectList(tooDeep.c_str()).empty());
}

// The operand kinds count only when the text parses. Rows that fail carry field as a filler.
struct FilterCase {
    const char* text;
    bool parses;
    Operand::Kind left;
    Operand::Kind right;
};

// Fields, numbers and quoted texts may stand on either side of the sign. Whatever follows the
// second operand is ignored, but a space before the sign makes the filter fail.
TEST(Filter, ParsesTwoOperandsAroundAnEqualsSign) {
    using K = Operand::Kind;
    const FilterCase cases[] = {
        {"source=\"file:/a,b.jpg\"", true, K::field, K::text},
        {"id=12", true, K::field, K::number},
        {"12=id", true, K::number, K::field},
        {"\"a\"=\"a\"trailing text", true, K::text, K::text},
        {"id=0", true, K::field, K::number},
        {"source", false, K::field, K::field},
        {"source=\"never closed", false, K::field, K::field},
        {"=5", false, K::field, K::field},
        {"id=", false, K::field, K::field},
        {"id =5", false, K::field, K::field},
        {"", false, K::field, K::field},
    };
    for (const FilterCase& c : cases) {
        Filter filter;
        ASSERT_EQ(database::parseFilter(c.text, filter), c.parses) << c.text;
        if (!c.parses) continue;
        EXPECT_EQ(filter.left.kind, c.left) << c.text;
        EXPECT_EQ(filter.right.kind, c.right) << c.text;
    }
    Filter filter;
    // The stored text is without its quotes, and the comma inside them is kept.
    ASSERT_TRUE(database::parseFilter("source=\"a,b\"", filter));
    EXPECT_EQ(filter.right.text, "a,b");
    // A number too large for 64 bits stops at the largest value and does not wrap round to some
    // other handle.
    ASSERT_TRUE(database::parseFilter("id=99999999999999999999999", filter));
    EXPECT_EQ(filter.right.number, INT64_MAX);
}

// A filter that parses, the source of the record it is tried on, and whether it should hold.
struct EvaluationCase {
    const char* filter;
    const char* source; // null: a record without source
    bool expected;
};

TEST(Filter, ComparesTypedValues) {
    // The item of handle 7 belongs to the record under test; no other does.
    const auto itemOfRecord = [](const void*, std::int64_t handle) { return handle == 7; };
    // Values of different types are never converted: the text "7" does not equal the number 7. A
    // field without a value makes the comparison false, and id has a meaning only against a
    // number, so even id=id is false.
    const EvaluationCase cases[] = {
        {"source=\"file:/m.jpg\"", "file:/m.jpg", true},
        {"\"file:/m.jpg\"=source", "file:/m.jpg", true},
        {"source=\"file:/m.jp\"", "file:/m.jpg", false},
        {"source=\"\"", nullptr, false}, // no source: nothing compares true
        {"source=source", "x", true},
        {"id=0", nullptr, true},
        {"id=7", "x", true},
        {"7=id", "x", true},
        {"id=8", "x", false},
        {"id=id", "x", false},
        {"id=\"7\"", "x", false},
        {"5=5", nullptr, true},
        {"5=6", nullptr, false},
        {"name=\"x\"", "x", false}, // no value: false
        {"\"a\"=\"a\"", nullptr, true},
        {"\"7\"=7", nullptr, false},
    };
    for (const EvaluationCase& c : cases) {
        Filter filter;
        ASSERT_TRUE(database::parseFilter(c.filter, filter)) << c.filter;
        FilterSubject subject{c.source, itemOfRecord, nullptr};
        EXPECT_EQ(database::evaluateFilter(filter, subject), c.expected) << c.filter;
    }
}

// For a failing text only the status is compared, so the remaining members of such a row are
// fillers.
struct QueryCase {
    const char* text;
    int status;
    TableKind table;
    bool hasSelect;
    bool hasFilter;
};

// A bad filter outranks an unknown table: database:/tracks alone gives -9, but with filter=source
// behind it gives -2. Unknown keys such as other=1 are skipped without an error. An empty select
// still counts as present, which matters because a map query without select serves the payload and
// one with an empty select serves nothing.
TEST(QueryText, GivesTableSelectAndFilterOrTheDocumentedFailure) {
    const QueryCase cases[] = {
        {"database:/map", 0, TableKind::map, false, false},
        {"database:/lai", 0, TableKind::lai, false, false},
        {"database:/gpx?select=name:string", 0, TableKind::gpx, true, false},
        {"database:/map?select=name:string", 0, TableKind::map, true, false},
        {"database:/map?filter=source=\"file:/a,b\"", 0, TableKind::map, false, true},
        {"database:/map?filter=id=3,select=name:string", 0, TableKind::map, true, true},
        {"database:/map?other=1,select=name:string", 0, TableKind::map, true, false},
        {"database:/map?select=", 0, TableKind::map, true, false},
        {"database:/tracks", -9, TableKind::none, false, false},
        {"database:/", -9, TableKind::none, false, false},
        {"database:/?select=name:string", -9, TableKind::none, false, false},
        {"database:/tracks?filter=source", -2, TableKind::none, false, false},
        {"database:/map?filter=source", -2, TableKind::none, false, false},
        {"database:/map?filter=source=\"open", -2, TableKind::none, false, false},
        {"database:/map?filter=", -2, TableKind::none, false, false},
        {"file:/map", -5, TableKind::none, false, false},
        {"positioning:/position", -5, TableKind::none, false, false},
        {"database:map", -5, TableKind::none, false, false},
        {"nocolon", -5, TableKind::none, false, false},
    };
    for (const QueryCase& c : cases) {
        const ParsedQuery query = database::parseQuery(c.text);
        EXPECT_EQ(query.status, c.status) << c.text;
        if (c.status != 0) continue;
        EXPECT_EQ(query.table, c.table) << c.text;
        EXPECT_EQ(query.hasSelect, c.hasSelect) << c.text;
        EXPECT_EQ(query.hasFilter, c.hasFilter) << c.text;
    }
}

// A later select or filter replaces the earlier one. The lists are not joined, so name:string is
// gone from the result.
TEST(QueryText, TheLastOfARepeatedKeyCounts) {
    const ParsedQuery query = database::parseQuery(
        "database:/"
        "map?select=name:string,select=[calibration.map.x:string],filter=id=1,filter=id=2");
    ASSERT_EQ(query.status, 0);
    EXPECT_EQ(describe(query.select), "[f(calibration.map.x:string)]");
    EXPECT_EQ(query.filter.right.number, 2);
}

// Quoting and parsing must be exact inverses. Each text is tried at the end of a filter, and again
// with a select behind it, where a wrongly placed closing quote would spoil the select too.
TEST(QuotedText, EveryTextReadsBackAsItselfInAFilterAndAmongOtherItems) {
    // The row that starts with x holds a quote followed by what looks like a further select.
    // Escaping that quote keeps the rest as plain text; otherwise the source would end after x.
    const TextCase cases[] = {
        {"file:/maps/a.png", "\"file:/maps/a.png\""},
        {"", "\"\""},
        {"a\"b.png", "\"a\\\"b.png\""},
        {"C:\\maps\\", "\"C:\\\\maps\\\\\""},
        {"\"", "\"\\\"\""},
        {"\\\"", "\"\\\\\\\"\""},
        {"x\",select=id:int32,y=\"", "\"x\\\",select=id:int32,y=\\\"\""},
        {"a=b,c", "\"a=b,c\""},
    };
    for (const TextCase& c : cases) {
        const std::string quoted = database::quotedForQuery(c.text);
        EXPECT_EQ(quoted, c.expected) << c.text;
        Filter filter;
        // The string passed in is a temporary that is gone after this statement, while the
        // filter's text is read on the next line. The filter must therefore own its text and not
        // point into the input.
        ASSERT_TRUE(database::parseFilter(("source=" + quoted).c_str(), filter)) << quoted;
        EXPECT_EQ(filter.right.text, c.text) << quoted;
        const ParsedQuery query = database::parseQuery(
            ("database:/map?filter=source=" + quoted + ",select=name:string").c_str());
        ASSERT_EQ(query.status, kalmoOk) << quoted;
        EXPECT_EQ(query.filter.right.text, c.text) << quoted;
        EXPECT_EQ(describe(query.select), "f(name:string)") << quoted;
    }
}

// A filter whose right operand holds escapes, and the text that should be left after unquoting.
struct UnquotingCase {
    const char* filter;
    bool parses;
    const char* text; // the right operand's text when it parses
};

// Escapes are read from left to right in pairs. Two backslashes before a quote make one backslash
// and leave the quote free to close the text, while a single backslash takes the quote into the
// text and leaves it open.
TEST(QuotedText, ABackslashEscapesOnlyAQuoteOrABackslash) {
    const UnquotingCase cases[] = {
        {"id=\"a\\\"b\"", true, "a\"b"},
        {"id=\"a\\\\b\"", true, "a\\b"},
        {"id=\"a\\nb\"", true, "a\\nb"},     // any other character keeps its backslash
        {"id=\"C:\\dir\"", true, "C:\\dir"}, // so paths written before read the same
        {"id=\"a\\\\\"x", true, "a\\"},      // an escaped backslash does not hide the quote
        {"id=\"a\\\"", false, ""},           // the only quote after "a" is escaped
        {"id=\"a\\", false, ""},
    };
    for (const UnquotingCase& c : cases) {
        Filter filter;
        ASSERT_EQ(database::parseFilter(c.filter, filter), c.parses) << c.filter;
        if (c.parses) {
            EXPECT_EQ(filter.right.text, c.text) << c.filter;
        }
    }
    // Literals in a select list follow the same escape rule. The literal read here is a quote, a
    // dash and a backslash, and describe puts plain quotes round it without escaping again, which
    // is why the expected text looks unbalanced.
    EXPECT_EQ(describe(database::parseSelectList("a&b:string/\"\\\"-\\\\\"")),
              "j(a|b:string/\"\"-\\\")");
}

// A select text and the one thing that access should serve for it.
struct SelectionCase {
    const char* select; // null: no select
    MapSelection expected;
};

// Only the last item of the list counts, and within a bracket group only its last field. So name
// followed by calibration.world.y in brackets selects the latter, while the reverse order selects
// nothing, because name is served only outside brackets and the calibration fields only directly
// inside one pair.
TEST(MapSelection, TheLastItemDecides) {
    const SelectionCase cases[] = {
        {nullptr, MapSelection::payload},
        {"name:string", MapSelection::name},
        {"[calibration.map.x:string]&name:string", MapSelection::name},
        {"name:int32", MapSelection::nothing},
        {"[calibration.map.x:string]", MapSelection::calibrationMapX},
        {"[calibration.map.y:string]", MapSelection::calibrationMapY},
        {"name:string&[calibration.world.x:string]", MapSelection::calibrationWorldX},
        {"[name:string&calibration.world.y:string]", MapSelection::calibrationWorldY},
        {"[calibration.world.y:string&name:string]", MapSelection::nothing},
        {"[calibration.map.x:int64]", MapSelection::nothing},
        {"{calibration.map.x:string}", MapSelection::nothing},
        {"[[calibration.map.x:string]]", MapSelection::nothing},
        {"calibration.map.x:string", MapSelection::nothing},
        {"first&last:string/\" \"", MapSelection::nothing},
        {"[]", MapSelection::nothing},
        {"", MapSelection::nothing},
    };
    for (const SelectionCase& c : cases) {
        // The first row passes null, so the parser has to accept it.
        const SelectList list = database::parseSelectList(c.select);
        // Whether a select was given is passed separately, because the list cannot tell: no select
        // means the payload, whereas an empty select, or one cut down to nothing by the parser,
        // means that nothing is served.
        EXPECT_EQ(database::mapSelectionOf(c.select != nullptr, list), c.expected)
            << (c.select ? c.select : "(none)");
    }
}

} // namespace
