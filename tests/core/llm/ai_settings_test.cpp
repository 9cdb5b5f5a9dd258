#include "core/llm/ai_settings.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/key_disguises.hpp"

namespace quorlane {
namespace {

ia::Settings local(std::string base, std::string modelo = "llama3") {
  return ia::Settings{Provider::local, "sk-nao-vai", std::move(modelo), std::move(base)};
}

TEST(AjustesDaIa, EnderecoBase) {
  const struct {
    ia::Settings ajustes;
    const char* esperado;
  } casos[] = {
      {local("  http://10.0.0.2:1234/v1///  "), "http://10.0.0.2:1234/v1"},
      {local("http://10.0.0.2:1234"), "http://10.0.0.2:1234/v1"},
      {local("http://host/api"), "http://host/api/v1"},
      {local(""), "http://127.0.0.1:11434/v1"},
      {local("  /  "), "http://127.0.0.1:11434/v1"},
      {local("http://host/V1"), "http://host/V1/v1"},  // case-sensitive
      {ia::Settings{Provider::openRouter, "k", "", "http://outro/v1"}, "https://openrouter.ai/api/v1"},
  };
  for (const auto& c : casos) EXPECT_EQ(normalize_base_url(c.ajustes), c.esperado) << c.ajustes.baseUrl;
}

TEST(AjustesDaIa, ModeloEConferencia) {
  EXPECT_EQ(effective_model(ia::Settings{Provider::openRouter, "k", "  ", ""}), "google/gemini-2.5-flash");
  EXPECT_EQ(effective_model(ia::Settings{Provider::local, "", " qwen ", ""}), "qwen");
  EXPECT_EQ(effective_model(local("", "")), "");
  EXPECT_EQ(check_ai_configured(local("", "  ")).error(),
            "escolha o modelo do servidor local em Configurações: o nome precisa ser o mesmo que o Ollama "
            "ou o LM Studio mostra");
  EXPECT_EQ(check_ai_configured(ia::Settings{Provider::openRouter, "   ", "m", ""}).error(),
            "informe a chave do OpenRouter em Configurações");
  EXPECT_EQ(*check_ai_configured(ia::Settings{Provider::openRouter, " sk-or-v1-0123456789abcdef ", "", ""}),
            "sk-or-v1-0123456789abcdef");
  // A stored key that could not be hidden in the answers is never sent.
  EXPECT_EQ(check_ai_configured(ia::Settings{Provider::openRouter, " sk-1 ", "", ""}).error(),
            "a chave do OpenRouter guardada não é usada, porque o app não conseguiria escondê-la do texto das "
            "respostas: " + conferir_chave_da_ia("sk-1").error());
  EXPECT_EQ(check_ai_configured(ia::Settings{Provider::openRouter, "2x500mg1x1000mg3x250mg", "", ""}).error(),
            *aviso_da_chave_guardada("2x500mg1x1000mg3x250mg"));
  // The local server is never sent the key: its own check is the model's.
  EXPECT_EQ(*check_ai_configured(ia::Settings{Provider::local, "sk-1", "qwen", ""}), "qwen");
  EXPECT_FALSE(aviso_da_chave_guardada("sk-or-v1-0123456789abcdef"));
  EXPECT_FALSE(aviso_da_chave_guardada(""));
}

TEST(AjustesDaIa, SubstituicaoNuncaLevaOModeloAoOutroProvedor) {
  const ia::Settings hospedado{Provider::openRouter, "chave", "anthropic/claude", "http://base"};
  auto a = override_ai_settings(hospedado, Provider::local, "  ", "");
  EXPECT_EQ(a.model, "");
  EXPECT_FALSE(check_ai_configured(a));
  EXPECT_EQ(a.apiKey, "chave");
  EXPECT_EQ(a.baseUrl, "http://base");
  const ia::Settings ja_local = local("http://x", " llama3 ");
  EXPECT_EQ(override_ai_settings(ja_local, Provider::local, "", " ").model, " llama3 ");
  EXPECT_EQ(override_ai_settings(ja_local, std::nullopt, "", "").model, " llama3 ");
  const auto b = override_ai_settings(hospedado, std::nullopt, " gpt ", " http://y ");
  EXPECT_EQ(b.model, "gpt");
  EXPECT_EQ(b.baseUrl, "http://y");
  EXPECT_EQ(b.provider, Provider::openRouter);
}

TEST(AjustesDaIa, MensagemDeErroPorStatus) {
  const std::string html = "<html>" + std::string(5000, 'x') + "</html>";
  const struct {
    long status;
    std::string corpo;
    std::string esperado;
  } casos[] = {
      {401, R"({"error":{"message":"User not found."}})", "o OpenRouter recusou a chave: User not found."},
      {403, "proibido", "o OpenRouter recusou a chave: proibido"},
      {402, R"({"error":{"message":"sem saldo"}})", "sem créditos no OpenRouter: sem saldo"},
      {404, R"({"error":{"message":3}})", R"(modelo não encontrado: {"error":{"message":3}})"},
      {413, "qualquer coisa", "o laudo ficou grande demais para enviar: mande menos páginas por vez"},
      {429, "", "o OpenRouter pediu para esperar um pouco: "},
      {500, html, "o OpenRouter respondeu 500: " + html.substr(0, 200)},
      {503, "ação " + std::string(300, 'a'), "o OpenRouter respondeu 503: ação " + std::string(195, 'a')},
  };
  for (const auto& c : casos) EXPECT_EQ(mensagem_de_erro_da_ia("OpenRouter", c.status, c.corpo), c.esperado) << c.status;
}

TEST(AjustesDaIa, IdsDosModelos) {
  EXPECT_EQ(*ids_dos_modelos(*ler_json(R"({"data":[{"id":"a"},{"id":2},"x",{"id":"b"}]})")),
            (std::vector<std::string>{"a", "b"}));
  for (const char* vazio : {R"({"data":[]})", R"({"data":[{"id":1}]})", R"({"dados":[]})", "[]", R"({"data":{}})"})
    EXPECT_EQ(ids_dos_modelos(*ler_json(vazio)).error(), "o servidor respondeu, mas não listou modelo nenhum")
        << vazio;
}

// What a server may echo of the key, and what must stay of the text: the
// key goes where it stands whole, however it is written; a part of it, or
// the key inside a longer word or number, stays.
TEST(AjustesDaIa, OcultarChave) {
  const std::string chave = "sk-or-v1-0123456789abcdef0123456789abcdef";
  const std::string resto = chave.substr(9);  // after "sk-or-v1-"
  const std::string zw = "\u200b", wj = "\u2060", shy = "\u00ad", bom = "\ufeff";
  const struct {
    const char* caso;
    std::string texto, esperado;
  } casos[] = {
      {"inteira", "chave " + chave + " recusada", "chave [chave] recusada"},
      {"duas vezes", chave + "|" + chave, "[chave]|[chave]"},
      {"em maiúsculas", "KEY SK-OR-V1-0123456789ABCDEF0123456789ABCDEF!", "KEY [chave]!"},
      {"letras trocadas de caixa", "Sk-Or-V1-0123456789AbCdEf0123456789aBcDeF", "[chave]"},
      {"espaço de largura zero dentro",
       "k=sk-or-v1" + zw + "-0123" + wj + "4567" + shy + "89ab" + bom + "cdef0123456789abcdef.", "k=[chave]."},
      {"invisível logo antes fica", zw + chave, zw + "[chave]"},
      {"entre sinais", "(" + chave + "), \"" + chave + "\"; var_" + chave + "_fim", "([chave]), \"[chave]\"; var_[chave]_fim"},
      {"texto comum", "o OpenRouter respondeu 500: ação inválida", "o OpenRouter respondeu 500: ação inválida"},
      {"bytes inválidos ficam", "\xff\xfe " + chave + " \xc3", "\xff\xfe [chave] \xc3"},
      {"vazio", "", ""},
      // A part of the key, or the key inside a longer word or number, is no
      // echo of it: it stays, and so do the text's words around it.
      {"cortada no fim fica", "...x" + chave.substr(0, 30), "...x" + chave.substr(0, 30)},
      {"cortada no começo fica", chave.substr(9) + " fim", chave.substr(9) + " fim"},
      {"um pedaço do meio fica", "a " + chave.substr(12, 8) + " b", "a " + chave.substr(12, 8) + " b"},
      {"grudada a uma letra antes fica", "x" + chave, "x" + chave},
      {"grudada a um algarismo depois fica", chave + "9 fim", chave + "9 fim"},
      {"acentuada dentro de uma palavra fica", "é" + chave, "é" + chave},
      // Written otherwise: compared in the folded form.
      {"acento a cada três caracteres", "chave " + teste::acentuar_a_cada(chave, 3) + " recusada",
       "chave [chave] recusada"},
      {"acento em cada caractere", "[" + teste::acentuar_a_cada(chave, 1) + "]", "[[chave]]"},
      {"letras de largura total", "eco: " + teste::alargar(chave), "eco: [chave]"},
      {"espaço a cada 7", "chave " + teste::espacar_a_cada(chave, 7) + " recusada", "chave [chave] recusada"},
      {"quebra de linha e tabulação a cada 5", teste::espacar_a_cada(chave, 5, "\r\n\t") + "\n", "[chave]\n"},
      {"espaço rígido e ideográfico", teste::espacar_a_cada(chave, 7, "\u00a0") + "|" +
                                          teste::espacar_a_cada(chave, 6, "\u3000"),
       "[chave]|[chave]"},
      {"tudo junto", "x " + teste::espacar_a_cada(teste::alargar(teste::acentuar_a_cada(chave, 2)), 7, "\u2003" + zw),
       "x [chave]"},
      {"letras já acentuadas", "sk-ör-v1-0123456789ábçdéf0123456789abcdef", "[chave]"},
      {"letras estilizadas", "\U0001D42C\U0001D424-\U0001D428\U0001D42B-v1-" + resto, "[chave]"},
      {"círculos e expoentes", "sk-or-v\u2460-\u2070\u00b9\u00b2\u00b3" + chave.substr(13), "[chave]"},
      {"acento no último caractere vai junto", chave + "\u0301\u0327 fim", "[chave] fim"},
      // Decoded before the comparison: percent-encoding, HTML references.
      {"em porcento", "GET /v1?key=" + teste::porcento(chave) + "&x=1", "GET /v1?key=[chave]&x=1"},
      {"em porcento minúsculo, em parte", "k=" + chave.substr(0, 3) + "%6f%72%2d%76%31" + chave.substr(8) + " z",
       "k=[chave] z"},
      {"um caractere de fora da ASCII em porcento", "sk-%C3%B6r-v1-" + resto, "[chave]"},
      {"referências HTML decimais", "<p>" + teste::referencias_html(chave) + "</p>", "<p>[chave]</p>"},
      {"referências HTML hexadecimais", teste::referencias_html(chave, true), "[chave]"},
      {"referências sem o ponto e vírgula e com nome", "sk&#45or&#45v1&#x2d;" + resto + "&lowbar;", "[chave]&lowbar;"},
      {"porcento e HTML misturados com espaços", teste::espacar_a_cada(teste::porcento(chave.substr(0, 12)), 6) +
                                                   teste::referencias_html(chave.substr(12)),
       "[chave]"},
      // A form body: "+" for a blank, the rest as a URL writes it.
      {"em formulário, '+' a cada 4", "key=" + teste::formulario(chave, 4) + "&x=1", "key=[chave]&x=1"},
      {"em formulário, '+' a cada 1", "[" + teste::formulario(chave, 1) + "]", "[[chave]]"},
      {"em formulário com porcento e maiúsculas", "k=SK%2Do+R-V1+-01%32+3456789ABCDEF0123456789ABCDEF&n=2",
       "k=[chave]&n=2"},
      // What is not the key stays as written.
      {"'+' de texto comum fica", "a+b c++ 1+1=2 +55 11 9999-0000", "a+b c++ 1+1=2 +55 11 9999-0000"},
      {"um pedaço em formulário fica", "abc+" + teste::formulario(chave.substr(20, 12), 2) + "+def",
       "abc+" + teste::formulario(chave.substr(20, 12), 2) + "+def"},
      {"porcento e referências de outra coisa ficam", "a%20b &amp; &#99;&#100; %zz &#xZZ; 100%",
       "a%20b &amp; &#99;&#100; %zz &#xZZ; 100%"},
      {"um pedaço espaçado fica", "abc " + teste::espacar_a_cada(chave.substr(20, 12), 2) + " def",
       "abc " + teste::espacar_a_cada(chave.substr(20, 12), 2) + " def"},
      {"acentos do texto comum ficam", "ação é crítica: área 0123", "ação é crítica: área 0123"},
      {"largura total de outra coisa fica", teste::alargar("modelo llama3 recusado"),
       teste::alargar("modelo llama3 recusado")},
  };
  for (const auto& c : casos) EXPECT_EQ(ocultar_chave(c.texto, "  " + chave + "\n"), c.esperado) << c.caso;

  // A key with the characters of a regular expression is only itself.
  const std::string sinais = "sk-or-v1-a.b*c+d?e(f)[g]{h}|i^j$k\\9";
  EXPECT_EQ(ocultar_chave("k " + sinais + " e sk-or-v1-aXbbbc+d?e(f)[g]{h}|i^j$k\\9 e " + sinais + "0",
                          sinais),
            "k [chave] e sk-or-v1-aXbbbc+d?e(f)[g]{h}|i^j$k\\9 e " + sinais + "0");

  // A key that cannot be told from the text hides nothing: the answer stays.
  const std::string texto = "paciente 1234, 2025-03-05: Ferritina 12 mmHg; dor nas pernas";
  for (const char* fraca : {"1234", "2025", "mmHg", "paciente", "Ferritina", "dor nas pernas", "", "  "})
    EXPECT_EQ(ocultar_chave(texto, fraca), texto) << fraca;
  // Nor a key of words and numbers run together: the draft holding them
  // with blanks between stays whole.
  const std::string rascunho = "Consulta 2025 paciente relata dor; pressão 12 por 8 e 3 a 4 vezes";
  for (const char* de_palavras : {"consulta2025paciente", "pressão12por8e3a4vezes"})
    EXPECT_EQ(ocultar_chave(rascunho, de_palavras), rascunho) << de_palavras;
}

// Keys made like a dose or a date with its time are refused, and the texts
// they would eat stay whole; led by the hosted service's "sk-or-v1-" the
// same characters are a key, which the same texts do not hold, and which
// goes wherever it is echoed, blanks and all.
TEST(AjustesDaIa, ChaveDeDoseOuDeDataNaoComeOTexto) {
  const struct {
    const char* chave;
    std::string texto;
  } casos[] = {
      {"2x500mg1x1000mg3x250mg", "Dose: 2 x 500 mg 1 x 1000 mg 3 x 250 mg por dia"},
      {"2025-03-0510:3012mg3x", "Coleta em 2025-03-05 10:30; 12 mg 3x ao dia"},
      {"05/03/202510:30coleta12mg", "Em 05/03/2025 10:30 coleta 12 mg"},
      {"HbA1c5,7%T4L1,2B12350", "HbA1c 5,7% · T4L 1,2 · B12 350"},
      {"PA12/8mmHgFC72bpmSpO298%", "PA 12/8 mmHg, FC 72 bpm, SpO2 98%"},
      {"CRM-RJ123456RQE67890", "Dra. Ana Lima, CRM-RJ 123456 · RQE 67890"},
      {"Retorno05/06/2025às10h30", "Retorno 05/06/2025 às 10h30."},
      {"OR2,1IC95%1,3-3,4p0,01", "OR 2,1 IC95% 1,3-3,4 p 0,01"},
      {"VitD50.000UI1x/sem8sem", "VitD 50.000 UI 1x/sem 8 sem"},
      {"2025-03-05T10:30:00-03:00", "coletado 2025-03-05T10:30:00-03:00 (laboratório)"},
      {"já1x500mg8/8hpor7dias", "já 1 x 500 mg 8/8 h por 7 dias"},
      // Numbers with their units, doses, multipliers and routes alone.
      {"2000kcal8368kJ3x1000mg", "Dieta de 2000 kcal (8368 kJ); 3 x 1000 mg ao dia"},
      {"IM-EV2x1000mg3x500mg", "Via IM-EV: 2 x 1000 mg, depois 3 x 500 mg"},
      {"4J/cm2808nm100mW30s3x", "Laser 4 J/cm2, 808 nm, 100 mW, 30 s, 3x por semana"},
      {"SC-IM2,5mg1x/sem4sem5mg", "SC-IM 2,5 mg 1x/sem por 4 sem, depois 5 mg"},
      {"VO-SL500mg8/8h2x1000mg", "VO-SL 500 mg 8/8 h; 2 x 1000 mg"},
      {"10J/cm2660nm50mW20s2x", "fotobiomodulação 10 J/cm2 660 nm 50 mW 20 s 2x"},
  };
  for (const auto& c : casos) {
    EXPECT_FALSE(conferir_chave_da_ia(c.chave)) << c.chave;
    EXPECT_EQ(ocultar_chave(c.texto, c.chave), c.texto) << c.chave;
    const std::string resposta = R"({"plan":")" + c.texto + R"("})";
    EXPECT_EQ(ocultar_chave_na_resposta(resposta, c.chave), resposta) << c.chave;

    const std::string hospedada = std::string("sk-or-v1-") + c.chave;
    EXPECT_TRUE(conferir_chave_da_ia(hospedada)) << hospedada;
    EXPECT_EQ(ocultar_chave(c.texto, hospedada), c.texto) << hospedada;
    EXPECT_EQ(ocultar_chave(c.texto + "; eco " + teste::espacar_a_cada(hospedada, 5), hospedada),
              c.texto + "; eco [chave]")
        << hospedada;
  }
}

// Every stretch of a clinical text that a key could stand for (from its
// start, a blank or a sign to its end, a blank or a sign; blanks left out)
// is a key the settings refuse: no key they accept hides a piece of these
// texts. The texts: a consultation's notes and prescriptions, and every line
// of the laboratory corpus as a report prints it.
TEST(AjustesDaIa, NenhumaChaveAceitaEUmTrechoDoTextoClinico) {
  std::vector<std::string> textos = {
      "Dose: 2 x 500 mg 1 x 1000 mg 3 x 250 mg por dia",
      "Coleta em 2025-03-05 10:30, 12 mg 3x ao dia",
      "Losartana 50 mg 1 cp VO 1 x ao dia; metformina 850 mg 2 x ao dia após as refeições",
      "Vitamina D 50.000 UI 1 x por semana por 8 semanas, depois 7.000 UI por semana",
      "Ferro EV: sacarato de hidróxido férrico 200 mg em 100 mL de SF 0,9% em 30 min, 5 doses",
      "PA 12/8 mmHg, FC 72 bpm, SpO2 98%, Tax 36,5 °C, peso 78,4 kg, altura 1,62 m, IMC 29,9 kg/m²",
      "Retorno em 3 meses (05/06/2025 às 10h30) com TSH, T4L, ferritina, B12, 25-OH vitamina D e HbA1c",
      "Cintura 92 cm, quadril 118 cm, coxa D 68 cm, coxa E 67,5 cm; panturrilha 41/40,5 cm",
      "Exames de 20/02/2025 07:00: Hb 12,1 g/dL, Ht 36%, ferritina 12 ng/mL, PCR 0,4 mg/dL, K 4,5 mEq/L",
      "Estágio II, tipo 3 (quadril e coxas); lipedema grau I nos braços; Rh+ O",
      "Meia de compressão 20-30 mmHg classe II, 2 pares, troca a cada 6 meses",
      "Dra. Ana Lima, CRM-RJ 123456 · RQE 67890 · (21) 99876-5432",
      "OR 2,1 (IC95% 1,3-3,4; p = 0,01) em n = 120 pacientes",
      "Tirzepatida 2,5 mg SC 1x/sem por 4 sem, depois 5 mg 1x/sem",
      "USG: espessura do subcutâneo 2,4 cm na coxa D e 2,2 cm na E, ecogenicidade aumentada",
      "DEXA 12/01/2025: gordura total 41,2%, androide/ginoide 0,78, massa magra 42,3 kg",
      "β-HCG < 5,0 mUI/mL em 05/03/2025; já 1 x 500 mg 8/8 h por 7 dias",
      "Amoxicilina 500 mg VO q8h por 7 dias; Dr. João Jr., CRM-SP 98765; Rx de tórax em 02/2025",
      "Cadeias leves κ 12,3 mg/L e λ 9,8 mg/L; ômega 3 (ω-3) 1 g 2 x ao dia; r = 0,82 (p < 0,001)",
      "Na 140 mEq/L, K 4,5 mEq/L, Ca 9,2 mg/dL, Mg 2,0 mg/dL, P 3,5 mg/dL, Zn 85 µg/dL, Fe 60 µg/dL",
  };
  std::ifstream corpus(std::string(QUORLANE_FIXTURES) + "/lab_corpus/resultados.tsv");
  ASSERT_TRUE(corpus) << "lab_corpus/resultados.tsv";
  std::string linha;
  std::getline(corpus, linha);  // the heading
  while (std::getline(corpus, linha)) {
    std::vector<std::string> campos;
    std::istringstream em_campos(linha);
    for (std::string campo; std::getline(em_campos, campo, '\t');) campos.push_back(campo);
    if (campos.size() < 5) continue;
    textos.push_back(campos[1] + " " + campos[2] + " " + campos[3] + " " + campos[4]);
  }
  ASSERT_GT(textos.size(), 300u);

  std::size_t trechos = 0;
  for (const std::string& texto : textos) {
    // The start of each character and whether it is a letter or a digit.
    std::vector<std::size_t> inicio;
    std::vector<bool> alnum;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(texto.size());) {
      inicio.push_back(static_cast<std::size_t>(i));
      UChar32 c;
      U8_NEXT(texto.data(), i, static_cast<std::int32_t>(texto.size()), c);
      alnum.push_back(c >= 0 && u_isalnum(c));
    }
    inicio.push_back(texto.size());
    const std::size_t n = alnum.size();
    for (std::size_t a = 0; a < n; ++a) {
      if (a > 0 && alnum[a] && alnum[a - 1]) continue;  // inside a word or a number
      for (std::size_t b = a + 1; b <= n; ++b) {
        if (b < n && alnum[b] && alnum[b - 1]) continue;
        std::string chave;
        for (const char c : texto.substr(inicio[a], inicio[b] - inicio[a]))
          if (c != ' ') chave += c;
        if (chave.size() < kMenorChaveDaIa) continue;
        ++trechos;
        EXPECT_FALSE(conferir_chave_da_ia(chave)) << "a chave \"" << chave << "\" come \"" << texto << "\"";
      }
    }
  }
  EXPECT_GT(trechos, 10000u);
}

// A key that can be told from the text of an answer, or why not and what
// to do.
TEST(AjustesDaIa, ChaveQueSeDistingueDoTexto) {
  const std::string saida = "; copie de novo a chave inteira, como o site do OpenRouter a mostra";
  const std::string curta = " caracteres, pouco para distingui-la do texto das respostas (as do OpenRouter têm "
                            "dezenas)" + saida;
  const std::string comum =
      "a chave da IA parece uma palavra ou um número comum (uma chave mistura letras e algarismos)" + saida;
  const std::string palavras = "a chave da IA parece feita de palavras e números comuns, que as respostas também "
                               "trazem (uma chave mistura letras e algarismos a cada poucos caracteres)" + saida;
  const std::string comum_no_texto = "a chave da IA parece feita só de números, datas, horas e abreviações comuns, "
                                     "como as de uma dose ou de um exame, que as respostas também trazem (a do "
                                     "OpenRouter começa com “sk-or-”)" + saida;
  const std::string doses = "a chave da IA parece feita só de números com unidades, doses, vezes e vias, como os de "
                            "uma prescrição (“1000mg”, “3x”, “IM”), que as respostas também trazem (a do OpenRouter "
                            "começa com “sk-or-”)" + saida;
  const struct {
    const char* chave;
    std::string recusa;  // empty: accepted
  } casos[] = {
      {"", ""},
      {"   ", ""},
      {"1234", "a chave da IA tem só 4" + curta},
      {"Ferritina", "a chave da IA tem só 9" + curta},
      {"sk-or-v1-0123456", "a chave da IA tem só 16" + curta},
      {" sk-or-v1-ábc4567890 ", "a chave da IA tem só 19" + curta},
      {"dor nas pernas", "a chave da IA tem espaços no meio" + saida + ", sem espaços"},
      {"sk-or-v1-0123\t456789abcdef", "a chave da IA tem espaços no meio" + saida + ", sem espaços"},
      {"hipercolesterolemiafamiliar", comum},
      {"12345678901234567890123", comum},
      {"2025-03-05-2025-03-06-2025", comum},
      // Words and numbers run together, as an answer holds them with blanks
      // between: letters three or more in a row make 60% of it or more.
      {"consulta2025paciente", palavras},
      {"  ConsultaPaciente2025x ", palavras},
      {"pressão12por8e3a4vezes", palavras},           // short words between, an accent
      {"tomar1cpde8em8horas-2x", palavras},
      {"paciente-2025-consulta-03", palavras},
      {"ｃｏｎｓｕｌｔａ２０２５ｐａｃｉｅｎｔｅ", palavras},  // full-width, as its plain letters
      {"sk-or-v1-consulta2025paciente", palavras},
      {"abcdefghijkl12345678", palavras},             // 12 of 20: just refused
      {"abcdefghijkl123456j8", palavras},
      {"abcdefghijk1234567j9", ""},                   // 11 of 20: just accepted ("j" stands alone in no text)
      // Made only of what a clinical text holds between its blanks: a word
      // (any three letters or more) and a number, doses, dates, times,
      // units, the letters that stand alone.
      {"abcdefghijk123456789", comum_no_texto},
      {"2x500mg1x1000mg3x250mg", comum_no_texto},
      {"2025-03-0510:3012mg3x", comum_no_texto},
      {"05/03/202510:30coleta12mg", comum_no_texto},
      {"HbA1c5,7%T4L1,2B12350", comum_no_texto},
      {"PA12/8mmHgFC72bpmSpO298%", comum_no_texto},
      {"CRM-RJ123456RQE67890", comum_no_texto},
      {"Retorno05/06/2025às10h30", comum_no_texto},
      {"OR2,1IC95%1,3-3,4p0,01", comum_no_texto},
      {"VitD50.000UI1x/sem8sem", comum_no_texto},
      {"2025-03-05T10:30:00-03:00", comum_no_texto},
      {"ｖｉｔ．Ｄ５００００ＵＩ１ｘ／ｄｉａ８ｓｅｍ", comum_no_texto},   // full-width, as its plain letters
      {"β-HCG<5,0mUI/mLem05/03", comum_no_texto},
      {"já1x500mg8/8hpor7dias", comum_no_texto},
      // Made only of the pieces of a prescription: numbers with their
      // units, multipliers, routes and the signs between them.
      {"2000kcal8368kJ3x1000mg", doses},
      {"IM-EV2x1000mg3x500mg", doses},
      {"4J/cm2808nm100mW30s3x", doses},
      {"SC-IM2,5mg1x/sem4sem5mg", doses},
      {"VO-SL500mg8/8h2x1000mg", doses},
      {"10J/cm2660nm50mW20s2x", doses},
      {"EV200mg/100mL30min5x1", comum_no_texto},  // no "j", no pairs joined: refused as before
      {"q8h7d500mg2x/dia+VO10d", comum_no_texto},
      {"50.000UI1x/sem8sem7.000UI", comum_no_texto},
      // Not a prescription: a unit with no number before it, a letter run
      // that is no unit.
      {"kJ2000kcal8368mg3x1000", ""},
      {"J4cm2808nm100mW30s3x", ""},
      {"4J/cm2808nm100mW30s3xj", ""},
      // Keys that mix letters and digits every few characters.
      {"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", ""},
      {"sk-or-v1-AUDITKEY-7f3a9c2e41b8d605", ""},
      {"sk-or-v1-segredo-de-teste-123", ""},
      {"a1b2c3d4e5f6g7h8i9j0", ""},
      {"sk-or-v1-01234567890", ""},
      {"  sk-or-v1-0123456789abcdef0123456789abcdef  ", ""},
      {"sk-or-v1-a.b*c+d?e(f)[g]{h}|i^j$k\\9", ""},
      // The hosted service's "sk-or-v1-" is no text's.
      {"sk-or-v1-2x500mg1x1000mg3x250mg", ""},
      {"sk-or-v1-2000kcal8368kJ3x1000mg", ""},
      {"sk-or-v1-IM-EV2x1000mg3x500mg", ""},
      {"sk-or-v1-2025-03-0510:3012mg3x", ""},
      {"  sk-or-v1-0123456789012345678901234567890123456789  ", ""},
  };
  for (const auto& c : casos) {
    const auto r = conferir_chave_da_ia(c.chave);
    EXPECT_EQ(r ? std::string() : r.error(), c.recusa) << c.chave;
  }
}

// The model's answer: the key hidden in each text and member name of its
// JSON value as the features read them, the answer otherwise left as sent.
TEST(AjustesDaIa, OcultarChaveNaResposta) {
  const std::string chave = "sk-or-v1-0123456789abcdef0123456789abcdef";
  const std::string ascii = teste::escapes_json(chave);
  const std::string larga = teste::escapes_json(chave, true);
  const struct {
    const char* caso;
    std::string resposta, esperado;
  } casos[] = {
      {"sem a chave fica byte a byte", "Aqui está:\n```json\n{\"a\": 1.50,  \"b\": \"x\"}\n```\n",
       "Aqui está:\n```json\n{\"a\": 1.50,  \"b\": \"x\"}\n```\n"},
      {"num texto", R"({"subjective":"eco )" + chave + R"( fim","plan":["a"],"n":72.0})",
       R"({"subjective":"eco [chave] fim","plan":["a"],"n":72.0})"},
      {"numa lista, cercada por ```json", "```json\n{\"plan\": [\"a\", \"" + chave + "\"], \"n\": 3}\n```",
       R"({"plan":["a","[chave]"],"n":3})"},
      {"em escapes JSON", R"({"s":")" + ascii + R"("})", R"({"s":"[chave]"})"},
      {"em escapes JSON de largura total", R"({"s":"x )" + larga + R"("})", R"({"s":"x [chave]"})"},
      {"quebra de linha escapada a cada 5", R"({"s":")" + teste::espacar_a_cada(chave, 5, "\\n") + R"("})",
       R"({"s":"[chave]"})"},
      {"o % escapado em JSON, a chave em porcento", R"({"s":")" + [&] {
         std::string r;
         for (const char c : teste::porcento(chave)) r += c == '%' ? std::string("\\u0025") : std::string(1, c);
         return r;
       }() + R"("})",
       R"({"s":"[chave]"})"},
      {"em formulário", R"({"s":"k=)" + teste::formulario(chave, 4) + R"("})", R"({"s":"k=[chave]"})"},
      {"em referências HTML", R"({"s":")" + teste::referencias_html(chave) + R"("})", R"({"s":"[chave]"})"},
      {"no nome de um membro", R"({")" + chave + R"(":"x","y":{")" + ascii + R"(":1}})",
       R"({"[chave]":"x","y":{"[chave]":1}})"},
      {"na prosa em volta, o JSON fica", "Sua chave " + chave + ":\n{\"a\": \"b\"}",
       "Sua chave [chave]:\n{\"a\": \"b\"}"},
      {"texto que não é JSON", "não li o laudo; chave " + chave + ".", "não li o laudo; chave [chave]."},
  };
  for (const auto& c : casos) EXPECT_EQ(ocultar_chave_na_resposta(c.resposta, chave), c.esperado) << c.caso;
  // No key at all: nothing to hide, nothing read.
  EXPECT_EQ(ocultar_chave_na_resposta("{\"a\": \"sk-or-v1-x\"}", "  "), "{\"a\": \"sk-or-v1-x\"}");
}

}  // namespace
}  // namespace quorlane
