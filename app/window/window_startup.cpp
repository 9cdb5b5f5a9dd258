// Start-up of the window program. Linked only into the programs that open
// the window (quorlane-tools and the window tests), so that the command-line
// tool and the core tests never pull in GTK.
#include "app/window/window_startup.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/config/app_config.hpp"
#include "app/dispatch/dispatcher.hpp"
#include "app/llm/live_structuring.hpp"
#include "app/speech/engine/cpu_backend.hpp"
#include "app/speech/model_catalogue.hpp"
#include "app/speech/segments.hpp"
#include "app/startup.hpp"
#include "app/window/update_service.hpp"
#include "app/state.hpp"
#include "core/common/system_reasons.hpp"
#include "platform/clock/clock.hpp"
#include "platform/credentials/credentials.hpp"
#include "platform/opener/opener_recording.hpp"
#include "platform/shell/shell.hpp"
#include "platform/volumes/volumes_fixed.hpp"

namespace quorlane {

namespace {

[[noreturn]] void terminar(int codigo) {
  std::fflush(nullptr);
  // Nothing to tear down: the managed states live until the process ends,
  // and the watcher thread is never joined.
  std::_Exit(codigo);
}

[[noreturn]] void terminar_com(int codigo, const std::string& linha) {
  std::fprintf(stderr, "%s\n", linha.c_str());
  terminar(codigo);
}

struct OpcoesDaLinha {
  bool automacao = false;
  std::filesystem::path registro;
  std::filesystem::path pasta_de_dados;
  // Automation only: a stand-in update server, its key, its TLS trust and the
  // installation to update.
  std::string atualizacao;
  std::string chave_de_atualizacao;
  std::filesystem::path autoridades;
  std::filesystem::path instalacao;
  // Automation only: the speech-model catalogue (synthetic models, a local
  // download server).
  std::filesystem::path modelos_de_fala;
  // Automation only: every call's name in the log, and answers held back.
  bool registrar_comandos = false;
  std::map<std::string, unsigned, std::less<>> respostas_seguradas;
};

// "NOME:MS": the answers of the call NOME reach the page MS ms late.
bool ler_resposta_segurada(std::string_view texto, OpcoesDaLinha& o) {
  const auto dois_pontos = texto.rfind(':');
  if (dois_pontos == std::string_view::npos || dois_pontos == 0) return false;
  const std::string_view ms = texto.substr(dois_pontos + 1);
  unsigned valor = 0;
  const auto [fim, erro] = std::from_chars(ms.data(), ms.data() + ms.size(), valor);
  if (erro != std::errc() || fim != ms.data() + ms.size() || ms.empty()) return false;
  o.respostas_seguradas[std::string(texto.substr(0, dois_pontos))] = valor;
  return true;
}

// The program takes one argument of its own, a card's folder or data file to
// open (cartao_inicial), and the end-to-end harness's: --automation, and with
// it --registro=FILE, --pasta-de-dados=DIR and the update test's
// --atualizacao=URL, --chave-de-atualizacao=KEY, --autoridades=FILE (also
// trusted by the model downloads), --instalacao=DIR, --modelos-de-fala=FILE,
// --registrar-comandos and --segurar-resposta=NOME:MS (repeatable).
OpcoesDaLinha ler_linha_de_comando(int argc, char** argv) {
  OpcoesDaLinha o;
  std::vector<std::string> outras;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--automation") {
      o.automacao = true;
    } else {
      outras.push_back(a);
    }
  }
  for (const auto& a : outras) {
    if (o.automacao && a.starts_with("--registro=")) {
      o.registro = a.substr(11);
    } else if (o.automacao && a.starts_with("--pasta-de-dados=")) {
      o.pasta_de_dados = a.substr(17);
    } else if (o.automacao && a.starts_with("--atualizacao=")) {
      o.atualizacao = a.substr(14);
    } else if (o.automacao && a.starts_with("--chave-de-atualizacao=")) {
      o.chave_de_atualizacao = a.substr(23);
    } else if (o.automacao && a.starts_with("--autoridades=")) {
      o.autoridades = a.substr(14);
    } else if (o.automacao && a.starts_with("--instalacao=")) {
      o.instalacao = a.substr(13);
    } else if (o.automacao && a.starts_with("--modelos-de-fala=")) {
      o.modelos_de_fala = a.substr(18);
    } else if (o.automacao && a == "--registrar-comandos") {
      o.registrar_comandos = true;
    } else if (o.automacao && a.starts_with("--segurar-resposta=") &&
               ler_resposta_segurada(std::string_view(a).substr(19), o)) {
      // kept in respostas_seguradas
    } else if (!a.starts_with("-")) {
      // a card's path: cartao_inicial reads it from the program's arguments
    } else {
      terminar_com(2, "uso: quorlane-tools (argumento desconhecido: " + a + ")");
    }
  }
  return o;
}

struct TrabalhoDoContexto {
  const std::function<Resultado<ContextoDaAplicacao>()>* montar = nullptr;
  std::optional<Resultado<ContextoDaAplicacao>> resultado;
  std::string falha_inesperada;
};

void* executar_contexto(void* dados) {
  auto* t = static_cast<TrabalhoDoContexto*>(dados);
  pthread_setname_np(pthread_self(), kNomeDaThreadDoContexto);
  try {
    t->resultado = (*t->montar)();
  } catch (const std::exception& e) {
    t->falha_inesperada = texto_da_excecao(e);
  } catch (...) {
    t->falha_inesperada = "falha desconhecida";
  }
  return nullptr;
}

// Builds the context on its own thread with an 8 MiB stack and waits for it.
ContextoDaAplicacao montar_contexto_em_thread(
    const std::function<Resultado<ContextoDaAplicacao>()>& montar) {
  TrabalhoDoContexto trabalho;
  trabalho.montar = &montar;
  pthread_attr_t atributos;
  pthread_attr_init(&atributos);
  int erro = pthread_attr_setstacksize(&atributos, kPilhaDaThreadDoContexto);
  pthread_t thread{};
  if (erro == 0) erro = pthread_create(&thread, &atributos, &executar_contexto, &trabalho);
  pthread_attr_destroy(&atributos);
  if (erro != 0)
    terminar_com(1, std::string("unable to create thread with 8MiB stack: ") + std::strerror(erro));
  pthread_join(thread, nullptr);
  std::string motivo = trabalho.falha_inesperada;
  if (motivo.empty() && trabalho.resultado && !*trabalho.resultado)
    motivo = trabalho.resultado->error();
  if (motivo.empty() && !trabalho.resultado) motivo = "sem resultado";
  if (!motivo.empty())
    terminar_com(101, "the generated application context failed during its creation: " + motivo);
  return std::move(**trabalho.resultado);
}

// The automation seams the end-to-end tests drive: an event from another
// thread, the file scope without saving preferences, the next dialog
// answers, a stand-in recording that the close must wait for, and speech
// added to the conversation as the recording worker adds it.
void registrar_servicos_de_automacao(Shell& shell, Aplicativo& app) {
  shell.registrar_plugin("automacao", [&shell, &app](const std::string& op, const Json& args,
                                                     CanalDeResposta resposta) {
    const Argumentos a("plugin:automacao|" + op, args);
    if (op == "emitir_de_outra_thread") {
      auto evento = a.texto("evento");
      if (!evento) return resposta.rejeitar(evento.error());
      const Json* dados = a.procurar("dados");
      std::thread([&app, evento = *evento, dados = dados ? *dados : Json(),
                   r = std::move(resposta)]() mutable {
        app.emitir(evento, dados);
        r.aceitar(Json());
      }).detach();
      return;
    }
    if (op == "permitir_pasta_e_logo") {
      auto pasta = a.texto_opcional("patientsFolder");
      auto logo = a.texto_opcional("logoPath");
      if (!pasta) return resposta.rejeitar(pasta.error());
      if (!logo) return resposta.rejeitar(logo.error());
      Prefs prefs;
      prefs.patientsFolder = *pasta;
      prefs.reportHeader.logoPath = *logo;
      permitir_pasta_e_logo(app, prefs);
      return resposta.aceitar(Json());
    }
    if (op == "responder_dialogo") {
      const Json* r = a.procurar("resposta");
      shell.enfileirar_resposta_de_dialogo(r ? *r : Json());
      return resposta.aceitar(Json());
    }
    if (op == "iniciar_gravacao_de_teste") {
      auto slot = app.transcricao().sessao.travar();
      if (!slot) return resposta.rejeitar(std::string(kEstadoDaGravacaoTravado));
      if (**slot) return resposta.rejeitar("já há uma gravação em andamento");
      auto controle = std::make_shared<ControleDaGravacao>();
      std::thread t([&shell, controle] {
        while (!controle->parar.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Closing the recording file takes a moment; the close must wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        controle->terminou.store(true);
        shell.registrar("gravacao", Json::objeto().com("etapa", "terminou"));
      });
      **slot = SessaoDeGravacao{controle, std::move(t)};
      shell.registrar("gravacao", Json::objeto().com("etapa", "iniciou"));
      return resposta.aceitar(Json());
    }
    if (op == "acrescentar_falas_de_teste") {
      auto trechos = a.ler<ler_lista<ler_segment>>("trechos");
      if (!trechos) return resposta.rejeitar(trechos.error());
      auto final = a.booleano("final");
      if (!final) return resposta.rejeitar(final.error());
      {
        auto conversa = app.transcricao().conversa->travar();
        if (!conversa) return resposta.rejeitar(std::string(kConversaTravada));
        for (const Segment& s : *trechos) (*conversa)->trechos.push_back(s);
      }
      for (const Segment& s : *trechos) app.emitir(kEventoDeTrecho, para_json(s));
      estruturar_se_preciso(app, *final);
      return resposta.aceitar(Json());
    }
    resposta.rejeitar("operação não permitida: plugin:automacao|" + op);
  });
}

}  // namespace

void iniciar_aplicativo(int argc, char** argv) {
  iniciar_aplicativo_com(argc, argv, PecasDoInicio{&montar_contexto_da_aplicacao});
}

void iniciar_aplicativo_com(int argc, char** argv, PecasDoInicio pecas) {
  const OpcoesDaLinha linha = ler_linha_de_comando(argc, argv);
  bool relogio_fixo = false;
  if (linha.automacao) {
    if (const char* agora = std::getenv("QUORLANE_AGORA"); agora && *agora) {
      if (!relogio::fixar_pelo_texto(agora))
        terminar_com(2, std::string("QUORLANE_AGORA inválido: ") + agora);
      relogio_fixo = true;
    }
  }

  // The builder (it makes the channel's per-run key) and the plugins, in order.
  OpcoesDoShell opcoes_do_shell;
  opcoes_do_shell.automacao = linha.automacao;
  // The page stamps what it stores with the same fixed time as the program.
  if (relogio_fixo)
    opcoes_do_shell.agora_da_pagina = formatar_data_hora(relogio::agora(), "%Y-%m-%dT%H:%M:%S");
  opcoes_do_shell.registro = linha.registro;
  opcoes_do_shell.registrar_comandos = linha.registrar_comandos;
  opcoes_do_shell.respostas_seguradas = linha.respostas_seguradas;
  for (int i = 0; i < argc; ++i) opcoes_do_shell.argumentos.emplace_back(argv[i]);
  static Shell shell(std::move(opcoes_do_shell));
  for (const char* plugin : {"opener", "dialog", "clipboard-manager", "updater", "process"})
    shell.registrar_plugin(plugin);

  // The managed states (ErroDoBanco, Transcricao, Estruturado) are created
  // empty with the application handle, which lives until the process exits.
  OpcoesDoAplicativo opcoes;
  opcoes.pasta_de_dados =
      linha.pasta_de_dados.empty() ? pasta_de_dados_padrao() : linha.pasta_de_dados;
  opcoes.credenciais = criar_cofre_do_sistema();
  opcoes.emitir = shell.emissor();
  for (int i = 1; i < argc; ++i) opcoes.argumentos.emplace_back(argv[i]);
  // Folders standing in for inserted cards, for the end-to-end tests only.
  if (linha.automacao) opcoes.volumes = volumes_do_ambiente();
  if (!linha.autoridades.empty()) opcoes.autoridades_confiaveis = linha.autoridades;
  if (!linha.modelos_de_fala.empty()) {
    auto catalogo = ler_catalogo_de_modelos(linha.modelos_de_fala);
    if (!catalogo) terminar_com(2, "--modelos-de-fala: " + catalogo.error());
    opcoes.modelos_de_fala = std::move(*catalogo);
  }
  opcoes.permitir_pasta_e_logo = [](const Prefs& prefs) {
    abrir_escopo_de_arquivos(shell.escopo(), prefs);
  };
  // Automation: the folders that would be shown in the file manager go to the log.
  if (linha.automacao)
    opcoes.abridor = std::make_shared<AbridorQueRegistra>([](const std::filesystem::path& pasta) {
      shell.registrar("opener", Json::objeto().com("path", pasta.string()));
    });
  static Aplicativo app(std::move(opcoes));

  if (linha.automacao) {
    shell.ao_evento_da_janela([](EventoDaJanela evento) {
      if (evento == EventoDaJanela::pedido_de_fechar)
        shell.registrar("janela", Json::objeto().com("etapa", "pedido_de_fechar"));
      tratar_evento_da_janela(app, evento);
      if (evento == EventoDaJanela::pedido_de_fechar)
        shell.registrar("janela", Json::objeto().com("etapa", "fechando"));
    });
  } else {
    shell.ao_evento_da_janela([](EventoDaJanela evento) { tratar_evento_da_janela(app, evento); });
  }
  shell.ao_receber_comando(
      [](Chamada&& chamada) { return despachar_comando(app, std::move(chamada)); });
  shell.ao_configurar([] { configurar_aplicativo(app); });
  if (linha.automacao) registrar_servicos_de_automacao(shell, app);
  OpcoesDoAtualizador atualizador = opcoes_do_atualizador_de_fabrica();
  if (!linha.atualizacao.empty()) atualizador.endereco = linha.atualizacao;
  if (!linha.chave_de_atualizacao.empty()) atualizador.chave_publica = linha.chave_de_atualizacao;
  if (!linha.autoridades.empty()) atualizador.autoridades = linha.autoridades;
  if (!linha.instalacao.empty()) atualizador.instalacao = linha.instalacao;
  registrar_servico_de_atualizacao(shell, app, std::move(atualizador));

  // The speech library's processor kernels are chosen for this PC while the
  // page's context is built, and joined before the window opens: no model
  // loads before, and no choice is still loading when the program ends. (A
  // first model load makes the choice itself where this did not run.)
  std::thread plugins_da_cpu([] { (void)carregar_plugin_da_cpu(); });
  const ContextoDaAplicacao contexto = montar_contexto_em_thread(pecas.montar_contexto);
  plugins_da_cpu.join();

  if (auto r = shell.construir(contexto); !r)
    terminar_com(1, "erro ao iniciar o Quorlane Tools: " + r.error());

  terminar(shell.executar());
}

}  // namespace quorlane
