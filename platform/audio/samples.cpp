#include "platform/audio/samples.hpp"

#include <cstring>
#include <string>

namespace quorlane {

std::string_view nome_curto(FormatoDeAmostra f) {
  switch (f) {
    case FormatoDeAmostra::i8: return "i8";
    case FormatoDeAmostra::i16: return "i16";
    case FormatoDeAmostra::i24: return "i24";
    case FormatoDeAmostra::i32: return "i32";
    case FormatoDeAmostra::i64: return "i64";
    case FormatoDeAmostra::u8: return "u8";
    case FormatoDeAmostra::u16: return "u16";
    case FormatoDeAmostra::u32: return "u32";
    case FormatoDeAmostra::u64: return "u64";
    case FormatoDeAmostra::f32: return "f32";
    case FormatoDeAmostra::f64: return "f64";
  }
  return "?";
}

Resultado<void> aceitar_formato_do_microfone(FormatoDeAmostra f) {
  if (f == FormatoDeAmostra::i16 || f == FormatoDeAmostra::i32 || f == FormatoDeAmostra::f32) return {};
  return falha("formato de áudio do microfone não suportado: " + std::string(nome_curto(f)));
}

namespace {

template <class T, class Escala>
std::vector<float> misturar(std::span<const T> x, std::uint32_t canais, Escala escala) {
  const std::size_t c = canais == 0 ? 1 : canais;
  std::vector<float> mono;
  mono.reserve((x.size() + c - 1) / c);
  for (std::size_t i = 0; i < x.size(); i += c) {
    float soma = 0.0f;
    for (std::size_t k = i; k < i + c && k < x.size(); ++k) soma += escala(x[k]);
    mono.push_back(soma / static_cast<float>(c));
  }
  return mono;
}

}  // namespace

std::vector<float> para_mono(std::span<const std::int16_t> x, std::uint32_t canais) {
  return misturar(x, canais, [](std::int16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); });
}

std::vector<float> para_mono(std::span<const std::int32_t> x, std::uint32_t canais) {
  return misturar(x, canais, [](std::int32_t v) { return static_cast<float>(v) * (1.0f / 2147483648.0f); });
}

std::vector<float> para_mono(std::span<const float> x, std::uint32_t canais) {
  return misturar(x, canais, [](float v) { return v; });
}

Resultado<ConversorDeEntrada> ConversorDeEntrada::criar(FormatoDeAmostra formato, std::uint32_t taxa,
                                                        std::uint32_t canais) {
  QL_VERIFICAR(aceitar_formato_do_microfone(formato));
  ConversorDeEntrada c;
  c.formato_ = formato;
  c.taxa_ = taxa;
  c.canais_ = canais == 0 ? 1 : canais;
  if (taxa != kTaxaDeCaptura) {
    QL_TENTAR(c.reamostrador_, criar_reamostrador(taxa, kTaxaDeCaptura));
    c.reamostrar_ = true;
  }
  return c;
}

std::size_t ConversorDeEntrada::bytes_por_amostra() const { return formato_ == FormatoDeAmostra::i16 ? 2 : 4; }

void ConversorDeEntrada::converter(std::span<const std::byte> bytes, std::vector<Quadro>& saida) {
  // Deliveries carry whole samples in practice; a split sample is kept for the next one.
  std::vector<std::byte> juntos;
  if (!resto_de_bytes_.empty()) {
    juntos = std::move(resto_de_bytes_);
    juntos.insert(juntos.end(), bytes.begin(), bytes.end());
    bytes = juntos;
  }
  const std::size_t largura = bytes_por_amostra();
  const std::size_t n = bytes.size() / largura;
  resto_de_bytes_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(n * largura), bytes.end());
  if (n == 0) return;
  std::vector<float> mono;
  if (formato_ == FormatoDeAmostra::i16) {
    std::vector<std::int16_t> v(n);
    std::memcpy(v.data(), bytes.data(), n * largura);
    mono = para_mono(std::span<const std::int16_t>(v), canais_);
  } else if (formato_ == FormatoDeAmostra::i32) {
    std::vector<std::int32_t> v(n);
    std::memcpy(v.data(), bytes.data(), n * largura);
    mono = para_mono(std::span<const std::int32_t>(v), canais_);
  } else {
    std::vector<float> v(n);
    std::memcpy(v.data(), bytes.data(), n * largura);
    mono = para_mono(std::span<const float>(v), canais_);
  }
  converter_mono(mono, saida);
}

void ConversorDeEntrada::converter_mono(std::span<const float> mono, std::vector<Quadro>& saida) {
  if (reamostrar_) {
    const std::vector<float> a = reamostrador_.converter(mono);
    enquadrar(a, saida);
  } else {
    enquadrar(mono, saida);
  }
}

void ConversorDeEntrada::terminar(std::vector<Quadro>& saida) {
  if (reamostrar_) {
    const std::vector<float> a = reamostrador_.converter({}, true);
    enquadrar(a, saida);
  }
  if (!em_andamento_.empty()) {
    em_andamento_.resize(kAmostrasPorQuadro, 0.0f);
    saida.push_back(std::move(em_andamento_));
    em_andamento_.clear();
  }
}

void ConversorDeEntrada::enquadrar(std::span<const float> a, std::vector<Quadro>& saida) {
  for (float v : a) {
    if (em_andamento_.empty()) em_andamento_.reserve(kAmostrasPorQuadro);
    em_andamento_.push_back(v);
    if (em_andamento_.size() == kAmostrasPorQuadro) {
      saida.push_back(std::move(em_andamento_));
      em_andamento_ = Quadro();
    }
  }
}

}  // namespace quorlane
