// The checklist of the day's visit and the patient export through the real
// dispatcher, on a temporary patients folder with a fixed clock.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/common/json.hpp"
#include "core/records/history.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/held_open.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using teste::escrever_arquivo;
using teste::ler_arquivo;

const Dia kHoje{2025, 3, 14};

DataHora em(Dia d, unsigned hora, unsigned minuto = 0) { return {d, hora, minuto, 0, 0}; }

// The file's last write at noon UTC of that day.
void modificar_em(const fs::path& arquivo, Dia dia) {
  const timespec t{static_cast<time_t>(segundos_desde_epoca(em(dia, 12))), 0};
  const timespec tempos[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, arquivo.c_str(), tempos, 0), 0);
}

std::set<std::string> nomes_em(const fs::path& pasta) {
  std::set<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.insert(e.path().filename().string());
  return nomes;
}

class DiaDaConsulta : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(em(kHoje, 10));
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  void guardar(const std::string& pasta, const History& h) { ASSERT_TRUE(gravar_historico(pacientes_ / pasta, h)); }

  Json checklist(std::string_view nome) {
    const auto r = chamar("o_que_falta", R"({"nome":")" + std::string(nome) + R"("})");
    EXPECT_TRUE(r.sucesso) << r.json;
    return *ler_json(r.json, {.posicoes = false});
  }
};

// --- o_que_falta -----------------------------------------------------------------------

TEST_F(DiaDaConsulta, NomeEmBrancoNaoLeNada) {
  // Even an unreadable preferences file is not looked at.
  escrever_arquivo(raiz_ / "dados" / "preferencias.json", "{");
  const auto r = chamar("o_que_falta", R"({"nome":" \u00a0\t"})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_EQ(r.json, R"({"items":[],"missing":[],"started":false})");
  EXPECT_FALSE(fs::exists(pacientes_));
}

TEST_F(DiaDaConsulta, PacienteSemPasta) {
  const auto r = chamar("o_que_falta", R"({"nome":"Nova"})");
  ASSERT_TRUE(r.sucesso);
  EXPECT_NE(r.json.find(R"("missing":["Pesagem na balança","Fita métrica","Sintomas de 0 a 10","Fotos","Conduta escrita"],"started":false})"),
            std::string::npos)
      << r.json;
  EXPECT_FALSE(fs::exists(pacientes_ / "Nova"));
}

TEST_F(DiaDaConsulta, ConsultaEmAndamento) {
  History h;
  h.records = {novo_registro("b", RecordKind::bioimpedance, em(kHoje, 10, 40)),
               novo_registro("b", RecordKind::bioimpedance, em(kHoje, 9, 5)),
               novo_registro("s", RecordKind::blood, em({2025, 3, 15}, 8)),  // tomorrow: a typing slip
               novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records.push_back(novo_registro("f", RecordKind::clinical, em({2025, 2, 3}, 9)));
  h.records.back().clinicalInput = ClinicalInput{};
  h.plans[kHoje] = "Drenagem linfática e meia elástica, todos";  // 41 characters
  guardar("Ana", h);

  const fs::path ana = pacientes_ / "Ana";
  const struct {
    const char* nome;
    Dia modificada;
  } fotos[] = {
      {"2025-03-14 frente.jpg", {2024, 6, 1}},  // counts by its name
      {"13.03.2025 costas.jpg", kHoje},         // another day by its name
      {"IMG_0001.jpg", kHoje},                  // counts by its write day
      {"IMG_0002.jpg", {2025, 3, 13}},
  };
  for (const auto& f : fotos) {
    escrever_arquivo(ana / f.nome, "jpeg");
    modificar_em(ana / f.nome, f.modificada);
  }
  escrever_arquivo(ana / "contorno" / "2025-03-14.jpg", "");  // sub-folders are not looked into

  const auto r = chamar("o_que_falta", R"({"nome":"ana"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json,
            R"({"items":[)"
            R"({"key":"pesagem","label":"Pesagem na balança","done":true,"detail":"hoje às 10:40","routine":true},)"
            R"({"key":"fita","label":"Fita métrica","done":false,"detail":null,"routine":true},)"
            R"({"key":"sintomas","label":"Sintomas de 0 a 10","done":false,"detail":null,"routine":true},)"
            R"({"key":"fotos","label":"Fotos","done":true,"detail":"2 fotos hoje","routine":true},)"
            R"({"key":"conduta","label":"Conduta escrita","done":true,"detail":"Drenagem linfática e meia elástica,…","routine":true},)"
            R"({"key":"ficha","label":"Ficha clínica","done":true,"detail":"última em 03/02/2025","routine":false},)"
            R"({"key":"sangue","label":"Exame de sangue","done":true,"detail":"última coleta em 10/01/2025","routine":false}],)"
            R"("missing":["Fita métrica","Sintomas de 0 a 10"],"started":true})");

  // The history's own interval replaces the clinic's: 2 months makes January overdue.
  h.followUpMonths = 2;
  guardar("Ana", h);
  EXPECT_EQ(escrever_compacto(checklist("Ana").membro("items")->elementos()[6]),
            R"({"key":"sangue","label":"Exame de sangue","done":false,"detail":"vencido: última coleta em 10/01/2025","routine":false})");
}

TEST_F(DiaDaConsulta, HistoricoIlegivelRecusa) {
  escrever_arquivo(historico("Ana"), "{ nada");
  const auto r = chamar("o_que_falta", R"({"nome":"Ana"})");
  EXPECT_FALSE(r.sucesso);
  EXPECT_NE(r.json.find("historico-quorlane.json está ilegível: "), std::string::npos) << r.json;
}

// --- exportar_paciente ---------------------------------------------------------------

class Exportacao : public DiaDaConsulta {
 protected:
  void SetUp() override {
    DiaDaConsulta::SetUp();
    destino_ = raiz_ / "Exportações";
  }
  Resposta exportar(std::string_view nome) {
    return chamar("exportar_paciente", R"({"nome":")" + std::string(nome) + R"(","destino":")" +
                                           destino_.string() + R"("})");
  }
  fs::path destino_;
};

TEST_F(Exportacao, SoOsArquivosDaPasta) {
  History h;
  h.records = {novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records[0].metrics = {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}};
  guardar("Ana", h);
  const fs::path ana = pacientes_ / "Ana";
  escrever_arquivo(ana / "prontuario.json", R"({"version":1,"entries":[]})");
  escrever_arquivo(ana / "laudo.pdf", "%PDF-1.4 laudo");
  escrever_arquivo(ana / ".oculto", "não vai");
  escrever_arquivo(ana / "transcricoes" / "2025-03-14.json", "{}");
  fs::create_symlink("/etc/passwd", ana / "senhas");
  fs::create_symlink(ana / "laudo.pdf", ana / "atalho.pdf");  // a link to a file inside counts not either

  const auto r = exportar("Ana");
  ASSERT_TRUE(r.sucesso) << r.json;
  const fs::path pasta = destino_ / "Ana 2025-03-14";
  // The links are passed over, and named, each saying where it leads: they
  // may be another patient's files.
  EXPECT_EQ(r.json, R"({"path":")" + pasta.string() + R"(","files":6,"copied":3,"warning":)" +
                        texto_json("2 arquivos não foram copiados: o arquivo " + (ana / "atalho.pdf").string() +
                                   " é um atalho (link simbólico) para " + (ana / "laudo.pdf").string() +
                                   "; por segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do "
                                   "atalho uma cópia do arquivo certo. O arquivo " + (ana / "senhas").string() +
                                   " é um atalho (link simbólico) para /etc/passwd; por segurança, ele não é lido "
                                   "nem gravado. Para usá-lo, ponha no lugar do atalho uma cópia do arquivo certo") +
                        "}");
  EXPECT_EQ(nomes_em(destino_), std::set<std::string>{"Ana 2025-03-14"});  // no temporary folder left
  EXPECT_EQ(nomes_em(pasta), (std::set<std::string>{"historico.csv", "exames-de-sangue.csv", "historico-quorlane.json",
                                                     "prontuario.json", "laudo.pdf", "resumos.txt"}));
  EXPECT_EQ(ler_arquivo(pasta / "laudo.pdf"), "%PDF-1.4 laudo");
  EXPECT_TRUE(ler_arquivo(pasta / "resumos.txt").starts_with("Ana — consulta de 10/01/2025."));
  EXPECT_EQ(ler_arquivo(pasta / "historico-quorlane.json"), ler_arquivo(historico("Ana")));
  EXPECT_EQ(ler_arquivo(pasta / "historico.csv"), "\xEF\xBB\xBF" "Data;Ferritina (ng/mL)\n10/01/2025;40\n");
  EXPECT_EQ(ler_arquivo(pasta / "exames-de-sangue.csv"),
            "\xEF\xBB\xBF" "Exame;Unidade;10/01/2025;Referência do laboratório\nFerritina;ng/mL;40;\n");

  // Again the same day: the same folder, its files replaced, what the user put there kept.
  escrever_arquivo(ana / "laudo.pdf", "%PDF-1.4 revisto");
  escrever_arquivo(pasta / "minha nota.txt", "fica");
  const auto r2 = exportar("Ana");
  ASSERT_TRUE(r2.sucesso) << r2.json;
  EXPECT_EQ(ler_arquivo(pasta / "laudo.pdf"), "%PDF-1.4 revisto");
  EXPECT_EQ(ler_arquivo(pasta / "minha nota.txt"), "fica");
  EXPECT_EQ(r2.json, r.json);
  EXPECT_EQ(nomes_em(destino_), std::set<std::string>{"Ana 2025-03-14"});
}

// quorlane-cli killed while it copies the patient's files: what it left is
// patient data under a hidden name in the destination. The next export
// there removes it; a hidden folder of an export still under way (locked)
// and the user's own hidden folders stay.
TEST_F(Exportacao, OQueUmaExportacaoInterrompidaDeixouSai) {
  History h;
  h.records = {novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records[0].metrics = {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}};
  guardar("Ana", h);
  escrever_arquivo(pacientes_ / "Ana" / "laudo.pdf", "%PDF-1.4 laudo");
  fs::create_directories(destino_);

  pid_t programa = -1;
  {
    teste::AberturaRetida abertura(pacientes_ / "Ana" / "laudo.pdf", [&](int) {
      if (programa > 0) ::kill(programa, SIGKILL);
    });
    if (!abertura.disponivel()) GTEST_SKIP() << "sem permissão para reter a abertura de um arquivo";
    const std::string dados = (raiz_ / "dados").string(),
                      argumentos = R"({"nome":"Ana","destino":")" + destino_.string() + R"("})";
    const char* argv[] = {QUORLANE_CLI_DE_TESTE, "--data-dir", dados.c_str(), "call", "exportar_paciente",
                          argumentos.c_str(), nullptr};
    ASSERT_EQ(::posix_spawn(&programa, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    int estado = 0;
    ASSERT_EQ(::waitpid(programa, &estado, 0), programa);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
  }
  // What the killed export left (named by the day it ran): the spreadsheets, hidden.
  std::string sobra;
  for (const auto& n : nomes_em(destino_))
    if (n.starts_with(".Ana ")) sobra = n;
  ASSERT_FALSE(sobra.empty());
  EXPECT_TRUE(ler_arquivo(destino_ / sobra / "historico.csv").find("10/01/2025;40\n") != std::string::npos);

  // An export of another patient under way elsewhere, and the user's own.
  const fs::path em_curso = destino_ / ".Bia 2025-03-14.0123456789abcdef", do_usuario = destino_ / ".minhas coisas";
  escrever_arquivo(em_curso / "historico.csv", "da Bia");
  escrever_arquivo(do_usuario / "nota.txt", "minha");
  auto trava = travar_pasta(em_curso);
  ASSERT_TRUE(trava) << trava.error();

  const auto r = exportar("Ana");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(nomes_em(destino_),
            (std::set<std::string>{"Ana 2025-03-14", ".Bia 2025-03-14.0123456789abcdef", ".minhas coisas"}));
  EXPECT_EQ(nomes_em(destino_ / "Ana 2025-03-14"),
            (std::set<std::string>{"historico.csv", "exames-de-sangue.csv", "historico-quorlane.json", "laudo.pdf",
                                   "resumos.txt"}));
  EXPECT_EQ(ler_arquivo(em_curso / "historico.csv"), "da Bia");
  EXPECT_EQ(ler_arquivo(do_usuario / "nota.txt"), "minha");
}

// The clean-up touches only this patient's own leftovers, and each only as
// an export leaves it: regular files in a plain folder. Another patient's
// leftover (locked or not), a leftover holding a folder or a link, and the
// user's own hidden folders all stay whole.
TEST_F(Exportacao, SoAsSobrasDestePacienteSaem) {
  guardar("Ana", History{});
  const fs::path fora = raiz_ / "Fora";
  escrever_arquivo(fora / "nota.txt", "de fora");
  const struct {
    const char* nome;
    std::function<void(const fs::path&)> encher;
    bool sai;
  } sobras[] = {
      {".Ana 2025-03-14.0123456789abcdef", [](const fs::path& p) { escrever_arquivo(p / "historico.csv", "da Ana"); },
       true},
      {".Ana 2024-12-31.00000000000000ff", [](const fs::path& p) { escrever_arquivo(p / "laudo.pdf", "da Ana"); },
       true},
      {".ana 2025-03-01.0000000000000001", [](const fs::path& p) { escrever_arquivo(p / "a.csv.novo", "da Ana"); },
       true},
      {".Ana 2025-03-02.0000000000000002", [](const fs::path& p) { fs::create_directories(p / "sub"); }, false},
      {".Ana 2025-03-03.0000000000000003",
       [&](const fs::path& p) {
         escrever_arquivo(p / "historico.csv", "da Ana");
         fs::create_symlink(fora / "nota.txt", p / "atalho");
       },
       false},
      {".Bia 2025-03-14.0123456789abcdef", [](const fs::path& p) { escrever_arquivo(p / "historico.csv", "da Bia"); },
       false},
      {".Ana Maria 2025-03-14.0123456789abcdef",
       [](const fs::path& p) { escrever_arquivo(p / "historico.csv", "da Ana Maria"); }, false},
      {".Ana 2025-03-14.0123456789abcdeF", [](const fs::path& p) { escrever_arquivo(p / "x", "não é sobra"); }, false},
      {".Ana.0123456789abcdef", [](const fs::path& p) { escrever_arquivo(p / "x", "não é sobra"); }, false},
  };
  std::set<std::string> ficam{"Ana 2025-03-14"};
  for (const auto& s : sobras) {
    fs::create_directories(destino_ / s.nome);
    s.encher(destino_ / s.nome);
    if (!s.sai) ficam.insert(s.nome);
  }
  const auto r = exportar("Ana");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(nomes_em(destino_), ficam);
  EXPECT_EQ(ler_arquivo(destino_ / ".Bia 2025-03-14.0123456789abcdef" / "historico.csv"), "da Bia");
  EXPECT_TRUE(fs::is_directory(destino_ / ".Ana 2025-03-02.0000000000000002" / "sub"));
  EXPECT_EQ(ler_arquivo(destino_ / ".Ana 2025-03-03.0000000000000003" / "historico.csv"), "da Ana");
  EXPECT_EQ(ler_arquivo(fora / "nota.txt"), "de fora");
}

// Every regular file of the folder is in the copy under its name and is
// counted once, whatever its name: one named like another's temporary file
// ("prontuario.json.novo") or like a generated file's is a file like any.
TEST_F(Exportacao, CadaArquivoContadoEstaNaCopia) {
  History h;
  h.records = {novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records[0].metrics = {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}};
  guardar("Ana", h);
  const fs::path ana = pacientes_ / "Ana";
  const std::map<std::string, std::string> da_pasta = {
      {"prontuario.json", R"({"version":1,"entries":[]})"},
      {"prontuario.json.novo", "rascunho do prontuário"},
      {"historico-quorlane.json.novo", "outro rascunho"},
      {"historico.csv.novo", "planilha antiga"},
      {"resumos.txt.novo", "resumo antigo"},
      {"laudo.pdf", "%PDF laudo"},
      {"laudo.pdf.novo", "%PDF rascunho"},
  };
  for (const auto& [nome, conteudo] : da_pasta) escrever_arquivo(ana / nome, conteudo);

  for (const bool de_novo : {false, true}) {
    SCOPED_TRACE(de_novo ? "de novo no mesmo dia" : "a primeira");
    const auto r = exportar("Ana");
    ASSERT_TRUE(r.sucesso) << r.json;
    const fs::path pasta = destino_ / "Ana 2025-03-14";
    // 3 written (the two spreadsheets and the summaries), 8 copied (the history too).
    EXPECT_EQ(r.json, R"({"path":")" + pasta.string() + R"(","files":11,"copied":8,"warning":null})");
    std::set<std::string> esperados{"historico.csv", "exames-de-sangue.csv", "resumos.txt", "historico-quorlane.json"};
    for (const auto& [nome, conteudo] : da_pasta) {
      esperados.insert(nome);
      EXPECT_EQ(ler_arquivo(pasta / nome), conteudo) << nome;
    }
    EXPECT_EQ(nomes_em(pasta), esperados);
    EXPECT_EQ(nomes_em(destino_), std::set<std::string>{"Ana 2025-03-14"});
  }
}

TEST_F(Exportacao, PacienteSemPasta) {
  const auto r = exportar("Nova");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_EQ(r.json, R"({"path":")" + (destino_ / "Nova 2025-03-14").string() +
                        R"(","files":1,"copied":0,"warning":null})");
  EXPECT_EQ(ler_arquivo(destino_ / "Nova 2025-03-14" / "historico.csv"), "\xEF\xBB\xBF" "Data\n");
  EXPECT_FALSE(fs::exists(pacientes_ / "Nova"));
}

TEST_F(Exportacao, HistoricoIlegivelECopiadoComoEsta) {
  // The moment a copy matters most: the history cannot be read.
  const std::string quebrado =
      R"({"version":1,"records":[{"id":"exame-20250110T0800)";  // cut mid-write
  escrever_arquivo(historico("Ana"), quebrado);
  escrever_arquivo(pacientes_ / "Ana" / "laudo.pdf", "%PDF");
  const auto r = exportar("Ana");
  ASSERT_TRUE(r.sucesso) << r.json;
  const fs::path pasta = destino_ / "Ana 2025-03-14";
  const auto resposta = ler_json(r.json, {.posicoes = false});
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->membro("path")->texto(), pasta.string());
  EXPECT_EQ(resposta->membro("files")->numero().valor, 3);
  EXPECT_EQ(resposta->membro("copied")->numero().valor, 2);
  ASSERT_TRUE(resposta->membro("warning")->e_texto()) << r.json;
  const std::string aviso = resposta->membro("warning")->texto();
  EXPECT_TRUE(aviso.starts_with("não consegui ler o histórico (" + historico("Ana").string() +
                                " está ilegível: "))
      << aviso;
  EXPECT_TRUE(aviso.ends_with(
      "): as planilhas e os resumos saíram sem os registros, e o arquivo do histórico foi "
      "copiado como está"))
      << aviso;
  // The unreadable file itself, byte for byte, beside the other files.
  EXPECT_EQ(nomes_em(pasta),
            (std::set<std::string>{"historico.csv", "historico-quorlane.json", "laudo.pdf"}));
  EXPECT_EQ(ler_arquivo(pasta / "historico-quorlane.json"), quebrado);
  EXPECT_EQ(ler_arquivo(pasta / "laudo.pdf"), "%PDF");
  EXPECT_EQ(ler_arquivo(pasta / "historico.csv"),
            "\xEF\xBB\xBF"
            "Data\n");
  // The history itself is left as it was.
  EXPECT_EQ(ler_arquivo(historico("Ana")), quebrado);
}

TEST_F(Exportacao, ArquivoDoPacienteComNomeDeGerado) {
  History h;
  h.records = {novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records[0].metrics = {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}};
  guardar("Ana", h);
  const fs::path ana = pacientes_ / "Ana";
  // An earlier export kept in the folder, and a file already named like the
  // place the first one would take.
  escrever_arquivo(ana / "historico.csv", "a planilha antiga");
  escrever_arquivo(ana / "resumos.txt", "os resumos antigos");
  escrever_arquivo(ana / "historico (da pasta do paciente).csv", "outra planilha");

  const auto r = exportar("Ana");
  ASSERT_TRUE(r.sucesso) << r.json;
  const fs::path pasta = destino_ / "Ana 2025-03-14";
  // 3 generated, 4 copied: every file once, none in place of another.
  EXPECT_EQ(r.json, R"({"path":")" + pasta.string() + R"(","files":7,"copied":4,"warning":null})");
  EXPECT_EQ(nomes_em(pasta),
            (std::set<std::string>{
                "historico.csv", "exames-de-sangue.csv", "resumos.txt", "historico-quorlane.json",
                "historico (da pasta do paciente).csv", "historico (da pasta do paciente) 2.csv",
                "resumos (da pasta do paciente).txt"}));
  EXPECT_EQ(ler_arquivo(pasta / "historico.csv"),
            "\xEF\xBB\xBF"
            "Data;Ferritina (ng/mL)\n10/01/2025;40\n");
  EXPECT_TRUE(ler_arquivo(pasta / "resumos.txt").starts_with("Ana — consulta de 10/01/2025."));
  EXPECT_EQ(ler_arquivo(pasta / "historico (da pasta do paciente).csv"), "outra planilha");
  EXPECT_EQ(ler_arquivo(pasta / "historico (da pasta do paciente) 2.csv"), "a planilha antiga");
  EXPECT_EQ(ler_arquivo(pasta / "resumos (da pasta do paciente).txt"), "os resumos antigos");
  // Again the same day: the same names, the same count.
  const auto r2 = exportar("Ana");
  EXPECT_EQ(r2.json, r.json);
  EXPECT_EQ(nomes_em(pasta).size(), 7u);
}

TEST_F(Exportacao, DestinoDentroDaPastaDePacientesRecusado) {
  guardar("Ana", History{});
  escrever_arquivo(pacientes_ / "Ana" / "laudo.pdf", "%PDF");
  fs::create_directories(raiz_ / "Atalhos");
  fs::create_symlink(pacientes_, raiz_ / "Atalhos" / "pacientes");
  const fs::path destinos[] = {
      pacientes_,                                    // the patients folder: a look-alike patient
      pacientes_ / "Ana",                            // the patient's own folder: copies nested
      pacientes_ / "Ana" / "transcricoes",           // below it, even not yet made
      pacientes_ / "Bia" / ".." / "Outra",           // a way round that ends inside
      raiz_ / "Atalhos" / "pacientes" / "Exportar",  // through a link
  };
  for (const auto& d : destinos) {
    const auto r =
        chamar("exportar_paciente", R"({"nome":"Ana","destino":")" + d.string() + R"("})");
    EXPECT_FALSE(r.sucesso) << d;
    EXPECT_EQ(r.json, texto_json("escolha uma pasta fora da pasta de pacientes para a cópia")) << d;
  }
  // Ana and the mark the first look gave the patients folder: no copy among them.
  EXPECT_EQ(nomes_em(pacientes_), (std::set<std::string>{std::string(kMarcaDaPastaDePacientes), "Ana"}));
  EXPECT_EQ(nomes_em(pacientes_ / "Ana"),
            (std::set<std::string>{"historico-quorlane.json", "laudo.pdf"}));
  // Beside the patients folder, with a name that only begins like it, is fine.
  const fs::path vizinha = raiz_ / "Pacientes-copias";
  const auto r =
      chamar("exportar_paciente", R"({"nome":"Ana","destino":")" + vizinha.string() + R"("})");
  EXPECT_TRUE(r.sucesso) << r.json;
  EXPECT_TRUE(fs::exists(vizinha / "Ana 2025-03-14" / "laudo.pdf"));
}

// The export folder is the one the program makes: a link already standing
// at its name (into another patient's folder, say) is refused, nothing is
// written where it points, and nothing is left beside it.
TEST_F(Exportacao, PastaDaExportacaoQueELinkERecusada) {
  History h;
  h.records = {novo_registro("s", RecordKind::blood, em({2025, 1, 10}, 8))};
  h.records[0].metrics = {{"sangue_ferritina", "Ferritina", 40, "ng/mL"}};
  guardar("Ana", h);
  escrever_arquivo(pacientes_ / "Ana" / "laudo.pdf", "%PDF da Ana");
  guardar("Bia", History{});
  escrever_arquivo(pacientes_ / "Bia" / "laudo.pdf", "%PDF da Bia");
  const auto bia_antes = ler_arquivo(historico("Bia"));
  const fs::path nome = destino_ / "Ana 2025-03-14";
  for (const fs::path& aponta : {pacientes_ / "Bia", raiz_ / "nenhum lugar"}) {
    fs::create_directories(destino_);
    fs::create_directory_symlink(aponta, nome);
    const auto r = exportar("Ana");
    EXPECT_FALSE(r.sucesso) << aponta;
    EXPECT_EQ(r.json, texto_json(texto_de_pasta_ligada(nome))) << aponta;
    EXPECT_EQ(nomes_em(destino_), std::set<std::string>{"Ana 2025-03-14"});
    EXPECT_TRUE(fs::is_symlink(nome));
    fs::remove(nome);
  }
  EXPECT_EQ(nomes_em(pacientes_ / "Bia"), (std::set<std::string>{"historico-quorlane.json", "laudo.pdf"}));
  EXPECT_EQ(ler_arquivo(historico("Bia")), bia_antes);
  EXPECT_EQ(ler_arquivo(pacientes_ / "Bia" / "laudo.pdf"), "%PDF da Bia");
  EXPECT_FALSE(fs::exists(raiz_ / "nenhum lugar"));
}

// A history "file" that is a folder or a pipe is read as unreadable and is
// not copied: the warning says so, and never that it was copied.
TEST_F(Exportacao, HistoricoQueNaoEArquivoNaoECopiado) {
  for (const bool pasta : {true, false}) {
    SCOPED_TRACE(pasta ? "pasta" : "pipe");
    apagar_pasta_de_pacientes();
    fs::remove_all(destino_);
    fs::create_directories(pacientes_ / "Ana");
    escrever_arquivo(pacientes_ / "Ana" / "laudo.pdf", "%PDF");
    if (pasta)
      fs::create_directories(historico("Ana"));
    else
      ASSERT_EQ(::mkfifo(historico("Ana").c_str(), 0600), 0);
    const auto r = exportar("Ana");
    ASSERT_TRUE(r.sucesso) << r.json;
    const auto resposta = ler_json(r.json, {.posicoes = false});
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->membro("files")->numero().valor, 2);
    EXPECT_EQ(resposta->membro("copied")->numero().valor, 1);
    const std::string motivo = pasta ? "é uma pasta" : "não é um arquivo comum";
    EXPECT_EQ(resposta->membro("warning")->texto(),
              "não consegui ler o histórico (não consegui ler " + historico("Ana").string() + ": " + motivo +
                  "): as planilhas e os resumos saíram sem os registros, e o arquivo do histórico não foi copiado");
    EXPECT_EQ(nomes_em(destino_ / "Ana 2025-03-14"), (std::set<std::string>{"historico.csv", "laudo.pdf"}));
  }
}

TEST_F(Exportacao, RecusasNaoDeixamPasta) {
  // The export folder's name taken by a file: nothing half-written beside it.
  guardar("Bia", History{});
  escrever_arquivo(destino_ / "Bia 2025-03-14", "um arquivo");
  const auto ocupado = exportar("Bia");
  EXPECT_FALSE(ocupado.sucesso);
  EXPECT_EQ(ocupado.json, "\"não consegui criar " + (destino_ / "Bia 2025-03-14").string() + ": não é uma pasta\"");
  EXPECT_EQ(nomes_em(destino_), std::set<std::string>{"Bia 2025-03-14"});

  const struct {
    const char* argumentos;
    const char* erro;
  } casos[] = {
      {R"({"nome":"  ","destino":"/tmp"})", "informe o nome do paciente"},
      {R"({"nome":"..","destino":"/tmp"})", "informe o nome do paciente"},
      {R"({"nome":"Bia","destino":""})", "escolha a pasta para onde exportar"},
      {R"({"nome":"Bia","destino":"relativa"})", "escolha a pasta para onde exportar"},
  };
  for (const auto& c : casos) {
    const auto r = chamar("exportar_paciente", c.argumentos);
    EXPECT_FALSE(r.sucesso) << c.argumentos;
    EXPECT_EQ(r.json, "\"" + std::string(c.erro) + "\"") << c.argumentos;
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "Bia 2025-03-14"));
}

}  // namespace
}  // namespace quorlane
