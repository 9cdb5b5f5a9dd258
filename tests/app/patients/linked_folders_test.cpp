// Patient folders that are symbolic links, through the real dispatcher: every
// command that writes into, moves out of or deletes through a patient folder
// refuses a linked one, and what the link points at (and the patients folder
// around it) is byte for byte what it was. The patients folder itself may be
// a link.
#include <gtest/gtest.h>

#include <map>

#include "core/common/files.hpp"
#include "core/patients/measures_panel.hpp"
#include "core/records/record_store.hpp"
#include "tests/support/folder_snapshot.hpp"
#include "tests/support/patient_commands.hpp"
#include "tests/support/patients_fixture.hpp"

namespace quorlane::teste {
namespace {

namespace fs = std::filesystem;

class PastasLigadas : public ComPacientes {
 protected:
  std::string chamar_texto(const std::string& comando, std::string_view argumentos) {
    const Resposta r = chamar(comando, argumentos);
    return (r.sucesso ? "aceita " : "recusada ") + r.json;
  }
  void aceitar(const std::string& comando, std::string_view argumentos) {
    const Resposta r = chamar(comando, argumentos);
    ASSERT_TRUE(r.sucesso) << comando << ": " << r.json;
  }
};

// The link's target holds a real patient's history (records, a blood test, a
// plan), visit notes, a transcript and the user's own thesis beside them, so
// that every command gets past its own checks and reaches the folder.
TEST_F(PastasLigadas, NenhumComandoGravaMoveOuApagaAtravesDoLink) {
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) {
    p.reportHeader.clinician = "Dra. Ana";
    p.reportHeader.credential = "CRM 123";
  }));
  aceitar("guardar_fita", R"({"nome":"Evil","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-05T09:00:00"})");
  aceitar("guardar_sangue", R"({"nome":"Evil","data":"2025-03-05T08:00:00","resultados":[)"
                            R"({"key":"ferritina","label":"Ferritina","value":30,"unit":"ng/mL","reference":null}]})");
  aceitar("guardar_evolucao", R"({"nome":"Evil","evolucao":{"visitDate":null,"subjective":"dor","amends":null}})");
  aceitar("guardar_transcricao", R"({"nome":"Evil","inicio":"2025-03-05T10:30:00","texto":"Pessoa 1: oi"})");
  escrever_arquivo(pacientes_ / "Evil" / "tese.docx", "a tese inteira");
  const fs::path alvo = raiz_ / "Documentos";
  fs::rename(pacientes_ / "Evil", alvo);
  fs::create_directory_symlink(alvo, pacientes_ / "Evil");
  // Two real patients to merge with, one holding a photo.
  aceitar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":70},"sexo":"female","data":"2025-03-01T09:00:00"})");
  aceitar("guardar_fita", R"({"nome":"Bia","medidas":{"waistCm":75},"sexo":"female","data":"2025-03-02T09:00:00"})");
  escrever_arquivo(pacientes_ / "Bia" / "foto.jpg", "jpeg");

  const std::string destino = (raiz_ / "Exportacoes").string();
  // The linked folder as the merge's source, then as its target.
  auto casos = comandos_que_gravam("Evil", "Ana", "Bia", destino);
  // Another spelling reaches the same linked folder.
  casos.push_back({"guardar_fita",
                   R"({"nome":"EVIL","medidas":{"waistCm":82},"sexo":"female","data":"2025-03-07T09:00:00"})"});
  const std::string recusa = "recusada " + texto_json(texto_de_pasta_ligada(pacientes_ / "Evil"));
  const auto alvo_antes = retratar_arvore(alvo);
  const auto resto_antes = retratar_arvore(raiz_, {"dados"});
  ASSERT_TRUE(alvo_antes.contains("tese.docx") && alvo_antes.contains("historico-quorlane.json") &&
              alvo_antes.contains("prontuario.json") && alvo_antes.contains("transcricoes"));
  for (const auto& c : casos) {
    EXPECT_EQ(chamar_texto(c.comando, c.argumentos), recusa) << c.comando << " " << c.argumentos;
    EXPECT_EQ(retratar_arvore(alvo), alvo_antes) << c.comando << " " << c.argumentos;
    EXPECT_EQ(retratar_arvore(raiz_, {"dados"}), resto_antes) << c.comando << " " << c.argumentos;
  }
  EXPECT_FALSE(fs::exists(destino));
}

// Ana's folder a link to Bia's: every command that reads a patient's
// records, notes or photos refuses it as the writers do, naming where the
// link leads, and answers nothing of Bia's. The ones that only go without
// a patient's records (the weighing screen, whether there was an earlier
// visit) go without hers: still nothing of Bia's.
TEST_F(PastasLigadas, NenhumComandoLeAtravesDoLink) {
  ASSERT_TRUE(alterar_preferencias(*app_, [](Prefs& p) {
    p.reportHeader.clinician = "Dra. Ana";
    p.reportHeader.credential = "CRM 123";
  }));
  aceitar("guardar_fita", R"({"nome":"Bia","medidas":{"waistCm":80},"sexo":"female","data":"2025-03-05T09:00:00"})");
  aceitar("guardar_fita", R"({"nome":"Bia","medidas":{"waistCm":82},"sexo":"female","data":"2025-03-10T09:00:00"})");
  aceitar("guardar_exame", R"({"nome":"Bia","exame":{"id":1,"slot":1,"measuredAt":"2025-03-05T08:00:00",)"
                           R"("sex":"female","ageYears":40,"heightCm":165,"weightKg":77.7}})");
  aceitar("guardar_sangue", R"({"nome":"Bia","data":"2025-03-05T08:00:00","resultados":[)"
                            R"({"key":"ferritina","label":"Ferritina","value":31.7,"unit":"ng/mL","reference":null}]})");
  aceitar("guardar_evolucao",
          R"({"nome":"Bia","evolucao":{"visitDate":"2025-03-05","subjective":"dor da Bia","amends":null}})");
  aceitar("definir_conduta", R"({"nome":"Bia","data":"2025-03-05","texto":"Plano da Bia"})");
  escrever_arquivo(pacientes_ / "Bia" / "foto da bia 2025-03-05.jpg", "jpeg da Bia");
  fs::create_directory_symlink(pacientes_ / "Bia", pacientes_ / "Ana");
  const auto bia_antes = retratar_arvore(pacientes_ / "Bia");

  struct Caso {
    const char* comando;
    std::string argumentos;
    bool recusado = true;  // else it answers as for a patient with no records
  };
  std::vector<Caso> casos;
  for (auto& c : comandos_que_leem("Ana")) casos.push_back({c.comando, std::move(c.argumentos)});
  casos.push_back({"tela_do_paciente", R"({"nome":"Ana","exame":)" + pesagem_de_teste() + "}", false});
  casos.push_back({"tem_consulta_anterior", R"({"nome":"Ana"})", false});
  const std::string recusa = "recusada " + texto_json(texto_de_pasta_ligada(pacientes_ / "Ana"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    const std::string r = chamar_texto(c.comando, c.argumentos);
    if (c.recusado) {
      EXPECT_EQ(r, recusa);
    } else {
      EXPECT_TRUE(r.starts_with("aceita ")) << r;
      for (const char* da_bia : {"77.7", "Bia", "82.0", "31.7"}) EXPECT_EQ(r.find(da_bia), std::string::npos) << r;
    }
  }
  EXPECT_EQ(chamar_texto("tem_consulta_anterior", R"({"nome":"Ana"})"), "aceita false");
  EXPECT_EQ(chamar_texto("tem_consulta_anterior", R"({"nome":"Bia"})"), "aceita true");
  EXPECT_EQ(retratar_arvore(pacientes_ / "Bia"), bia_antes);
}

// The list shows a linked folder as one whose history cannot be read, and
// says why; the rebuild, which would hold no record of it, is not made and
// says so.
TEST_F(PastasLigadas, ListaMostraAPastaLigadaComoIlegivel) {
  aceitar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":70},"sexo":"female","data":"2025-03-01T09:00:00"})");
  fs::create_directory_symlink(pacientes_ / "Ana", pacientes_ / "Ana Ligada");
  const Json lista = *ler_json(chamar("listar_pacientes", "{}").json);
  ASSERT_EQ(lista.elementos().size(), 2u);
  EXPECT_EQ(lista.elementos()[0].membro("name")->texto(), "Ana");
  EXPECT_EQ(escrever_compacto(*lista.elementos()[0].membro("records")), "1");
  EXPECT_EQ(lista.elementos()[1].membro("name")->texto(), "Ana Ligada");
  EXPECT_EQ(escrever_compacto(*lista.elementos()[1].membro("records")), "0");
  EXPECT_EQ(escrever_compacto(*lista.elementos()[1].membro("lastVisit")), "null");
  const std::string ligada = texto_de_pasta_ligada(pacientes_ / "Ana Ligada");
  EXPECT_EQ(lista.elementos()[1].membro("problem")->texto(), ligada);
  EXPECT_TRUE(lista.elementos()[0].membro("problem")->nulo());

  EXPECT_EQ(chamar_texto("reconstruir_banco", "{}"),
            "recusada " + texto_json(texto_de_pacientes_nao_lidos({{"Ana Ligada", ligada}})));
  fs::remove(pacientes_ / "Ana Ligada");
  const Resposta r = chamar("reconstruir_banco", "{}");
  ASSERT_TRUE(r.sucesso) << r.json;
  const Json estado = *ler_json(r.json);
  EXPECT_EQ(escrever_compacto(*estado.membro("patients")), "1");
  EXPECT_EQ(escrever_compacto(*estado.membro("exams")), "1");
}

// A sub-folder of a real patient folder that is a link is refused by the
// folder lock itself, where the transcripts and structured notes are written.
TEST_F(PastasLigadas, SubpastaLigadaERecusadaPelaTrava) {
  aceitar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":70},"sexo":"female","data":"2025-03-01T09:00:00"})");
  const fs::path alvo = raiz_ / "Outra Coisa";
  escrever_arquivo(alvo / "nota.txt", "de outra pessoa");
  fs::create_directory_symlink(alvo, pacientes_ / "Ana" / "transcricoes");
  const std::string recusa =
      "recusada " + texto_json(texto_de_pasta_ligada(pacientes_ / "Ana" / "transcricoes"));
  const auto antes = retratar_arvore(alvo);
  EXPECT_EQ(chamar_texto("guardar_transcricao", R"({"nome":"Ana","inicio":"2025-03-05T10:30:00","texto":"oi"})"),
            recusa);
  EXPECT_EQ(chamar_texto("guardar_estruturado", R"({"nome":"Ana","inicio":"2025-03-05T10:30:00","texto":"QUEIXA"})"),
            recusa);
  EXPECT_EQ(retratar_arvore(alvo), antes);
}

// The patients folder itself may live elsewhere through a link: storing,
// listing, merging and removing all work there.
TEST_F(PastasLigadas, PastaDePacientesLigadaFunciona) {
  const fs::path real = raiz_ / "Consultorio";
  fs::create_directories(real);
  fs::create_directory_symlink(real, pacientes_);
  aceitar("guardar_fita", R"({"nome":"Ana","medidas":{"waistCm":70},"sexo":"female","data":"2025-03-01T09:00:00"})");
  aceitar("guardar_fita", R"({"nome":"Ana B","medidas":{"waistCm":71},"sexo":"female","data":"2025-03-02T09:00:00"})");
  escrever_arquivo(pacientes_ / "Ana B" / "foto.jpg", "jpeg");
  EXPECT_TRUE(fs::is_regular_file(real / "Ana" / "historico-quorlane.json"));
  EXPECT_EQ(ler_json(chamar("listar_pacientes", "{}").json)->elementos().size(), 2u);

  EXPECT_EQ(chamar_texto("juntar_pacientes", R"({"de":"Ana B","para":"Ana","confirmacao":"Ana B"})"),
            "aceita " + texto_json("2 exames e 1 arquivo agora estão em Ana; a pasta antiga foi apagada."));
  EXPECT_EQ(ler_arquivo(real / "Ana" / "foto.jpg"), "jpeg");
  const Resposta r = chamar("remover_paciente", R"({"nome":"Ana","confirmacao":"ana"})");
  ASSERT_TRUE(r.sucesso) << r.json;
  EXPECT_TRUE(fs::is_directory(real / "Arquivados" / "Ana"));
}

}  // namespace
}  // namespace quorlane::teste
