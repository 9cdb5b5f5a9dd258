#pragma once
// The window's "updater" service, which the page drives (check, download,
// install): the platform updater run on the task pool, the downloaded
// package held for the rest of the run. The restart is the page's next call.

#include "app/application.hpp"
#include "platform/shell/shell.hpp"
#include "platform/updater/updater.hpp"

namespace quorlane {

// The options of the shipped program: the configured address and key, this
// build's version, the running installation.
OpcoesDoAtualizador opcoes_do_atualizador_de_fabrica();

void registrar_servico_de_atualizacao(Shell& shell, Aplicativo& app, OpcoesDoAtualizador opcoes);

}  // namespace quorlane
