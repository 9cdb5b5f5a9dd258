#include "app/config/app_config.hpp"

#include <algorithm>

#include "app/application.hpp"
#include "app/config/embedded_page.hpp"
#include "app/version.hpp"

namespace quorlane {

Resultado<ContextoDaAplicacao> montar_contexto_da_aplicacao() {
  ContextoDaAplicacao c;
  c.nome_do_produto = kNomeDoProduto;
  c.identificador = std::string(kIdentificadorDoAplicativo);
  c.versao = kVersao;

  c.janela.rotulo = "main";
  c.janela.titulo = kNomeDoProduto;
  c.janela.pagina = "index.html";
  c.janela.largura = 1280;
  c.janela.altura = 860;
  c.janela.largura_minima = 960;
  c.janela.altura_minima = 640;
  c.janela.centralizada = true;
  // The clinic reads dates day first, also on a PC set up in another language.
  c.idioma_da_pagina = "pt-BR";

  const auto arquivos = arquivos_da_pagina_embutida();
  c.pagina.assign(arquivos.begin(), arquivos.end());
  const auto tem = [&](std::string_view caminho) {
    return std::any_of(c.pagina.begin(), c.pagina.end(), [&](const ArquivoDaPagina& a) {
      return a.caminho == caminho && !a.conteudo.empty();
    });
  };
  if (!tem("/index.html")) return falha("a página embutida não tem /index.html");
  c.icone = "/icone.png";
  c.politica_de_conteudo = kPoliticaDeConteudo;

  // What the page may ask of the shell besides the commands; anything else
  // (reading the clipboard, a save dialog, exiting) is refused.
  c.operacoes_permitidas = {
      "app|version",      "app|name",
      "app|identifier",   "window|title",
      "window|set_title", "window|close",
      "dialog|open",      "clipboard-manager|write_text",
      "opener|open_url",  "opener|reveal_item_in_dir",
      "updater|check",    "updater|download",
      "updater|install",  "updater|download_and_install",
      "process|restart",
  };
  return c;
}

}  // namespace quorlane
