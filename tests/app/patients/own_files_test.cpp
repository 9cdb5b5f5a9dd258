// A file inside a patient folder that is a link to another patient's file
// (a symbolic link, or a second name of the same file on the disk), or a
// file or folder of hers mounted there, through the real dispatcher: every
// command that reads Ana's folder either refuses with a text naming the file
// or passes the file over, and nothing of Bia's reaches an answer, Ana's
// documents, her export, her index rows, the model's request, the patient a
// merge goes into, or Bia's own folder. And the other way round: a snapshot
// of the whole patients folder made with hard links beside it (`cp -al`, as
// backup tools make them) gives every file a second name outside it, and
// every patient reads, prints, exports, stores and merges as before; so does
// a snapshot kept inside it (hidden, or in the archive), and a folder deeper
// than the look for other names goes. A second name of Bia's file swapped in
// at Ana's name while a command opens it is refused, seamed and blind.
//
// QUORLANE_RODADAS_DA_CORRIDA=N runs the blind swaps' commands N times (120
// by default).
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/chart.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/held_open.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

const Dia kDia{2025, 3, 6};

// What of Bia's may never be found anywhere but in her own folder: her
// waist, her ferritin (either decimal mark), her plan, her notes and talk,
// her leg volume.
const std::vector<std::string> kDaBia = {"97,3", "97.3", "333,3", "333.3", "nadar", "foto da bia", "5111"};

// Every regular file under `raiz` (links never followed nor entered) with
// its text; a PDF by the text it draws.
std::map<std::string, std::string> textos_em(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  if (!fs::exists(fs::symlink_status(raiz))) return r;
  for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    const std::string nome = fs::relative(it->path(), raiz).string();
    if (it->path().extension() == ".pdf") {
      const auto pdf = ler_pdf(it->path());
      std::string texto;
      for (const auto& t : pdf ? pdf->textos : std::vector<std::string>{"(ilegível)"}) texto += t;
      r[nome] = texto;
    } else {
      r[nome] = ler_arquivo(it->path());
    }
  }
  return r;
}

// Every entry under a folder with its bytes (links as links).
std::map<std::string, std::string> retrato(const fs::path& raiz) {
  std::map<std::string, std::string> r;
  for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
    const std::string nome = fs::relative(it->path(), raiz).string();
    if (it->is_symlink())
      r[nome] = "-> " + fs::read_symlink(it->path()).string();
    else
      r[nome] = it->is_regular_file() ? ler_arquivo(it->path()) : "/";
  }
  return r;
}

enum class Ligacao { simbolica, fisica };

// One file (or folder) of Ana's folder that is, in truth, Bia's.
struct Plantado {
  const char* o_que;
  const char* na_ana;   // its name in Ana's folder
  const char* da_bia;   // the file of Bia's it is
  bool documento;       // refused when read (history, chart note); else passed over
  bool pasta = false;   // a folder: a symbolic link or a mount only
};

const Plantado kPlantados[] = {
    {"histórico", "historico-quorlane.json", "historico-quorlane.json", true},
    {"prontuário", "prontuario.json", "prontuario.json", true},
    // The latest structured note of the day: it would win the previous context.
    {"nota estruturada", "transcricoes/prontuario estruturado 2025-03-06 18h00.txt",
     "transcricoes/prontuario estruturado 2025-03-06 09h00.txt", false},
    // Ana's only photo of the day.
    {"foto", "foto da ana 2025-03-06.jpg", "foto da bia 2025-03-06.jpg", false},
    {"transcrição", "transcricoes/transcricao 2025-03-06 18h00.txt", "transcricoes/transcricao 2025-03-06 09h00.txt",
     false},
    // Ana's only contour session, its file and the session folder.
    {"medidas do contorno", "contorno/2025-03-06_100000/medidas.json", "contorno/2025-03-06_100000/medidas.json",
     false},
    {"sessão do contorno", "contorno/2025-03-06_100000", "contorno/2025-03-06_100000", false, true},
};

bool e_do_contorno(const Plantado& p) {
  return std::string_view(p.na_ana).starts_with("contorno/");
}

class ArquivoDeOutroPaciente : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-07T10:00:00"));
    ASSERT_TRUE(alterar_preferencias(*app_, [&](Prefs& p) {
      p.reportHeader.clinician = "Dra. Ana";
      p.reportHeader.credential = "CRM 123";
      p.photoInReport = true;
      p.ia = ia::Settings{Provider::local, "", "llama3", servidor_.base()};
    }));
    servidor_.roteiro({resposta_do_chat(R"({"objective":"perimetria igual"})")});
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  static Record registro(std::string_view prefixo, RecordKind tipo, std::vector<Metric> metricas) {
    Record r = novo_registro(prefixo, tipo, {kDia, 9, 0, 0, 0});
    r.metrics = std::move(metricas);
    return r;
  }

  // One patient's folder: a consultation on 2025-03-06 (waist, ferritin,
  // plan, return interval), a visit note of that day, an older structured
  // note, the day's structured note and talk, the day's photo and a contour
  // session.
  void paciente(const std::string& nome, double cintura, double ferritina, const std::string& plano,
                std::uint32_t meses, const std::string& fala, int volume) {
    const fs::path p = pacientes_ / nome;
    History h;
    h.records = {registro("fita", RecordKind::tape, {new_metric("cintura", "Cintura", cintura, "cm")}),
                 registro("sangue", RecordKind::blood,
                          {new_metric("sangue_ferritina", "Ferritina", ferritina, "ng/mL")})};
    h.plans[kDia] = plano;
    h.followUpMonths = meses;
    ASSERT_TRUE(gravar_historico(p, h));
    Chart c;
    ASSERT_TRUE(add_chart_entry(c.entries, NewEntry{kDia, nome + " " + fala + " no prontuário", "", "", "", std::nullopt},
                                "Dra. Ana", "CRM 123", DataHora{kDia, 11, 0, 0, 0}));
    ASSERT_TRUE(gravar_prontuario(p, c));
    escrever_arquivo(p / "transcricoes" / "prontuario estruturado 2025-03-01 09h00.txt", nome + ": nota antiga");
    escrever_arquivo(p / "transcricoes" / "prontuario estruturado 2025-03-06 09h00.txt",
                     nome + ": " + fala + " na nota estruturada");
    escrever_arquivo(p / "transcricoes" / "transcricao 2025-03-06 09h00.txt", nome + ": " + fala + " na conversa");
    std::string minusculo = nome;
    for (char& ch : minusculo) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    escrever_arquivo(p / ("foto da " + minusculo + " 2025-03-06.jpg"),
                     bytes_da_imagem(imagem_de_cor(40, 30, {200, 120, 90}), ".jpg"));
    escrever_arquivo(p / "contorno" / "2025-03-06_100000" / "medidas.json",
                     R"({"volumesMl":{"membro_D":)" + std::to_string(volume) + "}}");
  }

  // Ana, Bia and Carla as each command first finds them.
  void preparar() {
    for (const char* p : {"Ana", "Bia", "Carla", "Arquivados"}) fs::remove_all(pacientes_ / p);
    fs::remove_all(exportacoes());
    paciente("Ana", 81.7, 23.4, "Plano da Ana: caminhar", 3, "caminha", 3222);
    paciente("Bia", 97.3, 333.3, "Plano da Bia: nadar", 9, "nadar", 5111);
    // Ana's latest record before today is her visit note of 2025-03-06; her
    // structured note is older.
    fs::remove(pacientes_ / "Ana" / "transcricoes" / "prontuario estruturado 2025-03-06 09h00.txt");
    History carla;
    carla.records = {registro("fita", RecordKind::tape, {new_metric("cintura", "Cintura", 70.1, "cm")})};
    ASSERT_TRUE(gravar_historico(pacientes_ / "Carla", carla));
  }

  void preparar(const Plantado& plantado, Ligacao ligacao) {
    preparar();
    const fs::path na_ana = pacientes_ / "Ana" / plantado.na_ana, da_bia = pacientes_ / "Bia" / plantado.da_bia;
    fs::remove_all(na_ana);
    if (ligacao == Ligacao::simbolica)
      fs::create_symlink(da_bia, na_ana);
    else
      fs::create_hard_link(da_bia, na_ana);
  }

  fs::path exportacoes() const { return raiz_ / "Exportacoes"; }

  // Where Bia's values were found, outside her folder and the file planted.
  std::vector<std::string> da_bia_fora_dela(const Plantado& plantado) {
    return da_bia_fora_dela(std::vector<std::string>{plantado.na_ana});
  }
  // The same, leaving out the names `fora` of Ana's folder (and what her
  // export copied of them).
  std::vector<std::string> da_bia_fora_dela(const std::vector<std::string>& fora) {
    std::vector<std::string> achados;
    const auto procurar = [&](const std::string& onde, const std::string& texto) {
      for (const auto& v : kDaBia)
        if (texto.find(v) != std::string::npos) achados.push_back(onde + ": " + v);
    };
    const auto deixado = [&](const std::string& nome) {
      return std::any_of(fora.begin(), fora.end(), [&](const std::string& f) { return nome == f || nome == "Ana/" + f; });
    };
    for (const char* pasta : {"Ana", "Carla", "Arquivados"})
      for (const auto& [nome, texto] : textos_em(pacientes_ / pasta))
        if (!deixado(nome)) procurar(std::string(pasta) + "/" + nome, texto);
    for (const auto& [nome, texto] : textos_em(exportacoes())) procurar("exportação/" + nome, texto);
    for (const auto& pedido : servidor_.pedidos()) procurar("pedido ao modelo", pedido.corpo);
    if (const auto indice = caminho_do_banco(*app_); indice && fs::exists(*indice))
      if (auto linhas = ler_medidas_do_indice(*indice))
        for (const auto& l : *linhas)
          if (l.value == 97.3 || l.value == 333.3)
            if (l.patient != "Bia") achados.push_back("índice: " + l.patient + " " + l.label);
    return achados;
  }

  // Bia's values in a command's answer; `dito`, what it says of a file
  // passed over (which names where its other name lies), left out.
  static std::vector<std::string> da_bia_na_resposta(std::string resposta, const std::string& dito = {}) {
    if (!dito.empty()) {
      const std::string em_json = escrever_compacto(Json(dito));
      const std::string dentro = em_json.substr(1, em_json.size() - 2);
      for (auto p = resposta.find(dentro); p != std::string::npos; p = resposta.find(dentro, p))
        resposta.erase(p, dentro.size());
    }
    std::vector<std::string> achados;
    for (const auto& v : kDaBia)
      if (resposta.find(v) != std::string::npos) achados.push_back(v);
    return achados;
  }

  // The names of the photos listar_fotos shows, and what it says of each one
  // it does not.
  static std::pair<std::vector<std::string>, std::vector<std::string>> fotos_e_recusas(const std::string& resposta) {
    std::pair<std::vector<std::string>, std::vector<std::string>> r;
    const auto lista = ler_json(resposta, {.posicoes = false});
    if (!lista || !lista->e_lista()) return r;
    for (const Json& f : lista->elementos()) {
      if (const Json* problema = f.membro("problem")) {
        EXPECT_EQ(f.membro("path"), nullptr) << resposta;  // nothing to show it by
        r.second.push_back(f.membro("name")->texto() + ": " + problema->texto());
      } else {
        r.first.push_back(f.membro("name")->texto());
      }
    }
    return r;
  }

  ServidorDeModeloFalso servidor_;
};

// Each command once, in this order (the merge moves Ana's folder away last).
struct Comando {
  const char* nome;
  std::string argumentos;
};

// The commands that read Ana's folder and write nothing of hers but what
// they print.
std::vector<Comando> leitores_da_ana(const fs::path& exportacoes) {
  return {
      {"ler_historico", R"({"nome":"Ana"})"},
      {"salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})"},
      {"salvar_orientacoes_pdf", R"({"nome":"Ana","data":"2025-03-06"})"},
      {"salvar_planilha_de_sangue", R"({"nome":"Ana"})"},
      {"reconstruir_banco", "{}"},
      {"exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(exportacoes.string()) + "}"},
      {"organizar_transcricao", R"({"texto":"hoje","nome":"Ana","retorno":true})"},
      {"listar_fotos", R"({"nome":"Ana"})"},
      {"evolucao", R"({"nome":"Ana"})"},
  };
}

TEST_F(ArquivoDeOutroPaciente, RecusadoOuDeixadoDeLadoNadaDaBiaEmLugarNenhum) {
  std::vector<Comando> comandos = leitores_da_ana(exportacoes());
  comandos.insert(comandos.end(), {
      {"guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})"},
      {"guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})"},
      {"juntar_pacientes", R"({"de":"Ana","para":"Carla","confirmacao":"Ana"})"},
  });
  // The commands that read each document, and so refuse it.
  const std::map<std::string, std::vector<std::string>> recusam = {
      {"historico-quorlane.json",
       {"ler_historico", "salvar_laudo_pdf", "salvar_orientacoes_pdf", "salvar_planilha_de_sangue",
        "reconstruir_banco", "exportar_paciente", "evolucao", "guardar_fita", "juntar_pacientes"}},
      {"prontuario.json", {"exportar_paciente", "guardar_evolucao", "juntar_pacientes"}},
  };

  for (const Plantado& plantado : kPlantados) {
    for (const Ligacao ligacao : {Ligacao::simbolica, Ligacao::fisica}) {
      if (plantado.pasta && ligacao == Ligacao::fisica) continue;
      const std::string caso = std::string(plantado.o_que) +
                               (ligacao == Ligacao::simbolica ? " (link simbólico)" : " (link físico)");
      SCOPED_TRACE(caso);
      preparar(plantado, ligacao);
      const auto bia_antes = retrato(pacientes_ / "Bia");
      const fs::path na_ana = pacientes_ / "Ana" / plantado.na_ana, da_bia = pacientes_ / "Bia" / plantado.da_bia;
      const std::string recusa = ligacao == Ligacao::simbolica ? texto_de_arquivo_ligado(na_ana)
                                                               : texto_de_arquivo_com_outro_nome(na_ana, da_bia);
      // The rebuild names every patient it could not read: with one file of
      // two names, Bia's own history has its other name in Ana's folder.
      std::vector<PacienteNaoLido> nao_lidos = {{"Ana", recusa}};
      if (ligacao == Ligacao::fisica) nao_lidos.push_back({"Bia", texto_de_arquivo_com_outro_nome(da_bia, na_ana)});
      const std::size_t pedidos_antes = servidor_.pedidos().size();

      for (const Comando& c : comandos) {
        const Resposta r = chamar(c.nome, c.argumentos);
        const std::string onde = caso + ", " + c.nome + ": " + r.json.substr(0, 600);
        const auto lista = recusam.find(plantado.na_ana);
        const bool recusado = lista != recusam.end() &&
                              std::find(lista->second.begin(), lista->second.end(), c.nome) != lista->second.end();
        if (recusado) {
          EXPECT_FALSE(r.sucesso) << onde;
          EXPECT_EQ(r.json, texto_json(std::string_view(c.nome) == "reconstruir_banco"
                                           ? texto_de_pacientes_nao_lidos(nao_lidos)
                                           : recusa))
              << onde;
        } else {
          EXPECT_TRUE(r.sucesso) << onde;
        }
        const std::string nome = c.nome;
        const bool foto = std::string_view(plantado.o_que) == "foto";
        // The photo passed over is said, and where its other name lies.
        const bool diz_a_foto = foto && (nome == "listar_fotos" || nome == "exportar_paciente" ||
                                         nome == "juntar_pacientes");
        EXPECT_EQ(da_bia_fora_dela(plantado), std::vector<std::string>{}) << onde;
        EXPECT_EQ(da_bia_na_resposta(r.json, diz_a_foto ? recusa : ""), std::vector<std::string>{}) << onde;
        EXPECT_EQ(retrato(pacientes_ / "Bia"), bia_antes) << onde;
        if (!r.sucesso) continue;
        // Ana's own session, or none when it is Bia's.
        if (nome == "evolucao") {
          EXPECT_EQ(r.json.find("3222") == std::string::npos, e_do_contorno(plantado)) << onde;
        }
        if (nome == "salvar_laudo_pdf") {
          // Ana's own photo in her report, or none when the one of the day is Bia's.
          const auto imagens = imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf");
          EXPECT_EQ(imagens.size(), std::string_view(plantado.o_que) == "foto" ? 0u : 1u) << onde;
        } else if (nome == "listar_fotos") {
          const auto [fotos, recusas] = fotos_e_recusas(r.json);
          EXPECT_EQ(fotos, foto ? std::vector<std::string>{} : std::vector<std::string>{"foto da ana 2025-03-06.jpg"})
              << onde;
          EXPECT_EQ(recusas, foto ? std::vector<std::string>{"foto da ana 2025-03-06.jpg: " + recusa}
                                  : std::vector<std::string>{})
              << onde;
        } else if (nome == "organizar_transcricao") {
          // Ana's own latest record: her visit note of 2025-03-06 (Bia's
          // structured note of that day, which would win, passed over), or
          // her older structured note when the visit note is Bia's.
          ASSERT_EQ(servidor_.pedidos().size(), pedidos_antes + 1) << onde;
          const std::string pedido = servidor_.pedidos().back().corpo;
          const char* esperado = std::string_view(plantado.na_ana) == "prontuario.json"
                                     ? "Consulta de 01/03/2025:\\nAna: nota antiga"
                                     : "Consulta de 06/03/2025:\\n06/03/2025 11:00 — Dra. Ana · CRM 123\\n"
                                       "Subjetivo: Ana caminha no prontuário";
          EXPECT_NE(pedido.find(esperado), std::string::npos) << onde << "\n" << pedido;
        } else if (nome == "exportar_paciente") {
          const auto resposta = ler_json(r.json, {.posicoes = false});
          const Json* aviso = resposta->membro("warning");
          if (plantado.documento || !foto) {
            EXPECT_TRUE(aviso->nulo()) << onde;
          } else {
            EXPECT_EQ(aviso->texto(), "um arquivo não foi copiado: " + recusa) << onde;
          }
        } else if (nome == "juntar_pacientes") {
          const std::string texto = ler_json(r.json)->texto();
          EXPECT_EQ(texto.ends_with(" Um arquivo não foi movido: " + recusa + "."), foto) << onde;
          EXPECT_EQ(texto.find("não foi movido") != std::string::npos, foto) << onde;
        }
      }
    }
  }
}

// A program's exit code and what it wrote (standard output and error).
struct Saida {
  int codigo = -1;
  std::string texto;
};

Saida rodar(const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente) {
  int tubo[2];
  if (::pipe(tubo) != 0) return {};
  std::vector<char*> argv, envp;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : ambiente) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::dup2(tubo[1], 1);
    ::dup2(tubo[1], 2);
    ::close(tubo[0]);
    ::close(tubo[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(tubo[1]);
  Saida s;
  char bloco[4096];
  for (ssize_t n; (n = ::read(tubo[0], bloco, sizeof bloco)) > 0;) s.texto.append(bloco, static_cast<std::size_t>(n));
  ::close(tubo[0]);
  int estado = 0;
  if (filho > 0 && ::waitpid(filho, &estado, 0) == filho && WIFEXITED(estado)) s.codigo = WEXITSTATUS(estado);
  return s;
}

// Bia's history, photo, "transcricoes" and contour session each mounted a
// second time (a bind mount: link count 1, no link anywhere) over Ana's, in
// a mount namespace of its own (`unshare -rm`), and Ana's commands run there
// through quorlane-cli: the history is refused by name with what to do, the
// others are passed over; nothing of Bia's reaches an answer, Ana's folder,
// her export, the index or the model's request, and both folders are as
// they were, byte for byte (Ana's holds only the documents printed anew).
TEST_F(ArquivoDeOutroPaciente, MontadoNaPastaDaAnaNadaDaBiaEmLugarNenhum) {
  std::vector<std::string> unshare = {"/usr/bin/unshare", "-m", "--propagation", "private"};
  const std::vector<std::string> ambiente = {"PATH=/usr/bin:/bin", "QUORLANE_AGORA=2025-03-07T10:00:00",
                                             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorlane-bus"};
  const auto pode = [&] {
    std::vector<std::string> a = unshare;
    a.push_back("/bin/true");
    return rodar(a, ambiente).codigo == 0;
  };
  if (!pode()) unshare = {"/usr/bin/unshare", "-rm", "--propagation", "private"};
  if (!pode()) GTEST_SKIP() << "sem permissão para montar";

  const struct {
    Plantado montado;
    std::vector<Comando> so_neste;  // besides the readers
  } casos[] = {
      {{"histórico", "historico-quorlane.json", "historico-quorlane.json", true},
       {{"guardar_fita",
         R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})"}}},
      {{"foto", "foto da ana 2025-03-06.jpg", "foto da bia 2025-03-06.jpg", false}, {}},
      {{"transcrições", "transcricoes", "transcricoes", false, true}, {}},
      {{"sessão do contorno", "contorno/2025-03-06_100000", "contorno/2025-03-06_100000", false, true}, {}},
  };
  const std::vector<Comando> leitores = leitores_da_ana(exportacoes());
  // Printed anew into Ana's folder, as on any day.
  const std::vector<std::string> impressos = {"Laudo 2025-03-06.pdf", "Orientacoes 2025-03-06.pdf",
                                              "Exames de sangue.csv"};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.montado.o_que);
    preparar();
    const auto ana_antes = retrato(pacientes_ / "Ana"), bia_antes = retrato(pacientes_ / "Bia");
    const std::size_t pedidos_antes = servidor_.pedidos().size();
    std::vector<Comando> comandos = leitores;
    comandos.insert(comandos.end(), c.so_neste.begin(), c.so_neste.end());
    servidor_.roteiro({resposta_do_chat(R"({"objective":"perimetria igual"})")});

    // In the namespace: the mount, then each command, its name before its answer.
    std::vector<std::string> a = unshare;
    a.insert(a.end(), {"/bin/sh", "-c",
                       "mount --bind \"$1\" \"$2\" || exit 77; cli=$3; dados=$4; shift 4\n"
                       "while [ $# -gt 0 ]; do printf '\\036%s\\n' \"$1\"; \"$cli\" --data-dir \"$dados\" call \"$1\" "
                       "\"$2\"; printf '\\037%s' $?; shift 2; done",
                       "sh", (pacientes_ / "Bia" / c.montado.da_bia).string(),
                       (pacientes_ / "Ana" / c.montado.na_ana).string(), QUORLANE_CLI_DE_TESTE,
                       (raiz_ / "dados").string()});
    for (const Comando& k : comandos) a.insert(a.end(), {k.nome, k.argumentos});
    const Saida saida = rodar(a, ambiente);
    if (saida.codigo == 77) GTEST_SKIP() << "sem permissão para montar: " << saida.texto;
    std::map<std::string, std::pair<int, std::string>> respostas;
    for (std::size_t i = saida.texto.find('\036'); i != std::string::npos;) {
      const std::size_t fim_do_nome = saida.texto.find('\n', i), fim = saida.texto.find('\037', i);
      ASSERT_NE(fim, std::string::npos) << saida.texto;
      std::string resposta = saida.texto.substr(fim_do_nome + 1, fim - fim_do_nome - 1);
      if (resposta.ends_with('\n')) resposta.pop_back();
      respostas[saida.texto.substr(i + 1, fim_do_nome - i - 1)] = {std::atoi(saida.texto.c_str() + fim + 1),
                                                                   std::move(resposta)};
      i = saida.texto.find('\036', fim);
    }
    ASSERT_EQ(respostas.size(), comandos.size()) << saida.texto;

    const fs::path na_ana = pacientes_ / "Ana" / c.montado.na_ana;
    const std::string montado = texto_de_arquivo_montado(na_ana);
    for (const Comando& k : comandos) {
      const auto& [codigo, resposta] = respostas.at(k.nome);
      const std::string onde = std::string(k.nome) + ": " + resposta.substr(0, 600);
      EXPECT_EQ(da_bia_na_resposta(resposta), std::vector<std::string>{}) << onde;
      const std::string nome = k.nome;
      // Every reader of the history refuses it (the previous consultation
      // comes from the chart note and "transcricoes").
      if (c.montado.documento && nome != "listar_fotos" && nome != "organizar_transcricao") {
        EXPECT_EQ(codigo, 1) << onde;
        EXPECT_EQ(resposta, nome == "reconstruir_banco" ? texto_de_pacientes_nao_lidos({{"Ana", montado}}) : montado)
            << onde;
        continue;
      }
      EXPECT_EQ(codigo, 0) << onde;
      if (nome == "salvar_laudo_pdf") {
        EXPECT_EQ(imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf").size(),
                  std::string_view(c.montado.o_que) == "foto" ? 0u : 1u)
            << onde;
      } else if (nome == "listar_fotos") {
        const bool foto = std::string_view(c.montado.o_que) == "foto";
        const auto [fotos, recusas] = fotos_e_recusas(resposta);
        EXPECT_EQ(std::find(fotos.begin(), fotos.end(), "foto da ana 2025-03-06.jpg") == fotos.end(), foto) << onde;
        EXPECT_EQ(recusas, foto ? std::vector<std::string>{"foto da ana 2025-03-06.jpg: " + montado}
                                : std::vector<std::string>{})
            << onde;
      } else if (nome == "evolucao") {
        EXPECT_EQ(resposta.find("3222") == std::string::npos, e_do_contorno(c.montado)) << onde;
      } else if (nome == "exportar_paciente") {
        const auto exportada = ler_json(resposta);
        ASSERT_TRUE(exportada) << onde;
        const Json* aviso = exportada->membro("warning");
        if (std::string_view(c.montado.o_que) == "foto")
          EXPECT_EQ(aviso->texto(), "um arquivo não foi copiado: " + montado) << onde;
        else
          EXPECT_TRUE(aviso->nulo()) << onde;
      } else if (nome == "organizar_transcricao") {
        ASSERT_EQ(servidor_.pedidos().size(), pedidos_antes + 1) << onde;
        EXPECT_NE(servidor_.pedidos().back().corpo.find("Subjetivo: Ana caminha no prontuário"), std::string::npos)
            << onde;
      }
    }
    EXPECT_EQ(da_bia_fora_dela(c.montado), std::vector<std::string>{});
    EXPECT_EQ(retrato(pacientes_ / "Bia"), bia_antes);
    auto ana_depois = retrato(pacientes_ / "Ana");
    for (const auto& n : impressos) ana_depois.erase(n);
    EXPECT_EQ(ana_depois, ana_antes);
  }
}

std::uint64_t nomes_do_arquivo(const fs::path& arquivo) {
  struct stat st {};
  return ::lstat(arquivo.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// A photo of Ana's copied into Bia's folder as a hard link (or two equal
// files joined by a de-duplicating tool), and in Ana's folder one more that
// is a link to Bia's: neither is shown under either name, and every list
// says, per photo, which reason holds and where the other name lies (or
// where the link leads), as the export and the merge say of the files they
// leave.
TEST_F(ArquivoDeOutroPaciente, FotoComOutroNomeNaPastaDeOutraDitaEmCadaLista) {
  preparar();
  const fs::path ana = pacientes_ / "Ana", bia = pacientes_ / "Bia";
  const fs::path da_ana = ana / "foto da ana 2025-03-06.jpg", na_bia = bia / "bia 2025-03-06 frente.jpg";
  fs::create_hard_link(da_ana, na_bia);
  fs::create_symlink(bia / "foto da bia 2025-03-06.jpg", ana / "atalho 2025-03-06.jpg");
  escrever_arquivo(ana / "só da ana 2025-03-06.jpg", bytes_da_imagem(imagem_de_cor(30, 20, {10, 200, 90}), ".jpg"));
  const std::string de_ana = texto_de_arquivo_com_outro_nome(da_ana, na_bia);
  const std::string de_bia = texto_de_arquivo_com_outro_nome(na_bia, da_ana);
  const std::string atalho = texto_de_arquivo_ligado(ana / "atalho 2025-03-06.jpg");
  EXPECT_EQ(de_ana, "o arquivo " + da_ana.string() + " é o mesmo arquivo que " + na_bia.string() +
                        ", na pasta de outro paciente (link físico); por segurança, ele não é lido nem gravado. Para "
                        "usá-lo, confira de quem ele é e ponha em cada pasta uma cópia própria");
  EXPECT_EQ(atalho, "o arquivo " + (ana / "atalho 2025-03-06.jpg").string() + " é um atalho (link simbólico) para " +
                        (bia / "foto da bia 2025-03-06.jpg").string() +
                        "; por segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do atalho uma "
                        "cópia do arquivo certo");

  // Each patient's list: her own photos, then each one left out, by name.
  const auto [fotos_da_ana, recusas_da_ana] = fotos_e_recusas(chamar("listar_fotos", R"({"nome":"Ana"})").json);
  EXPECT_EQ(fotos_da_ana, std::vector<std::string>{"só da ana 2025-03-06.jpg"});
  EXPECT_EQ(recusas_da_ana, (std::vector<std::string>{"atalho 2025-03-06.jpg: " + atalho,
                                                      "foto da ana 2025-03-06.jpg: " + de_ana}));
  const auto [fotos_da_bia, recusas_da_bia] = fotos_e_recusas(chamar("listar_fotos", R"({"nome":"Bia"})").json);
  EXPECT_EQ(fotos_da_bia, std::vector<std::string>{"foto da bia 2025-03-06.jpg"});
  EXPECT_EQ(recusas_da_bia, std::vector<std::string>{"bia 2025-03-06 frente.jpg: " + de_bia});
  // The sessions and the report's photo of the day go without them too.
  const std::string sessoes = chamar("sessoes_de_fotos", R"({"nome":"Bia"})").json;
  EXPECT_EQ(sessoes.find("bia 2025-03-06 frente.jpg"), std::string::npos) << sessoes;

  // The export copies neither, and says of each why, in name order.
  const Resposta exportada =
      chamar("exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(exportacoes().string()) + "}");
  ASSERT_TRUE(exportada.sucesso) << exportada.json;
  const auto feita = ler_json(exportada.json);
  EXPECT_EQ(feita->membro("warning")->texto(),
            "2 arquivos não foram copiados: " + atalho + ". " + capitalizar(de_ana));
  const fs::path copia = fs::path(feita->membro("path")->texto());
  EXPECT_TRUE(fs::exists(copia / "só da ana 2025-03-06.jpg"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(copia / "foto da ana 2025-03-06.jpg")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(copia / "atalho 2025-03-06.jpg")));

  // The merge leaves them in Ana's old folder, archived, and names them.
  const Resposta juntados = chamar("juntar_pacientes", R"({"de":"Ana","para":"Carla","confirmacao":"Ana"})");
  ASSERT_TRUE(juntados.sucesso) << juntados.json;
  const std::string texto = ler_json(juntados.json)->texto();
  EXPECT_TRUE(texto.ends_with(" 2 arquivos não foram movidos: " + atalho + ". " + capitalizar(de_ana) + "."))
      << texto;
  EXPECT_TRUE(fs::exists(pacientes_ / "Carla" / "só da ana 2025-03-06.jpg"));
  EXPECT_FALSE(fs::exists(pacientes_ / "Carla" / "foto da ana 2025-03-06.jpg"));
  EXPECT_EQ(nomes_do_arquivo(na_bia), 2u);  // Bia's name of it untouched
}

// The answers that show what each patient's folder holds.
std::map<std::string, std::string> leituras(Aplicativo& app) {
  std::map<std::string, std::string> r;
  const auto ler = [&](const std::string& comando, const std::string& args) {
    const Resposta x = chamar(app, comando, args);
    r[comando + " " + args] = (x.sucesso ? "" : "recusada ") + x.json;
  };
  ler("listar_pacientes", "{}");
  ler("reconstruir_banco", "{}");
  for (const char* nome : {"Ana", "Bia", "Carla"}) {
    const std::string n = R"({"nome":")" + std::string(nome) + "\"}";
    for (const char* comando : {"ler_historico", "ler_prontuario", "listar_fotos", "evolucao"}) ler(comando, n);
  }
  return r;
}

void copiar_com_links_fisicos(const fs::path& pasta, const fs::path& copia) {
  fs::create_directories(copia.parent_path());
  fs::copy(pasta, copia, fs::copy_options::recursive | fs::copy_options::create_hard_links);
}

// The snapshot beside the patients folder: every answer as before it; the
// report with Ana's photo, the previous consultation sent to the model, the
// export of every file, a store (her history has one name again, the
// snapshot keeps the old one), a visit note, a merge and a removal.
TEST_F(ArquivoDeOutroPaciente, CopiaComLinksFisicosForaDaPastaCadaPacienteComoAntes) {
  preparar();
  const auto antes = leituras(*app_);
  const fs::path copia = raiz_ / "backup" / "Pacientes-2025-03-19";
  copiar_com_links_fisicos(pacientes_, copia);
  ASSERT_EQ(nomes_do_arquivo(historico("Ana")), 2u);
  ASSERT_EQ(nomes_do_arquivo(pacientes_ / "Ana" / "foto da ana 2025-03-06.jpg"), 2u);

  const auto depois = leituras(*app_);
  for (const auto& [leitura, resposta] : antes) EXPECT_EQ(depois.at(leitura), resposta) << leitura;
  EXPECT_EQ(antes.at("listar_pacientes {}").find("\"problem\":\""), std::string::npos);
  EXPECT_NE(antes.at(R"(evolucao {"nome":"Ana"})").find("3222"), std::string::npos);

  const Resposta laudo = chamar("salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})");
  ASSERT_TRUE(laudo.sucesso) << laudo.json;
  EXPECT_EQ(imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf").size(), 1u);

  const std::size_t pedidos = servidor_.pedidos().size();
  const Resposta nota = chamar("organizar_transcricao", R"({"texto":"hoje","nome":"Ana","retorno":true})");
  ASSERT_TRUE(nota.sucesso) << nota.json;
  ASSERT_EQ(servidor_.pedidos().size(), pedidos + 1);
  EXPECT_NE(servidor_.pedidos().back().corpo.find("Subjetivo: Ana caminha no prontuário"), std::string::npos);

  const Resposta exportada =
      chamar("exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(exportacoes().string()) + "}");
  ASSERT_TRUE(exportada.sucesso) << exportada.json;
  std::size_t arquivos_da_ana = 0;
  for (const auto& e : fs::directory_iterator(pacientes_ / "Ana")) arquivos_da_ana += e.is_regular_file();
  const Json feita = *ler_json(exportada.json);
  EXPECT_EQ(escrever_compacto(*feita.membro("copied")), std::to_string(arquivos_da_ana));
  EXPECT_TRUE(feita.membro("warning")->nulo()) << exportada.json;

  const Resposta fita = chamar(
      "guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})");
  ASSERT_TRUE(fita.sucesso) << fita.json;
  EXPECT_EQ(nomes_do_arquivo(historico("Ana")), 1u);
  EXPECT_EQ(carregar_historico(pacientes_ / "Ana")->records.size(), 3u);
  EXPECT_EQ(carregar_historico(copia / "Ana")->records.size(), 2u);

  const Resposta evolucao = chamar(
      "guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})");
  ASSERT_TRUE(evolucao.sucesso) << evolucao.json;
  EXPECT_EQ(carregar_prontuario(pacientes_ / "Ana")->entries.size(), 2u);
  EXPECT_EQ(carregar_prontuario(copia / "Ana")->entries.size(), 1u);

  const std::string bia_na_copia = ler_arquivo(copia / "Bia" / "historico-quorlane.json");
  const Resposta juntados = chamar("juntar_pacientes", R"({"de":"Bia","para":"Carla","confirmacao":"Bia"})");
  ASSERT_TRUE(juntados.sucesso) << juntados.json;
  EXPECT_EQ(ler_json(juntados.json)->texto().find("Não foi movido"), std::string::npos) << juntados.json;
  EXPECT_TRUE(fs::exists(pacientes_ / "Carla" / "foto da bia 2025-03-06.jpg"));
  const Resposta removida = chamar("remover_paciente", R"({"nome":"Carla","confirmacao":"Carla"})");
  EXPECT_TRUE(removida.sucesso) << removida.json;
  EXPECT_EQ(ler_arquivo(copia / "Bia" / "historico-quorlane.json"), bia_na_copia);
}

// The same snapshot with Bia's history hard-linked into Ana's folder as
// hers: that one file, under both its names, is refused, naming the other
// and what to do, in every reader and in the list; the rest of the clinic
// goes on.
TEST_F(ArquivoDeOutroPaciente, CopiaComLinksFisicosEUmaHistoriaNaPastaDeOutra) {
  preparar(kPlantados[0], Ligacao::fisica);
  copiar_com_links_fisicos(pacientes_, raiz_ / "backup" / "P");
  const std::string da_ana = texto_de_arquivo_com_outro_nome(historico("Ana"), historico("Bia"));
  const std::string da_bia = texto_de_arquivo_com_outro_nome(historico("Bia"), historico("Ana"));

  const Json lista = *ler_json(chamar("listar_pacientes", "{}").json);
  ASSERT_EQ(lista.elementos().size(), 3u);
  EXPECT_EQ(lista.elementos()[0].membro("problem")->texto(), da_ana);
  EXPECT_EQ(lista.elementos()[1].membro("problem")->texto(), da_bia);
  EXPECT_TRUE(lista.elementos()[2].membro("problem")->nulo());
  EXPECT_EQ(escrever_compacto(*lista.elementos()[2].membro("records")), "1");

  EXPECT_EQ(chamar("ler_historico", R"({"nome":"Ana"})").json, texto_json(da_ana));
  EXPECT_EQ(chamar("reconstruir_banco", "{}").json,
            texto_json(texto_de_pacientes_nao_lidos({{"Ana", da_ana}, {"Bia", da_bia}})));
  EXPECT_TRUE(chamar("ler_historico", R"({"nome":"Carla"})").sucesso);
  EXPECT_TRUE(chamar("guardar_fita", R"({"nome":"Carla","medidas":{"waistCm":71},"sexo":"female",)"
                                     R"("data":"2025-03-07T09:00:00"})")
                  .sucesso);
}

// A snapshot of the whole patients folder made with hard links and kept
// inside it, as a hidden folder, in the archive or in a drive's own folder
// (what a disk check leaves in "lost+found"): no patient's folder, so every
// file's second name there is no one else's, and every patient reads as
// before.
TEST_F(ArquivoDeOutroPaciente, CopiaComLinksFisicosDentroDaPastaCadaPacienteComoAntes) {
  preparar();
  const auto antes = leituras(*app_);
  for (const fs::path& copia : {pacientes_ / ".snapshots" / "2025-03-19", pacientes_ / "Arquivados" / "2025-03-19",
                                pacientes_ / "lost+found" / "#1234"}) {
    SCOPED_TRACE(copia.string());
    copiar_com_links_fisicos(pacientes_, raiz_ / "copia em andamento");
    fs::create_directories(copia.parent_path());
    fs::rename(raiz_ / "copia em andamento", copia);
    ASSERT_EQ(nomes_do_arquivo(historico("Ana")), 2u);
    const auto depois = leituras(*app_);
    for (const auto& [leitura, resposta] : antes) EXPECT_EQ(depois.at(leitura), resposta) << leitura;
    fs::remove_all(copia.parent_path());
  }
  EXPECT_EQ(antes.at("listar_pacientes {}").find("\"problem\":\""), std::string::npos);
}

// A folder 40 levels deep in Carla's folder (a copied photo library), with
// a second name of Ana's photo at its bottom, beside a snapshot outside the
// patients folder: the walk for the other names stops short of it, and
// that is no reason to refuse anyone's file.
TEST_F(ArquivoDeOutroPaciente, PastaFundaAoLadoDeUmaCopiaDeForaCadaPacienteComoAntes) {
  preparar();
  const auto antes = leituras(*app_);
  copiar_com_links_fisicos(pacientes_, raiz_ / "backup" / "Pacientes-2025-03-19");
  fs::path fundo = pacientes_ / "Carla" / "fotos antigas";
  for (int i = 0; i < 40; ++i) fundo /= "pasta " + std::to_string(i);
  fs::create_directories(fundo);
  escrever_arquivo(fundo / "lá no fundo.jpg", "jpeg");
  fs::create_hard_link(pacientes_ / "Ana" / "foto da ana 2025-03-06.jpg", fundo / "foto da ana 2025-03-06.jpg");
  const auto depois = leituras(*app_);
  for (const auto& [leitura, resposta] : antes) EXPECT_EQ(depois.at(leitura), resposta) << leitura;
}

// Swaps at Ana's name between a second name of Bia's file and Ana's own
// (kept as a second name outside the patients folder, as a backup would).
class TrocaPorLinkFisico : public ArquivoDeOutroPaciente {
 protected:
  // The files swapped: Ana's name of each, and Bia's file it is swapped with.
  struct Trocado {
    const char* o_que;
    std::string na_ana, da_bia;
  };
  static std::vector<Trocado> trocados() {
    return {{"histórico", "historico-quorlane.json", "historico-quorlane.json"},
            {"prontuário", "prontuario.json", "prontuario.json"},
            {"foto", "foto da ana 2025-03-06.jpg", "foto da bia 2025-03-06.jpg"}};
  }

  // Ana's own file of each kept outside the patients folder, as the only
  // other name of each (of `so` alone, when given).
  void preparar_troca(std::optional<Trocado> so = std::nullopt) {
    preparar();
    // Bia's photo unlike Ana's (portrait, another colour), so that a photo
    // of hers is told apart in a report by its shape.
    escrever_arquivo(pacientes_ / "Bia" / "foto da bia 2025-03-06.jpg",
                     bytes_da_imagem(imagem_de_cor(30, 60, {20, 40, 220}), ".jpg"));
    fs::remove_all(propria());
    fs::create_directories(propria());
    for (const Trocado& t : so ? std::vector<Trocado>{*so} : trocados())
      fs::create_hard_link(pacientes_ / "Ana" / t.na_ana, propria() / t.na_ana);
    bia_antes_ = retrato(pacientes_ / "Bia");
  }
  fs::path propria() const { return raiz_ / "da ana, guardada"; }

  // One step of the system each way: a new name of the file made beside,
  // then renamed over Ana's.
  void por_o_da_bia(const Trocado& t) const {
    const fs::path ao_lado = pacientes_ / "Ana" / ".entra";
    (void)::link((pacientes_ / "Bia" / t.da_bia).c_str(), ao_lado.c_str());
    (void)::rename(ao_lado.c_str(), (pacientes_ / "Ana" / t.na_ana).c_str());
  }
  void por_o_da_ana(const Trocado& t) const {
    const fs::path ao_lado = pacientes_ / "Ana" / ".volta";
    (void)::link((propria() / t.na_ana).c_str(), ao_lado.c_str());
    (void)::rename(ao_lado.c_str(), (pacientes_ / "Ana" / t.na_ana).c_str());
  }

  // Nothing of Bia's anywhere but in her folder, which is as it was; Ana's
  // names being swapped (and the names the swaps make beside them) hold
  // what the swaps put there, not what a command wrote.
  void conferir(const std::string& onde, const Resposta& r) {
    std::vector<std::string> fora = {".entra", ".volta"};
    for (const Trocado& t : trocados()) fora.push_back(t.na_ana);
    // A photo passed over while Bia's is in its place is said, naming hers.
    const std::string dito = texto_de_arquivo_com_outro_nome(pacientes_ / "Ana" / "foto da ana 2025-03-06.jpg",
                                                             pacientes_ / "Bia" / "foto da bia 2025-03-06.jpg");
    EXPECT_EQ(da_bia_na_resposta(r.json, dito), std::vector<std::string>{}) << onde;
    EXPECT_EQ(da_bia_fora_dela(fora), std::vector<std::string>{}) << onde;
    EXPECT_EQ(retrato(pacientes_ / "Bia"), bia_antes_) << onde;
    const std::string bia_foto = ler_arquivo(pacientes_ / "Bia" / "foto da bia 2025-03-06.jpg");
    // In Ana's folder her swapped names are left out; her export holds no
    // name of the swaps, so all of it is looked at.
    for (const fs::path& pasta : {pacientes_ / "Ana", exportacoes()}) {
      if (!fs::exists(pasta)) continue;
      for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        if (!e.is_regular_file() || e.is_symlink() ||
            (e.path().parent_path() == pacientes_ / "Ana" &&
             std::find(fora.begin(), fora.end(), e.path().filename().string()) != fora.end()))
          continue;
        EXPECT_NE(ler_arquivo(e.path()), bia_foto) << onde << ": " << e.path();
      }
    }
    // Bia's photo is the one standing upright.
    const fs::path laudo = pacientes_ / "Ana" / "Laudo 2025-03-06.pdf";
    if (fs::exists(laudo)) {
      for (const auto& imagem : imagens_do_pdf(laudo)) EXPECT_GT(imagem.largura, imagem.altura) << onde;
    }
  }
  // Ana's own records all in her history, and her note in her chart.
  void conferir_a_ana(const std::string& onde) {
    const auto h = carregar_historico(pacientes_ / "Ana");
    ASSERT_TRUE(h) << onde << ": " << h.error();
    std::vector<double> valores;
    for (const Record& r : h->records)
      for (const Metric& m : r.metrics) valores.push_back(m.value);
    for (const double v : {81.7, 23.4}) EXPECT_NE(std::find(valores.begin(), valores.end(), v), valores.end()) << onde;
    EXPECT_EQ(h->plans.at(kDia), "Plano da Ana: caminhar") << onde;
    const auto c = carregar_prontuario(pacientes_ / "Ana");
    ASSERT_TRUE(c) << onde << ": " << c.error();
    ASSERT_FALSE(c->entries.empty()) << onde;
    EXPECT_EQ(c->entries.front().subjective, "Ana caminha no prontuário") << onde;
  }

  std::map<std::string, std::string> bia_antes_;
};

// Bia's file at Ana's name when a command opens it, and Ana's own put back
// the moment it is opened (the opening held until then): the name no longer
// leads to the file opened, so it is refused, named; a photo is passed over.
// Nothing of Bia's anywhere, and Ana's records all there. The photo is put
// in once the report has looked at Ana's photos (while the look walks the
// patient folders for her photo's other name), so that only its opening
// meets it.
TEST_F(TrocaPorLinkFisico, NaAberturaNadaDaBiaEmLugarNenhum) {
  const std::vector<Trocado> t = trocados();
  const struct {
    const Trocado& trocado;
    const char* comando;
    std::string argumentos;
    bool recusado;  // with texto_de_arquivo_trocado; else it goes on without the file
  } casos[] = {
      {t[0], "ler_historico", R"({"nome":"Ana"})", true},
      {t[0], "evolucao", R"({"nome":"Ana"})", true},
      {t[0], "salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})", true},
      {t[0], "guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})",
       true},
      {t[0], "reconstruir_banco", "{}", true},
      {t[1], "ler_prontuario", R"({"nome":"Ana"})", true},
      {t[1], "guardar_evolucao",
       R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})", true},
      {t[2], "salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})", false},
  };
  for (const auto& c : casos) {
    const std::string onde = std::string(c.trocado.o_que) + ", " + c.comando;
    SCOPED_TRACE(onde);
    preparar_troca(c.trocado);
    const bool foto = c.trocado.na_ana.ends_with(".jpg");
    if (!foto) por_o_da_bia(c.trocado);
    Resposta r;
    int aberturas = 0;
    {
      AberturaRetida da_bia(pacientes_ / "Bia" / c.trocado.da_bia, [&](int n) {
        if (n == 1) por_o_da_ana(c.trocado);
      });
      if (!da_bia.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de um arquivo";
      AberturaRetida na_procura(pacientes_ / "Carla", [&](int n) {
        if (foto && n == 1) por_o_da_bia(c.trocado);
      });
      r = chamar(c.comando, c.argumentos);
      aberturas = da_bia.aberturas();
    }
    EXPECT_GE(aberturas, 1) << r.json;
    const std::string trocado = texto_de_arquivo_trocado(pacientes_ / "Ana" / c.trocado.na_ana);
    if (c.recusado) {
      EXPECT_EQ(r.json, texto_json(std::string_view(c.comando) == "reconstruir_banco"
                                       ? texto_de_pacientes_nao_lidos({{"Ana", trocado}})
                                       : trocado));
    } else {
      ASSERT_TRUE(r.sucesso) << r.json;
      EXPECT_TRUE(imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf").empty());
    }
    conferir(onde, r);
    conferir_a_ana(onde);
  }
}

int rodadas_da_corrida() {
  const char* n = std::getenv("QUORLANE_RODADAS_DA_CORRIDA");
  return n ? std::max(1, std::atoi(n)) : 120;
}

// The same swaps made blind, each way every 0 to 4 ms, while Ana's commands
// run over and over (QUORLANE_RODADAS_DA_CORRIDA times): each answers or is
// refused, and after each nothing of Bia's is anywhere but in her folder;
// once the swaps stop, Ana's records are all there.
TEST_F(TrocaPorLinkFisico, AsCegasNadaDaBiaEmLugarNenhum) {
  preparar_troca();
  // A clinic's worth of other folders, so that a walk for a file's other
  // names takes as long as it does there.
  for (int i = 0; i < 300; ++i) {
    const fs::path outra = pacientes_ / ("Paciente " + std::to_string(i));
    escrever_arquivo(outra / "laudo.pdf", "pdf");
    escrever_arquivo(outra / "transcricoes" / "conversa.txt", "conversa");
  }
  const std::vector<Comando> comandos = {
      {"ler_historico", R"({"nome":"Ana"})"},
      {"ler_prontuario", R"({"nome":"Ana"})"},
      {"evolucao", R"({"nome":"Ana"})"},
      {"salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})"},
      {"guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})"},
      {"guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})"},
      {"reconstruir_banco", "{}"},
      {"exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(exportacoes().string()) + "}"},
  };
  std::atomic<bool> parar{false};
  std::atomic<int> trocas{0};
  std::thread troca([&] {
    std::minstd_rand sorteio(std::random_device{}());
    while (!parar.load()) {
      for (const Trocado& t : trocados()) por_o_da_bia(t);
      std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 4000));
      for (const Trocado& t : trocados()) por_o_da_ana(t);
      ++trocas;
      std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 4000));
    }
  });
  const int n = rodadas_da_corrida();
  std::map<std::string, int> respostas;
  for (int i = 0; i < n; ++i) {
    const Comando& c = comandos[static_cast<std::size_t>(i) % comandos.size()];
    fs::remove_all(exportacoes());
    const Resposta r = chamar(c.nome, c.argumentos);
    ++respostas[std::string(c.nome) + (r.sucesso ? " aceita" : " recusada")];
    conferir(std::string(c.nome) + " na rodada " + std::to_string(i) + ": " + r.json.substr(0, 300), r);
  }
  parar = true;
  troca.join();
  conferir_a_ana("depois das trocas");
  std::cout << n << " comandos, " << trocas << " trocas:";
  for (const auto& [resposta, vezes] : respostas) std::cout << " " << resposta << " " << vezes << ",";
  std::cout << "\n";
}

}  // namespace
}  // namespace quorlane::teste
