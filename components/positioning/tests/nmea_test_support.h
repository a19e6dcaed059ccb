// Sentences for the tests: a body gets its "$", checksum and line end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "byte_source.h"
#include "positioning/receiver_record.h"
#include "sentence_parser.h"

namespace nimbra_test {

inline std::string checksumOf(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char text[3];
    std::snprintf(text, sizeof text, "%02X", sum);
    return text;
}

// "$" body "*" checksum CR LF.
inline std::string sentence(const std::string& body) {
    return "$" + body + "*" + checksumOf(body) + "\r\n";
}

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
