#include "core/speech/vocabulary.hpp"

#include <set>
#include <vector>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

const std::string_view DEFAULT_TERMS =
    "Dravell\nquorlane\nlinfedema\nlipolinfedema\nbioimpedância\nDEXA\nTanita\nultrassom\n"
    "ecodoppler\nGuardian\nEvorix\nIMC\nedema\nhematomas\nfibromialgia\ntirzepatida\nMounjaro\n"
    "semaglutida\nOzempic\nWegovy\nmetformina\nGlifage\nLiberdia\nVenvanse\nfibras\nferritina\n"
    "vitamina D\nTSH\nhipotireoidismo\nHashimoto\nlevotiroxina\ndoença celíaca\nmenopausa\n"
    "anticoncepcional\ndrenagem linfática\nmeia de compressão\nmmHg\ncompressão pneumática\n"
    "plataforma vibratória\nlipoaspiração\npanturrilha\ntornozelo\ntelangiectasias\nvarizes\n"
    "insuficiência venosa\ndiosmina";

namespace {

constexpr std::string_view kAbertura = "Consulta médica de quorlane. Termos:";

// The distinct terms, in order: lines trimmed (a "\r" before the "\n" goes
// with the white space), empty ones skipped, repeats in any letter case too.
std::vector<std::string> termos_distintos(std::string_view texto) {
  std::vector<std::string> termos;
  std::set<std::string> vistos;
  for (const std::string_view linha : dividir_em_linhas(texto)) {
    std::string termo = aparar(linha);
    if (!termo.empty() && vistos.insert(minusculas(termo)).second)
      termos.push_back(std::move(termo));
  }
  return termos;
}

}  // namespace

InitialPrompt initial_prompt(std::string_view termos) {
  const std::vector<std::string> lista =
      termos_distintos(so_espacos(termos) ? DEFAULT_TERMS : termos);
  InitialPrompt p;
  p.total = lista.size();
  p.text = kAbertura;
  std::size_t tamanho = contar_caracteres(p.text);
  for (const auto& termo : lista) {
    const std::string_view separador = p.used == 0 ? " " : ", ";
    const std::size_t com_termo = tamanho + separador.size() + contar_caracteres(termo);
    if (com_termo + 1 > kLimiteDoPrompt) break;  // + 1 for the closing period
    p.text += separador;
    p.text += termo;
    tamanho = com_termo;
    ++p.used;
  }
  p.text += '.';
  return p;
}

}  // namespace quorlane
