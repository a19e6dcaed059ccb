// Writing and reading the profile: a count line, then begin and end lines around each section.
#include "profile_format.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kalmo.h"

namespace felmar {
namespace {

const char beginPrefix[] = "begin ";
constexpr int beginPrefixLength = sizeof beginPrefix - 1;

// Owns the arrays while they are being filled; hands them out only when complete.
struct Sections {
    char** names = nullptr;
    char** texts = nullptr;
    int count = 0;
    int capacity = 0;

    ~Sections() {
        for (int i = 0; i < count; ++i) {
            std::free(names[i]);
            std::free(texts[i]);
        }
        std::free(names);
        std::free(texts);
    }

    // Arrays grow with the sections actually present, so a count line promising more sections
    // than the file holds costs nothing before the file runs out.
    bool add(char* name, char* text) {
        if (count == capacity) {
            const int grown = capacity < 8 ? 8 : (capacity > INT_MAX / 2 ? INT_MAX : capacity * 2);
            if (grown == capacity) return false;
            auto* moreNames = static_cast<char**>(std::realloc(names, sizeof(char*) * grown));
            if (moreNames == nullptr) return false;
            names = moreNames;
            auto* moreTexts = static_cast<char**>(std::realloc(texts, sizeof(char*) * grown));
            if (moreTexts == nullptr) return false;
            texts = moreTexts;
            capacity = grown;
        }
        names[count] = name;
        texts[count] = text;
        ++count;
        return true;
    }
};

struct BufferHolder {
    Buffer* buffer = bufferGenerate();
    ~BufferHolder() {
        if (buffer != nullptr) bufferDelete(buffer);
    }
};

enum class LineResult { line, endOfFile, noMemory };

// A profile edited on another system ends its lines with "\r\n": the run of "\r" that ends
// a line belongs to its line break. Only that way does a text read and written again (with
// "\n") read back the same.
void dropLineEndCarriageReturns(Buffer* line) {
    while (line->length > 0 && line->data[line->length - 1] == '\r') --line->length;
}

// The bytes up to the next "\n", without it and without the carriage returns before it,
// replacing the buffer's content. A last line without "\n" still counts; the end of the file
// with nothing read is no line. A "\r" inside a line is part of the text.
LineResult readLine(std::FILE* file, Buffer* line) {
    line->length = 0;
    bool any = false;
    for (;;) {
        const int c = std::getc(file);
        if (c == EOF) {
            dropLineEndCarriageReturns(line);
            return any ? LineResult::line : LineResult::endOfFile;
        }
        any = true;
        if (c == '\n') {
            dropLineEndCarriageReturns(line);
            return LineResult::line;
        }
        const char byte = static_cast<char>(c);
        if (bufferAppend(line, &byte, 1) == nullptr) return LineResult::noMemory;
    }
}

bool lineEquals(const Buffer* line, const char* text) {
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    return line->length == length && (length == 0 || std::memcmp(line->data, text, length) == 0);
}

// A decimal count as "%d" reads it, with the white space before and after it skipped. A
// missing, negative or overflowing number is no count.
bool readCount(std::FILE* file, int* count) {
    int c = std::getc(file);
    while (c != EOF && std::isspace(c)) c = std::getc(file);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(file);
    }
    if (c == EOF || !std::isdigit(c)) return false;
    long long value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return false;
        c = std::getc(file);
    }
    while (c != EOF && std::isspace(c)) c = std::getc(file);
    if (c != EOF) std::ungetc(c, file);
    if (negative && value != 0) return false;
    *count = static_cast<int>(value);
    return true;
}

char* copyBytes(const char* data, std::int32_t length) {
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

int writeSections(std::FILE* file, const char* const* names, const char* const* texts, int count) {
    if (count < 0 || (count > 0 && names == nullptr)) return kalmoInvalid;
    std::fprintf(file, "%d\n", count);
    for (int i = 0; i < count; ++i) {
        std::fprintf(file, "begin %s\n", names[i] != nullptr ? names[i] : "");
        if (texts != nullptr && texts[i] != nullptr) std::fprintf(file, "%s\n", texts[i]);
        std::fprintf(file, "end\n");
    }
    return std::ferror(file) ? kalmoInvalid : kalmoOk;
}

int readSections(std::FILE* file, char*** names, char*** texts, int* count) {
    *names = nullptr;
    *texts = nullptr;
    *count = 0;
    int expected = 0;
    if (!readCount(file, &expected)) return kalmoNotFound;

    Sections sections;
    BufferHolder line;
    BufferHolder text;
    if (line.buffer == nullptr || text.buffer == nullptr) return kalmoFailed;
    for (int i = 0; i < expected; ++i) {
        const LineResult header = readLine(file, line.buffer);
        if (header == LineResult::noMemory) return kalmoFailed;
        if (header == LineResult::endOfFile || line.buffer->length < beginPrefixLength ||
            std::memcmp(line.buffer->data, beginPrefix, beginPrefixLength) != 0) {
            return kalmoNotFound;
        }
        char* name = copyBytes(line.buffer->data + beginPrefixLength,
                               line.buffer->length - beginPrefixLength);
        if (name == nullptr) return kalmoFailed;

        text.buffer->length = 0;
        bool failed = false;
        for (;;) {
            const LineResult body = readLine(file, line.buffer);
            if (body == LineResult::noMemory) {
                failed = true;
                break;
            }
            if (body == LineResult::endOfFile || lineEquals(line.buffer, "end")) break;
            if ((line.buffer->length > 0 &&
                 bufferAppend(text.buffer, line.buffer->data, line.buffer->length) == nullptr) ||
                bufferAppend(text.buffer, "\n", 1) == nullptr) {
                failed = true;
                break;
            }
        }
        char* content = failed ? nullptr : copyBytes(text.buffer->data, text.buffer->length);
        if (content == nullptr || !sections.add(name, content)) {
            std::free(name);
            std::free(content);
            return kalmoFailed;
        }
    }
    *names = sections.names;
    *texts = sections.texts;
    *count = sections.count;
    sections.names = nullptr;
    sections.texts = nullptr;
    sections.count = 0;
    return kalmoOk;
}

} // namespace felmar
