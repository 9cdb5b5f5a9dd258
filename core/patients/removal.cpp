#include "core/patients/removal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "core/patients/cloud_files.hpp"
#include "core/patients/folder_entries.hpp"
#include "core/records/history.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

using Identidade = std::pair<dev_t, ino_t>;

// Each folder is entered once, so a link back to a folder above ends the walk
// instead of looping. Sub-folders are opened through the folder's own
// descriptor.
std::uint64_t contar(int pasta, const std::vector<EntradaDaPasta>& entradas, bool topo,
                     std::set<Identidade>& vistas) {
  struct stat st {};
  if (::fstat(pasta, &st) != 0 || !vistas.insert({st.st_dev, st.st_ino}).second) return 0;
  std::uint64_t n = 0;
  for (const EntradaDaPasta& e : entradas) {
    if (e.nome.starts_with('.')) {
      if (e.tipo == TipoDeEntrada::arquivo && alvo_do_marcador(e.nome)) ++n;
      continue;
    }
    if (e.tipo == TipoDeEntrada::pasta) {
      const int sub = ::openat(pasta, e.nome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub < 0) continue;
      n += contar(sub, listar_entradas_da_pasta_aberta(sub), false, vistas);
      ::close(sub);
    } else if ((e.tipo == TipoDeEntrada::arquivo && !(topo && e.nome == kArquivoDoHistorico)) || e.partido) {
      // A link that leads nowhere now (her photo on a drive not plugged
      // in) is kept as the files are.
      ++n;
    }
  }
  return n;
}

}  // namespace

std::uint64_t contar_conteudo_da_pasta(const TravaDePasta& pasta) {
  std::set<Identidade> vistas;
  return contar(pasta.descritor(), listar_entradas_da_pasta(pasta), true, vistas);
}

std::vector<std::string> listar_arquivos_da_pasta(const TravaDePasta& pasta) {
  std::vector<std::string> nomes;
  for (EntradaDaPasta& e : listar_entradas_da_pasta(pasta))
    if (e.tipo == TipoDeEntrada::arquivo || e.partido) nomes.push_back(std::move(e.nome));
  return nomes;
}

Resultado<void> conferir_pasta_do_arquivo(const fs::path& pacientes) {
  return conferir_pasta_real(pacientes, pacientes / kPastaDoArquivo);
}

PlanoDeRemocao planejar_remocao(std::uint64_t arquivos, std::uint64_t registros) {
  const bool arquivar = arquivos > 0 || registros > 0;
  return {arquivar ? AcaoDaRemocao::arquivar : AcaoDaRemocao::apagar, arquivos, registros};
}

Resultado<PlanoDeRemocao> conferir_pasta_do_paciente(const TravaDePasta& pasta) {
  History historico;
  QL_TENTAR(historico, carregar_historico(pasta));
  return planejar_remocao(contar_conteudo_da_pasta(pasta), historico.records.size());
}

Json para_json(const PlanoDeRemocao& p) {
  Json o = Json::objeto();
  o.com("plan", p.plan == AcaoDaRemocao::arquivar ? "archive" : "delete")
      .com("files", p.files)
      .com("records", p.records);
  return o;
}

std::string nome_datado_no_arquivo(std::string_view nome, Dia dia) {
  return std::string(nome) + " " + texto_do_dia(dia);
}

std::string texto_de_arquivado(const fs::path& nova) {
  return "Arquivado em " + nova.string();
}

}  // namespace quorlane
