// Arbitrary bytes as a receiver's serial stream through the sentence parser, and through the
// automatic baud rate's look for a good sentence, which must not depend on how reads cut them.
#include <cstddef>
#include <cstdint>

#include <cstdlib>

#include "byte_source.h"
#include "nmea_sniffer.h"
#include "sentence_parser.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nimbra::MemoryByteSource source(data, static_cast<long>(size));
    nimbra::SentenceParser parser;
    long delivered = 0;
    while (parser.parseSentence(source) != nimbra::sentenceEnded) ++delivered;
    // Every byte of the record is read, so that a field left uninitialised shows.
    static volatile unsigned char sink;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&parser.record());
    for (std::size_t i = 0; i < sizeof(nimbra::ReceiverRecord); ++i) sink = sink ^ bytes[i];
    static volatile long deliveredTotal;
    deliveredTotal = deliveredTotal + delivered;

    nimbra::NmeaSniffer whole;
    const bool seen = whole.feed(data, static_cast<int>(size));
    nimbra::NmeaSniffer pieces;
    bool seenInPieces = false;
    // Reads of 1, 2, 3, ... bytes, as a line hands them over.
    for (std::size_t at = 0, piece = 1; at < size; at += piece, ++piece) {
        const std::size_t length = piece < size - at ? piece : size - at;
        seenInPieces = pieces.feed(data + at, static_cast<int>(length));
    }
    if (size > 0 && seen != seenInPieces) std::abort();
    return 0;
}
