/*
 * Turns a text template into chart fields and fills them from language-model answers, during the
 * consultation and again at its end. Values sit in a vector parallel to the template's fields and
 * matched by index. Field lines and speech go into a prompt, and the JSON that comes back changes
 * values by field number, so the template must stay the same between prompt and answer. A value
 * set by hand is locked, and both answer readers skip it. The values then become chart text, view
 * JSON and the saved note.
 */
#include "core/llm/structured.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "core/common/text.hpp"
#include "core/llm/answers.hpp"
#include "core/patients/terms_of_use.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// Written in the syntax parse_template reads: "# " title, "## " section, then "label: kind |
// hint". The position of a line fixes its field number, so "Dor nas pernas", the fourth field, is
// F4; inserting a line renumbers the ones after it.
constexpr std::string_view kPrimeiraConsulta =
    "# Primeira consulta — quorlane\n"
    "\n"
    "## Queixa\n"
    "Queixa principal: texto | motivo da consulta, resumido nas palavras da paciente\n"
    "Início dos sintomas: texto | idade ou fase da vida em que começou\n"
    "Gatilho hormonal: texto | início ou piora na puberdade, gestação, anticoncepcional ou "
    "menopausa\n"
    "\n"
    "## Sintomas\n"
    "Dor nas pernas: texto | como é, intensidade de 0 a 10 se dita, o que piora\n"
    "Peso e cansaço nas pernas: sim/não\n"
    "Inchaço: texto | quando piora (calor, fim do dia, em pé) e se melhora com repouso\n"
    "Hematomas fáceis: sim/não | roxos sem lembrar de ter batido\n"
    "Pés poupados: sim/não | pés fora do aumento de volume\n"
    "Braços acometidos: sim/não\n"
    "\n"
    "## Antecedentes\n"
    "História familiar: texto | mãe, avó, irmãs ou tias com pernas parecidas\n"
    "Gestações: texto | quantas, e o que mudou nas pernas\n"
    "Doenças: lista | hipotireoidismo, diabetes, hipertensão, fibromialgia, depressão, ansiedade\n"
    "Cirurgias: lista | operações já feitas, inclusive lipoaspiração e bariátrica, com o ano "
    "quando dito; doença não é cirurgia\n"
    "Medicamentos em uso: lista | nome e dose quando ditos; inclui anticoncepcional e canetas para "
    "emagrecer\n"
    "Alergias: lista | alimento, medicamento ou látex; escreva \"nega\" se a paciente negar\n"
    "\n"
    "## Hábitos e tratamentos\n"
    "Peso: texto | peso atual relatado, maior peso e variação recente\n"
    "Dietas e emagrecimento: texto | o que já tentou e se as pernas responderam\n"
    "Atividade física: texto | tipo e frequência\n"
    "Tratamentos já feitos: lista | drenagem, compressão, plataforma vibratória, cirurgia\n"
    "Meia de compressão: texto | tipo, compressão em mmHg e se consegue usar\n"
    "\n"
    "## Impacto\n"
    "Impacto na vida: texto | autoestima, mobilidade, trabalho, roupas\n"
    "Expectativa: texto | o que a paciente espera do tratamento\n"
    "\n"
    "## Fechamento\n"
    "Exames combinados: lista | exames pedidos ou combinados na consulta\n"
    "Resumo: resumo | o caso em três a cinco frases, para o prontuário";

// Follows the same syntax as the first-visit template. Its hints ask for change since the last
// visit, and its summary field is the one that uses the previous record put into the review
// message.
constexpr std::string_view kRetorno =
    "# Retorno — quorlane\n"
    "\n"
    "## Desde a última consulta\n"
    "Evolução geral: texto | melhor, igual ou pior, nas palavras da paciente, e desde quando\n"
    "Dor nas pernas: texto | como está agora comparada à consulta anterior; de 0 a 10 se dito\n"
    "Inchaço: texto | se mudou, e quando piora\n"
    "Hematomas: texto | mais, menos ou igual\n"
    "Peso: texto | peso atual relatado e quanto variou desde a última consulta\n"
    "\n"
    "## Tratamento\n"
    "Meia de compressão: texto | se está usando, quantas horas por dia, dificuldades\n"
    "Atividade física: texto | o que está fazendo e com que frequência, comparado a antes\n"
    "Alimentação: texto | o que mudou, dieta em curso\n"
    "Medicamentos: lista | em uso agora; diga o que começou, parou ou mudou de dose no intervalo\n"
    "Efeitos colaterais: lista | do que está em uso\n"
    "Outros tratamentos: lista | drenagem, plataforma vibratória, fisioterapia, cirurgia no "
    "intervalo\n"
    "\n"
    "## Novidades\n"
    "Novas queixas: lista | o que apareceu desde a última consulta\n"
    "Exames trazidos: lista | resultados que a paciente trouxe, com a data quando dita\n"
    "Intercorrências: texto | internação, cirurgia, gestação ou mudança de vida no intervalo\n"
    "\n"
    "## Fechamento\n"
    "Ajustes combinados: lista | o que muda no tratamento a partir de hoje\n"
    "Exames combinados: lista | exames pedidos ou combinados na consulta\n"
    "Retorno: texto | quando\n"
    "Resumo da evolução: resumo | a evolução desde a consulta anterior em três a cinco frases, "
    "comparando com o registro anterior quando houver";

// The JSON shape asked for here is the one aplicar_alteracoes_ao_vivo reads, so a key renamed in
// the prompt must be renamed there too. The demand for an exact quote is backed in code by
// evidencia_confere, which drops a change whose quote does not match the new speech.
constexpr std::string_view kSistemaAoVivo =
    "Você preenche um prontuário médico estruturado enquanto a consulta acontece. Recebe a lista "
    "de campos com o valor atual de cada um, algumas falas anteriores só para contexto e o TRECHO "
    "NOVO da conversa. Use somente o TRECHO NOVO para alterar campos.\n"
    "\n"
    "Regras:\n"
    "- Só registre o que foi dito. Não deduza, não complete, não invente.\n"
    "- Resuma em poucas palavras, linguagem de prontuário, em português do Brasil: \"camarão\", "
    "não \"a paciente disse que tem alergia a camarão\".\n"
    "- A conversa separa as falas por pessoa; deduza pelo conteúdo quem é o médico e quem é a "
    "paciente. Pergunta do médico sem resposta não preenche nada.\n"
    "- Campo de texto: devolva o valor completo novo, juntando o que já havia com o que chegou.\n"
    "- Campo de lista: devolva só o item novo, um por alteração. Se a paciente desmentir um item "
    "já na lista, use \"remove\".\n"
    "- Sim/não: \"sim\" ou \"não\". Número: só o número, com a unidade se dita.\n"
    "- Não acrescente unidade, dose ou detalhe que não foi falado.\n"
    "- \"nega\" só quando a paciente negar de forma explícita. Assunto que não apareceu não se "
    "preenche.\n"
    "- \"evidence\" é obrigatória: copie a fala exata do TRECHO NOVO que justifica a alteração. "
    "Alteração sem fala que a sustente será descartada.\n"
    "- Nada a alterar: devolva a lista vazia.\n"
    "\n"
    "Responda SOMENTE com JSON: {\"updates\": [{\"field\": \"F3\", \"action\": \"set\" | \"add\" | "
    "\"remove\", \"value\": \"...\", \"evidence\": \"...\"}]}";

// Asks for an object under "fields" keyed by field number, which is what apply_model_answer looks
// up. Lists are asked for as arrays and the other kinds as text, though the reader accepts either
// form for either kind.
constexpr std::string_view kSistemaDaRevisao =
    "Você revisa um prontuário médico estruturado ao fim da consulta. Recebe os campos com o que "
    "foi preenchido durante a conversa e a conversa inteira. Corrija o que estiver errado, "
    "complete o que ficou de fora e escreva os campos de resumo.\n"
    "\n"
    "Regras:\n"
    "- Só o que foi dito na conversa. Não deduza, não complete, não invente.\n"
    "- Linguagem de prontuário, resumida, em português do Brasil, sem nomes de pessoas.\n"
    "- Campo de lista: devolva a lista inteira. Demais campos: o texto inteiro.\n"
    "- Campo sobre o qual a conversa nada disse: devolva \"\".\n"
    "\n"
    "Responda SOMENTE com JSON: {\"fields\": {\"F1\": \"...\", \"F2\": [\"...\"], ...}} com todos "
    "os campos listados.";

// Stands in a prompt line for a field without a value, so the model sees that it is empty.
constexpr std::string_view kVazio = "(vazio)";

// The kind a normalised kind word names; none for any other word.
std::optional<FieldKind> tipo_da_palavra(std::string_view parte) {
  std::string palavra = minusculas(normalize_name(parte));
  // Spaces go after normalising, so the table needs only spellings without them, and "sim / não"
  // is treated like "sim/não".
  std::erase(palavra, ' ');
  static constexpr std::array<std::pair<std::string_view, FieldKind>, 6> kPalavras{{
      {"texto", FieldKind::text},
      {"lista", FieldKind::list},
      {"simnao", FieldKind::yesNo},
      {"sim-nao", FieldKind::yesNo},
      {"numero", FieldKind::number},
      {"resumo", FieldKind::summary},
  }};
  for (const auto& [p, tipo] : kPalavras)
    if (p == palavra) return tipo;
  return std::nullopt;
}

// Reads "label: kind | hint". A line without a colon is all label, since substr up to npos takes
// everything, and becomes a text field with no hint.
std::optional<TemplateField> ler_linha_de_campo(std::string_view linha) {
  const std::size_t dois_pontos = linha.find(':');
  TemplateField campo;
  campo.label = aparar(linha.substr(0, dois_pontos));
  // A line that starts with its colon, such as ": texto", has no label and yields no field.
  if (campo.label.empty()) return std::nullopt;
  const std::string_view resto =
      dois_pontos == std::string_view::npos ? std::string_view() : linha.substr(dois_pontos + 1);
  const std::size_t barra = resto.find('|');
  const std::string_view parte_do_tipo = resto.substr(0, barra);
  const std::string_view parte_da_dica =
      barra == std::string_view::npos ? std::string_view() : resto.substr(barra + 1);
  if (const auto tipo = tipo_da_palavra(parte_do_tipo)) {
    campo.kind = *tipo;
    campo.hint = aparar(parte_da_dica);
  } else {
    // An unknown word is no kind: it belongs to the hint, "|" and all.
    campo.kind = FieldKind::text;
    // "Peso: | em kg" leaves the kind blank and keeps "em kg" as the hint; "Peso: atual | em kg"
    // has an unknown kind word, so the whole "atual | em kg" becomes the hint.
    campo.hint = so_espacos(parte_do_tipo) ? aparar(parte_da_dica) : aparar(resto);
  }
  return campo;
}

// The separator goes between neighbours only, so one part comes back unchanged and no parts give
// an empty string.
std::string juntar(std::span<const std::string> partes, std::string_view separador) {
  std::string saida;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) saida += separador;
    saida += partes[i];
  }
  return saida;
}

// Pieces cut at every separator character, trimmed, the empty ones dropped.
std::vector<std::string> pedacos(std::string_view texto, std::string_view separadores) {
  std::vector<std::string> saida;
  std::size_t inicio = 0;
  // The test includes size() because a final separator leaves inicio exactly there; substr still
  // accepts that position and gives an empty piece, which is dropped, and the next step ends the
  // loop.
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find_first_of(separadores, inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string p = aparar(texto.substr(inicio, fim - inicio));
    if (!p.empty()) saida.push_back(std::move(p));
    inicio = fim + 1;
  }
  return saida;
}

// The shorter length bounds the index wherever fields and values are walked together, so a vector
// of values that does not match the template is never read past its end.
std::size_t campos_com_valor(std::span<const TemplateField> campos,
                             std::span<const FieldValue> valores) {
  return std::min(campos.size(), valores.size());
}

// The answer's JSON value, fences and prose around it removed.
Resultado<Json> ler_resposta(std::string_view resposta) {
  auto json = ler_json(strip_code_fence(resposta), {.posicoes = false});
  if (!json) return falha(std::string(kRespostaForaDoFormato));
  return json;
}

}  // namespace

// --- Template --------------------------------------------------------------------------

std::string_view factory_template(bool retorno) {
  return retorno ? kRetorno : kPrimeiraConsulta;
}

// Reads line by line, carrying the current section along. Any non-blank line that is not a heading
// is tried as a field, so free prose in a template turns into text fields.
Resultado<StructuredTemplate> parse_template(std::string_view texto) {
  // Blank text means the first-visit template here, whatever the kind of visit; a caller that
  // knows the visit goes through template_or_factory.
  if (so_espacos(texto)) texto = kPrimeiraConsulta;
  StructuredTemplate modelo;
  std::optional<std::string> titulo;
  std::string secao;
  for (std::string_view bruta : dividir_em_linhas(texto)) {
    const std::string linha = aparar(bruta);  // a "\r" before the line break goes too
    if (linha.empty()) continue;
    const std::string_view l = linha;
    if (l.starts_with("## ")) {
      secao = aparar(l.substr(3));
    } else if (l.starts_with("# ")) {
      // A later "# " line replaces an earlier title.
      titulo = aparar(l.substr(2));
    } else if (auto campo = ler_linha_de_campo(l)) {
      // Fields above the first "## " line get an empty section, which texto_do_prontuario prints
      // without a heading.
      campo->section = secao;
      modelo.fields.push_back(std::move(*campo));
    }
  }
  // A template of headings alone is refused, since there would be nothing to ask the model for.
  if (modelo.fields.empty()) return falha(std::string(kModeloSemCampos));
  modelo.name = titulo ? std::move(*titulo) : std::string(kNomePadraoDoModelo);
  return modelo;
}

Resultado<StructuredTemplate> template_or_factory(std::string_view texto, bool retorno) {
  // The blank case is settled before parsing, so a return visit gets its own template instead of
  // parse_template's first-visit fallback.
  return parse_template(so_espacos(texto) ? factory_template(retorno) : texto);
}

// Gives the Portuguese word shown to the model in a prompt line. Each of these words is also one a
// template line can use, while the JSON sent out uses the names in escrever_tipo_de_campo.
std::string_view palavra_do_tipo(FieldKind tipo) {
  switch (tipo) {
    case FieldKind::list:
      return "lista";
    case FieldKind::yesNo:
      return "sim/não";
    case FieldKind::number:
      return "número";
    case FieldKind::summary:
      return "resumo";
    case FieldKind::text:
      break;
  }
  return "texto";
}

// Adds "kind" to an object the caller is already building, so the place of the call decides where
// the member appears.
void escrever_tipo_de_campo(Json& objeto, FieldKind tipo) {
  std::string_view nome = "text";
  switch (tipo) {
    case FieldKind::list:
      nome = "list";
      break;
    case FieldKind::yesNo:
      nome = "yesNo";
      break;
    case FieldKind::number:
      nome = "number";
      break;
    case FieldKind::summary:
      nome = "summary";
      break;
    case FieldKind::text:
      break;
  }
  objeto.com("kind", nome);
}

namespace {

// Shared by the template's JSON and the view's, which appends the value members to the same
// object; a member added here shows up in both.
Json para_json_sem_valor(const TemplateField& campo) {
  Json o = Json::objeto();
  o.com("label", campo.label);
  escrever_tipo_de_campo(o, campo.kind);
  o.com("hint", campo.hint).com("section", campo.section);
  return o;
}

}  // namespace

Json para_json(const StructuredTemplate& modelo) {
  Json campos = Json::lista();
  for (const auto& c : modelo.fields) campos.acrescentar(para_json_sem_valor(c));
  Json o = Json::objeto();
  o.com("name", modelo.name).com("fields", std::move(campos));
  return o;
}

// --- Field values ----------------------------------------------------------------------

std::string field_prompt_line(std::size_t indice, const TemplateField& campo,
                              const FieldValue& valor) {
  // Numbers start at 1, so index 0 is F1. They come from the position in the whole template and
  // not from the lines printed, which lets an answer be traced back to the right field when some
  // fields are left out.
  std::string linha = "F" + std::to_string(indice + 1) + " " + campo.label + " (" +
                      std::string(palavra_do_tipo(campo.kind)) + ")";
  if (!campo.hint.empty()) linha += " — " + campo.hint;
  linha += "\n   atual: ";
  // A list keeps its content in items and every other kind in text, so the kind decides which is
  // shown: items "látex" and "camarão" print as "látex; camarão".
  if (campo.kind == FieldKind::list)
    linha += valor.items.empty() ? std::string(kVazio) : juntar(valor.items, "; ");
  else
    linha += so_espacos(valor.text) ? std::string(kVazio) : valor.text;
  return linha;
}

// Writes the filled fields as "label: value" lines under upper-case section headings. Fields
// without a value are left out, and a chart with none gives an empty string.
std::string texto_do_prontuario(std::span<const TemplateField> campos,
                                std::span<const FieldValue> valores) {
  std::string texto;
  // Starts unset rather than empty, so the first printed field always differs from it. The view
  // points into the template's own strings, which outlive the loop.
  std::optional<std::string_view> ultima_secao;
  for (std::size_t i = 0; i < campos_com_valor(campos, valores); ++i) {
    const TemplateField& campo = campos[i];
    std::string mostrado;
    if (campo.kind == FieldKind::list) {
      mostrado = juntar(valores[i].items, "; ");
    } else {
      mostrado = aparar(valores[i].text);
      if (campo.kind == FieldKind::yesNo) {
        // Only an answer that is exactly yes or no is rewritten to one spelling; "sim, no fim do
        // dia" stays as it was given.
        const std::string chave = minusculas(normalize_name(mostrado));
        if (chave == "sim") mostrado = "Sim";
        if (chave == "nao") mostrado = "Não";
      }
    }
    // Skipping comes before the section check, so a section whose fields are all empty prints no
    // heading.
    if (mostrado.empty()) continue;
    // The comparison is with the section of the last printed field only, so a section that the
    // template leaves and later returns to gets its heading again.
    if (ultima_secao != std::string_view(campo.section)) {
      if (!campo.section.empty()) {
        // The text already ends with a line break, so one more makes the blank line between
        // sections.
        if (!texto.empty()) texto += '\n';
        texto += maiusculas(campo.section) + "\n";
      }
      ultima_secao = campo.section;
    }
    texto += campo.label + ": " + mostrado + "\n";
  }
  return aparar(texto);
}

void set_structured_field(std::vector<FieldValue>& valores, std::span<const TemplateField> campos,
                          std::size_t indice, std::string_view texto) {
  // An index outside the fields is ignored without any report.
  if (indice >= campos_com_valor(campos, valores)) return;
  FieldValue& valor = valores[indice];
  if (campos[indice].kind == FieldKind::list) {
    // A line break or a semicolon ends an item, so "látex; camarão" becomes two items. The
    // previous list is replaced, not extended.
    valor.items = pedacos(texto, "\n;");
    valor.text.clear();
  } else {
    valor.text = aparar(texto);
  }
  // The lock is set even when the text is blank, so a field cleared by hand is not filled again by
  // a later answer.
  valor.locked = true;
}

// Applies the end-of-consultation answer, summary fields included. Both failures return before the
// first write, so a refused answer leaves the values as they were; unknown or locked fields are
// passed over one by one.
Resultado<void> apply_model_answer(std::vector<FieldValue>& valores,
                                   std::span<const TemplateField> campos,
                                   std::string_view resposta) {
  Json json;
  QL_TENTAR(json, ler_resposta(resposta));
  const Json* membro = json.e_objeto() ? json.membro("fields") : nullptr;
  if (!membro || !membro->e_objeto()) return falha(std::string(kRespostaSemCampos));

  // These pointers lead into json, which must therefore stay alive and unchanged until the loop
  // below ends.
  std::vector<const Membro*> ordem;
  for (const auto& m : membro->membros()) ordem.push_back(&m);
  // Byte order of the keys; of two keys naming one field the later one wins.
  std::stable_sort(ordem.begin(), ordem.end(),
                   [](const Membro* a, const Membro* b) { return a->chave < b->chave; });

  const std::size_t n = campos_com_valor(campos, valores);
  for (const Membro* m : ordem) {
    const auto indice = field_index(m->chave, n);
    // n keeps a number beyond the template, or beyond the values, from reaching the indexing.
    if (!indice || valores[*indice].locked) continue;
    FieldValue& valor = valores[*indice];
    const Json& v = m->valor;
    if (campos[*indice].kind == FieldKind::list) {
      std::vector<std::string> itens;
      // Each array element is one item and is not split further, while a plain string is cut at
      // semicolons, so "drenagem; compressão" gives two items.
      if (v.e_lista()) {
        for (const Json& e : v.elementos())
          if (std::string t = value_text(e); !t.empty()) itens.push_back(std::move(t));
      } else {
        itens = pedacos(value_text(v), ";");
      }
      // An answer without items keeps the existing list: the review can replace content but not
      // erase it.
      if (!itens.empty()) valor.items = std::move(itens);
    } else {
      std::string t;
      // An array sent for a field that is not a list is joined into one text, so ["melhor", "menos
      // dor"] becomes "melhor; menos dor".
      if (v.e_lista()) {
        std::vector<std::string> textos;
        for (const Json& e : v.elementos()) textos.push_back(value_text(e));
        t = juntar(textos, "; ");
      } else {
        t = value_text(v);
      }
      // Empty text, which the prompt asks for when the conversation said nothing, leaves the live
      // value in place.
      if (!t.empty()) valor.text = std::move(t);
    }
  }
  return {};
}

// --- View ------------------------------------------------------------------------------

VistaDoEstruturado montar_vista(const StructuredTemplate& modelo,
                                std::span<const FieldValue> valores,
                                const std::optional<std::string>& erro, bool ocupado,
                                std::uint64_t processados, std::uint64_t trechos) {
  VistaDoEstruturado vista;
  vista.name = modelo.name;
  for (std::size_t i = 0; i < campos_com_valor(modelo.fields, valores); ++i)
    vista.fields.push_back({modelo.fields[i], valores[i]});
  vista.text = texto_do_prontuario(modelo.fields, valores);
  vista.busy = ocupado;
  vista.error = erro;
  // The counts are unsigned, so subtracting a larger one would wrap to a huge number. With 7
  // segments and 5 processed 2 are pending; with fewer segments than processed the result is 0.
  vista.pending = trechos > processados ? trechos - processados : 0;
  return vista;
}

Json serializar_vista_do_estruturado(const VistaDoEstruturado& vista) {
  Json campos = Json::lista();
  for (const auto& [campo, valor] : vista.fields) {
    Json o = para_json_sem_valor(campo);
    o.com("value", valor.text)
        .com("items", lista_de_textos(valor.items))
        .com("evidence", lista_de_textos(valor.evidence))
        .com("locked", valor.locked);
    campos.acrescentar(std::move(o));
  }
  Json o = Json::objeto();
  o.com("name", vista.name)
      .com("fields", std::move(campos))
      .com("text", vista.text)
      .com("busy", vista.busy)
      .com("error", valor_ou_nulo(vista.error))
      .com("pending", vista.pending);
  return o;
}

// --- Saved note ------------------------------------------------------------------------

std::string montar_arquivo_do_estruturado(const DataHora& inicio, std::string_view texto) {
  // The date is written like "14/03/2025, 09h05". The header lines and the footer text come before
  // the chart, separated from it by a blank line.
  std::string s = "Prontuário estruturado da consulta de " +
                  formatar_data_hora(inicio, "%d/%m/%Y, %Hh%M") + "\n";
  s += "Preenchido por modelo de linguagem a partir da transcrição automática e conferido na tela "
       "pelo médico.\n";
  s += std::string(RODAPE) + "\n\n";
  // Trimming and adding one line break makes the file end the same way whatever the text ended
  // with.
  s += aparar(texto) + "\n";
  return s;
}

// --- Live structuring ----------------------------------------------------------------------

bool deve_estruturar(std::size_t caracteres, double segundos, bool final) {
  // Enough new speech is sent at once, without waiting for the clock.
  if (caracteres >= kCaracteresParaEnviar) return true;
  // The end of the consultation sends whatever is left, however short, so the last words are not
  // lost.
  if (final && caracteres > 0) return true;
  // In between, both conditions must hold: a smaller minimum of characters and the waiting time,
  // so a long silence after a few words sends nothing.
  return caracteres >= kCaracteresComTempo && segundos >= kSegundosDeEspera;
}

// Gives each segment its own line, "speaker: text", in the order received; consecutive segments of
// one speaker are not merged.
std::string falas_em_texto(std::span<const Segment> trechos, std::span<const std::string> nomes) {
  std::string texto;
  for (std::size_t i = 0; i < trechos.size(); ++i) {
    if (i > 0) texto += '\n';
    texto += speaker_label(trechos[i].speaker, nomes) + ": " + trechos[i].text;
  }
  return texto;
}

std::string linhas_dos_campos(std::span<const TemplateField> campos,
                              std::span<const FieldValue> valores, bool com_resumos) {
  std::string linhas;
  for (std::size_t i = 0; i < campos_com_valor(campos, valores); ++i) {
    // Locked fields are not offered because the readers would drop their changes anyway, and the
    // live request can leave the summaries out too. The index i is passed on unchanged: with F2
    // locked the prompt lists F1 and F3.
    if (valores[i].locked || (!com_resumos && campos[i].kind == FieldKind::summary)) continue;
    if (!linhas.empty()) linhas += '\n';
    linhas += field_prompt_line(i, campos[i], valores[i]);
  }
  return linhas;
}

std::string_view mensagem_do_sistema_ao_vivo() {
  return kSistemaAoVivo;
}

std::string mensagem_ao_vivo(std::string_view linhas, std::string_view contexto,
                             std::string_view trecho_novo) {
  const std::string c = aparar(contexto);
  // With no earlier speech a placeholder says the consultation is beginning, so the heading never
  // stands over an empty block.
  return "CAMPOS:\n" + std::string(linhas) + "\n\nFALAS ANTERIORES (só contexto):\n" +
         (c.empty() ? std::string("(início da consulta)") : c) + "\n\nTRECHO NOVO:\n" +
         aparar(trecho_novo);
}

std::string_view mensagem_do_sistema_da_revisao() {
  return kSistemaDaRevisao;
}

std::string mensagem_da_revisao(std::string_view linhas, const std::optional<std::string>& anterior,
                                std::string_view conversa) {
  std::string m = "CAMPOS:\n" + std::string(linhas);
  // A previous record that is missing or blank leaves its heading out altogether. When present, it
  // is labelled as material for comparison only, so that old findings are not copied into today's
  // fields.
  if (anterior) {
    if (std::string a = aparar(*anterior); !a.empty())
      m += "\n\nCONSULTA ANTERIOR (só para comparar no resumo; não copie dela o que não foi dito "
           "hoje):\n" +
           a;
  }
  m += "\n\nCONVERSA:\n" + std::string(conversa);
  return m;
}

// Tells whether a quote is supported by the new speech, by the share of its significant words
// found there. Word order is not compared, which tolerates small differences in the copying.
bool evidencia_confere(std::string_view evidencia, std::string_view trecho) {
  const std::vector<std::string> palavras = significant_words(evidencia);
  // Without this test a quote with no significant words would pass, because 0 >= 0 holds below.
  if (palavras.empty()) return false;
  const std::vector<std::string> do_trecho = significant_words(trecho);
  const std::unordered_set<std::string> conhecidas(do_trecho.begin(), do_trecho.end());
  const auto achadas = static_cast<std::size_t>(
      std::count_if(palavras.begin(), palavras.end(),
                    [&](const std::string& p) { return conhecidas.contains(p); }));
  // Requires two thirds in whole numbers, without rounding: of 3 words 2 are enough (6 >= 6), but
  // of 4 words 2 are not (6 < 8) and 3 are needed.
  return achadas * 3 >= palavras.size() * 2;
}

// Applies live changes one at a time, in the order of the answer. An unusable change is skipped
// and the rest still count; only an answer without an "updates" list fails, before anything is
// written.
Resultado<void> aplicar_alteracoes_ao_vivo(std::vector<FieldValue>& valores,
                                           std::span<const TemplateField> campos,
                                           std::string_view resposta,
                                           std::string_view trecho_novo) {
  Json json;
  QL_TENTAR(json, ler_resposta(resposta));
  const Json* alteracoes = json.e_objeto() ? json.membro("updates") : nullptr;
  if (!alteracoes || !alteracoes->e_lista()) return falha(std::string(kRespostaSemAlteracoes));

  const std::size_t n = campos_com_valor(campos, valores);
  for (const Json& a : alteracoes->elementos()) {
    if (!a.e_objeto()) continue;
    const Json* campo = a.membro("field");
    if (!campo || !campo->e_texto()) continue;
    const auto indice = field_index(campo->texto(), n);
    // Summary fields are refused here even if the model names one; they are filled through
    // apply_model_answer, once the whole conversation is known.
    if (!indice || valores[*indice].locked || campos[*indice].kind == FieldKind::summary) continue;
    const Json* v = a.membro("value");
    const std::string valor = v ? value_text(*v) : std::string();
    // An empty value is no change, so a live answer cannot blank a text field, and "remove" has to
    // name its item.
    if (valor.empty()) continue;
    const Json* e = a.membro("evidence");
    const std::string evidencia = e && e->e_texto() ? e->texto() : std::string();
    // The quote is checked against the new speech alone, not the earlier lines sent as context, so
    // a change has to rest on what was just said.
    if (!evidencia_confere(evidencia, trecho_novo)) continue;

    FieldValue& alvo = valores[*indice];
    bool mudou = false;
    if (campos[*indice].kind == FieldKind::list) {
      const Json* acao = a.membro("action");
      const auto mesmo = [&](const std::string& item) { return same_item(item, valor); };
      // Only "remove" is told apart; a missing or different action adds the item. Outside lists
      // the action is not read, and the value replaces the whole text.
      if (acao && acao->e_texto() && acao->texto() == "remove") {
        // Has to be looked up before the removal, since afterwards the item is gone and the change
        // could not be noticed.
        mudou = std::any_of(alvo.items.begin(), alvo.items.end(), mesmo);
        remove_item(alvo.items, valor);
      } else if (std::none_of(alvo.items.begin(), alvo.items.end(), mesmo)) {
        // Reached only when no existing item counts as the same, so an allergy mentioned twice
        // stays a single entry.
        alvo.items.push_back(valor);
        mudou = true;
      }
    } else if (alvo.text != valor) {
      alvo.text = valor;
      mudou = true;
    }
    // The quote is kept only when the value really changed, so a repeated answer does not pile up
    // evidence for something already recorded.
    if (mudou) add_evidence(alvo.evidence, evidencia);
  }
  return {};
}

}  // namespace quorlane
