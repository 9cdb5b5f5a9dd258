#include "core/patients/patient_list.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "core/common/system_reasons.hpp"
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
  p.followUp = retorno_do_historico(historico, intervalo_padrao, p.lastVisit, hoje);
  const auto& c = historico.contact;
  if (c && ((c->phone && !so_espacos(*c->phone)) || (c->note && !so_espacos(*c->note)))) p.contact = c;
  return p;
}

std::string texto_de_pasta_que_saiu(const fs::path& pasta) {
  return "a pasta " + citar_caminho(pasta) +
         " saiu do lugar enquanto era lida (renomeada ou movida, talvez por um programa de sincronização)";
}

namespace {

// The patients folder opened (it may itself be a link) and its names that
// may be folders or links, or why not.
struct Listagem {
  int fd = -1;
  std::vector<std::string> nomes;
  ~Listagem() {
    if (fd >= 0) ::close(fd);
  }
};

// The folder listed is the folder checked: an empty mount point where the
// index holds patients is out of reach, never a clinic without patients.
Resultado<void> listar(const fs::path& base, Listagem& l, const ConhecimentoDaPasta& pacientes) {
  QL_VERIFICAR(conferir_caminho(base));
  l.fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (l.fd >= 0) QL_VERIFICAR(conferir_pasta_de_pacientes_aberta(l.fd, base, pacientes));
  const int erro = l.fd < 0 ? errno : ler_nomes_da_pasta_aberta(l.fd, l.nomes, QuaisNomes::pastas_e_atalhos);
  if (erro != 0) return falha(texto_de_pasta_de_pacientes_inacessivel(base, texto_do_sistema(erro)));
  return {};
}

// The entry `nome` of the patients folder as a folder read, or none when
// it is no patient's: a plain file, a link to one, a name pode_ser_paciente
// refuses.
std::optional<PastaLida> ler_entrada(int base, const fs::path& caminho_da_base, const std::string& nome,
                                     const struct stat* estado, int erro, OutrosNomes& nomes) {
  if (!pode_ser_paciente(nome)) return std::nullopt;
  const fs::path caminho = caminho_da_base / nome;
  PastaLida p{substituir_utf8_invalido(nome), caminho, std::optional<History>()};
  // Gone between the listing and the look (it was a folder or a link).
  if (erro == ENOENT) return p;
  if (erro != 0) {
    p.historico = falha("não consegui ver o que é " + citar_caminho(caminho) + ": " + texto_do_sistema(erro));
    return p;
  }
  if (S_ISLNK(estado->st_mode)) {
    // A link to a plain file is no patient; one to a folder, or to nothing
    // reachable now (a drive not plugged in), is read through nothing.
    struct stat alvo {};
    if (::fstatat(base, nome.c_str(), &alvo, 0) == 0 && !S_ISDIR(alvo.st_mode)) return std::nullopt;
    p.historico = falha(texto_de_pasta_ligada(caminho));
    return p;
  }
  if (!S_ISDIR(estado->st_mode)) return std::nullopt;
  p.historico = historico_da_pasta_listada(caminho, &nomes);
  return p;
}

// Ascending by the lower-cased name key of each name, stable: the order in
// which to take them.
std::vector<std::size_t> ordem_dos_nomes(const std::vector<std::string>& nomes) {
  // The keys are made once: folding a name costs far more than comparing it.
  std::vector<std::pair<std::string, std::size_t>> chaves;
  chaves.reserve(nomes.size());
  for (std::size_t k = 0; k < nomes.size(); ++k) chaves.emplace_back(minusculas(normalize_name(nomes[k])), k);
  std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> ordem;
  ordem.reserve(chaves.size());
  for (const auto& [chave, k] : chaves) ordem.push_back(k);
  return ordem;
}

template <class T>
void ordenar_por_nome(std::vector<T>& itens, std::string T::*nome) {
  std::vector<std::string> nomes;
  nomes.reserve(itens.size());
  for (const T& i : itens) nomes.push_back(i.*nome);
  std::vector<T> ordenados;
  ordenados.reserve(itens.size());
  for (const std::size_t k : ordem_dos_nomes(nomes)) ordenados.push_back(std::move(itens[k]));
  itens = std::move(ordenados);
}

}  // namespace

namespace {

// Each name of the listing as one look at it right after found it (the
// status, links not followed, or the errno), and the picture of its folders
// and links.
struct Visto {
  std::string nome;
  struct stat estado {};
  int erro = 0;
};

std::vector<Visto> olhar(const Listagem& l, RetratoDaPasta& retrato) {
  std::vector<Visto> vistos;
  for (const std::string& nome : l.nomes) {
    Visto v{nome};
    v.erro = ::fstatat(l.fd, nome.c_str(), &v.estado, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (v.erro == 0 && (S_ISDIR(v.estado.st_mode) || S_ISLNK(v.estado.st_mode)))
      retrato.push_back({nome, {v.estado.st_dev, v.estado.st_ino}});
    vistos.push_back(std::move(v));
  }
  std::sort(retrato.begin(), retrato.end());
  return vistos;
}

// Whether the hidden folder `nome` holds a history right inside it: a
// patient folder a sync client renamed for the time it works on it. Opened
// once, so a rename back meanwhile changes nothing of the answer; one gone
// before it could be opened counts too (it was in the middle of a move).
bool escondida_com_historico(int base, const std::string& nome) {
  const int fd = ::openat(base, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  const bool tem = ::fstatat(fd, std::string(kArquivoDoHistorico).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  ::close(fd);
  return tem;
}

}  // namespace

Resultado<PastaDePacientesLida> ler_pastas_dos_pacientes(const fs::path& base, OutrosNomes& nomes,
                                                         const ConhecimentoDaPasta& pacientes) {
  Listagem l;
  QL_VERIFICAR(listar(base, l, pacientes));
  PastaDePacientesLida lida;
  std::vector<Visto> vistos = olhar(l, lida.retrato);
  for (const Visto& v : vistos)
    if (v.nome.starts_with('.') && (v.erro == ENOENT || (v.erro == 0 && S_ISDIR(v.estado.st_mode))) &&
        escondida_com_historico(l.fd, v.nome))
      lida.escondidas.push_back(base / v.nome);
  // Read in the list's order, once every name has been looked at.
  ordenar_por_nome(vistos, &Visto::nome);
  for (const Visto& v : vistos)
    if (auto p = ler_entrada(l.fd, base, v.nome, &v.estado, v.erro, nomes)) lida.pastas.push_back(std::move(*p));
  ordenar_por_nome(lida.pastas, &PastaLida::nome);
  return lida;
}

Resultado<RetratoDaPasta> retratar_pasta_de_pacientes(const fs::path& base, const ConhecimentoDaPasta& pacientes) {
  Listagem l;
  QL_VERIFICAR(listar(base, l, pacientes));
  RetratoDaPasta retrato;
  (void)olhar(l, retrato);
  return retrato;
}

std::vector<std::string> mudancas_do_retrato(const RetratoDaPasta& antes, const RetratoDaPasta& depois) {
  std::map<std::string, std::pair<const std::pair<dev_t, ino_t>*, const std::pair<dev_t, ino_t>*>> nomes;
  for (const auto& [nome, id] : antes) nomes[nome].first = &id;
  for (const auto& [nome, id] : depois) nomes[nome].second = &id;
  std::vector<std::string> mudancas;
  for (const auto& [nome, ids] : nomes) {
    const std::string texto = substituir_utf8_invalido(nome);
    if (!ids.second) mudancas.push_back("sumiu: " + texto);
    else if (!ids.first) mudancas.push_back("apareceu: " + texto);
    else if (*ids.first != *ids.second) mudancas.push_back("trocada: " + texto);
  }
  return mudancas;
}

Resultado<std::vector<PacienteDaLista>> listar_pacientes_das_pastas(
    const std::optional<std::string>& pasta_de_pacientes, std::optional<std::uint32_t> intervalo_padrao, Dia hoje,
    const ConhecimentoDaPasta& pacientes_do_indice) {
  std::vector<PacienteDaLista> pacientes;
  if (!pasta_de_pacientes || pasta_de_pacientes->find('\0') != std::string::npos) return pacientes;
  const fs::path base(*pasta_de_pacientes);
  if (!base.is_absolute()) return pacientes;
  const std::uint32_t intervalo = intervalo_de_retorno(std::nullopt, intervalo_padrao);
  // One look for the other names of the files serves every patient.
  OutrosNomes nomes;
  PastaDePacientesLida lida;
  QL_TENTAR(lida, ler_pastas_dos_pacientes(base, nomes, pacientes_do_indice));
  for (PastaLida& p : lida.pastas) {
    // Renamed or moved away since the listing: not here now.
    if (p.historico && !*p.historico) continue;
    const History vazia;
    PacienteDaLista linha = montar_paciente_da_lista(std::move(p.nome), substituir_utf8_invalido(p.caminho.native()),
                                                     p.historico ? **p.historico : vazia, intervalo, hoje);
    if (!p.historico) linha.problem = substituir_utf8_invalido(p.historico.error());
    pacientes.push_back(std::move(linha));
  }
  return pacientes;
}

void ordenar_pacientes(std::vector<PacienteDaLista>& pacientes) {
  ordenar_por_nome(pacientes, &PacienteDaLista::name);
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
