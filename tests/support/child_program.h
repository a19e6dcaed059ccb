// A program a test starts, ended (SIGTERM, then awaited) whatever way the test ends.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvik_test {

class ChildProgram {
public:
    // Starts the program arguments[0] names, its error output silenced. With firstLine, its
    // first line of output is read into it, and an empty one fails the start.
    bool start(std::vector<std::string> arguments, std::string* firstLine = nullptr) {
        int channel[2];
        if (pipe2(channel, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(firstLine ? channel[1] : quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(channel[1]);
        output_ = channel[0];
        if (pid_ < 0) return false;
        if (!firstLine) return true;
        char c;
        while (read(output_, &c, 1) == 1 && c != '\n') *firstLine += c;
        return !firstLine->empty();
    }
    void signal(int number) {
        if (pid_ > 0) kill(pid_, number);
    }
    // Awaits the end the program comes to by itself: its wait status, -1 when none runs.
    int awaitEnd() {
        int status = -1;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        if (output_ >= 0) close(output_);
        output_ = -1;
    }

    ChildProgram() = default;
    ~ChildProgram() { stop(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

} // namespace orvik_test
