#include "app/patients/removal.hpp"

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
  return "não consegui mover para " + citar_valor(alvo.string()) + ": " + std::string(motivo);
}

}  // namespace

Resultado<fs::path> arquivar_pasta(const fs::path& pacientes, const fs::path& pasta, Dia dia) {
  const fs::path arquivo = pacientes / kPastaDoArquivo;
  QL_VERIFICAR(criar_pasta(arquivo));
  const fs::path nome = pasta.has_filename() ? pasta.filename() : pasta.parent_path().filename();
  if (nome.empty() || nome == "." || nome == "..") return falha("pasta sem nome");

  // The rename itself tells whether a name is taken, so nothing that arrives
  // in the archive meanwhile is ever replaced. The dated name is the last try.
  const fs::path alvos[] = {arquivo / nome, arquivo / nome_datado_no_arquivo(nome.string(), dia)};
  for (const fs::path& alvo : alvos) {
    auto movida = mover_sem_substituir(pasta, alvo);
    if (!movida) return falha(nao_movi_para(alvo, movida.error()));
    if (*movida) return alvo;
  }
  return falha(nao_movi_para(alvos[1], texto_do_sistema(EEXIST)));
}

Resultado<void> apagar_pasta(const fs::path& pasta) {
  std::error_code ec;
  fs::remove_all(pasta, ec);
  if (ec) return falha("não consegui apagar " + citar_valor(pasta.string()) + ": " + ec.message());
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
  // No store into the folder comes in between the plan and the folder step.
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta.path));
  PlanoDeRemocao plano;
  QL_TENTAR(plano, conferir_pasta_do_paciente(pasta.path));
  // The index row is keyed by the folder's name, whatever spelling was typed.
  esquecer_paciente_no_banco(app, pasta.folderName);
  if (plano.plan == AcaoDaRemocao::arquivar) {
    fs::path nova;
    QL_TENTAR(nova, arquivar_pasta(pacientes, pasta.path, hoje));
    return texto_de_arquivado(nova);
  }
  QL_VERIFICAR(apagar_pasta(pasta.path));
  return std::string(kPastaVaziaApagada);
}

}  // namespace quorlane
