// The bytes a serial stage delivers, collected for the tests to look for across threads.
#pragma once

#include <mutex>
#include <string>

namespace nimbra_test {

class Bytes {
public:
    // The stage's deliver callback; context is the collector.
    static void take(void* context, const unsigned char* data, int length) {
        auto* bytes = static_cast<Bytes*>(context);
        std::lock_guard lock(bytes->mutex_);
        bytes->text_.append(reinterpret_cast<const char*>(data), length);
    }
    bool has(const std::string& part) {
        std::lock_guard lock(mutex_);
        return text_.find(part) != std::string::npos;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

} // namespace nimbra_test
