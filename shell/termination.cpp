// A thread that takes the termination signals and closes the window once.
#include "termination.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "shell.h"

namespace orvik {

void closeWindowOnTermination() {
    // Over the file-size limit a write then fails (EFBIG) and the save is put to the user,
    // instead of the program ending with the profile half written.
    std::signal(SIGXFSZ, SIG_IGN);
    static sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([] {
        for (bool asked = false;;) {
            int received = 0;
            if (sigwait(&signals, &received) != 0) continue;
            // The window is made once and never released, so its handle stays valid here.
            PlatformWindow* window = shell().stage >= 4 ? shell().window : nullptr;
            if (window == nullptr) _exit(128 + received);
            if (!asked) messagePost(window, messageClose, 0, 0);
            asked = true;
        }
    }).detach();
}

} // namespace orvik
