#include "core/imports/blood_replacements.hpp"

#include <algorithm>

#include "core/imports/blood_records.hpp"

namespace quorlane {

namespace {

// The record of the collection in the history, or none.
const Record* coleta_guardada(const History& h, const std::string& id) {
  const auto r = std::ranges::find_if(h.records, [&](const Record& x) { return x.id == id && x.kind == RecordKind::blood; });
  return r == h.records.end() ? nullptr : &*r;
}

std::string juntar_com_e(const std::vector<std::string>& partes) {
  std::string r;
  for (std::size_t k = 0; k < partes.size(); ++k) r += (k == 0 ? "" : " e ") + partes[k];
  return r;
}

// One result of a collection as it reads: the numbers of a key, or the
// results in text of a label, each as the laboratory wrote it.
struct ValoresDoResultado {
  std::string label;
  std::vector<std::string> valores;
};

// The record's results by key ("t:" and the label for those in text), in
// the record's order.
std::vector<std::pair<std::string, ValoresDoResultado>> resultados_da_coleta(const Record& r) {
  std::vector<std::pair<std::string, ValoresDoResultado>> lista;
  const auto juntar = [&](const std::string& chave, const std::string& label, std::string valor) {
    auto it = std::ranges::find(lista, chave, &std::pair<std::string, ValoresDoResultado>::first);
    if (it == lista.end()) {
      lista.push_back({chave, {label, {}}});
      it = lista.end() - 1;
    }
    it->second.valores.push_back(std::move(valor));
  };
  for (const auto& m : r.metrics) juntar(m.key, m.label, texto_da_metrica(m));
  for (const auto& t : resultados_em_texto(r)) juntar("t:" + t.label, t.label, t.texto);
  return lista;
}

}  // namespace

std::vector<std::string> valores_substituidos(const History& historico, const Record& novo) {
  const Record* antes = coleta_guardada(historico, novo.id);
  if (!antes) return {};
  // The store itself, on a copy, says what stays and what is replaced.
  History depois_do_guardar = historico;
  guardar_exame_de_sangue(depois_do_guardar, novo);
  const Record* depois = coleta_guardada(depois_do_guardar, novo.id);
  if (!depois) return {};
  const auto novos = resultados_da_coleta(*depois);
  std::vector<std::string> linhas;
  for (const auto& [chave, guardado] : resultados_da_coleta(*antes)) {
    const auto it = std::ranges::find(novos, chave, &std::pair<std::string, ValoresDoResultado>::first);
    const std::string agora = it == novos.end() ? "—" : juntar_com_e(it->second.valores);
    const std::string era = juntar_com_e(guardado.valores);
    if (agora == era) continue;
    linhas.push_back((it == novos.end() ? guardado.label : it->second.label) + ": " + era + " → " + agora);
  }
  return linhas;
}

}  // namespace quorlane
