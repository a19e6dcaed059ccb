// Reading GPX with expat in namespace mode: the GPX 1.0 and 1.1 elements we know, our own
// extensions, and everything from other namespaces stepped over.
#include "gpx_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <memory>
#include <vector>

#include "orvik/whole_file.h"

#include "utc_days.h"

namespace tracks {
namespace {

// Turns a GPX text into a GpxDocument in one streaming pass. readGpxFile loads the bytes and
// readGpx feeds them to expat, whose callbacks share one Reader through the user data. onStart
// classifies each element by its parent and pushes it on a stack, onText gathers the text of
// leaves, and onEnd stores that text and moves finished points into the document. The first
// problem stops the parser, and the caller's document is replaced only after the whole input has
// parsed.
constexpr char gpx11Namespace[] = "http://www.topografix.com/GPX/1/1";
constexpr char gpx10Namespace[] = "http://www.topografix.com/GPX/1/0";
// expat joins namespace and local name with this character. A newline cannot occur in an element
// name, so split can cut at it without ambiguity.
constexpr char namespaceSeparator = '\n';
// One gibibyte. The file is held in memory whole before parsing starts, so this also bounds that
// buffer.
constexpr std::size_t maximumFileBytes = std::size_t{1} << 30;

// What an open element means to the reader, decided from its parent as well as its name: a "name"
// under a track and one under an unknown element are different things. The value other marks an
// element whose whole content is skipped.
enum class Node {
    gpx,
    waypoint,
    route,
    routePoint,
    track,
    segment,
    trackPoint,
    elevation,
    time,
    name,
    satellites,
    hdop,
    extensions,
    speed,
    course,
    other,
};

// Leaves are the elements whose text is kept. A new kind of leaf has to be added here, in childOf
// and in endLeaf; without this entry onText would drop its text and onEnd would not call endLeaf.
bool isLeaf(Node node) {
    return node == Node::elevation || node == Node::time || node == Node::name ||
           node == Node::satellites || node == Node::hdop || node == Node::speed ||
           node == Node::course;
}

bool isPoint(Node node) {
    return node == Node::waypoint || node == Node::routePoint || node == Node::trackPoint;
}

// The state the callbacks share during one parse. The stack open holds a Node for each element
// entered and not yet left, innermost last.
struct Reader {
    XML_Parser parser = nullptr;
    GpxDocument document;
    std::vector<Node> open;
    // The point being filled. One is enough because childOf gives no point kind to an element
    // inside a point, so points never nest.
    GpxPoint point;
    std::string text;
    // Points started so far, counting waypoints, route points and track points together against
    // one limit.
    std::size_t points = 0;
    std::string error;

    void fail(const std::string& problem) {
        // expat may still deliver some callbacks after it has been told to stop, such as the end
        // of an empty element, so a later problem must not replace the first one.
        if (!error.empty()) return;
        error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " + problem;
        XML_StopParser(parser, XML_FALSE);
    }
};

// "namespace\nlocal" as expat hands out qualified names; a name without namespace has no
// separator.
struct QualifiedName {
    std::string_view space;
    std::string_view local;
};

// Both views point into expat's own string, so they are good only during the callback that
// received the name.
QualifiedName split(const XML_Char* name) {
    const std::string_view whole(name);
    const std::size_t at = whole.find(namespaceSeparator);
    if (at == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, at), whole.substr(at + 1)};
}

// Files that declare no namespace at all are read as GPX too: older writers leave it out.
bool isGpxNamespace(std::string_view space) {
    return space.empty() || space == gpx11Namespace || space == gpx10Namespace;
}

std::string_view trimmed(std::string_view text) {
    const char* spaces = " \t\r\n";
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

// An xsd:decimal: digits with an optional sign and point, no exponent, nothing else.
bool parseDecimal(std::string_view text, double* value) {
    text = trimmed(text);
    // from_chars takes a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Keeps out words such as "inf" and "nan", which from_chars would read as numbers.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    }
    double parsed = 0;
    const auto [end, status] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    // The end check refuses text that is a number only at its start: "1-2" passes the character
    // test above, but from_chars stops after the 1. On failure *value keeps what it had.
    if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// Gives the Node for an element from its parent's Node and its qualified name. An element known
// elsewhere but out of place, such as a trkpt directly under trk, becomes other and is skipped
// without an error.
Node childOf(Node parent, const QualifiedName& name) {
    // Reached only for extensions inside a point, since no other parent yields that Node. Here the
    // namespace must be our own; an element in a GPX namespace or in none is skipped.
    if (parent == Node::extensions) {
        if (name.space != extensionsNamespace) return Node::other;
        if (name.local == "speed") return Node::speed;
        if (name.local == "course") return Node::course;
        return Node::other;
    }
    if (!isGpxNamespace(name.space)) return Node::other;
    const std::string_view local = name.local;
    switch (parent) {
    case Node::gpx:
        if (local == "wpt") return Node::waypoint;
        if (local == "rte") return Node::route;
        if (local == "trk") return Node::track;
        return Node::other;
    case Node::route:
        if (local == "rtept") return Node::routePoint;
        return local == "name" ? Node::name : Node::other;
    case Node::track:
        if (local == "trkseg") return Node::segment;
        return local == "name" ? Node::name : Node::other;
    case Node::segment: return local == "trkpt" ? Node::trackPoint : Node::other;
    case Node::waypoint:
    case Node::routePoint:
    case Node::trackPoint:
        if (local == "ele") return Node::elevation;
        if (local == "time") return Node::time;
        if (local == "name") return Node::name;
        if (local == "sat") return Node::satellites;
        if (local == "hdop") return Node::hdop;
        if (local == "extensions") return Node::extensions;
        return Node::other;
    default: return Node::other;
    }
}

// Names the element in startPoint's messages. Only point kinds are passed, so the default stands
// for a track point.
const char* elementName(Node node) {
    switch (node) {
    case Node::waypoint: return "wpt";
    case Node::routePoint: return "rtept";
    default: return "trkpt";
    }
}

void startPoint(Reader& reader, Node node, const XML_Char** attributes) {
    // Counted before the comparison, so exactly maximumGpxPoints points are accepted and the next
    // one fails.
    if (++reader.points > maximumGpxPoints) {
        reader.fail("more than " + std::to_string(maximumGpxPoints) + " points");
        return;
    }
    // Clears what the previous point left behind, so an element missing from this point reads as
    // unset instead of carrying over.
    reader.point = GpxPoint{};
    bool hasLatitude = false;
    bool hasLongitude = false;
    // expat passes names and values alternately, ended by a null name. Attributes without a prefix
    // have no namespace, so they arrive as plain "lat" and "lon".
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        const std::string_view name(attributes[i]);
        if (name == "lat") {
            hasLatitude = parseDecimal(attributes[i + 1], &reader.point.latitude) &&
                          std::fabs(reader.point.latitude) <= 90.0;
        } else if (name == "lon") {
            hasLongitude = parseDecimal(attributes[i + 1], &reader.point.longitude) &&
                           std::fabs(reader.point.longitude) <= 180.0;
        }
    }
    if (!hasLatitude) reader.fail(std::string("a <") + elementName(node) + "> without a valid lat");
    else if (!hasLongitude)
        reader.fail(std::string("a <") + elementName(node) + "> without a valid lon");
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& reader = *static_cast<Reader*>(data);
    const QualifiedName qualified = split(name);
    Node node;
    // An empty stack means this is the root element. On refusal nothing is pushed, which onEnd
    // allows for.
    if (reader.open.empty()) {
        if (!isGpxNamespace(qualified.space) || qualified.local != "gpx") {
            reader.fail("not a GPX document (its root element is <" + std::string(qualified.local) +
                        ">)");
            return;
        }
        node = Node::gpx;
    } else {
        const Node parent = reader.open.back();
        // Anything inside a leaf or a skipped element is skipped too, so a trkpt nested in a
        // foreign element is not taken for a real one.
        node = isLeaf(parent) || parent == Node::other ? Node::other : childOf(parent, qualified);
    }
    reader.open.push_back(node);
    reader.text.clear();
    if (isPoint(node)) startPoint(reader, node, attributes);
    // Routes, tracks and segments are added when they open, so their children can reach them
    // through back(), and empty ones stay in the document. Points are added when they close, once
    // their children have been read.
    if (node == Node::route) reader.document.routes.emplace_back();
    if (node == Node::track) reader.document.tracks.emplace_back();
    // A segment is recognised only under a track, so tracks is not empty here and its last entry
    // is the enclosing track.
    if (node == Node::segment) reader.document.tracks.back().segments.emplace_back();
}

// Reads a whole number of zero or more. Like parseDecimal it refuses trailing characters, so "7.0"
// is no count.
bool parseCount(std::string_view text, int* value) {
    text = trimmed(text);
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && status == std::errc() && end == text.data() + text.size() &&
           *value >= 0;
}

// A leaf's text into the point or the route or track it names.
void endLeaf(Reader& reader, Node node, Node parent) {
    GpxPoint& point = reader.point;
    const std::string& text = reader.text;
    switch (node) {
    case Node::elevation:
        // A bad value fails the whole file. Setting the flag afterwards does no harm, because
        // readGpx then discards the document.
        if (!parseDecimal(text, &point.elevation)) reader.fail("a bad <ele> \"" + text + "\"");
        point.hasElevation = true;
        break;
    case Node::time:
        if (!parseUtcTime(std::string(trimmed(text)), &point.timeMs))
            reader.fail("a bad <time> \"" + text + "\"");
        point.hasTime = true;
        break;
    case Node::satellites:
        if (!parseCount(text, &point.satellites)) reader.fail("a bad <sat> \"" + text + "\"");
        break;
    case Node::hdop:
        if (!parseDecimal(text, &point.hdop) || point.hdop < 0)
            reader.fail("a bad <hdop> \"" + text + "\"");
        break;
    case Node::speed:
        // Unlike the standard elements, a bad or negative value in our extensions does not refuse
        // the file: "-3" becomes -1, unknown. The same goes for course.
        if (!parseDecimal(text, &point.speed) || point.speed < 0) point.speed = -1;
        break;
    case Node::course:
        if (!parseDecimal(text, &point.course) || point.course < 0) point.course = -1;
        break;
    case Node::name:
        // Names are stored as written, surrounding blanks included, while times and numbers are
        // trimmed.
        if (isPoint(parent)) point.name = text;
        else if (parent == Node::route) reader.document.routes.back().name = text;
        else if (parent == Node::track) reader.document.tracks.back().name = text;
        break;
    default: break;
    }
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto& reader = *static_cast<Reader*>(data);
    // After onStart has refused the root, expat may still report that element's end, with nothing
    // on the stack.
    if (reader.open.empty()) return;
    const Node node = reader.open.back();
    reader.open.pop_back();
    // Read after the pop, so this is the element that encloses the one just closed.
    const Node parent = reader.open.empty() ? Node::other : reader.open.back();
    if (isLeaf(node)) endLeaf(reader, node, parent);
    if (node == Node::waypoint) reader.document.waypoints.push_back(std::move(reader.point));
    if (node == Node::routePoint)
        reader.document.routes.back().points.push_back(std::move(reader.point));
    if (node == Node::trackPoint)
        reader.document.tracks.back().segments.back().points.push_back(std::move(reader.point));
    reader.text.clear();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<Reader*>(data);
    // expat may deliver one run of text in several calls, so the pieces are appended and used only
    // in onEnd.
    if (!reader.open.empty() && isLeaf(reader.open.back()))
        reader.text.append(text, static_cast<std::size_t>(length));
}

// Entities are how an XML file grows without bound or reaches other files: a GPX file needs
// none, so a document that declares any is refused.
void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
    static_cast<Reader*>(data)->fail("entity declarations are not accepted");
}

std::string expatProblem(XML_Parser parser) {
    const XML_Error code = XML_GetErrorCode(parser);
    const std::string line = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": ";
    switch (code) {
    // These codes mean that the input ended too early: it was empty, stopped with elements still
    // open, or broke off inside a token, a character or a CDATA section.
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return line + "the file is cut short (" + XML_ErrorString(code) + ")";
    default: return line + "not well-formed XML (" + XML_ErrorString(code) + ")";
    }
}

struct ParserRelease {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

// Reads "YYYY-MM-DDThh:mm:ss", an optional fraction and an optional "Z" or "+hh:mm" offset. A time
// without an offset is taken as UTC. *timeMs is written only on success.
bool parseUtcTime(const std::string& text, std::int64_t* timeMs) {
    int year, month, day, hour, minute, second, consumed = 0;
    // %n stores how many characters were read. Requiring 19 refuses shortened fields such as
    // "2024-5-1T...", which %d alone would accept.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != 19) {
        return false;
    }
    // %d also reads a sign, so "-5" fits a two-digit field and has to be refused here. Second 60
    // is let through for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        year < 0 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    const char* at = text.c_str() + consumed;
    int milliseconds = 0;
    if (*at == '.') {
        ++at;
        int digits = 0;
        for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
            // Digits past the third are read but dropped, and the loop below fills up short
            // fractions: ".5" gives 500 and ".1239" gives 123.
            if (digits < 3) milliseconds = milliseconds * 10 + (*at - '0');
        }
        if (digits == 0) return false;
        for (; digits < 3; ++digits) milliseconds *= 10;
    }
    int offsetMinutes = 0;
    if (*at == 'Z') {
        ++at;
    } else if (*at == '+' || *at == '-') {
        int offsetHour, offsetMinute, offsetLength = 0;
        if (std::sscanf(at + 1, "%2d:%2d%n", &offsetHour, &offsetMinute, &offsetLength) != 2 ||
            offsetLength != 5 || offsetHour > 14 || offsetMinute > 59 || offsetHour < 0 ||
            offsetMinute < 0) {
            return false;
        }
        // The sign is read before at moves past it.
        offsetMinutes = (offsetHour * 60 + offsetMinute) * (*at == '-' ? -1 : 1);
        at += 1 + offsetLength;
    }
    if (*at != '\0') return false;
    // The offset is subtracted to reach UTC: 1970-01-02T01:00:00.5+02:00 is 86400 + 3600 - 7200 =
    // 82800 seconds, so 82800500 ms.
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second - offsetMinutes * 60;
    *timeMs = seconds * 1000 + milliseconds;
    return true;
}

// On failure *error is set and *document is left as it was.
bool readGpx(const char* data, std::size_t size, GpxDocument* document, std::string* error) {
    std::unique_ptr<XML_ParserStruct, ParserRelease> parser(
        XML_ParserCreateNS(nullptr, namespaceSeparator));
    if (!parser) {
        *error = "out of memory";
        return false;
    }
    Reader reader;
    reader.parser = parser.get();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
    // Whole documents at once, in pieces expat's int lengths can take.
    constexpr std::size_t piece = 1 << 30;
    std::size_t done = 0;
    XML_Status status = XML_STATUS_OK;
    // The body runs at least once, so empty input still reaches expat as a final piece and is
    // reported as an error. Only the piece that reaches size is flagged as last, which makes expat
    // check that the document is complete.
    do {
        const std::size_t length = std::min(piece, size - done);
        const bool last = done + length == size;
        status = XML_Parse(parser.get(), data + done, static_cast<int>(length), last);
        done += length;
    } while (status == XML_STATUS_OK && done < size);
    // Checked before the status: a stop by fail also makes XML_Parse return an error, and expat's
    // own text for it would say only that parsing was aborted.
    if (!reader.error.empty()) {
        *error = reader.error;
        return false;
    }
    if (status != XML_STATUS_OK) {
        *error = expatProblem(parser.get());
        return false;
    }
    *document = std::move(reader.document);
    return true;
}

// Turns the outcome of orvik::readWholeFile into an error text. The text does not contain the
// path, so a caller that wants it shown has to add it.
bool readWholeFile(const char* path, std::size_t maximum, std::string* bytes, std::string* error) {
    switch (orvik::readWholeFile(path, maximum, bytes)) {
    case orvik::FileRead::done: return true;
    case orvik::FileRead::cannotOpen:
        *error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    case orvik::FileRead::tooLarge: *error = "the file is too large"; return false;
    case orvik::FileRead::cannotRead: break;
    }
    *error = "cannot be read";
    return false;
}

bool readGpxFile(const char* path, GpxDocument* document, std::string* error) {
    std::string bytes;
    // The && skips parsing when reading failed, so the error from reading is the one that is kept.
    return readWholeFile(path, maximumFileBytes, &bytes, error) &&
           readGpx(bytes.data(), bytes.size(), document, error);
}

} // namespace tracks
