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
  TravaDePasta trava;
  bool movida = false;
  ~PastaProvisoria() {
    if (!movida && trava.descritor() >= 0) (void)apagar_pasta_travada(trava);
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

// A hidden folder an export ended part-way (the program killed, the power
// cut) left behind: "." + "<name key> YYYY-MM-DD" + "." + 16 hex digits.
bool e_sobra_de_exportacao(std::string_view n) {
  constexpr std::size_t kSufixo = 17;  // "." and 16 hex digits
  if (n.size() < 1 + 12 + kSufixo || n[0] != '.') return false;
  const std::string_view sufixo = n.substr(n.size() - kSufixo);
  if (sufixo[0] != '.' || !std::all_of(sufixo.begin() + 1, sufixo.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      }))
    return false;
  const std::string_view nome = n.substr(1, n.size() - 1 - kSufixo);
  return nome[nome.size() - 11] == ' ' && ler_dia(nome.substr(nome.size() - 10)).has_value();
}

// Removes what earlier exports ended part-way left in the destination: the
// patient's data must not stay there under a hidden name. A folder locked
// by an export under way is left to it.
void apagar_sobras_de_exportacoes(const TravaDePasta& destino) {
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(destino.descritor(), nomes) != 0) return;
  for (const std::string& nome : nomes) {
    if (!e_sobra_de_exportacao(nome)) continue;
    auto sobra = travar_subpasta_existente(destino, nome, std::chrono::milliseconds(0));
    if (sobra && *sobra) (void)apagar_pasta_travada(**sobra);
  }
}

// The names of the regular files directly in the folder, in listing order;
// hidden names, links and everything that is not a regular file left out.
std::vector<std::string> arquivos_a_copiar(const TravaDePasta& pasta) {
  std::vector<std::string> nomes;
  for (const EntradaDaPasta& e : listar_entradas_da_pasta(pasta)) {
    if (e.nome.empty() || e.nome[0] == '.') continue;
    struct stat st {};
    if (::fstatat(pasta.descritor(), e.nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) nomes.push_back(e.nome);
  }
  return nomes;
}

// Copies the entry `nome` as `destino`; a link put there since the listing is
// refused by the open, and anything else that is no longer a regular file is
// skipped.
Resultado<bool> copiar_entrada(const TravaDePasta& trava, const TravaDePasta& pasta, const std::string& nome,
                               const std::string& destino) {
  const std::filesystem::path origem = pasta.pasta() / nome;
  Descritor fonte{::openat(pasta.descritor(), nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (fonte.fd < 0) {
    if (errno == ELOOP || errno == ENOENT) return false;
    return falha(erro("copiar", origem, texto_do_sistema(errno)));
  }
  struct stat st {};
  if (::fstat(fonte.fd, &st) != 0) return falha(erro("copiar", origem, texto_do_sistema(errno)));
  if (!S_ISREG(st.st_mode)) return false;
  const auto copiado =
      copiar_arquivo_atomico(trava, fonte.fd, origem, destino, TextoDoErro::so_o_motivo);
  if (!copiado) return falha(erro("copiar", origem, copiado.error()));
  return true;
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
  const std::filesystem::path destino = exportacao.parent_path();
  const std::string nome = exportacao.filename().string();
  struct stat antes {};
  const bool existia = ::lstat(destino.c_str(), &antes) == 0;
  if (const auto criada = criar_pasta(destino, TextoDoErro::so_o_motivo); !criada)
    return falha(erro("criar", exportacao, criada.error()));
  // The folder the user chose (a link to another disk included); from here
  // on everything in it goes through its descriptor.
  auto trava_do_destino = travar_pasta(destino, kEsperaPelaPasta, LinkSimbolico::seguir);
  if (!trava_do_destino) return falha(erro("criar", exportacao, trava_do_destino.error()));
  // The folder written through is the folder checked, whatever its path
  // names by now.
  if (conferir_destino) {
    if (auto aceito = conferir_destino(*trava_do_destino); !aceito) {
      // The folder made here a moment ago, where it really lies, goes again
      // (only while empty).
      if (!existia) {
        Descritor pai{::openat(trava_do_destino->descritor(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
        if (pai.fd >= 0) ::unlinkat(pai.fd, destino.filename().c_str(), AT_REMOVEDIR);
      }
      return falha(std::move(aceito).error());
    }
  }
  apagar_sobras_de_exportacoes(*trava_do_destino);

  PastaProvisoria provisoria;
  auto criada = criar_pasta_provisoria(*trava_do_destino, nome);
  if (!criada) return falha(erro("criar", exportacao, criada.error()));
  provisoria.trava = std::move(*criada);

  ExportacaoFeita feita{exportacao, 0, 0, std::nullopt, {}};
  std::vector<std::string> nomes;
  for (const ArquivoGerado& a : gerados) {
    const auto gravado = gravar_arquivo_atomico(provisoria.trava, a.nome, a.conteudo, TextoDoErro::so_o_motivo);
    if (!gravado) return falha(erro("gravar", exportacao / a.nome, gravado.error()));
    nomes.push_back(a.nome);
    ++feita.files;
  }

  // A patient without a folder has nothing to copy.
  if (pasta_do_paciente) {
    const std::vector<std::string> da_pasta = arquivos_a_copiar(*pasta_do_paciente);
    for (const std::string& arquivo : da_pasta) {
      // A file of the patient named like a generated one (an earlier export
      // kept in the folder, say) goes beside it under a name of its own;
      // the names of the folder's other files stay taken for themselves.
      std::vector<std::string> ocupados = nomes;
      for (const std::string& outro : da_pasta)
        if (outro != arquivo) ocupados.push_back(outro);
      const std::string copia = nome_da_copia(arquivo, ocupados);
      bool copiado = false;
      QL_TENTAR(copiado, copiar_entrada(provisoria.trava, *pasta_do_paciente, arquivo, copia));
      if (!copiado) continue;
      nomes.push_back(copia);
      feita.copiados.push_back(arquivo);
      ++feita.files;
      ++feita.copied;
    }
  }

  // The export folder is the one made here, moved into place in one step;
  // only an existing plain folder of that name (an earlier export of the
  // day) is used as well, never one that a link stands for.
  const std::string nome_provisorio = provisoria.trava.pasta().filename().string();
  const auto movida = mover_sem_substituir(*trava_do_destino, nome_provisorio, *trava_do_destino, nome);
  if (!movida) return falha(erro("criar", exportacao, movida.error()));
  if (*movida) {
    provisoria.movida = true;
    return feita;
  }
  TravaDePasta existente;
  QL_TENTAR(existente, travar_subpasta(*trava_do_destino, nome));
  // A folder mounted at that name is checked as the destination is.
  if (conferir_destino) QL_VERIFICAR(conferir_destino(existente));
  QL_VERIFICAR(mover_para_pasta_existente(provisoria.trava, existente, nomes));
  return feita;
}

}  // namespace quorlane
