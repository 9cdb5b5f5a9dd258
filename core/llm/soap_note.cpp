/*
 * Asks a model for a four-part chart note, reads its answer, and converts the note to headed text
 * and back. One table of sections drives the answer reader and both text conversions, so headings
 * and fields cannot drift apart between them. The request is built from the user message, and the
 * reply then goes through the answer reader before it becomes text for editing.
 */
#include "core/llm/soap_note.hpp"

#include <array>

#include "core/common/text.hpp"
#include "core/llm/answers.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// Ties a note field, through a pointer to member, to its heading and to the keys an answer may use
// for it.
struct Secao {
  std::string SoapNote::*campo;
  std::string_view titulo;
  std::array<std::string_view, 4> chaves;
  // Rows with three keys leave the fourth slot empty; this count keeps that slot out of the
  // lookup.
  std::size_t n_chaves;
};

// Row order is the order of the blocks in the text, and row 0 receives whatever comes before the
// first heading.
const std::array<Secao, 4> kSecoes{{
    {&SoapNote::subjective, "Subjetivo", {"subjective", "subjetivo", "S"}, 3},
    {&SoapNote::objective, "Objetivo", {"objective", "objetivo", "O"}, 3},
    {&SoapNote::assessment, "Avaliação", {"assessment", "avaliacao", "avaliação", "A"}, 4},
    {&SoapNote::plan, "Conduta", {"plan", "conduta", "plano", "P"}, 4},
}};

}  // namespace

const std::string_view kRegraDoJsonDaNota =
    "Responda SOMENTE com um objeto JSON, sem texto antes ou depois, com estas quatro chaves de texto: "
    "\"subjective\", \"objective\", \"assessment\", \"plan\". Use \"\" na seção sobre a qual a consulta não "
    "disse nada.";

Json escrever_nota_soap(const SoapNote& nota) {
  Json o = Json::objeto();
  o.com("subjective", nota.subjective)
      .com("objective", nota.objective)
      .com("assessment", nota.assessment)
      .com("plan", nota.plan);
  return o;
}

std::string mensagem_da_consulta(std::string_view transcricao_aparada, bool retorno,
                                 const std::optional<std::string>& anterior) {
  if (retorno && anterior) {
    // A record of blanks only falls through to the plain message, so no empty heading for a
    // previous visit is sent.
    const std::string registro = aparar(*anterior);
    if (!registro.empty())
      return "Registro da consulta anterior (só para comparar):\n\n" + registro +
             "\n\nTranscrição da consulta de hoje:\n\n" + std::string(transcricao_aparada);
  }
  return "Transcrição da consulta:\n\n" + std::string(transcricao_aparada);
}

Json pedido_da_nota(std::string_view modelo, std::string_view instrucoes, std::string_view mensagem) {
  Json sistema = Json::objeto();
  sistema.com("role", "system").com("content", std::string(instrucoes) + "\n\n" + std::string(kRegraDoJsonDaNota));
  Json usuario = Json::objeto();
  usuario.com("role", "user").com("content", std::string(mensagem));
  Json mensagens = Json::lista();
  mensagens.acrescentar(std::move(sistema)).acrescentar(std::move(usuario));
  Json formato = Json::objeto();
  formato.com("type", "json_object");
  Json corpo = Json::objeto();
  corpo.com("messages", std::move(mensagens))
      .com("model", std::string(modelo))
      .com("response_format", std::move(formato))
      .com("temperature", 0.2);
  return corpo;
}

Resultado<SoapNote> ler_nota_do_modelo(std::string_view resposta) {
  auto json = ler_json(strip_code_fence(resposta), {.posicoes = false});
  if (!json) return falha("a resposta do modelo não veio no formato combinado; tente de novo");
  SoapNote nota;
  bool algo = false;
  for (const auto& s : kSecoes) {
    nota.*s.campo = answer_text(*json, Sinonimos(s.chaves.data(), s.n_chaves));
    // One section with text is enough for the note to be accepted; the others may stay empty.
    algo = algo || !(nota.*s.campo).empty();
  }
  if (!algo) return falha("o modelo devolveu o prontuário vazio");
  return nota;
}

std::string texto_da_nota(const SoapNote& nota) {
  std::string texto;
  for (const auto& s : kSecoes) {
    const std::string parte = aparar(nota.*s.campo);
    if (parte.empty()) continue;
    if (!texto.empty()) texto += "\n\n";
    texto += std::string(s.titulo) + ":\n" + parte;
  }
  return texto;
}

SoapNote nota_do_texto(std::string_view texto) {
  std::array<std::string, 4> partes;
  std::array<bool, 4> tem{};
  std::size_t atual = 0;
  // Headings and lines pass through the same folding, so they compare equal whatever their case or
  // accents.
  auto chave = [](std::string_view t) { return minusculas(normalize_name(t)); };
  std::array<std::string, 4> titulos;
  for (std::size_t k = 0; k < 4; ++k) titulos[k] = chave(kSecoes[k].titulo);

  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find('\n', inicio);
    const bool ultima = fim == std::string_view::npos;
    if (ultima) fim = texto.size();
    std::string_view linha = texto.substr(inicio, fim - inicio);
    if (!ultima && !linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    std::string limpa = aparar(linha);
    while (!limpa.empty() && limpa.back() == ':') limpa.pop_back();
    const std::string k = chave(limpa);
    bool titulo = false;
    for (std::size_t s = 0; s < 4; ++s) {
      // The whole line must match: "Conduta:" opens a section, while "Conduta: manter a meia"
      // stays content of the current one.
      if (k == titulos[s]) {
        // A heading that appears twice returns to its section, and the new lines are added after
        // the earlier ones.
        atual = s;
        titulo = true;
        break;
      }
    }
    if (!titulo) {
      // tem records that a line was already stored, even an empty one, so blank lines between
      // paragraphs survive.
      if (tem[atual]) partes[atual] += '\n';
      partes[atual] += linha;
      tem[atual] = true;
    }
    inicio = fim + 1;
  }
  SoapNote nota;
  for (std::size_t s = 0; s < 4; ++s) nota.*kSecoes[s].campo = aparar(partes[s]);
  return nota;
}

}  // namespace quorlane
