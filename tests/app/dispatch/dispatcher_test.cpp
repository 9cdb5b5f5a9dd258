/*
 * Checks how a command name and its JSON arguments become a single answer, from the lookup in the
 * command table through the argument reader to the handler and the reply channel. Most tests share
 * one application. Some call real commands through the chamar helper, while others build a Comando
 * around a small local handler and pass it to despachar with a channel from Coletor. Asynchronous
 * handlers answer later from another thread, so a Coletor has to stay alive until the answers it
 * expects have arrived. The poisoned-lock test works on its own Transcricao, so the shared
 * application is not affected.
 */
#include "app/dispatch/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

#include "app/state.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

// Built on first use and kept until the process ends, so state that one test leaves in it is seen
// by the next.
Aplicativo& app_de_teste() {
  static Aplicativo app(OpcoesDoAplicativo{std::filesystem::temp_directory_path() / "quorlane-despacho", {}, 4});
  return app;
}

// Dispatches and waits for the one answer; counts every answer given.
struct Coletor {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Resposta> respostas;

  // The callback keeps a pointer to this Coletor, so the object must neither move nor die while a
  // channel made here can still answer.
  CanalDeResposta canal() {
    return CanalDeResposta([this](Resposta r) {
      std::lock_guard t(m);
      respostas.push_back(std::move(r));
      cv.notify_all();
    });
  }
  // Returns the nth answer, counting from 1, so n must not be 0. There is no time limit: the call
  // blocks until that many answers have come.
  Resposta esperar(std::size_t n = 1) {
    std::unique_lock t(m);
    // The condition is tested before sleeping, so an answer given before this call, as a
    // synchronous command may do, is not missed.
    cv.wait(t, [&] { return respostas.size() >= n; });
    return respostas[n - 1];
  }
};

Resposta chamar(std::string nome, std::string_view argumentos) {
  return teste::chamar(app_de_teste(), std::move(nome), argumentos);
}

TEST(TabelaDeComandos, Os120ComandosComSeusTipos) {
  const auto tabela = tabela_de_comandos();
  ASSERT_EQ(tabela.size(), 120u);
  std::map<TipoDeComando, int> por_tipo;
  for (const auto& c : tabela) {
    ++por_tipo[c.tipo];
    const Comando* achado = procurar_comando(c.nome);
    ASSERT_NE(achado, nullptr) << c.nome;
    // Comparing addresses shows that the lookup returns the table's own entry and not a copy. It
    // also catches duplicate names, since a lookup can return only one of the two entries.
    EXPECT_EQ(achado, &c);
    // Exact match only: no case folding, no trimming.
    std::string maiuscula(c.nome);
    // Works for names that start with a plain lowercase letter: 'e' is 101, and 101 - 97 + 65
    // gives 69, 'E'.
    maiuscula[0] = static_cast<char>(maiuscula[0] - 'a' + 'A');
    EXPECT_EQ(procurar_comando(maiuscula), nullptr);
    EXPECT_EQ(procurar_comando(" " + std::string(c.nome)), nullptr);
    EXPECT_EQ(procurar_comando(std::string(c.nome) + " "), nullptr);
    EXPECT_GE(c.nome.size(), 8u);
    EXPECT_LE(c.nome.size(), 35u);
  }
  // The three counts add up to the 120 above (99 + 12 + 9), so a new command changes both the
  // total and the count of its type.
  EXPECT_EQ(por_tipo[TipoDeComando::sincrono], 99);
  EXPECT_EQ(por_tipo[TipoDeComando::embutido], 12);
  EXPECT_EQ(por_tipo[TipoDeComando::assincrono], 9);
  for (const char* nome : {"baixar_modelos_da_transcricao", "iniciar_transcricao", "parar_transcricao",
                           "organizar_transcricao", "finalizar_estruturado", "ler_exame_de_sangue",
                           "ler_laudo_de_dexa", "ler_laudo_de_ultrassom", "testar_ia"})
    EXPECT_EQ(procurar_comando(nome)->tipo, TipoDeComando::assincrono) << nome;
}

// Every command of the table without a handler, and only those, answers
// with the fixed rejection; the list is printed so it can be read in the log.
TEST(TabelaDeComandos, ComandosAindaIndisponiveis) {
  std::string lista;
  std::size_t faltam = 0;
  for (const auto& c : tabela_de_comandos()) {
    // Commands that have a handler are skipped, so this loop never runs real work on the shared
    // application.
    if (c.manipulador) continue;
    ++faltam;
    lista += std::string(c.nome) + " ";
    auto r = chamar(std::string(c.nome), "{}");
    EXPECT_FALSE(r.sucesso) << c.nome;
    EXPECT_EQ(r.json, "\"comando ainda não disponível: " + std::string(c.nome) + "\"") << c.nome;
  }
  std::cout << faltam << " comandos ainda indisponíveis: " << lista << "\n";
}

TEST(Despacho, NomeInexistente) {
  // Near misses of a real name, a name in another style, an empty one and a single letter all have
  // to be reported as unknown.
  for (std::string nome : {"evolucao ", " evolucao", "Evolucao", "plugin:dialog|open", "", "x"}) {
    Coletor c;
    Chamada ch{nome, Json::objeto(), c.canal()};
    EXPECT_FALSE(despachar_comando(app_de_teste(), std::move(ch)));
    // An unknown name is reported by the return value alone and the channel stays silent. The
    // check runs before ch is destroyed, because a channel dropped without an answer delivers a
    // failure of its own.
    EXPECT_TRUE(c.respostas.empty());
  }
  // The name is quoted exactly as received, so its trailing blank and the one before "not found"
  // give two blanks in a row.
  EXPECT_EQ(texto_de_comando_inexistente("evolucao "), "Command evolucao  not found");
}

TEST(Despacho, ComandoIndisponivelTemTextoFixo) {
  const Comando* c = nullptr;
  for (const auto& k : tabela_de_comandos())
    if (!k.manipulador && k.tipo != TipoDeComando::assincrono) c = &k;
  // Once the table has no such entry left, the test is skipped instead of failing.
  if (!c) GTEST_SKIP() << "todos os comandos já existem";
  auto r = chamar(std::string(c->nome), "{}");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, "\"comando ainda não disponível: " + std::string(c->nome) + "\"");
}

TEST(Argumentos, TextosDeRejeicao) {
  // One object holds a value for each kind of refusal. The forms 6.0 and 6 are both there because
  // the reader tells a floating-point number from an integer by how it was written.
  const Json vals = *ler_json(
      R"({"nome":null,"n":6.0,"m":-1,"k":6,"s":"x","b":true,"d":"2024-03-05T08:00:00","dia":"2024-03-05",)"
      R"("p1":[[1]],"p3":[[1,2,3]],"pok":[[1,2.5]],"lista":["a",1],"extra":1})",
      {.posicoes = false});
  const Argumentos a("cmd_teste", vals);
  EXPECT_EQ(a.texto("falta").error(),
            "invalid args `falta` for command `cmd_teste`: command cmd_teste missing required key falta");
  EXPECT_EQ(a.texto("nome").error(),
            "invalid args `nome` for command `cmd_teste`: invalid type: null, expected a string");
  EXPECT_EQ(a.texto("k").error(),
            "invalid args `k` for command `cmd_teste`: invalid type: integer `6`, expected a string");
  // A whole value does not help: 6.0 is refused by the integer readers, and the text repeats it as
  // "6.0".
  EXPECT_EQ(a.inteiro_u32("n").error(),
            "invalid args `n` for command `cmd_teste`: invalid type: floating point `6.0`, expected u32");
  // -1 is of the right type but out of range, hence "invalid value" where the others say "invalid
  // type".
  EXPECT_EQ(a.inteiro_u32("m").error(),
            "invalid args `m` for command `cmd_teste`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(a.inteiro_usize("n").error(),
            "invalid args `n` for command `cmd_teste`: invalid type: floating point `6.0`, expected usize");
  EXPECT_EQ(*a.inteiro_u32("k"), 6u);
  // The conversion is allowed the other way: the integer 6 is accepted where a number is expected.
  EXPECT_EQ(*a.numero("k"), 6.0);
  EXPECT_EQ(a.booleano("s").error(),
            "invalid args `s` for command `cmd_teste`: invalid type: string \"x\", expected a boolean");
  // Optional arguments: missing or null is absent; a wrong type still fails.
  EXPECT_EQ(*a.texto_opcional("nome"), std::nullopt);
  EXPECT_EQ(*a.texto_opcional("falta"), std::nullopt);
  // There are two layers to open: the outer one is the result, which may be an error, and the
  // inner one is the optional value.
  EXPECT_EQ(**a.texto_opcional("s"), "x");
  EXPECT_FALSE(a.dia_opcional("d"));  // a time after the day is refused
  EXPECT_EQ(**a.dia_opcional("dia"), (Dia{2024, 3, 5}));
  // The same text that the day reader refused is accepted here, where a time is expected.
  EXPECT_EQ(a.data_hora("d")->hora, 8u);
  EXPECT_EQ(a.pares_de_numeros("p1").error(),
            "invalid args `p1` for command `cmd_teste`: invalid length 1, expected a tuple of size 2");
  EXPECT_EQ(a.pares_de_numeros("p3").error(),
            "invalid args `p3` for command `cmd_teste`: invalid length 3, expected a tuple of size 2");
  EXPECT_EQ(a.pares_de_numeros("pok")->at(0).second, 2.5);
  // The items are read one by one: "a" passes and 1 is refused. The error names the argument, not
  // the position in the list.
  EXPECT_EQ(a.textos("lista").error(),
            "invalid args `lista` for command `cmd_teste`: invalid type: integer `1`, expected a string");

  // Not an object: there are no named arguments at all.
  const Json lista = Json::lista();
  EXPECT_EQ(Argumentos("cmd_teste", lista).texto("nome").error(),
            "invalid args `nome` for command `cmd_teste`: command cmd_teste expected a value for key nome "
            "but the IPC call used a bytes payload");
}

// Reads two required arguments in order: with both missing only the first is named.
Resultado<Json> dois_argumentos(Aplicativo&, const Argumentos& args) {
  std::string a, b;
  QL_TENTAR(a, args.texto("nome"));
  QL_TENTAR(b, args.texto("termo"));
  return Json(a + b);
}

Resultado<Json> lanca(Aplicativo&, const Argumentos&) { throw std::runtime_error("quebrou"); }

TEST(Despacho, PrimeiroArgumentoAusenteENomeado) {
  Coletor c;
  // A Comando made here with the local handler replaces the table's entry, so the test depends on
  // the dispatcher and not on what the real command does.
  const Comando cmd{"buscar_no_historico", TipoDeComando::sincrono, &dois_argumentos};
  despachar(app_de_teste(), cmd, Chamada{"buscar_no_historico", Json::objeto(), c.canal()});
  EXPECT_EQ(c.esperar().json,
            texto_json("invalid args `nome` for command `buscar_no_historico`: command buscar_no_historico "
                       "missing required key nome"));
  ASSERT_EQ(c.respostas.size(), 1u);
}

// Both types are tried because the exception has to be caught in each way of running a handler,
// and turned into a rejection that carries the command's name and the exception's text.
TEST(Despacho, ManipuladorQueLancaRespondeUmaVez) {
  for (auto tipo : {TipoDeComando::sincrono, TipoDeComando::assincrono}) {
    Coletor c;
    const Comando cmd{"comando_que_lanca", tipo, &lanca};
    despachar(app_de_teste(), cmd, Chamada{"comando_que_lanca", Json::objeto(), c.canal()});
    auto r = c.esperar();
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.json, texto_json("falha inesperada em comando_que_lanca: quebrou"));
    // The first answer has already arrived; the pause gives a wrong second one time to show up
    // before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard t(c.m);
    EXPECT_EQ(c.respostas.size(), 1u);
  }
}

TEST(Despacho, CanalRespondeUmaSoVez) {
  Coletor c;
  {
    CanalDeResposta canal = c.canal();
    canal.aceitar(Json(1));
    canal.rejeitar("de novo");
  }
  // The second answer is ignored, and destroying a channel that has already answered adds nothing.
  EXPECT_EQ(c.respostas.size(), 1u);
  {
    CanalDeResposta esquecido = c.canal();  // dropped without an answer
  }
  // Dropping an unanswered channel delivers a rejection, so a caller is not left waiting. The
  // count goes from 1 to 2.
  ASSERT_EQ(c.respostas.size(), 2u);
  EXPECT_FALSE(c.respostas[1].sucesso);
}

// Counts the handlers that have started, so the test can tell that both are running before it lets
// them go.
std::atomic<int> g_em_execucao{0};
std::promise<void> g_liberar;
// Shared, because two handlers wait for the same release. It must be defined after g_liberar,
// whose future it takes. A promise can be set only once, so another test that needs to hold its
// handlers needs its own pair.
std::shared_future<void> g_liberado = g_liberar.get_future().share();

Resultado<Json> espera_liberacao(Aplicativo&, const Argumentos&) {
  ++g_em_execucao;
  g_liberado.wait();
  return Json(true);
}

// Needs an application able to run two asynchronous handlers at once: with room for only one, the
// second would never start and the loop below would not end.
TEST(Despacho, AssincronosRodamLadoALadoERespondemDepois) {
  Coletor c;
  const Comando cmd{"testar_ia", TipoDeComando::assincrono, &espera_liberacao};
  despachar(app_de_teste(), cmd, Chamada{"testar_ia", Json::objeto(), c.canal()});
  despachar(app_de_teste(), cmd, Chamada{"testar_ia", Json::objeto(), c.canal()});
  // Both started and neither has answered: the dispatcher returned at once.
  while (g_em_execucao.load() < 2) std::this_thread::yield();
  {
    std::lock_guard t(c.m);
    EXPECT_TRUE(c.respostas.empty());
  }
  g_liberar.set_value();
  c.esperar(2);
  EXPECT_EQ(c.respostas[0].json, "true");
  EXPECT_EQ(c.respostas[1].json, "true");
}

TEST(Estado, TravaEnvenenadaEAvisada) {
  Transcricao t;
  EXPECT_TRUE(t.sessao.travar().has_value());
  try {
    // The guard is destroyed while the exception is on its way out, and the lock remembers that as
    // poison.
    auto g = t.sessao.travar();
    throw std::runtime_error("falha com a trava na mão");
  } catch (const std::exception&) {
  }
  EXPECT_TRUE(t.sessao.envenenado());
  EXPECT_FALSE(t.sessao.travar().has_value());
  EXPECT_EQ(kEstadoDaGravacaoTravado, "estado da gravação travado");
  // Still usable by those who may go on regardless.
  auto g = t.sessao.travar_mesmo_envenenado();
  // The poisoned lock still gives access to the value, which here is a session that was never
  // started.
  EXPECT_FALSE(g->has_value());
  // Other parts keep their own locks.
  EXPECT_TRUE(t.conversa->travar().has_value());
}

TEST(ComandosEmbutidos, RespostasFixas) {
  auto r = chamar("mudancas_de_sintomas", R"({"itens":[[5,7],[8,5.5],[3,4]]})");
  // Each pair is the score before and after. From 5 to 7 is 2 points worse, from 8 to 5.5 is 2.5
  // better, written with a decimal comma, and the single point from 3 to 4 yields null. The nulls
  // keep the reply aligned with the items sent.
  EXPECT_EQ(r.json, R"(["piora de 2 pontos","melhora de 2,5 pontos",null])");
  EXPECT_EQ(chamar("mudancas_de_sintomas", R"({"itens":[]})").json, "[]");
  EXPECT_FALSE(chamar("mudancas_de_sintomas", R"({"itens":[[5]]})").sucesso);
  r = chamar("instrucoes_de_fabrica_do_prontuario", R"({"retorno":false})");
  auto texto = ler_json(r.json);
  ASSERT_TRUE(texto && texto->e_texto());
  // This is the exact length in bytes, so a change to the built-in text, even to one accent, has
  // to be matched here.
  EXPECT_EQ(texto->texto().size(), 1240u);
  r = chamar("instrucoes_de_fabrica_do_prontuario", R"({"retorno":true})");
  texto = ler_json(r.json);
  EXPECT_EQ(texto->texto().size(), 1526u);
  // Thirteen line breaks and none at the end make fourteen lines.
  EXPECT_EQ(std::count(texto->texto().begin(), texto->texto().end(), '\n'), 13);
  EXPECT_NE(texto->texto().back(), '\n');
  // An argument the command does not know is ignored, not refused.
  r = chamar("faixas_das_medidas", R"({"qualquer":1})");
  // The 54 characters cover just the opening bracket and the first entry with its comma. They also
  // fix the number format: whole limits are written as 2.0 and 400.0.
  EXPECT_EQ(r.json.substr(0, 54), R"([{"key":"weightKg","unit":"kg","min":2.0,"max":400.0},)");
}

}  // namespace
}  // namespace quorlane
