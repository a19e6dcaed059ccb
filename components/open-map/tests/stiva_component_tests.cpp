// Stiva.so in the stand-in application: the open-file request it makes, the folder the next
// request starts in, and its answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kalmo.h"
#include "platform/platform.h"
#include "standin.h"
#include "test_main_window.h"

namespace {

using orvik_standin::Kind;

// Holds copies, not pointers, because answerDialog overwrites the file buffer right after it has
// looked and the tests compare requests made at different times.
struct SeenRequest {
    PlatformWindow* owner = nullptr;
    std::u16string filter;
    int filterIndex = 0;
    std::u16string file;
    int fileCapacity = 0;
    bool hasInitialDirectory = false;
    std::u16string initialDirectory;
    std::u16string title;
    unsigned flags = 0;
};

// Answers the dialog: writes the path (or, for a cancel, scribbles) and gives the answer.
struct DialogScript {
    std::u16string choose;
    int answer = 1;
    std::vector<SeenRequest> seen;
};

// Flattens the whole list, zeros included, so one string comparison covers it: "A\0*.a\0\0" comes
// back as A, 0, *.a, 0, 0. The list must end with an empty text, since nothing else stops the
// walk.
std::u16string filterOf(const char16_t* filter) {
    std::u16string all;
    if (filter == nullptr) return all;
    // Pairs of texts up to the empty text that ends them, zeros included.
    const char16_t* p = filter;
    while (*p != 0) {
        const std::u16string text(p);
        all += text;
        all.push_back(0);
        p += text.size() + 1;
    }
    // The empty text that ends the list counts too, so the result is as long as an array holding
    // the same list.
    all.push_back(0);
    return all;
}

// Stands in for the platform's dialog through hookFileDialog, with the script as its user pointer.
// Everything is read from the request before the path is written, because both use request->file.
int answerDialog(void* user, PlatformOpenFile* request) {
    auto* script = static_cast<DialogScript*>(user);
    SeenRequest seen;
    seen.owner = request->owner;
    seen.filter = filterOf(request->filter);
    seen.filterIndex = request->filterIndex;
    // A null pointer is recorded as "<null>", so a test expecting an empty text fails on it.
    seen.file = request->file != nullptr ? std::u16string(request->file) : u"<null>";
    seen.fileCapacity = request->fileCapacity;
    seen.hasInitialDirectory = request->initialDirectory != nullptr;
    if (seen.hasInitialDirectory) seen.initialDirectory = request->initialDirectory;
    seen.title = request->title != nullptr ? request->title : u"<null>";
    seen.flags = request->flags;
    script->seen.push_back(seen);
    // One branch is a temporary, so the conditional yields a new string in either case; binding it
    // to the const reference keeps it alive to the end of the function.
    const std::u16string& text =
        script->answer ? script->choose : std::u16string(u"/scribbled/over.jpg");
    // The index runs up to and including text.size(), so the closing zero is written as well, as
    // long as the capacity leaves room for it.
    for (std::size_t i = 0; i <= text.size() && static_cast<int>(i) < request->fileCapacity; ++i)
        request->file[i] = i < text.size() ? text[i] : 0;
    return script->answer;
}

// A receiver of its own that copies the chosen path while event 17 lasts.
class AnswerRecorder {
public:
    // The performer keeps this object's address as its context and is given the address of table_,
    // so a recorder has to stay where it was built; the fixture holds it by unique_ptr.
    explicit AnswerRecorder(InteractionInstance* events) : events_(events) {
        table_.eventHandler = &onEvent;
        performer_ = generateEventDistributionPerformer(
            events, "StivaTestReceiver", reinterpret_cast<KalmoWord>(this), nullptr, &table_);
        if (performer_ != nullptr) registerPerformer(events, 1, performer_);
    }
    // The performer leaves the distribution before it is deleted, so no event can reach a deleted
    // receiver.
    ~AnswerRecorder() {
        if (performer_ == nullptr) return;
        unregisterPerformer(events_, 1, performer_);
        deleteEventDistributionPerformer(events_, performer_);
    }
    bool ok() const { return performer_ != nullptr; }
    std::vector<std::u16string> paths;

private:
    static int onEvent(Performer* receiver, const Event* event) {
        auto* self = reinterpret_cast<AnswerRecorder*>(receiver->context);
        // A payload of 0 carries no path, as when a test distributes eventFileChosen itself, and
        // must not be read as a text.
        if (event->code == eventFileChosen && event->payload != 0)
            self->paths.emplace_back(reinterpret_cast<const char16_t*>(event->payload));
        return 0;
    }
    InteractionInstance* events_;
    EventDistributionReceiverTable table_{};
    Performer* performer_ = nullptr;
};

class StivaTest : public bars_test::BarTest {
protected:
    // The hook comes last, once Stiva and the recorder are ready. A failed assertion leaves
    // recorder null, which TearDown copes with.
    void SetUp() override {
        ASSERT_TRUE(startBar("Stiva", {}, &stiva));
        recorder = std::make_unique<AnswerRecorder>(standIn->instance(Kind::events));
        ASSERT_TRUE(recorder->ok());
        hookFileDialog(&answerDialog, &script);
    }
    // The hook goes first because it points at script, then the recorder, whose destructor still
    // uses the events instance, and the base class last.
    void TearDown() override {
        hookFileDialog(nullptr, nullptr);
        recorder.reset();
        BarTest::TearDown();
    }

    // Sends event 16 as the shell does and gives Stiva's answers to it.
    std::vector<orvik_standin::RecordedEvent> requestDialog() {
        // Dropping earlier records means the result holds the answers to this request alone; the
        // sender check below then leaves out event 16 itself.
        standIn->clearRecords();
        standIn->distribute(eventOpenMapDialog, 0);
        std::vector<orvik_standin::RecordedEvent> answers;
        for (const auto& e : standIn->events())
            if (e.sender == reinterpret_cast<KalmoWord>(stiva)) answers.push_back(e);
        return answers;
    }

    DialogScript script;
    std::unique_ptr<AnswerRecorder> recorder;
    Performer* stiva = nullptr;
};

TEST_F(StivaTest, TheFirstRequestShowsTheDialogAsConfiguredWithoutAFolder) {
    script.choose = u"/home/user/Documents/maps/harbour.jpg";
    const auto answers = requestDialog();
    ASSERT_EQ(script.seen.size(), 1u);
    const SeenRequest& seen = script.seen[0];
    EXPECT_EQ(seen.owner, window->handle());
    EXPECT_EQ(seen.title, u"Open Map");
    const char16_t expectedFilter[] =
        u"Raster Maps\0*.jpg *.jpeg *.bmp *.gif *.png *.tif *.tiff *.kap "
        u"*.JPG *.JPEG *.BMP *.GIF *.PNG *.TIF *.TIFF *.KAP\0All\0*.*\0";
    // sizeof counts the literal's own closing zero, which after the written \0 forms the final
    // empty text, matching the extra zero filterOf adds.
    EXPECT_EQ(seen.filter,
              std::u16string(expectedFilter, sizeof expectedFilter / sizeof(char16_t)));
    EXPECT_EQ(seen.filterIndex, 1);
    EXPECT_EQ(seen.fileCapacity, 1024);
    EXPECT_EQ(seen.file, u"");
    EXPECT_FALSE(seen.hasInitialDirectory);
    EXPECT_EQ(seen.flags, static_cast<unsigned>(openFilePathMustExist | openFileFileMustExist));

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, eventFileChosen);
    EXPECT_EQ(answers[0].eventClass, 4);
    ASSERT_EQ(recorder->paths.size(), 1u);
    EXPECT_EQ(recorder->paths[0], u"/home/user/Documents/maps/harbour.jpg");
}

// The name becomes part of the gtest test name, so it must be unique and made of letters, digits
// or underscores.
struct FolderCase {
    const char* name;
    std::u16string chosen;
    std::u16string nextFolder;
};

class StivaFolderTest : public StivaTest, public ::testing::WithParamInterface<FolderCase> {};

// The folder shows only in the second request, which is recorded before its own choice is written;
// /elsewhere must therefore not appear in it.
TEST_P(StivaFolderTest, TheNextRequestStartsInTheFolderOfTheChoice) {
    script.choose = GetParam().chosen;
    requestDialog();
    script.choose = u"/elsewhere/b.png";
    requestDialog();
    ASSERT_EQ(script.seen.size(), 2u);
    ASSERT_TRUE(script.seen[1].hasInitialDirectory);
    EXPECT_EQ(script.seen[1].initialDirectory, GetParam().nextFolder);
    EXPECT_EQ(script.seen[1].file, u"") << "the previous name is not the start of the next";
}

// Both separators are covered, and a file directly under the root gives "/" instead of an empty
// folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, StivaFolderTest,
    ::testing::Values(
        FolderCase{"linux", u"/home/user/Documents/maps/harbour.jpg", u"/home/user/Documents/maps"},
        FolderCase{"handheld", u"\\My Documents\\maps\\harbour.jpg", u"\\My Documents\\maps"},
        FolderCase{"root", u"/a.jpg", u"/"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(StivaTest, ACancelSends18AndKeepsThePreviousFolder) {
    script.choose = u"/data/maps/harbour.jpg";
    requestDialog();
    script.answer = 0;
    const auto cancelled = requestDialog();
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].code, eventDialogCancelled);
    EXPECT_EQ(cancelled[0].payload, 0);
    // This third request, cancelled as well, reveals what the cancel left behind: had the
    // scribbled buffer been taken for a choice, it would start in /scribbled.
    requestDialog();
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[2].initialDirectory, u"/data/maps");
    EXPECT_EQ(script.seen[2].file, u"");
    EXPECT_EQ(recorder->paths.size(), 1u);
}

// The scribbled path is the only one Stiva has met here, so a folder in the second request could
// only come from a cancelled dialog.
TEST_F(StivaTest, ACancelBeforeAnyChoiceStillStartsWithoutAFolder) {
    script.answer = 0;
    requestDialog();
    requestDialog();
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_FALSE(script.seen[1].hasInitialDirectory);
    EXPECT_EQ(script.seen[1].file, u"");
}

// The folder the application kept from an earlier run is where the first dialog starts; a
// map chosen in this run then takes over.
TEST_F(StivaTest, TheKeptFolderStartsTheFirstRequestUntilAMapIsChosen) {
    // The setting is passed as the address of a char text, not char16_t, and the array outlives
    // all three requests.
    const char kept[] = "/home/user/Documents/kept maps";
    standIn->putConfig(stiva, "stivaMapFolder", reinterpret_cast<KalmoWord>(kept));
    script.answer = 0;
    requestDialog();
    script.answer = 1;
    script.choose = u"/data/other/b.png";
    requestDialog();
    requestDialog();
    ASSERT_EQ(script.seen.size(), 3u);
    // The second request still starts in the kept folder, since its choice of /data/other/b.png
    // comes after it was recorded; the third is the first to show /data/other.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(script.seen[i].hasInitialDirectory) << i;
        EXPECT_EQ(script.seen[i].initialDirectory, u"/home/user/Documents/kept maps") << i;
    }
    EXPECT_EQ(script.seen[2].initialDirectory, u"/data/other");
}

// Each event differs from a valid request in one respect: Stiva as its own sender, another code,
// or class 3 instead of 4. Those needing a particular sender or class go straight to the
// component.
TEST_F(StivaTest, OnlyEvent16FromAnotherSenderOpensTheDialog) {
    const Event own{reinterpret_cast<KalmoWord>(stiva), 4, eventOpenMapDialog, 0};
    componentDistribute(stiva, &own);
    standIn->distribute(eventFileChosen, 0);
    standIn->distribute(eventMenuCommand, 2000);
    const Event otherClass{0, 3, eventOpenMapDialog, 0};
    componentDistribute(stiva, &otherClass);
    EXPECT_TRUE(script.seen.empty());
}

} // namespace
