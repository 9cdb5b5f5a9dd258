// A snapshot of the whole patients folder made with hard links beside it
// (`cp -al`, as backup tools make them): every file of every patient then
// has a second name, outside the patients folder. Through the real
// dispatcher, every patient reads, prints, exports, stores and merges as
// before the snapshot, and the first store gives her history a name of its
// own again; the snapshot keeps what it held.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

std::uint64_t nomes_do_arquivo(const fs::path& arquivo) {
  struct stat st {};
  return ::lstat(arquivo.c_str(), &st) == 0 ? st.st_nlink : 0;
}

class CopiaComLinksFisicos : public ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    relogio::fixar(*ler_data_hora("2025-03-07T10:00:00"));
    ASSERT_TRUE(alterar_preferencias(*app_, [&](Prefs& p) {
      p.reportHeader.clinician = "Dra. Ana";
      p.photoInReport = true;
      p.ia = ia::Settings{Provider::local, "", "llama3", servidor_.base()};
    }));
    for (const auto& [nome, cintura] : {std::pair{"Ana", 81.7}, {"Bia", 97.3}, {"Carla", 70.1}})
      paciente(nome, cintura);
  }
  void TearDown() override { relogio::fixar(std::nullopt); }

  // A consultation of 2025-03-06 (the waist), a visit note, an older
  // structured note, the day's photo and a contour session.
  void paciente(const std::string& nome, double cintura) {
    const fs::path p = pacientes_ / nome;
    History h;
    Record r = novo_registro("fita", RecordKind::tape, {kDia, 9, 0, 0, 0});
    r.metrics = {new_metric("cintura", "Cintura", cintura, "cm")};
    h.records = {r};
    h.plans[kDia] = "Plano de " + nome;
    ASSERT_TRUE(gravar_historico(p, h));
    Chart c;
    ASSERT_TRUE(add_chart_entry(c.entries, NewEntry{kDia, nome + " no prontuário", "", "", "", std::nullopt},
                                "Dra. Ana", "", DataHora{kDia, 11, 0, 0, 0}));
    ASSERT_TRUE(gravar_prontuario(p, c));
    escrever_arquivo(p / "transcricoes" / "prontuario estruturado 2025-03-01 09h00.txt", nome + ": nota antiga");
    escrever_arquivo(p / ("foto " + nome + " 2025-03-06.jpg"),
                     bytes_da_imagem(imagem_de_cor(40, 30, {200, 120, 90}), ".jpg"));
    escrever_arquivo(p / "contorno" / "2025-03-06_100000" / "medidas.json",
                     R"({"volumesMl":{"membro_D":)" + std::to_string(static_cast<int>(cintura * 40)) + "}}");
  }

  // The answers that show what each patient's folder holds.
  std::map<std::string, std::string> leituras() {
    std::map<std::string, std::string> r;
    const auto ler = [&](const std::string& comando, const std::string& args) {
      const Resposta x = chamar(comando, args);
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

  ServidorDeModeloFalso servidor_;
};

TEST_F(CopiaComLinksFisicos, CadaPacienteComoAntes) {
  const auto antes = leituras();
  const fs::path copia = raiz_ / "backup" / "Pacientes-2025-03-19";
  fs::create_directories(copia.parent_path());
  fs::copy(pacientes_, copia, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  ASSERT_EQ(nomes_do_arquivo(historico("Ana")), 2u);
  ASSERT_EQ(nomes_do_arquivo(pacientes_ / "Ana" / "foto Ana 2025-03-06.jpg"), 2u);

  const auto depois = leituras();
  for (const auto& [leitura, resposta] : antes) EXPECT_EQ(depois.at(leitura), resposta) << leitura;
  EXPECT_EQ(antes.at("listar_pacientes {}").find("\"problem\":\""), std::string::npos);
  EXPECT_NE(antes.at("evolucao {\"nome\":\"Ana\"}").find("3268"), std::string::npos);

  // The report with her photo, the previous consultation sent to the model,
  // the export of every file, a store, a visit note and a merge.
  const Resposta laudo = chamar("salvar_laudo_pdf", R"({"nome":"Ana","data":"2025-03-06"})");
  ASSERT_TRUE(laudo.sucesso) << laudo.json;
  EXPECT_EQ(imagens_do_pdf(pacientes_ / "Ana" / "Laudo 2025-03-06.pdf").size(), 1u);

  servidor_.roteiro({resposta_do_chat(R"({"objective":"igual"})")});
  const Resposta nota = chamar("organizar_transcricao", R"({"texto":"hoje","nome":"Ana","retorno":true})");
  ASSERT_TRUE(nota.sucesso) << nota.json;
  ASSERT_FALSE(servidor_.pedidos().empty());
  EXPECT_NE(servidor_.pedidos().back().corpo.find("Ana no prontuário"), std::string::npos);

  const fs::path destino = raiz_ / "Exportacoes";
  const Resposta exportada =
      chamar("exportar_paciente", R"({"nome":"Ana","destino":)" + texto_json(destino.string()) + "}");
  ASSERT_TRUE(exportada.sucesso) << exportada.json;
  std::size_t arquivos_da_ana = 0;
  for (const auto& e : fs::directory_iterator(pacientes_ / "Ana")) arquivos_da_ana += e.is_regular_file();
  const Json feita = *ler_json(exportada.json);
  EXPECT_EQ(escrever_compacto(*feita.membro("copied")), std::to_string(arquivos_da_ana));
  EXPECT_TRUE(feita.membro("warning")->nulo()) << exportada.json;

  const Resposta fita = chamar(
      "guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-07T09:00:00"})");
  ASSERT_TRUE(fita.sucesso) << fita.json;
  // The store wrote a new file: her history has one name again, and the
  // snapshot keeps the history as it was.
  EXPECT_EQ(nomes_do_arquivo(historico("Ana")), 1u);
  EXPECT_EQ(carregar_historico(pacientes_ / "Ana")->records.size(), 2u);
  EXPECT_EQ(carregar_historico(copia / "Ana")->records.size(), 1u);

  const Resposta evolucao = chamar(
      "guardar_evolucao", R"({"nome":"Ana","evolucao":{"visitDate":null,"subjective":"melhor","amends":null}})");
  ASSERT_TRUE(evolucao.sucesso) << evolucao.json;
  EXPECT_EQ(carregar_prontuario(pacientes_ / "Ana")->entries.size(), 2u);
  EXPECT_EQ(carregar_prontuario(copia / "Ana")->entries.size(), 1u);

  const std::string bia_na_copia = ler_arquivo(copia / "Bia" / "historico-quorlane.json");
  const Resposta juntados = chamar("juntar_pacientes", R"({"de":"Carla","para":"Bia","confirmacao":"Carla"})");
  ASSERT_TRUE(juntados.sucesso) << juntados.json;
  EXPECT_EQ(ler_json(juntados.json)->texto().find("Não foi movido"), std::string::npos) << juntados.json;
  EXPECT_TRUE(fs::exists(pacientes_ / "Bia" / "foto Carla 2025-03-06.jpg"));

  const Resposta removida = chamar("remover_paciente", R"({"nome":"Bia","confirmacao":"Bia"})");
  EXPECT_TRUE(removida.sucesso) << removida.json;
  EXPECT_EQ(ler_arquivo(copia / "Bia" / "historico-quorlane.json"), bia_na_copia);
  EXPECT_EQ(carregar_historico(copia / "Carla")->records.size(), 1u);
}

// The same snapshot with one file of Bia's hard-linked into Ana's folder as
// her history: that one file, both its names, is refused, naming the other
// and the way out, in every reader and in the list; the rest of the clinic
// goes on.
TEST_F(CopiaComLinksFisicos, SoOArquivoDeOutraPacienteERecusado) {
  fs::create_directories(raiz_ / "backup");
  fs::copy(pacientes_, raiz_ / "backup" / "P", fs::copy_options::recursive | fs::copy_options::create_hard_links);
  fs::remove(historico("Ana"));
  fs::create_hard_link(historico("Bia"), historico("Ana"));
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

}  // namespace
}  // namespace quorlane::teste
