#include "core/speech/segment_rules.hpp"

#include <algorithm>
#include <unordered_set>

#include <unicode/uchar.h>

#include "core/common/text.hpp"
#include "core/llm/answers.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

// --- Echo by overlap --------------------------------------------------------------------

std::optional<double> medir_cobertura(double inicio, double fim,
                                      std::span<const IntervaloDeFala> intervalos) {
  const double d = fim - inicio;
  if (!(d > 0)) return std::nullopt;
  double coberto = 0;
  for (const auto& i : intervalos)
    coberto += std::max(0.0, std::min(fim, i.fim) - std::max(inicio, i.inicio));
  return std::min(coberto / d, 1.0);
}

bool descartar_por_sobreposicao(double inicio, double fim,
                                std::span<const IntervaloDeFala> intervalos) {
  const auto parcela = medir_cobertura(inicio, fim, intervalos);
  return parcela && *parcela >= kCoberturaDeEco;
}

// --- Echo by words -----------------------------------------------------------------------

bool descartar_por_palavras(std::string_view texto, std::span<const std::string_view> recentes) {
  const std::vector<std::string> do_trecho = significant_words(texto);
  if (do_trecho.size() < 3) return false;
  for (const std::string_view recente : recentes) {
    const std::vector<std::string> do_computador = significant_words(recente);
    if (do_computador.size() < 3) continue;
    const bool trecho_mais_curto = do_trecho.size() <= do_computador.size();
    const auto& curta = trecho_mais_curto ? do_trecho : do_computador;
    const auto& longa = trecho_mais_curto ? do_computador : do_trecho;
    const std::unordered_set<std::string> conjunto(longa.begin(), longa.end());
    const auto achadas = static_cast<std::size_t>(std::count_if(
        curta.begin(), curta.end(), [&](const std::string& p) { return conjunto.contains(p); }));
    if (achadas * 10 >= curta.size() * 6) return true;
  }
  return false;
}

// --- Decoded text ---------------------------------------------------------------------------

std::string limpar_texto_decodificado(std::string_view texto) {
  const std::string junto = juntar_palavras(texto);
  // The marks are ASCII, so a byte pass never splits a character.
  std::string fora;
  fora.reserve(junto.size());
  unsigned profundidade = 0;
  bool estrela = false;
  for (const char c : junto) {
    if (c == '(' || c == '[')
      ++profundidade;
    else if (c == ')' || c == ']')
      profundidade -= profundidade > 0 ? 1 : 0;
    else if (c == '*')
      estrela = !estrela;
    else if (profundidade == 0 && !estrela)
      fora += c;
  }
  return juntar_palavras(fora);
}

// Phrases 1 and 8 name the volunteer subtitle community, phrase 2 a
// subtitler: the recognizer learnt them from subtitled videos.
const std::array<std::string_view, 9> FRASES_DE_ALUCINACAO = {
    "legendas pela comunidade amaraorg",
    "legenda adriana zanotto",
    "obrigado por assistir",
    "obrigada por assistir",
    "inscrevase no canal",
    "nao se esqueca de se inscrever",
    "ate a proxima",
    "subtitles by the amaraorg community",
    "thanks for watching",
};

std::string chave_de_alucinacao(std::string_view texto) {
  std::u32string mantidos;
  for (const char32_t c : para_caracteres(minusculas(normalize_name(texto)))) {
    if (letra_ou_digito(c) || u_isUWhiteSpace(static_cast<UChar32>(c))) mantidos.push_back(c);
  }
  return juntar_palavras(de_caracteres(mantidos));
}

bool reconhecer_alucinacao(std::string_view texto) {
  const std::string chave = chave_de_alucinacao(texto);
  std::string_view sem_s = chave;
  while (sem_s.ends_with('s')) sem_s.remove_suffix(1);
  return std::ranges::any_of(FRASES_DE_ALUCINACAO, [&](std::string_view frase) {
    return chave == frase || sem_s == frase;
  });
}

std::optional<std::string> preparar_texto_do_trecho(std::string_view decodificado,
                                                    const std::vector<Correction>& correcoes) {
  const std::string limpo = limpar_texto_decodificado(decodificado);
  const std::u32string caracteres = para_caracteres(limpo);
  if (std::ranges::none_of(caracteres, letra_ou_digito)) return std::nullopt;
  if (reconhecer_alucinacao(limpo)) return std::nullopt;
  return apply_corrections(limpo, correcoes);
}

// --- Times ---------------------------------------------------------------------------------

TemposDoTrecho calcular_tempos_do_trecho(std::uint64_t deslocamento_ms,
                                         std::uint64_t amostra_inicial, std::uint64_t amostras) {
  return {deslocamento_ms + amostra_inicial * 1000 / kAmostrasPorSegundo,
          deslocamento_ms + (amostra_inicial + amostras) * 1000 / kAmostrasPorSegundo};
}

}  // namespace quorlane
