// The stand-in shell: its instances, performers, requests and the records of what it was told.
#include "standin.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "orvik/application_tables.h"
#include "orvik/records.h"

namespace orvik_standin {

namespace {

// Builds a shell application around the interaction library, drives components through it and
// keeps what they report back. The constructor makes one instance per interaction kind and
// registers the application's own performers, each carrying the StandIn's address as context.
// Requests go out through the entry tables with those performers. Callbacks come back to static
// handlers, which find their object through the context and append to records guarded by one
// mutex. waitUntil sleeps on a change counter that record() advances. Persistence goes to a map in
// memory.
const char* const names[kindCount] = {
    "logging",           "componentCtrlAndConf",   "drawing",
    "eventDistribution", "dataTransportBySharing", "dataTransportByPassing",
    "persistence",
};

// The shell's produce arguments: two levels for the drawing and event lists.
const KalmoWord produceArguments[kindCount] = {0, 0, 2, 2, 0, 0, 0};

// Sizes and points have two scalars and the other kinds four, so copyArea has to rule out unknown
// kinds before it asks.
int scalarCount(int kind) { return kind == geometryKindSize || kind == geometryKindPoint ? 2 : 4; }

} // namespace

// The numeric value of Kind is the index here and in produceArguments and instances_, so the three
// must stay in the same order.
const char* interactionName(Kind kind) { return names[static_cast<int>(kind)]; }

// Takes the values out of the geometry object, so a record stays valid after the caller's object
// is gone.
RecordedArea copyArea(const GeometryObject* area) {
    RecordedArea copy;
    // A null area, or one without a type, is recorded as the whole area; its kind and scalars keep
    // their defaults.
    if (!area || !area->type) {
        copy.whole = true;
        return copy;
    }
    copy.kind = static_cast<int>(area->kind);
    copy.scalarType = static_cast<int>(area->type->typeNumber);
    // A kind outside 0 to 3 is recorded by number only, with no scalars read. A rectangle fills
    // scalars 0 to 3, a point just 0 and 1.
    if (copy.kind >= 0 && copy.kind <= 3)
        for (int i = 0; i < scalarCount(copy.kind); ++i)
            copy.scalars[i] = geometryGetScalar(area, i);
    return copy;
}

// The stand-in's entry tables: static in the shell, one set per stand-in here, with the
// memory device's.
struct StandIn::Tables : orvik::ApplicationTables {
    PersistenceDeviceTable memoryDevice{};
};

StandIn::StandIn(std::string programDirectory)
    : programDirectory_(std::move(programDirectory)), tables_(new Tables) {
    if (initConcurrency() != 0 || initInteractionManagement() != 0) return;
    for (int kind = 0; kind < kindCount; ++kind) {
        instances_[kind] = produceInteractionInstance(names[kind], produceArguments[kind]);
        if (!instances_[kind]) return;
    }
    // One screen pixel on the ground at 1:1 on a screen of 96 pixels per inch both ways.
    degreesPerPixel_ = geometryConvertDistanceToDegree((25.4 / 96 + 25.4 / 96) * 0.5 * 0.001);
    applicationValues_["orvikDegPerPxl"] = reinterpret_cast<KalmoWord>(&degreesPerPixel_);

    // This word becomes the context of each performer generated below, and of() casts it back to a
    // StandIn. The object must therefore stay at one address while its performers exist.
    const KalmoWord self = reinterpret_cast<KalmoWord>(this);
    Tables& t = *tables_;

    InteractionInstance* logging = instance(Kind::logging);
    logger_ = generateLogger(logging);
    loggingPerformer_ = generateLoggingPerformer(logging, "AppMainLoggingPerformer", self, nullptr,
                                                 &t.loggingController, &t.loggingWriter);
    if (!logger_ || !loggingPerformer_) return;
    registerPerformer(logging, 0, logger_);
    // One performer serves both roles 1 and 2, since it was generated with the controller and the
    // writer table; the logger alone takes role 0.
    registerPerformer(logging, 1, loggingPerformer_);
    registerPerformer(logging, 2, loggingPerformer_);

    InteractionInstance* control = instance(Kind::control);
    // Only the callbacks from components are assigned here. Entries such as load, join and start
    // belong to the same table and are called by the request methods below.
    t.application.componentNotification = onNotification;
    t.application.applicationConfig = onApplicationConfig;
    loader_ = generateLoader(control);
    applicationPerformer_ = generateComponentCtrlAndConfPerformer(
        control, "AppMainComponentCtrlAndConfPerformer", self, &t.application, nullptr, nullptr);
    if (!loader_ || !applicationPerformer_) return;
    registerPerformer(control, 2, loader_);
    registerPerformer(control, 0, applicationPerformer_);

    t.host.areaRefusalHandler = onAreaRefusal;
    t.host.levelRefusalHandler = onLevelRefusal;
    t.host.redrawRequestHandler = onRedrawRequest;
    hostPerformer_ = generateDrawingPerformer(instance(Kind::drawing), "AppMainDrawingPerformer",
                                              self, &t.host, nullptr);
    if (!hostPerformer_) return;
    registerPerformer(instance(Kind::drawing), 0, hostPerformer_);

    t.receiver.eventHandler = onEvent;
    eventPerformer_ = generateEventDistributionPerformer(
        instance(Kind::events), "AppMainEventDistributionPerformer", self, &t.sender, &t.receiver);
    if (!eventPerformer_) return;
    registerPerformer(instance(Kind::events), 0, eventPerformer_);
    // The same performer holds both event roles: distribute() sends with it, and onEvent receives
    // through it.
    registerPerformer(instance(Kind::events), 1, eventPerformer_);

    t.sharingController.signalHandler = onSharingSignal;
    sharingPerformer_ = generateDataTransportBySharingPerformer(
        instance(Kind::sharing), "AppMainDataTransportBySharingPerformer", self, nullptr, nullptr,
        &t.sharingController);
    t.passingController.signalHandler = onPassingSignal;
    passingPerformer_ = generateDataTransportByPassingPerformer(
        instance(Kind::passing), "AppMainDataTransportByPassingPerformer", self, nullptr, nullptr,
        &t.passingController);
    t.participant.saveHandler = onParticipantSave;
    t.participant.restoreHandler = onParticipantRestore;
    persistencePerformer_ =
        generatePersistencePerformer(instance(Kind::persistence), "AppMainPersistencePerformer",
                                     self, &t.initiator, nullptr, &t.participant);
    t.memoryDevice.write = onDeviceWrite;
    t.memoryDevice.read = onDeviceRead;
    memoryDevice_ = generatePersistencePerformer(instance(Kind::persistence), "StandInMemoryDevice",
                                                 self, nullptr, &t.memoryDevice, nullptr);
    // All four are generated before any is registered, so a failure leaves none of them in an
    // instance. The destructor still deletes those that were made.
    if (!sharingPerformer_ || !passingPerformer_ || !persistencePerformer_ || !memoryDevice_)
        return;
    registerPerformer(instance(Kind::persistence), 1, memoryDevice_);
    registerPerformer(instance(Kind::sharing), 2, sharingPerformer_);
    registerPerformer(instance(Kind::passing), 2, passingPerformer_);
    registerPerformer(instance(Kind::persistence), 0, persistencePerformer_);

    // As the shell: no trace destination, then level 10.
    t.loggingController.setDestination(loggingPerformer_, "");
    t.loggingController.setLevel(loggingPerformer_, 10);
    // Set last, so ok() means that each instance and performer above exists.
    ok_ = true;
}

// Takes things down against the order of dependence: components, then the application's
// performers, then the instances, and the tables at the end.
StandIn::~StandIn() {
    // Components are stopped and taken apart first, so no component thread is left calling
    // into the instances released below.
    InteractionInstance* control = instance(Kind::control);
    for (Performer* component : components_) {
        // A test may have unloaded the component itself. It is unloaded here only if it is still
        // listed under role 1 of the control instance.
        bool loaded = false;
        if (PerformerIterator* it = createPerformerIterator(control, 1)) {
            while (Performer* p = getNextPerformer(it)) loaded = loaded || p == component;
            deletePerformerIterator(it);
        }
        if (loaded) unload(component);
    }
    for (auto joined = joined_.rbegin(); joined != joined_.rend(); ++joined) {
        for (int role : joined->registeredRoles)
            unregisterPerformer(instance(joined->kind), role, joined->performer);
        leave(joined->component, joined->performer);
    }
    // Performers the component still remembers (a join it refused) go as well.
    for (Performer* component : components_) {
        if (ComponentRecord* record = componentRecordOf(component)) {
            // Goes through the six performer fields by pointer to member and leaves those still
            // set. A component that joins a further kind of interaction needs its field added
            // here.
            for (Performer* ComponentRecord::*field :
                 {&ComponentRecord::loggingPerformer, &ComponentRecord::eventDistributionPerformer,
                  &ComponentRecord::drawingPerformer, &ComponentRecord::sharingPerformer,
                  &ComponentRecord::passingPerformer, &ComponentRecord::persistencePerformer})
                if (record->*field) leave(component, record->*field);
        }
        destroyComponent(component);
    }

    // Each pointer is tested from here on, because a constructor that returned early leaves the
    // later ones unset.
    if (loggingPerformer_) {
        // The destination is withdrawn while the performer needed for the call still exists.
        tables_->loggingController.setDestination(loggingPerformer_, nullptr);
        deleteLoggingPerformer(instance(Kind::logging), loggingPerformer_);
    }
    if (logger_) deleteLogger(instance(Kind::logging), logger_);
    if (loader_) deleteLoader(loader_);
    if (applicationPerformer_) deleteComponentCtrlAndConfPerformer(control, applicationPerformer_);
    if (hostPerformer_) deleteDrawingPerformer(instance(Kind::drawing), hostPerformer_);
    if (eventPerformer_) deleteEventDistributionPerformer(instance(Kind::events), eventPerformer_);
    if (sharingPerformer_)
        deleteDataTransportBySharingPerformer(instance(Kind::sharing), sharingPerformer_);
    if (passingPerformer_)
        deleteDataTransportByPassingPerformer(instance(Kind::passing), passingPerformer_);
    if (persistencePerformer_)
        deletePersistencePerformer(instance(Kind::persistence), persistencePerformer_);
    if (memoryDevice_) deletePersistencePerformer(instance(Kind::persistence), memoryDevice_);
    // Instances go only after the performers above, whose deletion takes the instance as an
    // argument.
    for (InteractionInstance* produced : instances_)
        if (produced) dumpInteractionInstance(produced);
    // The performers were generated with pointers into these tables, so the tables are freed after
    // all of them.
    delete tables_;
}

// ---- requests ----------------------------------------------------------------------------

int StandIn::load(const char* name, Performer** component, const ComponentConfigPair* pairs,
                  int pairCount) {
    if (!applicationPerformer_) return -1;
    Performer* made = nullptr;
    int result = tables_->application.load(applicationPerformer_, name, programDirectory_.c_str(),
                                           pairs, pairCount, &made);
    // A component that was made is remembered even when the result reports a failure, so the
    // destructor still destroys it. The caller's pointer is written only when there is a
    // component.
    if (made) components_.push_back(made);
    if (made && component) *component = made;
    return result;
}

// Lets the component join, then registers its performer under the roles asked for. A refused join
// returns a null performer with no roles and adds nothing to joined_.
JoinOutcome StandIn::join(Performer* component, Kind kind, std::vector<int> roles) {
    JoinOutcome outcome;
    const int* offered = nullptr;
    int offeredCount = 0;
    outcome.performer = tables_->application.join(applicationPerformer_, component, instance(kind),
                                                  &offered, &offeredCount);
    if (!outcome.performer) return outcome;
    // An empty list means every role the component offers; otherwise exactly the given roles are
    // tried, whether offered or not.
    outcome.roles = roles.empty() ? std::vector<int>(offered, offered + offeredCount) : roles;
    Joined joined{component, kind, outcome.performer, {}};
    for (int role : outcome.roles) {
        int answer = registerPerformer(instance(kind), role, outcome.performer);
        // Answers stay in step with outcome.roles, while only accepted roles are kept for
        // unregistering. If roles {1, 2} answer 0 and -1, registrations is {0, -1} and
        // registeredRoles is {1}.
        outcome.registrations.push_back(answer);
        if (answer == 0) joined.registeredRoles.push_back(role);
    }
    joined_.push_back(joined);
    return outcome;
}

int StandIn::startComponent(Performer* component) {
    return tables_->application.start(applicationPerformer_, component);
}

// The component stays in components_, because it is unloaded but not yet destroyed; the destructor
// does that.
int StandIn::unload(Performer* component) {
    return tables_->application.unload(applicationPerformer_, component);
}

// Unregisters the performer from the roles it was accepted under before the component gives it up.
// A performer not found in joined_ goes straight to the component.
int StandIn::leave(Performer* component, Performer* performer) {
    auto found = std::find_if(joined_.begin(), joined_.end(),
                              [&](const Joined& j) { return j.performer == performer; });
    if (found != joined_.end()) {
        for (int role : found->registeredRoles)
            unregisterPerformer(instance(found->kind), role, performer);
        joined_.erase(found);
    }
    return tables_->application.leave(applicationPerformer_, component, performer);
}

int StandIn::putConfig(Performer* component, const char* key, KalmoWord value) {
    return tables_->application.putConfig(applicationPerformer_, component, key, value);
}

KalmoWord StandIn::getConfig(Performer* component, const char* key) {
    return tables_->application.getConfig(applicationPerformer_, component, key);
}

int StandIn::saveState(Performer* component) {
    return tables_->application.saveState(applicationPerformer_, component);
}

int StandIn::restoreState(Performer* component) {
    return tables_->application.restoreState(applicationPerformer_, component);
}

// Sends in the application's name. The payload travels as a bare word, so a record it points to
// must outlive its use by the receivers.
int StandIn::distribute(KalmoWord code, KalmoWord payload) {
    Event event{reinterpret_cast<KalmoWord>(eventPerformer_), eventClassOrvik, code, payload};
    return tables_->sender.distribute(eventPerformer_, &event);
}

int StandIn::distributePerArea(KalmoWord code, KalmoWord payload, const GeometryObject* area) {
    Event event{reinterpret_cast<KalmoWord>(eventPerformer_), eventClassOrvik, code, payload};
    return tables_->sender.distributePerArea(eventPerformer_, &event, area);
}

int StandIn::draw(const GeometryObject* area) { return tables_->host.draw(hostPerformer_, area); }

// The location is the key: with the memory device, onDeviceWrite files the sections under it and
// restoreProfile looks them up by it.
int StandIn::saveProfile(Performer* device, const char* location) {
    return tables_->initiator.save(persistencePerformer_, device, location);
}

int StandIn::restoreProfile(Performer* device, const char* location) {
    return tables_->initiator.restore(persistencePerformer_, device, location);
}

int StandIn::setLoggingDestination(const char* destination) {
    return tables_->loggingController.setDestination(loggingPerformer_, destination);
}

int StandIn::setLoggingLevel(int level) {
    return tables_->loggingController.setLevel(loggingPerformer_, level);
}

// Sets what onApplicationConfig answers, unlike putConfig, which stores a value with one
// component. The lock is needed because components may ask from their own threads.
void StandIn::setApplicationValue(const std::string& key, KalmoWord value) {
    std::lock_guard<std::mutex> lock(mutex_);
    applicationValues_[key] = value;
}

// ---- records -----------------------------------------------------------------------------

void StandIn::record(const std::function<void()>& change) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The change runs with the mutex held, so it must not call the locking accessors;
        // std::mutex cannot be locked twice by one thread.
        change();
        // Counted under the same lock as the change, so a waiter that sees a new count also sees
        // the new record.
        ++changes_;
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    changed_.notify_all();
}

// Returns a copy made under the lock, so a test can walk it while handlers go on recording; the
// other record accessors do the same.
std::vector<RecordedEvent> StandIn::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<RecordedEvent> StandIn::eventsWithCode(KalmoWord code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RecordedEvent> matching;
    for (const RecordedEvent& event : events_)
        if (event.code == code) matching.push_back(event);
    return matching;
}

std::vector<RecordedArea> StandIn::redrawRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return redraws_;
}

std::vector<Performer*> StandIn::areaRefusals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return areaRefusals_;
}

std::vector<Performer*> StandIn::levelRefusals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return levelRefusals_;
}

std::vector<RecordedNotification> StandIn::notifications() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notifications_;
}

std::vector<KalmoWord> StandIn::sharingSignals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sharingSignals_;
}

std::vector<KalmoWord> StandIn::passingSignals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return passingSignals_;
}

// Empties the records but keeps profiles_ and applicationValues_. It does not advance changes_, so
// clearing wakes no waiter.
void StandIn::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    redraws_.clear();
    areaRefusals_.clear();
    levelRefusals_.clear();
    notifications_.clear();
    sharingSignals_.clear();
    passingSignals_.clear();
}

// Checks the predicate at least once, even with a bound of 0, then again after each recorded
// change. False means the bound passed with nothing new recorded since the last check.
bool StandIn::waitUntil(const std::function<bool(const StandIn&)>& predicate,
                        int boundMilliseconds) {
    // Computed once, so a change that does not satisfy the predicate does not start the bound
    // afresh.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The predicate reads the records through the locking accessors, so it runs unlocked;
        // the change count tells whether something was recorded meanwhile.
        const std::uint64_t seen = changes_;
        lock.unlock();
        const bool holds = predicate(*this);
        lock.lock();
        if (holds) return true;
        // If the count was 5 before the predicate ran and a handler made it 6 meanwhile, the wait
        // returns at once and the predicate runs again, so no change is missed.
        if (!changed_.wait_until(lock, deadline, [&] { return changes_ != seen; })) return false;
    }
}

// ---- handlers ----------------------------------------------------------------------------

StandIn* StandIn::of(Performer* performer) {
    return performer ? reinterpret_cast<StandIn*>(performer->context) : nullptr;
}

int StandIn::onNotification(Performer* application, Performer* component, KalmoWord word) {
    if (StandIn* self = of(application))
        self->record([&] { self->notifications_.push_back({component, word}); });
    return 0;
}

// The asking component is ignored, so all of them get the same answers. An unknown key answers 0,
// just like a key whose stored value is 0.
KalmoWord StandIn::onApplicationConfig(Performer* application, Performer*, const char* key) {
    StandIn* self = of(application);
    if (!self || !key) return 0;
    std::lock_guard<std::mutex> lock(self->mutex_);
    auto found = self->applicationValues_.find(key);
    return found == self->applicationValues_.end() ? 0 : found->second;
}

int StandIn::onAreaRefusal(Performer* host, Performer* drawer) {
    if (StandIn* self = of(host)) self->record([&] { self->areaRefusals_.push_back(drawer); });
    return 0;
}

int StandIn::onLevelRefusal(Performer* host, Performer* drawer) {
    if (StandIn* self = of(host)) self->record([&] { self->levelRefusals_.push_back(drawer); });
    return 0;
}

int StandIn::onRedrawRequest(Performer* host, const GeometryObject* area) {
    if (StandIn* self = of(host)) {
        // Copied before record() takes the mutex, which keeps the geometry calls outside the lock.
        RecordedArea copy = copyArea(area);
        self->record([&] { self->redraws_.push_back(copy); });
    }
    return 0;
}

int StandIn::onEvent(Performer* receiver, const Event* event) {
    StandIn* self = of(receiver);
    if (!self || !event) return 0;
    RecordedEvent copy{event->sender, event->eventClass, event->code, event->payload};
    // Only this event's payload is read as a command record, and only when it is not 0. Its fields
    // are copied now because the record need not outlast the call; other payloads are kept as
    // plain words.
    if (event->code == eventItemMenuEntry && event->payload != 0) {
        const auto* command = reinterpret_cast<const orvik::ItemCommandRecord*>(event->payload);
        copy.item = command->item;
        copy.command = command->command;
        copy.x = command->x;
        copy.y = command->y;
    }
    self->record([&] { self->events_.push_back(copy); });
    return 0;
}

int StandIn::onSharingSignal(Performer* controller, KalmoWord signal) {
    if (StandIn* self = of(controller))
        self->record([&] { self->sharingSignals_.push_back(signal); });
    return 0;
}

int StandIn::onPassingSignal(Performer* controller, KalmoWord signal) {
    if (StandIn* self = of(controller))
        self->record([&] { self->passingSignals_.push_back(signal); });
    return 0;
}

int StandIn::onParticipantSave(Performer*, char** text) {
    // The application has no state of its own to save, so it hands back no text, and restoring
    // ignores what it is given.
    if (text) *text = nullptr;
    return 0;
}

int StandIn::onParticipantRestore(Performer*, const char*) { return 0; }

namespace {

// Stands for a null text, which std::string cannot hold: onDeviceWrite stores it and onDeviceRead
// turns it back into null. Putting it in through setSavedSections has the same effect.
const char nullText[] = "(null)";

// The copy comes from malloc, includes the terminator and belongs to whoever receives it.
char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// Replaces the whole profile at the location, so sections missing from this save are gone. When a
// name occurs twice, the later text wins.
int StandIn::onDeviceWrite(Performer* device, const char* location, const char* const* names,
                           const char* const* texts, int count) {
    StandIn* self = of(device);
    if (!self || !location) return -5;
    std::map<std::string, std::string> sections;
    for (int i = 0; i < count; ++i)
        sections[names[i] ? names[i] : ""] = texts[i] ? texts[i] : nullText;
    // Goes through record(), so a test can wait for a save with waitUntil.
    self->record([&] { self->profiles_[location] = std::move(sections); });
    return 0;
}

int StandIn::onDeviceRead(Performer* device, const char* location, char*** names, char*** texts,
                          int* count) {
    StandIn* self = of(device);
    if (!self || !location) return -5;
    std::map<std::string, std::string> sections;
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        auto found = self->profiles_.find(location);
        if (found == self->profiles_.end()) return -9;
        // Copied so that the allocations below run without the lock.
        sections = found->second;
    }
    const int n = static_cast<int>(sections.size());
    // The extra element keeps an empty profile from asking calloc for zero elements, which may
    // return null and would look like a failure. It also leaves a null after the last name.
    auto* nameArray = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
    auto* textArray = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
    if (!nameArray || !textArray) {
        std::free(nameArray);
        std::free(textArray);
        return -1;
    }
    int i = 0;
    // The map yields names in sorted order, so sections written as "b", "a" are read back as "a",
    // "b".
    for (const auto& [name, text] : sections) {
        nameArray[i] = copyText(name);
        textArray[i] = text == nullText ? nullptr : copyText(text);
        ++i;
    }
    *names = nameArray;
    *texts = textArray;
    *count = n;
    return 0;
}

// An unknown location gives an empty map, the same as a profile saved without sections.
std::map<std::string, std::string> StandIn::savedSections(const std::string& location) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = profiles_.find(location);
    return found == profiles_.end() ? std::map<std::string, std::string>{} : found->second;
}

// Puts a profile in place for a later restore without a save. It bypasses record(), so it wakes no
// waiter.
void StandIn::setSavedSections(const std::string& location,
                               std::map<std::string, std::string> sections) {
    std::lock_guard<std::mutex> lock(mutex_);
    profiles_[location] = std::move(sections);
}

} // namespace orvik_standin
