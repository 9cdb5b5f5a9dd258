// The structured chart note's pure rules: the template parser and the factory
// texts, the prompt lines, the note's text, the user's edits, the review's
// answer, the view's JSON, the live thresholds, the evidence rule and the
// live answer.
#include "core/llm/structured.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// An expected field for the parser cases. The kind comes second here but last in the template's
// own field type, as the push_back in TextoDaNota shows, so initialisers cannot be copied from one
// to the other.
struct CampoEsperado {
  std::string label;
  FieldKind kind;
  std::string hint;
  std::string section;
};

StructuredTemplate modelo_de(std::string_view texto) {
  auto m = parse_template(texto);
  // EXPECT and not ASSERT, because ASSERT needs a void function. On a parse error the failure is
  // recorded and the caller goes on with an empty template.
  EXPECT_TRUE(m) << m.error();
  return m ? *m : StructuredTemplate{};
}

TEST(ModeloEstruturado, ModelosDeFabrica) {
  // Sizes are in bytes, so accented letters count twice. They catch an accidental edit of the
  // factory texts.
  EXPECT_EQ(factory_template(false).size(), 1879u);
  EXPECT_EQ(factory_template(true).size(), 1439u);
  EXPECT_FALSE(factory_template(false).ends_with('\n'));
  EXPECT_NE(factory_template(false).find("escreva \"nega\" se a paciente negar"),
            std::string_view::npos);

  const struct {
    bool retorno;
    std::string nome;
    std::size_t campos;
    std::size_t grupos;
  } casos[] = {{false, "Primeira consulta — quorlane", 24, 6}, {true, "Retorno — quorlane", 18, 4}};
  for (const auto& c : casos) {
    // Both an empty text and one of mere white space select the factory template, and the flag
    // then decides which of the two.
    for (std::string_view texto : {std::string_view(""), std::string_view(" \n\t\r\n")}) {
      const auto m = template_or_factory(texto, c.retorno);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->name, c.nome);
      EXPECT_EQ(m->fields.size(), c.campos);
      std::vector<std::string> grupos;
      // Counts runs of equal sections, not distinct names: a group that came back after another
      // one would be counted twice.
      for (const auto& f : m->fields)
        if (grupos.empty() || grupos.back() != f.section) grupos.push_back(f.section);
      EXPECT_EQ(grupos.size(), c.grupos);
    }
  }
  // A blank text given to the parser itself is always the first visit.
  EXPECT_EQ(modelo_de(" ").name, "Primeira consulta — quorlane");

  // Indexes start at 0, so fields[23] is the last of the 24 fields.
  const auto primeira = modelo_de(factory_template(false));
  EXPECT_EQ(primeira.fields[3].label, "Dor nas pernas");
  EXPECT_EQ(primeira.fields[4].kind, FieldKind::yesNo);
  EXPECT_EQ(primeira.fields[4].hint, "");
  EXPECT_EQ(primeira.fields[17].section, "Hábitos e tratamentos");
  EXPECT_EQ(primeira.fields[23].kind, FieldKind::summary);
}

TEST(ModeloEstruturado, CasosDoLeitor) {
  // The first colon ends the label and the first bar separates the kind from the hint: "Hora:
  // texto | 10:30 | tarde" gives the hint "10:30 | tarde". Kinds are matched without regard to
  // case, accents or spaces, and "sim-nao" equals "sim/não". With an unknown kind the field is
  // text and the whole rest, bar included, is the hint. A group line needs "## " and a name;
  // "##Grupo" without the space is a field.
  const struct {
    const char* porque;
    std::string texto;
    std::string nome;  // empty: the no-field message
    std::vector<CampoEsperado> campos;
  } casos[] = {
      {"só título e grupos", "# Título\n## A\n## B\n", "", {}},
      {"lista sem dica, no grupo atual",
       "# T\n## Antecedentes\nAlergias: lista",
       "T",
       {{"Alergias", FieldKind::list, "", "Antecedentes"}}},
      {"sim/não e número escritos de outro jeito",
       "A: SIM / NÃO | x\nB: Número|y\nC: sim-nao\nD: Sim/Não\nE:  Lista ",
       "Prontuário estruturado",
       {{"A", FieldKind::yesNo, "x", ""},
        {"B", FieldKind::number, "y", ""},
        {"C", FieldKind::yesNo, "", ""},
        {"D", FieldKind::yesNo, "", ""},
        {"E", FieldKind::list, "", ""}}},
      {"tipo desconhecido: o resto inteiro é a dica",
       "Conduta: livre | detalhe",
       "Prontuário estruturado",
       {{"Conduta", FieldKind::text, "livre | detalhe", ""}}},
      {"tipo em branco: a dica depois da barra",
       "Conduta:   | detalhe\nFim:",
       "Prontuário estruturado",
       {{"Conduta", FieldKind::text, "detalhe", ""}, {"Fim", FieldKind::text, "", ""}}},
      {"sem dois-pontos: o rótulo é a linha",
       "  Conduta  ",
       "Prontuário estruturado",
       {{"Conduta", FieldKind::text, "", ""}}},
      {"rótulo vazio é pulado",
       ": lista | x\nB: texto",
       "Prontuário estruturado",
       {{"B", FieldKind::text, "", ""}}},
      {"CR LF como LF", "# T\r\n## G\r\nA: lista | h\r\n", "T", {{"A", FieldKind::list, "h", "G"}}},
      {"## sozinho e ## colado são campos",
       "##\n##Grupo: texto\n## Grupo\nX: resumo",
       "Prontuário estruturado",
       {{"##", FieldKind::text, "", ""},
        {"##Grupo", FieldKind::text, "", ""},
        {"X", FieldKind::summary, "", "Grupo"}}},
      {"o último título vale",
       "# Um\nA: texto\n#  Dois  ",
       "Dois",
       {{"A", FieldKind::text, "", ""}}},
      {"campos antes do primeiro grupo",
       "A: texto\n## G\nB: texto",
       "Prontuário estruturado",
       {{"A", FieldKind::text, "", ""}, {"B", FieldKind::text, "", "G"}}},
      {"o primeiro dois-pontos separa",
       "Hora: texto | 10:30 | tarde",
       "Prontuário estruturado",
       {{"Hora", FieldKind::text, "10:30 | tarde", ""}}},
  };
  for (const auto& c : casos) {
    const auto m = parse_template(c.texto);
    if (c.nome.empty()) {
      ASSERT_FALSE(m) << c.porque;
      EXPECT_EQ(m.error(),
                "o modelo não tem nenhum campo: escreva um por linha, como \"Alergias: lista\"");
      // In bytes: 75 characters, of which "ã" takes two.
      EXPECT_EQ(m.error().size(), 76u);
      // There is no template to look at after an error, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(m) << c.porque;
    EXPECT_EQ(m->name, c.nome) << c.porque;
    // Must be an ASSERT, since the loop below uses the expected count to index the parsed fields.
    ASSERT_EQ(m->fields.size(), c.campos.size()) << c.porque;
    for (std::size_t i = 0; i < c.campos.size(); ++i) {
      EXPECT_EQ(m->fields[i].label, c.campos[i].label) << c.porque;
      EXPECT_EQ(m->fields[i].kind, c.campos[i].kind) << c.porque << " " << i;
      EXPECT_EQ(m->fields[i].hint, c.campos[i].hint) << c.porque;
      EXPECT_EQ(m->fields[i].section, c.campos[i].section) << c.porque;
    }
  }
}

TEST(ModeloEstruturado, JsonDoModelo) {
  // Kinds leave as English identifiers, not as the Portuguese words of the template. Line "E" has
  // no colon and still becomes a text field with an empty hint.
  EXPECT_EQ(escrever_compacto(para_json(
                modelo_de("# T\n## G\nA: sim/não | h\nB: número\nC: resumo\nD: lista\nE"))),
            R"({"name":"T","fields":[{"label":"A","kind":"yesNo","hint":"h","section":"G"},)"
            R"({"label":"B","kind":"number","hint":"","section":"G"},)"
            R"({"label":"C","kind":"summary","hint":"","section":"G"},)"
            R"({"label":"D","kind":"list","hint":"","section":"G"},)"
            R"({"label":"E","kind":"text","hint":"","section":"G"}]})");
}

TEST(ModeloEstruturado, LinhaDoCampo) {
  const auto m = modelo_de(factory_template(false));
  // The index is zero-based but the label is not: index 0 is written F1, and the model's answers
  // use that same numbering.
  EXPECT_EQ(field_prompt_line(0, m.fields[0], {}),
            "F1 Queixa principal (texto) — motivo da consulta, resumido nas palavras da paciente\n "
            "  atual: (vazio)");
  FieldValue alergias;
  alergias.items = {"camarão", "dipirona"};
  // The first 21 bytes end just before the dash that introduces the hint. These characters are
  // plain ASCII, so the cut cannot split one.
  EXPECT_EQ(field_prompt_line(14, m.fields[14], alergias).substr(0, 21), "F15 Alergias (lista) ");
  EXPECT_TRUE(
      field_prompt_line(14, m.fields[14], alergias).ends_with("\n   atual: camarão; dipirona"));
  FieldValue sim;
  sim.text = " sim ";
  // This field has no hint, so the dash is left out too. The current value is shown untrimmed, yet
  // one made of white space alone is shown as "(vazio)", as the next check proves.
  EXPECT_EQ(field_prompt_line(4, m.fields[4], sim),
            "F5 Peso e cansaço nas pernas (sim/não)\n   atual:  sim ");
  sim.text = " \t";
  EXPECT_TRUE(field_prompt_line(4, m.fields[4], sim).ends_with("atual: (vazio)"));
  const auto outros = modelo_de("N: número\nR: resumo");
  EXPECT_EQ(field_prompt_line(0, outros.fields[0], {}), "F1 N (número)\n   atual: (vazio)");
  EXPECT_EQ(field_prompt_line(1, outros.fields[1], {}), "F2 R (resumo)\n   atual: (vazio)");
}

TEST(NotaEstruturada, TextoDaNota) {
  const auto m = modelo_de(
      "# T\nSolto: texto\n## Queixa\nA: texto\nB: sim/não\n## Hábitos\nC: lista\nD: sim/não\n"
      "## Vazio\nE: texto\n## Fim\nF: sim/não\nG: texto");
  // The fields are Solto, A, B, C, D, E, F and G, so v[1] is A and v[6] is F. Solto, E and G stay
  // empty and get no line, and the heading "Vazio" goes with E.
  std::vector<FieldValue> v(m.fields.size());
  v[1].text = "  dor  ";
  v[2].text = "NÃO";
  v[3].items = {"a", "b"};
  // Neither yes nor no: written as it stands, whereas "NÃO" and " Sím " are brought to "Não" and
  // "Sim" by ignoring case and accents.
  v[4].text = "talvez";
  v[4].locked = true;
  v[6].text = " Sím ";
  EXPECT_EQ(texto_do_prontuario(m.fields, v),
            "QUEIXA\nA: dor\nB: Não\n\nHÁBITOS\nC: a; b\nD: talvez\n\nFIM\nF: Sim");
  // A field without a section after one with a section goes under the earlier heading.
  const auto m2 = modelo_de("## G\nA: texto");
  StructuredTemplate m3 = m2;
  m3.fields.push_back({"B", "", "", FieldKind::text});
  std::vector<FieldValue> v3(2);
  v3[0].text = "1";
  v3[1].text = "2";
  EXPECT_EQ(texto_do_prontuario(m3.fields, v3), "G\nA: 1\nB: 2");
  // The heading G is printed for the first filled field of its section. With A empty nothing calls
  // for it, and B, which has no section, stands alone.
  v3[0].text = "";
  EXPECT_EQ(texto_do_prontuario(m3.fields, v3), "B: 2");
  EXPECT_EQ(texto_do_prontuario(m.fields, std::vector<FieldValue>(m.fields.size())), "");
}

TEST(NotaEstruturada, EdicaoDoUsuario) {
  const auto m = modelo_de("A: lista\nB: texto");
  std::vector<FieldValue> v(2);
  v[0].evidence = {"fala"};
  // List text is split at ";" and at line breaks, then trimmed, and the empty pieces are dropped,
  // leaving three items. The edit locks the field but keeps the quotations gathered earlier.
  set_structured_field(v, m.fields, 0, " camarão ; dipirona\n látex ;; \n");
  EXPECT_EQ(v[0].items, (std::vector<std::string>{"camarão", "dipirona", "látex"}));
  EXPECT_TRUE(v[0].locked);
  EXPECT_EQ(v[0].evidence, std::vector<std::string>{"fala"});
  v[1].text = "velho";
  // Clearing a field is an edit too: it locks the field, so the model's answers do not fill it
  // again.
  set_structured_field(v, m.fields, 1, "  \n ");
  EXPECT_EQ(v[1].text, "");
  EXPECT_TRUE(v[1].locked);
  const auto antes = v;
  // Index 2 is past the two fields: the call must be ignored, not write out of bounds.
  set_structured_field(v, m.fields, 2, "x");
  EXPECT_EQ(v[1].text, antes[1].text);
}

TEST(NotaEstruturada, RespostaDaRevisao) {
  const auto m = modelo_de("A: texto\nB: lista\nC: sim/não\nD: texto\nE: resumo");
  // Null, "" and [] keep the old value, so an answer cannot clear a field this way. A list sent to
  // a text field is joined with "; ", text sent to a list field is cut at ";", and true and false
  // become "sim" and "não" even in a plain text field such as F4. Numbers and objects are stored
  // as their JSON text.
  const struct {
    const char* porque;
    std::string resposta;
    std::vector<std::string> textos;  // A, C, D, E
    std::vector<std::string> itens;   // B
    // Empty when the call must succeed. A text without JSON and a JSON without a "fields" object
    // have separate messages, and in both cases the old values must remain.
    std::string erro;
  } casos[] = {
      {"lista com vazio; F9 ignorado",
       R"({"fields":{"F2":["a","","b"],"F9":"x"}})",
       {"a0", "", "d0", ""},
       {"a", "b"},
       ""},
      {"fields em lista",
       R"({"fields":[]})",
       {"a0", "", "d0", ""},
       {"velho"},
       "a resposta do modelo não trouxe os campos"},
      {"raiz não objeto",
       R"(["fields"])",
       {"a0", "", "d0", ""},
       {"velho"},
       "a resposta do modelo não trouxe os campos"},
      {"não é JSON",
       "nada aqui",
       {"a0", "", "d0", ""},
       {"velho"},
       "a resposta do modelo não veio no formato combinado"},
      {"cerca e prosa",
       "Segue:\n```json\n{\"fields\":{\"E\":1,\"F5\":\"resumo\"}}\n```",
       {"a0", "", "d0", "resumo"},
       {"velho"},
       ""},
      {"texto de lista cortado em ;",
       R"({"fields":{"f2":"a; b;; c"}})",
       {"a0", "", "d0", ""},
       {"a", "b", "c"},
       ""},
      {"lista num texto; sim",
       R"({"fields":{"F1":["a","b"],"F3":true,"F4":false}})",
       {"a; b", "sim", "não", ""},
       {"velho"},
       ""},
      {"vazios mantêm",
       R"({"fields":{"F1":"","F2":[],"F4":null,"F3":[]}})",
       {"a0", "", "d0", ""},
       {"velho"},
       ""},
      {"números e objetos como JSON",
       R"({"fields":{"F1":12.5,"F4":{"x":1}}})",
       {"12.5", "", "{\"x\":1}", ""},
       {"velho"},
       ""},
      {"chaves aparadas; F0, F99 e x ignoradas",
       R"({"fields":{" f4 ":"d1","F0":"z","F99":"z","x":"z","+3":"s"}})",
       {"a0", "s", "d1", ""},
       {"velho"},
       ""},
      {"f3 vem depois de F3",
       R"({"fields":{"f3":"minúscula","F3":"maiúscula"}})",
       {"a0", "minúscula", "d0", ""},
       {"velho"},
       ""},
      {"o campo travado fica",
       R"({"fields":{"F2":["novo"]}})",
       {"a0", "", "d0", ""},
       {"velho"},
       ""},
  };
  for (const auto& c : casos) {
    std::vector<FieldValue> v(5);
    v[0].text = "a0";
    v[1].items = {"velho"};
    v[3].text = "d0";
    v[0].evidence = {"q"};
    // The lock is chosen by the text of the case, so rewording that description would silently
    // remove the lock; the two strings must change together.
    if (std::string(c.porque) == "o campo travado fica") v[1].locked = true;
    const auto r = apply_model_answer(v, m.fields, c.resposta);
    if (c.erro.empty()) {
      EXPECT_TRUE(r) << c.porque << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.porque;
      EXPECT_EQ(r.error(), c.erro) << c.porque;
    }
    // textos skips the list field B, so from C on its index is one less than the field's:
    // textos[1] belongs to v[2].
    EXPECT_EQ(v[0].text, c.textos[0]) << c.porque;
    EXPECT_EQ(v[1].items, c.itens) << c.porque;
    EXPECT_EQ(v[2].text, c.textos[1]) << c.porque;
    EXPECT_EQ(v[3].text, c.textos[2]) << c.porque;
    EXPECT_EQ(v[4].text, c.textos[3]) << c.porque;
    // The review may replace the value of A, but the quotation attached to it stays.
    EXPECT_EQ(v[0].evidence, std::vector<std::string>{"q"}) << c.porque;
  }
}

TEST(NotaEstruturada, JsonDaVista) {
  const auto m = modelo_de("# T\n## G\nA: lista | h\nB: sim/não");
  std::vector<FieldValue> v(2);
  v[0].items = {"x"};
  v[0].evidence = {"disse x"};
  v[1].text = "sim";
  v[1].locked = true;
  // Pending is 5 segments less 3 processed = 2. The field keeps the raw "sim" in "value", while
  // "text" carries the formatted note with "Sim".
  EXPECT_EQ(
      escrever_compacto(
          serializar_vista_do_estruturado(montar_vista(m, v, std::string("falhou"), true, 3, 5))),
      R"({"name":"T","fields":[{"label":"A","kind":"list","hint":"h","section":"G","value":"",)"
      R"("items":["x"],"evidence":["disse x"],"locked":false},)"
      R"({"label":"B","kind":"yesNo","hint":"","section":"G","value":"sim","items":[],"evidence":[],)"
      R"("locked":true}],"text":"G\nA: x\nB: Sim","busy":true,"error":"falhou","pending":2})");
  // Fewer segments than processed (a cleared conversation): nothing pending.
  const auto vista = montar_vista(m, std::vector<FieldValue>(1), std::nullopt, false, 7, 2);
  EXPECT_EQ(vista.pending, 0u);
  EXPECT_EQ(vista.fields.size(), 1u);  // as many as both lists have
  EXPECT_TRUE(escrever_compacto(serializar_vista_do_estruturado(vista))
                  .ends_with(R"("busy":false,"error":null,"pending":0})"));
}

TEST(NotaEstruturada, ArquivoGuardado) {
  // The seconds of 09:05:40 are dropped. The note is trimmed at both ends and closed with a single
  // line break, whatever white space came with it.
  EXPECT_EQ(
      montar_arquivo_do_estruturado(*ler_data_hora("2025-03-14T09:05:40"), "\n  QUEIXA\nA: b  \n"),
      "Prontuário estruturado da consulta de 14/03/2025, 09h05\n"
      "Preenchido por modelo de linguagem a partir da transcrição automática e conferido na tela "
      "pelo médico.\n"
      "Documento gerado pelo Quorlane Tools, software não certificado. A responsabilidade pelo "
      "conteúdo é de "
      "quem assina.\n"
      "\n"
      "QUEIXA\nA: b\n");
}

TEST(EstruturacaoAoVivo, Limiares) {
  // There are three ways to fire: 600 characters at once, even at 0 seconds; 80 characters once 45
  // seconds have gone by; or the final call with at least one character. 79 characters do not fire
  // even after 600 seconds, and a final call with no text does nothing.
  const struct {
    std::size_t caracteres;
    double segundos;
    bool final;
    bool dispara;
  } casos[] = {
      {599, 10, false, false},    {600, 10, false, true},  {80, 44.9, false, false},
      {80, 45, false, true},      {79, 600, false, false}, {79, 600, true, true},
      {1, 0, true, true},         {0, 3600, true, false},  {600, 0, false, true},
      {599, 44.99, false, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(deve_estruturar(c.caracteres, c.segundos, c.final), c.dispara)
        << c.caracteres << " caracteres, " << c.segundos << " s, final " << c.final;
}

TEST(EstruturacaoAoVivo, Evidencia) {
  const std::string trecho = "Pessoa 2: tenho alergia a camarão desde criança";
  // At least two thirds of the significant words must occur in the passage, tested as 3 × found >=
  // 2 × total: 2 of 3 gives 6 >= 6 and passes, 1 of 3 gives 3 >= 6 and fails. Short words such as
  // "a" do not count, and a quotation with no significant word is refused.
  const struct {
    const char* evidencia;
    bool passa;
  } casos[] = {
      {"alergia a camarão, sempre", true},  // 2 of 3 (6 >= 6)
      {"alergia, nunca, jamais", false},    // 1 of 3
      {"a é o", false},                     // no significant word
      {"", false},
      {"ALERGIA Camarao", true},          // folded like the passage
      {"camarão camarão lagosta", true},  // repeats count: 2 of 3
      {"camarão lagosta lagosta", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(evidencia_confere(c.evidencia, trecho), c.passa) << c.evidencia;
}

TEST(EstruturacaoAoVivo, FalasECampos) {
  const std::vector<Segment> trechos{{0, 1, 0, "bom dia"}, {1, 2, 1, "oi"}, {2, 3, 2, "  x"}};
  // The first name is trimmed. The second is blank and the third speaker has none, so both fall
  // back to "Pessoa" and a one-based number. The spoken text itself is not trimmed.
  const std::vector<std::string> nomes{" Dra. Ana ", " "};
  EXPECT_EQ(falas_em_texto(trechos, nomes), "Dra. Ana: bom dia\nPessoa 2: oi\nPessoa 3:   x");
  EXPECT_EQ(falas_em_texto({}, nomes), "");

  const auto m = modelo_de("A: texto\nB: texto\nC: resumo\nD: texto\nE: lista");
  std::vector<FieldValue> v(5);
  v[2].text = "resumo";
  v[3].locked = true;
  // The flag decides whether summary fields are listed; the locked D is left out either way. E
  // remains F5 although fewer lines are printed, because the answer is matched to the full field
  // list by that number.
  EXPECT_EQ(linhas_dos_campos(m.fields, v, false),
            "F1 A (texto)\n   atual: (vazio)\nF2 B (texto)\n   atual: (vazio)\nF5 E (lista)\n   "
            "atual: (vazio)");
  EXPECT_EQ(linhas_dos_campos(m.fields, v, true),
            "F1 A (texto)\n   atual: (vazio)\nF2 B (texto)\n   atual: (vazio)\nF3 C (resumo)\n   "
            "atual: resumo\n"
            "F5 E (lista)\n   atual: (vazio)");
  for (auto& x : v) x.locked = true;
  EXPECT_EQ(linhas_dos_campos(m.fields, v, true), "");
}

TEST(EstruturacaoAoVivo, Mensagens) {
  EXPECT_EQ(mensagem_do_sistema_ao_vivo().size(), 1410u);
  // The prompt closes with an example of the JSON shape that aplicar_alteracoes_ao_vivo reads, so
  // the two have to change together.
  EXPECT_TRUE(mensagem_do_sistema_ao_vivo().ends_with(R"("evidence": "..."}]})"));
  EXPECT_TRUE(mensagem_do_sistema_da_revisao().starts_with("Você revisa um prontuário"));
  EXPECT_TRUE(mensagem_do_sistema_da_revisao().ends_with("com todos os campos listados."));
  EXPECT_NE(mensagem_do_sistema_da_revisao().find("\n\nRegras:\n- Só o que foi dito na conversa."),
            std::string_view::npos);

  // With blank earlier speech the heading stays and a note about the start of the visit takes its
  // place, while the new passage is trimmed.
  EXPECT_EQ(mensagem_ao_vivo("L1\nL2", " \n", "\nP: novo\n"),
            "CAMPOS:\nL1\nL2\n\nFALAS ANTERIORES (só contexto):\n(início da consulta)\n\nTRECHO "
            "NOVO:\nP: novo");
  EXPECT_EQ(mensagem_ao_vivo("L", " P: antes ", "P: novo"),
            "CAMPOS:\nL\n\nFALAS ANTERIORES (só contexto):\nP: antes\n\nTRECHO NOVO:\nP: novo");
  // An absent earlier visit and a blank one both drop the whole section, heading included.
  EXPECT_EQ(mensagem_da_revisao("L", std::nullopt, "P: x"), "CAMPOS:\nL\n\nCONVERSA:\nP: x");
  EXPECT_EQ(mensagem_da_revisao("L", std::string(" \n"), "P: x"), "CAMPOS:\nL\n\nCONVERSA:\nP: x");
  EXPECT_EQ(mensagem_da_revisao("L", std::string("\nConsulta de 01/03/2025:\nantes\n"), "P: x"),
            "CAMPOS:\nL\n\nCONSULTA ANTERIOR (só para comparar no resumo; não copie dela o que não "
            "foi dito hoje):\n"
            "Consulta de 01/03/2025:\nantes\n\nCONVERSA:\nP: x");
}

TEST(EstruturacaoAoVivo, RespostaAoVivo) {
  const auto m = modelo_de("A: texto\nB: lista\nC: resumo\nD: texto");
  const std::string trecho =
      "Pessoa 1: tenho alergia a camarão e dipirona\nPessoa 2: dor forte nas pernas";
  // Builds one update. valor is inserted as raw JSON, so a string must bring its own quotes, which
  // also lets the cases pass null, true or 12; the other arguments are quoted here.
  const auto alteracao = [](std::string campo, std::string acao, std::string valor,
                            std::string evidencia) {
    return R"({"field":")" + campo + R"(","action":")" + acao + R"(","value":)" + valor +
           R"(,"evidence":")" + evidencia + R"("})";
  };
  const std::string ev_camarao = "alergia a camarão";
  const std::string ev_dor = "dor forte nas pernas";
  // A list update adds its value unless an equal item is there, ignoring case, accents and outer
  // spaces. It removes just for the exact action "remove"; "Remove" or a missing action adds. In a
  // text field the value is replaced whole, whatever the action.
  const struct {
    const char* porque;
    std::vector<std::string> alteracoes;
    std::string texto_a;
    std::vector<std::string> itens;
    // Empty when the list did not change: a quotation is stored along with a change, and a removal
    // counts as one.
    std::vector<std::string> evidencias_b;
  } casos[] = {
      {"acrescenta com a citação",
       {alteracao("F2", "add", "\"camarão\"", ev_camarao)},
       "antigo",
       {"Dipirona", "camarão"},
       {"alergia a camarão"}},
      {"o mesmo item em outra caixa e sem acento",
       {alteracao("F2", "add", "\" DIPIRONÁ \"", ev_camarao)},
       "antigo",
       {"Dipirona"},
       {}},
      {"remove o mesmo item",
       {alteracao("F2", "remove", "\"dipironá\"", ev_camarao)},
       "antigo",
       {},
       {"alergia a camarão"}},
      {"Remove com maiúscula acrescenta",
       {alteracao("F2", "Remove", "\"látex\"", ev_camarao)},
       "antigo",
       {"Dipirona", "látex"},
       {"alergia a camarão"}},
      {"remover o que não há não muda",
       {alteracao("F2", "remove", "\"látex\"", ev_camarao)},
       "antigo",
       {"Dipirona"},
       {}},
      {"sem ação acrescenta",
       {R"({"field":"f2","value":"látex","evidence":"alergia a camarão"})"},
       "antigo",
       {"Dipirona", "látex"},
       {"alergia a camarão"}},
      {"texto trocado inteiro",
       {alteracao("F1", "add", "\"dor forte\"", ev_dor)},
       "dor forte",
       {"Dipirona"},
       {}},
      {"mesmo texto não muda",
       {alteracao("F1", "set", "\"antigo\"", ev_dor)},
       "antigo",
       {"Dipirona"},
       {}},
      {"citação fraca",
       {alteracao("F1", "set", "\"x\"", "nunca falei isso")},
       "antigo",
       {"Dipirona"},
       {}},
      {"resumo, travado, F0, F9",
       {alteracao("F3", "set", "\"r\"", ev_dor), alteracao("F4", "set", "\"t\"", ev_dor),
        alteracao("F0", "set", "\"z\"", ev_dor), alteracao("F9", "set", "\"z\"", ev_dor)},
       "antigo",
       {"Dipirona"},
       {}},
      {"valor vazio ou nulo",
       {alteracao("F1", "set", "\"  \"", ev_dor), alteracao("F1", "set", "null", ev_dor)},
       "antigo",
       {"Dipirona"},
       {}},
      {"sim e número",
       {alteracao("F1", "set", "true", ev_dor), alteracao("F2", "add", "12", ev_camarao)},
       "sim",
       {"Dipirona", "12"},
       {"alergia a camarão"}},
      {"campo não texto, elemento não objeto",
       {R"({"field":1,"value":"x","evidence":"dor forte nas pernas"})", "\"F1\""},
       "antigo",
       {"Dipirona"},
       {}},
  };
  for (const auto& c : casos) {
    std::vector<FieldValue> v(4);
    v[0].text = "antigo";
    v[1].items = {"Dipirona"};
    // Locks D so that the update for F4 has something to bounce off; its text must still be empty
    // at the end.
    v[3].locked = true;
    std::string resposta = R"({"updates":[)";
    for (std::size_t i = 0; i < c.alteracoes.size(); ++i)
      resposta += (i ? "," : "") + c.alteracoes[i];
    resposta += "]}";
    // Refused updates are skipped one by one and are not an error, so the call succeeds even when
    // nothing in the list is applied.
    ASSERT_TRUE(aplicar_alteracoes_ao_vivo(v, m.fields, resposta, trecho)) << c.porque;
    EXPECT_EQ(v[0].text, c.texto_a) << c.porque;
    EXPECT_EQ(v[1].items, c.itens) << c.porque;
    EXPECT_EQ(v[1].evidence, c.evidencias_b) << c.porque;
    // C is a summary: the live answer leaves it alone, whereas apply_model_answer can fill such a
    // field.
    EXPECT_EQ(v[2].text, "") << c.porque;
    EXPECT_EQ(v[3].text, "") << c.porque;
  }

  // Quotes: trimmed, no repeat, at most three.
  std::vector<FieldValue> v(4);
  // The second quotation equals the first once trimmed, and the next two bring the list to three.
  // The fifth still changes the text, but its quotation is dropped: the oldest three are kept, not
  // the newest.
  for (const char* ev :
       {" dor forte ", "dor forte", "forte nas pernas", "dor nas pernas", "pernas forte dor"}) {
    const std::string r = R"({"updates":[{"field":"F1","value":")" + std::string(ev) +
                          R"(","evidence":")" + ev + "\"}]}";
    ASSERT_TRUE(aplicar_alteracoes_ao_vivo(v, m.fields, r, trecho));
  }
  EXPECT_EQ(v[0].text, "pernas forte dor");
  EXPECT_EQ(v[0].evidence,
            (std::vector<std::string>{"dor forte", "forte nas pernas", "dor nas pernas"}));

  // Text without JSON has its own message. An object in "updates", a missing "updates" and a bare
  // array share the other one.
  for (const auto& [resposta, erro] : std::vector<std::pair<std::string, std::string>>{
           {"não sei", "a resposta do modelo não veio no formato combinado"},
           {R"({"updates":{}})", "a resposta do modelo não trouxe a lista de alterações"},
           {R"({"fields":{}})", "a resposta do modelo não trouxe a lista de alterações"},
           {"[]", "a resposta do modelo não trouxe a lista de alterações"}}) {
    std::vector<FieldValue> w(4);
    const auto r = aplicar_alteracoes_ao_vivo(w, m.fields, resposta, trecho);
    ASSERT_FALSE(r) << resposta;
    EXPECT_EQ(r.error(), erro);
  }
}

}  // namespace
}  // namespace quorlane
