#pragma once
// The program's self-update on this system: the update manifest read from
// the update server over HTTPS, a package offered only when its version is
// newer than the running one, the package downloaded and accepted only when
// its minisign signature verifies against the configured public key, and
// installed by unpacking it (a .tar.gz of the installed tree) beside the
// running installation and swapping the two folders in one step, so that a
// failed install leaves the old version whole. The restart is the caller's.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.hpp"

namespace quorlane {

inline constexpr std::string_view kPlataformaDeAtualizacao = "linux-x86_64";
// The installed tree holds this file with its version; a package holds it too.
inline constexpr std::string_view kArquivoDaVersaoInstalada = "share/quorlane-tools/VERSION";

struct OpcoesDoAtualizador {
  std::string endereco;       // the manifest's HTTPS address
  std::string chave_publica;  // base64 of the minisign public-key file
  std::string versao_atual;
  std::string plataforma = std::string(kPlataformaDeAtualizacao);
  std::filesystem::path autoridades;  // TLS trust file; empty: the system's
  std::filesystem::path instalacao;   // the installed tree; empty: the running program's
  std::chrono::milliseconds tempo_limite{std::chrono::seconds(60)};
  std::chrono::milliseconds tempo_do_pacote{std::chrono::minutes(10)};
};

struct OfertaDeAtualizacao {
  std::string versao;
  std::optional<std::string> notas;
  std::optional<std::string> data;
  std::string url;
  std::string assinatura;
};

struct PacoteVerificado {
  std::string versao;
  std::string bytes;
};

// -1, 0 or 1 by semantic-version precedence ("v" prefix allowed, build
// metadata ignored, a pre-release before its release); none when either is
// not a version.
std::optional<int> comparar_versoes(std::string_view a, std::string_view b);

// The manifest's offer for the platform, or none when its version is not
// newer than `versao_atual`.
[[nodiscard]] Resultado<std::optional<OfertaDeAtualizacao>> ler_manifesto(std::string_view texto,
                                                                          std::string_view versao_atual,
                                                                          std::string_view plataforma);

[[nodiscard]] Resultado<std::optional<OfertaDeAtualizacao>> procurar_atualizacao(const OpcoesDoAtualizador& opcoes);
[[nodiscard]] Resultado<PacoteVerificado> baixar_atualizacao(const OpcoesDoAtualizador& opcoes,
                                                             const OfertaDeAtualizacao& oferta);
[[nodiscard]] Resultado<void> instalar_atualizacao(const OpcoesDoAtualizador& opcoes, const PacoteVerificado& pacote);

// The running program's file as it stood when the program started. After an
// update swaps the installed tree, this path holds the new program, while the
// system's own link to the running file follows the old tree away.
const std::filesystem::path& programa_em_execucao();

// The installed tree of the running program: the folder above its "bin".
std::filesystem::path instalacao_do_programa();

// Starts the installed program again, on its own, with these arguments
// (argumentos[0] is the name it is given); the caller then leaves.
[[nodiscard]] Resultado<void> iniciar_o_programa_de_novo(const std::vector<std::string>& argumentos);

}  // namespace quorlane
