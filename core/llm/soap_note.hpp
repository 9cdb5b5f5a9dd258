#pragma once
// The SOAP chart note of a consultation: the request that asks a language
// model to organise the transcript into Subjetivo, Objetivo, Avaliação and
// Conduta, the reading of its answer, the note as one text with headings,
// and that text split back into its four parts after the physician edits it.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.hpp"
#include "core/common/result.hpp"

namespace quorlane {

struct SoapNote {
  std::string subjective;
  std::string objective;
  std::string assessment;
  std::string plan;
};

// {"subjective","objective","assessment","plan"}, in that order.
Json escrever_nota_soap(const SoapNote& nota);

// Appended to every set of instructions (205 bytes).
extern const std::string_view kRegraDoJsonDaNota;

// The user message: the transcript, with the previous consultation's record
// before it on a return visit that has one.
std::string mensagem_da_consulta(std::string_view transcricao_aparada, bool retorno,
                                 const std::optional<std::string>& anterior);

// The request body (keys in alphabetical order): messages, model,
// response_format {"type":"json_object"}, temperature 0.2.
Json pedido_da_nota(std::string_view modelo, std::string_view instrucoes, std::string_view mensagem);

// The four sections of an answer: "a resposta do modelo não veio no formato
// combinado; tente de novo" when it is not JSON, "o modelo devolveu o
// prontuário vazio" when no section has text.
[[nodiscard]] Resultado<SoapNote> ler_nota_do_modelo(std::string_view resposta);

// The note as one text: "Subjetivo:\n…", blocks of the non-empty sections
// joined with a blank line.
std::string texto_da_nota(const SoapNote& nota);

// The text split at heading lines (any case, accents optional, colons and
// spaces around); text before the first heading is subjective.
SoapNote nota_do_texto(std::string_view texto);

}  // namespace quorlane
