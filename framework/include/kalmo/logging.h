// The logging interaction "logging": writers (role 2) send trace items to one logger (role 0);
// a controller (role 1) sets the logger's level and destination. Kalmo's own logger,
// "LoggingUtilities", keeps the items whose priority is at most its level and writes them to
// an XML trace file (a "file:" URL) or to the debugger output (the scheme "debug", which is
// standard error here).
//
// Locking: every framework entry runs under the instance mutex, the logger's handler
// included, so items from different threads never interleave.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kalmo/base.h"
#include "kalmo/interaction.h"
#include "kalmo/time.h"

// Role 0, the logger. Every entry is the owner's.
struct LoggingLoggerTable {
    // The local time comes as four words, two 16-bit fields each, low half first: year and
    // month; day of week and day; hour and minute; second and millisecond.
    int (*writeItem)(Performer* logger, const char* from, std::uint32_t yearMonth,
                     std::uint32_t dayOfWeekDay, std::uint32_t hourMinute,
                     std::uint32_t secondMillisecond, int priority, const char* message);
    int (*setLevel)(Performer* logger, int level);
    int (*setDestination)(Performer* logger, const char* destination);
};

// Role 1, the controller. The framework writes both entries: each gives the logger's answer,
// or 0 without a logger.
struct LoggingControllerTable {
    int (*setLevel)(Performer* controller, int level);
    // A "file:" URL, a "debug" URL, or null for no trace.
    int (*setDestination)(Performer* controller, const char* destination);
};

// Role 2, a writer. The framework writes the entry: the logger's answer, or 0 without one.
struct LoggingWriterTable {
    int (*log)(Performer* writer, const char* from, int priority, const char* message);
};

// The performer data: one table per role in role order, null for a role not taken.
struct LoggingPerformerData {
    LoggingLoggerTable* logger;
    LoggingControllerTable* controller;
    LoggingWriterTable* writer;
};

// The context word of "LoggingUtilities".
struct LoggerContext {
    int level;            // items of a priority above it are dropped; -1 at first
    int debuggerFlag;     // 1 while items go to the debugger output
    std::FILE* traceFile; // the open trace, or null
};

// Packs a calendar time into the four time words of writeItem, and back.
inline void loggingPackTime(const CalendarTime& time, std::uint32_t words[4]) {
    words[0] = time.year | (std::uint32_t{time.month} << 16);
    words[1] = time.dayOfWeek | (std::uint32_t{time.day} << 16);
    words[2] = time.hour | (std::uint32_t{time.minute} << 16);
    words[3] = time.second | (std::uint32_t{time.millisecond} << 16);
}
inline CalendarTime loggingUnpackTime(const std::uint32_t words[4]) {
    CalendarTime time{};
    time.year = static_cast<std::uint16_t>(words[0]);
    time.month = static_cast<std::uint16_t>(words[0] >> 16);
    time.dayOfWeek = static_cast<std::uint16_t>(words[1]);
    time.day = static_cast<std::uint16_t>(words[1] >> 16);
    time.hour = static_cast<std::uint16_t>(words[2]);
    time.minute = static_cast<std::uint16_t>(words[2] >> 16);
    time.second = static_cast<std::uint16_t>(words[3]);
    time.millisecond = static_cast<std::uint16_t>(words[3] >> 16);
    return time;
}

// The interaction record; its instances have state word 0.
KALMO_API Interaction* loggingInteractionInit(void);
// Writes the controller entries and the writer entry into the tables given (any may be null)
// and makes the performer, unregistered; null when memory ran out. The tables stay the
// owner's and must outlive the performer.
KALMO_API Performer* generateLoggingPerformer(InteractionInstance* instance, const char* name,
                                              KalmoWord context, LoggingLoggerTable* loggerTable,
                                              LoggingControllerTable* controllerTable,
                                              LoggingWriterTable* writerTable);
// Releases the data record and the performer, not the tables. 0, or -5 for null.
KALMO_API int deleteLoggingPerformer(InteractionInstance* instance, Performer* performer);

// Kalmo's logger "LoggingUtilities" (level -1, no destination), for role 0; null when memory
// ran out.
KALMO_API Performer* generateLogger(InteractionInstance* instance);
// Bounds the logger's trace files from the next destination on: once a trace holds more than
// maximumBytes after an item, it is ended, renamed to its name with ".1" appended (replacing
// what was there) and begun anew. 0, the default, leaves traces unbounded. 0, or -5 for null.
KALMO_API int loggerBoundTrace(Performer* logger, long maximumBytes);
// Ends and closes an open trace, releases the context and the performer. 0, or -5 for null.
KALMO_API int deleteLogger(InteractionInstance* instance, Performer* logger);
