// organizar_transcricao against the fake language-model server as the local
// server, and rascunho_do_texto, through the real dispatcher.
#include <gtest/gtest.h>

#include "app/records/preferences.hpp"
#include "core/llm/chart_note_instructions.hpp"
#include "core/llm/soap_note.hpp"
#include "core/records/chart.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

using teste::ServidorDeModeloFalso;

// Runs the note commands through the dispatcher with the preferences pointing at a fake local
// server. GoogleTest builds a new fixture object for each test, so request number 0 is the first
// one of that test.
class NotaDaConsulta : public teste::ComPacientes {
 protected:
  // Loads the saved preferences, changes the model settings and writes them back, so unrelated
  // ones such as the patients folder survive. An argument left out clears its preference: a second
  // call doesn't keep the note model or instructions of the first. A failed ASSERT here ends this
  // helper, not the test that called it.
  void ajustar(std::string modelo, std::string modelo_da_nota = "", std::string instrucoes = "") {
    Prefs p = carregar_preferencias_sem_chave(*app_);
    p.ia = ia::Settings{Provider::local, "", std::move(modelo), servidor_.base()};
    p.transcricao.chartModel = std::move(modelo_da_nota);
    p.transcricao.chartPrompt = std::move(instrucoes);
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }
  // Counts from zero, and at() throws when fewer requests have arrived, so call it only after the
  // command under test has answered.
  Json corpo_do_pedido(std::size_t k) { return *ler_json(servidor_.pedidos().at(k).corpo); }

  ServidorDeModeloFalso servidor_;
};

TEST_F(NotaDaConsulta, PrimeiraConsultaPeloServidorLocal) {
  ajustar("llama3");
  // Untidy on purpose: a code fence around the JSON, one key in Portuguese among English ones, and
  // the plan as a list. The draft must come out with the fence gone, "subjetivo" read as
  // subjective and ["meia"] turned into "- meia".
  servidor_.roteiro({teste::resposta_do_chat(
      "```json\n{\"subjetivo\":\"dor nas pernas\",\"objective\":\"\",\"assessment\":\"lipedema\",\"plan\":[\"meia\"]}\n```",
      "llama3:8b")});
  const Resposta r = chamar("organizar_transcricao", R"({"texto":"  Pessoa 1: bom dia\n","nome":"Ana","retorno":false})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The empty objective stays in the draft as "" but gets no heading in the text, which goes
  // straight from Subjetivo to Avaliação.
  EXPECT_EQ(r.json,
            R"({"draft":{"subjective":"dor nas pernas","objective":"","assessment":"lipedema","plan":"- meia"},)"
            R"("text":"Subjetivo:\ndor nas pernas\n\nAvaliação:\nlipedema\n\nConduta:\n- meia","model":"llama3:8b"})");
  const auto pedido = servidor_.pedidos().at(0);
  EXPECT_EQ(pedido.caminho, "/v1/chat/completions");
  // The settings have no key, so no authorization header may be sent.
  EXPECT_FALSE(pedido.tem_cabecalho("authorization"));
  const std::string sistema = std::string(instrucoes_de_fabrica(false)) + "\n\n" + std::string(kRegraDoJsonDaNota);
  EXPECT_EQ(pedido.corpo, R"({"messages":[{"role":"system","content":)" + texto_json(sistema) +
                              R"(},{"role":"user","content":"Transcrição da consulta:\n\nPessoa 1: bom dia"}],)"
                              R"("model":"llama3","temperature":0.2})");
}

TEST_F(NotaDaConsulta, RetornoLevaAConsultaAnteriorEOModeloDaNota) {
  // The general model is empty and only the note's own is set. That is enough to send, and "qwen2"
  // goes out without its spaces.
  ajustar("", " qwen2 ");
  // A visit note of an earlier day is the previous consultation's record.
  Chart c;
  c.version = 1;
  ASSERT_TRUE(add_chart_entry(c.entries, NewEntry{Dia{2025, 2, 3}, "dor 7/10", "", "", "meia", std::nullopt},
                              "Dra. Ana", "CRM 1", DataHora{{2025, 2, 3}, 10, 0, 0, 0}));
  // The folder name must match the "nome" of the request, since the previous consultation is
  // looked up in that patient's chart.
  ASSERT_TRUE(gravar_prontuario(pacientes_ / "Ana", c));
  servidor_.roteiro({teste::resposta_do_chat(R"({"objective":"perimetria igual"})")});
  const Resposta r = chamar("organizar_transcricao", R"({"texto":"hoje","nome":"Ana","retorno":true})");
  ASSERT_TRUE(r.sucesso) << r.json;
  const Json corpo = corpo_do_pedido(0);
  EXPECT_EQ(corpo.membro("model")->texto(), "qwen2");
  const std::string usuario = corpo.membro("messages")->elementos()[1].membro("content")->texto();
  // The stored day {2025, 2, 3} is written day first, 03/02/2025. The old record comes before
  // today's transcript, and both have headings that keep them apart.
  EXPECT_TRUE(usuario.starts_with("Registro da consulta anterior (só para comparar):\n\nConsulta de 03/02/2025:"))
      << usuario;
  EXPECT_TRUE(usuario.ends_with("\n\nTranscrição da consulta de hoje:\n\nhoje")) << usuario;
  EXPECT_TRUE(corpo.membro("messages")->elementos()[0].membro("content")->texto().starts_with(
      std::string(instrucoes_de_fabrica(true))));
}

TEST_F(NotaDaConsulta, RecusasSemEnviarNada) {
  ajustar("llama3", "", "  Instruções minhas  ");
  const struct {
    const char* args;
    const char* texto;
  } casos[] = {
      {R"({"texto":" \n \n","nome":"Ana","retorno":false})", "não há transcrição para organizar"},
  };
  for (const auto& c : casos) {
    const Resposta r = chamar("organizar_transcricao", c.args);
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.json, texto_json(c.texto));
  }
  EXPECT_TRUE(servidor_.pedidos().empty());
  // With blanks as the general model and no note model there is nothing to ask for, so the command
  // refuses before it contacts the server.
  ajustar("  ");
  EXPECT_EQ(chamar("organizar_transcricao", R"({"texto":"x","nome":"Ana","retorno":false})").json,
            texto_json("escolha o modelo do servidor local em Configurações: o nome precisa ser o mesmo que o "
                       "Ollama ou o LM Studio mostra"));
  EXPECT_TRUE(servidor_.pedidos().empty());

  ajustar("llama3", "", "  Instruções minhas  ");
  // Both replies arrive normally and fail afterwards: "{}" is valid JSON with nothing to put in
  // the note, while the second has no JSON at all. Each gets its own message.
  for (const auto& [resposta, texto] : std::vector<std::pair<std::string, std::string>>{
           {"{}", "o modelo devolveu o prontuário vazio"},
           {"Claro! Aqui está.", "a resposta do modelo não veio no formato combinado; tente de novo"}}) {
    servidor_.roteiro({teste::resposta_do_chat(resposta)});
    EXPECT_EQ(chamar("organizar_transcricao", R"({"texto":"x","nome":"Ana","retorno":false})").json, texto_json(texto));
  }
  // Request 0 is the first of the loop above, because the refusals before it sent nothing. The
  // user's instructions replace the factory ones and lose their outer spaces, but the rule about
  // the JSON answer is still added after them.
  EXPECT_TRUE(corpo_do_pedido(0).membro("messages")->elementos()[0].membro("content")->texto().starts_with(
      "Instruções minhas\n\nResponda SOMENTE"));
}

TEST_F(NotaDaConsulta, RascunhoDoTexto) {
  // A heading is recognised with a colon or without, and in capitals too. Sections that don't
  // appear come back as empty strings, so the four keys are there.
  EXPECT_EQ(chamar("rascunho_do_texto", R"({"texto":"Subjetivo:\ndor\n\nCONDUTA\nmeia"})").json,
            R"({"subjective":"dor","objective":"","assessment":"","plan":"meia"})");
  EXPECT_EQ(chamar("instrucoes_de_fabrica_do_prontuario", R"({"retorno":false})").json,
            texto_json(std::string(instrucoes_de_fabrica(false))));
}

}  // namespace
}  // namespace quorlane
