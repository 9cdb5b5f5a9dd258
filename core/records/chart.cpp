#include "core/records/chart.hpp"

#include <algorithm>
#include <array>

#include "core/common/files.hpp"
#include "core/common/json_readers.hpp"
#include "core/common/text.hpp"

namespace quorlane {

namespace {

constexpr std::array<std::string_view, 2> kTiposDeEntrada{"evolution", "addendum"};

[[nodiscard]] Resultado<EntryKind> ler_tipo_da_entrada(const Json& v) {
  std::size_t k = 0;
  QL_TENTAR(k, ler_variante(v, "EntryKind", kTiposDeEntrada));
  return static_cast<EntryKind>(k);
}

constexpr auto O = Presenca::obrigatorio;
constexpr auto P = Presenca::opcional;
constexpr auto D = Presenca::padrao;

using E = Entry;
const std::array<Campo<E>, 11> kCamposDaEntrada{{
    {"id", O, &ler_membro<&E::id, ler_texto, E>},
    {"kind", O, &ler_membro<&E::kind, ler_tipo_da_entrada, E>},
    {"visitDate", O, &ler_membro<&E::visitDate, ler_dia_json, E>},
    {"writtenAt", O, &ler_membro<&E::writtenAt, ler_data_hora_json, E>},
    {"author", O, &ler_membro<&E::author, ler_texto, E>},
    {"authorRegistry", D, &ler_membro<&E::authorRegistry, ler_texto, E>},
    {"amends", P, &ler_membro<&E::amends, ler_opcional<ler_texto>, E>},
    {"subjective", D, &ler_membro<&E::subjective, ler_texto, E>},
    {"objective", D, &ler_membro<&E::objective, ler_texto, E>},
    {"assessment", D, &ler_membro<&E::assessment, ler_texto, E>},
    {"plan", D, &ler_membro<&E::plan, ler_texto, E>},
}};

const std::array<Campo<Chart>, 2> kCamposDoProntuario{{
    {"version", O, &ler_membro<&Chart::version, ler_u32, Chart>},
    {"entries", D, &ler_membro<&Chart::entries, ler_lista<ler_entry>, Chart>},
}};

using N = NewEntry;
const std::array<Campo<N>, 6> kCamposDaNovaEntrada{{
    {"visitDate", P, &ler_membro<&N::visitDate, ler_opcional<ler_dia_json>, N>},
    {"subjective", D, &ler_membro<&N::subjective, ler_texto, N>},
    {"objective", D, &ler_membro<&N::objective, ler_texto, N>},
    {"assessment", D, &ler_membro<&N::assessment, ler_texto, N>},
    {"plan", D, &ler_membro<&N::plan, ler_texto, N>},
    {"amends", P, &ler_membro<&N::amends, ler_opcional<ler_texto>, N>},
}};

// Command arguments arrive as a parsed object in which a repeated key holds
// its last value; the documents, in contrast, refuse a repeated key.
Json ultima_de_cada_chave(const Json& v) {
  if (!v.e_objeto()) return v;
  Json saida = Json::objeto();
  for (const Membro& m : v.membros()) {
    bool repetida = false;
    for (Membro& ja : saida.membros())
      if (ja.chave == m.chave) {
        ja.valor = m.valor;
        repetida = true;
      }
    if (!repetida) saida.membros().push_back(m);
  }
  return saida;
}

std::string id_da_entrada(const DataHora& t) { return "evolucao-" + formatar_data_hora(t, "%Y%m%dT%H%M%S"); }

DataHora mais_um_segundo(const DataHora& t) {
  return data_hora_de_segundos(segundos_desde_epoca(t) + 1, t.nanos);
}

}  // namespace

// --- JSON ----------------------------------------------------------------------

Resultado<Entry> ler_entry(const Json& v) { return ler_estrutura<Entry>(v, "Entry", kCamposDaEntrada); }

Resultado<Chart> ler_chart(const Json& v) {
  return ler_estrutura<Chart>(v, "Chart", kCamposDoProntuario);
}

Resultado<NewEntry> ler_new_entry(const Json& v) {
  return ler_estrutura<NewEntry>(ultima_de_cada_chave(v), "NewEntry", kCamposDaNovaEntrada);
}

Json para_json(const Entry& e) {
  Json o = Json::objeto();
  o.com("id", e.id)
      .com("kind", kTiposDeEntrada[static_cast<std::size_t>(e.kind)])
      .com("visitDate", texto_do_dia(e.visitDate))
      .com("writtenAt", texto_da_data_hora(e.writtenAt))
      .com("author", e.author)
      .com("authorRegistry", e.authorRegistry)
      .com("amends", valor_ou_nulo(e.amends))
      .com("subjective", e.subjective)
      .com("objective", e.objective)
      .com("assessment", e.assessment)
      .com("plan", e.plan);
  return o;
}

Json para_json(const Chart& c) {
  Json entradas = Json::lista();
  for (const auto& e : c.entries) entradas.acrescentar(para_json(e));
  Json o = Json::objeto();
  o.com("version", c.version).com("entries", std::move(entradas));
  return o;
}

Json para_json(const ChecklistItem& i) {
  Json o = Json::objeto();
  o.com("key", i.key)
      .com("label", i.label)
      .com("done", i.done)
      .com("detail", valor_ou_nulo(i.detail))
      .com("routine", i.routine);
  return o;
}

std::string escrever_prontuario_json(const Chart& c) { return escrever_indentado(para_json(c)); }

// --- The file ------------------------------------------------------------------

namespace {

Resultado<Chart> ler_prontuario_lido(const LeituraDeArquivo& lido, const std::filesystem::path& caminho) {
  if (!lido.conteudo) return Chart{};
  if (!utf8_valido(*lido.conteudo))
    return falha("não consegui ler " + citar_caminho(caminho) + ": o conteúdo não é texto UTF-8 válido");
  auto v = ler_json(*lido.conteudo);
  if (!v) return falha(citar_caminho(caminho) + " está ilegível: " + v.error());
  auto chart = ler_chart(*v);
  if (!chart) return falha(citar_caminho(caminho) + " está ilegível: " + chart.error());
  return chart;
}

}  // namespace

Resultado<Chart> carregar_prontuario(const std::filesystem::path& pasta_do_paciente) {
  const auto caminho = pasta_do_paciente / kArquivoDoProntuario;
  LeituraDeArquivo lido;
  QL_TENTAR(lido, ler_arquivo_proprio(caminho, kComoLerDocumento));
  return ler_prontuario_lido(lido, caminho);
}

Resultado<Chart> carregar_prontuario(const TravaDePasta& pasta) {
  LeituraDeArquivo lido;
  QL_TENTAR(lido, ler_arquivo_proprio(pasta, kArquivoDoProntuario, kComoLerDocumento));
  return ler_prontuario_lido(lido, pasta.pasta() / kArquivoDoProntuario);
}

Resultado<void> gravar_prontuario(const TravaDePasta& trava, const Chart& chart) {
  // The document as it stands now becomes the previous generation, but only
  // once the new one is safely in place: a failed save leaves both files as
  // they were. A previous copy that cannot be made does not stop the save.
  const std::string texto = escrever_prontuario_json(chart);
  QL_VERIFICAR(conferir_tamanho_do_documento("prontuário", trava, kArquivoDoProntuario, texto));
  auto anterior = ler_arquivo_proprio(trava, kArquivoDoProntuario);
  QL_VERIFICAR(gravar_arquivo_atomico(trava, kArquivoDoProntuario, texto));
  if (anterior && anterior->conteudo)
    (void)gravar_arquivo_atomico(trava, kArquivoDoProntuarioAnterior, *anterior->conteudo);
  return {};
}

Resultado<void> gravar_prontuario(const std::filesystem::path& pasta_do_paciente, const Chart& chart) {
  QL_VERIFICAR(criar_pasta(pasta_do_paciente));
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta_do_paciente));
  return gravar_prontuario(trava, chart);
}

// --- Adding ----------------------------------------------------------------------

void ordenar_entradas(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.visitDate != b.visitDate) return a.visitDate > b.visitDate;
    return a.writtenAt > b.writtenAt;
  });
}

Resultado<Entry> add_chart_entry(std::vector<Entry>& entries, const NewEntry& nova,
                                 std::string_view clinician, std::string_view credential,
                                 DataHora agora) {
  Entry e;
  e.author = aparar(clinician);
  e.authorRegistry = aparar(credential);
  e.subjective = aparar(nova.subjective);
  e.objective = aparar(nova.objective);
  e.assessment = aparar(nova.assessment);
  e.plan = aparar(nova.plan);
  e.amends = nova.amends;

  if (e.subjective.empty() && e.objective.empty() && e.assessment.empty() && e.plan.empty())
    return falha("escreva alguma coisa antes de guardar");
  if (e.author.empty())
    return falha(
        "preencha o médico e o registro em Configurações: prontuário sem quem assina não vale como "
        "prontuário");
  auto tem_id = [&](std::string_view id) {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& x) { return x.id == id; });
  };
  if (e.amends && !tem_id(*e.amends))
    return falha("a evolução que este adendo corrige não está no prontuário");

  // Several notes within one second: each takes the next free second.
  while (tem_id(id_da_entrada(agora))) agora = mais_um_segundo(agora);

  e.id = id_da_entrada(agora);
  e.kind = e.amends ? EntryKind::addendum : EntryKind::evolution;
  e.visitDate = nova.visitDate.value_or(agora.dia);
  e.writtenAt = agora;
  const std::string id = e.id;
  entries.push_back(std::move(e));
  ordenar_entradas(entries);
  return *std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.id == id; });
}

// --- Text ------------------------------------------------------------------------

std::vector<const Entry*> addenda_of(const std::vector<Entry>& entries, std::string_view id) {
  std::vector<const Entry*> saida;
  for (const auto& e : entries)
    if (e.amends && *e.amends == id) saida.push_back(&e);
  std::stable_sort(saida.begin(), saida.end(),
                   [](const Entry* a, const Entry* b) { return a->writtenAt < b->writtenAt; });
  return saida;
}

std::vector<std::pair<std::string, std::string>> entry_soap_text(const Entry& e) {
  std::vector<std::pair<std::string, std::string>> saida;
  const std::pair<const char*, const std::string*> partes[] = {
      {"Subjetivo", &e.subjective},
      {"Objetivo", &e.objective},
      {"Avaliação", &e.assessment},
      {"Conduta", &e.plan},
  };
  for (const auto& [titulo, texto] : partes) {
    std::string t = aparar(*texto);
    if (!t.empty()) saida.emplace_back(titulo, std::move(t));
  }
  return saida;
}

std::string entry_heading(const Entry& e) {
  std::string quando;
  const std::string escrita = formatar_data_hora(e.writtenAt, "%d/%m/%Y %H:%M");
  if (e.visitDate == e.writtenAt.dia) quando = escrita;
  else quando = formatar_dia(e.visitDate, "%d/%m/%Y") + " (escrita em " + escrita + ")";
  std::string quem = e.author;
  if (!e.authorRegistry.empty()) quem += " · " + e.authorRegistry;
  std::string titulo = quando + " — " + quem;
  if (e.kind == EntryKind::addendum) titulo = "Adendo · " + titulo;
  return titulo;
}

std::string entry_text_with_addenda(const Entry& e, const std::vector<const Entry*>& addenda) {
  std::vector<std::string> linhas;
  auto acrescentar = [&](const Entry& x) {
    linhas.push_back(entry_heading(x));
    const auto partes = entry_soap_text(x);
    // An addendum written in its one box (kept in `subjective`) reads as
    // written: it is a correction, not what the patient told.
    if (x.kind == EntryKind::addendum && partes.size() == 1 && partes.front().first == "Subjetivo") {
      linhas.push_back(partes.front().second);
      return;
    }
    for (const auto& [titulo, texto] : partes) linhas.push_back(titulo + ": " + texto);
  };
  acrescentar(e);
  for (const Entry* a : addenda) {
    linhas.emplace_back();
    acrescentar(*a);
  }
  std::string saida;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) saida += '\n';
    saida += linhas[i];
  }
  return saida;
}

ChecklistItem checklist_item(std::string_view key, std::string_view label,
                             std::optional<DataHora> quando) {
  ChecklistItem i;
  i.key = key;
  i.label = label;
  i.done = quando.has_value();
  if (quando) i.detail = "hoje às " + formatar_data_hora(*quando, "%H:%M");
  return i;
}

}  // namespace quorlane
