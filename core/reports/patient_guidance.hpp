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

struct RetornoCombinado {
  Dia dia;
  std::uint32_t meses = 0;
};

struct OrientacoesDaConsulta {
  Dia dia;                                 // the consultation's
  std::optional<std::string> conduta;      // trimmed, never blank
  std::optional<RetornoCombinado> retorno;
  std::vector<std::string> trazer;         // in order, the blood-test line first
  std::vector<LinhaDaOrientacao> medidas;
  std::vector<LinhaDaOrientacao> sintomas;
};

// The day to come back: the interval after the consultation, or after
// `hoje` (the day the handout is made) when that day would already have
// passed, as for a handout made late from an earlier consultation. None for
// an interval of 0 or a day past 9999.
std::optional<RetornoCombinado> retorno_da_folha(Dia consulta, std::uint32_t meses, Dia hoje);

// The handout of a consultation of the history, made on `hoje`, with the
// return interval that applies (0: no return date). Error: "escreva a
// conduta ou combine o retorno antes de imprimir a folha" when it has
// neither a plan nor a return date.
[[nodiscard]] Resultado<OrientacoesDaConsulta> montar_orientacoes(const History& historico,
                                                                 const Consultation& consulta,
                                                                 std::uint32_t meses, Dia hoje);

// "Voltar em 05/09/2025 — 6 meses a partir de hoje." ("mês" for 1).
std::string texto_do_retorno(const RetornoCombinado& retorno);

}  // namespace quorlane
