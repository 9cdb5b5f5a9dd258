#include "core/records/history_search.hpp"

#include <array>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/records/measures_index.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

constexpr std::array<std::string_view, 5> kCampos{"note", "metric", "detail", "source", "kind"};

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
  if (contar_caracteres(chave) < 2) return achados;
  const auto contem = [&](std::string_view t) {
    return dobrar_para_busca(t).find(chave) != std::string::npos;
  };
  for (const auto& r : historico.records) {
    const auto achar = [&](CampoDaBusca campo, std::string_view rotulo, std::string texto) {
      achados.push_back({r.id, r.measuredAt, r.kind, campo, std::string(rotulo), std::move(texto)});
    };
    if (r.note && contem(*r.note)) achar(CampoDaBusca::note, "Observação", *r.note);
    for (const auto& m : r.metrics)
      if (contem(m.label)) achar(CampoDaBusca::metric, m.label, texto_da_metrica(m));
    for (const auto& d : r.details)
      if (contem(d.label) || contem(d.value)) achar(CampoDaBusca::detail, d.label, d.value);
    if (r.source && contem(*r.source)) achar(CampoDaBusca::source, "Origem", *r.source);
    const auto tipo = rotulo_do_tipo(r.kind);
    if (contem(tipo)) achar(CampoDaBusca::kind, "Exame", std::string(tipo));
  }
  return achados;
}

Json para_json(const SearchHit& h) {
  Json o = Json::objeto();
  o.com("recordId", h.recordId)
      .com("date", texto_do_dia(h.measuredAt.dia))
      .com("measuredAt", para_json(h.measuredAt))
      .com("kind", nome_do_tipo_do_registro(h.kind))
      .com("field", kCampos[static_cast<std::size_t>(h.field)])
      .com("label", h.label)
      .com("text", h.text);
  return o;
}

}  // namespace quorlane
