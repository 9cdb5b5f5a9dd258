#include "core/llm/blood_reading.hpp"

#include <algorithm>
#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"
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
  for (const BloodItem& item : BLOOD_ITEMS)
    if (match_blood_synonym(dobrada, item)) return true;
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

// The warning for a value no result of its analyte can have ("1e308").
std::string impossivel(std::string_view nome, std::string_view escrito, std::string_view unidade) {
  std::string valor(escrito);
  if (!unidade.empty() && valor.find(unidade) == std::string::npos) valor += " " + std::string(unidade);
  return std::string(nome) + ": \"" + valor +
         "\" não é um valor possível deste exame — confira no laudo; o resultado não foi aproveitado";
}

// Whether a value in `unidade` is one the analyte can take at all; a unit
// the catalogue does not convert tells nothing (nullopt).
std::optional<bool> plausivel(const BloodItem& item, double valor, std::string_view unidade) {
  const auto faixa = faixa_plausivel_do_analito(item.key);
  const auto c = convert_blood_unit(item.key, valor, unidade);
  if (!faixa || !c) return std::nullopt;
  return c->value >= faixa->first && c->value <= faixa->second;
}

// The value of a result as the laboratory wrote it, or the warning that it
// could not be read with confidence.
struct ValorDoLaudo {
  double valor = 0;  // with the power of ten written after the number
  double mantissa = 0;  // without it
  std::string escrito;  // as the answer wrote it, for a warning
  std::optional<std::string> unidade_no_valor;  // what the text wrote after the number
  bool titulo = false;
  int potencia = 0;
};

// A number beyond any laboratory's ("1e308").
constexpr double kMaiorValorDeLaudo = 1e15;

Resultado<ValorDoLaudo> ler_valor_do_laudo(const Json* v, std::string_view nome, const BloodItem* item,
                                           std::string_view unidade,
                                           const std::optional<std::string>& referencia) {
  const std::string sem_valor = std::string(nome) + ": sem valor numérico, não foi aproveitado";
  if (!v) return falha(sem_valor);
  if (v->e_numero()) {
    if (!std::isfinite(v->numero().valor)) return falha(sem_valor);
    return ValorDoLaudo{v->numero().valor, v->numero().valor, numero_json(v->numero().valor), std::nullopt,
                        false, 0};
  }
  if (!v->e_texto()) return falha(sem_valor);
  const std::string texto = aparar(v->texto());
  if (const auto t = ler_titulo(texto)) return ValorDoLaudo{*t, *t, texto, std::nullopt, true, 0};
  // The point as the result's own reference writes it.
  const std::optional<char> ponto = referencia ? ponto_da_referencia(*referencia) : std::nullopt;
  const auto n = ler_numero_do_texto(texto, ponto);
  if (!n || !std::isfinite(n->valor)) return falha(sem_valor);
  ValorDoLaudo lido{n->valor, n->mantissa, texto, std::nullopt, false, n->potencia};
  std::string depois = aparar(std::string_view(texto).substr(n->fim));
  if (const auto nota = depois.find('('); nota != std::string::npos) depois = aparar(depois.substr(0, nota));
  if (!depois.empty()) lido.unidade_no_valor = depois;
  if (!n->com_ponto_decimal) return lido;

  // "2.350" beside nothing that tells: the reading the analyte can take.
  const std::string de_fato = unidade.empty() ? depois : std::string(unidade);
  std::optional<bool> milhar, decimal;
  if (item) {
    milhar = plausivel(*item, n->valor, de_fato);
    decimal = plausivel(*item, *n->com_ponto_decimal, de_fato);
  } else if (const auto c = unidade_de_contagem(de_fato); c && c->fator == 1) {
    // Cells per mm³ are whole: "6.500 /mm³" is 6500.
    milhar = true;
    decimal = *n->com_ponto_decimal == std::trunc(*n->com_ponto_decimal);
  }
  if (milhar == true && decimal == false) return lido;
  if (milhar == false && decimal == true) {
    lido.valor = *n->com_ponto_decimal;
    lido.mantissa = lido.valor / std::pow(10.0, n->potencia);
    return lido;
  }
  return falha(std::string(nome) + ": o laudo traz \"" + n->marcas + "\", que tanto pode ser " +
               numero_do_aviso(n->valor) + " quanto " + numero_do_aviso(*n->com_ponto_decimal) +
               " — confira no laudo; o resultado não foi aproveitado");
}

// The power of ten a unit opens with ("x10³/µL", "10^3/uL"); 0 for none.
int potencia_da_unidade(std::string_view unidade) {
  const auto n = ler_numero_do_texto("1 " + std::string(unidade));
  return n && n->marcas == "1" ? n->potencia : 0;
}

// Whether a reference is printed in a power of ten ("4,0 a 11,0 x10³/µL").
bool referencia_em_potencia(std::string_view referencia) {
  const std::string d = fold_text(referencia);
  for (std::string_view marca : {"10^", "10\u00B3", "10\u2076", "10\u2079", "10\u00B9\u00B2", "x10", "\u00D710"})
    if (d.find(marca) != std::string::npos) return true;
  return false;
}

// "x10³", "x10⁶", "x10⁹", else "x10^p".
std::string unidade_da_potencia(int p) {
  switch (p) {
    case 3:
      return "x10\u00B3";
    case 6:
      return "x10\u2076";
    case 9:
      return "x10\u2079";
    default:
      return "x10^" + std::to_string(p);
  }
}

// One element of the answer's list, mapped; none when skipped or dropped.
std::optional<BloodResult> ler_resultado(const Json& elemento, std::vector<std::string>& avisos) {
  if (!elemento.e_objeto()) return std::nullopt;
  const std::optional<std::string> nome = texto_preenchido(primeira_chave_presente(elemento, kChavesDoNome));
  if (!nome) return std::nullopt;

  const BloodItem* item = reconhecer_analito(*nome);
  const std::optional<std::string> unidade_dada =
      texto_preenchido(primeira_chave_presente(elemento, kChavesDaUnidade));
  std::optional<std::string> referencia =
      texto_preenchido(primeira_chave_presente(elemento, kChavesDaReferencia));
  auto lido = ler_valor_do_laudo(primeira_chave_presente(elemento, kChavesDoValor), *nome, item,
                                 unidade_dada.value_or(""), referencia);
  if (!lido) {
    avisos.push_back(std::move(lido).error());
    return std::nullopt;
  }
  double valor = lido->valor;
  std::string unidade;
  if (lido->titulo)
    unidade = kUnidadeDoTitulo;
  else if (unidade_dada)
    unidade = *unidade_dada;
  else if (lido->unidade_no_valor)
    unidade = *lido->unidade_no_valor;
  else if (item)
    unidade = item->unit;
  // "7,2 x 10³/µL": the power of ten goes with the value, unless the unit or
  // the reference beside it is in that power too ("x10³/µL", "4,0 a 11,0
  // x10³/µL"); then the value stays in it, as its reference is.
  if (const int p = lido->potencia; p != 0) {
    const bool na_unidade = unidade_dada && potencia_da_unidade(*unidade_dada) == p;
    if (na_unidade || (referencia && referencia_em_potencia(*referencia))) {
      valor = lido->mantissa;
      if (!na_unidade) unidade = unidade_da_potencia(p) + unidade;
    }
  }
  if (!(std::fabs(valor) < kMaiorValorDeLaudo)) {
    avisos.push_back(impossivel(*nome, lido->escrito, unidade));
    return std::nullopt;
  }

  if (!item || lido->titulo) {
    BloodResult r{"", *nome, valor, std::move(unidade), std::move(referencia)};
    // Counts are kept per mm³, as the laboratories mostly print them.
    if (const auto c = !lido->titulo ? unidade_de_contagem(r.unit) : std::nullopt) {
      if (c->fator != 1) {
        avisos.push_back(*nome + ": convertido de " + r.unit + " para " + std::string(c->unidade) + ".");
        if (r.reference) {
          r.reference = convert_reference_text(*r.reference, r.unit, c->fator, 0);
          if (!r.reference)
            avisos.push_back(*nome + ": a faixa do laboratório ficou de fora, estava em " + r.unit + ".");
        }
      }
      r.value = valor * c->fator;
      r.unit = c->unidade;
    }
    if (item) {
      r.key = item->key;
      r.label = item->label;
    }
    return r;
  }

  // A dosage of a curve keeps its time: "Glicose 60 min" is no fasting glucose.
  const auto tempo = tempo_da_dosagem(*nome);
  const std::string chave = std::string(item->key) + (tempo ? tempo->sufixo_da_chave : "");
  const std::string rotulo = std::string(item->label) + (tempo ? " " + tempo->rotulo : "");
  const auto conversao = convert_blood_unit(item->key, valor, unidade);
  if (!conversao) {
    avisos.push_back(rotulo + ": veio em " + unidade + " e não sei converter para " +
                     std::string(item->unit) + " — não compare esta coleta com as outras.");
    return BloodResult{chave, rotulo, valor, std::move(unidade), std::move(referencia)};
  }
  if (const auto p = plausivel(*item, valor, unidade); p == false) {
    avisos.push_back(impossivel(rotulo, lido->escrito, unidade));
    return std::nullopt;
  }
  if (conversao->converted) {
    avisos.push_back(rotulo + ": convertido de " + unidade + " para " + conversao->unit + ".");
    if (referencia) {
      referencia = convert_reference_text(*referencia, unidade, conversao->factor, conversao->offset);
      if (!referencia)
        avisos.push_back(rotulo + ": a faixa do laboratório ficou de fora, estava em " + unidade + ".");
    }
  }
  return BloodResult{chave, rotulo, conversao->value, conversao->unit, std::move(referencia)};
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
