/*
 * Reads and writes the JSON form of a chart note draft and derives the name of its file from the
 * patient's name. Two field tables drive the same structure reader, one for the stored document
 * and one for the page's argument. para_json writes the same seven names that the document table
 * reads, so what escrever_rascunho_json produces can go back through ler_rascunho_json.
 */
#include "core/records/chart_draft.hpp"

#include <array>

#include "core/common/digest.hpp"
#include "core/common/json_readers.hpp"
#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

constexpr auto O = Presenca::obrigatorio;
constexpr auto D = Presenca::padrao;

using R = RascunhoDaEvolucao;
// These names and those in para_json have to change together. nome, visitDate and writtenAt are
// required, so a draft written without one of them is refused when read back.
const std::array<Campo<R>, 7> kCamposDoDocumento{{
    {"nome", O, &ler_membro<&R::nome, ler_texto, R>},
    {"visitDate", O, &ler_membro<&R::visitDate, ler_dia_json, R>},
    {"subjective", D, &ler_membro<&R::subjective, ler_texto, R>},
    {"objective", D, &ler_membro<&R::objective, ler_texto, R>},
    {"assessment", D, &ler_membro<&R::assessment, ler_texto, R>},
    {"plan", D, &ler_membro<&R::plan, ler_texto, R>},
    {"writtenAt", O, &ler_membro<&R::writtenAt, ler_data_hora_json, R>},
}};

const std::array<Campo<R>, 5> kCamposDoArgumento{{
    {"visitDate", O, &ler_membro<&R::visitDate, ler_dia_json, R>},
    {"subjective", D, &ler_membro<&R::subjective, ler_texto, R>},
    {"objective", D, &ler_membro<&R::objective, ler_texto, R>},
    {"assessment", D, &ler_membro<&R::assessment, ler_texto, R>},
    {"plan", D, &ler_membro<&R::plan, ler_texto, R>},
}};

}  // namespace

std::optional<std::string> arquivo_do_rascunho(std::string_view nome) {
  const std::string chave = minusculas(normalize_name(nome));
  // Tested before hashing, because SHA-256 of no bytes is still a valid digest and all nameless
  // drafts would then share one file.
  if (chave.empty()) return std::nullopt;
  Sha256 digest;
  digest.acrescentar(chave.data(), chave.size());
  return "evolucao-" + digest.hexadecimal() + ".json";
}

bool rascunho_em_branco(const RascunhoDaEvolucao& r) {
  // One text with something in it makes the draft worth keeping; the name and the visit day do not
  // count.
  return so_espacos(r.subjective) && so_espacos(r.objective) && so_espacos(r.assessment) && so_espacos(r.plan);
}

Resultado<RascunhoDaEvolucao> ler_rascunho_do_argumento(const Json& v) {
  return ler_estrutura<R>(v, "RascunhoDaEvolucao", kCamposDoArgumento);
}

Json para_json(const RascunhoDaEvolucao& r) {
  Json o = Json::objeto();
  o.com("nome", r.nome)
      .com("visitDate", texto_do_dia(r.visitDate))
      .com("subjective", r.subjective)
      .com("objective", r.objective)
      .com("assessment", r.assessment)
      .com("plan", r.plan)
      .com("writtenAt", texto_da_data_hora(r.writtenAt));
  return o;
}

std::string escrever_rascunho_json(const RascunhoDaEvolucao& r) { return escrever_indentado(para_json(r)); }

Resultado<RascunhoDaEvolucao> ler_rascunho_json(std::string_view texto) {
  Json v;
  QL_TENTAR(v, ler_json(texto));
  return ler_estrutura<R>(v, "RascunhoDaEvolucao", kCamposDoDocumento);
}

}  // namespace quorlane
