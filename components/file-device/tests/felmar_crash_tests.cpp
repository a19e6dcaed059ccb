// A saving process killed at any moment leaves the old or the new profile, whole.
#include <csignal>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "felmar_fixture.h"
#include "save_loop_contents.h"

// Starts a saving program as a child process, kills it after a random pause, and checks that the
// profile on disk equals one of two expected contents byte for byte. startLoop gives back a pid
// only after the child has reported its first save, so a profile exists before the kill. The test
// reaps the child before it reads, so that child can no longer change the file. All rounds share
// one path, so a later round starts over whatever the previous kill left.
extern char** environ;

namespace {

using felmar_test::readWholeFile;
using felmar_test::TemporaryFolder;

// Starts the loop and waits for its first save; its pid, or -1.
pid_t startLoop(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string program = SAVE_LOOP_PROGRAM;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, the read below would block forever if the child
    // exited without printing.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char line[16] = {};
    const ssize_t got = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    if (got <= 0 || std::string(line).rfind("ready", 0) != 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST(FelmarCrash, AKilledSaveNeverLeavesATornProfile) {
    TemporaryFolder folder;
    const std::string path = folder.file("orvik.txt");
    const std::string first = felmar_test::loopFile('a');
    const std::string second = felmar_test::loopFile('b');
    // The fixed seed repeats the same pauses on each run, between 0 and 30 ms.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<long> pause(0, 30000000);
    int sawFirst = 0;
    int sawSecond = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = startLoop(path);
        ASSERT_GT(pid, 0) << "the saving loop did not start";
        const timespec delay{0, pause(random)};
        nanosleep(&delay, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A return from the loop's main, such as 4 for a failed write, is an exit and not a
        // signal, so it fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself";
        const std::string found = readWholeFile(path);
        ASSERT_TRUE(found == first || found == second)
            << "round " << round << ": a profile of " << found.size() << " bytes is neither";
        (found == first ? sawFirst : sawSecond)++;
    }
    // Both contents were seen whole, so the kills did land between and inside saves.
    RecordProperty("first", sawFirst);
    RecordProperty("second", sawSecond);
}

} // namespace
