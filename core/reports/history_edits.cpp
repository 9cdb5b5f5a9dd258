/*
 * Changes a patient's History in memory and reads its last clinical form back. The edits work
 * directly on the object passed in and write no file, so keeping the result is a separate step for
 * the caller. The two edits that can be refused check before they change anything, which leaves
 * the history as it was on an error.
 */
#include "core/reports/history_edits.hpp"

#include <algorithm>

#include "core/common/text.hpp"

namespace quorlane {

Resultado<void> anotar_no_registro(History& h, std::string_view id,
                                   const std::optional<std::string>& nota) {
  auto r =
      std::find_if(h.records.begin(), h.records.end(), [&](const Record& x) { return x.id == id; });
  if (r == h.records.end()) return falha("registro não encontrado");
  // Blanks only decide between setting and removing; a note with text keeps its outer blanks,
  // unlike a plan, which set_plan trims.
  if (nota && !so_espacos(*nota)) {
    r->note = *nota;
  } else {
    r->note.reset();
  }
  return {};
}

Resultado<void> marcar_dia_de_referencia(History& h, std::optional<Dia> dia) {
  // With no day the search is skipped and the reference is cleared. Only the calendar day is
  // compared, so a record of any hour will do.
  if (dia && std::none_of(h.records.begin(), h.records.end(),
                          [&](const Record& r) { return r.measuredAt.dia == *dia; }))
    return falha("não há consulta guardada nesse dia");
  h.reference = dia;
  return {};
}

bool remover_registros(History& h, std::string_view id) {
  return std::erase_if(h.records, [&](const Record& r) { return r.id == id; }) > 0;
}

void set_plan(History& h, Dia dia, std::string_view texto) {
  // Trimmed before the test, so a text of blanks alone removes the plan; erasing a day that has
  // none does nothing.
  std::string plano = aparar(texto);
  if (plano.empty()) {
    h.plans.erase(dia);
  } else {
    h.plans[dia] = std::move(plano);
  }
}

std::optional<std::pair<Dia, ClinicalInput>> ultima_ficha_clinica(const History& h) {
  const Record* ultima = nullptr;
  // The whole list is searched, so the result does not rest on the records being sorted. With >=,
  // two forms at the same time leave the one stored later.
  for (const auto& r : h.records)
    if (r.kind == RecordKind::clinical && (!ultima || r.measuredAt >= ultima->measuredAt))
      ultima = &r;
  if (!ultima || !ultima->clinicalInput) return std::nullopt;
  // The form is copied, so the result stays valid after the history changes.
  return std::pair{ultima->measuredAt.dia, *ultima->clinicalInput};
}

std::vector<Template> modelos_de_conduta_de_fabrica() {
  // Adjacent literals join into one text with nothing between them, so the blank before a closing
  // quote is what keeps two words apart.
  return {
      {"Compressão",
       "Meia de compressão médica de uso diário, 20-30 mmHg, retirada para dormir. Revisar ajuste "
       "e "
       "tolerância na próxima consulta (diretriz S2K 2024: compressão para alívio da dor, "
       "recomendação forte)."},
      {"Compressão + drenagem",
       "Meia de compressão médica de uso diário associada a drenagem linfática manual semanal "
       "enquanto houver edema; reavaliar a necessidade da drenagem a cada ciclo."},
      {"Atividade física",
       "Atividade física regular de baixo impacto, de preferência em água, cinco vezes por semana; "
       "progressão conforme a dor permitir."},
      {"Peso e alimentação",
       "Orientada sobre o impacto do excesso de peso no quorlane. Plano alimentar com "
       "acompanhamento "
       "nutricional, combinado com atividade física (diretriz S2K 2024: recomendação forte). A "
       "meta "
       "é mobilidade e estabilidade, não o peso ideal de tabela."},
      {"Apoio e autocuidado",
       "Combinadas metas de autocuidado para o período até o retorno, com encaminhamento para "
       "apoio "
       "psicológico e orientação sobre grupos de pacientes."},
      {"Avaliação cirúrgica",
       "Mantido o tratamento conservador. Encaminhada para avaliação de lipoaspiração, com a "
       "paciente "
       "orientada de que a indicação supõe tratamento conservador bem conduzido e sintomas "
       "persistentes."},
  };
}

}  // namespace quorlane
