#include "app/patients/removal.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/patients/removal.hpp"
#include "core/records/measures_index.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kApagarPaciente = "DELETE FROM pacientes WHERE nome = ?1";

std::string nao_movi_para(const fs::path& alvo, std::string_view motivo) {
  return "não consegui mover para " + citar_caminho(alvo) + ": " + std::string(motivo);
}

// Moves the locked folder, by its entry in the patients folder, to `nome` in
// the locked archive, never over anything there. The entry is the locked
// folder itself before the move, and what arrived is the locked folder after
// it; anything else put at the entry meanwhile (a link, say) goes back where
// it was and the move is refused. False when the name is taken.
Resultado<bool> mover_para_o_arquivo(const TravaDePasta& pasta, const TravaDePasta& arquivo, const std::string& nome) {
  QL_VERIFICAR(conferir_lugar_da_pasta(pasta));
  bool movida = false;
  QL_TENTAR(movida, renomear_sem_substituir(AT_FDCWD, pasta.pasta().c_str(), arquivo.descritor(), nome.c_str()));
  if (!movida) return false;
  struct stat chegou {};
  struct stat travada {};
  const bool mesma = ::fstatat(arquivo.descritor(), nome.c_str(), &chegou, AT_SYMLINK_NOFOLLOW) == 0 &&
                     ::fstat(pasta.descritor(), &travada) == 0 && chegou.st_dev == travada.st_dev &&
                     chegou.st_ino == travada.st_ino;
  if (!mesma) {
    (void)renomear_sem_substituir(arquivo.descritor(), nome.c_str(), AT_FDCWD, pasta.pasta().c_str());
    return falha(S_ISLNK(chegou.st_mode) ? texto_de_pasta_ligada(pasta.pasta()) : texto_de_pasta_trocada(pasta.pasta()));
  }
  // The move survives a power cut once both folders' entries are on disk.
  ::fsync(arquivo.descritor());
  const fs::path pai = pasta.pasta().parent_path();
  if (const int d = ::open(pai.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

}  // namespace

Resultado<fs::path> arquivar_pasta(const fs::path& pacientes, const TravaDePasta& pasta, Dia dia) {
  const fs::path arquivo = pacientes / kPastaDoArquivo;
  // An archive that leads elsewhere would take the whole folder with it.
  QL_VERIFICAR(conferir_pasta_do_arquivo(pacientes));
  const fs::path nome = pasta.pasta().has_filename() ? pasta.pasta().filename() : pasta.pasta().parent_path().filename();
  if (nome.empty() || nome == "." || nome == "..") return falha("pasta sem nome");
  std::error_code ec;
  const bool havia = fs::exists(fs::symlink_status(arquivo, ec));
  QL_VERIFICAR(criar_pasta(arquivo));
  auto arquivada = [&]() -> Resultado<fs::path> {
    // Opened without following a link: a link put there since the check is refused.
    TravaDePasta destino;
    QL_TENTAR(destino, travar_pasta(arquivo));
    // The rename itself tells whether a name is taken, so nothing that
    // arrives in the archive meanwhile is ever replaced. The dated name is
    // the last try.
    const std::string nomes[] = {nome.string(), nome_datado_no_arquivo(nome.string(), dia)};
    for (const std::string& n : nomes) {
      const fs::path alvo = arquivo / n;
      auto movida = mover_para_o_arquivo(pasta, destino, n);
      if (!movida) return falha(nao_movi_para(alvo, movida.error()));
      if (*movida) return alvo;
    }
    return falha(nao_movi_para(arquivo / nomes[1], texto_do_sistema(EEXIST)));
  }();
  // An archive made for a move that did not happen goes again (rmdir takes
  // only an empty folder, and never follows a link).
  if (!arquivada && !havia) ::rmdir(arquivo.c_str());
  return arquivada;
}

Resultado<void> apagar_pasta(const TravaDePasta& pasta) {
  if (auto apagada = apagar_pasta_travada(pasta); !apagada)
    return falha("não consegui apagar " + citar_caminho(pasta.pasta()) + ": " + apagada.error());
  return {};
}

Resultado<void> apagar_paciente_do_banco(const fs::path& caminho, std::string_view nome) {
  auto banco = abrir_banco(caminho);
  if (!banco) return falha(std::move(banco).error());
  auto apagar = [&]() -> Resultado<void> {
    Instrucao* i = nullptr;
    QL_TENTAR(i, banco->preparar(kApagarPaciente));
    const std::string aparado = aparar(nome);
    return i->ligar(1, std::string_view(aparado)).executar();
  };
  auto r = apagar();
  fechar_banco(std::move(*banco));
  return r;
}

void esquecer_paciente_no_banco(Aplicativo& app, std::string_view nome_da_pasta) {
  auto caminho = caminho_do_banco(app);
  if (caminho) (void)apagar_paciente_do_banco(*caminho, nome_da_pasta);
}

Resultado<std::string> remover_pasta_do_paciente(Aplicativo& app, const fs::path& pacientes,
                                                 const PastaDoPaciente& pasta, Dia hoje) {
  // No store into the folder comes in between the plan and the folder step,
  // and the plan, the deletion and the move all reach the folder through the
  // lock's descriptor.
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta.path));
  PlanoDeRemocao plano;
  QL_TENTAR(plano, conferir_pasta_do_paciente(trava));
  // An archive that leads elsewhere is refused before anything changes.
  if (plano.plan == AcaoDaRemocao::arquivar) QL_VERIFICAR(conferir_pasta_do_arquivo(pacientes));
  // The index row is keyed by the folder's name, whatever spelling was typed.
  esquecer_paciente_no_banco(app, pasta.folderName);
  if (plano.plan == AcaoDaRemocao::arquivar) {
    fs::path nova;
    QL_TENTAR(nova, arquivar_pasta(pacientes, trava, hoje));
    return texto_de_arquivado(nova);
  }
  QL_VERIFICAR(apagar_pasta(trava));
  return std::string(kPastaVaziaApagada);
}

}  // namespace quorlane
