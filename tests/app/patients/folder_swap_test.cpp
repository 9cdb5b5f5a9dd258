// A patient folder swapped for a link while a command works in it, through
// the real dispatcher: a thread exchanges the folder with a link to another
// folder (one rename of the system, as fast as it can) for the whole run of
// each command, so every moment between the command's check of the folder and
// its last use of it is hit. The link's target stays byte for byte what it
// was after every run, and nothing of it ever reaches the patients folder.
//
// The documents made from a patient folder (the report, the handout, the
// blood spreadsheet, the measures index) are checked the same way with the
// folder swapped for a link to another patient's: the patient's documents
// hold only that patient's values. So are the exports, with their
// destination swapped for a link into a patient's folder between the check
// and the write. Each also runs with the swap made while the command opens a
// file (the opening held until the swap is done), in both orders.
//
// QUORLANE_RODADAS_DA_TROCA=N runs each command N times (60 by default).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "app/patients/merge.hpp"
#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/record_store.hpp"
#include "core/reports/patient_export.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/held_open.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

// Written into every file of the link's target: found anywhere else, a
// command read or moved something through the link.
constexpr std::string_view kMarca = "ALVO-DO-LINK";

int rodadas() {
  const char* n = std::getenv("QUORLANE_RODADAS_DA_TROCA");
  return n ? std::max(1, std::atoi(n)) : 60;
}

// Every entry under a folder with its bytes (links as links, never entered).
std::map<std::string, std::string> retrato(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  if (!fs::exists(fs::symlink_status(raiz))) return r;
  for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
    const std::string nome = fs::relative(it->path(), raiz).string();
    if (it->is_symlink())
      r[nome] = "-> " + fs::read_symlink(it->path()).string();
    else
      r[nome] = it->is_regular_file() ? ler_arquivo(it->path()) : "/";
  }
  return r;
}

// The files under `raiz` (links not entered) that hold the target's mark.
std::vector<std::string> com_a_marca(const fs::path& raiz) {
  std::vector<std::string> achados;
  for (const auto& [nome, conteudo] : retrato(raiz))
    if (conteudo.find(kMarca) != std::string::npos) achados.push_back(nome);
  return achados;
}

// The names whose entry differs between two pictures of a folder.
std::vector<std::string> mudancas(const std::map<std::string, std::string>& antes,
                                  const std::map<std::string, std::string>& depois) {
  std::vector<std::string> nomes;
  for (const auto& [nome, conteudo] : antes)
    if (!depois.contains(nome)) nomes.push_back("sumiu: " + nome);
    else if (depois.at(nome) != conteudo) nomes.push_back("mudou: " + nome);
  for (const auto& [nome, conteudo] : depois)
    if (!antes.contains(nome)) nomes.push_back("surgiu: " + nome);
  return nomes;
}

bool e_link(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Exchanges `pasta` with a link `ligacao` (to the target) in one step of the
// system, over and over, until stopped; then puts the real folder back at
// `pasta` when it is still there to put back.
class TrocaPeloLink {
 public:
  TrocaPeloLink(fs::path pasta, fs::path ligacao) : pasta_(std::move(pasta)), ligacao_(std::move(ligacao)) {
    fio_ = std::thread([this] {
      // The folder stays in place a little longer than the link, each for a
      // random while, so that checks pass and uses still meet the link.
      std::minstd_rand sorteio(std::random_device{}());
      while (!parar_.load(std::memory_order_relaxed)) {
        if (::renameat2(AT_FDCWD, ligacao_.c_str(), AT_FDCWD, pasta_.c_str(), RENAME_EXCHANGE) == 0) {
          const bool ligada = trocas_.fetch_add(1, std::memory_order_relaxed) % 2 == 0;
          const auto ate = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(sorteio() % (ligada ? 40 : 400));
          while (std::chrono::steady_clock::now() < ate && !parar_.load(std::memory_order_relaxed)) {
          }
        }
      }
    });
  }
  ~TrocaPeloLink() { parar(); }

  // Returns once the exchanges run, so that the command starts among them.
  void esperar_as_trocas() const {
    while (trocas_.load(std::memory_order_relaxed) < 2) std::this_thread::yield();
  }

  std::uint64_t parar() {
    if (fio_.joinable()) {
      parar_ = true;
      fio_.join();
      if (e_link(pasta_) && !e_link(ligacao_))
        (void)::renameat2(AT_FDCWD, ligacao_.c_str(), AT_FDCWD, pasta_.c_str(), RENAME_EXCHANGE);
    }
    return trocas_;
  }

 private:
  fs::path pasta_, ligacao_;
  std::atomic<bool> parar_{false};
  std::atomic<std::uint64_t> trocas_{0};
  std::thread fio_;
};

class TrocaDaPasta : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-07T10:00:00"));
    ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) {
      p.reportHeader.clinician = "Dra. Ana";
      p.reportHeader.credential = "CRM 123";
    }));
    // The target: a folder laid out as a patient's, every file marked.
    alvo_ = raiz_ / "Documentos";
    escrever_arquivo(alvo_ / "historico-quorlane.json",
                     R"({"version":1,"records":[{"id":"ALVO-DO-LINK","kind":"tape",)"
                     R"("measuredAt":"2025-01-01T09:00:00","metrics":[]}]})");
    escrever_arquivo(alvo_ / "prontuario.json", R"({"version":1,"entries":[],"x":"ALVO-DO-LINK"})");
    escrever_arquivo(alvo_ / "tese.docx", "ALVO-DO-LINK a tese inteira");
    escrever_arquivo(alvo_ / "foto.jpg", "ALVO-DO-LINK jpeg");
    escrever_arquivo(alvo_ / "transcricoes" / "transcricao 2025-03-05 10h30.txt", "ALVO-DO-LINK fala");
    escrever_arquivo(alvo_ / "transcricoes" / "prontuario estruturado 2025-03-05 10h30.txt", "ALVO-DO-LINK nota");
    ligacao_ = raiz_ / "ligacao";
    fs::create_directory_symlink(alvo_, ligacao_);
    alvo_antes_ = retrato(alvo_);
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  void paciente(const std::string& nome, const std::string& registro) {
    escrever_arquivo(pacientes_ / nome / "historico-quorlane.json",
                     R"({"version":1,"records":[{"id":")" + registro +
                         R"(","kind":"tape","measuredAt":"2025-02-01T09:00:00","metrics":[]}]})");
    escrever_arquivo(pacientes_ / nome / ("laudo " + registro + ".pdf"), "pdf de " + registro);
    // Named as a file of the link's target is.
    escrever_arquivo(pacientes_ / nome / "foto.jpg", "foto de " + registro);
    escrever_arquivo(pacientes_ / nome / "transcricoes" / ("t " + registro + ".txt"), "fala de " + registro);
  }

  struct Caso {
    const char* nome;         // what the report calls it
    std::string vitima;       // the folder swapped for the link
    std::function<void()> preparar;  // before each run, with the folder in place
    std::string comando, argumentos;
  };

  // Runs the command `rodadas()` times with the folder being swapped; after
  // each run the target is as it was and holds the only marked files.
  // `tambem`: another folder the target's files must never reach.
  void correr(const Caso& c, const std::optional<fs::path>& tambem = std::nullopt) {
    const int n = rodadas();
    int aceitas = 0;
    std::uint64_t trocas = 0;
    std::map<std::string, int> recusas;
    for (int i = 0; i < n; ++i) {
      if (c.preparar) c.preparar();
      ASSERT_TRUE(fs::is_directory(fs::symlink_status(pacientes_ / c.vitima))) << c.nome;
      Resposta r;
      {
        TrocaPeloLink troca(pacientes_ / c.vitima, ligacao_);
        troca.esperar_as_trocas();
        r = chamar(c.comando, c.argumentos);
        trocas += troca.parar();
      }
      if (r.sucesso) {
        ++aceitas;
      } else {
        // The refusal's text, the temporary folder left out.
        std::string texto = ler_json(r.json)->texto();
        for (std::size_t i; (i = texto.find(raiz_.string())) != std::string::npos;)
          texto.replace(i, raiz_.string().size(), "…");
        ++recusas[texto];
      }
      const std::string onde = std::string(c.nome) + ", rodada " + std::to_string(i) + ": " + r.json;
      ASSERT_EQ(mudancas(alvo_antes_, retrato(alvo_)), std::vector<std::string>{}) << onde;
      ASSERT_EQ(com_a_marca(pacientes_), std::vector<std::string>{}) << onde;
      if (tambem) {
        ASSERT_EQ(com_a_marca(*tambem), std::vector<std::string>{}) << onde;
      }
      // The link itself was never moved away with the folder.
      ASSERT_TRUE(e_link(ligacao_)) << onde;
    }
    std::cout << c.nome << ": " << n << " rodadas, " << trocas << " trocas, " << aceitas << " aceitas";
    for (const auto& [texto, k] : recusas) std::cout << "\n  " << k << " recusadas: " << texto;
    std::cout << "\n";
  }

  fs::path alvo_, ligacao_;
  std::map<std::string, std::string> alvo_antes_;

  // --- Two patients: Ana's folder swapped for a link to Bia's ---------------------------

  static Record registro(std::string_view prefixo, RecordKind tipo, std::vector<Metric> metricas) {
    Record r = novo_registro(prefixo, tipo, {{2025, 3, 6}, 9, 0, 0, 0});
    r.metrics = std::move(metricas);
    return r;
  }

  // A consultation on 2025-03-06: waist, ferritin, plan and return interval.
  static History historico_de(double cintura, double ferritina, const std::string& plano, std::uint32_t meses) {
    History h;
    h.records = {registro("fita", RecordKind::tape, {new_metric("cintura", "Cintura", cintura, "cm")}),
                 registro("sangue", RecordKind::blood, {new_metric("sangue_ferritina", "Ferritina", ferritina, "ng/mL")})};
    h.plans[{2025, 3, 6}] = plano;
    h.followUpMonths = meses;
    return h;
  }

  // What of Bia's may never reach a document of Ana's: her waist, her
  // ferritin, her plan, her return (9 months after the visit, against Ana's
  // 3) and her photo's caption.
  static inline const std::vector<std::string> kDaBia = {"97,3", "97.3", "333,3", "333.3", "nadar", "12/2025",
                                                         "foto da bia"};

  // Ana and Bia with their own values, each with a photo of the day, and
  // `ligacao_bia_`, a link to Bia's folder, outside the patients folder.
  void ana_e_bia() {
    for (const char* p : {"Ana", "Bia", "Arquivados"}) fs::remove_all(pacientes_ / p);
    ASSERT_TRUE(gravar_historico(pacientes_ / "Ana", historico_de(81.7, 23.4, "Plano da Ana: caminhar", 3)));
    ASSERT_TRUE(gravar_historico(pacientes_ / "Bia", historico_de(97.3, 333.3, "Plano da Bia: nadar", 9)));
    const std::string jpeg = teste::bytes_da_imagem(teste::imagem_de_cor(40, 30, {200, 120, 90}), ".jpg");
    escrever_arquivo(pacientes_ / "Ana" / "foto da ana 2025-03-06.jpg", jpeg);
    escrever_arquivo(pacientes_ / "Bia" / "foto da bia 2025-03-06.jpg", jpeg);
    ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) { p.photoInReport = true; }));
    ligacao_bia_ = raiz_ / "ligacao-bia";
    fs::remove(ligacao_bia_);
    fs::create_directory_symlink(pacientes_ / "Bia", ligacao_bia_);
  }

  // Ana's folder and the link to Bia's exchange places (one step of the system).
  void trocar_ana() const {
    ASSERT_EQ(::renameat2(AT_FDCWD, ligacao_bia_.c_str(), AT_FDCWD, (pacientes_ / "Ana").c_str(), RENAME_EXCHANGE), 0);
  }
  void ana_no_lugar() const {
    if (e_link(pacientes_ / "Ana")) trocar_ana();
  }

  // Ana's documents (every file in her folder but her history and photo),
  // as their text.
  std::map<std::string, std::string> documentos_da_ana() const {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(pacientes_ / "Ana")) {
      const std::string nome = e.path().filename().string();
      if (nome == "historico-quorlane.json" || nome.starts_with("foto")) continue;
      if (nome.ends_with(".pdf")) {
        const auto pdf = teste::ler_pdf(e.path());
        std::string texto;
        for (const auto& t : pdf ? pdf->textos : std::vector<std::string>{"(ilegível)"}) texto += t;
        r[nome] = texto;
      } else {
        r[nome] = ler_arquivo(e.path());
      }
    }
    return r;
  }

  // Bia's values found in Ana's documents and in Ana's rows of the index.
  std::vector<std::string> da_bia_na_ana() const {
    std::vector<std::string> achados;
    for (const auto& [nome, texto] : documentos_da_ana())
      for (const auto& v : kDaBia)
        if (texto.find(v) != std::string::npos) achados.push_back(nome + ": " + v);
    const auto indice = caminho_do_banco(*app_);
    if (indice && fs::exists(*indice)) {
      if (auto linhas = ler_medidas_do_indice(*indice)) {
        for (const auto& l : *linhas)
          if (l.patient == "Ana" && (l.value == 97.3 || l.value == 333.3))
            achados.push_back("índice: " + l.label + " " + std::to_string(l.value));
      }
    }
    return achados;
  }

  void apagar_documentos_da_ana() const {
    for (const auto& [nome, texto] : documentos_da_ana()) fs::remove(pacientes_ / "Ana" / nome);
  }

  struct CasoDoDocumento {
    const char* nome;
    std::string comando, argumentos;
    int leitura;  // which opening of Ana's history is the command's own
    // What the document holds when it was made from Ana's folder.
    std::function<void(const std::string& onde)> conferir_da_ana;
    // The refusal of a command that tells the swap held at that opening
    // (the folder it read is not the one at her name by the end); none
    // when the command goes on with her folder as opened.
    std::optional<std::string> recusa_ao_trocar = std::nullopt;
  };

  // Held in both orders, then raced `rodadas()` times: after every run Bia's
  // folder is as it was and Ana's documents hold nothing of Bia's.
  void correr_documento(const CasoDoDocumento& c) {
    ana_e_bia();
    const auto bia_antes = retrato(pacientes_ / "Bia");
    const auto conferir = [&](const std::string& onde) {
      ASSERT_FALSE(e_link(pacientes_ / "Ana")) << onde;
      ASSERT_EQ(mudancas(bia_antes, retrato(pacientes_ / "Bia")), std::vector<std::string>{}) << onde;
      ASSERT_EQ(da_bia_na_ana(), std::vector<std::string>{}) << onde;
    };

    // Ana's folder locked and her history opened, then the folder swapped
    // for the link: the document is Ana's, made and saved in her folder.
    {
      apagar_documentos_da_ana();
      Resposta r;
      bool retida = false;
      {
        teste::AberturaRetida abertura(historico("Ana"), [&](int n) {
          if (n == c.leitura) trocar_ana();
        });
        retida = abertura.disponivel();
        r = chamar(c.comando, c.argumentos);
        if (retida) {
          EXPECT_GE(abertura.aberturas(), c.leitura) << c.nome;
        }
      }
      ana_no_lugar();
      const std::string onde = std::string(c.nome) + ", trocada ao abrir o histórico da Ana: " + r.json;
      if (retida && c.recusa_ao_trocar) {
        EXPECT_EQ(r.json, texto_json(*c.recusa_ao_trocar)) << onde;
      } else if (retida) {
        EXPECT_TRUE(r.sucesso) << onde;
        if (c.conferir_da_ana) c.conferir_da_ana(onde);
      }
      conferir(onde);
      std::cout << c.nome << ", trocada ao abrir o histórico da Ana: " << (retida ? r.json : "(sem fanotify)") << "\n";
    }
    // The folder is the link from the start, and is put back the moment
    // Bia's history is opened through it.
    {
      apagar_documentos_da_ana();
      trocar_ana();
      Resposta r;
      {
        teste::AberturaRetida abertura(historico("Bia"), [&](int) {
          if (e_link(pacientes_ / "Ana")) trocar_ana();
        });
        r = chamar(c.comando, c.argumentos);
      }
      ana_no_lugar();
      const std::string onde = std::string(c.nome) + ", destrocada ao abrir o histórico da Bia: " + r.json;
      conferir(onde);
      std::cout << c.nome << ", destrocada ao abrir o histórico da Bia: " << r.json << "\n";
    }

    const int n = rodadas();
    int aceitas = 0;
    std::uint64_t trocas = 0;
    std::map<std::string, int> recusas;
    for (int i = 0; i < n; ++i) {
      apagar_documentos_da_ana();
      Resposta r;
      {
        TrocaPeloLink troca(pacientes_ / "Ana", ligacao_bia_);
        troca.esperar_as_trocas();
        r = chamar(c.comando, c.argumentos);
        trocas += troca.parar();
      }
      if (r.sucesso) {
        ++aceitas;
      } else {
        std::string texto = ler_json(r.json)->texto();
        for (std::size_t k; (k = texto.find(raiz_.string())) != std::string::npos;)
          texto.replace(k, raiz_.string().size(), "…");
        ++recusas[texto];
      }
      conferir(std::string(c.nome) + ", rodada " + std::to_string(i) + ": " + r.json);
      if (HasFatalFailure()) return;
    }
    std::cout << c.nome << ": " << n << " rodadas, " << trocas << " trocas, " << aceitas << " aceitas";
    for (const auto& [texto, k] : recusas) std::cout << "\n  " << k << " recusadas: " << texto;
    std::cout << "\n";
  }

  // What a PDF of Ana's folder says, joined.
  std::string texto_do_pdf(const std::string& nome) const {
    const auto docs = documentos_da_ana();
    return docs.contains(nome) ? docs.at(nome) : "";
  }

  // --- An export whose destination is swapped for a link into Bia's folder --------------

  struct CasoDaExportacao {
    const char* nome;
    std::string comando;
    // The file whose opening happens between the command's check of the
    // destination and its write there.
    std::function<fs::path()> aberto_entre;
  };

  // Held, then raced `rodadas()` times: the patients folder is as it was
  // after every run.
  void correr_exportacao(const CasoDaExportacao& c) {
    ana_e_bia();
    ASSERT_TRUE(chamar("reconstruir_banco", "{}").sucesso);
    const fs::path destino = raiz_ / "Exportacoes", ligacao = raiz_ / "destino-ligado";
    fs::create_directories(destino);
    fs::create_directory_symlink(pacientes_ / "Bia", ligacao);
    const std::string argumentos =
        c.comando == "exportar_paciente" ? R"({"nome":"Ana","destino":)" + texto_json(destino.string()) + "}"
                                         : R"({"destino":)" + texto_json(destino.string()) + "}";
    const auto pacientes_antes = retrato(pacientes_);
    const auto conferir = [&](const std::string& onde) {
      ASSERT_TRUE(fs::is_directory(fs::symlink_status(destino))) << onde;
      ASSERT_EQ(mudancas(pacientes_antes, retrato(pacientes_)), std::vector<std::string>{}) << onde;
    };
    const auto trocar_destino = [&] {
      ASSERT_EQ(::renameat2(AT_FDCWD, ligacao.c_str(), AT_FDCWD, destino.c_str(), RENAME_EXCHANGE), 0);
    };

    // Checked by its path, then swapped for the link while the command reads
    // what it exports: refused, nothing written into Bia's folder. The
    // patient's export also makes a destination that does not exist yet:
    // then made inside Bia's folder, and taken away again.
    for (const bool nova : {false, true}) {
      if (nova && c.comando != "exportar_paciente") continue;
      const std::string pedido =
          nova ? R"({"nome":"Ana","destino":)" + texto_json((destino / "nova").string()) + "}" : argumentos;
      Resposta r;
      bool retida = false;
      {
        teste::AberturaRetida abertura(c.aberto_entre(), [&](int n) {
          if (n == 1) trocar_destino();
        });
        retida = abertura.disponivel();
        r = chamar(c.comando, pedido);
      }
      if (e_link(destino)) trocar_destino();
      const std::string onde = std::string(c.nome) + ", destino " + (nova ? "novo " : "") +
                               "trocado entre a conferência e a escrita: " + r.json;
      if (retida) {
        EXPECT_FALSE(r.sucesso) << onde;
        EXPECT_EQ(r.json, texto_json("escolha uma pasta fora da pasta de pacientes para a cópia")) << onde;
      }
      conferir(onde);
      std::cout << onde << "\n";
    }

    const int n = rodadas();
    int aceitas = 0;
    std::uint64_t trocas = 0;
    std::map<std::string, int> recusas;
    for (int i = 0; i < n; ++i) {
      Resposta r;
      {
        TrocaPeloLink troca(destino, ligacao);
        troca.esperar_as_trocas();
        r = chamar(c.comando, argumentos);
        trocas += troca.parar();
      }
      if (r.sucesso) {
        ++aceitas;
      } else {
        std::string texto = ler_json(r.json)->texto();
        for (std::size_t k; (k = texto.find(raiz_.string())) != std::string::npos;)
          texto.replace(k, raiz_.string().size(), "…");
        ++recusas[texto];
      }
      conferir(std::string(c.nome) + ", rodada " + std::to_string(i) + ": " + r.json);
      if (HasFatalFailure()) return;
    }
    std::cout << c.nome << " (destino trocado): " << n << " rodadas, " << trocas << " trocas, " << aceitas
              << " aceitas";
    for (const auto& [texto, k] : recusas) std::cout << "\n  " << k << " recusadas: " << texto;
    std::cout << "\n";
  }

  fs::path ligacao_bia_;
};

TEST_F(TrocaDaPasta, JuntarComAOrigemTrocada) {
  correr({"juntar_pacientes (origem)", "Evil",
          [&] {
            fs::remove_all(pacientes_ / "Arquivados");
            fs::remove_all(pacientes_ / "Ana");
            fs::remove_all(pacientes_ / "Evil");
            paciente("Ana", "ana");
            paciente("Evil", "evil");
          },
          "juntar_pacientes", R"({"de":"Evil","para":"Ana","confirmacao":"Evil"})"});
}

TEST_F(TrocaDaPasta, JuntarComOAlvoTrocado) {
  correr({"juntar_pacientes (alvo)", "Evil",
          [&] {
            fs::remove_all(pacientes_ / "Arquivados");
            fs::remove_all(pacientes_ / "Bia");
            fs::remove_all(pacientes_ / "Evil");
            paciente("Bia", "bia");
            paciente("Evil", "evil");
          },
          "juntar_pacientes", R"({"de":"Bia","para":"Evil","confirmacao":"Bia"})"});
}

TEST_F(TrocaDaPasta, GuardarTranscricao) {
  paciente("Evil", "evil");
  correr({"guardar_transcricao", "Evil", {}, "guardar_transcricao",
          R"({"nome":"Evil","inicio":"2025-03-05T10:30:00","texto":"Pessoa 1: oi"})"});
}

TEST_F(TrocaDaPasta, GuardarEstruturado) {
  paciente("Evil", "evil");
  correr({"guardar_estruturado", "Evil", {}, "guardar_estruturado",
          R"({"nome":"Evil","inicio":"2025-03-05T10:30:00","texto":"QUEIXA"})"});
}

TEST_F(TrocaDaPasta, GuardarFita) {
  paciente("Evil", "evil");
  correr({"guardar_fita", "Evil", {}, "guardar_fita",
          R"({"nome":"Evil","medidas":{"waistCm":81},"sexo":"female","data":"2025-03-06T09:00:00"})"});
}

TEST_F(TrocaDaPasta, GuardarEvolucao) {
  paciente("Evil", "evil");
  correr({"guardar_evolucao", "Evil", {}, "guardar_evolucao",
          R"({"nome":"Evil","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})"});
}

TEST_F(TrocaDaPasta, RemoverPaciente) {
  correr({"remover_paciente", "Evil",
          [&] {
            fs::remove_all(pacientes_ / "Arquivados");
            fs::remove_all(pacientes_ / "Evil");
            paciente("Evil", "evil");
          },
          "remover_paciente", R"({"nome":"Evil","confirmacao":"evil"})"});
}

TEST_F(TrocaDaPasta, ExportarPaciente) {
  paciente("Evil", "evil");
  const fs::path destino = raiz_ / "Exportacoes";
  correr({"exportar_paciente", "Evil", [&] { fs::remove_all(destino); }, "exportar_paciente",
          R"({"nome":"Evil","destino":)" + texto_json(destino.string()) + "}"},
         destino);
}

TEST_F(TrocaDaPasta, SalvarLaudoPdf) {
  correr_documento({"salvar_laudo_pdf", "salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})", 1,
                    [&](const std::string& onde) {
                      const std::string t = texto_do_pdf("Laudo 2025-03-06.pdf");
                      for (const char* v : {"81,7", "23,4", "caminhar", "foto da ana"})
                        EXPECT_NE(t.find(v), std::string::npos) << onde << ": falta " << v;
                    }});
}

TEST_F(TrocaDaPasta, SalvarOrientacoesPdf) {
  correr_documento({"salvar_orientacoes_pdf", "salvar_orientacoes_pdf", R"({"nome":"Ana","data":"2025-03-06"})", 1,
                    [&](const std::string& onde) {
                      const std::string t = texto_do_pdf("Orientacoes 2025-03-06.pdf");
                      for (const char* v : {"caminhar", "06/2025"})
                        EXPECT_NE(t.find(v), std::string::npos) << onde << ": falta " << v;
                    }});
}

TEST_F(TrocaDaPasta, SalvarPlanilhaDeSangue) {
  correr_documento({"salvar_planilha_de_sangue", "salvar_planilha_de_sangue", R"({"nome":"Ana"})", 1,
                    [&](const std::string& onde) {
                      const auto docs = documentos_da_ana();
                      ASSERT_TRUE(docs.contains("Exames de sangue.csv")) << onde;
                      EXPECT_NE(docs.at("Exames de sangue.csv").find("23,4"), std::string::npos) << onde;
                    }});
}

// The patient list reads each history once before the rebuild reads it again.
TEST_F(TrocaDaPasta, ReconstruirBanco) {
  // Her folder swapped while her history is read: the rebuild sees the
  // patients folder changed, and leaves the index as it was.
  correr_documento({"reconstruir_banco", "reconstruir_banco", "{}", 1,
                    [&](const std::string& onde) {
                      auto linhas = ler_medidas_do_indice(*caminho_do_banco(*app_));
                      ASSERT_TRUE(linhas) << onde;
                      std::vector<double> da_ana;
                      for (const auto& l : *linhas)
                        if (l.patient == "Ana") da_ana.push_back(l.value);
                      std::sort(da_ana.begin(), da_ana.end());
                      EXPECT_EQ(da_ana, (std::vector<double>{23.4, 81.7})) << onde;
                    },
                    texto_da_pasta_que_mudou({"trocada: Ana"})});
}

TEST_F(TrocaDaPasta, ExportarPacienteComODestinoTrocado) {
  correr_exportacao({"exportar_paciente", "exportar_paciente", [&] { return historico("Ana"); }});
}

TEST_F(TrocaDaPasta, ExportarMedidasComODestinoTrocado) {
  correr_exportacao({"exportar_medidas", "exportar_medidas", [&] { return *caminho_do_banco(*app_); }});
}

// A destination that does not exist yet, two levels below a folder that
// does: that folder swapped for a link into Bia's folder while the export
// reads the history (after the check by path, before anything is made) is
// refused with nothing made anywhere; swapped once the levels are made and
// checked (the copy's own opening of the history), the export goes on into
// the folder it made. Then raced: Bia's folder gets no empty folder, ever.
TEST_F(TrocaDaPasta, ExportarParaDestinoNovoComOPaiTrocado) {
  ana_e_bia();
  const fs::path pai = raiz_ / "Exportacoes", ligacao = raiz_ / "destino-ligado";
  fs::create_directories(pai);
  fs::create_directory_symlink(pacientes_ / "Bia", ligacao);
  const std::string pedido = R"({"nome":"Ana","destino":)" + texto_json((pai / "n1" / "n2").string()) + "}";
  const auto bia_antes = retrato(pacientes_ / "Bia");
  const auto trocar = [&] {
    ASSERT_EQ(::renameat2(AT_FDCWD, ligacao.c_str(), AT_FDCWD, pai.c_str(), RENAME_EXCHANGE), 0);
  };

  for (const int abertura_da_troca : {1, 2}) {
    SCOPED_TRACE(abertura_da_troca == 1 ? "trocada antes de fazer o destino" : "trocada depois");
    fs::remove_all(pai / "n1");
    Resposta r;
    {
      teste::AberturaRetida abertura(historico("Ana"), [&](int n) {
        if (n == abertura_da_troca) trocar();
      });
      if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de um arquivo";
      r = chamar("exportar_paciente", pedido);
    }
    if (e_link(pai)) trocar();
    EXPECT_EQ(mudancas(bia_antes, retrato(pacientes_ / "Bia")), std::vector<std::string>{}) << r.json;
    if (abertura_da_troca == 1) {
      EXPECT_EQ(r.json, texto_json("escolha uma pasta fora da pasta de pacientes para a cópia"));
      EXPECT_TRUE(fs::is_empty(pai));
    } else {
      ASSERT_TRUE(r.sucesso) << r.json;
      EXPECT_TRUE(fs::exists(pai / "n1" / "n2" / "Ana 2025-03-07" / "historico-quorlane.json"));
    }
  }

  const int n = rodadas();
  int aceitas = 0;
  std::uint64_t trocas = 0;
  for (int i = 0; i < n; ++i) {
    fs::remove_all(pai / "n1");
    Resposta r;
    {
      TrocaPeloLink troca(pai, ligacao);
      troca.esperar_as_trocas();
      r = chamar("exportar_paciente", pedido);
      trocas += troca.parar();
    }
    aceitas += r.sucesso;
    ASSERT_FALSE(e_link(pai));
    ASSERT_EQ(mudancas(bia_antes, retrato(pacientes_ / "Bia")), std::vector<std::string>{})
        << "rodada " << i << ": " << r.json;
    if (!r.sucesso) {
      ASSERT_EQ(r.json, texto_json("escolha uma pasta fora da pasta de pacientes para a cópia")) << "rodada " << i;
      // What the refused export made, it took away again.
      ASSERT_FALSE(fs::exists(pai / "n1")) << "rodada " << i;
    }
  }
  std::cout << "exportar_paciente (pai do destino novo trocado): " << n << " rodadas, " << trocas << " trocas, "
            << aceitas << " aceitas\n";
}

// A new level of the destination moved into the patients folder after it
// was made and opened, just before the check of the folder made (the check
// itself the seam): the export is refused, and the level it made goes from
// wherever it lies now, directly in the patients folder (where it would be
// listed as a patient) or inside Bia's; nothing else is touched.
TEST_F(TrocaDaPasta, NivelNovoLevadoParaOsPacientesSaiQuandoRecusado) {
  ana_e_bia();
  const fs::path pai = raiz_ / "Exportacoes";
  fs::create_directories(pai);
  const auto bia_antes = retrato(pacientes_ / "Bia");
  const std::string recusa = "escolha uma pasta fora da pasta de pacientes para a cópia";
  for (const fs::path& para : {pacientes_ / "n1", pacientes_ / "Bia" / "n1"}) {
    SCOPED_TRACE(para.string());
    int conferidas = 0;
    const ConferirDestino conferir = [&](const TravaDePasta& aberta) -> Resultado<void> {
      // The second look is at the deepest level made, n1/n2.
      if (++conferidas == 2) fs::rename(pai / "n1", para);
      return conferir_destino_fora_dos_pacientes(pacientes_.string(), aberta);
    };
    auto ana = travar_pasta(pacientes_ / "Ana");
    ASSERT_TRUE(ana) << ana.error();
    const auto r = exportar_para_pasta(&*ana, pai / "n1" / "n2" / "Ana 2025-03-07", {{"historico.csv", "x"}}, conferir);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), recusa);
    EXPECT_FALSE(fs::exists(fs::symlink_status(para)));
    EXPECT_TRUE(fs::is_empty(pai));
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pacientes_)) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Ana", "Bia"}));
    EXPECT_EQ(mudancas(bia_antes, retrato(pacientes_ / "Bia")), std::vector<std::string>{});
  }
}

// The seam between check and use, hit on purpose: the merge has checked and
// locked both folders, and just before its first move the source (then the
// target) is swapped for the link. The files go from the folder checked to
// the folder checked; the link's target gets nothing and loses nothing.
TEST_F(TrocaDaPasta, JuntarComAPastaTrocadaAntesDoPrimeiroMovimento) {
  for (const bool origem : {true, false}) {
    SCOPED_TRACE(origem ? "origem trocada" : "alvo trocado");
    for (const char* p : {"Arquivados", "Ana", "Evil"}) fs::remove_all(pacientes_ / p);
    paciente("Ana", "ana");
    paciente("Evil", "evil");
    const std::string de = origem ? "Evil" : "Ana", para = origem ? "Ana" : "Evil";
    const fs::path vitima = pacientes_ / "Evil";
    bool trocada = false;
    const auto r = juntar_pastas_dos_pacientes(
        *app_, PastaDoPaciente{pacientes_ / de, true, de}, pacientes_ / para, para, relogio::hoje(),
        [&](const fs::path&) {
          if (!trocada)
            trocada = ::renameat2(AT_FDCWD, ligacao_.c_str(), AT_FDCWD, vitima.c_str(), RENAME_EXCHANGE) == 0;
        });
    ASSERT_TRUE(trocada);
    EXPECT_EQ(mudancas(alvo_antes_, retrato(alvo_)), std::vector<std::string>{});
    EXPECT_EQ(com_a_marca(pacientes_), std::vector<std::string>{});
    EXPECT_EQ(com_a_marca(ligacao_), std::vector<std::string>{});
    // The real folder stands where the link stood: the source's file reached
    // the real target.
    const fs::path alvo_real = origem ? pacientes_ / "Ana" : ligacao_;
    const std::string quem = origem ? "evil" : "ana", outro = origem ? "ana" : "evil";
    EXPECT_EQ(ler_arquivo(alvo_real / ("laudo " + quem + ".pdf")), "pdf de " + quem);
    EXPECT_EQ(ler_arquivo(alvo_real / "foto.jpg"), "foto de " + outro);
    EXPECT_EQ(ler_arquivo(alvo_real / "foto (2).jpg"), "foto de " + quem);
    if (origem) {
      // The archive step finds the link at the source's name and refuses.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "não consegui mover para " + (pacientes_ / "Arquivados" / "Evil").string() + ": " +
                               texto_de_pasta_ligada(vitima));
      EXPECT_TRUE(e_link(vitima));
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, "2 exames e 2 arquivos agora estão em Evil; o que sobrou foi para " +
                        (pacientes_ / "Arquivados" / "Ana").string() + ".");
    }
    ASSERT_EQ(::renameat2(AT_FDCWD, ligacao_.c_str(), AT_FDCWD, vitima.c_str(), RENAME_EXCHANGE), 0);
  }
}

}  // namespace
}  // namespace quorlane::teste
