#include "core/patients/patient_list.hpp"

#include <algorithm>
#include <utility>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

namespace fs = std::filesystem;

PacienteDaLista montar_paciente_da_lista(std::string nome, std::string caminho, const History& historico,
                                         std::uint32_t intervalo_padrao, Dia hoje) {
  PacienteDaLista p;
  p.name = std::move(nome);
  p.path = std::move(caminho);
  p.records = historico.records.size();
  for (const auto& r : historico.records)
    if (!p.lastSaved || r.measuredAt > *p.lastSaved) p.lastSaved = r.measuredAt;
  if (p.lastSaved) p.lastVisit = p.lastSaved->dia;
  p.followUp = calcular_retorno(intervalo_de_retorno(historico.followUpMonths, intervalo_padrao),
                                p.lastVisit, hoje);
  const auto& c = historico.contact;
  if (c && ((c->phone && !so_espacos(*c->phone)) || (c->note && !so_espacos(*c->note)))) p.contact = c;
  return p;
}

std::optional<PacienteDaLista> ler_pacientes_da_pasta(const fs::directory_entry& entrada,
                                                      std::uint32_t intervalo_padrao, Dia hoje, OutrosNomes* nomes) {
  std::error_code ec;
  if (!entrada.is_directory(ec) || ec) return std::nullopt;
  std::string nome = substituir_utf8_invalido(entrada.path().filename().native());
  if (!pode_ser_paciente(nome)) return std::nullopt;
  auto historico = historico_da_pasta_listada(entrada.path(), nomes);
  PacienteDaLista p = montar_paciente_da_lista(std::move(nome), substituir_utf8_invalido(entrada.path().native()),
                                               historico ? *historico : History{}, intervalo_padrao, hoje);
  if (!historico) p.problem = substituir_utf8_invalido(historico.error());
  return p;
}

std::vector<PacienteDaLista> listar_pacientes_das_pastas(const std::optional<std::string>& pasta_de_pacientes,
                                                         std::optional<std::uint32_t> intervalo_padrao,
                                                         Dia hoje) {
  std::vector<PacienteDaLista> pacientes;
  if (!pasta_de_pacientes || pasta_de_pacientes->find('\0') != std::string::npos) return pacientes;
  const fs::path base(*pasta_de_pacientes);
  if (!base.is_absolute()) return pacientes;
  const std::uint32_t intervalo = intervalo_de_retorno(std::nullopt, intervalo_padrao);
  // One look for the other names of the files serves every patient.
  OutrosNomes nomes;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), fim; !ec && it != fim; it.increment(ec))
    if (auto p = ler_pacientes_da_pasta(*it, intervalo, hoje, &nomes)) pacientes.push_back(std::move(*p));
  ordenar_pacientes(pacientes);
  return pacientes;
}

void ordenar_pacientes(std::vector<PacienteDaLista>& pacientes) {
  // The keys are made once: folding a name costs far more than comparing it.
  std::vector<std::pair<std::string, std::size_t>> chaves;
  chaves.reserve(pacientes.size());
  for (std::size_t k = 0; k < pacientes.size(); ++k)
    chaves.emplace_back(minusculas(normalize_name(pacientes[k].name)), k);
  std::stable_sort(chaves.begin(), chaves.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PacienteDaLista> ordenados;
  ordenados.reserve(pacientes.size());
  for (const auto& [chave, k] : chaves) ordenados.push_back(std::move(pacientes[k]));
  pacientes = std::move(ordenados);
}

std::optional<std::string> escolher_paciente_de_hoje(const std::vector<PacienteDaLista>& pacientes, Dia hoje) {
  const PacienteDaLista* escolhido = nullptr;
  for (const auto& p : pacientes) {
    if (!p.lastSaved || p.lastSaved->dia != hoje) continue;
    if (!escolhido || *p.lastSaved >= *escolhido->lastSaved) escolhido = &p;
  }
  if (!escolhido) return std::nullopt;
  return escolhido->name;
}

Json para_json(const PacienteDaLista& p) {
  Json o = Json::objeto();
  o.com("name", p.name)
      .com("path", p.path)
      .com("lastVisit", p.lastVisit ? para_json(*p.lastVisit) : Json())
      .com("lastSaved", p.lastSaved ? para_json(*p.lastSaved) : Json())
      .com("records", p.records)
      .com("followUp", para_json(p.followUp))
      .com("contact", para_json(p.contact))
      .com("problem", valor_ou_nulo(p.problem));
  return o;
}

Json para_json(const std::vector<PacienteDaLista>& pacientes) {
  Json lista = Json::lista();
  for (const auto& p : pacientes) lista.acrescentar(para_json(p));
  return lista;
}

}  // namespace quorlane
