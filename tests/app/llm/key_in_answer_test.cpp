// The model's answer never shows the API key: a server that echoes it, in
// any form, inside the content of its answer (the chart-note draft, the
// laboratory, ultrasound and DEXA readings, the live structured note and its
// review) or as the model's name. Through the real dispatcher against the
// fake language-model server on 127.0.0.1 standing for the hosted service
// (the one that is sent the key), the key in the credential store. Only a
// key that stands whole goes: what merely holds its characters changes
// nothing, and a key too short or too common to be told from the text is
// never sent.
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
    // An application whose credential store holds the key the settings give,
    // and whose hosted service is the fake server.
    OpcoesDoAplicativo o{raiz_ / "dados", {}, 1};
    o.credenciais = std::make_shared<CofreEmMemoria>();
    o.endereco_hospedado = servidor_.base() + "/api/v1";
    o.autoridades_confiaveis = teste::certificado_de_teste().certificado;
    app_ = std::make_unique<Aplicativo>(std::move(o));
    usar_a_chave(kChave);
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

  void usar_a_chave(const std::string& chave, Provider provedor = Provider::openRouter) {
    Prefs p;
    p.patientsFolder = pacientes_.string();
    p.ia = ia::Settings{provedor, chave, "llama3", provedor == Provider::local ? servidor_.base() : ""};
    ASSERT_TRUE(gravar_preferencias(*app_, p));
  }

  std::string laudo_json() const { return R"({"caminhos":[)" + texto_json(laudo_.string()) + "]}"; }

  teste::ServidorDeModeloFalso servidor_{true};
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
           R"({"results":[{"key":"","label":"Ferritina [chave]","value":45.0,"unit":"ng/mL",)"
           R"("reference":"15 a 150 [chave]","text":null,"qualifier":null},{"key":"","label":"[chave]","value":13.5,"unit":"[chave]",)"
           R"("reference":"[chave]","text":null,"qualifier":null}],"collectedAt":"2025-03-05 [chave]","laboratory":"Laboratório [chave]",)"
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

// Keys of every kind against answers that are legitimate (a ferritin of
// 1234, the words of a draft, a dose) and answers that echo the key. A key
// too short or too common to be told from the text is refused when saved,
// with the reason, and, stored all the same (by an earlier version, by
// hand), is never sent: nothing asks the server, and each reading says why;
// any other key goes where it stands whole and nowhere else: not a part of
// it, not inside a longer word or number, whatever characters it holds.
// With the local server, never sent the key, nothing is hidden.
TEST_F(AChaveNaResposta, SoAChaveInteiraSai) {
  const std::string hexa = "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";
  const std::string curta = "pouco para distingui-la do texto das respostas (as do OpenRouter têm dezenas); copie de "
                            "novo a chave inteira, como o site do OpenRouter a mostra";
  const std::string comum = "a chave da IA parece uma palavra ou um número comum (uma chave mistura letras e "
                            "algarismos); copie de novo a chave inteira, como o site do OpenRouter a mostra";
  const std::string palavras = "a chave da IA parece feita de palavras e números comuns, que as respostas também "
                               "trazem (uma chave mistura letras e algarismos a cada poucos caracteres); copie de "
                               "novo a chave inteira, como o site do OpenRouter a mostra";
  const std::string no_texto = "a chave da IA parece feita só de números, datas, horas e abreviações comuns, como as "
                               "de uma dose ou de um exame, que as respostas também trazem (a do OpenRouter começa "
                               "com “sk-or-”); copie de novo a chave inteira, como o site do OpenRouter a mostra";
  const struct {
    std::string chave;
    std::string recusa;  // why it is refused when saved; empty: accepted
  } casos[] = {
      {"1234", "a chave da IA tem só 4 caracteres, " + curta},
      {"2025", "a chave da IA tem só 4 caracteres, " + curta},
      {"mmHg", "a chave da IA tem só 4 caracteres, " + curta},
      {"paciente", "a chave da IA tem só 8 caracteres, " + curta},
      {"Ferritina", "a chave da IA tem só 9 caracteres, " + curta},
      {"dor nas pernas",
       "a chave da IA tem espaços no meio; copie de novo a chave inteira, como o site do OpenRouter a mostra, sem "
       "espaços"},
      {"hipercolesterolemiafamiliar", comum},
      {"12345678901234567890123", comum},
      {"consulta2025paciente", palavras},  // the draft's own words, run together
      {"pressão12por8e3a4vezes", palavras},
      {hexa, ""},
      {"sk-or-v1-a.b*c+d?e(f)[g]{h}|i^j$k\\9", ""},  // regular-expression characters
      {"2025-03-05-1234-5678-90ab", no_texto},       // a date and numbers, "ab" between blanks
      {"2x500mg1x1000mg3x250mg", no_texto},          // the draft's dose, run together
      {"2025-03-0510:3012mg3x", no_texto},           // the reading's collection and a dose
      {"sk-or-v1-2025-03-05-1234-5678-90ab", ""},
  };
  const std::string sangue = R"({"results":[{"name":"Ferritina","value":"1234","unit":"ng/mL","reference":"@"}],)"
                             R"("collected_at":"2025-03-05","laboratory":"Laboratório"})";
  const std::string nota = R"({"subjective":"Consulta 2025 paciente relata dor nas pernas desde 2025",)"
                           R"("objective":"PA 12x8 mmHg; pressão 12 por 8 e 3 a 4 vezes; Ferritina 1234",)"
                           R"("assessment":"@","plan":["Dose: 2 x 500 mg 1 x 1000 mg 3 x 250 mg por dia",)"
                           R"("Coleta em 2025-03-05 10:30; 12 mg 3x ao dia"]})";
  // `no_lugar` in place of "@", inside the JSON strings of the answer.
  const auto com = [](std::string texto, const std::string& no_lugar) {
    const std::string literal = escrever_compacto(Json(no_lugar));
    const std::string em_json = literal.substr(1, literal.size() - 2);
    for (auto p = texto.find('@'); p != std::string::npos; p = texto.find('@', p + em_json.size()))
      texto.replace(p, 1, em_json);
    return texto;
  };
  const auto pedir = [&](const std::string& comando, const std::string& argumentos, const std::string& conteudo) {
    servidor_.roteiro({resposta_do_chat(conteudo, "llama3")});
    const Resposta r = chamar(comando, argumentos);
    EXPECT_TRUE(r.sucesso) << comando << ": " << r.json;
    return r.json;
  };
  const std::string organizar = R"({"texto":"Pessoa 1: dor nas pernas","nome":"Ana","retorno":false})";
  // The answers as they read with no echo at all.
  const auto legitimas = [&](const std::string& no_lugar) {
    return pedir("ler_exame_de_sangue", laudo_json(), com(sangue, no_lugar)) + "\n" +
           pedir("organizar_transcricao", organizar, com(nota, no_lugar));
  };
  const std::string como_devem_ser = legitimas("15 a 150");
  ASSERT_NE(como_devem_ser.find(R"("label":"Ferritina","value":1234.0)"), std::string::npos) << como_devem_ser;
  ASSERT_NE(como_devem_ser.find("Consulta 2025 paciente relata dor"), std::string::npos) << como_devem_ser;
  ASSERT_NE(como_devem_ser.find("- Dose: 2 x 500 mg 1 x 1000 mg 3 x 250 mg por dia"), std::string::npos)
      << como_devem_ser;

  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    const std::string pedido = R"({"preferencias":{"patientsFolder":)" + texto_json(pacientes_.string()) +
                               R"(,"ia":{"provider":"openRouter","apiKey":)" + texto_json(c.chave) + "}}}";
    const Resposta salva = chamar("salvar_preferencias", pedido);
    EXPECT_EQ(salva.sucesso, c.recusa.empty()) << salva.json;
    EXPECT_EQ(salva.json.starts_with("{"), c.recusa.empty()) << salva.json;
    if (!c.recusa.empty()) {
      EXPECT_EQ(salva.json, texto_json(c.recusa));
    }
    usar_a_chave(c.chave);  // stored all the same, as by an earlier version
    if (!c.recusa.empty()) {
      const std::size_t pedidos = servidor_.pedidos().size();
      for (const auto& [comando, argumentos] :
           {std::pair<std::string, std::string>{"ler_exame_de_sangue", laudo_json()}, {"organizar_transcricao", organizar}}) {
        const Resposta r = chamar(comando, argumentos);
        EXPECT_FALSE(r.sucesso) << comando << ": " << r.json;
        EXPECT_EQ(r.json, texto_json("a chave do OpenRouter guardada não é usada, porque o app não conseguiria "
                                     "escondê-la do texto das respostas: " + c.recusa))
            << comando;
      }
      EXPECT_EQ(chamar("ia_configurada", "{}").json, "false");
      EXPECT_EQ(servidor_.pedidos().size(), pedidos);
      continue;
    }
    EXPECT_EQ(chamar("ia_configurada", "{}").json, "true");

    EXPECT_EQ(legitimas("15 a 150"), como_devem_ser);
    // Parts of the key and the key inside a longer word or number stay.
    const std::string partes = c.chave.substr(0, c.chave.size() / 2) + " " + c.chave.substr(1) + " x" + c.chave +
                               " " + c.chave + "9";
    const std::string com_partes = legitimas(partes);
    EXPECT_EQ(com_partes.find("[chave]"), std::string::npos) << com_partes;
    // Echoed whole: gone, unless it cannot be told from the text.
    const std::string ecoada = legitimas("15 a 150 " + c.chave + ".");
    EXPECT_EQ(ecoada.find(R"("reference":"15 a 150 [chave].")") != std::string::npos, c.recusa.empty()) << ecoada;
    EXPECT_EQ(ecoada.find("[chave]") != std::string::npos, c.recusa.empty()) << ecoada;
  }

  // The local server is never sent the key: its echo is no echo.
  usar_a_chave(hexa, Provider::local);
  const std::string local = legitimas("15 a 150 " + hexa + ".");
  EXPECT_EQ(local.find("[chave]"), std::string::npos) << local;
  EXPECT_NE(local.find(hexa), std::string::npos) << local;
}

class AChaveNaNotaEstruturada : public teste::ComNotaEstruturada {
 protected:
  void SetUp() override {
    ComNotaEstruturada::SetUp();
    OpcoesDoAplicativo o{pasta_.caminho() / "dados", eventos_.emissor(), 2};
    o.credenciais = std::make_shared<CofreEmMemoria>();
    o.endereco_hospedado = hospedado_.base() + "/api/v1";
    o.autoridades_confiaveis = teste::certificado_de_teste().certificado;
    criar_aplicativo(std::move(o));
    preferencias([](Prefs& p) {
      p.ia = ia::Settings{Provider::openRouter, kChave, "", ""};
      p.transcricao.liveTemplate = "Queixa: texto\nAlergias: lista\nResumo: resumo";
    });
  }
  teste::ServidorDeModeloFalso hospedado_{true};
};

// Live and at the review: each form of the key becomes "[chave]" in the
// note's fields and text, and the note saved into the chart holds none.
TEST_F(AChaveNaNotaEstruturada, AoVivoNaRevisaoENoProntuario) {
  ASSERT_TRUE(chamar("iniciar_estruturado", R"({"retorno":false})").sucesso);
  std::string texto;
  for (const auto& forma : teste::formas_da_chave_em_json(kChave)) {
    falar(1, "Tenho dor nas pernas e alergia a camarão.");
    hospedado_.roteiro({resposta_do_chat(
        R"({"updates":[{"field":"F1","action":"set","value":"dor nas pernas )" + forma.em_json +
        R"(","evidence":"Tenho dor nas pernas"},{"field":"F2","action":"add","value":")" + forma.em_json +
        R"(","evidence":"alergia a camarão"}]})")});
    estruturar_se_preciso(*app_, true);
    const std::string ao_vivo = vista();
    EXPECT_NE(ao_vivo.find(R"("value":"dor nas pernas [chave]")"), std::string::npos) << forma.nome << ao_vivo;
    EXPECT_NE(ao_vivo.find(R"("items":["[chave]"])"), std::string::npos) << forma.nome << ao_vivo;
    EXPECT_NE(ao_vivo.find(R"("error":null)"), std::string::npos) << forma.nome << ao_vivo;
    sem_a_chave(ao_vivo, forma.nome);

    hospedado_.roteiro({resposta_do_chat(R"({"fields":{"F3":"resumo com )" + forma.em_json + R"("}})")});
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
