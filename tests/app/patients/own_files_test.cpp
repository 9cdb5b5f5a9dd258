// A file inside a patient folder that is a link to another patient's file
// (a symbolic link, or a second name of the same file on the disk), through
// the real dispatcher: every command that reads Ana's folder either refuses
// with a text naming the file or passes the file over, and nothing of Bia's
// reaches Ana's documents, her export, her index rows, the model's request,
// the patient a merge goes into, or Bia's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/records/measures_index.hpp"
#include "core/common/files.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/chart.hpp"
#include "core/records/record_store.hpp"
#include "platform/clock/clock.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/pdf_reading.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

const Dia kDia{2025, 3, 6};

// What of Bia's may never be found anywhere but in her own folder: her
// waist, her ferritin (either decimal mark), her plan, her notes and talk.
const std::vector<std::string> kDaBia = {"97,3", "97.3", "333,3", "333.3", "nadar", "foto da bia"};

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

// One file of Ana's folder that is, in truth, Bia's.
struct Plantado {
  const char* o_que;
  const char* na_ana;   // its name in Ana's folder
  const char* da_bia;   // the file of Bia's it is
  bool documento;       // refused when read (history, chart note); else passed over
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
};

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
  // note, the day's structured note and talk, and the day's photo.
  void paciente(const std::string& nome, double cintura, double ferritina, const std::string& plano,
                std::uint32_t meses, const std::string& fala) {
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
  }

  void preparar(const Plantado& plantado, Ligacao ligacao) {
    for (const char* p : {"Ana", "Bia", "Carla", "Arquivados"}) fs::remove_all(pacientes_ / p);
    fs::remove_all(exportacoes());
    paciente("Ana", 81.7, 23.4, "Plano da Ana: caminhar", 3, "caminha");
    paciente("Bia", 97.3, 333.3, "Plano da Bia: nadar", 9, "nadar");
    // Ana's latest record before today is her visit note of 2025-03-06; her
    // structured note is older.
    fs::remove(pacientes_ / "Ana" / "transcricoes" / "prontuario estruturado 2025-03-06 09h00.txt");
    History carla;
    carla.records = {registro("fita", RecordKind::tape, {new_metric("cintura", "Cintura", 70.1, "cm")})};
    ASSERT_TRUE(gravar_historico(pacientes_ / "Carla", carla));
    const fs::path na_ana = pacientes_ / "Ana" / plantado.na_ana, da_bia = pacientes_ / "Bia" / plantado.da_bia;
    fs::remove(na_ana);
    if (ligacao == Ligacao::simbolica)
      fs::create_symlink(da_bia, na_ana);
    else
      fs::create_hard_link(da_bia, na_ana);
  }

  fs::path exportacoes() const { return raiz_ / "Exportacoes"; }

  // Where Bia's values were found, outside her folder and the file planted.
  std::vector<std::string> da_bia_fora_dela(const Plantado& plantado) {
    std::vector<std::string> achados;
    const auto procurar = [&](const std::string& onde, const std::string& texto) {
      for (const auto& v : kDaBia)
        if (texto.find(v) != std::string::npos) achados.push_back(onde + ": " + v);
    };
    for (const char* pasta : {"Ana", "Carla", "Arquivados"})
      for (const auto& [nome, texto] : textos_em(pacientes_ / pasta))
        if (nome != plantado.na_ana && nome != "Ana/" + std::string(plantado.na_ana))
          procurar(std::string(pasta) + "/" + nome, texto);
    for (const auto& [nome, texto] : textos_em(exportacoes())) procurar("exportação/" + nome, texto);
    for (const auto& pedido : servidor_.pedidos()) procurar("pedido ao modelo", pedido.corpo);
    if (const auto indice = caminho_do_banco(*app_); indice && fs::exists(*indice))
      if (auto linhas = ler_medidas_do_indice(*indice))
        for (const auto& l : *linhas)
          if (l.value == 97.3 || l.value == 333.3)
            if (l.patient != "Bia") achados.push_back("índice: " + l.patient + " " + l.label);
    return achados;
  }

  ServidorDeModeloFalso servidor_;
};

// Each command once, in this order (the merge moves Ana's folder away last).
struct Comando {
  const char* nome;
  std::string argumentos;
};

TEST_F(ArquivoDeOutroPaciente, RecusadoOuDeixadoDeLadoNadaDaBiaEmLugarNenhum) {
  const std::vector<Comando> comandos = {
      {"ler_historico", R"({"nome":"Ana"})"},
      {"salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})"},
      {"salvar_orientacoes_pdf", R"({"nome":"Ana","data":"2025-03-06"})"},
      {"salvar_planilha_de_sangue", R"({"nome":"Ana"})"},
      {"reconstruir_banco", "{}"},
      {"exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(exportacoes().string()) + "}"},
      {"organizar_transcricao", R"({"texto":"hoje","nome":"Ana","retorno":true})"},
      {"listar_fotos", R"({"nome":"Ana"})"},
      {"guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})"},
      {"guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})"},
      {"juntar_pacientes", R"({"de":"Ana","para":"Carla","confirmacao":"Ana"})"},
  };
  // The commands that read each document, and so refuse it.
  const std::map<std::string, std::vector<std::string>> recusam = {
      {"historico-quorlane.json",
       {"ler_historico", "salvar_laudo_pdf", "salvar_orientacoes_pdf", "salvar_planilha_de_sangue",
        "exportar_paciente", "guardar_fita", "juntar_pacientes"}},
      {"prontuario.json", {"exportar_paciente", "guardar_evolucao", "juntar_pacientes"}},
  };

  for (const Plantado& plantado : kPlantados) {
    for (const Ligacao ligacao : {Ligacao::simbolica, Ligacao::fisica}) {
      const std::string caso = std::string(plantado.o_que) +
                               (ligacao == Ligacao::simbolica ? " (link simbólico)" : " (link físico)");
      SCOPED_TRACE(caso);
      preparar(plantado, ligacao);
      const auto bia_antes = retrato(pacientes_ / "Bia");
      const fs::path na_ana = pacientes_ / "Ana" / plantado.na_ana;
      const std::string recusa =
          ligacao == Ligacao::simbolica ? texto_de_arquivo_ligado(na_ana) : texto_de_arquivo_com_outro_nome(na_ana);
      const std::size_t pedidos_antes = servidor_.pedidos().size();

      for (const Comando& c : comandos) {
        const Resposta r = chamar(c.nome, c.argumentos);
        const std::string onde = caso + ", " + c.nome + ": " + r.json.substr(0, 600);
        const auto lista = recusam.find(plantado.na_ana);
        const bool recusado = lista != recusam.end() &&
                              std::find(lista->second.begin(), lista->second.end(), c.nome) != lista->second.end();
        if (recusado) {
          EXPECT_FALSE(r.sucesso) << onde;
          EXPECT_EQ(r.json, texto_json(recusa)) << onde;
        } else {
          EXPECT_TRUE(r.sucesso) << onde;
        }
        EXPECT_EQ(da_bia_fora_dela(plantado), std::vector<std::string>{}) << onde;
        EXPECT_EQ(retrato(pacientes_ / "Bia"), bia_antes) << onde;
        if (!r.sucesso) continue;
        const std::string nome = c.nome;
        if (nome == "salvar_laudo_pdf") {
          // Ana's own photo in her report, or none when the one of the day is Bia's.
          const auto imagens = imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf");
          EXPECT_EQ(imagens.size(), std::string_view(plantado.o_que) == "foto" ? 0u : 1u) << onde;
        } else if (nome == "listar_fotos") {
          EXPECT_EQ(r.json.find("foto da ana") == std::string::npos, std::string_view(plantado.o_que) == "foto")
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
          if (plantado.documento || std::string_view(plantado.o_que) != "foto") {
            EXPECT_TRUE(aviso->nulo()) << onde;
          } else {
            EXPECT_EQ(aviso->texto(),
                      "não foi copiado, por ser atalho (link simbólico) ou ter outro nome no disco (link físico), "
                      "talvez de outro paciente: foto da ana 2025-03-06.jpg")
                << onde;
          }
        } else if (nome == "juntar_pacientes") {
          const std::string texto = ler_json(r.json)->texto();
          const bool foto = std::string_view(plantado.o_que) == "foto";
          EXPECT_EQ(texto.ends_with("Não foi movido, por ser atalho (link simbólico) ou ter outro nome no disco "
                                    "(link físico), talvez de outro paciente: foto da ana 2025-03-06.jpg."),
                    foto)
              << onde;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::teste
