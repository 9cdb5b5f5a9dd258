#pragma once
// The transcript of a consultation as the recording builds it: segments of
// speech with their times and speaker.

#include <cstdint>
#include <string>

namespace quorlane {

// One transcript segment (milliseconds since the conversation's first recording).
struct Segment {
  std::uint64_t startMs = 0;
  std::uint64_t endMs = 0;
  std::uint32_t speaker = 0;
  std::string text;
};

}  // namespace quorlane
