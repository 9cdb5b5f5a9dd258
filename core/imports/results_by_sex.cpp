/*
 * Counts results left unrated for want of the patient's sex, by rating them without a sex and then
 * as a woman's or a man's, and words the notice.
 */
#include "core/imports/results_by_sex.hpp"

#include "core/imports/blood_records.hpp"

namespace quorlane {

// The result holds views into the metric's text, so `m` must outlive it.
ResultadoParaAvaliar resultado_da_metrica(const Metric& m) {
  return {m.value, std::string_view(m.unit), m.qualifier ? std::optional<std::string_view>(*m.qualifier) : std::nullopt,
          m.key};
}

bool avaliacao_pede_o_sexo(const ResultadoParaAvaliar& resultado, std::string_view referencia) {
  if (avaliar_resultado(resultado, referencia, std::nullopt)) return false;
  // One sex giving a rating is enough; a reference that rates neither lacks something else.
  return avaliar_resultado(resultado, referencia, Sex::female) || avaliar_resultado(resultado, referencia, Sex::male);
}

std::size_t resultados_sem_o_sexo(const Record& sangue, std::optional<Sex> sexo) {
  if (sexo) return 0;
  const auto referencias = referencias_dos_resultados(sangue);
  std::size_t n = 0;
  for (std::size_t k = 0; k < sangue.metrics.size(); ++k) {
    // Entry k belongs to metric k and indexes `details`; without one there is nothing to rate.
    if (!referencias[k]) continue;
    if (avaliacao_pede_o_sexo(resultado_da_metrica(sangue.metrics[k]), sangue.details[*referencias[k]].value)) ++n;
  }
  return n;
}

std::string aviso_sem_o_sexo(std::size_t resultados) {
  // A count of 0 takes the plural.
  const bool um = resultados == 1;
  return "Sexo do paciente não informado: " + std::to_string(resultados) +
         (um ? " resultado com referência por sexo não foi comparado à faixa."
             : " resultados com referência por sexo não foram comparados à faixa.");
}

}  // namespace quorlane
