// The query language of "database:" URLs: the table, the select list and the filter.
// Queries come from other components' configuration and are outside input: every parser
// here takes any text and either gives a result or fails, never reading past the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kalmo/base.h"

namespace database {

struct SelectItem;

using SelectList = std::vector<SelectItem>;

enum class SelectItemKind {
    field,   // name:type
    joined,  // name&name:string/"literal"
    bracket, // [list]
    brace,   // {list}
};

struct SelectItem {
    SelectItemKind kind = SelectItemKind::field;
    std::string fieldName;               // field item
    std::string valueType;               // field and joined items
    std::vector<std::string> fieldNames; // joined item
    std::string literal;                 // joined item
    std::unique_ptr<SelectList> group;   // bracket and brace groups
};

// Reads a select list; an item that does not parse ends the list there, so the result may
// be empty. Groups nest at most selectNestingLimit deep; a deeper group does not parse.
inline constexpr int selectNestingLimit = 32;
SelectList parseSelectList(const char* text);

struct Operand {
    enum class Kind { text, number, field };
    Kind kind = Kind::text;
    std::string text;        // a text's content, unquoted (quoted_text.h), or a field name
    std::int64_t number = 0; // saturated at the 64-bit bounds
};

struct Filter {
    Operand left;
    Operand right;
};

// operand "=" operand, anything after the second operand ignored. False when it does not
// parse.
bool parseFilter(const char* text, Filter& filter);

// What a filter compares a record with.
struct FilterSubject {
    const char* source; // the map's source text; null for a record that has none
    // Whether a number is the handle of a live item whose record is this record.
    bool (*isItemOfRecord)(const void* context, std::int64_t handle);
    const void* context;
};

bool evaluateFilter(const Filter& filter, const FilterSubject& subject);

enum class TableKind { none, map, lai, gpx };

struct ParsedQuery {
    // kalmoOk; kalmoInvalid (not a database URL), kalmoNotFound (a filter that does not parse),
    // kalmoNoSuchTable (unknown table), kalmoFailed (memory ran out while splitting the URL).
    int status = kalmoOk;
    TableKind table = TableKind::none;
    bool hasSelect = false;
    SelectList select;
    bool hasFilter = false;
    Filter filter;
};

// Reads a whole query text: "database:/" table ["?" key=value{,key=value}], where "=" and ","
// inside quoted texts belong to the text. Throws only std::bad_alloc.
ParsedQuery parseQuery(const char* text);

// What access serves for a map record of a query with this select list.
enum class MapSelection {
    payload,         // no select list
    name,            // the wide name
    calibrationMapX, // the calibration text arrays
    calibrationMapY,
    calibrationWorldX,
    calibrationWorldY,
    projection, // the PROJ definition the map is drawn in, empty for longitude/latitude
    nothing,
};

MapSelection mapSelectionOf(bool hasSelect, const SelectList& select);

} // namespace database
