// NMEA throughput and latency at 115200 baud: a receiver process plays a continuous
// multi-constellation stream into a pseudo-terminal at the line's own rate; this process runs
// Nimbra (loaded as a plug-in, set to the port by a profile restore) with a sink in the
// Database's place. It prints sentences sent against records delivered, the processor time
// Nimbra's process used as a share of one core, and the delay from a sentence's line feed
// leaving the receiver to its record reaching the sink (median and 99th percentile), each
// also against the time the line takes to carry one sentence.
//
//   nmea_throughput [--seconds N] [--baud N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "nmea_sentence.h"
#include "platform/serial.h"
#include "positioning/receiver_record.h"
#include "replay_pacing.h"
#include "standin.h"

namespace {

namespace fs = std::filesystem;
using orvik_test::nmeaSentence;

// The monotonic clock is common to all processes of the machine, so send times taken in the
// receiver can be subtracted from arrival times taken here. It also does not jump when the wall
// clock is set.
double nowSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// User and system time of all threads of this process. The receiver is a separate process, so its
// pacing and writing are not in the figure.
double processorSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// One second of a multi-constellation receiver: every sentence delivers one record.
std::vector<std::string> cycle(int second) {
    // The time of day is derived from the cycle number and wraps after 24 hours: second 3661 gives
    // 010101.00.
    char time[16], date[] = "181226";
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", second / 3600 % 24, second / 60 % 60,
                  second % 60);
    const std::string t = time;
    // Only RMC, GGA and GLL carry the changing time; the other eight sentences are the same in
    // each cycle. The sentence count per cycle and their lengths also set the average line time
    // that main prints.
    return {
        nmeaSentence("GNRMC," + t + ",A,4807.03812,N,01131.00045,E,0.02,," + date + ",,,A,V"),
        nmeaSentence("GNGGA," + t + ",4807.03812,N,01131.00045,E,1,12,0.58,545.4,M,46.9,M,,"),
        nmeaSentence("GNGSA,A,3,05,13,15,18,20,23,24,,,,,,1.02,0.58,0.84,1"),
        nmeaSentence("GPGSV,3,1,11,05,47,295,38,13,20,046,33,15,40,102,41,18,68,201,44,1"),
        nmeaSentence("GPGSV,3,2,11,20,15,160,30,23,35,251,37,24,55,061,45,26,07,321,,1"),
        nmeaSentence("GPGSV,3,3,11,29,12,089,28,31,03,198,,32,09,271,22,1"),
        nmeaSentence("GLGSV,2,1,07,65,32,048,35,66,71,351,40,67,28,277,33,75,18,133,29,1"),
        nmeaSentence("GLGSV,2,2,07,76,55,192,41,77,31,254,36,88,05,010,,1"),
        nmeaSentence("GAGSV,1,1,04,02,44,301,39,08,21,060,31,25,63,140,42,36,12,211,27,7"),
        nmeaSentence("GNGLL,4807.03812,N,01131.00045,E," + t + ",A,A"),
        nmeaSentence("GNVTG,,T,,M,0.02,N,0.04,K,A"),
    };
}

// Between the two processes; the send times of the sentences follow it in the mapping.
struct Shared {
    // The number of sentences written so far. It is raised only after the send time of the newest
    // one is stored, so a reader that sees n may read slots 0 to n - 1.
    std::atomic<int> sent;
    // Set once, after the last sentence; sent does not change any more from then on.
    std::atomic<int> done;
};

// The array starts right behind the header. Two four-byte atomics make eight bytes, which keeps
// the doubles aligned; a new field in Shared must keep its size a multiple of eight.
double* sendTimes(Shared* shared) { return reinterpret_cast<double*>(shared + 1); }

// Takes the receiving side of the position channel and notes when each record arrives. The
// records' contents are not looked at, only their length. Records may come in on another thread
// than the one that asks for the count, so the mutex guards the list of arrivals.
class Sink {
public:
    explicit Sink(InteractionInstance* instance) : instance_(instance) {
        table_.pipeHandler = onPipe;
        table_.broadcastHandler = [](Performer*) { return 0; };
        // The performer carries this object's address as its context and is given table_, through
        // which open and close are called later. The object must therefore stay where it is until
        // the destructor has deleted the performer.
        performer_ = generateDataTransportByPassingPerformer(
            instance, "BenchSink", reinterpret_cast<KalmoWord>(this), nullptr, &table_, nullptr);
        registerPerformer(instance, 0, performer_);
    }
    ~Sink() {
        unregisterPerformer(instance_, 0, performer_);
        deleteDataTransportByPassingPerformer(instance_, performer_);
    }
    int open() {
        KalmoWord handle = 0;
        return table_.open(performer_, "positioning:/position", &handle);
    }
    void close() { table_.close(performer_, 0, 0); }
    size_t count() {
        std::lock_guard lock(mutex_);
        return arrivals_.size();
    }
    // Returns a copy, so that the caller can work through it without holding the lock while
    // records still arrive.
    std::vector<double> arrivals() {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    static int onPipe(Performer* performer, KalmoWord, const void*, int length) {
        // Anything that is not exactly one receiver record long is accepted but not counted.
        if (length != nimbra::receiverRecordSize) return 0;
        // Read before the lock is taken, so that waiting for a reader of the list does not count
        // as latency.
        const double at = nowSeconds();
        auto* sink = reinterpret_cast<Sink*>(performer->context);
        std::lock_guard lock(sink->mutex_);
        sink->arrivals_.push_back(at);
        return 0;
    }

    InteractionInstance* instance_;
    DataTransportByPassingSinkTable table_{};
    Performer* performer_ = nullptr;
    std::mutex mutex_;
    std::vector<double> arrivals_;
};

// Sorts its own copy, so the caller's order stays. The index is cut down to a whole number: 100
// values at 0.5 give index 50, the 51st smallest, and 10 values at 0.99 give index 9, the largest.
// The minimum keeps a fraction of 1 inside the list; an empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    return values[index];
}

// The whole life of the child process. It leaves through _exit on every path, so that it never
// returns into main and does not run the exit handlers or flush the output buffers copied from the
// parent.
void playReceiver(int master, Shared* shared, int capacity, long baud, double seconds, int go) {
    char start;
    // Holds the stream back until the parent has loaded and opened everything. If the parent ends
    // first, read returns 0 and the child ends too.
    if (read(go, &start, 1) != 1) _exit(1);
    nmea_replay::LinePacer pacer(baud);
    // Counted from the start byte, so the time the parent needs for loading does not shorten the
    // run.
    const double end = nowSeconds() + seconds;
    int count = 0;
    // The end time is tested only between cycles, so a cycle once begun is played out. The
    // capacity is tested before each sentence, because each one needs its slot in the shared
    // array.
    for (int second = 0; nowSeconds() < end && count < capacity; ++second) {
        for (const std::string& sentence : cycle(second)) {
            if (count == capacity) break;
            pacer.waitForSlot(sentence.size());
            if (write(master, sentence.data(), sentence.size()) !=
                static_cast<ssize_t>(sentence.size()))
                _exit(1);
            // Taken when write has returned, and stored before the count that makes the slot
            // readable.
            sendTimes(shared)[count++] = nowSeconds();
            shared->sent.store(count);
        }
    }
    shared->done.store(1);
    // Keep the line up until the reader has taken everything.
    char stop;
    (void)!read(go, &stop, 1);
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 30;
    long baud = 115200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--baud")) baud = std::atol(argv[i + 1]);
    }
    char pattern[] = "/tmp/nmea-bench-XXXXXX";
    const std::string configHome = mkdtemp(pattern);
    // The folder and its com1 link must be in place before Nimbra is loaded; the profile restored
    // below selects port 1.
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    fs::create_directories(configHome + "/orvik/ports");
    char slave[128];
    const int master = serialOpenPseudoTerminal(slave, sizeof slave);
    if (master < 0) return 1;
    fs::create_symlink(slave, configHome + "/orvik/ports/com1");

    // A byte takes ten bits on the line, so 30 s at 115200 baud carry 345,600 bytes, at most
    // 17,280 sentences of 20 bytes; with the reserve there are 18,280 slots.
    const int capacity = static_cast<int>(seconds * baud / 10 / 20) + 1000; // sentences >= 20 B
    const size_t size = sizeof(Shared) + sizeof(double) * capacity;
    // Shared and anonymous, and mapped before the fork, so both processes see the same memory. It
    // starts zeroed, which gives sent and done their initial values.
    auto* shared = static_cast<Shared*>(
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) return 1;
    int go[2];
    if (pipe(go) != 0) return 1;
    const pid_t receiver = fork();
    if (receiver == 0) {
        // Without this the child would hold the writing end itself, and its reads would never see
        // the parent go away.
        close(go[1]);
        playReceiver(master, shared, capacity, baud, seconds, go[0]);
    }
    close(go[0]);
    // From here on only the receiver holds the master side. When it exits the line goes down,
    // which is why it waits for the stop byte.
    close(master);

    int status = 0;
    {
        orvik_standin::StandIn standIn;
        Performer* nimbra = nullptr;
        if (!standIn.ok() || standIn.load("Nimbra", &nimbra) != 0 || !nimbra) {
            std::fprintf(stderr, "nmea_throughput: cannot load Nimbra\n");
            return 1;
        }
        standIn.join(nimbra, orvik_standin::Kind::passing, {1});
        standIn.join(nimbra, orvik_standin::Kind::persistence, {2});
        standIn.startComponent(nimbra);
        Sink sink(standIn.instance(orvik_standin::Kind::passing));
        standIn.setSavedSections(
            "file:/bench",
            {{"nimbraPersistence", "control=port=1;baudrate=" + std::to_string(baud) + ";\n"}});
        if (sink.open() != 0 ||
            standIn.restoreProfile(standIn.memoryDevice(), "file:/bench") != 0) {
            std::fprintf(stderr, "nmea_throughput: cannot open the stack\n");
            return 1;
        }
        // Both baselines are taken after loading and opening, right before the start byte, so the
        // share covers the stream and not the start-up.
        const double processorBefore = processorSeconds();
        const double wallBefore = nowSeconds();
        if (write(go[1], "g", 1) != 1) return 1;
        while (!shared->done.load()) usleep(100000);
        // What is still on its way gets a bounded while to arrive.
        const double drainEnd = nowSeconds() + 5;
        // Compares against the final count, as done is already set. The wait ends early once
        // everything has arrived and gives up after five seconds, so lost records show up as a
        // shortfall, not as a hang.
        while (sink.count() < static_cast<size_t>(shared->sent.load()) && nowSeconds() < drainEnd)
            usleep(10000);
        // Wall and processor time end together, before the sorting and printing below, so the
        // evaluation is not charged to the stream.
        const double wall = nowSeconds() - wallBefore;
        const double processor = processorSeconds() - processorBefore;
        if (write(go[1], "s", 1) != 1) status = 1;
        sink.close();

        const int sent = shared->sent.load();
        const std::vector<double> arrivals = sink.arrivals();
        std::vector<double> delays;
        // Arrival i is paired with send time i, which relies on one record per sentence, delivered
        // in order. Stopping at sent keeps unwritten slots out.
        for (size_t i = 0; i < arrivals.size() && i < static_cast<size_t>(sent); ++i)
            delays.push_back((arrivals[i] - sendTimes(shared)[i]) * 1000);
        double bytes = 0;
        for (const std::string& sentence : cycle(0)) bytes += sentence.size();
        // The mean sentence length times ten bits, in milliseconds: 60 bytes at 115200 baud take
        // 60 * 10 * 1000 / 115200 = 5.2 ms.
        const double sentenceLineMilliseconds = bytes / cycle(0).size() * 10 * 1000 / baud;
        const double median = percentile(delays, 0.5);
        const double p99 = percentile(delays, 0.99);
        std::printf("baud rate: %ld\n", baud);
        std::printf("sentences sent: %d\n", sent);
        std::printf("records delivered: %zu\n", arrivals.size());
        std::printf("records delivered / sentences sent: %.4f\n",
                    sent ? static_cast<double>(arrivals.size()) / sent : 0.0);
        std::printf("processor share of one core: %.2f %% (%.3f s of %.1f s)\n",
                    100 * processor / wall, processor, wall);
        std::printf("line time of one sentence: %.3f ms\n", sentenceLineMilliseconds);
        std::printf("latency median: %.3f ms (%.3f x one sentence's line time)\n", median,
                    median / sentenceLineMilliseconds);
        std::printf("latency p99: %.3f ms (%.3f x one sentence's line time)\n", p99,
                    p99 / sentenceLineMilliseconds);
        // Too few and too many records both fail the run; processor share and latency are only
        // printed.
        if (static_cast<int>(arrivals.size()) != sent) status = 1;
    }
    // The receiver got its stop byte above, so this returns as soon as it has exited.
    waitpid(receiver, nullptr, 0);
    fs::remove_all(configHome);
    return status;
}
