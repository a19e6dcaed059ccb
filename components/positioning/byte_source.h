// Where the sentence parser takes its bytes from: the byte ring on the parser thread, or a
// block of memory in tests and the fuzzer.
#pragma once

namespace nimbra {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next byte (0 to 255) without taking it, waiting for one if need be; -1 once the
    // source has ended or its reader is being stopped.
    virtual int peek() = 0;
    // Takes the byte the last peek gave.
    virtual void skip() = 0;
};

// A fixed block; ends after its last byte.
class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const void* data, long length)
        : data_(static_cast<const unsigned char*>(data)), length_(length) {}
    int peek() override { return position_ < length_ ? data_[position_] : -1; }
    void skip() override {
        if (position_ < length_) ++position_;
    }

private:
    const unsigned char* data_;
    long length_;
    long position_ = 0;
};

} // namespace nimbra
