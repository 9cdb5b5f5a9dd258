// Commands over the consultations of a patient history: the list, the
// comparison of two days, the free-text search, the two summaries and the
// follow-up sheet. All read the history and keep nothing.
#include "app/commands/handlers.hpp"

#include <algorithm>

#include "app/records/record_store.hpp"
#include "core/imports/blood_records.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/history_search.hpp"
#include "core/reports/consultation_summary.hpp"

namespace quorlane {

namespace {

constexpr std::uint64_t kColunasPadrao = 8;
constexpr std::uint64_t kColunasMaximas = 24;

// The rows of the follow-up sheet: body measures, then the symptom scores.
const std::vector<std::string> FOLLOW_UP_METRICS{
    "peso",           "imc",            "gordura",           "musculo",
    "volume_pernas",  "volume_diferenca", "us_pretibial_media", "cintura_quadril",
    "cintura_altura", "razao_pernas_tronco", "evorix_total",    "sintoma_dor",
    "sintoma_peso",   "sintoma_hematomas", "sintoma_inchaco"};

// `nome`, `de` and `ate`, then the comparison; none when a day is absent
// (the history is then not read) or is no consultation day.
[[nodiscard]] Resultado<std::pair<std::string, std::optional<ConsultationComparison>>> comparar_dias(
    Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> de, ate;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(de, args.dia_opcional("de"));
  QL_TENTAR(ate, args.dia_opcional("ate"));
  if (!de || !ate) return std::pair{std::move(nome), std::optional<ConsultationComparison>{}};
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return std::pair{std::move(nome), compare_consultations(historico, *de, *ate)};
}

}  // namespace

Resultado<Json> consultas(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  QL_TENTAR(nome, args.texto("nome"));
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  // A day that holds only its plan is listed too: today's plan, written
  // before anything else of the day was stored, is found where it was left.
  return para_json(list_consultations_with_plans(historico));
}

Resultado<Json> comparar_consultas(Aplicativo& app, const Argumentos& args) {
  std::pair<std::string, std::optional<ConsultationComparison>> c;
  QL_TENTAR(c, comparar_dias(app, args));
  return para_json(c.second);
}

Resultado<Json> buscar_no_historico(Aplicativo& app, const Argumentos& args) {
  std::string nome, termo;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(termo, args.texto("termo"));
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  return para_json(buscar_registros(historico, termo));
}

Resultado<Json> resumo_da_consulta(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<Dia> data;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(data, args.dia_opcional("data"));
  std::optional<Sex> sexo;
  QL_TENTAR(sexo, args.ler_opcional<ler_sexo_json>("sexo"));
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  // The sex the page shows for her (null: not known); without the key, her history's.
  if (!args.procurar("sexo")) sexo = sexo_do_historico(historico);
  const auto lista = list_consultations_with_plans(historico);
  const auto consulta = data ? std::ranges::find(lista, *data, &Consultation::date) : lista.begin();
  if (consulta == lista.end()) return Json();
  // Every collection of the blood day, as the report shows them.
  const auto sangue = juntar_coletas_do_dia(historico.records, consulta->date);
  return Json(consultation_summary(nome, *consulta, sangue ? &*sangue : nullptr, sexo));
}

Resultado<Json> resumo_da_evolucao(Aplicativo& app, const Argumentos& args) {
  std::pair<std::string, std::optional<ConsultationComparison>> c;
  QL_TENTAR(c, comparar_dias(app, args));
  if (!c.second) return Json();
  return Json(evolution_summary(c.first, *c.second));
}

Resultado<Json> ficha_de_acompanhamento(Aplicativo& app, const Argumentos& args) {
  std::string nome;
  std::optional<std::uint64_t> colunas;
  QL_TENTAR(nome, args.texto("nome"));
  QL_TENTAR(colunas, args.inteiro_usize_opcional("colunas"));
  const std::size_t n = std::clamp<std::uint64_t>(colunas.value_or(kColunasPadrao), 1, kColunasMaximas);
  History historico;
  QL_TENTAR(historico, carregar_historico_do_paciente(app, nome));
  auto lista = list_consultations(historico);
  const std::size_t omitidas = lista.size() > n ? lista.size() - n : 0;
  lista.resize(lista.size() - omitidas);
  std::ranges::reverse(lista);

  Json datas = Json::lista();
  for (const auto& c : lista) datas.acrescentar(para_json(c.date));
  Json linhas = Json::lista();
  for (const auto& l : follow_up_table_columns(FOLLOW_UP_METRICS, lista)) linhas.acrescentar(para_json(l));
  Json ficha = Json::objeto();
  ficha.com("dates", std::move(datas)).com("rows", std::move(linhas)).com("omitted", omitidas);
  return ficha;
}

}  // namespace quorlane
