#include "core/reports/patient_export.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/text.hpp"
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

// Removes the temporary export folder on every way out unless it was moved
// into place.
struct PastaProvisoria {
  std::filesystem::path caminho;
  ~PastaProvisoria() {
    if (caminho.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(caminho, ec);  // removes links, never follows them
  }
};

std::string erro(std::string_view verbo, const std::filesystem::path& caminho, std::string_view motivo) {
  return "não consegui " + std::string(verbo) + " " + citar_valor(caminho.string()) + ": " + std::string(motivo);
}

// The names of the regular files directly in the folder, in listing order;
// hidden names, links and everything that is not a regular file left out.
std::vector<std::string> arquivos_a_copiar(int pasta) {
  std::vector<std::string> nomes;
  const int copia = ::dup(pasta);
  if (copia < 0) return nomes;
  DIR* d = ::fdopendir(copia);
  if (!d) {
    ::close(copia);
    return nomes;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string nome = e->d_name;
    if (nome.empty() || nome[0] == '.') continue;
    struct stat st {};
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) nomes.push_back(nome);
  }
  ::closedir(d);
  return nomes;
}

// Copies the entry `nome` as `destino`; a link put there since the listing is
// refused by the open, and anything else that is no longer a regular file is
// skipped.
Resultado<bool> copiar_entrada(const TravaDePasta& trava, int pasta,
                               const std::filesystem::path& origem, const std::string& nome,
                               const std::string& destino) {
  Descritor fonte{::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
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
Resultado<void> mover_para_pasta_existente(const std::filesystem::path& provisoria,
                                           const std::filesystem::path& exportacao,
                                           const std::vector<std::string>& nomes) {
  Descritor de{::open(provisoria.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (de.fd < 0) return falha(erro("criar", exportacao, texto_do_sistema(errno)));
  Descritor para{::open(exportacao.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (para.fd < 0) return falha(erro("criar", exportacao, texto_do_sistema(errno)));
  for (const std::string& nome : nomes) {
    if (::renameat(de.fd, nome.c_str(), para.fd, nome.c_str()) != 0)
      return falha(erro("gravar", exportacao / nome, texto_do_sistema(errno)));
  }
  if (::fsync(para.fd) != 0) return falha(erro("gravar", exportacao, texto_do_sistema(errno)));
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
      resumos += resumir(c, last_blood_record(historico.records, c.date));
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

std::string aviso_de_historico_ilegivel(std::string_view erro) {
  return "não consegui ler o histórico (" + std::string(erro) +
         "): as planilhas e os resumos saíram sem os registros, e o arquivo do histórico foi "
         "copiado como está";
}

bool dentro_da_pasta(const std::filesystem::path& caminho, const std::filesystem::path& pasta) {
  std::error_code erro;
  const auto c = std::filesystem::weakly_canonical(caminho, erro);
  if (erro) return false;
  const auto p = std::filesystem::weakly_canonical(pasta, erro);
  if (erro) return false;
  auto i = c.begin();
  for (auto j = p.begin(); j != p.end(); ++j, ++i) {
    if (j->empty() && std::next(j) == p.end()) break;  // a trailing separator
    if (i == c.end() || *i != *j) return false;
  }
  return true;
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

Resultado<ExportacaoFeita> exportar_para_pasta(const std::filesystem::path& pasta_do_paciente,
                                               const std::filesystem::path& exportacao,
                                               const std::vector<ArquivoGerado>& gerados) {
  QL_VERIFICAR(conferir_caminho(exportacao));
  const std::filesystem::path destino = exportacao.parent_path();
  if (const auto criada = criar_pasta(destino, TextoDoErro::so_o_motivo); !criada)
    return falha(erro("criar", exportacao, criada.error()));

  // Hidden, beside the export folder (one file system, so the final move is
  // one rename), and unique to this call.
  std::string modelo = (destino / ("." + exportacao.filename().string() + ".XXXXXX")).string();
  if (!::mkdtemp(modelo.data())) return falha(erro("criar", exportacao, texto_do_sistema(errno)));
  PastaProvisoria provisoria{modelo};
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(provisoria.caminho));

  ExportacaoFeita feita{exportacao, 0, 0, std::nullopt};
  std::vector<std::string> nomes;
  for (const ArquivoGerado& a : gerados) {
    const auto gravado = gravar_arquivo_atomico(trava, a.nome, a.conteudo, TextoDoErro::so_o_motivo);
    if (!gravado) return falha(erro("gravar", exportacao / a.nome, gravado.error()));
    nomes.push_back(a.nome);
    ++feita.files;
  }

  // A patient folder that is missing or cannot be opened has nothing to copy.
  if (Descritor pasta{::open(pasta_do_paciente.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; pasta.fd >= 0) {
    const std::vector<std::string> da_pasta = arquivos_a_copiar(pasta.fd);
    for (const std::string& nome : da_pasta) {
      // A file of the patient named like a generated one (an earlier export
      // kept in the folder, say) goes beside it under a name of its own;
      // the names of the folder's other files stay taken for themselves.
      std::vector<std::string> ocupados = nomes;
      for (const std::string& outro : da_pasta)
        if (outro != nome) ocupados.push_back(outro);
      const std::string destino = nome_da_copia(nome, ocupados);
      bool copiado = false;
      QL_TENTAR(copiado, copiar_entrada(trava, pasta.fd, pasta_do_paciente / nome, nome, destino));
      if (!copiado) continue;
      nomes.push_back(destino);
      ++feita.files;
      ++feita.copied;
    }
  }

  const auto movida = mover_sem_substituir(provisoria.caminho, exportacao);
  if (!movida) return falha(erro("criar", exportacao, movida.error()));
  if (*movida) {
    provisoria.caminho.clear();
    return feita;
  }
  QL_VERIFICAR(mover_para_pasta_existente(provisoria.caminho, exportacao, nomes));
  return feita;
}

}  // namespace quorlane
