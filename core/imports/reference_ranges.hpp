#pragma once
// Laboratory reference ranges: the free text a report prints beside a result
// ('3,5 a 5,0', 'Inferior a 200 mg/dL', 'Homens: 13,5 a 17,5 / Mulheres: 12,0
// a 15,5') read as a physician reads it, a result rated against it, and the
// text rewritten when a result is converted into the catalogue unit.
//
// The reading is strict: a rating is given only when every part of the text
// was understood (its numbers, signs, units and the words of its labels) and
// the category that applies to the patient can be chosen. Anything else gives
// no rating, and the reference is shown as the laboratory wrote it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/imports/lab_units.hpp"
#include "core/records/record_inputs.hpp"

namespace quorlane {

// At least one bound is present; no range at all is a separate outcome. A
// strict bound ("< 100", "acima de 30") leaves its own value out.
struct ReferenceRange {
  std::optional<double> low;
  std::optional<double> high;
  bool lowStrict = false;
  bool highStrict = false;
};

// One result as it is rated: its value in `unidade` (none when the caller
// does not know the unit; a reference that names one then rates nothing),
// the mark of a result printed as a bound ("<", ">", "≤", "≥"), and its
// metric key ("sangue_creatinina"), which lets a reference printed in
// another unit of the analyte be brought to the result's.
struct ResultadoParaAvaliar {
  double valor = 0;
  std::optional<std::string_view> unidade;
  std::optional<std::string_view> qualificador;
  std::string_view chave;
};

// "below", "within" or "above", against the reference as a physician reads
// it for this patient: the patient's own sex where the laboratory prints a
// range per sex; the healthy category where it lists categories (a value in
// any other category it names is outside it); fasting and non-fasting limits
// only when both give the same answer; a strict bound excludes its value; a
// bound's mark decides only when every value it allows lies on one side.
// None whenever the reading is not sure: a part of the text not understood,
// a category that cannot be chosen (cycle phases, ages, times of day, risk
// targets, a sex not known), a unit that cannot be brought to the result's,
// a count whose reference is off by powers of a thousand.
std::optional<std::string_view> avaliar_resultado(const ResultadoParaAvaliar& resultado,
                                                  std::string_view referencia, std::optional<Sex> sexo);

// The same rating, and whether the result lies past one of the critical
// (panic) limits the laboratory prints beside the reference ("3,5 a 5,1
// (valores críticos: < 2,5 ou > 6,5)"): those limits never widen or narrow
// the healthy range, and they are everyone's, whatever the sex.
struct AvaliacaoDoResultado {
  std::string_view posicao;  // "below", "within" or "above"
  bool critico = false;      // past a critical limit, on the side of `posicao`
};
std::optional<AvaliacaoDoResultado> avaliar_com_criticos(const ResultadoParaAvaliar& resultado,
                                                         std::string_view referencia, std::optional<Sex> sexo);

// A rating as the page receives it: "below", "within", "above", and
// "critical_below" or "critical_above" past a critical limit; none without.
std::optional<std::string_view> nome_da_avaliacao(const std::optional<AvaliacaoDoResultado>& avaliacao);

// A result printed in words ("Reagente", "Não reagente", "Positivo",
// "Imune", "++"), rated as its number would be against a reagent reference
// for the analyte its metric key names: a non-reactive anti-HBs "below" (not
// protected), a reactive HBsAg or anti-HCV "above", a reactive IgG of
// immunity "within"; a reactive IgG of a past infection (cytomegalovirus) or
// a reactive IgG/IgM nothing; crosses or a positive word beside a negative
// reference "above". None where the reading is not sure.
std::optional<std::string_view> avaliar_resultado_em_texto(std::string_view texto, std::string_view referencia,
                                                           std::string_view chave);

// The healthy range the reference gives this patient, in the result's unit
// (the reference's own when `unidade` is none), by the same reading; `valor`,
// when known, settles a point that could be decimal or group thousands.
std::optional<ReferenceRange> faixa_para_o_resultado(std::string_view referencia,
                                                     std::optional<std::string_view> unidade,
                                                     std::optional<Sex> sexo,
                                                     std::optional<double> valor = std::nullopt,
                                                     std::string_view chave = {});

// The range of a reference that needs nothing of the patient, with its own
// unit: faixa_para_o_resultado with neither sex nor unit.
std::optional<ReferenceRange> parse_reference_range(std::string_view texto);

// avaliar_resultado of a plain value in the reference's own unit, sex unknown.
std::optional<std::string_view> classificar_na_faixa(double valor, std::string_view referencia);

// The units a reference's limits are in beside a result kept in `unidade`
// (lab_units' unidades_da_referencia), by the same reading as its rating:
// one where the reading is sure, several where it cannot choose, none where
// it reads no range. `impresso_em`: the unit the value was printed in, where
// it is converted to `unidade`.
std::vector<UnidadeDaReferencia> unidades_da_referencia_do_texto(std::string_view referencia,
                                                                 std::string_view unidade, std::string_view chave,
                                                                 std::optional<double> valor = std::nullopt,
                                                                 std::optional<std::string_view> impresso_em = {});

// The unit a reference prints its limits in ("mg/dL" of "0,6 a 1,1 mg/dL"),
// as written; none when it prints none, or more than one.
std::optional<std::string> unidade_da_referencia(std::string_view texto);

// Whether a reference prints its limits in `unidade`, alone or beside the
// same range in another unit ("70 a 99 mg/dL (3,9 a 5,5 mmol/L)" is in
// mg/dL and in mmol/L).
bool referencia_impressa_em(std::string_view texto, std::string_view unidade);

// Whether every part of a reference text is understood, whatever the
// patient: false for words, numbers or units the reader does not know.
bool referencia_entendida(std::string_view texto);

// What the point means in the numbers of a reference, so that the value
// printed beside it is read the same way: '.' when they show it to be the
// decimal mark ("0.465 - 4.680"), ',' when they show it to group thousands
// ("1.234,5") or the comma to be the decimal mark ("0,70 a 1,30"); none
// when they show neither, or both.
std::optional<char> ponto_da_referencia(std::string_view texto);

// A titre as a laboratory writes it ("1/160", "1:160", "Reagente 1/160"):
// the dilution, 160. None for any other text.
std::optional<double> ler_titulo(std::string_view texto);

// A bound for display: 0 decimals from 100 up, 1 from 10, else 2, chosen from
// the unrounded value; decimal comma (99.96 → '100,0', -0.5 → '-0,50').
std::string format_range_number(double x);

// The reference text with every limit converted (b × factor + offset) and
// written with format_range_number, its unit replaced by `unidade_nova`,
// labels and signs as printed, followed by what the report printed and its
// unit (once): '70,3 a 99,1 (o laudo trazia 3,9 a 5,5 mmol/L)', 'Homens: 0,70
// a 1,20; Mulheres: 0,50 a 0,90 mg/dL (o laudo trazia …)'. None when the text
// is not understood.
std::optional<std::string> convert_reference_text(std::string_view texto,
                                                  std::string_view unidade_relatada, double factor,
                                                  double offset, std::string_view unidade_nova = {});

// Every limit a reference prints, each category's, in the numbers it prints
// them in: one list for each reading of its points where no number tells
// them ("4.000 a 11.000" grouping thousands, then decimal). Empty when the
// text is not understood, holds no limit or a titre.
std::vector<std::vector<double>> limites_impressos(std::string_view referencia, std::string_view chave = {});

// The note the program writes after a reference printed with no unit that
// may be in either of the analyte's units, beside a value it converted from
// `unidade`: " (sem unidade no laudo; o resultado veio em nmol/L)". The
// reference is then rated as it was read beside the value as printed.
std::string nota_sem_unidade(std::string_view unidade);

// {"low", "high"}, an absent bound as null.
Json para_json(const ReferenceRange& faixa);

}  // namespace quorlane
