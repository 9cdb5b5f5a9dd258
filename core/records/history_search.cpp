/*
 * Finds a term in a patient's history by folding it once, folding each candidate text the same way
 * and testing for a substring. Because both sides share the folding, "GLICEMIA" finds "Glicêmia em
 * jejum". The comparison works on folded copies, while push_search_hit is handed the original
 * texts, so a hit can show them as they were written.
 */
#include "core/records/history_search.hpp"

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

std::string texto_da_metrica(const Metric& m) {
  std::string texto = numero_decimal_curto(m.value);
  if (!m.unit.empty()) {
    texto += ' ';
    texto += m.unit;
  }
  return texto;
}

}  // namespace

std::string dobrar_para_busca(std::string_view texto) {
  return minusculas(normalize_name(texto));
}

std::vector<SearchHit> buscar_registros(const History& historico, std::string_view termo) {
  std::vector<SearchHit> achados;
  const std::string chave = dobrar_para_busca(termo);
  // The length is taken after folding: "é/" folds to the single character "e" and finds nothing.
  // An empty key must stop here too, since find would match it in every text.
  if (contar_caracteres(chave) < 2) return achados;
  const auto contem = [&](std::string_view t) {
    return dobrar_para_busca(t).find(chave) != std::string::npos;
  };
  for (const auto& r : historico.records) {
    if (r.note && contem(*r.note)) push_search_hit(achados, r, HitField::note, "Observação", *r.note);
    for (const auto& m : r.metrics)
      if (contem(m.label)) push_search_hit(achados, r, HitField::metric, m.label, texto_da_metrica(m));
    for (const auto& d : r.details)
      if (contem(d.label) || contem(d.value)) push_search_hit(achados, r, HitField::detail, d.label, d.value);
    if (r.source && contem(*r.source)) push_search_hit(achados, r, HitField::source, "Origem", *r.source);
    const auto tipo = rotulo_do_tipo(r.kind);
    if (contem(tipo)) push_search_hit(achados, r, HitField::kind, "Exame", tipo);
  }
  return achados;
}

}  // namespace quorlane
