#include "app/speech/speech_models.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <thread>

#include "app/dispatch/dispatcher.hpp"
#include "app/speech/engine/recognizer.hpp"
#include "core/common/digest.hpp"
#include "core/common/files.hpp"
#include "tests/support/audio_support.hpp"
#include "tests/support/events.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/tls_certificate.hpp"
#include "tools/test_models/test_models.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- Support ------------------------------------------------------------------------

using teste::Eventos;

std::unique_ptr<Aplicativo> novo_app(const fs::path& dados, Eventos& ev,
                                     CatalogoDeModelos catalogo = catalogo_de_fabrica()) {
  OpcoesDoAplicativo o;
  o.pasta_de_dados = dados;
  o.emitir = ev.emissor();
  o.trabalhadores = 4;
  o.modelos_de_fala = std::move(catalogo);
  o.autoridades_confiaveis = teste::certificado_de_teste().certificado;
  return std::make_unique<Aplicativo>(std::move(o));
}

// Waits for the answer, so asynchronous commands (the download) too.
Resposta chamar_e_esperar(Aplicativo& app, const std::string& nome, std::string_view args = "{}") {
  return teste::chamar(app, nome, args);
}

using teste::escrever_arquivo;
using teste::ler_arquivo;

std::string bytes_de_teste(std::size_t n, unsigned semente) {
  std::string s(n, '\0');
  std::uint32_t x = semente * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

std::string sha256(const std::string& bytes) {
  teste::PastaTemporaria p;
  escrever_arquivo(p.caminho() / "x", bytes);
  return *sha256_do_arquivo(p.caminho() / "x");
}

// A model server on 127.0.0.1. Each file is served whole, slowly (in pieces
// 100 ms apart), cut short (a smaller body, as a truncated file would be),
// interrupted (the connection closes mid-body) or not at all (404).
class ServidorDeModelos {
 public:
  enum class Modo { inteiro, devagar, curto, interrompido, ausente };

  ServidorDeModelos()
      : servidor_(teste::certificado_de_teste().certificado.c_str(), teste::certificado_de_teste().chave.c_str()) {
    // A redirect to the same file over plain http, which the client must refuse.
    servidor_.Get(R"(/para-http/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard t(m_);
      res.set_redirect(destino_http_ + "/modelos/" + std::string(req.matches[1]));
    });
    servidor_.Get(R"(/modelos/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string nome = req.matches[1];
      std::string corpo;
      Modo modo;
      {
        std::lock_guard t(m_);
        ++pedidos_[nome];
        if (!arquivos_.count(nome)) {
          res.status = 404;
          return;
        }
        std::tie(corpo, modo) = arquivos_[nome];
      }
      switch (modo) {
        case Modo::ausente: res.status = 404; return;
        case Modo::inteiro: res.set_content(corpo, "application/octet-stream"); return;
        case Modo::curto: res.set_content(corpo.substr(0, corpo.size() / 2), "application/octet-stream"); return;
        case Modo::devagar:
        case Modo::interrompido: {
          auto dados = std::make_shared<std::string>(corpo);
          const bool interromper = modo == Modo::interrompido;
          res.set_content_provider(dados->size(), "application/octet-stream",
                                   [dados, interromper](std::size_t desde, std::size_t, httplib::DataSink& sink) {
                                     if (interromper && desde >= dados->size() / 2) return false;
                                     const std::size_t pedaco = std::min<std::size_t>(dados->size() / 6 + 1,
                                                                                       dados->size() - desde);
                                     if (!interromper) std::this_thread::sleep_for(100ms);
                                     sink.write(dados->data() + desde, pedaco);
                                     return true;
                                   });
          return;
        }
      }
    });
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~ServidorDeModelos() {
    servidor_.stop();
    thread_.join();
  }

  std::string endereco(const std::string& nome) const {
    return "https://127.0.0.1:" + std::to_string(porta_) + "/modelos/" + nome;
  }
  void servir(const std::string& nome, std::string bytes, Modo modo = Modo::inteiro) {
    std::lock_guard t(m_);
    arquivos_[nome] = {std::move(bytes), modo};
  }
  // Where /para-http/NAME sends the client: a plain-http server's address.
  void redirecionar_para(std::string base) {
    std::lock_guard t(m_);
    destino_http_ = std::move(base);
  }
  int pedidos(const std::string& nome) {
    std::lock_guard t(m_);
    return pedidos_[nome];
  }

 private:
  httplib::SSLServer servidor_;
  int porta_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::map<std::string, std::pair<std::string, Modo>> arquivos_;
  std::map<std::string, int> pedidos_;
  std::string destino_http_;
};

// The factory catalogue's names and labels, with small contents of our own
// served from 127.0.0.1.
struct CatalogoDeTeste {
  CatalogoDeModelos catalogo;
  std::map<std::string, std::string> conteudos;
};

CatalogoDeTeste catalogo_de_teste(ServidorDeModelos& s, ServidorDeModelos::Modo modo_do_leve = ServidorDeModelos::Modo::devagar) {
  CatalogoDeTeste t;
  t.catalogo = catalogo_de_fabrica();
  unsigned semente = 1;
  for (auto* m : {&t.catalogo.deteccao_de_fala, &t.catalogo.separacao_de_vozes, &t.catalogo.modelo_preciso,
                  &t.catalogo.modelo_leve}) {
    const std::string bytes = bytes_de_teste(40'000 * semente, semente);
    ++semente;
    m->bytes = bytes.size();
    m->sha256 = sha256(bytes);
    m->url = s.endereco(m->file);
    t.conteudos[m->file] = bytes;
    s.servir(m->file, bytes, m == &t.catalogo.modelo_leve ? modo_do_leve : ServidorDeModelos::Modo::inteiro);
  }
  return t;
}

std::vector<std::string> parciais(const fs::path& pasta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".parcial") r.push_back(e.path().filename().string());
  return r;
}

// --- Catalogue ---------------------------------------------------------------------

TEST(CatalogoDeModelos, DeFabrica) {
  const auto leve = speech_models(catalogo_de_fabrica(), true);
  const auto preciso = speech_models(catalogo_de_fabrica(), false);
  ASSERT_EQ(leve.size(), 3u);
  ASSERT_EQ(preciso.size(), 3u);
  struct Linha {
    const ModeloDoCatalogo& m;
    const char *file, *purpose, *sha256, *publicado;
    std::uint64_t bytes;
  };
  const Linha linhas[] = {
      {leve[0], "silero_vad.onnx", "detecção de fala", "9e2449e1087496d8d4caba907f23e0bd3f78d91fa552479bb9c23ac09cbb1fd6",
       "silero_vad.onnx", 643854},
      {leve[1], "campplus.onnx", "separação de quem fala",
       "aa3cfc16963a10586a9393f5035d6d6b57e98d358b347f80c2a30bf4f00ceba2",
       "3dspeaker_speech_campplus_sv_zh_en_16k-common_advanced.onnx", 28281164},
      {leve[2], "ggml-small-q5_1.bin", "reconhecimento de fala, modelo leve",
       "ae85e4a935d7a567bd102fe55afc16bb595bdb618e11b2fc7591bc08120411bb", "ggml-small-q5_1.bin", 190085487},
      {preciso[2], "ggml-large-v3-turbo-q5_0.bin", "reconhecimento de fala, modelo preciso",
       "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2", "ggml-large-v3-turbo-q5_0.bin",
       574041195},
  };
  for (const auto& l : linhas) {
    EXPECT_EQ(l.m.file, l.file);
    EXPECT_EQ(l.m.purpose, l.purpose);
    EXPECT_EQ(l.m.sha256, l.sha256);
    EXPECT_EQ(l.m.bytes, l.bytes);
    EXPECT_TRUE(l.m.url.starts_with("https://")) << l.m.url;
    EXPECT_EQ(l.m.url.substr(l.m.url.rfind('/') + 1), l.publicado);
  }
  EXPECT_EQ(preciso[0].file, leve[0].file);
  EXPECT_EQ(preciso[1].file, leve[1].file);
  EXPECT_EQ(escrever_compacto(para_json(leve[0])),
            R"({"file":"silero_vad.onnx","url":")" + leve[0].url +
                R"(","sha256":"9e2449e1087496d8d4caba907f23e0bd3f78d91fa552479bb9c23ac09cbb1fd6","bytes":643854,)"
                R"("purpose":"detecção de fala"})");
}

// The window's end-to-end tests give their own catalogue as a file.
TEST(CatalogoDeModelos, LidoDeUmArquivo) {
  teste::PastaTemporaria pasta;
  auto entrada = [](int i) {
    return R"({"file":"m)" + std::to_string(i) + R"(.bin","url":"https://127.0.0.1:1/m)" + std::to_string(i) +
           R"(","sha256":"ab","purpose":"p)" + std::to_string(i) + R"(","bytes":)" + std::to_string(10 + i) + "}";
  };
  const fs::path arquivo = pasta.caminho() / "catalogo.json";
  escrever_arquivo(arquivo, "[" + entrada(0) + "," + entrada(1) + "," + entrada(2) + "," + entrada(3) + "]");
  auto c = ler_catalogo_de_modelos(arquivo);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->deteccao_de_fala.file, "m0.bin");
  EXPECT_EQ(c->separacao_de_vozes.url, "https://127.0.0.1:1/m1");
  EXPECT_EQ(c->modelo_preciso.purpose, "p2");
  EXPECT_EQ(c->modelo_leve.bytes, 13u);
  EXPECT_EQ(c->modelo_leve.sha256, "ab");

  struct Caso {
    std::string texto, erro;
  };
  const Caso casos[] = {
      {"[" + entrada(0) + "," + entrada(1) + "," + entrada(2) + "]", "o catálogo precisa de quatro modelos"},
      {R"([{"file":"a","url":"u","sha256":"s","purpose":"p"}])", "bytes"},
      {"{}", "sequence"},
      {"[", "line 1"},
  };
  for (const auto& caso : casos) {
    escrever_arquivo(arquivo, caso.texto);
    auto r = ler_catalogo_de_modelos(arquivo);
    ASSERT_FALSE(r) << caso.texto;
    EXPECT_NE(r.error().find(caso.erro), std::string::npos) << r.error();
  }
  auto ausente = ler_catalogo_de_modelos(pasta.caminho() / "nenhum.json");
  ASSERT_FALSE(ausente);
  EXPECT_EQ(ausente.error(), "não encontrei " + (pasta.caminho() / "nenhum.json").string());
}

// --- Status -------------------------------------------------------------------------

TEST(EstadoDaTranscricao, PastaVaziaListaOsTresArquivos) {
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev);
  const Resposta r = chamar_e_esperar(*app, "estado_da_transcricao", R"({"versao":3})");
  ASSERT_TRUE(r.sucesso) << r.json;
  std::string faltam;
  for (const auto& m : speech_models(catalogo_de_fabrica(), true))
    faltam += (faltam.empty() ? "" : ",") + escrever_compacto(para_json(m));
  EXPECT_EQ(r.json, R"({"model":"light","gpu":false,"missing":[)" + faltam +
                        R"(],"missingBytes":219010505,"recording":false})");
  EXPECT_TRUE(fs::is_directory(dados.caminho() / "modelos"));
}

// Presence is the exact size alone: a corrupted file of the right size counts
// as present; one byte short does not.
TEST(EstadoDaTranscricao, PresencaPeloTamanho) {
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev);
  fs::create_directories(dados.caminho() / "modelos");
  const auto modelos = speech_models(catalogo_de_fabrica(), true);
  for (const auto& m : modelos) {
    std::ofstream(dados.caminho() / "modelos" / m.file);
    fs::resize_file(dados.caminho() / "modelos" / m.file, m.bytes);  // sparse: no disk used
  }
  EXPECT_EQ(chamar_e_esperar(*app, "estado_da_transcricao").json,
            R"({"model":"light","gpu":false,"missing":[],"missingBytes":0,"recording":false})");

  fs::resize_file(dados.caminho() / "modelos" / "campplus.onnx", modelos[1].bytes - 1);
  EXPECT_EQ(chamar_e_esperar(*app, "estado_da_transcricao").json,
            R"({"model":"light","gpu":false,"missing":[)" + escrever_compacto(para_json(modelos[1])) +
                R"(],"missingBytes":28281164,"recording":false})");
}

// The choice is read from the preferences at every call: "precise" lists the
// precise model; "auto" and "light" the light one.
TEST(EstadoDaTranscricao, EscolhaDoModeloNasPreferencias) {
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev);
  const auto c = catalogo_de_fabrica();
  struct Caso {
    const char* escolha;
    const char* model;
    const ModeloDoCatalogo& reconhecimento;
  };
  for (const Caso& caso : {Caso{"precise", "precise", c.modelo_preciso}, Caso{"auto", "light", c.modelo_leve},
                           Caso{"light", "light", c.modelo_leve}}) {
    escrever_arquivo(dados.caminho() / "preferencias.json",
                     std::string(R"({"transcricao":{"model":")") + caso.escolha + R"("}})");
    const Json r = *ler_json(chamar_e_esperar(*app, "estado_da_transcricao").json);
    EXPECT_EQ(r.membro("model")->texto(), caso.model) << caso.escolha;
    const auto& faltam = r.membro("missing")->elementos();
    ASSERT_EQ(faltam.size(), 3u);
    EXPECT_EQ(faltam[2].membro("file")->texto(), caso.reconhecimento.file) << caso.escolha;
    EXPECT_EQ(r.membro("missingBytes")->numero().sem_sinal,
              c.deteccao_de_fala.bytes + c.separacao_de_vozes.bytes + caso.reconhecimento.bytes);
  }
}

TEST(EstadoDaTranscricao, PastaDeDadosInutilizavel) {
  teste::PastaTemporaria p;
  Eventos ev;
  escrever_arquivo(p.caminho() / "arquivo", "x");
  auto app = novo_app(p.caminho() / "arquivo", ev);
  const Resposta r = chamar_e_esperar(*app, "estado_da_transcricao");
  EXPECT_FALSE(r.sucesso);
  EXPECT_TRUE(r.json.starts_with("\"não consegui criar a pasta de modelos: ")) << r.json;

  auto sem_pasta = novo_app({}, ev);
  EXPECT_EQ(chamar_e_esperar(*sem_pasta, "estado_da_transcricao").json,
            "\"não achei a pasta de dados do app: nem XDG_DATA_HOME nem HOME estão definidos\"");
}

// A recording that ended by itself is collected by the status, which then
// answers false; one still running answers true and stays.
TEST(EstadoDaTranscricao, GravacaoTerminadaSaiDoLugar) {
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev);
  auto& sessao = app->transcricao().sessao;
  auto controle = std::make_shared<ControleDaGravacao>();
  std::promise<void> soltar;
  {
    auto g = sessao.travar();
    **g = SessaoDeGravacao{controle, std::thread([f = soltar.get_future()]() mutable { f.wait(); })};
  }
  EXPECT_TRUE(chamar_e_esperar(*app, "estado_da_transcricao").json.ends_with(R"("recording":true})"));
  soltar.set_value();
  controle->terminou = true;
  EXPECT_TRUE(chamar_e_esperar(*app, "estado_da_transcricao").json.ends_with(R"("recording":false})"));
  EXPECT_FALSE((**sessao.travar()).has_value());
}

// --- Download -----------------------------------------------------------------------

TEST(BaixarModelos, BaixaVerificaEAvisaOProgresso) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);

  const Resposta r = chamar_e_esperar(*app, "baixar_modelos_da_transcricao");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, "null");
  for (const auto& m : speech_models(t.catalogo, true)) EXPECT_EQ(ler_arquivo(dados.caminho() / "modelos" / m.file), t.conteudos.at(m.file));
  EXPECT_FALSE(fs::exists(dados.caminho() / "modelos" / t.catalogo.modelo_preciso.file));
  EXPECT_TRUE(parciais(dados.caminho() / "modelos").empty());

  // The slow file (six pieces 100 ms apart) reports its progress by label.
  const auto eventos = ev.de("transcricao-download");
  ASSERT_GE(eventos.size(), 2u);
  EXPECT_EQ(eventos.back(), R"({"file":"","received":1,"total":1})");
  std::uint64_t anterior = 0;
  for (std::size_t i = 0; i + 1 < eventos.size(); ++i) {
    const Json e = *ler_json(eventos[i]);
    EXPECT_EQ(e.membro("file")->texto(), "reconhecimento de fala, modelo leve") << eventos[i];
    EXPECT_EQ(e.membro("total")->numero().sem_sinal, t.catalogo.modelo_leve.bytes);
    const auto recebidos = e.membro("received")->numero().sem_sinal;
    EXPECT_GT(recebidos, anterior);
    EXPECT_LT(recebidos, t.catalogo.modelo_leve.bytes);
    anterior = recebidos;
  }

  // Everything present: nothing is fetched again, only the final event.
  Eventos ev2;
  auto de_novo = novo_app(dados.caminho(), ev2, t.catalogo);
  EXPECT_EQ(chamar_e_esperar(*de_novo, "baixar_modelos_da_transcricao").json, "null");
  EXPECT_EQ(ev2.de("transcricao-download"), std::vector<std::string>{R"({"file":"","received":1,"total":1})"});
  EXPECT_EQ(servidor.pedidos("silero_vad.onnx"), 1);
}

// A 404 on the second file: the first stays in place, the second leaves no
// partial file behind (it is created only after a successful response).
TEST(BaixarModelos, ErroHttpNoSegundoArquivo) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor);
  servidor.servir("campplus.onnx", "", ServidorDeModelos::Modo::ausente);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);

  const Resposta r = chamar_e_esperar(*app, "baixar_modelos_da_transcricao");
  EXPECT_FALSE(r.sucesso);
  EXPECT_EQ(r.json, texto_json("não consegui baixar campplus.onnx (separação de quem fala): "
                               "The requested URL returned error: 404"));
  EXPECT_EQ(ler_arquivo(dados.caminho() / "modelos" / "silero_vad.onnx"), t.conteudos.at("silero_vad.onnx"));
  EXPECT_FALSE(fs::exists(dados.caminho() / "modelos" / "campplus.onnx"));
  EXPECT_TRUE(parciais(dados.caminho() / "modelos").empty());
  EXPECT_TRUE(ev.de("transcricao-download").empty());  // no final event after a failure
}

TEST(BaixarModelos, CorpoCurtoNaoPassaNoResumo) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor);
  servidor.servir("silero_vad.onnx", t.conteudos.at("silero_vad.onnx"), ServidorDeModelos::Modo::curto);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);

  EXPECT_EQ(chamar_e_esperar(*app, "baixar_modelos_da_transcricao").json,
            texto_json("silero_vad.onnx chegou diferente do esperado (download incompleto ou trocado). Tente de novo."));
  EXPECT_FALSE(fs::exists(dados.caminho() / "modelos" / "silero_vad.onnx"));
  EXPECT_TRUE(parciais(dados.caminho() / "modelos").empty());
  EXPECT_EQ(servidor.pedidos("campplus.onnx"), 0);  // the command stops at the first failure
}

// The connection closes in the middle of the body: the download stops with
// the client's text; the partial file waits to be truncated by the next try.
TEST(BaixarModelos, CorpoInterrompido) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor, ServidorDeModelos::Modo::interrompido);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);

  const Resposta r = chamar_e_esperar(*app, "baixar_modelos_da_transcricao");
  EXPECT_FALSE(r.sucesso);
  EXPECT_TRUE(r.json.starts_with("\"o download de ggml-small-q5_1.bin parou: ")) << r.json;
  EXPECT_FALSE(fs::exists(dados.caminho() / "modelos" / "ggml-small-q5_1.bin"));
  EXPECT_EQ(parciais(dados.caminho() / "modelos"), std::vector<std::string>{"ggml-small-q5_1.bin.parcial"});

  // The next try truncates it and finishes.
  servidor.servir("ggml-small-q5_1.bin", t.conteudos.at("ggml-small-q5_1.bin"));
  EXPECT_EQ(chamar_e_esperar(*app, "baixar_modelos_da_transcricao").json, "null");
  EXPECT_EQ(ler_arquivo(dados.caminho() / "modelos" / "ggml-small-q5_1.bin"), t.conteudos.at("ggml-small-q5_1.bin"));
  EXPECT_TRUE(parciais(dados.caminho() / "modelos").empty());
}

TEST(BaixarModelos, ServidorForaDoAr) {
  CatalogoDeModelos c = catalogo_de_fabrica();
  {
    ServidorDeModelos desligado;  // takes a free port and gives it back
    c.deteccao_de_fala.url = desligado.endereco("silero_vad.onnx");
  }
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, c);
  const Resposta r = chamar_e_esperar(*app, "baixar_modelos_da_transcricao");
  EXPECT_TRUE(r.json.starts_with("\"não consegui baixar silero_vad.onnx (detecção de fala): ")) << r.json;
  EXPECT_TRUE(parciais(dados.caminho() / "modelos").empty());
}

// Two downloads asked at once run one after the other: the second finds the
// files in place, and no file is fetched twice or written by both.
TEST(BaixarModelos, DownloadsUmDeCadaVez) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);

  auto a = std::async(std::launch::async, [&] { return chamar_e_esperar(*app, "baixar_modelos_da_transcricao"); });
  auto b = std::async(std::launch::async, [&] { return chamar_e_esperar(*app, "baixar_modelos_da_transcricao"); });
  EXPECT_EQ(a.get().json, "null");
  EXPECT_EQ(b.get().json, "null");
  for (const auto& m : speech_models(t.catalogo, true)) {
    EXPECT_EQ(servidor.pedidos(m.file), 1) << m.file;
    EXPECT_EQ(ler_arquivo(dados.caminho() / "modelos" / m.file), t.conteudos.at(m.file));
  }
}

// Only HTTPS: neither a plain http address nor a redirect to one is followed,
// even where the plain server would hand over the right file.
TEST(BaixarModelos, SoHttpsMesmoNosRedirecionamentos) {
  ServidorDeModelos servidor;
  auto t = catalogo_de_teste(servidor);
  std::atomic<int> pedidos_em_http{0};
  httplib::Server claro;
  claro.Get(R"(/modelos/(.+))", [&](const httplib::Request&, httplib::Response& res) {
    ++pedidos_em_http;
    res.set_content(t.conteudos.at("silero_vad.onnx"), "application/octet-stream");
  });
  const int porta = claro.bind_to_any_port("127.0.0.1");
  std::thread ouvinte([&] { claro.listen_after_bind(); });
  while (!claro.is_running()) std::this_thread::sleep_for(1ms);
  const std::string http = "http://127.0.0.1:" + std::to_string(porta);
  servidor.redirecionar_para(http);

  teste::PastaTemporaria dados;
  Eventos ev;
  const std::string endereco = t.catalogo.deteccao_de_fala.url;
  for (const std::string& url : {endereco.substr(0, endereco.find("/modelos/")) + "/para-http/silero_vad.onnx",
                                 http + "/modelos/silero_vad.onnx"}) {
    t.catalogo.deteccao_de_fala.url = url;
    auto app = novo_app(dados.caminho(), ev, t.catalogo);
    const Resposta r = chamar_e_esperar(*app, "baixar_modelos_da_transcricao");
    EXPECT_FALSE(r.sucesso) << url;
    EXPECT_TRUE(r.json.starts_with("\"não consegui baixar silero_vad.onnx (detecção de fala): ")) << r.json;
    EXPECT_FALSE(fs::exists(dados.caminho() / "modelos" / "silero_vad.onnx"));
  }
  EXPECT_EQ(pedidos_em_http, 0);
  claro.stop();
  ouvinte.join();
}

// Another running copy of the program is downloading into the same folder:
// this one does not write into the same partial files.
TEST(BaixarModelos, OutroProgramaBaixandoNaMesmaPasta) {
  ServidorDeModelos servidor;
  const auto t = catalogo_de_teste(servidor);
  teste::PastaTemporaria dados;
  Eventos ev;
  auto app = novo_app(dados.caminho(), ev, t.catalogo);
  fs::create_directories(dados.caminho() / "modelos");
  {
    auto outro = travar_pasta(dados.caminho() / "modelos");  // its own descriptor, as another process
    ASSERT_TRUE(outro);
    EXPECT_EQ(chamar_e_esperar(*app, "baixar_modelos_da_transcricao").json,
              texto_json("os modelos já estão sendo baixados por outra janela do programa; espere terminar"));
    EXPECT_EQ(servidor.pedidos("silero_vad.onnx"), 0);
  }
  EXPECT_EQ(chamar_e_esperar(*app, "baixar_modelos_da_transcricao").json, "null");
}

// --- Loading ------------------------------------------------------------------------

constexpr std::string_view kDanificado =
    "ggml-small-q5_1.bin (reconhecimento de fala, modelo leve) estava danificado e foi apagado; ele será baixado "
    "de novo: volte à seção Transcrição e toque em Baixar";

class CarregarModelo : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dados_.caminho() / "modelos");
    catalogo_ = catalogo_de_fabrica();
    gerar(catalogo_.modelo_leve, 1);
    gerar(catalogo_.modelo_preciso, 2);
  }
  void gerar(ModeloDoCatalogo& m, std::uint64_t semente) {
    const fs::path arquivo = dados_.caminho() / "modelos" / m.file;
    ASSERT_TRUE(gravar_modelo_whisper_minusculo(arquivo, {.semente = semente}));
    m.bytes = fs::file_size(arquivo);
    m.sha256 = *sha256_do_arquivo(arquivo);
  }
  fs::path pasta() const { return dados_.caminho() / "modelos"; }

  teste::PastaTemporaria dados_;
  CatalogoDeModelos catalogo_;
};

TEST_F(CarregarModelo, PrepararCarregaNoCache) {
  Eventos ev;
  auto app = novo_app(dados_.caminho(), ev, catalogo_);
  EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
  auto cache = app->transcricao().cache_do_modelo;
  const auto limite = std::chrono::steady_clock::now() + 20s;
  std::shared_ptr<ModeloCarregado> modelo;
  while (!modelo && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(20ms);
    auto g = cache->travar();
    ASSERT_TRUE(g);
    if ((*g)->modelo) {
      EXPECT_EQ((*g)->modelo_escolhido, ModeloDeFala::leve);
      modelo = (*g)->modelo;
    }
  }
  ASSERT_TRUE(modelo);
  EXPECT_STREQ(whisper_model_type_readable(modelo->contexto), "tiny");
}

// A recognition file of the wrong size is not present: no loading starts (a
// load would have checked its digest and removed it).
TEST_F(CarregarModelo, PrepararSemOArquivoNaoFazNada) {
  const fs::path arquivo = pasta() / catalogo_.modelo_leve.file;
  std::ofstream(arquivo, std::ios::app) << "x";
  Eventos ev;
  auto app = novo_app(dados_.caminho(), ev, catalogo_);
  auto cache = app->transcricao().cache_do_modelo;
  EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
  app.reset();  // waits for any preloading thread
  EXPECT_TRUE(fs::exists(arquivo));
  EXPECT_FALSE((*cache->travar())->modelo);
}

// Switching the preference to "precise" makes the next preload replace the
// cached light model.
TEST_F(CarregarModelo, PreferenciaTrocadaTrocaOModeloDoCache) {
  Eventos ev;
  auto app = novo_app(dados_.caminho(), ev, catalogo_);
  auto cache = app->transcricao().cache_do_modelo;
  auto esperar_modelo = [&](ModeloDeFala escolha) {
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limite) {
      {
        auto g = cache->travar();
        if ((*g)->modelo && (*g)->modelo_escolhido == escolha) return (*g)->modelo;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::shared_ptr<ModeloCarregado>();
  };
  EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
  const auto leve = esperar_modelo(ModeloDeFala::leve);
  ASSERT_TRUE(leve);
  escrever_arquivo(dados_.caminho() / "preferencias.json", R"({"transcricao":{"model":"precise"}})");
  EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
  const auto preciso = esperar_modelo(ModeloDeFala::preciso);
  ASSERT_TRUE(preciso);
  EXPECT_NE(preciso.get(), leve.get());
}

// Loaded once per choice; the other choice replaces it in the cache, while a
// holder of the old model keeps it.
TEST_F(CarregarModelo, CacheGuardaUmModeloPorVez) {
  Travado<CacheDoModeloDeFala> cache;
  auto leve = carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache);
  ASSERT_TRUE(leve) << leve.error();
  auto de_novo = carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache);
  ASSERT_TRUE(de_novo);
  EXPECT_EQ(leve->get(), de_novo->get());

  auto preciso = carregar_modelo_de_fala(catalogo_.modelo_preciso, false, pasta(), cache);
  ASSERT_TRUE(preciso) << preciso.error();
  EXPECT_NE(preciso->get(), leve->get());
  auto g = cache.travar();
  EXPECT_EQ((*g)->modelo_escolhido, ModeloDeFala::preciso);
  EXPECT_EQ((*g)->modelo.get(), preciso->get());
  EXPECT_NE((*leve)->contexto, nullptr);  // still usable by whoever holds it
}

// The libraries end the process on a malformed model, so the digest is
// checked before the first load; a file that fails is removed, so that the
// status lists it as missing and the next download fetches it again.
TEST_F(CarregarModelo, ArquivoAlteradoNaoChegaABiblioteca) {
  const fs::path arquivo = pasta() / catalogo_.modelo_leve.file;
  std::string bytes = ler_arquivo(arquivo);
  bytes[bytes.size() / 2] ^= 0x5a;
  escrever_arquivo(arquivo, bytes);

  Travado<CacheDoModeloDeFala> cache;
  auto r = carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kDanificado);
  EXPECT_FALSE(fs::exists(arquivo));
  EXPECT_FALSE((*cache.travar())->modelo);

  // Whoever comes next finds the file gone and says why.
  auto sem_arquivo = carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache);
  ASSERT_FALSE(sem_arquivo);
  EXPECT_EQ(sem_arquivo.error(), kDanificado);

  // Whole again: a later loss is a plain missing file, not a damaged one.
  gerar(catalogo_.modelo_leve, 1);
  ASSERT_TRUE(carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache));
  fs::remove(arquivo);
  auto perdido = conferir_antes_de_carregar(pasta(), catalogo_.modelo_leve);
  ASSERT_FALSE(perdido);
  EXPECT_NE(perdido.error(), kDanificado);
}

// A recognition file of the right size and wrong content, through the
// commands, in both orders: the warm-up deletes it and the start comes after,
// or the start passes its presence check and then waits for the warm-up that
// holds the model. Either way the start says the file was damaged, removed
// and will be downloaded again, and the status lists it as missing.
TEST_F(CarregarModelo, ArquivoDanificadoNaPartidaNasDuasOrdens) {
  // The other two files only need their size for the start's presence check.
  for (ModeloDoCatalogo* m : {&catalogo_.deteccao_de_fala, &catalogo_.separacao_de_vozes}) {
    const std::string bytes = bytes_de_teste(1000, 7);
    escrever_arquivo(pasta() / m->file, bytes);
    m->bytes = bytes.size();
    m->sha256 = sha256(bytes);
  }
  const fs::path arquivo = pasta() / catalogo_.modelo_leve.file;
  const std::string inteiro = ler_arquivo(arquivo);
  auto danificar = [&] {
    std::string bytes = inteiro;
    bytes[bytes.size() / 2] ^= 0x5a;
    escrever_arquivo(arquivo, bytes);
  };
  auto thread_existe = [](const std::string& nome) {
    for (const auto& t : fs::directory_iterator("/proc/self/task")) {
      std::ifstream comm(t.path() / "comm");
      std::string n;
      std::getline(comm, n);
      if (n == nome) return true;
    }
    return false;
  };
  const std::string iniciar = R"({"continuar":false,"teleconsulta":false,"retorno":false})";

  for (const bool corrida : {false, true}) {
    SCOPED_TRACE(corrida ? "a partida corre com o preparo" : "o preparo apagou antes da partida");
    danificar();
    Eventos ev;
    auto app = novo_app(dados_.caminho(), ev, catalogo_);
    auto cache = app->transcricao().cache_do_modelo;
    Resposta partida;
    if (!corrida) {
      EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
      app->transcricao().preparos->esperar();
      EXPECT_FALSE(fs::exists(arquivo));
      partida = chamar_e_esperar(*app, "iniciar_transcricao", iniciar);
    } else {
      std::future<Resposta> futura;
      {
        // The model is held: the warm-up and the recording both wait for it,
        // the recording having found the file in place.
        auto segurado = cache->travar();
        EXPECT_EQ(chamar_e_esperar(*app, "preparar_transcricao").json, "null");
        futura = std::async(std::launch::async, [&] { return chamar_e_esperar(*app, "iniciar_transcricao", iniciar); });
        const auto limite = std::chrono::steady_clock::now() + 20s;
        while (!thread_existe("transcricao") && std::chrono::steady_clock::now() < limite)
          std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(thread_existe("transcricao"));
        EXPECT_TRUE(fs::exists(arquivo));
      }
      partida = futura.get();
      app->transcricao().preparos->esperar();
    }
    EXPECT_FALSE(partida.sucesso);
    EXPECT_EQ(partida.json, texto_json(kDanificado));
    EXPECT_FALSE(fs::exists(arquivo));
    const Resposta estado = chamar_e_esperar(*app, "estado_da_transcricao");
    EXPECT_NE(estado.json.find(R"("missing":[{"file":"ggml-small-q5_1.bin")"), std::string::npos) << estado.json;
    // Asked again, the start still says why.
    EXPECT_EQ(chamar_e_esperar(*app, "iniciar_transcricao", iniciar).json, texto_json(kDanificado));
    escrever_arquivo(arquivo, inteiro);
  }
}

TEST_F(CarregarModelo, CacheTravado) {
  Travado<CacheDoModeloDeFala> cache;
  try {
    auto g = cache.travar();
    throw std::runtime_error("falhou segurando o cache");
  } catch (const std::runtime_error&) {
  }
  auto r = carregar_modelo_de_fala(catalogo_.modelo_leve, true, pasta(), cache);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "modelo travado");
}

}  // namespace
}  // namespace quorlane
