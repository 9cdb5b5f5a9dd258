// The desktop shell over GTK 3 and WebKitGTK 4.1.
#include "platform/shell/shell.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "core/common/text.hpp"
#include "platform/opener/opener.hpp"
#include "platform/shell/channel.hpp"
#include "platform/shell/web_process_pid.hpp"
#include "platform/updater/updater.hpp"

namespace quorlane {

namespace {

constexpr const char* kEsquemaDaPagina = "app";
constexpr const char* kEsquemaDeArquivos = "appimg";
constexpr const char* kNomeDoCanal = "quorlane";
// Shown by the window itself from the moment the page's process ends until
// the page is back (the page then says what was lost).
constexpr const char* kAvisoDaQueda =
    "A página do Quorlane Tools parou e está sendo carregada de novo. O que já estava guardado "
    "continua na pasta do paciente.";

std::string texto_de_erro(GError* erro) {
  std::string s = erro && erro->message ? erro->message : "erro desconhecido";
  if (erro) g_error_free(erro);
  return s;
}

// Runs `f` on the main loop, later; safe from any thread and never waits.
void no_laco(std::move_only_function<void()> f) {
  auto* caixa = new std::move_only_function<void()>(std::move(f));
  GSource* fonte = g_idle_source_new();
  g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      fonte,
      [](gpointer dados) -> gboolean {
        auto* f = static_cast<std::move_only_function<void()>*>(dados);
        (*f)();
        return G_SOURCE_REMOVE;
      },
      caixa, [](gpointer dados) { delete static_cast<std::move_only_function<void()>*>(dados); });
  g_source_attach(fonte, g_main_context_default());
  g_source_unref(fonte);
}

// A call of the page waiting for its answer. Owned by whoever answers it;
// touched and freed only on the main thread.
struct Pendente {
  WebKitScriptMessageReply* resposta = nullptr;
  JSCContext* contexto = nullptr;
  ~Pendente() {
    if (resposta) webkit_script_message_reply_unref(resposta);
    if (contexto) g_object_unref(contexto);
  }
};

void responder_agora(Pendente* p, bool sucesso, const std::string& json) {
  const std::string envelope = envelope_da_resposta(sucesso, json);
  JSCValue* valor = jsc_value_new_string(p->contexto, envelope.c_str());
  webkit_script_message_reply_return_value(p->resposta, valor);
  g_object_unref(valor);
  delete p;
}

// The answer channel of one call: whichever thread answers, the answer is
// posted to the main loop, and held there `atraso_ms` first when asked.
CanalDeResposta canal_para(Pendente* p, unsigned atraso_ms = 0) {
  return CanalDeResposta([p, atraso_ms](Resposta r) {
    no_laco([p, atraso_ms, r = std::move(r)]() mutable {
      if (atraso_ms == 0) return responder_agora(p, r.sucesso, r.json);
      auto* adiada = new std::move_only_function<void()>(
          [p, r = std::move(r)] { responder_agora(p, r.sucesso, r.json); });
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, atraso_ms,
          [](gpointer dados) -> gboolean {
            (*static_cast<std::move_only_function<void()>*>(dados))();
            return G_SOURCE_REMOVE;
          },
          adiada, [](gpointer dados) { delete static_cast<std::move_only_function<void()>*>(dados); });
    });
  });
}

void rejeitar_agora(Pendente* p, std::string_view mensagem) {
  responder_agora(p, false, texto_json(mensagem));
}

}  // namespace

struct Shell::Impl {
  OpcoesDoShell opcoes;
  std::string chave = nova_chave_do_canal();
  std::vector<std::string> plugins;
  std::map<std::string, OperacaoDeServico, std::less<>> servicos_do_programa;
  std::function<void(EventoDaJanela)> ouvinte;
  std::function<bool(Chamada&&)> comandos;
  std::function<void()> configurar;
  EscopoDeArquivos escopo;

  // Built by construir; main thread only.
  ContextoDaAplicacao contexto;
  std::set<std::string, std::less<>> permitidas;
  GtkWidget* janela = nullptr;
  WebKitWebView* vista = nullptr;
  // The window's own notice over the page while the page is being brought back.
  GtkWidget* aviso_da_queda = nullptr;
  GtkApplication* aplicacao = nullptr;
  bool construida = false;
  bool outra_em_execucao = false;

  std::mutex mutex_do_registro;
  std::mutex mutex_dos_dialogos;
  std::deque<Json> respostas_de_dialogo;
  int impressoes = 0;
  // When the page was last loaded again after its process ended.
  static constexpr gint64 kIntervaloEntreRecargasUs = 5 * G_USEC_PER_SEC;
  gint64 ultima_recarga = -kIntervaloEntreRecargasUs;
  // How long a page the window asked for may take to start loading before
  // its process is given up (see vigiar_a_volta); doubled at each new try,
  // so that a machine that is only slow still gets its page.
  static constexpr guint kPrimeiroPrazoDaPaginaS = 15;
  static constexpr guint kMaiorPrazoDaPaginaS = 120;
  guint prazo_da_pagina_s = kPrimeiroPrazoDaPaginaS;
  guint vigia_da_pagina = 0;

  // --- Automation log ---------------------------------------------------------
  void registrar(std::string_view area, const Json& dados) {
    if (opcoes.registro.empty()) return;
    std::lock_guard trava(mutex_do_registro);
    if (FILE* f = std::fopen(opcoes.registro.c_str(), "a")) {
      const std::string linha = std::string(area) + " " + escrever_compacto(dados) + "\n";
      std::fputs(linha.c_str(), f);
      std::fclose(f);
    }
  }

  // --- Commands ---------------------------------------------------------------
  unsigned atraso_de(std::string_view nome) const {
    const auto it = opcoes.respostas_seguradas.find(nome);
    return it == opcoes.respostas_seguradas.end() ? 0 : it->second;
  }

  void receber_mensagem(JSCValue* valor, WebKitScriptMessageReply* resposta) {
    auto* p = new Pendente{webkit_script_message_reply_ref(resposta),
                           JSC_CONTEXT(g_object_ref(jsc_value_get_context(valor)))};
    if (!jsc_value_is_string(valor)) {
      rejeitar_agora(p, kMensagemRecusada);
      return;
    }
    char* texto = jsc_value_to_string(valor);
    auto mensagem = ler_mensagem_da_pagina(texto ? texto : "", chave);
    g_free(texto);
    if (!mensagem) {
      rejeitar_agora(p, mensagem.error());
      return;
    }
    if (opcoes.registrar_comandos) registrar("comando", Json::objeto().com("nome", mensagem->nome));
    if (auto plugin = ler_nome_de_plugin(mensagem->nome); mensagem->nome.starts_with("plugin:")) {
      if (!plugin) {
        rejeitar_agora(p, texto_de_comando_inexistente(mensagem->nome));
        return;
      }
      servir(*plugin, mensagem->nome, mensagem->argumentos, p);
      return;
    }
    if (!comandos) {
      rejeitar_agora(p, texto_de_comando_inexistente(mensagem->nome));
      return;
    }
    const std::string nome = mensagem->nome;
    Chamada chamada{nome, std::move(mensagem->argumentos), canal_para(p, atraso_de(nome))};
    bool conhecido = false;
    try {
      conhecido = comandos(std::move(chamada));
    } catch (...) {
      // despachar_comando answers even when a handler throws; anything that
      // escapes here comes from before the call was handed over.
      conhecido = true;
    }
    // A name that is no command: the channel was let go unanswered.
    if (!conhecido) rejeitar_agora(p, texto_de_comando_inexistente(nome));
  }

  // --- Services ---------------------------------------------------------------
  void servir(const NomeDePlugin& nome, const std::string& completo, const Json& argumentos,
              Pendente* p) {
    const std::string chave_da_operacao = nome.plugin + "|" + nome.operacao;
    if (auto it = servicos_do_programa.find(nome.plugin); it != servicos_do_programa.end()) {
      it->second(nome.operacao, argumentos, canal_para(p, atraso_de(completo)));
      return;
    }
    const bool registrado = nome.plugin == "app" || nome.plugin == "window" ||
                            std::find(plugins.begin(), plugins.end(), nome.plugin) != plugins.end();
    if (!registrado) {
      rejeitar_agora(p, "plugin " + citar_valor(nome.plugin) + " not found");
      return;
    }
    if (!permitidas.contains(chave_da_operacao)) {
      rejeitar_agora(p, "operação não permitida: " + citar_valor(completo));
      return;
    }
    CanalDeResposta canal = canal_para(p, atraso_de(completo));
    const Argumentos args(completo, argumentos);
    try {
      executar_servico(nome.plugin, nome.operacao, args, argumentos, std::move(canal));
    } catch (...) {
      // A channel left unanswered rejects the call by itself.
    }
  }

  void executar_servico(const std::string& plugin, const std::string& op, const Argumentos& args,
                        const Json& argumentos, CanalDeResposta canal) {
    if (plugin == "app") {
      if (op == "version") return canal.aceitar(Json(contexto.versao));
      if (op == "name") return canal.aceitar(Json(contexto.nome_do_produto));
      if (op == "identifier") return canal.aceitar(Json(contexto.identificador));
    } else if (plugin == "window") {
      if (op == "title")
        return canal.aceitar(Json(janela ? gtk_window_get_title(GTK_WINDOW(janela)) : ""));
      if (op == "set_title") {
        auto titulo = args.texto("title");
        if (!titulo) return canal.rejeitar(titulo.error());
        if (janela) gtk_window_set_title(GTK_WINDOW(janela), titulo->c_str());
        return canal.aceitar(Json());
      }
      if (op == "print") {
        auto deitada = args.ler_opcional<ler_booleano>("landscape");
        if (!deitada) return canal.rejeitar(deitada.error());
        return imprimir(deitada->value_or(false), std::move(canal));
      }
      if (op == "close") {
        canal.aceitar(Json());
        // Later, so that the answer is not sent to a view already gone.
        no_laco([this] {
          if (janela) gtk_window_close(GTK_WINDOW(janela));
        });
        return;
      }
    } else if (plugin == "clipboard-manager") {
      if (op == "write_text") {
        auto texto = args.texto("text");
        if (!texto) return canal.rejeitar(texto.error());
        if (opcoes.automacao) {
          registrar("clipboard", Json::objeto().com("text", *texto));
        } else {
          GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
          gtk_clipboard_set_text(area, texto->c_str(), static_cast<gint>(texto->size()));
          gtk_clipboard_store(area);
        }
        return canal.aceitar(Json());
      }
    } else if (plugin == "opener") {
      if (op == "open_url") return abrir_endereco(args, argumentos, std::move(canal));
      if (op == "reveal_item_in_dir") return mostrar_na_pasta(argumentos, std::move(canal));
    } else if (plugin == "dialog") {
      if (op == "open") return abrir_dialogo(args, argumentos, std::move(canal));
    } else if (plugin == "process") {
      if (op == "restart") return reiniciar(std::move(canal));
    } else if (plugin == "updater") {
      return canal.rejeitar("a atualização ainda não está disponível");
    }
    canal.rejeitar("operação não permitida: " + citar_valor("plugin:" + plugin + "|" + op));
  }

  void abrir_endereco(const Argumentos& args, const Json& argumentos, CanalDeResposta canal) {
    auto url = args.texto("url");
    if (!url) return canal.rejeitar(url.error());
    if (const Json* com = argumentos.membro("with"); com && !com->nulo())
      return canal.rejeitar("o abridor não aceita escolher o programa");
    if (!endereco_abrivel(*url)) return canal.rejeitar("o abridor não abre este endereço: " + citar_valor(*url));
    if (opcoes.automacao) {
      registrar("opener", Json::objeto().com("url", *url));
      return canal.aceitar(Json());
    }
    GError* erro = nullptr;
    if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &erro))
      return canal.rejeitar("não consegui abrir o endereço: " + texto_de_erro(erro));
    canal.aceitar(Json());
  }

  void mostrar_na_pasta(const Json& argumentos, CanalDeResposta canal) {
    std::vector<std::string> caminhos;
    const Json* lista = argumentos.membro("paths");
    if (lista && lista->e_lista()) {
      for (const Json& c : lista->elementos()) {
        if (!c.e_texto()) return canal.rejeitar("caminho inválido para mostrar na pasta");
        caminhos.push_back(c.texto());
      }
    } else if (const Json* um = argumentos.membro("path"); um && um->e_texto()) {
      caminhos.push_back(um->texto());
    }
    if (caminhos.empty()) return canal.rejeitar("nenhum caminho para mostrar na pasta");
    for (const auto& c : caminhos) {
      std::error_code ec;
      if (c.empty() || c.front() != '/' || !std::filesystem::exists(c, ec))
        return canal.rejeitar("não encontrei o arquivo: " + citar_valor(c));
    }
    if (opcoes.automacao) {
      Json l = Json::lista();
      for (const auto& c : caminhos) l.acrescentar(Json(c));
      registrar("reveal", Json::objeto().com("paths", std::move(l)));
      return canal.aceitar(Json());
    }
    // The file manager's own interface selects the files; without it, the
    // folder of the first one is opened.
    if (pedir_ao_gerenciador_de_arquivos("ShowItems", {caminhos.begin(), caminhos.end()}))
      return canal.aceitar(Json());
    GError* erro = nullptr;
    const std::string pasta = std::filesystem::path(caminhos.front()).parent_path().string();
    gchar* uri = g_filename_to_uri(pasta.c_str(), nullptr, nullptr);
    const bool ok = uri && g_app_info_launch_default_for_uri(uri, nullptr, &erro);
    g_free(uri);
    if (!ok)
      return canal.rejeitar("não consegui mostrar o arquivo na pasta: " + texto_de_erro(erro));
    canal.aceitar(Json());
  }

  void abrir_dialogo(const Argumentos& args, const Json& argumentos, CanalDeResposta canal) {
    auto pasta = args.ler_opcional<ler_booleano>("directory");
    auto varios = args.ler_opcional<ler_booleano>("multiple");
    auto titulo = args.texto_opcional("title");
    auto inicial = args.texto_opcional("defaultPath");
    if (!pasta) return canal.rejeitar(pasta.error());
    if (!varios) return canal.rejeitar(varios.error());
    if (!titulo) return canal.rejeitar(titulo.error());
    if (!inicial) return canal.rejeitar(inicial.error());
    if (opcoes.automacao) {
      Json resposta;
      {
        std::lock_guard trava(mutex_dos_dialogos);
        if (!respostas_de_dialogo.empty()) {
          resposta = std::move(respostas_de_dialogo.front());
          respostas_de_dialogo.pop_front();
        }
      }
      registrar("dialog", Json::objeto().com("options", argumentos).com("answer", resposta));
      return canal.aceitar(resposta);
    }
    const bool escolher_pasta = pasta->value_or(false);
    GtkFileChooserNative* dialogo = gtk_file_chooser_native_new(
        titulo->value_or(escolher_pasta ? "Escolher pasta" : "Abrir arquivo").c_str(),
        janela ? GTK_WINDOW(janela) : nullptr,
        escolher_pasta ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Abrir", "_Cancelar");
    GtkFileChooser* seletor = GTK_FILE_CHOOSER(dialogo);
    gtk_file_chooser_set_select_multiple(seletor, varios->value_or(false));
    if (*inicial) gtk_file_chooser_set_current_folder(seletor, (*inicial)->c_str());
    if (const Json* filtros = argumentos.membro("filters"); filtros && filtros->e_lista()) {
      for (const Json& f : filtros->elementos()) {
        const Json* nome = f.membro("name");
        const Json* extensoes = f.membro("extensions");
        if (!extensoes || !extensoes->e_lista()) continue;
        GtkFileFilter* filtro = gtk_file_filter_new();
        gtk_file_filter_set_name(filtro, nome && nome->e_texto() ? nome->texto().c_str() : "");
        for (const Json& e : extensoes->elementos()) {
          if (!e.e_texto()) continue;
          // Patterns are case-sensitive; photos come as .jpg and .JPG alike.
          std::string minusc = e.texto(), maiusc = e.texto();
          for (auto& c : minusc) c = static_cast<char>(g_ascii_tolower(c));
          for (auto& c : maiusc) c = static_cast<char>(g_ascii_toupper(c));
          gtk_file_filter_add_pattern(filtro, ("*." + minusc).c_str());
          gtk_file_filter_add_pattern(filtro, ("*." + maiusc).c_str());
        }
        gtk_file_chooser_add_filter(seletor, filtro);
      }
    }
    struct Espera {
      CanalDeResposta canal;
      bool varios;
    };
    auto* espera = new Espera{std::move(canal), varios->value_or(false)};
    g_signal_connect(dialogo, "response",
                     G_CALLBACK(+[](GtkNativeDialog* d, gint r, gpointer dados) {
                       auto* espera = static_cast<Espera*>(dados);
                       Json resposta;
                       if (r == GTK_RESPONSE_ACCEPT) {
                         GSList* nomes = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                         Json lista = Json::lista();
                         for (GSList* n = nomes; n; n = n->next) {
                           lista.acrescentar(Json(static_cast<const char*>(n->data)));
                           g_free(n->data);
                         }
                         g_slist_free(nomes);
                         if (espera->varios) {
                           resposta = std::move(lista);
                         } else if (!lista.elementos().empty()) {
                           resposta = lista.elementos().front();
                         }
                       }
                       espera->canal.aceitar(resposta);
                       delete espera;
                       g_object_unref(d);
                     }),
                     espera);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
  }

  void reiniciar(CanalDeResposta canal) {
    if (opcoes.automacao) {
      registrar("restart", Json::objeto());
      return canal.aceitar(Json());
    }
    // The same way out as closing the window (a recording is stopped first),
    // then the installed program again, with its arguments: after an update
    // that is the new one.
    if (ouvinte) ouvinte(EventoDaJanela::pedido_de_fechar);
    if (auto r = iniciar_o_programa_de_novo(opcoes.argumentos); !r) return canal.rejeitar(r.error());
    canal.descartar();
    std::fflush(nullptr);
    std::_Exit(0);
  }

  // --- Page and local files ---------------------------------------------------
  void servir_pagina(WebKitURISchemeRequest* pedido) {
    std::string caminho = webkit_uri_scheme_request_get_path(pedido);
    if (caminho.empty() || caminho == "/") caminho = "/" + contexto.janela.pagina;
    for (const auto& arquivo : contexto.pagina) {
      if (arquivo.caminho != caminho) continue;
      GBytes* bytes = g_bytes_new_static(arquivo.conteudo.data(), arquivo.conteudo.size());
      GInputStream* fluxo = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
      responder_arquivo(pedido, fluxo, static_cast<gint64>(arquivo.conteudo.size()),
                        std::string(arquivo.tipo));
      g_object_unref(fluxo);
      return;
    }
    GError* erro =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "não existe na página: %s", caminho.c_str());
    webkit_uri_scheme_request_finish_error(pedido, erro);
    g_error_free(erro);
  }

  void servir_arquivo_local(WebKitURISchemeRequest* pedido) {
    const char* caminho = webkit_uri_scheme_request_get_path(pedido);
    const auto arquivo = escopo.resolver(caminho ? caminho : "");
    GFileInputStream* fluxo = nullptr;
    goffset tamanho = 0;
    if (arquivo) {
      GFile* f = g_file_new_for_path(arquivo->c_str());
      fluxo = g_file_read(f, nullptr, nullptr);
      if (fluxo) {
        GFileInfo* info =
            g_file_input_stream_query_info(fluxo, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr);
        if (info) {
          tamanho = g_file_info_get_size(info);
          g_object_unref(info);
        }
      }
      g_object_unref(f);
    }
    if (!fluxo) {
      GError* erro = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                         "fora dos arquivos permitidos");
      webkit_uri_scheme_request_finish_error(pedido, erro);
      g_error_free(erro);
      return;
    }
    responder_arquivo(pedido, G_INPUT_STREAM(fluxo), tamanho,
                      std::string(tipo_pela_extensao(*arquivo)));
    g_object_unref(fluxo);
  }

  void responder_arquivo(WebKitURISchemeRequest* pedido, GInputStream* fluxo, gint64 tamanho,
                         const std::string& tipo) {
    WebKitURISchemeResponse* resposta = webkit_uri_scheme_response_new(fluxo, tamanho);
    webkit_uri_scheme_response_set_status(resposta, 200, "OK");
    webkit_uri_scheme_response_set_content_type(resposta, tipo.c_str());
    SoupMessageHeaders* cabecalhos = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The headers given here replace the response's own, its type included.
    soup_message_headers_append(cabecalhos, "Content-Type", tipo.c_str());
    soup_message_headers_append(cabecalhos, "Content-Security-Policy",
                                contexto.politica_de_conteudo.c_str());
    soup_message_headers_append(cabecalhos, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(cabecalhos, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(resposta, cabecalhos);
    webkit_uri_scheme_request_finish_with_response(pedido, resposta);
    g_object_unref(resposta);
  }

  // Only the page's own scheme may be shown; a link meant for a new window
  // with a web, mail or telephone address goes to the system's handler.
  gboolean decidir(WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo) {
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* acao = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
    const std::string endereco = uri ? uri : "";
    // Not even "about:blank": the page could blank itself until a restart.
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        endereco.starts_with(std::string(kEsquemaDaPagina) + "://")) {
      webkit_policy_decision_use(decisao);
      return TRUE;
    }
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && endereco_abrivel(endereco) &&
        webkit_navigation_action_is_user_gesture(acao)) {
      if (opcoes.automacao) {
        registrar("opener", Json::objeto().com("url", endereco));
      } else {
        g_app_info_launch_default_for_uri(endereco.c_str(), nullptr, nullptr);
      }
    }
    webkit_policy_decision_ignore(decisao);
    return TRUE;
  }

  // --- Printing ---------------------------------------------------------------
  // WebKitGTK takes the sheet from the print operation and ignores the page's
  // @page rules, so the shell gives every print the report's sheet: A4 with
  // 18 mm above and below and 15 mm at the sides, on its side when the print
  // asks for it. Each request names its own sheet: nothing of an earlier
  // print decides the next one.
  static GtkPageSetup* nova_folha(bool deitada) {
    GtkPageSetup* folha = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(folha, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(
        folha, deitada ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(folha, 18, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(folha, 18, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(folha, 15, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(folha, 15, GTK_UNIT_MM);
    return folha;
  }

  static void preparar_impressao(WebKitPrintOperation* operacao, bool deitada) {
    GtkPageSetup* folha = nova_folha(deitada);
    webkit_print_operation_set_page_setup(operacao, folha);
    g_object_unref(folha);
  }

  // A print WebKit starts by itself (the page's own print goes through the
  // request below) gets the upright sheet.
  static void preparar_impressao_da_pagina(WebKitPrintOperation* operacao) {
    preparar_impressao(operacao, false);
  }

  // One print under way: its request is answered when WebKit has drawn the
  // pages (or the dialog was cancelled), so that the page keeps what it
  // shows for this print until then.
  struct Impressao {
    Impl* impl;
    CanalDeResposta canal;
    std::string arquivo;  // the PDF under automation, else empty
    bool deitada;
    std::string erro;
  };

  // The page's print request: under automation, without a dialog, to a PDF
  // file beside the log, which names the file once it is written (WebKit
  // ignores the page's own print there); otherwise through the print dialog.
  void imprimir(bool deitada, CanalDeResposta canal) {
    if (!vista) return canal.rejeitar("a janela já foi fechada");
    std::string arquivo;
    if (opcoes.automacao) {
      if (opcoes.registro.empty())
        return canal.rejeitar("a impressão em arquivo precisa do registro da automação");
      arquivo =
          (opcoes.registro.parent_path() / ("impressao-" + std::to_string(++impressoes) + ".pdf"))
              .string();
    }
    WebKitPrintOperation* operacao = webkit_print_operation_new(vista);
    preparar_impressao(operacao, deitada);
    if (!arquivo.empty()) {
      GtkPrintSettings* ajustes = gtk_print_settings_new();
      // The file printer's name is translated with GTK's own messages.
      gtk_print_settings_set_printer(ajustes, g_dgettext("gtk30", "Print to File"));
      gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gchar* uri = g_filename_to_uri(arquivo.c_str(), nullptr, nullptr);
      gtk_print_settings_set(ajustes, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
      webkit_print_operation_set_print_settings(operacao, ajustes);
      g_object_unref(ajustes);
    }

    auto* impressao = new Impressao{this, std::move(canal), arquivo, deitada, {}};
    g_signal_connect(operacao, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError* erro, gpointer dados) {
                       static_cast<Impressao*>(dados)->erro =
                           erro && erro->message ? erro->message : "falha desconhecida";
                     }),
                     impressao);
    // The operation holds the request until it is finalized.
    g_signal_connect_data(
        operacao, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer dados) {
          auto* i = static_cast<Impressao*>(dados);
          if (!i->arquivo.empty()) {
            Json linha = Json::objeto().com("path", i->arquivo).com("landscape", i->deitada);
            if (!i->erro.empty()) linha.com("erro", i->erro);
            i->impl->registrar("print", linha);
          }
          if (i->erro.empty())
            i->canal.aceitar(Json());
          else
            i->canal.rejeitar("não consegui imprimir: " + i->erro);
          g_object_unref(op);
        }),
        impressao, +[](gpointer dados, GClosure*) { delete static_cast<Impressao*>(dados); },
        static_cast<GConnectFlags>(0));
    if (!arquivo.empty()) {
      // The pages are drawn after the calling script has returned.
      webkit_print_operation_print(operacao);
      return;
    }
    // A cancelled dialog prints nothing and finishes nothing.
    if (webkit_print_operation_run_dialog(operacao, janela ? GTK_WINDOW(janela) : nullptr) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
      impressao->canal.aceitar(Json());
      g_object_unref(operacao);
    }
  }

  // --- Events -----------------------------------------------------------------
  void entregar_evento(const std::string& nome, const std::string& dados) {
    if (!vista) return;
    GVariantDict argumentos;
    g_variant_dict_init(&argumentos, nullptr);
    g_variant_dict_insert(&argumentos, "nome", "s", nome.c_str());
    g_variant_dict_insert(&argumentos, "dados", "s", dados.c_str());
    static constexpr char kCorpo[] =
        "if (typeof window.__quorlaneEvento === 'function') window.__quorlaneEvento(nome, dados);";
    webkit_web_view_call_async_javascript_function(vista, kCorpo, -1,
                                                   g_variant_dict_end(&argumentos), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  }

  // The page's documents get, before anything of theirs runs, the channel's
  // key, whether the window had to load them again after the page's process
  // ended (the page then says what was lost) and, under automation with a
  // fixed clock, the time the page takes for now.
  void instalar_roteiro(WebKitUserContentManager* conteudo, bool recarregada) const {
    const std::string agora = opcoes.automacao && opcoes.agora_da_pagina
                                  ? texto_json(*opcoes.agora_da_pagina)
                                  : std::string("null");
    std::string roteiro =
        std::string("Object.defineProperty(window, '__quorlane', {value: Object.freeze({chave: '") +
        chave + "', automacao: " + (opcoes.automacao ? "true" : "false") +
        ", recarregada: " + (recarregada ? "true" : "false") + ", agora: " + agora + "})});";
    // Under automation a test can move the page's clock forward: timers of a
    // second or more (the update checks, the long waits) then fire as if that
    // time had passed. Shorter timers and everything outside automation keep
    // the browser's own.
    if (opcoes.automacao) roteiro += R"((() => {
  const definir = window.setTimeout.bind(window), limpar = window.clearTimeout.bind(window);
  const repetir = window.setInterval.bind(window), parar = window.clearInterval.bind(window);
  const longos = new Map();
  let adiantado = 0;
  const agora = () => performance.now() + adiantado;
  window.setTimeout = (fn, ms = 0, ...args) => {
    if (typeof fn !== "function" || !(ms >= 1000)) return definir(fn, ms, ...args);
    const id = definir(() => { longos.delete(id); fn(...args); }, ms);
    longos.set(id, { fn, args, vence: agora() + ms, periodo: 0 });
    return id;
  };
  window.setInterval = (fn, ms = 0, ...args) => {
    if (typeof fn !== "function" || !(ms >= 1000)) return repetir(fn, ms, ...args);
    const t = { fn, args, vence: agora() + ms, periodo: ms };
    const id = repetir(() => { t.vence = agora() + ms; fn(...args); }, ms);
    longos.set(id, t);
    return id;
  };
  window.clearTimeout = (id) => { longos.delete(id); limpar(id); };
  window.clearInterval = (id) => { longos.delete(id); parar(id); };
  Object.defineProperty(window, "__relogioDaPagina", { value: Object.freeze({
    adiantar(ms) {
      adiantado += ms;
      for (const [id, t] of [...longos]) {
        if (t.periodo === 0) {
          if (t.vence > agora()) continue;
          longos.delete(id);
          limpar(id);
          definir(() => t.fn(...t.args), 0);
        } else {
          for (; t.vence <= agora(); t.vence += t.periodo) definir(() => t.fn(...t.args), 0);
        }
      }
    },
  }) });
})();)";
    const char* permitidos[] = {"app://*/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(roteiro.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, permitidos, nullptr);
    webkit_user_content_manager_add_script(conteudo, script);
    webkit_user_script_unref(script);
  }

  // The page's process ended (it crashed, or ran out of memory): the window
  // would stay blank and frozen. It loads the page again, which says so.
  // A page that keeps ending is loaded again at most once every 5 s.
  void recarregar_a_pagina(WebKitWebProcessTerminationReason motivo) {
    // Ended on purpose (the view being torn down): nothing to bring back.
    if (!vista || motivo == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    const std::string texto =
        motivo == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memória" : "queda";
    std::fprintf(stderr, "quorlane-tools: a página parou (%s) e é carregada de novo\n",
                 texto.c_str());
    registrar("pagina", Json::objeto().com("terminou", texto));
    // Said at once: the page may only come back seconds from now.
    if (aviso_da_queda && !gtk_widget_get_visible(aviso_da_queda)) {
      gtk_widget_show(aviso_da_queda);
      registrar("aviso_da_janela", Json::objeto().com("mostrado", true));
    }
    WebKitUserContentManager* conteudo = webkit_web_view_get_user_content_manager(vista);
    webkit_user_content_manager_remove_all_scripts(conteudo);
    instalar_roteiro(conteudo, true);
    // An earlier load's watch would fire while this reload waits its turn;
    // the reload is watched from when it asks for the page.
    parar_a_vigia();
    const gint64 agora = g_get_monotonic_time();
    const gint64 espera = std::max<gint64>(0, ultima_recarga + kIntervaloEntreRecargasUs - agora);
    ultima_recarga = agora + espera;
    g_timeout_add(
        static_cast<guint>(espera / 1000),
        +[](gpointer dados) -> gboolean {
          static_cast<Impl*>(dados)->carregar_a_pagina();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Asks for the page, and watches that its process comes to load it.
  void carregar_a_pagina() {
    if (!vista) return;
    webkit_web_view_load_uri(vista, endereco_inicial().c_str());
    vigiar_a_volta();
  }

  // WebKit can wait forever for a page process that will never come: when
  // the sandbox's launcher dies after making the sandbox and before letting
  // its first process go on, that process keeps the page's socket open and
  // waits for a go-ahead no one will give. WebKit then neither reports the
  // page's process ended nor loads the page, and the window would stay
  // empty. So a page the window asks for must start loading (its process
  // answering) within the time allowed; otherwise the process is given up
  // and the page asked for again.
  void vigiar_a_volta() {
    parar_a_vigia();
    vigia_da_pagina = g_timeout_add_seconds(
        prazo_da_pagina_s,
        +[](gpointer dados) -> gboolean {
          auto* impl = static_cast<Impl*>(dados);
          impl->vigia_da_pagina = 0;
          impl->pagina_nao_veio();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void parar_a_vigia() {
    if (vigia_da_pagina != 0) g_source_remove(vigia_da_pagina);
    vigia_da_pagina = 0;
  }

  void pagina_nao_veio() {
    if (!vista) return;
    std::fprintf(stderr, "quorlane-tools: a página não veio em %u s e é pedida de novo\n",
                 prazo_da_pagina_s);
    registrar("pagina",
              Json::objeto().com("nao_veio", static_cast<std::int64_t>(prazo_da_pagina_s)));
    prazo_da_pagina_s = std::min(prazo_da_pagina_s * 2, kMaiorPrazoDaPaginaS);
    // Reported as ended on request, which recarregar_a_pagina leaves alone.
    webkit_web_view_terminate_web_process(vista);
    carregar_a_pagina();
  }

  // A band across the top of the window, hidden until the page's process ends.
  static GtkWidget* criar_aviso_da_queda() {
    GtkWidget* rotulo = gtk_label_new(kAvisoDaQueda);
    gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0.0F);
    gtk_widget_set_halign(rotulo, GTK_ALIGN_FILL);
    gtk_widget_set_valign(rotulo, GTK_ALIGN_START);
    GtkCssProvider* estilo = gtk_css_provider_new();
    gtk_css_provider_load_from_data(estilo,
                                    "label { background-color: #fdf6e3; color: #6b4e00;"
                                    " border-bottom: 1px solid #e0b85a; padding: 14px 20px;"
                                    " font-size: 15px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(rotulo), GTK_STYLE_PROVIDER(estilo),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(estilo);
    // show_all on the window leaves it hidden.
    gtk_widget_set_no_show_all(rotulo, TRUE);
    return rotulo;
  }

  std::string endereco_inicial() const {
    return std::string(kEsquemaDaPagina) + "://localhost/" + contexto.janela.pagina;
  }

  [[nodiscard]] Resultado<void> construir(const ContextoDaAplicacao& ctx);

  // The driver's session shows the one view there is.
  static void automacao_iniciada(WebKitWebContext*, WebKitAutomationSession* sessao,
                                 gpointer dados) {
    auto* impl = static_cast<Impl*>(dados);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, impl->contexto.nome_do_produto.c_str());
    unsigned maior = 0;
    unsigned menor = 0;
    unsigned revisao = 0;
    std::sscanf(impl->contexto.versao.c_str(), "%u.%u.%u", &maior, &menor, &revisao);
    webkit_application_info_set_version(info, maior, menor, revisao);
    webkit_automation_session_set_application_info(sessao, info);
    webkit_application_info_unref(info);
    g_signal_connect(sessao, "create-web-view", G_CALLBACK(&Impl::vista_para_automacao), dados);
  }

  static WebKitWebView* vista_para_automacao(WebKitAutomationSession*, gpointer dados) {
    return static_cast<Impl*>(dados)->vista;
  }
};

Shell::Shell(OpcoesDoShell opcoes) : impl_(std::make_unique<Impl>()) {
  impl_->opcoes = std::move(opcoes);
}

Shell::~Shell() = default;

void Shell::registrar_plugin(std::string_view id) {
  impl_->plugins.emplace_back(id);
}

void Shell::registrar_plugin(std::string_view id, OperacaoDeServico operacao) {
  impl_->plugins.emplace_back(id);
  impl_->servicos_do_programa[std::string(id)] = std::move(operacao);
}

void Shell::ao_evento_da_janela(std::function<void(EventoDaJanela)> ouvinte) {
  impl_->ouvinte = std::move(ouvinte);
}

void Shell::ao_receber_comando(std::function<bool(Chamada&&)> manipulador) {
  impl_->comandos = std::move(manipulador);
}

void Shell::ao_configurar(std::function<void()> etapa) {
  impl_->configurar = std::move(etapa);
}

EmissorDeEventos Shell::emissor() {
  Impl* impl = impl_.get();
  return [impl](std::string_view nome, const Json& dados) {
    // Written here, on the emitting thread; only the delivery waits for the loop.
    no_laco([impl, nome = std::string(nome), texto = escrever_compacto(dados)] {
      impl->entregar_evento(nome, texto);
    });
  };
}

EscopoDeArquivos& Shell::escopo() {
  return impl_->escopo;
}

bool Shell::automacao() const {
  return impl_->opcoes.automacao;
}

void Shell::registrar(std::string_view area, const Json& dados) {
  impl_->registrar(area, dados);
}

void Shell::enfileirar_resposta_de_dialogo(Json resposta) {
  std::lock_guard trava(impl_->mutex_dos_dialogos);
  impl_->respostas_de_dialogo.push_back(std::move(resposta));
}

Resultado<void> Shell::construir(const ContextoDaAplicacao& contexto) {
  return impl_->construir(contexto);
}

Resultado<void> Shell::Impl::construir(const ContextoDaAplicacao& ctx) {
  if (construida) return falha("a janela já foi construída");
  if (!gtk_init_check(nullptr, nullptr))
    return falha("não há tela disponível para abrir a janela (DISPLAY)");
  contexto = ctx;
  permitidas.insert(contexto.operacoes_permitidas.begin(), contexto.operacoes_permitidas.end());
  // The page's prints, each with its own sheet (see imprimir).
  permitidas.insert("window|print");
  g_set_prgname(contexto.identificador.c_str());
  g_set_application_name(contexto.nome_do_produto.c_str());

  // One running program per user session: a second start brings the first
  // one's window to the front and ends. Without a session bus every start is
  // on its own. Automation runs are always on their own.
  if (g_application_id_is_valid(contexto.identificador.c_str())) {
    const auto flags = opcoes.automacao ? G_APPLICATION_NON_UNIQUE : static_cast<GApplicationFlags>(0);
    aplicacao = gtk_application_new(contexto.identificador.c_str(), flags);
    g_signal_connect(aplicacao, "activate", G_CALLBACK(+[](GApplication*, gpointer dados) {
                       auto* impl = static_cast<Impl*>(dados);
                       if (impl->janela) gtk_window_present(GTK_WINDOW(impl->janela));
                     }),
                     this);
    GError* erro = nullptr;
    if (!g_application_register(G_APPLICATION(aplicacao), nullptr, &erro)) {
      // No bus to ask: this start goes on alone.
      g_clear_error(&erro);
    } else if (g_application_get_is_remote(G_APPLICATION(aplicacao))) {
      g_application_activate(G_APPLICATION(aplicacao));
      outra_em_execucao = true;
      return {};
    }
  }

  WebKitWebContext* web = webkit_web_context_get_default();
  // Set before the web process starts: the page's language then stands in
  // for the system's in what the engine draws itself (date fields among it).
  if (!contexto.idioma_da_pagina.empty()) {
    const char* idiomas[] = {contexto.idioma_da_pagina.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(web, idiomas);
  }
  // The web process runs in bubblewrap's sandbox: what the page does cannot
  // reach the patients' files except through the commands.
  webkit_web_context_set_sandbox_enabled(web, TRUE);
  webkit_web_context_register_uri_scheme(
      web, kEsquemaDaPagina,
      +[](WebKitURISchemeRequest* pedido, gpointer dados) {
        static_cast<Impl*>(dados)->servir_pagina(pedido);
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      web, kEsquemaDeArquivos,
      +[](WebKitURISchemeRequest* pedido, gpointer dados) {
        static_cast<Impl*>(dados)->servir_arquivo_local(pedido);
      },
      this, nullptr);
  WebKitSecurityManager* seguranca = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, kEsquemaDaPagina);
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, kEsquemaDeArquivos);

  if (opcoes.automacao) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(&Impl::automacao_iniciada), this);
  }

  // The channel, and the key given to the page's own documents only.
  WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
  instalar_roteiro(conteudo, false);
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, kNomeDoCanal,
                                                                         nullptr);
  g_signal_connect(conteudo,
                   (std::string("script-message-with-reply-received::") + kNomeDoCanal).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* valor,
                                  WebKitScriptMessageReply* resposta, gpointer dados) -> gboolean {
                     static_cast<Impl*>(dados)->receber_mensagem(valor, resposta);
                     return TRUE;
                   }),
                   this);

  vista = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", conteudo,
                   "is-controlled-by-automation", opcoes.automacao ? TRUE : FALSE, nullptr));
  g_object_unref(conteudo);
  WebKitSettings* ajustes = webkit_web_view_get_settings(vista);
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(ajustes, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(ajustes, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(ajustes, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(ajustes,
                                                              opcoes.automacao ? TRUE : FALSE);

  g_signal_connect(vista, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d,
                                  WebKitPolicyDecisionType t, gpointer dados) -> gboolean {
                     return static_cast<Impl*>(dados)->decidir(d, t);
                   }),
                   this);
  g_signal_connect(vista, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* op, gpointer dados) -> gboolean {
                     static_cast<Impl*>(dados)->preparar_impressao_da_pagina(op);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(vista, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason motivo,
                                  gpointer dados) {
                     static_cast<Impl*>(dados)->recarregar_a_pagina(motivo);
                   }),
                   this);
  g_signal_connect(vista, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent evento, gpointer dados) {
                     auto* impl = static_cast<Impl*>(dados);
                     // The page's process answers: it is there.
                     if (evento == WEBKIT_LOAD_STARTED && impl->vigia_da_pagina != 0) {
                       impl->parar_a_vigia();
                       impl->prazo_da_pagina_s = kPrimeiroPrazoDaPaginaS;
                     }
                     if (evento != WEBKIT_LOAD_FINISHED || !impl->aviso_da_queda ||
                         !gtk_widget_get_visible(impl->aviso_da_queda))
                       return;
                     gtk_widget_hide(impl->aviso_da_queda);
                     impl->registrar("aviso_da_janela", Json::objeto().com("mostrado", false));
                   }),
                   this);
  g_signal_connect(vista, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  g_signal_connect(
      vista, "permission-request",
      G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* p, gpointer) -> gboolean {
        webkit_permission_request_deny(p);
        return TRUE;
      }),
      nullptr);

  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(janela), contexto.janela.titulo.c_str());
  gtk_window_set_default_size(GTK_WINDOW(janela), contexto.janela.largura, contexto.janela.altura);
  GdkGeometry minimo{};
  minimo.min_width = contexto.janela.largura_minima;
  minimo.min_height = contexto.janela.altura_minima;
  gtk_window_set_geometry_hints(GTK_WINDOW(janela), nullptr, &minimo, GDK_HINT_MIN_SIZE);
  if (contexto.janela.centralizada) gtk_window_set_position(GTK_WINDOW(janela), GTK_WIN_POS_CENTER);
  for (const auto& arquivo : contexto.pagina) {
    if (arquivo.caminho != contexto.icone) continue;
    GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(leitor, arquivo.conteudo.data(), arquivo.conteudo.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(leitor, nullptr)) {
      if (GdkPixbuf* icone = gdk_pixbuf_loader_get_pixbuf(leitor))
        gtk_window_set_icon(GTK_WINDOW(janela), icone);
    }
    g_object_unref(leitor);
  }
  GtkWidget* sobreposicao = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobreposicao), GTK_WIDGET(vista));
  aviso_da_queda = criar_aviso_da_queda();
  gtk_overlay_add_overlay(GTK_OVERLAY(sobreposicao), aviso_da_queda);
  gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
  guardar_a_partida_das_paginas();
  guardar_a_partida_do_intermediario();
  if (aplicacao) gtk_window_set_application(GTK_WINDOW(janela), aplicacao);

  g_signal_connect(janela, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer dados) -> gboolean {
                     auto* impl = static_cast<Impl*>(dados);
                     if (impl->ouvinte) impl->ouvinte(EventoDaJanela::pedido_de_fechar);
                     return FALSE;  // the close is never prevented
                   }),
                   this);
  g_signal_connect(janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dados) {
                     auto* impl = static_cast<Impl*>(dados);
                     impl->parar_a_vigia();
                     impl->vista = nullptr;
                     impl->aviso_da_queda = nullptr;
                     impl->janela = nullptr;
                     if (impl->ouvinte) impl->ouvinte(EventoDaJanela::outro);
                     gtk_main_quit();
                   }),
                   this);

  // Under automation the driver chooses what to load.
  if (!opcoes.automacao) carregar_a_pagina();
  gtk_widget_show_all(janela);
  construida = true;
  return {};
}

bool Shell::outra_em_execucao() const {
  return impl_->outra_em_execucao;
}

int Shell::executar() {
  if (impl_->outra_em_execucao) return 0;
  if (!impl_->construida) return 1;
  g_idle_add(
      +[](gpointer dados) -> gboolean {
        auto* impl = static_cast<Impl*>(dados);
        if (impl->configurar) impl->configurar();
        return G_SOURCE_REMOVE;
      },
      impl_.get());
  gtk_main();
  return 0;
}

}  // namespace quorlane
