// The model's answer never shows the API key: a server that echoes it, in
// any form, inside the content of its answer (the chart-note draft, the
// laboratory, ultrasound and DEXA readings, the live structured note and its
// review) or as the model's name. Through the real dispatcher against the
// fake language-model server on 127.0.0.1, the key known to the program as
// the local server's settings carry it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/llm/live_structuring.hpp"
#include "app/records/preferences.hpp"
#include "core/llm/ai_settings.hpp"
#include "platform/credentials/credentials_memory.hpp"
#include "tests/support/fake_llm_server.hpp"
#include "tests/support/key_disguises.hpp"
#include "tests/support/patients_fixture.hpp"
#include "tests/support/structured_note_fixture.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::resposta_do_chat;

constexpr const char* kChave = "sk-or-v1-AUDITKEY-7f3a9c2e41b8d605";

// Nothing of the key is left in `texto`, in any form the redaction knows.
void sem_a_chave(const std::string& texto, const std::string& forma) {
  EXPECT_EQ(ocultar_chave(texto, kChave), texto) << forma;
  EXPECT_EQ(texto.find("AUDITKEY"), std::string::npos) << forma;
}

class AChaveNaResposta : public teste::ComPacientes {
 protected:
  void SetUp() override {
    ComPacientes::SetUp();
    // An application whose credential store holds the key the settings give.
    OpcoesDoAplicativo o{raiz_ / "dados", {}, 1};
    o.credenciais = std::make_shared<CofreEmMemoria>();
    app_ = std::make_unique<Aplicativo>(std::move(o));
    Prefs p;
    p.patientsFolder = pacientes_.string();
    p.ia = ia::Settings{Provider::local, kChave, "llama3", servidor_.base()};
    ASSERT_TRUE(gravar_preferencias(*app_, p));
    laudo_ = raiz_ / "laudo.jpg";
    teste::escrever_arquivo(laudo_, teste::bytes_da_imagem(teste::imagem_de_cor(40, 30, {200, 200, 190}), ".jpg"));
  }

  // The reply of `comando` to every form, each answered by `conteudo` with
  // the form in place of "@" (inside JSON strings), from a model named by the
  // form too: always `esperado`, with nothing of the key left.
  void conferir(const std::string& comando, const std::string& argumentos, const std::string& conteudo,
                const std::string& esperado) {
    for (const auto& forma : teste::formas_da_chave_em_json(kChave)) {
      std::string c = conteudo;
      for (auto p = c.find('@'); p != std::string::npos; p = c.find('@', p + forma.em_json.size()))
        c.replace(p, 1, forma.em_json);
      servidor_.roteiro({resposta_do_chat(c, "eco-" + forma.em_json)});
      const Resposta r = chamar(comando, argumentos);
      EXPECT_TRUE(r.sucesso) << forma.nome << ": " << r.json;
      EXPECT_EQ(r.json, esperado) << forma.nome;
      sem_a_chave(r.json, forma.nome);
    }
  }

  std::string laudo_json() const { return R"({"caminhos":[)" + texto_json(laudo_.string()) + "]}"; }

  teste::ServidorDeModeloFalso servidor_;
  fs::path laudo_;
};

TEST_F(AChaveNaResposta, NoRascunhoDaNota) {
  conferir("organizar_transcricao", R"({"texto":"Pessoa 1: dor nas pernas","nome":"Ana","retorno":false})",
           R"({"subjective":"eco @ fim","objective":"@","assessment":"dor; @","plan":["meia","@"]})",
           R"({"draft":{"subjective":"eco [chave] fim","objective":"[chave]","assessment":"dor; [chave]",)"
           R"("plan":"- meia\n- [chave]"},"text":"Subjetivo:\neco [chave] fim\n\nObjetivo:\n[chave]\n\n)"
           R"(Avaliação:\ndor; [chave]\n\nConduta:\n- meia\n- [chave]","model":"eco-[chave]"})");
}

TEST_F(AChaveNaResposta, NaLeituraDoSangue) {
  conferir("ler_exame_de_sangue", laudo_json(),
           R"({"results":[{"name":"Ferritina @","value":"45","unit":"ng/mL","reference":"15 a 150 @"},)"
           R"({"name":"@","value":"13,5","unit":"@","reference":"@"}],)"
           R"("collected_at":"2025-03-05 @","laboratory":"Laboratório @"})",
           R"({"results":[{"key":"ferritina","label":"Ferritina","value":45.0,"unit":"ng/mL",)"
           R"("reference":"15 a 150 [chave]"},{"key":"","label":"[chave]","value":13.5,"unit":"[chave]",)"
           R"("reference":"[chave]"}],"collectedAt":"2025-03-05 [chave]","laboratory":"Laboratório [chave]",)"
           R"("warnings":[],"model":"eco-[chave]","files":["laudo.jpg"],"fromText":false,"sentCharacters":0})");
}

TEST_F(AChaveNaResposta, NaLeituraDaDexa) {
  conferir("ler_laudo_de_dexa", laudo_json(),
           R"({"total_g":45600,"legs_g":18300,"device":"GE Lunar @","exam_date":"@"})",
           R"({"fat":{"totalG":45600.0,"legsG":18300.0,"armsG":null,"trunkG":null,"androidG":null,"gynoidG":null},)"
           R"("bmi":null,"device":"GE Lunar [chave]","examDate":"[chave]","filled":["Gordura total",)"
           R"("Gordura das pernas"],"warnings":[],"convertedFromKg":false,"model":"eco-[chave]",)"
           R"("files":["laudo.jpg"]})");
}

// The ultrasound reading shows no text of the answer's but the model's
// name: the grade is read out of its text, never shown as written.
TEST_F(AChaveNaResposta, NaLeituraDoUltrassom) {
  conferir("ler_laudo_de_ultrassom", laudo_json(), R"({"pretibial_right_mm":12,"nkvt":"grau 2 @","nota":"@"})",
           R"({"measurements":{"pretibialRightMm":12.0,"pretibialLeftMm":null,"anteriorThighRightMm":null,)"
           R"("anteriorThighLeftMm":null,"lateralLegRightMm":null,"lateralLegLeftMm":null,"nkvt":"grade2"},)"
           R"("filled":["Pré-tibial direita","Classificação NKVT"],"warnings":[],"convertedFromCm":false,)"
           R"("model":"eco-[chave]","files":["laudo.jpg"]})");
}

class AChaveNaNotaEstruturada : public teste::ComNotaEstruturada {
 protected:
  void SetUp() override {
    ComNotaEstruturada::SetUp();
    preferencias([](Prefs& p) {
      p.ia.apiKey = kChave;
      p.transcricao.liveTemplate = "Queixa: texto\nAlergias: lista\nResumo: resumo";
    });
  }
};

// Live and at the review: each form of the key becomes "[chave]" in the
// note's fields and text, and the note saved into the chart holds none.
TEST_F(AChaveNaNotaEstruturada, AoVivoNaRevisaoENoProntuario) {
  ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  std::string texto;
  for (const auto& forma : teste::formas_da_chave_em_json(kChave)) {
    falar(1, "Tenho dor nas pernas e alergia a camarão.");
    servidor_.roteiro({resposta_do_chat(
        R"({"updates":[{"field":"F1","action":"set","value":"dor nas pernas )" + forma.em_json +
        R"(","evidence":"Tenho dor nas pernas"},{"field":"F2","action":"add","value":")" + forma.em_json +
        R"(","evidence":"alergia a camarão"}]})")});
    estruturar_se_preciso(*app_, true);
    const std::string ao_vivo = vista();
    EXPECT_NE(ao_vivo.find(R"("value":"dor nas pernas [chave]")"), std::string::npos) << forma.nome << ao_vivo;
    EXPECT_NE(ao_vivo.find(R"("items":["[chave]"])"), std::string::npos) << forma.nome << ao_vivo;
    EXPECT_NE(ao_vivo.find(R"("error":null)"), std::string::npos) << forma.nome << ao_vivo;
    sem_a_chave(ao_vivo, forma.nome);

    servidor_.roteiro({resposta_do_chat(R"({"fields":{"F3":"resumo com )" + forma.em_json + R"("}})")});
    const Resposta revista = chamar("finalizar_estruturado", R"({"nome":"Ana","retorno":false})");
    ASSERT_TRUE(revista.sucesso) << revista.json;
    EXPECT_NE(revista.json.find(R"("value":"resumo com [chave]")"), std::string::npos) << forma.nome << revista.json;
    sem_a_chave(revista.json, forma.nome);
    texto = ler_json(revista.json)->membro("text")->texto();
    // The next form starts from a fresh note.
    ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  }
  EXPECT_EQ(texto, "Queixa: dor nas pernas [chave]\nAlergias: [chave]\nResumo: resumo com [chave]");

  // What the page saves is what it was shown.
  const Resposta guardado = chamar(
      "guardar_estruturado", R"({"nome":"Ana","inicio":"2025-03-20T10:00:00","texto":)" + texto_json(texto) + "}");
  ASSERT_TRUE(guardado.sucesso) << guardado.json;
  std::string no_prontuario;
  for (const auto& e : fs::directory_iterator(pacientes_ / "Ana" / "transcricoes")) {
    std::ifstream f(e.path(), std::ios::binary);
    no_prontuario.assign(std::istreambuf_iterator<char>(f), {});
  }
  EXPECT_NE(no_prontuario.find("Alergias: [chave]"), std::string::npos) << no_prontuario;
  sem_a_chave(no_prontuario, "no prontuário");
}

}  // namespace
}  // namespace quorlane
