#include "core/reports/patient_export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_records.hpp"
#include "core/patients/folder_entries.hpp"
#include "core/records/patient_name.hpp"
#include "core/reports/csv.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kSeparadorDosResumos = "\n\n----------\n\n";

struct Descritor {
  int fd = -1;
  explicit Descritor(int f) : fd(f) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

// The hidden folder the export is built in, beside the export folder (one
// file system, so the final move is one rename) and unique to this call;
// removed with what it holds on every way out unless it was moved into place.
struct PastaProvisoria {
  const TravaDePasta* destino = nullptr;
  TravaDePasta trava;
  bool movida = false;
  ~PastaProvisoria() {
    if (!movida && destino && trava.descritor() >= 0)
      (void)apagar_pasta_de_arquivos(*destino, trava.pasta().filename().string(), trava);
  }
};

std::string erro(std::string_view verbo, const std::filesystem::path& caminho, std::string_view motivo) {
  return "não consegui " + std::string(verbo) + " " + citar_caminho(caminho) + ": " + std::string(motivo);
}

// Makes a new hidden folder "."+`nome`+".{random}" in the locked folder and locks it.
Resultado<TravaDePasta> criar_pasta_provisoria(const TravaDePasta& destino, const std::string& nome) {
  std::random_device aleatorio;
  for (int tentativa = 0;; ++tentativa) {
    char sufixo[17];
    std::snprintf(sufixo, sizeof sufixo, "%08x%08x", aleatorio(), aleatorio());
    const std::string provisoria = "." + nome + "." + sufixo;
    if (::mkdirat(destino.descritor(), provisoria.c_str(), 0700) == 0)
      return travar_subpasta(destino, provisoria);
    if (errno != EEXIST || tentativa >= 100) return falha(texto_do_sistema(errno));
  }
}

constexpr std::size_t kDiaNoNome = 11;  // " YYYY-MM-DD"

// The name key of an export folder's name "<name key> YYYY-MM-DD"; none for
// another name.
std::optional<std::string_view> chave_da_exportacao(std::string_view nome) {
  if (nome.size() <= kDiaNoNome || nome[nome.size() - kDiaNoNome] != ' ' ||
      !ler_dia(nome.substr(nome.size() - kDiaNoNome + 1)).has_value())
    return std::nullopt;
  return nome.substr(0, nome.size() - kDiaNoNome);
}

// Whether `n` is a hidden folder that an export of the patient `chave` ended
// part-way (the program killed, the power cut) left behind: "." + "<name
// key> YYYY-MM-DD" + "." + 16 hex digits, the key the same patient's (letter
// case aside, as for the patient folders), any day.
bool e_sobra_da_exportacao_de(std::string_view n, std::string_view chave) {
  constexpr std::size_t kSufixo = 17;  // "." and 16 hex digits
  if (n.size() < 1 + kDiaNoNome + 1 + kSufixo || n[0] != '.') return false;
  const std::string_view sufixo = n.substr(n.size() - kSufixo);
  if (sufixo[0] != '.' || !std::all_of(sufixo.begin() + 1, sufixo.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      }))
    return false;
  const auto dela = chave_da_exportacao(n.substr(1, n.size() - 1 - kSufixo));
  return dela && minusculas(*dela) == minusculas(chave);
}

// Removes what earlier exports of this patient ended part-way left in the
// destination: the patient's data must not stay there under a hidden name.
// Only this patient's leftovers, each only as an export leaves it (regular
// files in a plain folder of the destination's own mount: never a mount
// point, never a folder inside it) and only once `conferir_destino` accepts
// it as it accepted the destination. A folder locked by an export under way
// is left to it.
void apagar_sobras_de_exportacoes(const TravaDePasta& destino, std::string_view chave,
                                  const ConferirDestino& conferir_destino) {
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(destino.descritor(), nomes) != 0) return;
  for (const std::string& nome : nomes) {
    if (!e_sobra_da_exportacao_de(nome, chave)) continue;
    auto sobra = travar_subpasta_existente(destino, nome, std::chrono::milliseconds(0));
    if (!sobra || !*sobra) continue;
    if (conferir_destino && !conferir_destino(**sobra)) continue;
    (void)apagar_pasta_de_arquivos(destino, nome, **sobra);
  }
}

struct ArquivosDaPasta {
  std::vector<std::string> copiar;         // regular files with one name, in listing order
  std::vector<ArquivoRecusado> recusados;  // links and files with another name: passed over
};

// The regular files directly in the folder, in listing order; hidden names
// and everything else that is not a regular file left out. A file that may
// be another patient's (conferir_arquivo_proprio) is passed over, and named
// in the answer with its reason.
ArquivosDaPasta arquivos_a_copiar(const TravaDePasta& pasta, OutrosNomes& nomes) {
  ArquivosDaPasta a;
  for (const EntradaDaPasta& e : listar_entradas_da_pasta(pasta)) {
    if (e.nome.empty() || e.nome[0] == '.' || (e.tipo != TipoDeEntrada::arquivo && !e.link)) continue;
    if (auto recusado = recusar_arquivo(pasta, e.nome, nomes)) {
      a.recusados.push_back(std::move(*recusado));
      continue;
    }
    a.copiar.push_back(e.nome);
  }
  return a;
}

// Writes a new file `nome` into the export's own hidden folder, made for
// this call alone: nothing else is ever there under that name, so the file
// is written in place (a name taken is refused, never replaced) and it is
// the very file counted; the folder's move makes the whole export durable
// at once. `escrever` fills the open file; false when it failed with errno set.
template <class Escrever>
int gravar_novo(const TravaDePasta& provisoria, const std::string& nome, Escrever&& escrever) {
  Descritor d{::openat(provisoria.descritor(), nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666)};
  if (d.fd < 0) return errno;
  if (!escrever(d.fd) || ::fsync(d.fd) != 0) {
    const int e = errno;
    ::unlinkat(provisoria.descritor(), nome.c_str(), 0);
    return e;
  }
  return 0;
}

bool escrever_tudo(int fd, const char* dados, std::size_t n) {
  for (std::size_t feito = 0; feito < n;) {
    const ssize_t k = ::write(fd, dados + feito, n - feito);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return false;
    feito += static_cast<std::size_t>(k);
  }
  return true;
}

// What the copy of one entry came to: done, gone (or no longer a regular
// file), or passed over for the reason given.
struct Copia {
  bool feita = false;
  std::optional<std::string> recusa;
};

// Copies the entry `nome` as `destino`; a link put there since the listing is
// refused by the open, and a mount or a second name given to it since is
// seen on the file opened: all are passed over. Anything else that is no
// longer a regular file is skipped.
Resultado<Copia> copiar_entrada(const TravaDePasta& provisoria, const TravaDePasta& pasta, const std::string& nome,
                                const std::string& destino, OutrosNomes& nomes) {
  const std::filesystem::path origem = pasta.pasta() / nome;
  Descritor fonte{::openat(pasta.descritor(), nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (fonte.fd < 0) {
    if (errno == ELOOP) return Copia{false, texto_de_arquivo_ligado(origem)};
    if (errno == ENOENT) return Copia{};
    return falha(erro("copiar", origem, texto_do_sistema(errno)));
  }
  struct stat st {};
  if (::fstat(fonte.fd, &st) != 0) return falha(erro("copiar", origem, texto_do_sistema(errno)));
  if (!S_ISREG(st.st_mode)) return Copia{};
  if (auto conferido = conferir_arquivo_aberto(pasta, nome, fonte.fd, {nullptr, &nomes}); !conferido)
    return Copia{false, std::move(conferido).error()};
  const int falhou = gravar_novo(provisoria, destino, [&](int fd) {
    char bloco[65536];
    while (true) {
      const ssize_t n = ::read(fonte.fd, bloco, sizeof bloco);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!escrever_tudo(fd, bloco, static_cast<std::size_t>(n))) return false;
    }
  });
  if (falhou) return falha(erro("copiar", origem, texto_do_sistema(falhou)));
  return Copia{true, std::nullopt};
}

// Moves the finished files into an export folder that already exists, each
// one replacing the file of its name.
Resultado<void> mover_para_pasta_existente(const TravaDePasta& provisoria, const TravaDePasta& exportacao,
                                           const std::vector<std::string>& nomes) {
  for (const std::string& nome : nomes) {
    if (::renameat(provisoria.descritor(), nome.c_str(), exportacao.descritor(), nome.c_str()) != 0)
      return falha(erro("gravar", exportacao.pasta() / nome, texto_do_sistema(errno)));
  }
  if (::fsync(exportacao.descritor()) != 0) return falha(erro("gravar", exportacao.pasta(), texto_do_sistema(errno)));
  return {};
}

// Removes the level `nivel`, made by this call as `nome` in `pai`, while it
// is empty, wherever it lies now: one moved away since it was opened (into
// the patients folder, say) is found again through its own ".." and goes
// from there, only while that entry is still this very folder. One never
// opened goes from its name, which rmdir never follows.
void remover_nivel_feito(const TravaDePasta& pai, const std::string& nome, const TravaDePasta& nivel) {
  if (nivel.descritor() < 0) {
    ::unlinkat(pai.descritor(), nome.c_str(), AT_REMOVEDIR);
    return;
  }
  struct stat proprio {};
  if (::fstat(nivel.descritor(), &proprio) != 0) return;
  const auto e_ele = [&](int pasta, const char* n) {
    struct stat st {};
    return ::fstatat(pasta, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           st.st_dev == proprio.st_dev && st.st_ino == proprio.st_ino;
  };
  if (e_ele(pai.descritor(), nome.c_str())) {
    ::unlinkat(pai.descritor(), nome.c_str(), AT_REMOVEDIR);
    return;
  }
  Descritor onde{::openat(nivel.descritor(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  std::vector<std::string> nomes;
  if (onde.fd < 0 || ler_nomes_da_pasta_aberta(onde.fd, nomes, QuaisNomes::pastas) != 0) return;
  for (const std::string& n : nomes)
    if (e_ele(onde.fd, n.c_str())) {
      ::unlinkat(onde.fd, n.c_str(), AT_REMOVEDIR);
      return;
    }
}

// The folder an export is written into, opened through the nearest folder
// of its path that exists (the user's choice, a link to another disk
// included), each missing level made by this call through the descriptor of
// the level above it, never through a link: what is made lies below the
// folder opened, whatever the path names meanwhile. Unless the export is
// done (`feito`), the levels made go again when it ends.
struct DestinoAberto {
  std::vector<TravaDePasta> niveis;  // the existing folder, then each level below it
  std::vector<std::string> nomes;    // niveis[k]'s name in niveis[k - 1] (k >= 1)
  std::vector<bool> feitos;          // niveis[k] made by this call
  bool feito = false;

  DestinoAberto() = default;
  DestinoAberto(DestinoAberto&& o) noexcept
      : niveis(std::move(o.niveis)), nomes(std::move(o.nomes)), feitos(std::move(o.feitos)), feito(o.feito) {
    o.niveis.clear();
  }
  DestinoAberto& operator=(DestinoAberto&& o) noexcept {
    if (this != &o) {
      desfazer();
      niveis = std::move(o.niveis);
      nomes = std::move(o.nomes);
      feitos = std::move(o.feitos);
      feito = o.feito;
      o.niveis.clear();
    }
    return *this;
  }
  ~DestinoAberto() {
    if (!feito) desfazer();
  }

  const TravaDePasta& pasta() const { return niveis.back(); }

  // The levels made here go again, deepest first, each only while empty,
  // wherever it lies now (remover_nivel_feito).
  void desfazer() {
    if (niveis.empty()) return;
    for (std::size_t k = niveis.size(); k-- > 1;) {
      if (feitos[k]) remover_nivel_feito(niveis[k - 1], nomes[k], niveis[k]);
      niveis[k] = TravaDePasta{};  // closes it, releasing its lock
    }
    niveis.resize(1);
    nomes.resize(1);
    feitos.resize(1);
  }
};

// Opens `destino`, making what is missing of it, and asks `conferir_destino`
// about the existing folder before anything is made under it and about the
// destination itself; a refusal (or a failure while making) takes away what
// was made. Errors: "não consegui criar {exportacao}: {reason}", or the
// refusal itself.
Resultado<DestinoAberto> abrir_destino(const std::filesystem::path& destino, const std::filesystem::path& exportacao,
                                       const ConferirDestino& conferir_destino) {
  // The nearest folder of the path that exists, and the names below it.
  std::vector<std::string> faltam;
  std::filesystem::path existente = destino;
  for (struct stat st {}; ::lstat(existente.c_str(), &st) != 0;) {
    if (errno != ENOENT) return falha(erro("criar", exportacao, texto_do_sistema(errno)));
    const std::string nome = existente.filename().string();
    if (nome.empty() || nome == "." || nome == ".." || !existente.has_relative_path())
      return falha(erro("criar", exportacao, texto_do_sistema(ENOENT)));
    faltam.push_back(nome);
    existente = existente.parent_path();
  }
  DestinoAberto d;
  auto trava = travar_pasta(existente, kEsperaPelaPasta, LinkSimbolico::seguir);
  if (!trava) return falha(erro("criar", exportacao, trava.error()));
  d.niveis.push_back(std::move(*trava));
  d.nomes.emplace_back();
  d.feitos.push_back(false);
  // Nothing is made below a folder that is refused.
  if (conferir_destino) QL_VERIFICAR(conferir_destino(d.pasta()));
  for (auto nome = faltam.rbegin(); nome != faltam.rend(); ++nome) {
    const bool feita = ::mkdirat(d.pasta().descritor(), nome->c_str(), 0777) == 0;
    if (!feita && errno != EEXIST) {
      const int e = errno;
      d.desfazer();
      return falha(erro("criar", exportacao, texto_do_sistema(e)));
    }
    // The new folder survives a power cut only once its parent's entry is on disk.
    if (feita) ::fsync(d.pasta().descritor());
    auto nivel = travar_subpasta(d.pasta(), *nome, erro("criar", exportacao, ""));
    d.nomes.push_back(*nome);
    d.feitos.push_back(feita);
    if (!nivel) {
      d.niveis.emplace_back();
      d.desfazer();
      return falha(std::move(nivel).error());
    }
    d.niveis.push_back(std::move(*nivel));
  }
  // The folder written through is the folder checked, whatever its path
  // names by now (when nothing was made, it was checked above).
  if (conferir_destino && !faltam.empty()) {
    if (auto aceito = conferir_destino(d.pasta()); !aceito) {
      d.desfazer();
      return falha(std::move(aceito).error());
    }
  }
  return d;
}

}  // namespace

std::vector<ArquivoGerado> arquivos_da_exportacao(const History& historico, const ResumirConsulta& resumir) {
  std::vector<ArquivoGerado> arquivos;
  arquivos.push_back({"historico.csv", arquivo_de_planilha(build_export_table(historico))});
  if (const std::string sangue = blood_results_csv(historico.records); !sangue.empty())
    arquivos.push_back({"exames-de-sangue.csv", arquivo_de_planilha(sangue)});
  if (resumir) {
    std::string resumos;
    bool primeiro = true;
    for (const Consultation& c : list_consultations(historico)) {
      if (!primeiro) resumos += kSeparadorDosResumos;
      primeiro = false;
      const auto sangue = juntar_coletas_do_dia(historico.records, c.date);
      resumos += resumir(c, sangue ? &*sangue : nullptr);
    }
    if (!resumos.empty()) arquivos.push_back({"resumos.txt", std::move(resumos)});
  }
  return arquivos;
}

std::string nome_da_exportacao(std::string_view chave, Dia hoje) {
  return std::string(chave) + " " + texto_do_dia(hoje);
}

Json para_json(const ExportacaoFeita& e) {
  Json o = Json::objeto();
  o.com("path", e.path.string())
      .com("files", e.files)
      .com("copied", e.copied)
      .com("warning", valor_ou_nulo(e.warning));
  return o;
}

std::string aviso_de_historico_ilegivel(std::string_view erro, bool copiado) {
  return "não consegui ler o histórico (" + std::string(erro) +
         "): as planilhas e os resumos saíram sem os registros, e o arquivo do histórico " +
         (copiado ? "foi copiado como está" : "não foi copiado");
}

std::string nome_da_copia(const std::string& nome, const std::vector<std::string>& ocupados) {
  const auto livre = [&](const std::string& n) {
    return std::find(ocupados.begin(), ocupados.end(), n) == ocupados.end();
  };
  if (livre(nome)) return nome;
  const std::filesystem::path p(nome);
  const std::string base = p.stem().string() + " (da pasta do paciente)";
  const std::string extensao = p.extension().string();
  std::string candidato = base + extensao;
  for (int n = 2; !livre(candidato); ++n) candidato = base + " " + std::to_string(n) + extensao;
  return candidato;
}

Resultado<ExportacaoFeita> exportar_para_pasta(const TravaDePasta* pasta_do_paciente,
                                               const std::filesystem::path& exportacao,
                                               const std::vector<ArquivoGerado>& gerados,
                                               const ConferirDestino& conferir_destino) {
  QL_VERIFICAR(conferir_caminho(exportacao));
  const std::string nome = exportacao.filename().string();
  DestinoAberto destino;
  QL_TENTAR(destino, abrir_destino(exportacao.parent_path(), exportacao, conferir_destino));
  const TravaDePasta& trava_do_destino = destino.pasta();
  if (const auto chave = chave_da_exportacao(nome))
    apagar_sobras_de_exportacoes(trava_do_destino, *chave, conferir_destino);

  PastaProvisoria provisoria;
  provisoria.destino = &trava_do_destino;
  auto criada = criar_pasta_provisoria(trava_do_destino, nome);
  if (!criada) return falha(erro("criar", exportacao, criada.error()));
  provisoria.trava = std::move(*criada);

  ExportacaoFeita feita{exportacao, 0, 0, std::nullopt, {}};
  std::vector<std::string> nomes;
  for (const ArquivoGerado& a : gerados) {
    const int falhou = gravar_novo(provisoria.trava, a.nome, [&](int fd) {
      return escrever_tudo(fd, a.conteudo.data(), a.conteudo.size());
    });
    if (falhou) return falha(erro("gravar", exportacao / a.nome, texto_do_sistema(falhou)));
    nomes.push_back(a.nome);
    ++feita.files;
  }

  // A patient without a folder has nothing to copy.
  std::vector<ArquivoRecusado> recusados;
  if (pasta_do_paciente) {
    OutrosNomes nomes_dos_arquivos;
    ArquivosDaPasta da_pasta = arquivos_a_copiar(*pasta_do_paciente, nomes_dos_arquivos);
    recusados = std::move(da_pasta.recusados);
    for (const std::string& arquivo : da_pasta.copiar) {
      // A file of the patient named like a generated one (an earlier export
      // kept in the folder, say) goes beside it under a name of its own;
      // the names of the folder's other files stay taken for themselves.
      std::vector<std::string> ocupados = nomes;
      for (const std::string& outro : da_pasta.copiar)
        if (outro != arquivo) ocupados.push_back(outro);
      const std::string copia = nome_da_copia(arquivo, ocupados);
      Copia copiado;
      QL_TENTAR(copiado, copiar_entrada(provisoria.trava, *pasta_do_paciente, arquivo, copia, nomes_dos_arquivos));
      if (copiado.recusa) recusados.push_back({arquivo, std::move(*copiado.recusa)});
      if (!copiado.feita) continue;
      nomes.push_back(copia);
      feita.copiados.push_back(arquivo);
      ++feita.files;
      ++feita.copied;
    }
  }
  if (!recusados.empty()) feita.warning = aviso_de_arquivos_recusados(std::move(recusados), "copiado");
  // Every file counted is in the folder, under its name, before it moves.
  if (::fsync(provisoria.trava.descritor()) != 0)
    return falha(erro("gravar", exportacao, texto_do_sistema(errno)));

  // The export folder is the one made here, moved into place in one step;
  // only an existing plain folder of that name (an earlier export of the
  // day) is used as well, never one that a link stands for.
  const std::string nome_provisorio = provisoria.trava.pasta().filename().string();
  const auto movida = mover_sem_substituir(trava_do_destino, nome_provisorio, trava_do_destino, nome);
  if (!movida) return falha(erro("criar", exportacao, movida.error()));
  if (*movida) {
    provisoria.movida = true;
    destino.feito = true;
    return feita;
  }
  TravaDePasta existente;
  QL_TENTAR(existente, travar_subpasta(trava_do_destino, nome));
  // A folder mounted at that name is checked as the destination is.
  if (conferir_destino) QL_VERIFICAR(conferir_destino(existente));
  QL_VERIFICAR(mover_para_pasta_existente(provisoria.trava, existente, nomes));
  destino.feito = true;
  return feita;
}

}  // namespace quorlane
