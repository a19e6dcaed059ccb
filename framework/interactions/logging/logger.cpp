// Kalmo's logger "LoggingUtilities": the level filter and the two destinations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kalmo/text.h"
#include "logging_internal.h"
#include "trace_text.h"

namespace {

using namespace kalmo_logging;

// Filters items by level and sends those that pass either to an XML trace file or to standard
// error, never to both. generateLogger hangs a record with level, destination and bound on a
// performer and offers writeItem, setLevel and setDestination through loggerTable. These three
// take no lock themselves, so threads that share a logger must hold the instance's lock, as the
// interaction's entries do. A new destination ends the old one first, and a trace that outgrows
// its bound is set aside right after the item that filled it.
constexpr char traceHeader[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE trace SYSTEM \"trace.dtd\">\n<trace>\n";
constexpr char traceEnd[] = "</trace>\n";

// The record the logging interaction knows, and beside it where the trace is and its bound.
struct BoundedContext {
    // Has to stay the first member: the performer's context word is also read as a plain
    // LoggerContext, which works only while both begin at the same address.
    LoggerContext base;
    char* tracePath;   // malloc'ed; null without a trace file
    long maximumBytes; // 0: unbounded
};

BoundedContext* boundedOf(Performer* logger) {
    return logger ? reinterpret_cast<BoundedContext*>(logger->context) : nullptr;
}

LoggerContext* contextOf(Performer* logger) {
    BoundedContext* bounded = boundedOf(logger);
    return bounded ? &bounded->base : nullptr;
}

std::FILE* beginTrace(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (file) {
        std::fputs(traceHeader, file);
        // Flushed at once, so the header can be read before the first item arrives.
        std::fflush(file);
    }
    return file;
}

// Does nothing without a trace, so callers need not check first; clearing the pointer keeps a
// second call from closing the file twice.
void closeTrace(LoggerContext* context) {
    if (!context->traceFile) return;
    std::fputs(traceEnd, context->traceFile);
    std::fclose(context->traceFile);
    context->traceFile = nullptr;
}

// A trace over its bound is ended and kept as the one before; the next begins empty.
void rotateWhenFull(BoundedContext* bounded) {
    LoggerContext* context = &bounded->base;
    if (bounded->maximumBytes <= 0 || !bounded->tracePath || !context->traceFile) return;
    // The file was begun empty and just flushed, so the position is its size, header included.
    // With a bound of 100, a size of 100 stays and 101 rotates.
    const long size = std::ftell(context->traceFile);
    if (size < 0 || size <= bounded->maximumBytes) return;
    // Closed before the rename, so that the kept file already has its end line.
    closeTrace(context);
    const std::string previous = std::string(bounded->tracePath) + ".1";
    std::rename(bounded->tracePath, previous.c_str());
    context->traceFile = beginTrace(bounded->tracePath);
}

void toDebugger(const char* from, const char* at, int priority, const char* message) {
    // Only the low 16 bits are shown, unsigned: -1 gives 65535 and 65537 gives 1.
    const std::string priorityText = std::to_string(static_cast<unsigned>(priority) & 0xFFFFu);
    const std::string pieces[] = {
        "from ",     debuggerPiece(from), "\n", "at ",      debuggerPiece(at),      "\n",
        "priority ", priorityText,        "\n", "message ", debuggerPiece(message), "\n"};
    for (const std::string& piece : pieces) std::fputs(piece.c_str(), stderr);
    std::fflush(stderr);
}

int writeItem(Performer* logger, const char* from, std::uint32_t yearMonth,
              std::uint32_t dayOfWeekDay, std::uint32_t hourMinute, std::uint32_t secondMillisecond,
              int priority, const char* message) {
    LoggerContext* context = contextOf(logger);
    if (!context) return kalmoInvalid;
    // Higher numbers are dropped first: at level 10, priority 10 passes and 11 does not. A dropped
    // item is still a success for the writer.
    if (priority > context->level) return kalmoOk;
    if (!context->traceFile && !context->debuggerFlag) return kalmoOk;
    const std::uint32_t words[4] = {yearMonth, dayOfWeekDay, hourMinute, secondMillisecond};
    const CalendarTime time = loggingUnpackTime(words);
    char* at = formatTime(&time);
    int result = kalmoOk;
    try {
        if (context->traceFile) {
            const std::string item = traceItem(from, at ? at : "", priority, message);
            std::fwrite(item.data(), 1, item.size(), context->traceFile);
            // A trace is read after a crash too; an item stuck in a buffer would be lost.
            std::fflush(context->traceFile);
            rotateWhenFull(boundedOf(logger));
        } else {
            toDebugger(from, at ? at : "", priority, message);
        }
    } catch (const std::bad_alloc&) {
        result = kalmoFailed;
    }
    // Reached after a failed allocation too, which is why the handler only sets the result and
    // does not return.
    std::free(at);
    return result;
}

int setLevel(Performer* logger, int level) {
    LoggerContext* context = contextOf(logger);
    if (!context) return kalmoInvalid;
    context->level = level;
    return kalmoOk;
}

int setDestination(Performer* logger, const char* destination) {
    LoggerContext* context = contextOf(logger);
    if (!context) return kalmoInvalid;
    // The old destination is given up before the new one is looked at, so a refused URL leaves the
    // logger with none.
    context->debuggerFlag = 0;
    closeTrace(context);
    std::free(boundedOf(logger)->tracePath);
    boundedOf(logger)->tracePath = nullptr;
    if (!destination) return kalmoOk;
    ParsedURL* url = parseURL(destination, nullptr, nullptr);
    if (!url) return kalmoInvalid;
    int result = kalmoInvalid;
    if (url->kind == urlKindFile && url->second) {
        context->traceFile = beginTrace(url->second);
        result = context->traceFile ? kalmoOk : kalmoUnavailable;
        BoundedContext* bounded = boundedOf(logger);
        // Copied because url is deleted below, while rotation needs the path later to rename and
        // reopen the file.
        if (context->traceFile) bounded->tracePath = strdup(url->second);
    } else if (url->kind == urlKindDebug) {
        context->debuggerFlag = 1;
        result = kalmoOk;
    }
    deleteParsedURL(url);
    return result;
}

LoggingLoggerTable loggerTable = {writeItem, setLevel, setDestination};

} // namespace

KALMO_API Performer* generateLogger(InteractionInstance* instance) {
    auto* context = static_cast<BoundedContext*>(std::malloc(sizeof(BoundedContext)));
    if (!context) return nullptr;
    *context = BoundedContext{LoggerContext{-1, 0, nullptr}, nullptr, 0};
    Performer* logger =
        generateLoggingPerformer(instance, "LoggingUtilities", reinterpret_cast<KalmoWord>(context),
                                 &loggerTable, nullptr, nullptr);
    // Without a performer nobody else holds the record; otherwise deleteLogger frees it.
    if (!logger) std::free(context);
    return logger;
}

KALMO_API int loggerBoundTrace(Performer* logger, long maximumBytes) {
    BoundedContext* bounded = boundedOf(logger);
    if (!bounded) return kalmoInvalid;
    // Zero and negative bounds both mean unbounded. setDestination leaves this field alone, so a
    // bound holds for later traces as well.
    bounded->maximumBytes = maximumBytes > 0 ? maximumBytes : 0;
    return kalmoOk;
}

KALMO_API int deleteLogger(InteractionInstance* instance, Performer* logger) {
    LoggerContext* context = contextOf(logger);
    if (!context) return kalmoInvalid;
    // The lock is reached through the instance, so a logger without one is closed without locking.
    if (logger->instance) {
        // A writer on another thread may be in the middle of an item.
        InstanceLock lock(logger->instance);
        closeTrace(context);
    } else {
        closeTrace(context);
    }
    std::free(boundedOf(logger)->tracePath);
    std::free(boundedOf(logger));
    return deleteLoggingPerformer(instance, logger);
}
