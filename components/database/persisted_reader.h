// Reading the Database's persisted section: blocks of "map", a source line, "(", pairs of
// geometry lines (map point, world point), ")". The text is outside input: any text is read
// to its end or to the first map that cannot be added, never beyond.
#pragma once

#include <cstdint>
#include <string_view>

#include "kalmo.h"

namespace database {

// Called for each block with its kind and source lines, the block's lines from "(" through
// ")" as the text holds them (empty when the block has none) and the samples read from it
// (those before a line that did not decode); it may take the samples out of the list. 0 to
// go on.
using MapBlockSink = int (*)(void* context, const char* kind, const char* source,
                             std::string_view calibrationLines, List* samples);

// 0 when every block was taken; otherwise the first failure: the sink's non-zero answer
// (reading stops there), -10 for a sample line that does not decode or a text that ends inside
// a block (the rest of that block is passed over, the next block is still read), -1 when
// memory ran out.
int readPersistedText(const char* text, MapBlockSink sink, void* context);

// The first line of the section may set the picture budget of the map view in megabytes:
// "databasePictureBudget=<1 to 1048576>". Reads it when it is there: 1 with the line (without
// its line feed) and the budget in bytes, *rest after its line; 0 when the text does not begin
// with the key (nothing changes); kalmoNotHandled for a line of the key whose value is not a
// whole number in that range.
int readBudgetLine(const char* text, std::string_view* line, std::int64_t* bytes,
                   const char** rest);

} // namespace database
