// Arbitrary bytes as a receiver's serial stream through the sentence parser.
#include <cstddef>
#include <cstdint>

#include "byte_source.h"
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
    return 0;
}
