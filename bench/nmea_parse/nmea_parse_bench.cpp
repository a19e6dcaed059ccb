// NMEA parse throughput: nmea-decode against gpsd's gpsdecode -j on the same input of at
// least 50 MB (the captures of tests/data/nmea concatenated over and over into a temporary
// file, removed at the end), each reading it from standard input and writing its JSON to
// /dev/null, in interleaved rounds. Prints each one's megabytes a second (the median round)
// and, last, nmea-decode's throughput over gpsdecode's.
//
//   nmea_parse_bench [--megabytes N] [--rounds N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "../common/median.h"

namespace {

namespace fs = std::filesystem;

double nowSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The captures in name order, each whole, repeated until the file holds at least the size.
bool writeInput(const std::string& path, long long minimumBytes, long long* written) {
    std::vector<fs::path> captures;
    for (const auto& entry : fs::directory_iterator(CAPTURE_DIR))
        if (entry.path().extension() == ".log") captures.push_back(entry.path());
    std::sort(captures.begin(), captures.end());
    std::string once;
    for (const fs::path& capture : captures) {
        std::ifstream in(capture, std::ios::binary);
        once.append(std::istreambuf_iterator<char>(in), {});
    }
    if (once.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    *written = 0;
    while (*written < minimumBytes && out) {
        out.write(once.data(), static_cast<std::streamsize>(once.size()));
        *written += static_cast<long long>(once.size());
    }
    return static_cast<bool>(out);
}

// Runs the program with the file as standard input and /dev/null as standard output: the
// wall time, or -1 when it did not end with 0.
double timedRun(const std::vector<std::string>& command, const std::string& input) {
    const double start = nowSeconds();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    const double seconds = nowSeconds() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    long long megabytes = 50;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--megabytes")) megabytes = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
    }
    if (megabytes <= 0 || rounds <= 0 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: nmea_parse_bench [--megabytes N] [--rounds N]\n");
        return 2;
    }
    char pattern[] = "/tmp/nmea-parse-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0) return 1;
    close(descriptor);
    const std::string input = pattern;
    long long bytes = 0;
    if (!writeInput(input, megabytes * 1000000, &bytes)) {
        std::fprintf(stderr, "nmea_parse_bench: cannot write the input from %s\n", CAPTURE_DIR);
        std::remove(input.c_str());
        return 1;
    }
    const double size = static_cast<double>(bytes) / 1e6;
    std::printf("input: %.1f MB, the captures of %s concatenated\n", size, CAPTURE_DIR);
    const std::vector<std::string> ours{NMEA_DECODE};
    const std::vector<std::string> reference{"gpsdecode", "-j"};
    std::vector<double> oursSeconds, referenceSeconds;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        const double a = timedRun(ours, input);
        const double b = timedRun(reference, input);
        failed = a < 0 || b < 0;
        oursSeconds.push_back(a);
        referenceSeconds.push_back(b);
        std::printf("round %d: nmea-decode %.2f s, gpsdecode -j %.2f s\n", round + 1, a, b);
        std::fflush(stdout);
    }
    std::remove(input.c_str());
    if (failed) {
        std::fprintf(stderr,
                     "nmea_parse_bench: a run failed (is gpsdecode, of gpsd-clients, "
                     "installed?)\n");
        return 1;
    }
    const double oursRate = size / bench::median(oursSeconds);
    const double referenceRate = size / bench::median(referenceSeconds);
    std::printf("nmea-decode: %.2f MB/s (median of %d)\n", oursRate, rounds);
    std::printf("gpsdecode -j: %.2f MB/s (median of %d)\n", referenceRate, rounds);
    std::printf("nmea-decode MB/s / gpsdecode MB/s: %.3f\n", oursRate / referenceRate);
    return 0;
}
