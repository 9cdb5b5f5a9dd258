/*
 * Checks the SOAP note in both directions: ler_nota_do_modelo reads the model's JSON,
 * texto_da_nota writes the note under headings, and nota_do_texto reads such text back. The last
 * test covers the message and request that ask the model for the note. Notes are compared through
 * their compact JSON, so one check covers the four fields.
 */
#include "core/llm/soap_note.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(NotaSoap, RegraDoJsonTem205Bytes) {
  // Counts bytes, not characters. The request test uses this same constant on both sides, so it
  // would not notice a change in the text; this size check can.
  EXPECT_EQ(kRegraDoJsonDaNota.size(), 205u);
}

TEST(NotaSoap, LeituraDaResposta) {
  const struct {
    const char* resposta;
    SoapNote nota;
  } casos[] = {
      {R"({"subjective":" dor ","objective":"","assessment":"lipedema","plan":"meia"})",
       {"dor", "", "lipedema", "meia"}},
      {"```json\n{\"subjetivo\":\"a\",\"conduta\":\"b\",\"S\":\"ignorado\"}\n```", {"a", "", "", "b"}},
      {R"(Segue: {"S":"s","O":"o","A":"a","P":"p"} fim)", {"s", "o", "a", "p"}},
      {R"({"subjective":"inglês","subjetivo":"português"})", {"inglês", "", "", ""}},
      {R"({"plan":["meia 20-30"," retorno em 6 meses "]})", {"", "", "", "- meia 20-30\n- retorno em 6 meses"}},
      {R"({"avaliação":"x"})", {"", "", "x", ""}},
  };
  for (const auto& c : casos) {
    auto n = ler_nota_do_modelo(c.resposta);
    ASSERT_TRUE(n) << c.resposta << ": " << n.error();
    EXPECT_EQ(escrever_compacto(escrever_nota_soap(*n)), escrever_compacto(escrever_nota_soap(c.nota))) << c.resposta;
  }
  EXPECT_EQ(ler_nota_do_modelo("{}").error(), "o modelo devolveu o prontuário vazio");
  // JSON that parses but holds no note text counts as an empty note; an answer with no JSON in it
  // gets the format message below.
  EXPECT_EQ(ler_nota_do_modelo("[1,2]").error(), "o modelo devolveu o prontuário vazio");
  EXPECT_EQ(ler_nota_do_modelo("A paciente relatou dor.").error(),
            "a resposta do modelo não veio no formato combinado; tente de novo");
}

TEST(NotaSoap, TextoComTitulosEDeVolta) {
  const SoapNote nota{"dor nas pernas\nhá 3 anos", "", "lipedema grau 2", "meia"};
  const std::string texto = texto_da_nota(nota);
  EXPECT_EQ(texto, "Subjetivo:\ndor nas pernas\nhá 3 anos\n\nAvaliação:\nlipedema grau 2\n\nConduta:\nmeia");
  // The round trip works because a section left out of the text comes back as an empty field.
  EXPECT_EQ(escrever_compacto(escrever_nota_soap(nota_do_texto(texto))), escrever_compacto(escrever_nota_soap(nota)));
  EXPECT_EQ(texto_da_nota(SoapNote{"", " só isto ", "", ""}), "Objetivo:\nsó isto");
}

TEST(NotaSoap, RascunhoReconheceTitulosSozinhosNaLinha) {
  const struct {
    const char* texto;
    SoapNote nota;
  } casos[] = {
      {"CONDUTA\nmeia", {"", "", "", "meia"}},
      {"Avaliacao:\nx\r\ny", {"", "", "x\ny", ""}},
      {"  Subjetivo  ::\n  dor  \n", {"dor", "", "", ""}},
      {"Conduta: manter meia\nretorno", {"Conduta: manter meia\nretorno", "", "", ""}},
      {"sem título nenhum", {"sem título nenhum", "", "", ""}},
      {"antes\nObjetivo\no1\nSubjetivo\ndepois\nObjetivo\no2", {"antes\ndepois", "o1\no2", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(escrever_compacto(escrever_nota_soap(nota_do_texto(c.texto))),
              escrever_compacto(escrever_nota_soap(c.nota)))
        << c.texto;
}

TEST(NotaSoap, MensagemEPedido) {
  // The earlier visit is used when the flag is true and its text is not blank; otherwise the plain
  // opening is kept, without "de hoje".
  EXPECT_EQ(mensagem_da_consulta("t", false, std::string("x")), "Transcrição da consulta:\n\nt");
  EXPECT_EQ(mensagem_da_consulta("t", true, std::nullopt), "Transcrição da consulta:\n\nt");
  EXPECT_EQ(mensagem_da_consulta("t", true, std::string("  \n")), "Transcrição da consulta:\n\nt");
  EXPECT_EQ(mensagem_da_consulta("t", true, std::string(" Consulta de 01/02/2025:\nx ")),
            "Registro da consulta anterior (só para comparar):\n\nConsulta de 01/02/2025:\nx\n\n"
            "Transcrição da consulta de hoje:\n\nt");
  EXPECT_EQ(escrever_compacto(pedido_da_nota("m", "I", "U")),
            R"({"messages":[{"role":"system","content":)" + texto_json("I\n\n" + std::string(kRegraDoJsonDaNota)) +
                R"(},{"role":"user","content":"U"}],"model":"m","response_format":{"type":"json_object"},)"
                R"("temperature":0.2})");
}

}  // namespace
}  // namespace quorlane
