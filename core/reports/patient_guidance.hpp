#pragma once
// The patient handout's content: what was agreed, the return date, what to
// bring, the day's main measures and the symptom scores the patient gave.
// Written for the patient, so its numbers follow their own rule (one decimal
// for a unit, ties away from zero) rather than the report's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/result.hpp"
#include "core/records/history.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/plan_return.hpp"

namespace quorlane {

struct LinhaDaOrientacao {
  std::string label;
  std::string value;
  friend bool operator==(const LinhaDaOrientacao&, const LinhaDaOrientacao&) = default;
};

// "72,5 kg", "27,3 kg/m²", "8450 cm³": no decimals for "cm³", one for any
// other unit, without a unit none for a whole value and one otherwise.
std::string valor_da_orientacao(double valor, std::string_view unidade);

// Weight, BMI and leg volume, in that order, each from the first row of its
// key that the consultation has.
std::vector<LinhaDaOrientacao> guidance_measure_lines(const std::vector<ConsultationMetric>& linhas);

// The symptom rows in row order: the short label with a capital ("Dor"),
// and the score as "7 de 10".
std::vector<LinhaDaOrientacao> guidance_symptom_lines(const std::vector<ConsultationMetric>& linhas);

// The return the handout prints: a day to come back (a span's first and
// last day), counted as `prazo` says.
struct RetornoCombinado {
  Dia dia;
  RetornoDaConduta prazo;
  std::optional<Dia> ate;  // a span's last day
};

struct OrientacoesDaConsulta {
  Dia dia;                                 // the consultation's
  std::optional<std::string> conduta;      // trimmed, never blank
  std::optional<RetornoCombinado> retorno;
  // The "Seu retorno" line of a plan that sets no day: no return at all,
  // a discharge, or only if she needs it.
  std::optional<std::string> sem_dia;
  // The plan says there is no return, or discharges her: nothing to bring
  // to a next visit, and no return to seek care before.
  bool sem_retorno = false;
  std::vector<std::string> trazer;         // in order, the blood-test line first
  std::vector<LinhaDaOrientacao> medidas;
  std::vector<LinhaDaOrientacao> sintomas;
};

// The day to come back: the count after the consultation, or after `hoje`
// (the day the handout is made) when that day would already have passed,
// as for a handout made late from an earlier consultation; a span's days
// both from the same day; the plan's own day while it has not passed. None
// for an interval of 0, a plan that sets no day, a plan's day gone, or a
// day past 9999.
std::optional<RetornoCombinado> retorno_da_folha(Dia consulta, const RetornoDaConduta& prazo, Dia hoje);
inline std::optional<RetornoCombinado> retorno_da_folha(Dia consulta, std::uint32_t meses, Dia hoje) {
  return retorno_da_folha(consulta, prazo_em_meses(meses), hoje);
}

// The handout of a consultation of the history, made on `hoje`, with the
// return that applies (prazo_da_folha; 0 months: no return date) and the
// interval in months the last blood test is judged by. Error: "escreva a
// conduta ou combine o retorno antes de imprimir a folha" when it has
// neither a plan nor a return.
[[nodiscard]] Resultado<OrientacoesDaConsulta> montar_orientacoes(const History& historico,
                                                                 const Consultation& consulta,
                                                                 const RetornoDaConduta& prazo,
                                                                 std::uint32_t meses_do_sangue, Dia hoje);
// The same with an interval of whole months for both.
[[nodiscard]] inline Resultado<OrientacoesDaConsulta> montar_orientacoes(const History& historico,
                                                                        const Consultation& consulta,
                                                                        std::uint32_t meses, Dia hoje) {
  return montar_orientacoes(historico, consulta, prazo_em_meses(meses), meses, hoje);
}

// "Voltar em 05/09/2025 — 6 meses a partir de hoje." ("1 mês", "8 semanas",
// "90 dias", "1 mês e meio"); a span: "Voltar entre 24/03/2027 e 24/04/2027
// — 3 a 4 meses a partir de hoje."; the plan's day: "Voltar em 15/03/2027."
std::string texto_do_retorno(const RetornoCombinado& retorno);

}  // namespace quorlane
