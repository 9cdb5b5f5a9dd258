#include "platform/audio/wav_file.hpp"

#include <cstring>
#include <string>

#include "core/common/files.hpp"
#include "core/common/little_endian.hpp"

namespace quorlane {

namespace {

bool etiqueta(const std::byte* p, const char* e) { return std::memcmp(p, e, 4) == 0; }

}  // namespace

Resultado<AudioDoArquivo> ler_wav(const std::filesystem::path& arquivo) {
  const std::string nome = arquivo.string();
  auto lido = ler_arquivo_inteiro(arquivo);
  if (!lido || !lido->conteudo) return falha(nome + ": não consegui abrir o arquivo");
  const std::string& bruto = *lido->conteudo;
  const auto* b = reinterpret_cast<const std::byte*>(bruto.data());
  const std::size_t n = bruto.size();
  if (n < 12 || !etiqueta(b, "RIFF") || !etiqueta(b + 8, "WAVE")) return falha(nome + ": não é um arquivo WAV");

  AudioDoArquivo a;
  bool tem_formato = false;
  std::size_t pos = 12;
  while (pos + 8 <= n) {
    const std::byte* bloco = b + pos;
    std::size_t tamanho = ler_u32_le(bloco + 4);
    const std::size_t inicio = pos + 8;
    if (etiqueta(bloco, "fmt ")) {
      if (tamanho < 16 || inicio + tamanho > n) return falha(nome + ": bloco de formato cortado");
      std::uint16_t codigo = ler_u16_le(b + inicio);
      a.canais = ler_u16_le(b + inicio + 2);
      a.taxa = ler_u32_le(b + inicio + 4);
      const std::uint16_t bits = ler_u16_le(b + inicio + 14);
      if (codigo == 0xFFFE && tamanho >= 26) codigo = ler_u16_le(b + inicio + 24);  // WAVE_FORMAT_EXTENSIBLE
      if (codigo == 1 && bits == 8) a.formato = FormatoDeAmostra::u8;
      else if (codigo == 1 && bits == 16) a.formato = FormatoDeAmostra::i16;
      else if (codigo == 1 && bits == 24) a.formato = FormatoDeAmostra::i24;
      else if (codigo == 1 && bits == 32) a.formato = FormatoDeAmostra::i32;
      else if (codigo == 3 && bits == 32) a.formato = FormatoDeAmostra::f32;
      else if (codigo == 3 && bits == 64) a.formato = FormatoDeAmostra::f64;
      else return falha(nome + ": formato de amostra desconhecido (" + std::to_string(codigo) + ", " +
                        std::to_string(bits) + " bits)");
      if (a.canais == 0 || a.taxa == 0) return falha(nome + ": formato sem canais ou sem taxa");
      tem_formato = true;
    } else if (etiqueta(bloco, "data")) {
      if (!tem_formato) return falha(nome + ": dados antes do bloco de formato");
      // A writer that never finalised its header leaves 0 or a huge size.
      if (tamanho == 0 || inicio + tamanho > n) tamanho = n - inicio;
      a.dados.assign(b + inicio, b + inicio + tamanho);
      return a;
    }
    pos = inicio + tamanho + (tamanho & 1);
  }
  return falha(nome + ": arquivo WAV sem dados");
}

Resultado<std::vector<float>> ler_wav_16k_mono(const std::filesystem::path& arquivo) {
  AudioDoArquivo a;
  QL_TENTAR(a, ler_wav(arquivo));
  auto c = ConversorDeEntrada::criar(a.formato, a.taxa, a.canais);
  if (!c) return falha(arquivo.string() + ": " + c.error());
  std::vector<Quadro> quadros;
  c->converter(a.dados, quadros);
  c->terminar(quadros);
  std::vector<float> todas;
  todas.reserve(quadros.size() * kAmostrasPorQuadro);
  for (const auto& q : quadros) todas.insert(todas.end(), q.begin(), q.end());
  return todas;
}

}  // namespace quorlane
