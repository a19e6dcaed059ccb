// The profile's save at exit when it fails: the user is told why and retries, saves elsewhere
// or quits without saving, answered through the platform's hooks.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace orvik;
using shell_test::RunningShell;

// Positions of the buttons in the box, counted from 1. They follow the order Retry, Save
// Elsewhere..., Quit Without Saving, so a changed order there needs these changed too.
constexpr int retry = 1;
constexpr int saveElsewhere = 2;
constexpr int quitWithoutSaving = 3;

// What the boxes and the file dialog were asked, and the answers they give in turn.
struct Script {
    // Used up from the front, one for each box.
    std::vector<int> answers;
    std::string removeBeforeAnswer; // the failure's cause, gone once the user has read about it
    std::string elsewhere;
    std::vector<std::u16string> texts;
    std::vector<std::u16string> buttons;
    unsigned dialogFlags = 0;
};

// The box's side of the script: the user pointer is the Script that SetUp passed along with the
// hook.
int answerBox(void* user, const PlatformMessageBoxRequest* request) {
    auto* script = static_cast<Script*>(user);
    script->texts.emplace_back(request->text);
    for (int i = 0; i < request->buttonCount; ++i)
        script->buttons.emplace_back(request->buttons[i]);
    // Done before answering, so that a retry already finds the cause gone. On later boxes the file
    // is missing, which fs::remove takes without an error.
    if (!script->removeBeforeAnswer.empty()) fs::remove(script->removeBeforeAnswer);
    // Once the answers run out it quits, so an unexpected extra box ends the saving instead of
    // asking for ever.
    if (script->answers.empty()) return quitWithoutSaving;
    const int answer = script->answers.front();
    script->answers.erase(script->answers.begin());
    return answer;
}

// Always picks the scripted path, and keeps the flags so that the test can tell a save dialog from
// an open one.
int answerDialog(void* user, PlatformOpenFile* request) {
    auto* script = static_cast<Script*>(user);
    script->dialogFlags = request->flags;
    const std::u16string path(script->elsewhere.begin(), script->elsewhere.end());
    std::char_traits<char16_t>::copy(request->file, path.c_str(), path.size() + 1);
    return 1;
}

// The profile's folder is a plain file, so that every write into it fails with ENOTDIR, even
// for root.
class FailingSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RunningShell::get().ok());
        blocker = RunningShell::get().documents + "/blocked";
        std::ofstream(blocker) << "a file, not a folder";
        profile = blocker + "/orvik.txt";
        // The shell's own address is set aside, not freed, and put back in TearDown.
        kept = shell().profileUrl;
        // Allocated with strdup because the string has to be one that free accepts.
        shell().profileUrl = strdup(("file:" + profile).c_str());
        hookMessageBox(answerBox, &script);
        hookFileDialog(answerDialog, &script);
    }
    void TearDown() override {
        hookMessageBox(nullptr, nullptr);
        hookFileDialog(nullptr, nullptr);
        // Frees whatever the shell holds by now: saving elsewhere puts another address in place of
        // the one set above.
        std::free(shell().profileUrl);
        shell().profileUrl = kept;
        // After a successful retry this is a folder with the profile in it, so a plain remove
        // would not do.
        fs::remove_all(blocker);
    }

    std::string blocker;
    std::string profile;
    char* kept = nullptr;
    Script script;
};

TEST_F(FailingSave, IsReportedWithItsCauseAndARetrySavesOnceTheCauseIsGone) {
    script.answers = {retry};
    script.removeBeforeAnswer = blocker;
    EXPECT_EQ(saveProfile(), 0);
    ASSERT_EQ(script.texts.size(), 1u);
    const std::string path(profile);
    // A search backwards limited to position 0 finds only a match at the very start, so this
    // checks how the text begins and leaves the rest open.
    EXPECT_EQ(
        script.texts[0].rfind(u"Can't save settings to " +
                                  std::u16string(path.begin(), path.end()) + u": Not a directory.",
                              0),
        0u)
        << std::string(script.texts[0].begin(), script.texts[0].end());
    EXPECT_EQ(script.buttons, (std::vector<std::u16string>{u"Retry", u"Save Elsewhere...",
                                                           u"Quit Without Saving"}));
    // With the blocking file gone there is no folder either, so the retry has to create it before
    // it can write.
    EXPECT_TRUE(fs::is_regular_file(profile));
    // No file with the ending .new may be left beside the profile after a successful save.
    EXPECT_FALSE(fs::exists(profile + ".new"));
}

TEST_F(FailingSave, CanGoElsewhereChosenInTheSaveDialog) {
    script.answers = {saveElsewhere};
    script.elsewhere = RunningShell::get().documents + "/elsewhere.txt";
    EXPECT_EQ(saveProfile(), 0);
    EXPECT_EQ(script.texts.size(), 1u);
    EXPECT_NE(script.dialogFlags & openFileForSaving, 0u);
    EXPECT_TRUE(fs::is_regular_file(script.elsewhere));
    // The new place is kept as the profile's address, not used for this one save only.
    EXPECT_STREQ(shell().profileUrl, ("file:" + script.elsewhere).c_str());
    // Lies outside the blocked path, so TearDown would not remove it.
    fs::remove(script.elsewhere);
}

// The cause stays, so the retry fails too and brings up a second box. Quitting there returns the
// failure to the caller and leaves the blocking file untouched.
TEST_F(FailingSave, QuittingWithoutSavingAnswersTheFailure) {
    script.answers = {retry, quitWithoutSaving};
    EXPECT_EQ(saveProfile(), kalmoInvalid);
    EXPECT_EQ(script.texts.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

} // namespace
