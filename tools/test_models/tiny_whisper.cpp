// A tiny multilingual whisper model in the legacy ggml file format:
//   magic "ggml", 11 hyper-parameters, the mel filterbank, the vocabulary,
//   then every tensor as (dims, name length, type, shape, name, data).

#include <ggml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

// Builds a whisper-architecture model file whose weights are pseudo-random numbers drawn from one
// seed. The work is a single forward pass over a binary stream: header values, filterbank, word
// list, then encoder and decoder tensors, with nothing rewritten later, so the order of calls is
// the file layout. Escritor holds the stream and decides for each tensor whether it goes out as
// 32-bit, 16-bit or Q5_1 data. One Aleatorio is passed by reference through the tensor calls, so
// the order of tensors also fixes which values each one receives.
constexpr std::uint32_t kMagia = 0x67676d6c;  // "ggml"
constexpr std::int32_t kVocabulario = 51865;  // multilingual; whisper.cpp adds the special tokens
constexpr std::int32_t kPalavrasGravadas = 50257;
constexpr std::int32_t kContextoDeAudio = 1500;
constexpr std::int32_t kContextoDeTexto = 448;
constexpr std::int32_t kBandas = 80;
// A real 400-point transform yields 400 / 2 + 1 = 201 bins, 40 Hz apart, from 0 to 8000 Hz.
constexpr std::int32_t kFft = 201;  // 400-point FFT, 16 kHz
constexpr std::int32_t kF32 = 0;
constexpr std::int32_t kF16 = 1;
constexpr std::int32_t kQ5_1 = GGML_TYPE_Q5_1;

// The field s is both the seed and the running state. Pass it by reference: a copy would hand the
// same sequence to several tensors.
struct Aleatorio {
  std::uint64_t s;
  std::uint64_t proximo() {  // splitmix64
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  float uniforme(float amplitude) {
    // The top 53 bits fill a double's mantissa exactly, giving u in [0, 1), which the next line
    // stretches to the range from -amplitude to amplitude.
    const double u = static_cast<double>(proximo() >> 11) / static_cast<double>(1ULL << 53);
    return static_cast<float>((2.0 * u - 1.0) * amplitude);
  }
};

// Rebiases the exponent from 127 to 15 and keeps the top 10 mantissa bits. For 1.0f the exponent
// becomes 15 and the result is 0x3c00. Magnitudes below 2^-14 turn into signed zero instead of
// subnormals, and NaN comes out as infinity.
std::uint16_t para_meia_precisao(float f) {
  std::uint32_t x;
  std::memcpy(&x, &f, 4);
  const std::uint32_t sinal = (x >> 16) & 0x8000u;
  const std::int32_t expoente = static_cast<std::int32_t>((x >> 23) & 0xff) - 127 + 15;
  std::uint32_t mantissa = x & 0x7fffffu;
  if (expoente <= 0) return static_cast<std::uint16_t>(sinal);  // too small: zero
  if (expoente >= 31) return static_cast<std::uint16_t>(sinal | 0x7c00u);
  // Round to nearest, ties to even.
  std::uint32_t meia = sinal | (static_cast<std::uint32_t>(expoente) << 10) | (mantissa >> 13);
  const std::uint32_t resto = mantissa & 0x1fffu;
  // The increment may carry out of the mantissa into the exponent, which is still the right value:
  // the next power of two, or infinity at the top of the range.
  if (resto > 0x1000u || (resto == 0x1000u && (meia & 1u))) ++meia;
  return static_cast<std::uint16_t>(meia);
}

// Slaney-style mel scale, as the whisper front end uses.
double hz_para_mel(double hz) {
  // Linear up to 1000 Hz, which is mel 15, and logarithmic above it, with 27 mels per factor of
  // 6.4, so 6400 Hz is mel 42. mel_para_hz inverts this and must keep the same constants.
  const double f_sp = 200.0 / 3.0, min_log_hz = 1000.0, min_log_mel = min_log_hz / f_sp;
  const double passo = std::log(6.4) / 27.0;
  return hz < min_log_hz ? hz / f_sp : min_log_mel + std::log(hz / min_log_hz) / passo;
}
double mel_para_hz(double mel) {
  const double f_sp = 200.0 / 3.0, min_log_hz = 1000.0, min_log_mel = min_log_hz / f_sp;
  const double passo = std::log(6.4) / 27.0;
  return mel < min_log_mel ? mel * f_sp : min_log_hz * std::exp(passo * (mel - min_log_mel));
}

std::vector<float> banco_de_filtros_mel() {
  // Each triangle needs a left edge, a centre and a right edge, so 80 bands take 82 points, and
  // neighbouring bands overlap by sharing them.
  std::vector<double> pontos(kBandas + 2);
  const double mel_max = hz_para_mel(8000.0);
  for (int i = 0; i < kBandas + 2; ++i) pontos[i] = mel_para_hz(mel_max * i / (kBandas + 1));
  std::vector<float> filtros(static_cast<std::size_t>(kBandas) * kFft, 0.0f);
  for (int b = 0; b < kBandas; ++b) {
    const double baixo = pontos[b], centro = pontos[b + 1], alto = pontos[b + 2];
    // Scales each triangle to unit area in Hz, so the wide upper bands do not outweigh the narrow
    // lower ones.
    const double norma = 2.0 / (alto - baixo);
    for (int k = 0; k < kFft; ++k) {
      const double f = k * 16000.0 / 400.0;
      const double subida = (f - baixo) / (centro - baixo);
      const double descida = (alto - f) / (alto - centro);
      // The lower of the two slopes is the triangle, and the clamp zeroes bins outside it. Band 0
      // spans about 0 to 74.5 Hz with its centre at 37.2, so bin 1 at 40 Hz gets about 0.93 before
      // the norm.
      const double peso = std::max(0.0, std::min(subida, descida));
      filtros[static_cast<std::size_t>(b) * kFft + k] = static_cast<float>(peso * norma);
    }
  }
  return filtros;
}

// Ids 0..93 are the printable ASCII characters "!".."~", 220 is " " (the
// decoder looks it up by text), 50256 is empty as in the real multilingual
// vocabularies, and the rest are distinct pseudo-words.
std::string palavra(std::int32_t id) {
  if (id < 94) return std::string(1, static_cast<char>('!' + id));
  if (id == 220) return " ";
  if (id == 50256) return "";
  std::string p = " ";
  // Writes the id in base 26, lowest digit first: 94 gives 16 and then 3, so " qd". Different ids
  // give different digits, and the leading space keeps these words apart from the single
  // characters.
  for (std::int32_t n = id; n > 0; n /= 26) p += static_cast<char>('a' + n % 26);
  return p;
}

class Escritor {
 public:
  Escritor(const std::filesystem::path& arquivo, bool q5_1)
      : saida_(arquivo, std::ios::binary), q5_1_(q5_1) {}
  bool aberto() const { return static_cast<bool>(saida_); }
  bool ok() const { return static_cast<bool>(saida_); }

  template <class T>
  void valor(T v) {
    // Copies the value in the machine's own byte order and width, so the argument's type decides
    // how many bytes reach the file.
    saida_.write(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void bytes(const void* p, std::size_t n) {
    saida_.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
  }

  // ne[0] is the fastest-varying dimension, as in ggml. With q5_1 the
  // 16-bit matrices are quantized, as whisper.cpp's quantizer does (the
  // 3-D convolution kernels stay 16-bit).
  void tensor(const std::string& nome, std::vector<std::int32_t> forma, std::int32_t tipo,
              Aleatorio& aleatorio, float amplitude, float base = 0.0f) {
    if (q5_1_ && tipo == kF16 && forma.size() == 2) {
      quantizado(nome, forma, aleatorio, amplitude, base);
      return;
    }
    valor(static_cast<std::int32_t>(forma.size()));
    valor(static_cast<std::int32_t>(nome.size()));
    valor(tipo);
    std::size_t n = 1;
    for (auto d : forma) {
      valor(d);
      n *= static_cast<std::size_t>(d);
    }
    bytes(nome.data(), nome.size());
    for (std::size_t i = 0; i < n; ++i) {
      // One draw per element, as in quantizado, so a given seed produces the same values before
      // rounding whether or not q5_1 is set.
      const float v = base + aleatorio.uniforme(amplitude);
      if (tipo == kF16) {
        valor(para_meia_precisao(v));
      } else {
        valor(v);
      }
    }
  }

 private:
  void quantizado(const std::string& nome, const std::vector<std::int32_t>& forma,
                  Aleatorio& aleatorio, float amplitude, float base) {
    valor(std::int32_t{2});
    valor(static_cast<std::int32_t>(nome.size()));
    valor(kQ5_1);
    valor(forma[0]);
    valor(forma[1]);
    bytes(nome.data(), nome.size());
    const std::size_t n = static_cast<std::size_t>(forma[0]) * static_cast<std::size_t>(forma[1]);
    std::vector<float> pesos(n);
    for (auto& v : pesos) v = base + aleatorio.uniforme(amplitude);
    // Q5_1 packs 32 weights into 24 bytes, so a row of 768 takes 576 bytes. Rows are quantized
    // separately, which is why forma[0] must be a multiple of 32.
    std::vector<std::byte> blocos(ggml_row_size(GGML_TYPE_Q5_1, forma[0]) *
                                  static_cast<std::size_t>(forma[1]));
    const std::size_t escritos = ggml_quantize_chunk(GGML_TYPE_Q5_1, pesos.data(), blocos.data(), 0,
                                                     forma[1], forma[0], nullptr);
    bytes(blocos.data(), escritos);
  }

  std::ofstream saida_;
  bool q5_1_ = false;
};

}  // namespace

// The width of 768 satisfies the multiple-of-32 rule for q5_1 and splits into 12 heads of 64.
OpcoesDoWhisperMinusculo opcoes_do_modelo_leve() {
  OpcoesDoWhisperMinusculo o;
  o.estado = 768;
  o.cabecas = 12;
  o.camadas = 12;
  o.q5_1 = true;
  return o;
}

Resultado<void> gravar_modelo_whisper_minusculo(const std::filesystem::path& arquivo,
                                                const OpcoesDoWhisperMinusculo& o) {
  // Checked before the file is opened, so a refused width leaves an existing file untouched.
  if (o.q5_1 && o.estado % 32 != 0) return falha("q5_1 pede uma largura múltipla de 32");
  Escritor e(arquivo, o.q5_1);
  if (!e.aberto()) return falha("não consegui criar " + arquivo.string());
  const std::int32_t s = o.estado;
  // Summing s products with weights of this size keeps the result on the scale of the input; for
  // 768 it is about 0.036.
  const float escala = 1.0f / std::sqrt(static_cast<float>(s));
  Aleatorio a{o.semente};

  e.valor(kMagia);
  // A quantized file says so with the quantization version in its type.
  const std::int32_t tipo_do_arquivo =
      o.q5_1 ? GGML_QNT_VERSION * GGML_QNT_VERSION_FACTOR + GGML_FTYPE_MOSTLY_Q5_1 : kF16;
  for (std::int32_t h : {kVocabulario, kContextoDeAudio, s, o.cabecas, o.camadas, kContextoDeTexto,
                         s, o.cabecas, o.camadas, kBandas, tipo_do_arquivo})
    e.valor(h);

  e.valor(kBandas);
  e.valor(kFft);
  const auto filtros = banco_de_filtros_mel();
  e.bytes(filtros.data(), filtros.size() * sizeof(float));

  // Fewer words than kVocabulario: the last 1608 ids have a row in the token embedding but no text
  // here.
  e.valor(kPalavrasGravadas);
  for (std::int32_t id = 0; id < kPalavrasGravadas; ++id) {
    const std::string p = palavra(id);
    e.valor(static_cast<std::uint32_t>(p.size()));
    e.bytes(p.data(), p.size());
  }

  auto camada = [&](const std::string& prefixo, bool cruzada) {
    auto bloco = [&](const std::string& atencao, const std::string& ln) {
      // A base of 1 keeps the normalization gains near 1, while the biases stay around 0.
      e.tensor(prefixo + ln + ".weight", {s}, kF32, a, 0.02f, 1.0f);
      e.tensor(prefixo + ln + ".bias", {s}, kF32, a, 0.02f);
      e.tensor(prefixo + atencao + ".query.weight", {s, s}, kF16, a, escala);
      e.tensor(prefixo + atencao + ".query.bias", {s}, kF32, a, 0.02f);
      // The key projection has no bias in whisper, unlike query, value and out.
      e.tensor(prefixo + atencao + ".key.weight", {s, s}, kF16, a, escala);
      e.tensor(prefixo + atencao + ".value.weight", {s, s}, kF16, a, escala);
      e.tensor(prefixo + atencao + ".value.bias", {s}, kF32, a, 0.02f);
      e.tensor(prefixo + atencao + ".out.weight", {s, s}, kF16, a, escala);
      e.tensor(prefixo + atencao + ".out.bias", {s}, kF32, a, 0.02f);
    };
    bloco("attn", "attn_ln");
    if (cruzada) bloco("cross_attn", "cross_attn_ln");
    e.tensor(prefixo + "mlp_ln.weight", {s}, kF32, a, 0.02f, 1.0f);
    e.tensor(prefixo + "mlp_ln.bias", {s}, kF32, a, 0.02f);
    e.tensor(prefixo + "mlp.0.weight", {s, 4 * s}, kF16, a, escala);
    e.tensor(prefixo + "mlp.0.bias", {4 * s}, kF32, a, 0.02f);
    // The input here is 4 * s wide, so the scale 1 / sqrt(4 * s) is half of escala.
    e.tensor(prefixo + "mlp.2.weight", {4 * s, s}, kF16, a, escala / 2);
    e.tensor(prefixo + "mlp.2.bias", {s}, kF32, a, 0.02f);
  };

  e.tensor("encoder.positional_embedding", {s, kContextoDeAudio}, kF32, a, 0.1f);
  e.tensor("encoder.conv1.weight", {3, kBandas, s}, kF16, a, 0.05f);
  // Two dimensions, but kF32, so it is never quantized; the leading 1 lets the bias broadcast over
  // time.
  e.tensor("encoder.conv1.bias", {1, s}, kF32, a, 0.02f);
  e.tensor("encoder.conv2.weight", {3, s, s}, kF16, a, escala);
  e.tensor("encoder.conv2.bias", {1, s}, kF32, a, 0.02f);
  e.tensor("encoder.ln_post.weight", {s}, kF32, a, 0.02f, 1.0f);
  e.tensor("encoder.ln_post.bias", {s}, kF32, a, 0.02f);
  for (int i = 0; i < o.camadas; ++i) camada("encoder.blocks." + std::to_string(i) + ".", false);

  e.tensor("decoder.positional_embedding", {s, kContextoDeTexto}, kF32, a, 0.1f);
  e.tensor("decoder.token_embedding.weight", {s, kVocabulario}, kF16, a, 0.1f);
  e.tensor("decoder.ln.weight", {s}, kF32, a, 0.02f, 1.0f);
  e.tensor("decoder.ln.bias", {s}, kF32, a, 0.02f);
  for (int i = 0; i < o.camadas; ++i) camada("decoder.blocks." + std::to_string(i) + ".", true);

  if (!e.ok()) return falha("não consegui gravar " + arquivo.string());
  return {};
}

}  // namespace quorlane
