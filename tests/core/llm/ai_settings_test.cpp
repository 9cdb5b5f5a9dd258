#include "core/llm/ai_settings.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(*check_ai_configured(ia::Settings{Provider::openRouter, " sk-1 ", "", ""}), "sk-1");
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
      {"abcdefghijk123456789", ""},                   // 11 of 20: just accepted
      // Keys that mix letters and digits every few characters.
      {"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", ""},
      {"sk-or-v1-AUDITKEY-7f3a9c2e41b8d605", ""},
      {"sk-or-v1-segredo-de-teste-123", ""},
      {"a1b2c3d4e5f6g7h8i9j0", ""},
      {"sk-or-v1-01234567890", ""},
      {"  sk-or-v1-0123456789abcdef0123456789abcdef  ", ""},
      {"sk-or-v1-a.b*c+d?e(f)[g]{h}|i^j$k\\9", ""},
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
