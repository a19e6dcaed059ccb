// Quillan and the Database started for the list tests, with a sharing user of the test's own.
#include "quillan_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bmp_picture.h"
#include "map_load.h"
#include "database/records.h"

namespace quillan_test {
namespace {

using orvik_standin::Kind;

const char* const listLabels[] = {"Jump To", "Calibrate"};
const int listCommands[] = {2100, 2101};
const char* const mapsTitles[] = {"Maps"};
const char* const mapsQueries[] = {"database:/map?select=name:string"};

using Release = void (*)(void*);

} // namespace

// These have external linkage only because the included header declares them extern; a const at
// namespace scope would otherwise be private to this source.
const Menu listMenu{nullptr, listLabels, listCommands, 2};
const DataSpec mapsSpec{1, mapsTitles, mapsQueries};

// Only the two handlers are filled in here, and both just answer 0. The open, close, access and
// deleteItem entries called later are not set by this class, so the table must stay in place as
// long as the performer. If no performer comes back, ok() reports it.
SharingUser::SharingUser(InteractionInstance* sharing) : sharing_(sharing) {
    table_.notificationHandler = [](Performer*, KalmoWord, KalmoWord, KalmoWord, KalmoWord) {
        return 0;
    };
    table_.broadcastHandler = [](Performer*) { return 0; };
    performer_ = generateDataTransportBySharingPerformer(sharing, "QuillanTestUser", 0, nullptr,
                                                         &table_, nullptr);
    if (performer_ != nullptr) registerPerformer(sharing, 0, performer_);
}

SharingUser::~SharingUser() {
    if (performer_ == nullptr) return;
    unregisterPerformer(sharing_, 0, performer_);
    deleteDataTransportBySharingPerformer(sharing_, performer_);
}

// Copies the returned array into a vector and frees it, so callers own nothing but the handle. A
// negative result gives an empty vector; callers that must tell this from a query without matches
// pass status.
std::vector<KalmoWord> SharingUser::open(const std::string& query, KalmoWord* handle, int* status) {
    KalmoWord* items = nullptr;
    int count = 0;
    const int result = table_.open(performer_, query.c_str(), handle, &items, &count);
    if (status != nullptr) *status = result;
    std::vector<KalmoWord> found;
    if (result >= 0 && items != nullptr) found.assign(items, items + count);
    // Freed outside the check above, so an array returned along with a failure is released too.
    // Freeing null does nothing.
    std::free(items);
    return found;
}

int SharingUser::close(KalmoWord handle) { return table_.close(performer_, handle, 0); }

// The table takes its output pointers as plain words, hence the casts. The size is required by the
// call but not used, because the texts end with a terminator. On success the caller has to call
// release, if there is one, once it is done with the data.
bool SharingUser::access(KalmoWord item, void** data, Release* release) {
    int size = 0;
    return table_.access(performer_, item, 0, reinterpret_cast<KalmoWord>(data),
                         reinterpret_cast<KalmoWord>(&size),
                         reinterpret_cast<KalmoWord>(release)) >= 0;
}

// Reads the data as one wide text, so the item must come from a query that selects a single
// string. The text is copied before the release, and a refused access gives a visible marker that
// no expected name matches.
std::string SharingUser::name(KalmoWord item) {
    void* data = nullptr;
    Release release = nullptr;
    if (!access(item, &data, &release)) return "<failed>";
    std::string name = bars_test::narrow(static_cast<const char16_t*>(data));
    if (release != nullptr) release(data);
    return name;
}

// Counts pointers up to the closing null, so data for two texts reads as text, text, null and
// gives 2. A refused access gives -1, while missing data counts as 0.
int SharingUser::textCount(KalmoWord item) {
    void* data = nullptr;
    Release release = nullptr;
    if (!access(item, &data, &release)) return -1;
    int n = 0;
    for (auto** texts = static_cast<char16_t**>(data); texts != nullptr && texts[n] != nullptr;)
        ++n;
    if (release != nullptr) release(data);
    return n;
}

int SharingUser::remove(KalmoWord item) { return table_.deleteItem(performer_, item, 0); }

// The assertions leave this function at the first failure, so later members may still be null when
// TearDown runs.
void QuillanTest::SetUp() {
    standIn = std::make_unique<orvik_standin::StandIn>();
    ASSERT_TRUE(standIn->ok());
    window = std::make_unique<bars_test::TestMainWindow>(standIn.get());
    ASSERT_NE(window->handle(), nullptr);
    standIn->setApplicationValue("orvikWindowHandle",
                                 reinterpret_cast<KalmoWord>(window->handle()));

    // mkdtemp writes the real name over the X characters, so this must be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/quillan-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    scratch = folder;

    // The position channel the Database opens when it starts.
    source_ = std::make_unique<orvik_standin::PositionSource>(standIn->instance(Kind::passing));
    ASSERT_TRUE(source_->ok());

    receiverTable_.eventHandler = &QuillanTest::onEvent;
    // The fixture travels as the performer's context, which is how the static onEvent finds its
    // way back to the object.
    receiver_ = generateEventDistributionPerformer(
        standIn->instance(Kind::events), "QuillanTestReceiver", reinterpret_cast<KalmoWord>(this),
        nullptr, &receiverTable_);
    ASSERT_NE(receiver_, nullptr);
    registerPerformer(standIn->instance(Kind::events), 1, receiver_);

    ASSERT_EQ(standIn->load("Database", &database), 0);
    // The Database is joined to its interactions before it is started.
    ASSERT_NE(standIn->join(database, Kind::events).performer, nullptr);
    ASSERT_NE(standIn->join(database, Kind::sharing, {1}).performer, nullptr);
    ASSERT_NE(standIn->join(database, Kind::passing, {0}).performer, nullptr);
    ASSERT_NE(standIn->join(database, Kind::persistence, {2}).performer, nullptr);
    ASSERT_EQ(standIn->startComponent(database), 0);

    user = std::make_unique<SharingUser>(standIn->instance(Kind::sharing));
    ASSERT_TRUE(user->ok());
}

// Also runs after a SetUp that stopped halfway, which is why the pointers are checked.
void QuillanTest::TearDown() {
    // The hooks may point into the derived test object, so they are taken out before anything else
    // happens.
    hookMenu(nullptr, nullptr);
    hookMessageBox(nullptr, nullptr);
    if (window != nullptr) window->stopForwarding();
    if (standIn != nullptr) {
        // The components go first: the Database closes its channel through the test's source.
        if (quillan != nullptr) standIn->unload(quillan);
        if (database != nullptr) standIn->unload(database);
        user.reset();
        if (receiver_ != nullptr) {
            unregisterPerformer(standIn->instance(Kind::events), 1, receiver_);
            deleteEventDistributionPerformer(standIn->instance(Kind::events), receiver_);
        }
        source_.reset();
        standIn.reset();
    }
    window.reset();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

// Keeps only item commands that carry a payload. The fields are copied here because the record is
// only lent for the duration of the event.
int QuillanTest::onEvent(Performer* receiver, const Event* event) {
    auto* self = reinterpret_cast<QuillanTest*>(receiver->context);
    if (event->code != eventItemMenuEntry || event->payload == 0) return 0;
    const auto* payload = reinterpret_cast<const orvik::ItemCommandRecord*>(event->payload);
    self->itemCommands.push_back(ItemCommandSeen{
        event->sender, payload->item, payload->command, static_cast<int>(payload->point.kind),
        static_cast<int>(payload->point.type->typeNumber), geometryGetScalar(&payload->point, 0),
        geometryGetScalar(&payload->point, 1)});
    return 0;
}

// Configures, loads, joins and starts Quillan. It comes up hidden and with neither menu nor
// queries; enterMapMode supplies those. Position and size are members because the configuration
// holds their addresses, which must stay valid after this function returns.
int QuillanTest::startQuillan(bool place) {
    geometryInitObject(&position_.header, geometryKindPoint, geometryTypeScreen);
    position_.scalars.screen[0] = 180;
    position_.scalars.screen[1] = 0;
    geometryInitObject(&size_.header, geometryKindSize, geometryTypeScreen);
    size_.scalars.screen[0] = 60;
    size_.scalars.screen[1] = 80;
    std::vector<ComponentConfigPair> pairs;
    if (place) {
        pairs.push_back({"viewerPosition", reinterpret_cast<KalmoWord>(&position_)});
        pairs.push_back({"viewerSize", reinterpret_cast<KalmoWord>(&size_)});
    }
    pairs.push_back({"viewerHide", 1});
    pairs.push_back({"viewerVisibilityLevel", 1});
    pairs.push_back({"quillanMenu", 0});
    pairs.push_back({"quillanDataSpec", 0});
    // EXPECT is used because the fatal assertions cannot stand in a function that returns a value.
    // The null check below does the stopping instead, with -100 to keep it apart from a result of
    // the start.
    EXPECT_EQ(standIn->load("Quillan", &quillan, pairs.data(), static_cast<int>(pairs.size())), 0);
    if (quillan == nullptr) return -100;
    EXPECT_NE(standIn->join(quillan, Kind::logging).performer, nullptr);
    EXPECT_NE(standIn->join(quillan, Kind::drawing).performer, nullptr);
    EXPECT_NE(standIn->join(quillan, Kind::events).performer, nullptr);
    EXPECT_NE(standIn->join(quillan, Kind::sharing, {0}).performer, nullptr);
    return standIn->startComponent(quillan);
}

// The list-data mode is put before the specification, because a change of mode clears the list.
void QuillanTest::enterMapMode() {
    put("viewerHide", 0);
    put("quillanMenu", reinterpret_cast<KalmoWord>(&listMenu));
    put("quillanListData", 0);
    put("quillanDataSpec", reinterpret_cast<KalmoWord>(&mapsSpec));
    put("quillanDisableDelete", 0);
}

// Writes a small picture of fixed size into the scratch folder and asks for it to be loaded. The
// map takes its name from the file without the extension: "alps.bmp" becomes "alps".
KalmoWord QuillanTest::loadMap(const std::string& name) {
    const std::string path = scratch + "/" + name;
    orvik_test::writeBmp(path, 8, 6);
    const orvik_test::MapLoad load = orvik_test::requestMapLoad(*standIn, "file:" + path, 0);
    EXPECT_TRUE(load.answered) << "the load was not answered";
    return load.result;
}

// Reads the first column only, from top to bottom. Without a list the result is empty, just as for
// a list without rows.
std::vector<std::string> QuillanTest::rows() const {
    std::vector<std::string> texts;
    PlatformWindow* l = list();
    for (int r = 0; l != nullptr && r < listViewGetRowCount(l); ++r) {
        char16_t text[256] = {};
        listViewGetCellText(l, r, 0, text, 256);
        texts.push_back(bars_test::narrow(text));
    }
    return texts;
}

// Reads the sharing instance's own list of records, so queries of the test's user count too and
// must be closed before comparing. -1 means there is no such list, unlike 0 for an empty one.
int QuillanTest::openRecords() const {
    auto* records =
        reinterpret_cast<List*>(standIn->instance(orvik_standin::Kind::sharing)->stateWord);
    return records != nullptr ? listLen(records) : -1;
}

// Has no check for a missing list or record, so call it only after openRecords has shown that the
// index exists.
KalmoWord QuillanTest::openQuery(int index) const {
    auto* records =
        reinterpret_cast<List*>(standIn->instance(orvik_standin::Kind::sharing)->stateWord);
    return reinterpret_cast<SharingOpenRecord*>(listAt(records, listCreateIndex(records, index)))
        ->queryHandle;
}

} // namespace quillan_test
