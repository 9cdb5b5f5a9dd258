#pragma once
// The desktop shell: one GTK window holding a WebKitGTK web view that shows
// the embedded page.
//
// - The page is served from memory on the scheme "app:" with a strict
//   Content-Security-Policy; local files (photos, the report logo) on the
//   scheme "appimg:", confined to the file scope.
// - Commands arrive over a script-message handler with reply; every message
//   must carry the per-run key. Names beginning "plugin:" go to the shell's
//   services, every other name to the command handler.
// - Events reach the page by calling its function with JSON arguments.
// - Replies and events from other threads are posted to the GLib main loop;
//   posting never waits for it.
// - Navigation away from the page and new windows are refused.
// - With automation on, WebKitWebDriver may drive the window, and the
//   services that would reach outside (dialogs, clipboard, opener, restart)
//   answer from a queue or write what they would have done to a log.
//
// GTK and WebKit are touched only on the main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <map>
#include <string_view>
#include <vector>

#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "platform/shell/arguments.hpp"
#include "platform/shell/context.hpp"
#include "platform/shell/file_scope.hpp"
#include "platform/shell/protocol.hpp"
#include "platform/shell/window_events.hpp"

namespace quorlane {

struct OpcoesDoShell {
  bool automacao = false;
  // Automation: where the services write what they would have done.
  std::filesystem::path registro;
  // The program and its arguments, for a restart.
  std::vector<std::string> argumentos;
  // Automation: every call's name goes to the log as `comando {"nome":…}`.
  bool registrar_comandos = false;
  // Automation: the answers of these calls (by name) reach the page only
  // this many milliseconds after they are given, so that a test can choose
  // which of two answers arrives first.
  std::map<std::string, unsigned, std::less<>> respostas_seguradas;
  // Automation with a fixed clock: the "now" the page stamps what it stores
  // with ("%Y-%m-%dT%H:%M:%S"), so the page and the program tell one time.
  std::optional<std::string> agora_da_pagina;
};

// One operation of a service that the program adds (the automation seams).
using OperacaoDeServico = std::function<void(const std::string& operacao, const Json& argumentos,
                                             CanalDeResposta resposta)>;

class Shell {
 public:
  // Makes the per-run key of the command channel; touches no display yet.
  explicit Shell(OpcoesDoShell opcoes);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // --- Configuration, before construir ---------------------------------------

  // One of the shell's own services: "opener", "dialog", "clipboard-manager",
  // "updater", "process". The core services "app" and "window" are always on.
  void registrar_plugin(std::string_view id);
  // A service of the program's own; all its operations are granted.
  void registrar_plugin(std::string_view id, OperacaoDeServico operacao);

  void ao_evento_da_janela(std::function<void(EventoDaJanela)> ouvinte);
  // Receives every call whose name does not begin "plugin:"; false when the
  // name is no command (the shell then answers "Command … not found").
  void ao_receber_comando(std::function<bool(Chamada&&)> manipulador);
  // Runs once on the main thread when the event loop has started.
  void ao_configurar(std::function<void()> etapa);

  // --- Usable from any thread ---------------------------------------------------

  EmissorDeEventos emissor();
  EscopoDeArquivos& escopo();
  bool automacao() const;
  // Automation: one line in the log.
  void registrar(std::string_view area, const Json& dados);
  // Automation: the answer of the next file dialog (a path, a list, or null).
  void enfileirar_resposta_de_dialogo(Json resposta);

  // --- Building and running -----------------------------------------------------

  // Opens the display and builds the window; the error describes the failure.
  // When the program already runs in this user session, its window is
  // brought to the front instead, and nothing is built here.
  [[nodiscard]] Resultado<void> construir(const ContextoDaAplicacao& contexto);
  // True after construir handed the start over to the running program.
  bool outra_em_execucao() const;
  // Runs the event loop until the window has closed; the loop's exit code
  // (0 at once when another copy of the program took over).
  int executar();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorlane
