#pragma once
// Who spoke: each voice heard in one source (the microphone, or the
// computer's audio) is a running sum of unit-length voice embeddings; a new
// segment joins the most similar voice or, when it is long enough and like
// none of them, starts a new one (at most four per source).

#include <cstdint>
#include <span>
#include <vector>

namespace quorlane {

// One voice. The direction of `soma` is the voice; its length is never
// normalised.
struct Speaker {
  std::vector<float> soma;
  std::uint32_t membros = 0;  // segments that created or refined it
};

// A speaker's position is its number in the set; speakers are only appended.
using SpeakerSet = std::vector<Speaker>;

inline constexpr float kSemelhancaMinima = 0.5f;  // cosine, inclusive
inline constexpr float kDuracaoMinima = 1.0f;     // seconds, inclusive, to create or refine
inline constexpr std::size_t kMaximoDeFalantes = 4;

// The position of the speaker of a segment with this embedding and duration
// (seconds), appending or refining a speaker as the rules allow.
std::uint32_t assign_speaker(SpeakerSet& falantes, std::span<const float> embedding, float duracao);

// An embedding worth comparing: of the extractor's dimension, every value
// finite and not all of them zero. Anything else gets the fallback speaker.
bool embedding_utilizavel(std::span<const float> embedding, std::size_t dimensao);

}  // namespace quorlane
