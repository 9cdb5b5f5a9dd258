/*
 * Answers the page's updater calls with tasks on the application's pool. One shared state links
 * the steps: a check stores the offer it found, a download fetches the package of that offer, and
 * an install uses the stored package. A step whose input is missing is rejected with a message, so
 * the page has to keep this order. The mutex is not held during the network calls or the install.
 */
#include "app/window/update_service.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "app/config/updater.hpp"
#include "app/version.hpp"

namespace quorlane {

namespace {

struct EstadoDaAtualizacao {
  std::mutex m;
  std::optional<OfertaDeAtualizacao> oferta;
  std::optional<PacoteVerificado> pacote;
};

Json para_json(const OfertaDeAtualizacao& o, std::string_view atual) {
  Json j = Json::objeto();
  j.com("version", o.versao).com("currentVersion", std::string(atual)).com("date", valor_ou_nulo(o.data));
  j.com("body", valor_ou_nulo(o.notas));
  return j;
}

}  // namespace

OpcoesDoAtualizador opcoes_do_atualizador_de_fabrica() {
  OpcoesDoAtualizador o;
  o.endereco = std::string(config::kEnderecoDeAtualizacao);
  o.chave_publica = std::string(config::kChaveDeAtualizacao);
  o.versao_atual = kVersao;
  return o;
}

void registrar_servico_de_atualizacao(Shell& shell, Aplicativo& app, OpcoesDoAtualizador opcoes) {
  // Shared ownership keeps the state and the options alive for tasks that run after the handler
  // has returned.
  auto estado = std::make_shared<EstadoDaAtualizacao>();
  auto compartilhadas = std::make_shared<const OpcoesDoAtualizador>(std::move(opcoes));
  shell.registrar_plugin("updater", [&app, estado, compartilhadas](const std::string& op, const Json&,
                                                                  CanalDeResposta canal) {
    // The network and the install never run on the window's thread.
    auto tarefa = [estado, compartilhadas, op](CanalDeResposta& c) {
      const OpcoesDoAtualizador& o = *compartilhadas;
      auto baixar = [&]() -> Resultado<void> {
        std::optional<OfertaDeAtualizacao> oferta;
        {
          std::lock_guard t(estado->m);
          // Works on a copy, so a check that finishes during the download can replace the stored
          // offer without disturbing it.
          oferta = estado->oferta;
        }
        if (!oferta) return falha("nenhuma atualização foi encontrada antes de baixar");
        PacoteVerificado p;
        QL_TENTAR(p, baixar_atualizacao(o, *oferta));
        std::lock_guard t(estado->m);
        estado->pacote = std::move(p);
        return {};
      };
      auto instalar = [&]() -> Resultado<void> {
        std::optional<PacoteVerificado> p;
        {
          std::lock_guard t(estado->m);
          // Copied, not moved out, so the package is still there for another install call.
          p = estado->pacote;
        }
        if (!p) return falha("nenhum pacote de atualização foi baixado");
        return instalar_atualizacao(o, *p);
      };
      if (op == "check") {
        auto r = procurar_atualizacao(o);
        if (!r) return c.rejeitar(r.error());
        std::lock_guard t(estado->m);
        // A check that finds nothing stores an empty offer too, and a download after it is
        // refused.
        estado->oferta = *r;
        return c.aceitar(*r ? para_json(**r, o.versao_atual) : Json());
      }
      Resultado<void> r;
      if (op == "download") {
        r = baixar();
      } else if (op == "install") {
        r = instalar();
      } else if (op == "download_and_install") {
        r = baixar();
        // Without this test, a failed download could go on to install a package kept from an
        // earlier one.
        if (r) r = instalar();
      } else {
        return c.rejeitar("operação não permitida: plugin:updater|" + op);
      }
      if (!r) return c.rejeitar(r.error());
      c.aceitar(Json());
    };
    auto c = std::make_shared<CanalDeResposta>(std::move(canal));
    app.tarefas().executar([tarefa, c]() mutable { tarefa(*c); });
  });
}

}  // namespace quorlane
