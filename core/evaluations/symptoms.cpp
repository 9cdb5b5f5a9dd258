/*
 * Rates the four leg symptoms of a visit and turns the result into a reply, a history record and a
 * change text. Scores read from JSON go to evaluate_symptoms, which walks SYMPTOM_ITEMS, keeps the
 * in-scale answers with their band and collects notes. The reply is written from that evaluation
 * and the history record is built through the same function, so a score left out of one is left
 * out of the other. The change text stands apart and needs only two numbers. The constant tables
 * are the only shared data.
 */
#include "core/evaluations/symptoms.hpp"

#include <cmath>

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

// Indexed by the numeric value of SymptomBand, so the order must follow the enumerators.
constexpr std::array<std::string_view, 4> kFaixas{"none", "mild", "moderate", "severe"};

// The lowest pain the TORVAN trial required to include a patient.
constexpr unsigned kDorMinimaDoTorvan = 4;
// The trial's reference as the note cites it. Only the year is known to us;
// the first author's surname belongs before it ("Sobrenome, 2026") once the
// clinic supplies it.
constexpr std::string_view kReferenciaDoTorvan = "2026";

using S = SymptomScores;
// The member pointer is a template argument, so each row holds a plain function address and needs
// no state of its own.
template <auto Ponteiro>
constexpr Campo<S> nota(std::string_view chave) {
  return {chave, Presenca::padrao, &ler_membro<Ponteiro, ler_opcional<ler_u8>, S>};
}
// The row order counts as well as the keys: the array form of the input is matched by position.
const std::array<Campo<S>, 4> kCamposDosSintomas{{
    nota<&S::pain>("pain"),
    nota<&S::heaviness>("heaviness"),
    nota<&S::bruising>("bruising"),
    nota<&S::swelling>("swelling"),
}};

}  // namespace

// The order here sets the order of items, notes and record metrics. The keys are written into
// records and looked up by symptom_short_label, so a renamed key loses the label of records
// written before.
const std::array<SymptomItemDef, 4> SYMPTOM_ITEMS{{
    {&SymptomScores::pain, "sintoma_dor", "Dor nas pernas (0 a 10)", "dor"},
    {&SymptomScores::heaviness, "sintoma_peso", "Peso nas pernas (0 a 10)", "peso nas pernas"},
    {&SymptomScores::bruising, "sintoma_hematomas", "Facilidade de hematomas (0 a 10)",
     "hematomas"},
    {&SymptomScores::swelling, "sintoma_inchaco", "Inchaço no fim do dia (0 a 10)",
     "inchaço no fim do dia"},
}};

std::optional<std::string_view> symptom_short_label(std::string_view key) {
  for (const auto& item : SYMPTOM_ITEMS)
    if (item.key == key) return item.shortLabel;
  return std::nullopt;
}

Resultado<SymptomScores> ler_symptom_scores(const Json& v) {
  return ler_estrutura<SymptomScores>(v, "SymptomScores", kCamposDosSintomas);
}

std::string_view nome_da_faixa(SymptomBand b) {
  return kFaixas[static_cast<std::size_t>(b)];
}

// For example 3 is mild, 4 is moderate and 7 is severe. A score above 10 would also come out
// severe, which is why evaluate_symptoms drops it before asking for a band.
SymptomBand faixa_do_sintoma(std::uint8_t score) {
  if (score == 0) return SymptomBand::none;
  if (score <= 3) return SymptomBand::mild;
  if (score <= 6) return SymptomBand::moderate;
  return SymptomBand::severe;
}

SymptomEvaluation evaluate_symptoms(const SymptomScores& s) {
  SymptomEvaluation a;
  for (const auto& item : SYMPTOM_ITEMS) {
    const auto& score = s.*(item.score);
    if (!score) continue;
    // An out-of-scale score leaves a note but no item, so a pain of 12 never becomes a metric.
    if (*score > 10) {
      a.notes.push_back(std::string(item.label) + ": valor fora da escala, não guardei.");
      continue;
    }
    a.items.push_back({item.key, item.label, *score, faixa_do_sintoma(*score)});
  }
  // This reads the raw score, which the loop did not filter, so the upper bound is repeated.
  // Without it a pain of 12 would get both the out-of-scale note and this one.
  if (s.pain && *s.pain >= kDorMinimaDoTorvan && *s.pain <= 10)
    a.notes.push_back("Dor de " + std::to_string(kDorMinimaDoTorvan) +
                      " ou mais: é o mínimo que o ensaio TORVAN (" +
                      std::string(kReferenciaDoTorvan) + ") exigia para incluir a paciente.");
  return a;
}

Record symptom_metrics(const SymptomScores& s, const DataHora& quando) {
  Record r;
  r.id = id_do_registro("sintomas", quando);
  r.kind = RecordKind::symptoms;
  r.measuredAt = quando;
  // The loop binds to a member of the temporary evaluation, which keeps the whole temporary alive
  // until the loop ends.
  for (const auto& item : evaluate_symptoms(s).items)
    r.metrics.push_back(
        {std::string(item.key), std::string(item.label), static_cast<double>(item.score), ""});
  return r;
}

Json para_json(const SymptomEvaluation& a) {
  Json itens = Json::lista();
  for (const auto& i : a.items) {
    Json o = Json::objeto();
    o.com("key", i.key)
        .com("label", i.label)
        .com("score", i.score)
        .com("band", nome_da_faixa(i.band));
    itens.acrescentar(std::move(o));
  }
  Json notas = Json::lista();
  for (const auto& n : a.notes) notas.acrescentar(n);
  Json o = Json::objeto();
  o.com("items", std::move(itens)).com("notes", std::move(notas));
  return o;
}

std::optional<std::string> symptom_change_text(double anterior, double atual) {
  // The test below is negated so that NaN, for which each comparison is false, also gives no text.
  // From 7 to 4.5 the result is "melhora de 2,5 pontos"; from 4 to 6 it is "piora de 2 pontos".
  const double diferenca = std::fabs(atual - anterior);
  // Scores near the doubles' limits differ by infinity: no change to tell.
  if (!(diferenca >= 2.0) || !std::isfinite(diferenca)) return std::nullopt;
  const std::string pontos = diferenca == std::trunc(diferenca) ? numero_com_virgula(diferenca, 0)
                                                                : numero_com_virgula(diferenca, 1);
  return (atual < anterior ? "melhora de " : "piora de ") + pontos + " pontos";
}

}  // namespace quorlane
