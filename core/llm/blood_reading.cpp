#include "core/llm/blood_reading.hpp"

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/imports/lab_units.hpp"
#include "core/imports/reference_ranges.hpp"
#include "core/llm/answers.hpp"
#include "core/llm/report_request.hpp"

namespace quorlane {

const std::string_view BLOOD_REPORT_PROMPT =
    "You read clinical laboratory reports and return data as JSON.\n"
    "Return ONLY a JSON object, no prose, with these keys:\n"
    "results: array of { name, value, unit, reference }\n"
    "collected_at: collection date in YYYY-MM-DD\n"
    "laboratory: laboratory name as printed\n"
    "Rules:\n"
    "- One entry per numeric result. Keep the analyte name as printed in the report.\n"
    "- value must be the number alone; put the printed range in reference.\n"
    "- Skip qualitative results (negative, positive, not detected).\n"
    "- Never guess or estimate a value that is not printed.";

const std::array<std::string_view, 20> RESULT_LINE_UNITS = {
    "g/dl",   "mg/dl",  "ng/ml",      "pg/ml", "ug/dl",  "\u00B5g/dl",  "mg/l",
    "u/l",    "ui/l",   "uui/ml",     "\u00B5ui/ml", "mmol/l", "mml/l", "meq/l",
    "ml/min", "mil/mm", "milhoes/mm", "/mm3",  "g/l",    "%",
};

namespace {

constexpr std::string_view kLinhasDoLaudo = "Laboratory report lines:\n";

// The keys a model may use, in the order they are tried.
constexpr std::array<std::string_view, 2> kChavesDaLista{"results", "exames"};
constexpr std::array<std::string_view, 2> kChavesDoNome{"name", "nome"};
constexpr std::array<std::string_view, 2> kChavesDoValor{"value", "valor"};
constexpr std::array<std::string_view, 2> kChavesDaUnidade{"unit", "unidade"};
constexpr std::array<std::string_view, 2> kChavesDaReferencia{"reference", "referencia"};
constexpr std::array<std::string_view, 4> kChavesDaColeta{"collected_at", "collectedAt", "data",
                                                          "date"};
constexpr std::array<std::string_view, 3> kChavesDoLaboratorio{"laboratory", "laboratorio", "lab"};

// The value of the first key the object holds, whatever it is: the model's
// first choice of key decides, even when its value is unusable.
template <std::size_t N>
const Json* primeira_chave_presente(const Json& objeto, const std::array<std::string_view, N>& chaves) {
  for (const std::string_view chave : chaves)
    if (const Json* v = objeto.membro(chave)) return v;
  return nullptr;
}

// A text value that is not blank, trimmed.
std::optional<std::string> texto_preenchido(const Json* v) {
  if (!v || !v->e_texto() || so_espacos(v->texto())) return std::nullopt;
  return aparar(v->texto());
}

bool tem_digito_ascii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parece_resultado(std::string_view linha) {
  if (!tem_digito_ascii(linha)) return false;
  const std::string dobrada = fold_text(linha);
  // Any mention of an analyte will do: this only chooses what the model
  // reads; naming the result is the reading's work.
  for (const BloodItem& item : BLOOD_ITEMS)
    for (std::string_view sinonimo : item.synonyms)
      if (contains_term(dobrada, sinonimo)) return true;
  std::string sem_espacos = dobrada;
  std::erase(sem_espacos, ' ');
  return std::any_of(RESULT_LINE_UNITS.begin(), RESULT_LINE_UNITS.end(), [&](std::string_view u) {
    return sem_espacos.find(u) != std::string::npos;
  });
}

// A number for a warning, as the physician writes it: "1200", "1,2".
std::string numero_do_aviso(double v) {
  std::string t = numero_decimal_curto(v);
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

// A value as the laboratory wrote it, with the unit beside it when the
// value does not already carry it: what a warning quotes.
std::string como_escrito(std::string_view escrito, std::string_view unidade) {
  std::string valor(escrito);
  if (!unidade.empty() && valor.find(unidade) == std::string::npos) valor += " " + std::string(unidade);
  return valor;
}

constexpr std::string_view kConfiraNoLaudo = " — confira no laudo; o resultado não foi aproveitado";

// The warning for a value no result of its analyte can have ("1e308").
std::string impossivel(std::string_view nome, std::string_view escrito, std::string_view unidade) {
  return std::string(nome) + ": \"" + como_escrito(escrito, unidade) + "\" não é um valor possível deste exame" +
         std::string(kConfiraNoLaudo);
}

// The value of a number read one way: with the power of ten written after
// it, and without it.
struct LeituraDoValor {
  double valor = 0;
  double mantissa = 0;
};

// The value of a result as the laboratory wrote it, or the warning that it
// could not be read with confidence.
struct ValorDoLaudo {
  LeituraDoValor lido;  // by the rule of the number's marks
  // A lone point that may be a decimal one ("2.350"), or a lone comma that
  // may group thousands ("6,500"): the other reading, for the line to settle.
  std::optional<LeituraDoValor> outra;
  bool outra_agrupa = false;  // the other reading is the comma's, grouping
  std::string marcas;   // the number's digits and marks ("6,500")
  std::string escrito;  // as the answer wrote it, for a warning
  std::optional<std::string> unidade_no_valor;  // what the text wrote after the number
  bool titulo = false;
  int potencia = 0;
  std::optional<std::string> qualificador;  // "<", ">", "≤", "≥" of a bound
  std::optional<std::string> texto;         // a result that is no number, as written
};

// A number beyond any laboratory's ("1e308").
constexpr double kMaiorValorDeLaudo = 1e15;

// The mark a laboratory prints before a result that is a bound ("< 0,5",
// "> 2000", "inferior a 5"): the mark kept and the length it takes.
std::optional<std::pair<std::string_view, std::size_t>> marca_do_limite(std::string_view t) {
  static constexpr std::pair<std::string_view, std::string_view> kMarcas[] = {
      {"<=", kMenorOuIgualA}, {"=<", kMenorOuIgualA}, {">=", kMaiorOuIgualA}, {"=>", kMaiorOuIgualA},
      {"\u2264", kMenorOuIgualA}, {"\u2265", kMaiorOuIgualA}, {"<", kMenorQue}, {">", kMaiorQue}};
  for (const auto& [escrito, marca] : kMarcas)
    if (t.starts_with(escrito)) return std::pair{marca, escrito.size()};
  // The words, compared folded; folding keeps the text's letters in place
  // for these, which carry no accent.
  static constexpr std::pair<std::string_view, std::string_view> kPalavras[] = {
      {"inferior a ", kMenorQue}, {"menor que ", kMenorQue}, {"menor do que ", kMenorQue},
      {"abaixo de ", kMenorQue},  {"superior a ", kMaiorQue}, {"maior que ", kMaiorQue},
      {"maior do que ", kMaiorQue}, {"acima de ", kMaiorQue}};
  for (const auto& [escrito, marca] : kPalavras) {
    if (t.size() < escrito.size()) continue;
    const std::string_view inicio = t.substr(0, escrito.size());
    if (std::ranges::all_of(inicio, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        fold_text(inicio) == escrito)
      return std::pair{marca, escrito.size()};
  }
  return std::nullopt;
}

// Whether what follows a number in a value is a unit and nothing more
// ("mg/dL", "/mm3", "mil/mm³", "mL/min/1,73m2", "ng/mL FEU"): no joining
// word ("5 a 10"), no sign ("2+/4+"), no count per microscope field, which
// is a semi-quantitative result.
bool so_unidade(std::string_view resto) {
  if (resto.empty()) return true;
  const unsigned char c = static_cast<unsigned char>(resto[0]);
  if (!(std::isalpha(c) || c >= 0x80 || resto[0] == '/' || resto[0] == '%')) return false;
  const std::string d = fold_text(resto);
  std::size_t partes = 0;
  for (std::size_t i = 0; i < d.size();) {
    while (i < d.size() && d[i] == ' ') ++i;
    if (i >= d.size()) break;
    std::size_t fim = d.find(' ', i);
    if (fim == std::string::npos) fim = d.size();
    const std::string_view parte = std::string_view(d).substr(i, fim - i);
    for (std::string_view palavra : {"a", "e", "ou", "ate", "por", "campo", "campos", "p/c", "p/campo", "/campo"})
      if (parte == palavra) return false;
    if (parte.find('+') != std::string_view::npos) return false;
    if (++partes > 3) return false;
    i = fim;
  }
  return true;
}

Resultado<ValorDoLaudo> ler_valor_do_laudo(const Json* v, std::string_view nome, std::string_view unidade,
                                           const std::optional<std::string>& referencia) {
  const std::string sem_valor = std::string(nome) + ": sem valor numérico, não foi aproveitado";
  if (!v) return falha(sem_valor);
  if (v->e_numero()) {
    const double x = v->numero().valor;
    if (!std::isfinite(x)) return falha(sem_valor);
    ValorDoLaudo lido;
    lido.lido = {x, x};
    lido.escrito = std::fabs(x) < kMaiorValorDeLaudo ? numero_do_aviso(x) : numero_json(x);
    lido.marcas = lido.escrito;
    return lido;
  }
  if (!v->e_texto() || so_espacos(v->texto())) return falha(sem_valor);
  const std::string texto = aparar(v->texto());
  if (const auto t = ler_titulo(texto)) {
    ValorDoLaudo lido;
    lido.lido = {*t, *t};
    lido.escrito = texto;
    lido.titulo = true;
    return lido;
  }
  // Anything that is not one number with nothing but its unit after it is
  // kept as the laboratory wrote it: "Negativo", "+/4+", "5 a 10 por campo".
  ValorDoLaudo em_texto;
  em_texto.escrito = texto;
  em_texto.texto = texto;

  std::string_view numerico = texto;
  std::optional<std::string> qualificador;
  if (const auto m = marca_do_limite(numerico)) {
    qualificador = std::string(m->first);
    numerico = numerico.substr(m->second);
    while (!numerico.empty() && numerico.front() == ' ') numerico.remove_prefix(1);
  }
  // A letter among the digits ("1O,5", a scan's O for a zero): no number,
  // and never the digits before it.
  if (letra_entre_os_algarismos(numerico))
    return falha(std::string(nome) + ": \"" + como_escrito(texto, unidade) + "\" tem letra entre os algarismos" +
                 std::string(kConfiraNoLaudo));
  // The point as the result's own reference writes it.
  const std::optional<char> ponto = referencia ? ponto_da_referencia(*referencia) : std::nullopt;
  const auto n = ler_numero_do_texto(numerico, ponto);
  if (!n) return em_texto;
  // Nothing but a sign and blanks before the number, and the number read
  // with the sign written.
  {
    const std::size_t digito = numerico.find_first_of("0123456789.,");
    std::string antes(numerico.substr(0, digito));
    for (std::string_view branco : {" ", "\t", "\u00A0", "\u202F", "\u2009"})
      for (std::size_t k; (k = antes.find(branco)) != std::string::npos;) antes.erase(k, branco.size());
    const bool menos = antes == "-" || antes == "\u2212" || antes == "\u2013";
    if (!(antes.empty() || antes == "+" || menos)) return em_texto;
    if (menos != std::signbit(n->mantissa)) return em_texto;
  }
  std::string depois = aparar(numerico.substr(n->fim));
  if (const auto nota = depois.find('('); nota != std::string::npos) depois = aparar(depois.substr(0, nota));
  if (!so_unidade(depois)) return em_texto;
  if (!std::isfinite(n->valor)) return falha(impossivel(nome, texto, unidade));

  ValorDoLaudo lido;
  lido.lido = {n->valor, n->mantissa};
  lido.marcas = n->marcas;
  lido.escrito = texto;
  lido.potencia = n->potencia;
  lido.qualificador = qualificador;
  if (!depois.empty()) lido.unidade_no_valor = depois;
  const double potencia = std::pow(10.0, n->potencia);
  if (n->com_ponto_decimal) {
    lido.outra = LeituraDoValor{*n->com_ponto_decimal, *n->com_ponto_decimal / potencia};
  } else if (n->com_virgula_de_milhar && !(referencia && virgula_decimal_no_texto(*referencia))) {
    // A comma the reference beside it uses as the decimal mark is this
    // laboratory's decimal mark.
    lido.outra = LeituraDoValor{*n->com_virgula_de_milhar, *n->com_virgula_de_milhar / potencia};
    lido.outra_agrupa = true;
  }
  return lido;
}

// Which reading of a lone mark the line allows: by the rule ("6.500" groups
// thousands, "2,350" is decimal) unless the analyte's possible size and the
// decimals its laboratories print say otherwise; where both readings remain
// (or, for a point, neither is settled), the warning that quotes it.
Resultado<double> escolher_leitura(const GrandezaDeSangue& grandeza, std::string_view unidade, double pela_regra,
                                   double outra, bool outra_agrupa, std::string_view nome,
                                   std::string_view marcas) {
  const auto casas = casas_impressas(grandeza, unidade);
  const bool fora_do_costume = casas && *casas < 3;  // three decimals no laboratory prints here
  if (!outra_agrupa) {
    // "2.350": thousands by the rule, or a decimal point.
    std::optional<bool> milhar = valor_possivel(grandeza, pela_regra, unidade);
    std::optional<bool> decimal = valor_possivel(grandeza, outra, unidade);
    if (fora_do_costume) {
      decimal = false;
      if (!milhar) milhar = true;
    }
    if (milhar == true && decimal == false) return pela_regra;
    if (milhar == false && decimal == true) return outra;
  } else {
    // "6,500": a decimal comma by the rule, or thousands as an English
    // report groups them, only where the decimal reading cannot be.
    const std::optional<bool> decimal = valor_possivel(grandeza, pela_regra, unidade);
    const std::optional<bool> milhar = valor_possivel(grandeza, outra, unidade);
    if (decimal == true && !fora_do_costume) return pela_regra;
    if (decimal == false && milhar == true) return outra;
    // Three decimals the laboratories of a known analyte or count do not
    // print, and nothing against the thousands: either may be meant.
    const bool conhecida = grandeza.item || grandeza.contagem;
    if (!(conhecida && fora_do_costume && decimal != false && milhar != false)) return pela_regra;
  }
  return falha(std::string(nome) + ": o laudo traz \"" + std::string(marcas) + "\", que tanto pode ser " +
               numero_do_aviso(pela_regra) + " quanto " + numero_do_aviso(outra) + std::string(kConfiraNoLaudo));
}

// The reference beside a result, in the unit the result is kept in
// (`guardado_em`), the value having been printed in `impresso_em`: as the
// laboratory wrote it where its limits are in that unit; rewritten, with
// what the report printed after it, only where a conversion really takes
// place, and with no unit the laboratory did not print; beside a value
// converted from a unit the reference, printed with none, may also be in,
// with a note that says so, so that it is rated as it was read. A reference
// in a unit that does not convert stays as printed and is not rated.
std::optional<std::string> referencia_no_resultado(const std::optional<std::string>& referencia, std::string_view chave,
                                                   std::string_view impresso_em, std::string_view guardado_em,
                                                   double valor, std::string_view rotulo,
                                                   std::vector<std::string>& avisos) {
  if (!referencia) return referencia;
  // Printed in the unit the result is kept in, alone or beside the same
  // range in another: as the laboratory wrote it.
  if (referencia_impressa_em(*referencia, guardado_em)) return referencia;
  const bool convertido = chave_da_unidade(impresso_em) != chave_da_unidade(guardado_em);
  const auto unidades = unidades_da_referencia_do_texto(
      *referencia, guardado_em, chave, valor, convertido ? std::optional<std::string_view>(impresso_em) : std::nullopt);
  const auto propria = unidade_da_referencia(*referencia);
  if (unidades.empty()) {
    if (propria && !conversao_entre_unidades(chave, *propria, guardado_em))
      avisos.push_back(std::string(rotulo) + ": a faixa do laboratório está em " + *propria +
                       " e não foi convertida — o resultado fica sem avaliação.");
    // Numbers the program could not read beside a value it converted: the
    // physician is told which unit the value came in.
    if (!propria && convertido && tem_digito_ascii(*referencia))
      return *referencia + nota_sem_unidade(forma_da_unidade(impresso_em));
    return referencia;
  }
  if (unidades.size() > 1) return convertido ? *referencia + nota_sem_unidade(forma_da_unidade(impresso_em)) : *referencia;
  const UnidadeDaReferencia& u = unidades.front();
  if (u.para_o_resultado == ConversaoEntreUnidades{}) return referencia;
  auto convertida = convert_reference_text(*referencia, u.impressa ? u.unidade : "", u.para_o_resultado.fator,
                                           u.para_o_resultado.deslocamento, u.impressa ? guardado_em : "");
  if (!convertida) {
    if (u.impressa) avisos.push_back(std::string(rotulo) + ": a faixa do laboratório ficou como impressa, em " + u.unidade + ".");
    return referencia;
  }
  return convertida;
}

// One element of the answer's list, mapped; none when skipped or dropped.
std::optional<BloodResult> ler_resultado(const Json& elemento, std::vector<std::string>& avisos) {
  if (!elemento.e_objeto()) return std::nullopt;
  const std::optional<std::string> nome = texto_preenchido(primeira_chave_presente(elemento, kChavesDoNome));
  if (!nome) return std::nullopt;

  // What it measures: a catalogue analyte, a count outside the catalogue, or neither.
  const GrandezaDeSangue grandeza = reconhecer_grandeza(*nome);
  const BloodItem* item = grandeza.item;
  // The key the laboratory units know it by.
  const std::string chave = "sangue_" + (item ? std::string(item->key) : *nome);
  const std::optional<std::string> unidade_dada =
      texto_preenchido(primeira_chave_presente(elemento, kChavesDaUnidade));
  std::optional<std::string> referencia =
      texto_preenchido(primeira_chave_presente(elemento, kChavesDaReferencia));
  auto lido = ler_valor_do_laudo(primeira_chave_presente(elemento, kChavesDoValor), *nome,
                                 unidade_dada.value_or(""), referencia);
  if (!lido) {
    avisos.push_back(std::move(lido).error());
    return std::nullopt;
  }
  // A result in text: shown and stored as written, never as a number.
  if (lido->texto) {
    BloodResult r{"", *nome, 0, unidade_dada.value_or(""), std::move(referencia)};
    r.text = lido->texto;
    if (item) {
      r.key = item->key;
      r.label = item->label;
    }
    return r;
  }
  // The unit printed with the value; printed with none, the one its
  // reference is in.
  std::optional<std::string> impressa;
  if (lido->titulo)
    impressa = std::string(kUnidadeDoTitulo);
  else if (unidade_dada)
    impressa = *unidade_dada;
  else if (lido->unidade_no_valor)
    impressa = *lido->unidade_no_valor;
  std::string unidade;
  if (impressa) {
    unidade = *impressa;
  } else if (const auto propria = unidade_do_valor(grandeza, std::nullopt, {})) {
    const auto da_referencia =
        referencia ? unidades_da_referencia_do_texto(*referencia, *propria, chave) : std::vector<UnidadeDaReferencia>{};
    unidade = forma_da_unidade(unidade_do_valor(grandeza, std::nullopt, da_referencia).value_or(*propria));
  }
  // "7,2 x 10³/µL": the power of ten goes with the value, unless the unit or
  // the reference beside it is in that power too ("x10³/µL", "4,0 a 11,0
  // x10³/µL"); then the value stays in it, as its reference is.
  bool na_unidade = false, sem_a_potencia = false;
  if (const int p = lido->potencia; p != 0) {
    na_unidade = unidade_dada && (potencia_da_unidade(*unidade_dada) == p ||
                                  (lido->unidade_no_valor && mesma_contagem(*lido->unidade_no_valor, p, *unidade_dada)));
    if (na_unidade || (referencia && tem_potencia_de_dez(*referencia))) {
      sem_a_potencia = true;
      if (!na_unidade) unidade = unidade_da_potencia(p) + unidade;
    }
  }
  // "6,5 mil" beside "/mm³": the line says two things.
  if (lido->unidade_no_valor && unidade_dada &&
      unidades_em_conflito(grandeza, *lido->unidade_no_valor, na_unidade ? lido->potencia : 0, *unidade_dada)) {
    avisos.push_back(*nome + ": o laudo traz \"" + lido->escrito + "\" com a unidade \"" + *unidade_dada + "\"" +
                     std::string(kConfiraNoLaudo));
    return std::nullopt;
  }
  const auto no_valor = [&](const LeituraDoValor& l) { return sem_a_potencia ? l.mantissa : l.valor; };
  double valor = no_valor(lido->lido);
  if (lido->outra) {
    auto escolhido = escolher_leitura(grandeza, unidade, valor, no_valor(*lido->outra), lido->outra_agrupa, *nome,
                                      lido->marcas);
    if (!escolhido) {
      avisos.push_back(std::move(escolhido).error());
      return std::nullopt;
    }
    valor = *escolhido;
  }
  if (!(std::fabs(valor) < kMaiorValorDeLaudo)) {
    avisos.push_back(impossivel(*nome, lido->escrito, unidade));
    return std::nullopt;
  }
  if (!lido->titulo) {
    // A value only of the size its analyte or count can have, in its unit
    // ("6,5" white cells per mm³ is none)…
    if (valor_possivel(grandeza, valor, unidade) == false) {
      avisos.push_back(impossivel(*nome, lido->escrito, unidade));
      return std::nullopt;
    }
    // …and in the unit its own reference does not contradict ("5,4" mg/dL
    // beside "3,9 a 5,5" is a glucose in mmol/L).
    if (referencia && !unidade_da_referencia(*referencia) &&
        valor_desmentido_pela_referencia(grandeza, valor, unidade, limites_impressos(*referencia, chave))) {
      avisos.push_back(*nome + ": o laudo traz \"" + como_escrito(lido->escrito, unidade) +
                       "\" ao lado da referência \"" + *referencia + "\", que não é de " + unidade +
                       " — confira a unidade no laudo; o resultado não foi aproveitado");
      return std::nullopt;
    }
  }
  const auto com_marca = [&](BloodResult r) {
    r.qualifier = lido->qualificador;
    return r;
  };

  if (!item || lido->titulo) {
    BloodResult r{"", *nome, valor, unidade, std::move(referencia)};
    // Counts are kept per mm³, as the laboratories mostly print them.
    if (const auto c = !lido->titulo ? unidade_de_contagem(unidade) : std::nullopt) {
      if (c->fator != 1) avisos.push_back(*nome + ": convertido de " + unidade + " para " + std::string(c->unidade) + ".");
      r.value = valor * c->fator;
      r.unit = c->unidade;
      r.reference = referencia_no_resultado(r.reference, chave, unidade, r.unit, r.value, *nome, avisos);
    }
    if (item) {
      r.key = item->key;
      r.label = item->label;
    }
    return com_marca(std::move(r));
  }

  // A dosage of a curve keeps its time: "Glicose 60 min" is no fasting glucose.
  const auto tempo = tempo_da_dosagem(*nome);
  const std::string chave_do_resultado = std::string(item->key) + (tempo ? tempo->sufixo_da_chave : "");
  const std::string rotulo = std::string(item->label) + (tempo ? " " + tempo->rotulo : "");
  const auto conversao = convert_blood_unit(item->key, valor, unidade);
  if (!conversao) {
    avisos.push_back(rotulo + ": veio em " + unidade + " e não sei converter para " +
                     std::string(item->unit) + " — não compare esta coleta com as outras.");
    return com_marca(BloodResult{chave_do_resultado, rotulo, valor, std::move(unidade), std::move(referencia)});
  }
  if (conversao->converted) avisos.push_back(rotulo + ": convertido de " + unidade + " para " + conversao->unit + ".");
  referencia = referencia_no_resultado(referencia, chave, unidade, conversao->unit, conversao->value, rotulo, avisos);
  return com_marca(BloodResult{chave_do_resultado, rotulo, conversao->value, conversao->unit, std::move(referencia)});
}

}  // namespace

// --- The request ---------------------------------------------------------------------

std::vector<std::string> selecionar_linhas_de_resultado(std::string_view texto) {
  std::vector<std::string> linhas;
  std::size_t total = 0;
  // A "\r" before the break is trimmed with the line.
  for (const std::string_view bruta : dividir_em_linhas(texto)) {
    std::string linha = aparar(bruta);
    if (contar_caracteres(linha) > kMaximoDaLinhaDeResultado || !parece_resultado(linha)) continue;
    if (total + linha.size() + 1 > kOrcamentoDeLinhasPorArquivo) break;
    total += linha.size() + 1;
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

Json corpo_do_pedido_de_linhas(std::string modelo, std::string_view linhas) {
  Json mensagens = Json::lista();
  mensagens.acrescentar(
      Json::objeto().com("content", BLOOD_REPORT_PROMPT).com("role", "system"));
  mensagens.acrescentar(Json::objeto()
                            .com("content", std::string(kLinhasDoLaudo) + std::string(linhas))
                            .com("role", "user"));
  Json corpo = Json::objeto();
  corpo.com("messages", std::move(mensagens))
      .com("model", std::move(modelo))
      .com("response_format", Json::objeto().com("type", "json_object"))
      .com("temperature", 0);
  return corpo;
}

// --- The answer ----------------------------------------------------------------------

Resultado<RespostaDoExameDeSangue> ler_resposta_do_exame_de_sangue(std::string_view resposta) {
  Json json;
  QL_TENTAR(json, ler_json_da_resposta(resposta));
  const Json* lista = json.e_objeto() ? primeira_chave_presente(json, kChavesDaLista) : nullptr;
  if (!lista || !lista->e_lista()) return falha("o modelo não devolveu a lista de resultados");

  RespostaDoExameDeSangue lida;
  for (const Json& elemento : lista->elementos())
    if (auto r = ler_resultado(elemento, lida.warnings)) lida.results.push_back(std::move(*r));
  if (lida.results.empty()) return falha("o modelo não encontrou resultado nenhum no laudo");
  lida.collectedAt = answer_first_text(json, kChavesDaColeta);
  lida.laboratory = answer_first_text(json, kChavesDoLaboratorio);
  return lida;
}

Json escrever_leitura_de_sangue(const BloodReportReading& l) {
  Json resultados = Json::lista();
  for (const auto& r : l.leitura.results) resultados.acrescentar(para_json(r));
  Json o = Json::objeto();
  o.com("results", std::move(resultados))
      .com("collectedAt", valor_ou_nulo(l.leitura.collectedAt))
      .com("laboratory", valor_ou_nulo(l.leitura.laboratory))
      .com("warnings", lista_de_textos(l.leitura.warnings))
      .com("model", l.model)
      .com("files", lista_de_textos(l.files))
      .com("fromText", l.fromText)
      .com("sentCharacters", l.sentCharacters);
  return o;
}

std::string aviso_de_arquivo_nao_lido(std::string_view nome) {
  return std::string(nome.empty() ? kNomeDoLaudoSemNome : nome) +
         " não foi lido: só foram enviadas ao modelo as linhas de resultado dos PDFs com texto";
}

}  // namespace quorlane
