// Sentences for the tests and the records the parser makes of them.
#pragma once

#include <string>
#include <vector>

#include "byte_source.h"
#include "nmea_sentence.h"
#include "positioning/receiver_record.h"
#include "sentence_parser.h"

namespace nimbra_test {

inline std::string sentence(const std::string& body) { return orvik_test::nmeaSentence(body); }

// Every record the parser delivers for the bytes, in order.
inline std::vector<nimbra::ReceiverRecord> parseAll(const std::string& bytes) {
    nimbra::MemoryByteSource source(bytes.data(), static_cast<long>(bytes.size()));
    nimbra::SentenceParser parser;
    std::vector<nimbra::ReceiverRecord> records;
    for (;;) {
        const int result = parser.parseSentence(source);
        if (result == nimbra::sentenceEnded) return records;
        if (result == nimbra::sentenceDelivered) records.push_back(parser.record());
    }
}

} // namespace nimbra_test
