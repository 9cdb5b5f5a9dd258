#include "core/speech/recording_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/common/little_endian.hpp"

namespace quorlane {

namespace {

bool etiqueta(const std::byte* p, const char* e) {
  return std::memcmp(p, e, 4) == 0;
}

}  // namespace

std::array<std::byte, kTamanhoDoCabecalhoWav> montar_cabecalho_wav(std::uint32_t bytes_de_dados) {
  std::array<std::byte, kTamanhoDoCabecalhoWav> h{};
  std::memcpy(h.data(), "RIFF", 4);
  escrever_u32_le(h.data() + 4, tamanho_riff(kPosicaoDoTamanhoDosDados, bytes_de_dados));
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  escrever_u32_le(h.data() + 16, 16);
  escrever_u16_le(h.data() + 20, 1);  // PCM
  escrever_u16_le(h.data() + 22, 1);  // mono
  escrever_u32_le(h.data() + 24, kTaxaDaGravacao);
  escrever_u32_le(h.data() + 28, kTaxaDaGravacao * 2);
  escrever_u16_le(h.data() + 32, 2);
  escrever_u16_le(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  escrever_u32_le(h.data() + 40, bytes_de_dados);
  return h;
}

std::uint32_t tamanho_riff(std::uint64_t posicao_do_tamanho, std::uint64_t bytes_de_dados) {
  return static_cast<std::uint32_t>(posicao_do_tamanho + bytes_de_dados - 4);
}

std::int16_t amostra_para_pcm16(float amostra) {
  if (std::isnan(amostra)) return 0;
  const float v = std::clamp(amostra, -1.0f, 1.0f) * 32767.0f;
  return static_cast<std::int16_t>(std::trunc(std::clamp(v, -32768.0f, 32767.0f)));
}

Resultado<DadosDaGravacao> ler_cabecalho_da_gravacao(std::span<const std::byte> inicio,
                                                     std::uint64_t tamanho_do_arquivo) {
  const std::byte* b = inicio.data();
  const std::uint64_t n = inicio.size();
  if (tamanho_do_arquivo == 0) return falha("o arquivo está vazio");
  if (n < 12) return falha("o cabeçalho está cortado");
  if (!etiqueta(b, "RIFF") || !etiqueta(b + 8, "WAVE")) return falha("não é um arquivo WAV");
  bool tem_formato = false;
  std::uint64_t pos = 12;
  while (true) {
    if (pos + 8 > n) return falha("o cabeçalho está cortado");
    const std::byte* bloco = b + pos;
    const std::uint64_t tamanho = ler_u32_le(bloco + 4);
    const std::uint64_t corpo = pos + 8;
    if (etiqueta(bloco, "fmt ")) {
      if (tamanho < 16 || corpo + 16 > n) return falha("o bloco de formato está cortado");
      const std::byte* f = b + corpo;
      if (ler_u16_le(f) != 1 || ler_u16_le(f + 2) != 1 || ler_u32_le(f + 4) != kTaxaDaGravacao ||
          ler_u16_le(f + 14) != 16)
        return falha("o formato não é PCM de 16 bits, mono, 16 kHz");
      tem_formato = true;
    } else if (etiqueta(bloco, "data")) {
      if (!tem_formato) return falha("os dados vêm antes do bloco de formato");
      if (corpo + tamanho != tamanho_do_arquivo || ler_u32_le(b + 4) != tamanho_do_arquivo - 8 ||
          tamanho % 2 != 0)
        return falha("os tamanhos do cabeçalho não batem com o arquivo");
      return DadosDaGravacao{pos + 4, tamanho};
    }
    pos = corpo + tamanho + (tamanho & 1);
  }
}

std::optional<float> medir_nivel(MedidorDeNivel& medidor, std::span<const float> bloco,
                                 std::chrono::steady_clock::time_point agora) {
  float soma_do_bloco = 0.0f;
  for (float a : bloco) soma_do_bloco += a * a;
  medidor.soma += soma_do_bloco;
  medidor.contagem += bloco.size();
  if (agora - medidor.ultimo_relato <= kIntervaloDoNivel || medidor.contagem == 0)
    return std::nullopt;
  const float nivel = std::sqrt(medidor.soma / static_cast<float>(medidor.contagem));
  medidor.ultimo_relato = agora;
  medidor.soma = 0.0f;
  medidor.contagem = 0;
  return nivel;
}

Json nivel_em_json(float nivel) {
  if (!std::isfinite(nivel)) return Json();
  // The float's shortest digits, read back as a double, write out as the same digits.
  char texto[32];
  const auto fim = std::to_chars(texto, texto + sizeof texto, nivel).ptr;
  double valor = 0.0;
  std::from_chars(texto, fim, valor);
  return Json(valor);
}

}  // namespace quorlane
