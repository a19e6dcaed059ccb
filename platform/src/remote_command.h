// The one-line commands that other processes send to a published window.
#pragma once

#include <cstddef>

namespace platform {

enum class RemoteCommand { ping, front, close, unknown };

// A longer line than this is not a command; its sender is dropped.
constexpr std::size_t remoteCommandMaxLine = 64;

// line: the bytes before the line feed, without it.
RemoteCommand remoteCommandParse(const char* line, std::size_t length);

} // namespace platform
