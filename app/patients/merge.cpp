#include "app/patients/merge.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "app/patients/removal.hpp"
#include "app/records/preferences.hpp"
#include "app/records/record_store.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/patients/merge.hpp"
#include "core/patients/removal.hpp"
#include "core/records/history_merge.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

bool mesma_pasta(const fs::path& a, const fs::path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool mesma_pasta(const TravaDePasta& a, const TravaDePasta& b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a.descritor(), &sa) == 0 && ::fstat(b.descritor(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Moves one file under its own name or the first free clash name (n = 1 is
// the name itself); false when every name is taken.
[[nodiscard]] Resultado<bool> mover_arquivo(const TravaDePasta& fonte, const TravaDePasta& alvo,
                                            const std::string& nome, const AntesDeMover& antes_de_mover) {
  for (unsigned n = 1; n <= kUltimoNumeroDeConflito + 1; ++n) {
    const std::string destino = n == 1 ? nome : nome_de_conflito(nome, n);
    if (antes_de_mover) antes_de_mover(alvo.pasta() / destino);
    bool movido = false;
    QL_TENTAR(movido, mover_sem_substituir(fonte, nome, alvo, destino));
    if (movido) return true;
  }
  return false;
}

}  // namespace

Resultado<std::uint64_t> juntar_pastas(const TravaDePasta& fonte, const TravaDePasta& alvo,
                                       const AntesDeMover& antes_de_mover, std::vector<ArquivoRecusado>* recusados) {
  std::uint64_t movidos = 0;
  OutrosNomes nomes;
  for (const std::string& nome : listar_arquivos_da_pasta(fonte)) {
    if (nome.starts_with('.') || nome == kArquivoDoHistorico) continue;
    // Another patient's file, maybe: it does not join the target's.
    if (auto recusado = recusar_arquivo(fonte, nome, nomes)) {
      if (recusados) recusados->push_back(std::move(*recusado));
      continue;
    }
    const fs::path origem = fonte.pasta() / nome;
    auto movido = mover_arquivo(fonte, alvo, nome, antes_de_mover);
    if (!movido) return falha("não consegui mover " + citar_caminho(origem) + ": " + movido.error());
    // Every name taken: the file stays where it is rather than replace one.
    if (!*movido)
      return falha("não consegui mover " + citar_caminho(origem) + ": " + texto_do_sistema(EEXIST));
    ++movidos;
  }
  return movidos;
}

Resultado<std::string> juntar_pastas_dos_pacientes(Aplicativo& app, const PastaDoPaciente& fonte,
                                                   const fs::path& alvo, std::string_view para,
                                                   Dia hoje, const AntesDeMover& antes_de_mover) {
  // Two names can still reach one folder (a link in the patients folder);
  // merging a folder into itself would rename its files and archive it.
  if (mesma_pasta(fonte.path, alvo)) return falha("os dois nomes apontam para a mesma pasta");
  const auto pacientes = ler_pasta_de_pacientes(carregar_preferencias_sem_chave(app).patientsFolder);
  if (!pacientes) return falha("informe a pasta de pacientes em Configurações");

  // Both folders stay locked to the end, taken in one fixed order so that two
  // merges of the same pair in opposite directions cannot wait on each other.
  // From here on both are reached only through the locks' descriptors.
  const bool fonte_antes = fonte.path.native() < alvo.native();
  TravaDePasta primeira, segunda;
  QL_TENTAR(primeira, travar_pasta(fonte_antes ? fonte.path : alvo));
  QL_TENTAR(segunda, travar_pasta(fonte_antes ? alvo : fonte.path));
  const TravaDePasta& trava_da_fonte = fonte_antes ? primeira : segunda;
  const TravaDePasta& trava_do_alvo = fonte_antes ? segunda : primeira;
  if (mesma_pasta(trava_da_fonte, trava_do_alvo)) return falha("os dois nomes apontam para a mesma pasta");
  // A history or chart note that is a link, or has another name on the
  // disk, may be a third patient's: its records would become the target's,
  // and the chart note would take the target's name. Nothing is merged.
  QL_VERIFICAR(conferir_documentos_da_pasta(trava_da_fonte));
  QL_VERIFICAR(conferir_documentos_da_pasta(trava_do_alvo));

  // The target's history first, then the source's: either failure writes nothing.
  History juntado;
  QL_TENTAR(juntado,
            alterar_historico(app, para, trava_do_alvo, [&](History& h) -> Resultado<bool> {
              History da_fonte;
              QL_TENTAR(da_fonte, carregar_historico(trava_da_fonte));
              merge_histories(h, std::move(da_fonte));
              return true;
            }));

  std::uint64_t movidos = 0;
  std::vector<ArquivoRecusado> recusados;
  QL_TENTAR(movidos, juntar_pastas(trava_da_fonte, trava_do_alvo, antes_de_mover, &recusados));
  esquecer_paciente_no_banco(app, fonte.folderName);

  // The source's records live in the target now: only its files count.
  std::optional<std::string> arquivada;
  if (contar_conteudo_da_pasta(trava_da_fonte) == 0) {
    QL_VERIFICAR(apagar_pasta(trava_da_fonte));
  } else {
    fs::path nova;
    QL_TENTAR(nova, arquivar_pasta(*pacientes, trava_da_fonte, hoje));
    arquivada = nova.string();
  }
  std::string texto = texto_da_juncao(juntado.records.size(), movidos, para, arquivada);
  if (!recusados.empty()) texto += " " + aviso_de_arquivos_nao_movidos(recusados);
  return texto;
}

}  // namespace quorlane
