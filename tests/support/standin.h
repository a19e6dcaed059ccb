// A stand-in for the shell in component tests: it produces the seven interaction instances
// as the shell does, takes the application's part in each with performers of its own, loads
// plug-ins from the program directory through the real load request, joins, configures and
// starts them, and records what the components send back (events, redraw requests, area and
// level refusals, notifications, signals). Recording is thread-safe: components may call in
// from their own threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kalmo.h"

namespace orvik_standin {

// The instances in the shell's order of production.
enum class Kind : int {
    logging,
    control,
    drawing,
    events,
    sharing,
    passing,
    persistence,
};
inline constexpr int kindCount = static_cast<int>(Kind::persistence) + 1;

const char* interactionName(Kind kind);

struct RecordedEvent {
    KalmoWord sender;
    KalmoWord eventClass;
    KalmoWord code;
    KalmoWord payload;
    // Of an item command event (code 14), whose record lives only while it is handled: its
    // item, command and point.
    KalmoWord item = 0;
    KalmoWord command = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A copy of an area, taken while the call lasted.
struct RecordedArea {
    bool whole = false; // no area given: everything
    int kind = -1;
    int scalarType = -1;
    std::int64_t scalars[4] = {};
};

struct RecordedNotification {
    Performer* component;
    KalmoWord word;
};

struct JoinOutcome {
    Performer* performer = nullptr; // null when the join was refused
    std::vector<int> roles;         // the roles asked for
    std::vector<int> registrations; // registerPerformer's answer per role
};

class StandIn {
public:
    // Initialises concurrency and the registry, produces the instances and registers the
    // stand-in's performers. ok() tells whether all of it worked.
    explicit StandIn(std::string programDirectory = ORVIK_STANDIN_PROGRAM_DIR);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool ok() const { return ok_; }
    InteractionInstance* instance(Kind kind) const { return instances_[static_cast<int>(kind)]; }
    const std::string& programDirectory() const { return programDirectory_; }

    // The stand-in's own performers.
    Performer* logger() const { return logger_; }
    Performer* loggingPerformer() const { return loggingPerformer_; }
    Performer* loader() const { return loader_; }
    Performer* applicationPerformer() const { return applicationPerformer_; }
    Performer* hostPerformer() const { return hostPerformer_; }
    Performer* eventPerformer() const { return eventPerformer_; }
    Performer* sharingController() const { return sharingPerformer_; }
    Performer* passingController() const { return passingPerformer_; }
    Performer* initiator() const { return persistencePerformer_; }
    // A profile device of the stand-in's own, registered in role 1 of "persistence": it keeps
    // what is saved through it in memory, by location, and reads it back.
    Performer* memoryDevice() const { return memoryDevice_; }
    // The sections last written to the location through the memory device, name -> text
    // ("(null)" stands for a participant that saved nothing).
    std::map<std::string, std::string> savedSections(const std::string& location) const;
    // Puts sections for a later restore through the memory device.
    void setSavedSections(const std::string& location, std::map<std::string, std::string> sections);

    // ---- the application's requests ----
    int load(const char* name, Performer** component, const ComponentConfigPair* pairs = nullptr,
             int pairCount = 0);
    // Joins the component to the instance and registers the performer under the roles given,
    // or under the roles the component offers when none are given.
    JoinOutcome join(Performer* component, Kind kind, std::vector<int> roles = {});
    int startComponent(Performer* component);
    int unload(Performer* component);
    int leave(Performer* component, Performer* performer);
    int putConfig(Performer* component, const char* key, KalmoWord value);
    KalmoWord getConfig(Performer* component, const char* key);
    int saveState(Performer* component);
    int restoreState(Performer* component);

    // ---- the application's part in the other interactions ----
    int distribute(KalmoWord code, KalmoWord payload);
    int distributePerArea(KalmoWord code, KalmoWord payload, const GeometryObject* area);
    int draw(const GeometryObject* area);
    int saveProfile(Performer* device, const char* location);
    int restoreProfile(Performer* device, const char* location);
    int setLoggingDestination(const char* destination);
    int setLoggingLevel(int level);

    // The answers to componentGetConfig(component, 1, key): "orvikDegPerPxl" is preset as the
    // shell computes it for a 96-pixel-per-inch screen; anything else answers 0 until set.
    void setApplicationValue(const std::string& key, KalmoWord value);
    const std::int64_t& degreesPerPixel() const { return degreesPerPixel_; }

    // ---- what came back ----
    std::vector<RecordedEvent> events() const;
    std::vector<RecordedEvent> eventsWithCode(KalmoWord code) const;
    std::vector<RecordedArea> redrawRequests() const;
    std::vector<Performer*> areaRefusals() const;
    std::vector<Performer*> levelRefusals() const;
    std::vector<RecordedNotification> notifications() const;
    std::vector<KalmoWord> sharingSignals() const;
    std::vector<KalmoWord> passingSignals() const;
    void clearRecords();
    // Waits until the predicate holds over the records (checked whenever something is
    // recorded); false only when nothing made it hold within the bound, which guards a test
    // against hanging and is not a measure of anything.
    bool waitUntil(const std::function<bool(const StandIn&)>& predicate,
                   int boundMilliseconds = 10000);

private:
    struct Tables;

    static StandIn* of(Performer* performer);
    void record(const std::function<void()>& change);

    // Handlers of the stand-in's performers.
    static int onNotification(Performer*, Performer* component, KalmoWord word);
    static KalmoWord onApplicationConfig(Performer*, Performer*, const char* key);
    static int onAreaRefusal(Performer* host, Performer* drawer);
    static int onLevelRefusal(Performer* host, Performer* drawer);
    static int onRedrawRequest(Performer* host, const GeometryObject* area);
    static int onEvent(Performer* receiver, const Event* event);
    static int onSharingSignal(Performer* controller, KalmoWord signal);
    static int onPassingSignal(Performer* controller, KalmoWord signal);
    static int onParticipantSave(Performer*, char** text);
    static int onParticipantRestore(Performer*, const char*);
    static int onDeviceWrite(Performer* device, const char* location, const char* const* names,
                             const char* const* texts, int count);
    static int onDeviceRead(Performer* device, const char* location, char*** names, char*** texts,
                            int* count);

    struct Joined {
        Performer* component;
        Kind kind;
        Performer* performer;
        std::vector<int> registeredRoles;
    };

    bool ok_ = false;
    std::vector<Performer*> components_;
    std::vector<Joined> joined_;
    std::string programDirectory_;
    std::int64_t degreesPerPixel_ = 0;
    InteractionInstance* instances_[kindCount] = {};
    Tables* tables_ = nullptr;
    Performer* logger_ = nullptr;
    Performer* loggingPerformer_ = nullptr;
    Performer* loader_ = nullptr;
    Performer* applicationPerformer_ = nullptr;
    Performer* hostPerformer_ = nullptr;
    Performer* eventPerformer_ = nullptr;
    Performer* sharingPerformer_ = nullptr;
    Performer* passingPerformer_ = nullptr;
    Performer* persistencePerformer_ = nullptr;
    Performer* memoryDevice_ = nullptr;
    std::map<std::string, std::map<std::string, std::string>> profiles_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t changes_ = 0;
    std::map<std::string, KalmoWord> applicationValues_;
    std::vector<RecordedEvent> events_;
    std::vector<RecordedArea> redraws_;
    std::vector<Performer*> areaRefusals_;
    std::vector<Performer*> levelRefusals_;
    std::vector<RecordedNotification> notifications_;
    std::vector<KalmoWord> sharingSignals_;
    std::vector<KalmoWord> passingSignals_;
};

// A copy of an area as RecordedArea; whole for null.
RecordedArea copyArea(const GeometryObject* area);

} // namespace orvik_standin
