// nmea-decode [--skip-comments] [FILE]: NMEA 0183 bytes from FILE or standard input through
// the sentence and GPS layers of the positioning plug-in; every delivered receiver record
// becomes one JSON line on standard output. --skip-comments drops input lines that begin
// with "#" (the header lines of recorded captures). Exits 0 at the end of the input.
#include <cstdio>
#include <cstring>

#include "gps_stage.h"
#include "kalmo/concurrency.h"
#include "record_json.h"
#include "sentence_stage.h"

namespace {

void toRecordRing(void* gps, const nimbra::ReceiverRecord& record) {
    static_cast<nimbra::GpsStage*>(gps)->storeRecords(&record, nimbra::receiverRecordSize);
}

void toOutput(void* out, const nimbra::ReceiverRecord& record) {
    nmea_decode::writeRecordJson(static_cast<std::FILE*>(out), record);
}

// Feeds the input, leaving out "#" lines when asked; remembers across blocks whether the
// next byte begins a line.
class InputFeeder {
public:
    InputFeeder(nimbra::SentenceStage& stage, bool skipComments)
        : stage_(stage), skipComments_(skipComments) {}
    void feed(const char* data, int length) {
        if (!skipComments_) {
            stage_.storeBytes(data, length);
            return;
        }
        int runStart = 0;
        for (int i = 0; i < length; ++i) {
            const char c = data[i];
            if (atLineStart_ && c == '#') {
                stage_.storeBytes(data + runStart, i - runStart);
                inComment_ = true;
            }
            atLineStart_ = c == '\n';
            if (inComment_) {
                runStart = i + 1;
                if (c == '\n') inComment_ = false;
            }
        }
        stage_.storeBytes(data + runStart, length - runStart);
    }

private:
    nimbra::SentenceStage& stage_;
    bool skipComments_;
    bool atLineStart_ = true;
    bool inComment_ = false;
};

int usage() {
    std::fprintf(stderr, "usage: nmea-decode [--skip-comments] [FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool skipComments = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--skip-comments")) skipComments = true;
        else if (argv[i][0] == '-' && argv[i][1]) return usage();
        else if (!path) path = argv[i];
        else return usage();
    }
    std::FILE* in = stdin;
    if (path && std::strcmp(path, "-") != 0) {
        in = std::fopen(path, "rb");
        if (!in) {
            std::fprintf(stderr, "nmea-decode: cannot open %s\n", path);
            return 1;
        }
    }
    if (initConcurrency() != 0) return 1;
    nimbra::GpsStage gps;
    nimbra::SentenceStage sentences;
    if (!gps.create(toOutput, stdout) || !sentences.create(toRecordRing, &gps) ||
        gps.start() != 0 || sentences.start() != 0) {
        std::fprintf(stderr, "nmea-decode: cannot start the layers\n");
        return 1;
    }
    InputFeeder feeder(sentences, skipComments);
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, in)) > 0)
        feeder.feed(block, static_cast<int>(count));
    const bool readFailed = std::ferror(in) != 0;
    sentences.finishInput();
    sentences.awaitEnd();
    gps.finishInput();
    gps.awaitEnd();
    std::fflush(stdout);
    if (in != stdin) std::fclose(in);
    if (readFailed) {
        std::fprintf(stderr, "nmea-decode: read error\n");
        return 1;
    }
    return 0;
}
