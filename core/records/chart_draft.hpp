#pragma once
// The chart note typed and not stored yet, kept by the program for the
// patient it was typed for, so that a window closed, or a page that stopped,
// does not take it along: the page offers it back the next time she is
// accepted. One document per patient in the data folder, named by a digest
// of her name key (no typed name ever becomes a path), holding the name and
// the four texts with the visit day.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The folder of the data folder that holds the drafts.
inline constexpr std::string_view kPastaDosRascunhos = "rascunhos";

struct RascunhoDaEvolucao {
  std::string nome;  // as accepted when it was last written
  Dia visitDate;
  std::string subjective;
  std::string objective;
  std::string assessment;
  std::string plan;
  DataHora writtenAt;
};

// "evolucao-" + the SHA-256 of the name key (lower case, as two typed names
// of one patient compare) + ".json"; none for a name whose key is empty.
std::optional<std::string> arquivo_do_rascunho(std::string_view nome);

// Whether all four texts are blank: nothing worth keeping.
bool rascunho_em_branco(const RascunhoDaEvolucao& r);

// The page's argument: `visitDate` and the four texts (each optional, text
// only); `nome` and `writtenAt` are the caller's.
[[nodiscard]] Resultado<RascunhoDaEvolucao> ler_rascunho_do_argumento(const Json& v);

// The document (indented) and the page's answer: every member.
Json para_json(const RascunhoDaEvolucao& r);
std::string escrever_rascunho_json(const RascunhoDaEvolucao& r);

// The document read back; anything the reader refuses is "{fault}".
[[nodiscard]] Resultado<RascunhoDaEvolucao> ler_rascunho_json(std::string_view texto);

}  // namespace quorlane
