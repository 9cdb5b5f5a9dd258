#include "app/records/chart_drafts.hpp"

#include "core/common/files.hpp"
#include "core/records/patient_name.hpp"
#include "platform/clock/clock.hpp"

namespace quorlane {

namespace {

[[nodiscard]] Resultado<std::filesystem::path> pasta_dos_rascunhos(const Aplicativo& app) {
  if (app.pasta_de_dados().empty()) return falha("não consegui determinar a pasta de dados do aplicativo");
  return app.pasta_de_dados() / std::string(kPastaDosRascunhos);
}

// A draft is as small as a chart note's four texts; nothing this size is one.
inline constexpr ComoLer kComoLerORascunho{.tamanho_maximo = std::uint64_t{8} << 20,
                                           .link = LinkSimbolico::recusar,
                                           .limite = std::numeric_limits<std::uint64_t>::max()};

}  // namespace

Resultado<void> gravar_rascunho_da_evolucao(const Aplicativo& app, std::string_view nome,
                                             std::optional<RascunhoDaEvolucao> rascunho) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, pasta_dos_rascunhos(app));
  const auto arquivo = arquivo_do_rascunho(nome);
  if (!arquivo) return {};
  if (!rascunho || rascunho_em_branco(*rascunho)) {
    std::optional<TravaDePasta> trava;
    QL_TENTAR(trava, travar_pasta_existente(pasta));
    if (!trava) return {};
    return apagar_arquivo(*trava, *arquivo);
  }
  rascunho->nome = std::string(nome);
  rascunho->writtenAt = relogio::agora();
  QL_VERIFICAR(criar_pasta(pasta));
  TravaDePasta trava;
  QL_TENTAR(trava, travar_pasta(pasta));
  return gravar_arquivo_atomico(trava, *arquivo, escrever_rascunho_json(*rascunho));
}

Resultado<std::optional<RascunhoDaEvolucao>> carregar_rascunho_da_evolucao(const Aplicativo& app, std::string_view nome) {
  std::filesystem::path pasta;
  QL_TENTAR(pasta, pasta_dos_rascunhos(app));
  const auto arquivo = arquivo_do_rascunho(nome);
  if (!arquivo) return std::nullopt;
  std::optional<TravaDePasta> trava;
  QL_TENTAR(trava, travar_pasta_existente(pasta));
  if (!trava) return std::nullopt;
  LeituraDeArquivo lido;
  QL_TENTAR(lido, ler_arquivo_inteiro(*trava, *arquivo, kComoLerORascunho));
  if (!lido.conteudo) return std::nullopt;
  auto rascunho = ler_rascunho_json(*lido.conteudo);
  if (!rascunho)
    return falha("o rascunho da evolução guardado em " + (pasta / *arquivo).string() +
                 " está ilegível: " + rascunho.error());
  // Only hers: the digest names her key, and so must the document.
  if (!names_match(rascunho->nome, nome)) return std::nullopt;
  return std::optional<RascunhoDaEvolucao>(std::move(*rascunho));
}

}  // namespace quorlane
