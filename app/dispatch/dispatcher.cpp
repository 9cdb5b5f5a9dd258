#include "app/dispatch/dispatcher.hpp"

#include <algorithm>
#include <exception>

#include "core/common/system_reasons.hpp"

namespace quorlane {

const Comando* procurar_comando(std::string_view nome) {
  const auto tabela = tabela_de_comandos();
  auto it = std::lower_bound(tabela.begin(), tabela.end(), nome,
                             [](const Comando& c, std::string_view n) { return c.nome < n; });
  if (it == tabela.end() || it->nome != nome) return nullptr;
  return &*it;
}

namespace {

// Runs the handler and answers; nothing escapes, whatever the handler does.
void executar(Aplicativo& app, const Comando& comando, Chamada& chamada) {
  try {
    if (!comando.manipulador) {
      chamada.resposta.rejeitar(std::string(kComandoIndisponivel) + std::string(comando.nome));
      return;
    }
    const Argumentos args(comando.nome, chamada.argumentos);
    Resultado<Json> r = comando.manipulador(app, args);
    if (r) {
      chamada.resposta.aceitar(*r);
    } else {
      chamada.resposta.rejeitar(r.error());
    }
  } catch (const std::exception& e) {
    chamada.resposta.rejeitar("falha inesperada em " + std::string(comando.nome) + ": " + texto_da_excecao(e));
  } catch (...) {
    chamada.resposta.rejeitar("falha inesperada em " + std::string(comando.nome));
  }
}

}  // namespace

bool despachar_comando(Aplicativo& app, Chamada&& chamada) {
  const Comando* comando = procurar_comando(chamada.nome);
  if (!comando) {
    chamada.resposta.descartar();
    return false;
  }
  despachar(app, *comando, std::move(chamada));
  return true;
}

void despachar(Aplicativo& app, const Comando& comando, Chamada&& chamada) {
  if (comando.tipo == TipoDeComando::assincrono) {
    app.tarefas().executar([&app, comando, c = std::move(chamada)]() mutable {
      executar(app, comando, c);
    });
    return;
  }
  executar(app, comando, chamada);
}

}  // namespace quorlane
