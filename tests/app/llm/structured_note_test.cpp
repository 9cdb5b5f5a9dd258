// The structured-note commands through the real dispatcher: the template
// commands, start, view, edit, switch-off and saving into the patient
// folder, and the end-of-visit review against a fake local server.
#include "app/llm/structured_note.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "app/llm/live_structuring.hpp"
#include "core/llm/structured.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/structured_note_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::resposta_do_chat;

// Adds to the shared fixture the two things these tests compare most: a rejection, which the
// dispatcher answers as a plain JSON string, and the number of "estruturado" events so far.
class ComandosDoEstruturado : public teste::ComNotaEstruturada {
 protected:
  // Lets the clock run again, so that the date fixed by one test doesn't decide which notes count
  // as earlier in the next.
  void TearDown() override { relogio::fixar(std::nullopt); }

  static std::string rejeicao(std::string_view texto) { return texto_json(texto); }
  std::size_t eventos() { return eventos_.de("estruturado").size(); }
};

TEST_F(ComandosDoEstruturado, ComandosDoModelo) {
  auto r = chamar("modelo_estruturado_de_fabrica", R"({"retorno":false})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(r.json, texto_json(factory_template(false)));
  r = chamar("modelo_estruturado_de_fabrica", R"({"retorno":true})");
  EXPECT_EQ(r.json, texto_json(factory_template(true)));

  // Blank text stands for "no template of my own": the command checks the factory template instead
  // of refusing. The one for first visits has 24 fields and the one for returns 18.
  r = chamar("conferir_modelo_estruturado", R"({"texto":" \n ","retorno":false})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_TRUE(r.json.starts_with(
      R"({"name":"Primeira consulta — quorlane","fields":[{"label":"Queixa principal","kind":"text",)"
      R"("hint":"motivo da consulta, resumido nas palavras da paciente","section":"Queixa"},)"));
  auto campos = ler_json(r.json);
  EXPECT_EQ(campos->membro("fields")->elementos().size(), 24u);
  r = chamar("conferir_modelo_estruturado", R"({"texto":"","retorno":true})");
  EXPECT_EQ(ler_json(r.json)->membro("fields")->elementos().size(), 18u);
  // A title and a group heading are not fields, so a template with nothing else is refused.
  r = chamar("conferir_modelo_estruturado", R"({"texto":"# Só título\n## Grupo","retorno":true})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, rejeicao(kModeloSemCampos));
  // "A: lista" would be a valid template; the call is refused by the dispatcher because "retorno"
  // is missing.
  r = chamar("conferir_modelo_estruturado", R"({"texto":"A: lista"})");
  EXPECT_EQ(r.json,
            rejeicao("invalid args `retorno` for command `conferir_modelo_estruturado`: command "
                     "conferir_modelo_estruturado missing required key retorno"));
}

// Viewing and switching off are harmless without a note and answer null, while editing and
// reviewing need one and are refused. None of the four may emit an event, as nothing changed.
TEST_F(ComandosDoEstruturado, SemNotaAberta) {
  EXPECT_EQ(chamar("ver_estruturado", "{}").json, "null");
  EXPECT_EQ(chamar("encerrar_estruturado", "{}").json, "null");
  const auto r = chamar("editar_campo_estruturado", R"({"indice":0,"texto":"x"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, rejeicao("o prontuário estruturado não está ligado"));
  const auto f = chamar("finalizar_estruturado", R"({"nome":"Maria","retorno":false})");
  EXPECT_EQ(f.json, rejeicao("o prontuário estruturado não está ligado"));
  EXPECT_EQ(eventos(), 0u);
}

TEST_F(ComandosDoEstruturado, IniciarEditarEncerrar) {
  // The first-visit template holds only white space, so it falls back to the factory one. The
  // return template has a title, one group and two fields of different kinds, which makes the
  // whole answer short enough to compare.
  preferencias([](Prefs& p) {
    p.transcricao.liveTemplate = " \n\t ";
    p.transcricao.liveTemplateReturn = "# Volta\n## G\nItens: lista\nComo está: texto";
  });
  auto r = chamar("iniciar_estruturado", R"({"retorno":false})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_TRUE(r.json.starts_with(R"({"name":"Primeira consulta — quorlane",)"));
  EXPECT_TRUE(r.json.ends_with(R"(,"text":"","busy":false,"error":null,"pending":0})"));

  // A note is already open from the start above; starting again doesn't refuse but puts a new one
  // in its place.
  r = chamar("iniciar_estruturado", R"({"retorno":true})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // Semicolons and line breaks both separate list items, spaces around them are dropped and empty
  // pieces vanish: "meia; drenagem\n dieta ;" gives three items, not four.
  r = chamar("editar_campo_estruturado", R"({"indice":0,"texto":"meia; drenagem\n dieta ;"})");
  // The edited field is locked, which later keeps the model from overwriting it. A list fills
  // "items" and leaves "value" empty, and the field with no content is left out of the text.
  const std::string esperada =
      R"({"name":"Volta","fields":[{"label":"Itens","kind":"list","hint":"","section":"G","value":"",)"
      R"("items":["meia","drenagem","dieta"],"evidence":[],"locked":true},)"
      R"({"label":"Como está","kind":"text","hint":"","section":"G","value":"","items":[],"evidence":[],"locked":false}],)"
      R"("text":"G\nItens: meia; drenagem; dieta","busy":false,"error":null,"pending":0})";
  EXPECT_EQ(r.json, esperada);
  // Exactly one event, although the note was started twice: starting emits none here, and the edit
  // emits the same JSON that it answers.
  EXPECT_EQ(eventos_.de("estruturado"), std::vector<std::string>{esperada});
  // An index past the last field changes nothing, and still answers and emits.
  r = chamar("editar_campo_estruturado", R"({"indice":2,"texto":"x"})");
  EXPECT_EQ(r.json, esperada);
  EXPECT_EQ(eventos(), 2u);
  EXPECT_EQ(chamar("ver_estruturado", "{}").json, esperada);

  // Starting again replaces the note: the user's values are gone.
  r = chamar("iniciar_estruturado", R"({"retorno":true})");
  // The new note comes from the template alone, so the list is empty and its lock is gone as well.
  EXPECT_NE(r.json.find(R"("items":[],"evidence":[],"locked":false)"), std::string::npos);
  EXPECT_EQ(chamar("encerrar_estruturado", "{}").json, "null");
  EXPECT_EQ(chamar("ver_estruturado", "{}").json, "null");

  // A template that does not parse starts nothing and leaves the slot alone.
  preferencias([](Prefs& p) { p.transcricao.liveTemplate = "# Só título"; });
  r = chamar("iniciar_estruturado", R"({"retorno":false})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, rejeicao(kModeloSemCampos));
  EXPECT_EQ(chamar("ver_estruturado", "{}").json, "null");
}

TEST_F(ComandosDoEstruturado, GuardarNaPastaDoPaciente) {
  // "inicio" is pasted into the JSON as it is, so pass only plain date text; "texto" is escaped
  // and may hold line breaks and quotes.
  const auto guardar = [&](std::string_view inicio, std::string_view texto) {
    return chamar("guardar_estruturado", R"({"nome":"Maria João","inicio":")" +
                                             std::string(inicio) + R"(","texto":)" +
                                             texto_json(texto) + "}");
  };
  // The outer line breaks are trimmed and the file ends with a single one. The name of the file
  // uses the start of the visit down to the minute: 09:05:40 gives "09h05".
  auto r = guardar("2025-03-14T09:05:40", "\nQUEIXA\nQueixa principal: dor\n\n");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"("Guardado em transcricoes/prontuario estruturado 2025-03-14 09h05.txt.")");
  // The folder for "Maria João" has no accent: the patient's name is simplified before it becomes
  // a path.
  const fs::path pasta = pacientes_ / "Maria Joao" / "transcricoes";
  const fs::path arquivo = pasta / "prontuario estruturado 2025-03-14 09h05.txt";
  EXPECT_EQ(teste::ler_arquivo(arquivo),
            "Prontuário estruturado da consulta de 14/03/2025, 09h05\n"
            "Preenchido por modelo de linguagem a partir da transcrição automática e conferido na "
            "tela pelo médico.\n"
            "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade "
            "pelo conteúdo é de "
            "quem assina.\n\nQUEIXA\nQueixa principal: dor\n");

  // The same minute again replaces the file, and nothing else is left behind.
  r = guardar("2025-03-14T09:05:59", "outro");
  ASSERT_TRUE(r.sucesso);
  EXPECT_TRUE(teste::ler_arquivo(arquivo).ends_with("\n\noutro\n"));
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);

  // Text that is blank after trimming is refused, so it can't replace a good note with an empty
  // one.
  r = guardar("2025-03-14T09:05:40", " \n ");
  EXPECT_EQ(r.json, rejeicao("o prontuário estruturado está vazio"));
  preferencias([](Prefs& p) { p.patientsFolder.reset(); });
  r = guardar("2025-03-14T09:05:40", "x");
  EXPECT_EQ(r.json, rejeicao("informe a pasta de pacientes em Configurações e o nome do paciente"));
}

TEST_F(ComandosDoEstruturado, GuardarSemPoderCriarAPasta) {
  // A plain file sits where the folder should be, which makes creating the folder fail. Only the
  // start of the message is compared, since what follows describes the system's own error.
  teste::escrever_arquivo(pacientes_ / "Maria" / "transcricoes", "um arquivo no lugar da pasta");
  const auto r = chamar("guardar_estruturado",
                        R"({"nome":"Maria","inicio":"2025-03-14T09:05:40","texto":"x"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_TRUE(r.json.starts_with(R"("não consegui criar a pasta de transcrições: )")) << r.json;
}

TEST_F(ComandosDoEstruturado, TravaEnvenenada) {
  ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  // The exception leaves the block while the guard is held, and that marks the lock as poisoned
  // when the guard is destroyed. From then on the note can't be relied on.
  try {
    auto sessao = app_->estruturado().sessao.travar();
    throw std::runtime_error("falha segurando a nota");
  } catch (const std::runtime_error&) {
  }
  const std::string travado = rejeicao("prontuário estruturado travado");
  // Commands that would change the note refuse with the message above, even a new start. Viewing
  // and switching off answer null, just as if no note were open.
  EXPECT_EQ(chamar("iniciar_estruturado", R"({"retorno":false})").json, travado);
  EXPECT_EQ(chamar("editar_campo_estruturado", R"({"indice":0,"texto":"x"})").json, travado);
  EXPECT_EQ(chamar("finalizar_estruturado", R"({"nome":"M","retorno":false})").json, travado);
  EXPECT_EQ(chamar("ver_estruturado", "{}").json, "null");
  EXPECT_EQ(chamar("encerrar_estruturado", "{}").json, "null");
  // There is plenty of new speech and the call asks for a pass at once, yet a poisoned note must
  // send no request and emit no event.
  falar(0, std::string(700, 'a'));
  estruturar_se_preciso(*app_, true);
  EXPECT_EQ(servidor_.pedidos().size(), 0u);
  EXPECT_EQ(eventos(), 0u);
}

// --- The end-of-visit review -------------------------------------------------------------

TEST_F(ComandosDoEstruturado, RevisaoSemConversa) {
  ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  ASSERT_TRUE(chamar("editar_campo_estruturado", R"({"indice":0,"texto":"queixa"})").sucesso);
  const auto r = chamar("finalizar_estruturado", R"({"nome":"Maria","retorno":false})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // Having nothing to review is not a rejection: the command succeeds and the reason goes into the
  // note's "error", so the user's values stay on the screen.
  EXPECT_TRUE(
      r.json.ends_with(R"("busy":false,"error":"não há conversa para revisar","pending":0})"))
      << r.json;
  EXPECT_NE(r.json.find(R"("value":"queixa")"), std::string::npos);
  EXPECT_EQ(servidor_.pedidos().size(), 0u);
  const auto e = eventos_.de("estruturado");
  ASSERT_EQ(e.size(), 3u);  // the edit, the review's start (busy) and its end
  EXPECT_TRUE(e[1].ends_with(R"("busy":true,"error":null,"pending":0})"));
  EXPECT_EQ(e[2], r.json);
}

TEST_F(ComandosDoEstruturado, RevisaoPulaCamposTravados) {
  preferencias([](Prefs& p) {
    // There is no title line, so the note gets the name "Prontuário estruturado" expected below.
    // What follows the bar in "A: texto | a dica" becomes the hint.
    p.transcricao.liveTemplate = "A: texto | a dica\nB: lista\nC: resumo";
    p.transcricao.liveTemplateReturn = p.transcricao.liveTemplate;
  });
  // The stored note is from 1 March, so with today fixed at 20 March it counts as the previous
  // visit whenever the tests are run.
  relogio::fixar(ler_data_hora("2025-03-20T10:00:00"));
  teste::escrever_arquivo(
      pacientes_ / "Maria" / "transcricoes" / "prontuario estruturado 2025-03-01 10h00.txt",
      "nota antiga\n");
  // Scripted once for both rounds. F2 gets a value although it was not asked for, to prove that a
  // locked field ignores what the model sends.
  servidor_.roteiro(
      {resposta_do_chat(R"({"fields":{"F1":"dor","F2":["ignorado"],"F3":"caso resumido"}})")});

  for (const bool retorno : {false, true}) {
    SCOPED_TRACE(retorno);
    ASSERT_TRUE(
        chamar("iniciar_estruturado", retorno ? R"({"retorno":true})" : R"({"retorno":false})")
            .sucesso);
    // Index 1 is field B, which the request would call F2. Editing it by hand locks it before the
    // review.
    ASSERT_TRUE(chamar("editar_campo_estruturado", R"({"indice":1,"texto":"meia"})").sucesso);
    // Spoken in the first round only: the conversation doesn't belong to the note, so it is still
    // there after the second start and both rounds expect the same lines.
    if (!retorno) {
      falar(0, "Como está?");
      falar(1, "Com dor.");
    }
    // Requests from both rounds pile up in one server, so this count serves to check that the
    // review sends exactly one more, and then as the index of that request.
    const std::size_t antes = servidor_.pedidos().size();
    const auto r = chamar("finalizar_estruturado", retorno ? R"({"nome":"Maria","retorno":true})"
                                                           : R"({"nome":"Maria","retorno":false})");
    ASSERT_TRUE(r.sucesso) << r.json;
    ASSERT_EQ(servidor_.pedidos().size(), antes + 1);

    const auto corpo = ler_json(servidor_.pedidos().back().corpo);
    EXPECT_EQ(escrever_compacto(*valor_no_ponteiro(*corpo, "/max_tokens")), "4000");
    EXPECT_EQ(valor_no_ponteiro(*corpo, "/messages/0/content")->texto(),
              mensagem_do_sistema_da_revisao());
    // The earlier note is quoted only for a return, though its file exists in both rounds. Its
    // date comes from the file name, 2025-03-01 written as 01/03/2025.
    const std::string anterior = retorno ? "\n\nCONSULTA ANTERIOR (só para comparar no resumo; não "
                                           "copie dela o que não foi dito hoje):\n"
                                           "Consulta de 01/03/2025:\nnota antiga"
                                         : "";
    // The locked B is skipped without renumbering: C stays F3, so the keys in the reply still
    // match the positions in the template.
    EXPECT_EQ(
        mensagem_do_pedido(antes),
        "CAMPOS:\nF1 A (texto) — a dica\n   atual: (vazio)\nF3 C (resumo)\n   atual: (vazio)" +
            anterior + "\n\nCONVERSA:\nPessoa 1: Como está?\nPessoa 2: Com dor.");
    // B keeps "meia" and "ignorado" is nowhere. Values filled in by the model don't lock their
    // fields, so A and C may still change later.
    EXPECT_EQ(
        r.json,
        R"({"name":"Prontuário estruturado","fields":[)"
        R"({"label":"A","kind":"text","hint":"a dica","section":"","value":"dor","items":[],"evidence":[],"locked":false},)"
        R"({"label":"B","kind":"list","hint":"","section":"","value":"","items":["meia"],"evidence":[],"locked":true},)"
        R"({"label":"C","kind":"summary","hint":"","section":"","value":"caso resumido","items":[],"evidence":[],"locked":false}],)"
        R"("text":"A: dor\nB: meia\nC: caso resumido","busy":false,"error":null,"pending":0})");
  }
}

TEST_F(ComandosDoEstruturado, RevisaoComRespostaRuimGuardaOErro) {
  falar(0, "alguma conversa");
  // "fields" is a list here, not an object keyed by F1, F2 and so on, so no value can be matched
  // to a field. The command still succeeds and reports it in the note's "error".
  servidor_.roteiro({resposta_do_chat(R"({"fields":["F1"]})")});
  estacionar_ = true;  // the start's live request stays out of the way
  ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  const auto r = chamar("finalizar_estruturado", R"({"nome":"Maria","retorno":false})");
  ASSERT_TRUE(r.sucesso) << r.json;
  // The live request still in flight keeps the note busy; nothing counted as processed.
  EXPECT_TRUE(r.json.ends_with(
      R"("busy":true,"error":"a resposta do modelo não trouxe os campos","pending":1})"))
      << r.json;
}

// A review whose note was switched off, or replaced by a new start, while the
// model was answering changes nothing and says so.
TEST_F(ComandosDoEstruturado, RevisaoDeNotaSubstituidaOuDesligada) {
  falar(1, "tenho alergia a camarão");
  estacionar_ = true;
  for (const char* comando : {"iniciar_estruturado", "encerrar_estruturado"}) {
    SCOPED_TRACE(comando);
    // The 500 ms delay holds the review open long enough for the other command to run in between.
    // The value in the reply is one that would be easy to spot if it reached a note.
    servidor_.roteiro(
        {{200,
          R"({"choices":[{"message":{"content":"{\"fields\":{\"F1\":\"valor da revisao\"}}"}}]})",
          "application/json", 500ms}});
    ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
    const std::size_t antes = servidor_.pedidos().size();
    // The review blocks until the model answers, so it needs a thread of its own while this one
    // changes the note.
    auto revisao = std::async(std::launch::async, [&] {
      return chamar("finalizar_estruturado", R"({"nome":"Maria","retorno":false})");
    });
    // Waits, for about five seconds at least before giving up, until the review's request has
    // reached the server. Acting earlier could replace the note before the review had started on
    // it, which is a different case.
    for (int i = 0; i < 5000 && servidor_.pedidos().size() == antes; ++i)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(servidor_.pedidos().size(), antes + 1);
    ASSERT_TRUE(chamar(comando, R"({"retorno":false})").sucesso);
    // Taken after the command and before the review's result is collected: the new empty note in
    // one round, null in the other. The late answer must leave it exactly so.
    const std::string depois = vista();
    const auto r = revisao.get();
    EXPECT_FALSE(r.sucesso);
    // A replaced note gets the same message as one switched off: what matters is that the note
    // under review is no longer the open one.
    EXPECT_EQ(r.json, rejeicao("o prontuário estruturado foi desligado"));
    EXPECT_EQ(vista(), depois);
    EXPECT_EQ(vista().find("valor da revisao"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorlane
