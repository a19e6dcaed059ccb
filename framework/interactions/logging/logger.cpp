// Kalmo's logger "LoggingUtilities": the level filter and the two destinations.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "kalmo/text.h"
#include "logging_internal.h"
#include "trace_text.h"

namespace {

using namespace kalmo_logging;

constexpr char traceHeader[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE trace SYSTEM \"trace.dtd\">\n<trace>\n";
constexpr char traceEnd[] = "</trace>\n";

LoggerContext* contextOf(Performer* logger) {
    return logger ? reinterpret_cast<LoggerContext*>(logger->context) : nullptr;
}

void closeTrace(LoggerContext* context) {
    if (!context->traceFile) return;
    std::fputs(traceEnd, context->traceFile);
    std::fclose(context->traceFile);
    context->traceFile = nullptr;
}

void toDebugger(const char* from, const char* at, int priority, const char* message) {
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
        } else {
            toDebugger(from, at ? at : "", priority, message);
        }
    } catch (const std::bad_alloc&) {
        result = kalmoFailed;
    }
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
    context->debuggerFlag = 0;
    closeTrace(context);
    if (!destination) return kalmoOk;
    ParsedURL* url = parseURL(destination, nullptr, nullptr);
    if (!url) return kalmoInvalid;
    int result = kalmoInvalid;
    if (url->kind == urlKindFile && url->second) {
        context->traceFile = std::fopen(url->second, "w");
        if (context->traceFile) {
            std::fputs(traceHeader, context->traceFile);
            std::fflush(context->traceFile);
            result = kalmoOk;
        } else {
            result = kalmoUnavailable;
        }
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
    auto* context = static_cast<LoggerContext*>(std::malloc(sizeof(LoggerContext)));
    if (!context) return nullptr;
    *context = LoggerContext{-1, 0, nullptr};
    Performer* logger =
        generateLoggingPerformer(instance, "LoggingUtilities", reinterpret_cast<KalmoWord>(context),
                                 &loggerTable, nullptr, nullptr);
    if (!logger) std::free(context);
    return logger;
}

KALMO_API int deleteLogger(InteractionInstance* instance, Performer* logger) {
    LoggerContext* context = contextOf(logger);
    if (!context) return kalmoInvalid;
    if (logger->instance) {
        // A writer on another thread may be in the middle of an item.
        InstanceLock lock(logger->instance);
        closeTrace(context);
    } else {
        closeTrace(context);
    }
    std::free(context);
    return deleteLoggingPerformer(instance, logger);
}
