#include "core/llm/blood_reading.hpp"

#include <algorithm>
#include <cmath>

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

// One element of the answer's list, mapped; none when skipped or dropped.
std::optional<BloodResult> ler_resultado(const Json& elemento,
                                                   std::vector<std::string>& avisos) {
  if (!elemento.e_objeto()) return std::nullopt;
  const std::optional<std::string> nome = texto_preenchido(primeira_chave_presente(elemento, kChavesDoNome));
  if (!nome) return std::nullopt;

  const Json* valor_lido = primeira_chave_presente(elemento, kChavesDoValor);
  const std::optional<double> valor = valor_lido ? answer_number(*valor_lido) : std::nullopt;
  if (!valor || !std::isfinite(*valor)) {
    avisos.push_back(*nome + ": sem valor numérico, não foi aproveitado");
    return std::nullopt;
  }

  const BloodItem* item = reconhecer_analito(*nome);
  std::string unidade = texto_preenchido(primeira_chave_presente(elemento, kChavesDaUnidade))
                            .value_or(item ? std::string(item->unit) : std::string());
  std::optional<std::string> referencia =
      texto_preenchido(primeira_chave_presente(elemento, kChavesDaReferencia));
  if (!item) return BloodResult{"", *nome, *valor, std::move(unidade), std::move(referencia)};

  const std::string rotulo(item->label);
  const auto conversao = convert_blood_unit(item->key, *valor, unidade);
  if (!conversao) {
    avisos.push_back(rotulo + ": veio em " + unidade + " e não sei converter para " +
                     std::string(item->unit) + " — não compare esta coleta com as outras.");
    return BloodResult{std::string(item->key), rotulo, *valor, std::move(unidade),
                                 std::move(referencia)};
  }
  if (conversao->converted) {
    avisos.push_back(rotulo + ": convertido de " + unidade + " para " + conversao->unit + ".");
    if (referencia) {
      referencia = convert_reference_text(*referencia, unidade, conversao->factor, conversao->offset);
      if (!referencia)
        avisos.push_back(rotulo + ": a faixa do laboratório ficou de fora, estava em " + unidade + ".");
    }
  }
  return BloodResult{std::string(item->key), rotulo, conversao->value, conversao->unit,
                               std::move(referencia)};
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
  for (const auto& r : l.leitura.results) {
    Json o = Json::objeto();
    o.com("key", r.key)
        .com("label", r.label)
        .com("value", numero_ou_nulo(r.value))
        .com("unit", r.unit)
        .com("reference", valor_ou_nulo(r.reference));
    resultados.acrescentar(std::move(o));
  }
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
