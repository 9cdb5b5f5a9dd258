#pragma once
// The application context that the window is built from: the product's
// identity, its one window, the embedded page and what the page may ask of
// the shell. It is compiled into the program; nothing of it is read from disk.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

struct ArquivoDaPagina {
  std::string_view caminho;  // "/index.html", "/assets/index-HASH.js", ...
  std::string_view tipo;     // content type
  std::span<const unsigned char> conteudo;
};

struct JanelaConfigurada {
  std::string rotulo = "main";
  std::string titulo;
  std::string pagina = "index.html";
  int largura = 0;  // inner size
  int altura = 0;
  int largura_minima = 0;
  int altura_minima = 0;
  bool centralizada = true;
};

struct ContextoDaAplicacao {
  std::string nome_do_produto;
  std::string identificador;
  std::string versao;
  JanelaConfigurada janela;
  // The language the web view uses for the page whatever the system's locale:
  // it decides, among other things, how date fields write a day.
  std::string idioma_da_pagina;
  std::vector<ArquivoDaPagina> pagina;
  std::string icone;  // path of the page file that is also the window's icon
  // Content-Security-Policy of every page file.
  std::string politica_de_conteudo;
  // The shell operations granted to the window, as "plugin|operation".
  std::vector<std::string> operacoes_permitidas;
};

}  // namespace quorlane
