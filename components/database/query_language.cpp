// Parsing and evaluating the query language.
#include "query_language.h"

#include <cstring>
#include <limits>

#include "kalmo.h"

namespace database {
namespace {

// Turns the text of a database URL into a ParsedQuery, then decides whether a record passes its
// filter and what a map record serves. parseQuery has parseURL split the URL, cuts the part behind
// the table into name=value items and passes the values to parseFilter and parseSelectList. The
// item and operand parsers take a position in a null-terminated text and return the position after
// what they read, or null on failure; parseList instead returns where it stopped. evaluateFilter
// and mapSelectionOf work later on the parsed structures, without the text.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the whole word and its case, so "String" and "int" are no types.
bool isValueType(const std::string& type) {
    static const char* const types[] = {"int32", "int64", "double", "string", "mime", "bool"};
    for (const char* known : types) {
        if (type == known) return true;
    }
    return false;
}

// Declared ahead because parseItem and parseList call each other for nested groups.
const char* parseList(const char* text, SelectList& list, int depth);

// The closing quote of the quoted text that opens at quote, or null when it is never closed.
// Inside, a backslash takes the next character along, so \" and \\ do not close the text.
const char* closingQuoteOf(const char* quote) {
    for (const char* at = quote + 1; *at != '\0'; ++at) {
        if (*at == '"') return at;
        // The test of at[1] matters for a text that ends in a backslash: skipping there would land
        // on the terminator, and the loop's own ++at would step past it.
        if (*at == '\\' && at[1] != '\0') ++at;
    }
    return nullptr;
}

// The content between quote and its closing quote: \" and \\ stand for " and \; a backslash
// before anything else stays as it is.
std::string unquoted(const char* quote, const char* closing) {
    std::string content;
    for (const char* at = quote + 1; at < closing; ++at) {
        // closing is a quote that no backslash escapes, so a pair skipped here lies wholly before
        // it. The content a\"b\n comes out as a"b\n: the first backslash drops out, the second
        // stays.
        if (*at == '\\' && (at[1] == '"' || at[1] == '\\')) ++at;
        content += *at;
    }
    return content;
}

// The first c outside quoted texts, or null.
const char* findOutsideQuotes(const char* text, char c) {
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == c) return at;
        if (*at == '"') {
            const char* closing = closingQuoteOf(at);
            // A quote that stays open takes the rest of the text with it, so no separator after it
            // counts.
            if (closing == nullptr) return nullptr;
            at = closing;
        }
    }
    return nullptr;
}

// One name=value item of a query's list, where "=" and "," count outside quoted texts only.
// Gives the position after the item's "," (or at the end); null when no "=" is left.
const char* nextItem(const char* text, std::string& name, std::string& value) {
    const char* equals = findOutsideQuotes(text, '=');
    if (equals == nullptr) return nullptr;
    const char* valueStart = equals + 1;
    // In filter=source="a,b",select=name:string the first item gets the value source="a,b". The
    // comma inside the quotes is passed over, and the second "=" belongs to the value because the
    // search for "=" ended at the first.
    const char* comma = findOutsideQuotes(valueStart, ',');
    const char* valueEnd = comma != nullptr ? comma : valueStart + std::strlen(valueStart);
    name.assign(text, equals);
    value.assign(valueStart, valueEnd);
    // The result lies behind the "=" just found, so a caller that loops on it makes progress until
    // it reaches the terminator.
    return comma != nullptr ? comma + 1 : valueEnd;
}

// One item from text into item; the position after it, or null when it does not parse.
const char* parseItem(const char* text, SelectItem& item, int depth) {
    if (*text == '[' || *text == '{') {
        const char closing = *text == '[' ? ']' : '}';
        // The outermost list has depth 0, so 32 groups inside one another parse and a 33rd does
        // not. This bounds the recursion through parseList.
        if (depth >= selectNestingLimit) return nullptr;
        auto group = std::make_unique<SelectList>();
        const char* after = parseList(text + 1, *group, depth + 1);
        // parseList reports no failure, so the character it stopped at decides. The text [] stops
        // at once on "]" and gives an empty group; [a:string} stops on "}" and fails.
        if (*after != closing) return nullptr;
        item.kind = closing == ']' ? SelectItemKind::bracket : SelectItemKind::brace;
        item.group = std::move(group);
        return after + 1;
    }
    // The name is whatever stands before the next ":", unchecked. "&" splits it only when a
    // literal follows: a&b:string is a single field named a&b.
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return nullptr;
    std::string name(text, colon);
    const char* typeEnd = colon + 1;
    while (isNameCharacter(*typeEnd)) ++typeEnd;
    std::string type(colon + 1, typeEnd);
    if (*typeEnd == '/') {
        if (type != "string" || typeEnd[1] != '"') return nullptr;
        const char* quote = typeEnd + 1;
        const char* closingQuote = closingQuoteOf(quote);
        if (closingQuote == nullptr) return nullptr;
        item.kind = SelectItemKind::joined;
        std::size_t start = 0;
        for (;;) {
            const std::size_t ampersand = name.find('&', start);
            // For the last name ampersand is npos, and the huge length that results is cut by
            // substr to what is left. a&b gives "a", then "b".
            item.fieldNames.push_back(name.substr(start, ampersand - start));
            if (ampersand == std::string::npos) break;
            start = ampersand + 1;
        }
        item.valueType = std::move(type);
        item.literal = unquoted(quote, closingQuote);
        return closingQuote + 1;
    }
    if (!isValueType(type)) return nullptr;
    item.kind = SelectItemKind::field;
    item.fieldName = std::move(name);
    item.valueType = std::move(type);
    return typeEnd;
}

// Items separated by "&"; gives the position where the list ended (at an item that did not
// parse, or at the character after the last item).
const char* parseList(const char* text, SelectList& list, int depth) {
    for (;;) {
        SelectItem item;
        const char* after = parseItem(text, item, depth);
        // Returning the start of the failed item, not null, keeps the items read before it. It
        // also lets a group end in "&": [a:string&] stops on "]" and closes normally.
        if (after == nullptr) return text;
        list.push_back(std::move(item));
        if (*after != '&') return after;
        text = after + 1;
    }
}

// One operand; the position after it, or null.
const char* parseOperand(const char* text, Operand& operand) {
    if (*text == '"') {
        const char* closing = closingQuoteOf(text);
        if (closing == nullptr) return nullptr;
        operand.kind = Operand::Kind::text;
        operand.text = unquoted(text, closing);
        return closing + 1;
    }
    // Tested before the name characters, which include digits, so an operand that starts with a
    // digit is a number: 12ab reads as 12 and stops at the a. A sign is not accepted.
    if (isDigit(*text)) {
        // atoi's reading, but saturated instead of overflowing.
        constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
        std::int64_t value = 0;
        while (isDigit(*text)) {
            const int digit = *text - '0';
            // Compares before multiplying, so the product cannot overflow. With value
            // 922337203685477580 a digit 7 still gives exactly the maximum, while an 8 saturates;
            // once there, further digits leave it at the maximum.
            value = value > (maximum - digit) / 10 ? maximum : value * 10 + digit;
            ++text;
        }
        operand.kind = Operand::Kind::number;
        operand.number = value;
        return text;
    }
    if (isNameCharacter(*text)) {
        const char* end = text;
        while (isNameCharacter(*end)) ++end;
        operand.kind = Operand::Kind::field;
        operand.text.assign(text, end);
        return end;
    }
    return nullptr;
}

// A typed value of an operand for one record.
struct Value {
    // none marks an unknown field or a missing source and equals nothing. identity carries no
    // number, because a record can be named by several handles; evaluateFilter asks the subject
    // instead.
    enum class Kind { none, text, number, identity } kind = Kind::none;
    // Borrowed from the operand or the subject, so a Value must not outlive either.
    const char* text = nullptr;
    std::int64_t number = 0;
};

Value valueOf(const Operand& operand, const FilterSubject& subject) {
    Value value;
    switch (operand.kind) {
    case Operand::Kind::text:
        value.kind = Value::Kind::text;
        value.text = operand.text.c_str();
        break;
    case Operand::Kind::number:
        value.kind = Value::Kind::number;
        value.number = operand.number;
        break;
    case Operand::Kind::field:
        if (operand.text == "source") {
            if (subject.source != nullptr) {
                value.kind = Value::Kind::text;
                value.text = subject.source;
            }
        } else if (operand.text == "id") {
            value.kind = Value::Kind::identity;
        }
        break;
    }
    return value;
}

// Handle 0 matches whatever the record is, so id=0 lets each record through. Another number needs
// the subject's callback and matches nothing without one.
bool identityMatches(std::int64_t number, const FilterSubject& subject) {
    return number == 0 ||
           (subject.isItemOfRecord != nullptr && subject.isItemOfRecord(subject.context, number));
}

// parseURL's own code for memory that ran out.
constexpr int urlOutOfMemory = -2;

// Releases the parsed URL on each way out of parseQuery, exceptions included. A copy would release
// it twice.
struct UrlHolder {
    ParsedURL* url;
    ~UrlHolder() { deleteParsedURL(url); }
};

} // namespace

// Drops the position where parseList stopped, so text behind the last good item is ignored. A null
// text gives an empty list.
SelectList parseSelectList(const char* text) {
    SelectList list;
    if (text != nullptr) parseList(text, list, 0);
    return list;
}

// On failure filter.left may already be filled, so the contents count only when the result is
// true.
bool parseFilter(const char* text, Filter& filter) {
    if (text == nullptr) return false;
    const char* after = parseOperand(text, filter.left);
    if (after == nullptr || *after != '=') return false;
    return parseOperand(after + 1, filter.right) != nullptr;
}

// The operands may stand in either order: id=5 and 5=id ask the same. Mixed kinds, such as
// source=5, are false, and so is id=id.
bool evaluateFilter(const Filter& filter, const FilterSubject& subject) {
    const Value a = valueOf(filter.left, subject);
    const Value b = valueOf(filter.right, subject);
    using K = Value::Kind;
    if (a.kind == K::text && b.kind == K::text) return std::strcmp(a.text, b.text) == 0;
    if (a.kind == K::number && b.kind == K::number) return a.number == b.number;
    if (a.kind == K::identity && b.kind == K::number) return identityMatches(b.number, subject);
    if (a.kind == K::number && b.kind == K::identity) return identityMatches(a.number, subject);
    return false;
}

// Checks run in a fixed order, and the first failure sets the status: the URL, its kind, the
// filter, then the table. A bad filter on an unknown table therefore gives kalmoNotFound, not
// kalmoNoSuchTable.
ParsedQuery parseQuery(const char* text) {
    ParsedQuery query;
    int error = 0;
    UrlHolder url{text != nullptr ? parseURL(text, &error, nullptr) : nullptr};
    if (url.url == nullptr) {
        query.status = error == urlOutOfMemory ? kalmoFailed : kalmoInvalid;
        return query;
    }
    if (url.url->kind != urlKindDatabase) {
        query.status = kalmoInvalid;
        return query;
    }
    // Points into the parsed URL, as table does below, so both are valid only while the holder
    // lives.
    const char* items = url.url->second;
    bool selectGiven = false;
    std::string selectText;
    bool filterGiven = false;
    std::string filterText;
    std::string name;
    std::string value;
    // Without an "=" the rest is ignored.
    while (items != nullptr && *items != '\0') {
        const char* next = nextItem(items, name, value);
        if (next == nullptr) break;
        if (name == "select") {
            selectGiven = true;
            // A later item of the same name replaces the earlier one. Names other than select and
            // filter are passed over.
            selectText = value;
        } else if (name == "filter") {
            filterGiven = true;
            filterText = value;
        }
        items = next;
    }
    if (filterGiven) {
        if (!parseFilter(filterText.c_str(), query.filter)) {
            query.status = kalmoNotFound;
            return query;
        }
        query.hasFilter = true;
    }
    const char* table = url.url->first;
    if (table != nullptr && std::strcmp(table, "map") == 0) {
        query.table = TableKind::map;
    } else if (table != nullptr && std::strcmp(table, "lai") == 0) {
        query.table = TableKind::lai;
    } else if (table != nullptr && std::strcmp(table, "gpx") == 0) {
        query.table = TableKind::gpx;
    } else {
        query.status = kalmoNoSuchTable;
        return query;
    }
    if (selectGiven) {
        // Set even when the list comes out empty, since mapSelectionOf tells "no select" (the
        // payload) from "a select that names nothing usable" (nothing).
        query.hasSelect = true;
        query.select = parseSelectList(selectText.c_str());
    }
    return query;
}

// Only the last item of the list decides: name:string&projection:string selects the projection.
// Joined items and brace groups select nothing.
MapSelection mapSelectionOf(bool hasSelect, const SelectList& select) {
    if (!hasSelect) return MapSelection::payload;
    if (select.empty()) return MapSelection::nothing;
    const SelectItem& last = select.back();
    if (last.kind == SelectItemKind::field) {
        if (last.valueType != "string") return MapSelection::nothing;
        if (last.fieldName == "name") return MapSelection::name;
        return last.fieldName == "projection" ? MapSelection::projection : MapSelection::nothing;
    }
    if (last.kind != SelectItemKind::bracket || last.group->empty()) return MapSelection::nothing;
    // Within a bracket group the last item decides again, and a further nested group selects
    // nothing. Dereferencing group relies on parseItem, which sets it together with the bracket
    // kind.
    const SelectItem& inner = last.group->back();
    if (inner.kind != SelectItemKind::field || inner.valueType != "string") {
        return MapSelection::nothing;
    }
    if (inner.fieldName == "calibration.map.x") return MapSelection::calibrationMapX;
    if (inner.fieldName == "calibration.map.y") return MapSelection::calibrationMapY;
    if (inner.fieldName == "calibration.world.x") return MapSelection::calibrationWorldX;
    if (inner.fieldName == "calibration.world.y") return MapSelection::calibrationWorldY;
    return MapSelection::nothing;
}

} // namespace database
