// Our own declarations of the part of the sherpa-onnx C API (2.0.3) that the
// program uses: version, voice-activity detector, speaker-embedding extractor
// with its stream, and the linear resampler. The package ships the library
// without a header. The struct layouts were checked against 2.0.3 itself;
// the sizes below are pinned so that an upgrade that changes them fails to
// compile instead of passing garbage to the library.

#ifndef QUORLANE_SHERPA_ONNX_C_API_H
#define QUORLANE_SHERPA_ONNX_C_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// --- Version --------------------------------------------------------------------------
const char* SherpaOnnxGetVersionStr(void);
const char* SherpaOnnxGetGitSha1(void);
const char* SherpaOnnxGetGitDate(void);

// --- Voice-activity detection -----------------------------------------------------------
// The library ends the process (instead of failing) on a sample rate other
// than 16000, on a silero v5 model with a window other than 512 samples, and
// on a file that is not a silero model: callers check those themselves.
typedef struct SherpaOnnxSileroVadModelConfig {
  const char* model;
  float threshold;
  float min_silence_duration;  // seconds
  float min_speech_duration;   // seconds
  int32_t window_size;         // samples
  float max_speech_duration;   // seconds
} SherpaOnnxSileroVadModelConfig;

typedef struct SherpaOnnxTenVadModelConfig {
  const char* model;
  float threshold;
  float min_silence_duration;
  float min_speech_duration;
  int32_t window_size;
  float max_speech_duration;
} SherpaOnnxTenVadModelConfig;

typedef struct SherpaOnnxVadModelConfig {
  SherpaOnnxSileroVadModelConfig silero_vad;
  int32_t sample_rate;
  int32_t num_threads;
  const char* provider;
  int32_t debug;
  SherpaOnnxTenVadModelConfig ten_vad;
} SherpaOnnxVadModelConfig;

typedef struct SherpaOnnxSpeechSegment {
  int32_t start;  // index of the first sample since the detector started
  float* samples;
  int32_t n;
} SherpaOnnxSpeechSegment;

typedef struct SherpaOnnxVoiceActivityDetector SherpaOnnxVoiceActivityDetector;

const SherpaOnnxVoiceActivityDetector* SherpaOnnxCreateVoiceActivityDetector(
    const SherpaOnnxVadModelConfig* config, float buffer_size_in_seconds);
void SherpaOnnxDestroyVoiceActivityDetector(const SherpaOnnxVoiceActivityDetector* p);
void SherpaOnnxVoiceActivityDetectorAcceptWaveform(const SherpaOnnxVoiceActivityDetector* p,
                                                   const float* samples, int32_t n);
int32_t SherpaOnnxVoiceActivityDetectorEmpty(const SherpaOnnxVoiceActivityDetector* p);
int32_t SherpaOnnxVoiceActivityDetectorDetected(const SherpaOnnxVoiceActivityDetector* p);
void SherpaOnnxVoiceActivityDetectorPop(const SherpaOnnxVoiceActivityDetector* p);
void SherpaOnnxVoiceActivityDetectorClear(const SherpaOnnxVoiceActivityDetector* p);
const SherpaOnnxSpeechSegment* SherpaOnnxVoiceActivityDetectorFront(
    const SherpaOnnxVoiceActivityDetector* p);
void SherpaOnnxDestroySpeechSegment(const SherpaOnnxSpeechSegment* p);
void SherpaOnnxVoiceActivityDetectorReset(const SherpaOnnxVoiceActivityDetector* p);
void SherpaOnnxVoiceActivityDetectorFlush(const SherpaOnnxVoiceActivityDetector* p);

// --- Speaker embeddings -----------------------------------------------------------------
typedef struct SherpaOnnxSpeakerEmbeddingExtractorConfig {
  const char* model;
  int32_t num_threads;
  int32_t debug;
  const char* provider;
} SherpaOnnxSpeakerEmbeddingExtractorConfig;

typedef struct SherpaOnnxSpeakerEmbeddingExtractor SherpaOnnxSpeakerEmbeddingExtractor;
typedef struct SherpaOnnxOnlineStream SherpaOnnxOnlineStream;

const SherpaOnnxSpeakerEmbeddingExtractor* SherpaOnnxCreateSpeakerEmbeddingExtractor(
    const SherpaOnnxSpeakerEmbeddingExtractorConfig* config);
void SherpaOnnxDestroySpeakerEmbeddingExtractor(const SherpaOnnxSpeakerEmbeddingExtractor* p);
int32_t SherpaOnnxSpeakerEmbeddingExtractorDim(const SherpaOnnxSpeakerEmbeddingExtractor* p);
const SherpaOnnxOnlineStream* SherpaOnnxSpeakerEmbeddingExtractorCreateStream(
    const SherpaOnnxSpeakerEmbeddingExtractor* p);
int32_t SherpaOnnxSpeakerEmbeddingExtractorIsReady(const SherpaOnnxSpeakerEmbeddingExtractor* p,
                                                   const SherpaOnnxOnlineStream* s);
const float* SherpaOnnxSpeakerEmbeddingExtractorComputeEmbedding(
    const SherpaOnnxSpeakerEmbeddingExtractor* p, const SherpaOnnxOnlineStream* s);
void SherpaOnnxSpeakerEmbeddingExtractorDestroyEmbedding(const float* v);

void SherpaOnnxOnlineStreamAcceptWaveform(const SherpaOnnxOnlineStream* stream,
                                          int32_t sample_rate, const float* samples, int32_t n);
void SherpaOnnxOnlineStreamInputFinished(const SherpaOnnxOnlineStream* stream);
void SherpaOnnxDestroyOnlineStream(const SherpaOnnxOnlineStream* stream);

// --- Linear resampler -------------------------------------------------------------------
typedef struct SherpaOnnxLinearResampler SherpaOnnxLinearResampler;

typedef struct SherpaOnnxResampleOut {
  const float* samples;
  int32_t n;
} SherpaOnnxResampleOut;

const SherpaOnnxLinearResampler* SherpaOnnxCreateLinearResampler(int32_t samp_rate_in_hz,
                                                                 int32_t samp_rate_out_hz,
                                                                 float filter_cutoff_hz,
                                                                 int32_t num_zeros);
void SherpaOnnxDestroyLinearResampler(const SherpaOnnxLinearResampler* p);
void SherpaOnnxLinearResamplerReset(const SherpaOnnxLinearResampler* p);
const SherpaOnnxResampleOut* SherpaOnnxLinearResamplerResample(const SherpaOnnxLinearResampler* p,
                                                               const float* input,
                                                               int32_t input_dim, int32_t flush);
void SherpaOnnxLinearResamplerResampleFree(const SherpaOnnxResampleOut* p);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#define QUORLANE_SHERPA_STATIC_ASSERT static_assert
#else
#define QUORLANE_SHERPA_STATIC_ASSERT _Static_assert
#endif
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(void*) == 8, "declared for 64-bit builds only");
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(SherpaOnnxSileroVadModelConfig) == 32, "sherpa-onnx 2.0.3 layout");
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(SherpaOnnxVadModelConfig) == 88, "sherpa-onnx 2.0.3 layout");
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(SherpaOnnxSpeakerEmbeddingExtractorConfig) == 24,
                              "sherpa-onnx 2.0.3 layout");
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(SherpaOnnxSpeechSegment) == 24, "sherpa-onnx 2.0.3 layout");
QUORLANE_SHERPA_STATIC_ASSERT(sizeof(SherpaOnnxResampleOut) == 16, "sherpa-onnx 2.0.3 layout");
#undef QUORLANE_SHERPA_STATIC_ASSERT

#endif  // QUORLANE_SHERPA_ONNX_C_API_H
