// The texts of the trace: item records for the XML file and pieces for the debugger output.
#pragma once

#include <string>

namespace kalmo_logging {

// Appends the text as XML character data: markup characters become references, and bytes
// that are no UTF-8 or characters that XML cannot carry become U+FFFD, so that any text
// leaves the trace well-formed. A null text appends nothing.
void appendXmlText(std::string& out, const char* text);

// The six lines of one item.
std::string traceItem(const char* from, const char* at, int priority, const char* message);

// At most the first 255 characters of the text (a UTF-8 sequence counts as one); empty for
// null.
std::string debuggerPiece(const char* text);

} // namespace kalmo_logging
