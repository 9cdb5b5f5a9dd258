/*
 * Turns reviewed laboratory results into blood records and reads them back for reports. Input is
 * validated into a BloodResult, blood_metrics spreads a list of them over metrics and details, and
 * guardar_exame_de_sangue aligns that record with earlier ones and merges it into the history. A
 * metric has no field here for its reference: the tie is rebuilt from label text and storage order
 * by referencias_dos_resultados, so code that renames, drops or reorders results must resolve
 * those ties first. Reports go through juntar_coletas_do_dia, which builds a joined copy and
 * leaves the history untouched. The overdue notice and the iron assessment at the end are pure
 * calculations on their arguments.
 */
#include "core/imports/blood_records.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/common/json_readers.hpp"
#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/imports/blood_catalogue.hpp"
#include "core/records/follow_up.hpp"
#include "core/records/history_queries.hpp"
#include "core/records/patient_name.hpp"
#include "core/records/record_store.hpp"

namespace quorlane {

namespace {

// Stored keys begin with this, and nome_da_serie_do_catalogo rebuilds keys with it for comparison.
// Another prefix would cut new results off from the series already stored.
constexpr std::string_view kPrefixoDaMetrica = "sangue_";

// What the page sends, the value optional until the text says whether it
// may be.
struct ResultadoEnviado {
  BloodResult r;
  // Kept outside BloodResult because its value is a plain double, which cannot tell a null from a
  // real 0.
  std::optional<double> valor;
};
using B = ResultadoEnviado;
// Adapts a reader for one BloodResult member to the field table, whose target is the wrapper. The
// member is assigned only after a successful read; a failure passes the reader's error on.
template <auto Campo, auto Leitor>
Resultado<void> ler_do_resultado(const Json& v, B& saida) {
  auto lido = Leitor(v);
  if (!lido) return std::unexpected(std::move(lido).error());
  saida.r.*Campo = std::move(*lido);
  return {};
}
// An array holds the first five, as it always did.
const std::array<Campo<B>, 7> kCamposDoResultado{{
    {"key", Presenca::obrigatorio, &ler_do_resultado<&BloodResult::key, ler_texto>},
    {"label", Presenca::obrigatorio, &ler_do_resultado<&BloodResult::label, ler_texto>},
    {"value", Presenca::obrigatorio, &ler_membro<&B::valor, ler_opcional<ler_f64>, B>},
    {"unit", Presenca::obrigatorio, &ler_do_resultado<&BloodResult::unit, ler_texto>},
    {"reference", Presenca::opcional, &ler_do_resultado<&BloodResult::reference, ler_opcional<ler_texto>>},
    {"text", Presenca::padrao, &ler_do_resultado<&BloodResult::text, ler_opcional<ler_texto>>},
    {"qualifier", Presenca::padrao, &ler_do_resultado<&BloodResult::qualifier, ler_opcional<ler_texto>>},
}};

std::string texto_de_meses(std::uint32_t meses) {
  return meses == 1 ? "1 mês" : std::to_string(meses) + " meses";
}

// Whole months from c to t, never negative.
std::uint32_t meses_desde(Dia c, Dia t) {
  // The month difference loses one when the day of the month has not been reached yet. From
  // 31/01/2024 to 29/02/2024 the difference is 1, but 29 < 31, so the result is 0. The signed
  // 64-bit arithmetic lets a t before c go negative, to be clamped to 0 below.
  std::int64_t m = 12 * (static_cast<std::int64_t>(t.ano) - c.ano) +
                   (static_cast<std::int64_t>(t.mes) - static_cast<std::int64_t>(c.mes));
  if (t.dia < c.dia) --m;
  return m < 0 ? 0 : static_cast<std::uint32_t>(m);
}

std::string_view nome_da_reserva(IronStores s) {
  switch (s) {
    case IronStores::deficiency:
      return "deficiency";
    case IronStores::low:
      return "low";
    case IronStores::adequate:
      break;
  }
  return "adequate";
}

}  // namespace

// --- Records -------------------------------------------------------------------------

Resultado<BloodResult> ler_blood_result(const Json& v) {
  ResultadoEnviado lido;
  // An array never reaches the text and qualifier fields, so its value has to be a number: a null
  // there fails the check further down.
  const std::span<const Campo<B>> campos(kCamposDoResultado.data(), v.e_lista() ? 5 : kCamposDoResultado.size());
  QL_TENTAR(lido, ler_estrutura<ResultadoEnviado>(v, "BloodResult", campos));
  // A text of blanks alone counts as no text. This comes before the value check, so a blank text
  // beside a null value is refused and one beside a number becomes a numeric result.
  if (lido.r.text && so_espacos(*lido.r.text)) lido.r.text.reset();
  // With a text present, a number sent beside it is dropped and r.value keeps its default 0. Code
  // that uses the value must look at text first.
  if (!lido.r.text) {
    if (!lido.valor) return erro_de_tipo(Json(), "f64");
    lido.r.value = *lido.valor;
  }
  // The mark is checked beside a text too, and an empty string is refused like any unknown mark;
  // only an absent or null one means no mark.
  if (lido.r.qualifier && !marca_de_limite(*lido.r.qualifier))
    return falha("a marca do resultado \"" + *lido.r.qualifier + "\" não é <, >, ≤ nem ≥");
  return lido.r;
}

// The value of a result in text is the unused default 0, so it goes out as null; written as a
// number it would read as a measured zero.
Json para_json(const BloodResult& r) {
  Json o = Json::objeto();
  o.com("key", r.key)
      .com("label", r.label)
      .com("value", r.text ? Json() : numero_ou_nulo(r.value))
      .com("unit", r.unit)
      .com("reference", valor_ou_nulo(r.reference))
      .com("text", valor_ou_nulo(r.text))
      .com("qualifier", valor_ou_nulo(r.qualifier));
  return o;
}

bool marca_de_limite(std::string_view q) {
  return q == kMenorQue || q == kMaiorQue || q == kMenorOuIgualA || q == kMaiorOuIgualA;
}

// References are found again by this exact label, and detalhe_de_referencia tests for the same
// ending with a literal of its own. The two must change together, and records already stored carry
// the present wording.
std::string rotulo_da_referencia(std::string_view label) {
  return std::string(label) + " (referência)";
}

// A given key is used as it stands, without a look at the catalogue. Labels that become equal once
// normalized and lower-cased give the same key, and so fall into the same series.
std::string chave_do_resultado(const BloodResult& resultado) {
  std::string chave(kPrefixoDaMetrica);
  if (!resultado.key.empty()) return chave + resultado.key;
  std::string nome = minusculas(normalize_name(resultado.label));
  std::replace(nome.begin(), nome.end(), ' ', '_');
  return chave + nome;
}

// A titre is stored as its denominator, so 160 is shown as "1/160". A value that is not finite
// skips that form and goes to the general formatter.
std::string texto_do_resultado(double valor, std::string_view unidade) {
  if (unidade == kUnidadeDoTitulo && std::isfinite(valor)) return "1/" + numero_com_virgula(valor, 0);
  return numero_do_laboratorio(valor);
}

std::string resultado_com_unidade(double valor, std::string_view unidade) {
  std::string texto = texto_do_resultado(valor, unidade);
  if (!unidade.empty() && unidade != kUnidadeDoTitulo) texto += " " + std::string(unidade);
  return texto;
}

std::string texto_da_metrica(const Metric& m, bool com_unidade) {
  std::string t = m.qualifier ? *m.qualifier + " " : std::string();
  return t + (com_unidade ? resultado_com_unidade(m.value, m.unit) : texto_do_resultado(m.value, m.unit));
}

bool metrica_do_catalogo(std::string_view key) {
  return item_da_metrica(key) != nullptr;
}

Record blood_metrics(const std::vector<BloodResult>& resultados, const DataHora& coleta) {
  Record r = novo_registro("sangue", RecordKind::blood, coleta);
  std::unordered_map<std::string, std::size_t> vezes;
  for (const auto& res : resultados) {
    // Counted before results in text are skipped, so a number and a text under one label both get
    // a reference detail. If only the text has one, the details are an empty reference and then
    // "Negativo": the metric takes the empty one and the text keeps its own. Without the empty
    // entry the metric would claim "Negativo".
    ++vezes[res.label];
    if (res.text) continue;
    r.metrics.push_back(new_metric(chave_do_resultado(res), res.label, res.value, res.unit));
    r.metrics.back().qualifier = res.qualifier;
  }
  for (const auto& res : resultados)
    if (res.text) r.details.push_back({rotulo_do_resultado_em_texto(res.label), *res.text});
  // The metrics' references first, then the texts': each takes its own in
  // that order (referencias_dos_resultados, resultados_em_texto).
  for (const bool em_texto : {false, true})
    for (const auto& res : resultados)
      if (res.text.has_value() == em_texto && (res.reference || vezes[res.label] > 1))
        r.details.push_back({rotulo_da_referencia(res.label), res.reference.value_or("")});
  return r;
}

bool detalhe_de_referencia(const Detail& d) {
  return d.label.ends_with(" (referência)");
}

namespace {

constexpr std::string_view kSufixoDoResultado = " (resultado)";

// The label must be longer than the suffix, so that cutting the suffix off never leaves an empty
// analyte name.
bool detalhe_de_resultado_em_texto(const Detail& d) {
  return d.label.ends_with(kSufixoDoResultado) && d.label.size() > kSufixoDoResultado.size();
}

}  // namespace

std::string rotulo_do_resultado_em_texto(std::string_view label) {
  return std::string(label) + std::string(kSufixoDoResultado);
}

// Metrics have first claim on the references. What they leave is grouped by label in detail order
// and handed out one by one to the texts of that label, which matches the order in which
// blood_metrics writes them.
std::vector<ResultadoEmTexto> resultados_em_texto(const Record& registro) {
  std::vector<ResultadoEmTexto> r;
  if (registro.kind != RecordKind::blood) return r;
  const auto das_metricas = referencias_dos_resultados(registro);
  // The references of each label the metrics left.
  std::unordered_map<std::string, std::vector<std::size_t>> sobras;
  // The index is wrapped in an optional for the search, so metrics without a reference, which hold
  // an empty optional, never match a detail.
  for (std::size_t d = 0; d < registro.details.size(); ++d)
    if (detalhe_de_referencia(registro.details[d]) &&
        std::find(das_metricas.begin(), das_metricas.end(), std::optional<std::size_t>(d)) == das_metricas.end())
      sobras[registro.details[d].label].push_back(d);
  std::unordered_map<std::string, std::size_t> usadas;
  for (std::size_t d = 0; d < registro.details.size(); ++d) {
    const Detail& detalhe = registro.details[d];
    if (!detalhe_de_resultado_em_texto(detalhe)) continue;
    std::string rotulo = detalhe.label.substr(0, detalhe.label.size() - kSufixoDoResultado.size());
    // The detail index goes along because labels may repeat: guardar_exame_de_sangue uses it to
    // keep exactly this entry.
    ResultadoEmTexto t{rotulo, detalhe.value, std::nullopt, d};
    const auto& suas = sobras[rotulo_da_referencia(rotulo)];
    // The counter is a reference into the map, so it moves on only when a reference is used up.
    // Texts beyond the last one stay without any.
    if (std::size_t& k = usadas[rotulo]; k < suas.size()) t.referencia = registro.details[suas[k++]].value;
    r.push_back(std::move(t));
  }
  return r;
}

bool texto_fora_da_referencia_negativa(std::string_view texto, std::string_view referencia) {
  static constexpr std::string_view kReferenciasNegativas[] = {
      "negativo",      "negativa",      "negativos",      "negativas",      "nao reagente",
      "nao reagentes", "nao reativo",   "nao reativa",    "nao reativos",   "nao reativas",
      "ausente",       "ausentes",      "nao detectado",  "nao detectada",  "nao detectados",
      "nao detectadas", "nao detectavel"};
  // The reference is rebuilt as folded words joined by single spaces, so spacing and punctuation
  // do not matter. The comparison below takes the whole phrase: a reference that says more than
  // the negative word matches nothing and gives false.
  std::string a_referencia;
  for (const auto& p : palavras_ascii(fold_text(referencia))) a_referencia += (a_referencia.empty() ? "" : " ") + p;
  if (std::ranges::find(kReferenciasNegativas, a_referencia) == std::end(kReferenciasNegativas)) return false;
  // With no words left, only a "+" counts as outside, so "++" gives true and "-" false. Otherwise
  // one negative word is enough to stay inside: "Não reagente" gives false through "nao", while
  // "Reagente" alone gives true.
  const auto palavras = palavras_ascii(fold_text(texto));
  // "-" or "—" alone is how a dipstick prints a negative; "+" its crosses.
  if (palavras.empty()) return texto.find('+') != std::string_view::npos;
  return std::ranges::none_of(palavras, [](std::string_view p) {
    return p == "nao" || p == "normal" || p.starts_with("negativ") || p.starts_with("ausen") || p.starts_with("indetect");
  });
}

// Results and references are matched by exact label, so "Glicose" never takes what belongs to
// "Glicose (urina)". Each label fills only the slots of its own metrics, so the map's iteration
// order has no effect on the result.
std::vector<std::optional<std::size_t>> referencias_dos_resultados(const Record& registro) {
  std::vector<std::optional<std::size_t>> r(registro.metrics.size());
  std::unordered_map<std::string, std::vector<std::size_t>> resultados, referencias;
  for (std::size_t k = 0; k < registro.metrics.size(); ++k)
    resultados[registro.metrics[k].label].push_back(k);
  for (auto& [rotulo, indices] : resultados) {
    std::vector<std::size_t>& suas = referencias[rotulo];
    const std::string de = rotulo_da_referencia(rotulo);
    for (std::size_t d = 0; d < registro.details.size(); ++d)
      if (registro.details[d].label == de) suas.push_back(d);
    // One result takes the first reference of its label; several take
    // theirs in order, when each has one.
    if (indices.size() > 1 && suas.size() < indices.size()) continue;
    // The second bound matters for a lone result without a reference, the one shortage the check
    // above lets through.
    for (std::size_t i = 0; i < indices.size() && i < suas.size(); ++i) r[indices[i]] = suas[i];
  }
  return r;
}

namespace {

// Whether a name is, by the catalogue's own rule, the analyte of a
// catalogue series: a result the catalogue did not know ("Glicose (urina)")
// never joins the series of one it knows ("Glicose"), however alike the
// names are once cleaned.
bool nome_da_serie_do_catalogo(std::string_view nome, std::string_view chave_da_serie) {
  const BloodItem* item = reconhecer_analito(nome);
  if (!item) return false;
  // The dosage time is part of the key, so a timed dosage matches only the series of that same
  // time: a name with a 60-minute time fits "sangue_glicose_60_min" and not "sangue_glicose".
  const auto tempo = tempo_da_dosagem(nome);
  return chave_da_serie == std::string(kPrefixoDaMetrica) + std::string(item->key) +
                               (tempo ? tempo->sufixo_da_chave : "");
}

}  // namespace

void align_custom_analytes(const std::vector<Record>& anteriores, Record& novo) {
  // The pointers look into the earlier records, which must stay unchanged while the pairs are in
  // use; only the cleaned name is the pair's own. Pairs keep record order, so the first match is
  // the first such metric in that order.
  struct Par {
    const std::string* key;
    const std::string* label;
    const std::string* unit;
    std::string limpo;
  };
  std::vector<Par> pares;
  for (const auto& r : anteriores) {
    if (r.kind != RecordKind::blood) continue;
    for (const auto& m : r.metrics)
      pares.push_back({&m.key, &m.label, &m.unit, clean_analyte_name(m.label)});
  }

  // Each result's own reference, told before any label changes.
  const auto referencias = referencias_dos_resultados(novo);
  bool mudou = false;
  for (auto& m : novo.metrics) {
    if (metrica_do_catalogo(m.key)) continue;
    const std::string limpo = clean_analyte_name(m.label);
    // Only a value in the same unit joins the earlier series: zinc in µg/dL
    // and zinc in µmol/L are never one line of values.
    auto par = std::find_if(pares.begin(), pares.end(), [&](const Par& p) {
      // Names that clean down to nothing are kept from matching, or unrelated analytes in the same
      // unit would merge into one series.
      return !p.limpo.empty() && p.limpo == limpo && *p.unit == m.unit &&
             (!metrica_do_catalogo(*p.key) || nome_da_serie_do_catalogo(m.label, *p.key));
    });
    // A metric that already has the series key keeps its own label, even when the earlier one is
    // worded differently.
    if (par == pares.end() || *par->key == m.key) continue;
    m.key = *par->key;
    m.label = *par->label;
    mudou = true;
  }
  // With nothing renamed, the details keep their stored order exactly.
  if (!mudou) return;

  // The references follow their results under the new labels, in result
  // order, one for each result of a label that results now share (empty
  // when it had none), so each stays tied to its own result.
  std::vector<Detail> detalhes;
  // The details that are no metric's reference are carried over first, among them the results in
  // text and their references.
  for (std::size_t d = 0; d < novo.details.size(); ++d)
    if (std::find(referencias.begin(), referencias.end(), std::optional<std::size_t>(d)) ==
        referencias.end())
      detalhes.push_back(novo.details[d]);
  // Counted again under the new labels. If two metrics now share a label and only one has a
  // reference, "70 a 120", the details receive that one and an empty one. Without the empty entry
  // there would be two results for one reference, and referencias_dos_resultados would tie
  // neither.
  std::unordered_map<std::string, std::size_t> vezes;
  for (const auto& m : novo.metrics) ++vezes[m.label];
  for (std::size_t k = 0; k < novo.metrics.size(); ++k) {
    const auto& m = novo.metrics[k];
    if (!referencias[k] && vezes[m.label] < 2) continue;
    detalhes.push_back({rotulo_da_referencia(m.label),
                        referencias[k] ? novo.details[*referencias[k]].value : std::string()});
  }
  // Replaced only now, because the loop above still reads the old details through their indices.
  novo.details = std::move(detalhes);
}

void guardar_exame_de_sangue(History& historico, Record novo) {
  // Alignment comes first because the merge below compares keys: a result must already have its
  // series key to replace the stored value of that series.
  align_custom_analytes(historico.records, novo);

  auto guardado = std::find_if(historico.records.begin(), historico.records.end(),
                               [&](const Record& r) { return r.id == novo.id; });
  if (guardado != historico.records.end() && guardado->kind == RecordKind::blood) {
    // Two reports collected on one day share the id: the first one's results
    // must not vanish when the second is stored.
    std::unordered_set<std::string> chaves, rotulos, textos_novos;
    for (const auto& m : novo.metrics) chaves.insert(m.key);
    for (const auto& d : novo.details) rotulos.insert(d.label);
    // A stored text gives way to a new text of the same label and, through the next line, to a new
    // number of that label.
    for (const auto& t : resultados_em_texto(novo)) textos_novos.insert(t.label);
    for (const auto& m : novo.metrics) textos_novos.insert(m.label);

    std::vector<Metric> metricas;
    std::unordered_set<std::string> referencias_mantidas;
    for (const auto& m : guardado->metrics) {
      // On a shared key the new report wins: a stored 90 under a key that now brings 92 is
      // dropped, not kept as a second value.
      if (chaves.contains(m.key)) continue;
      metricas.push_back(m);
      referencias_mantidas.insert(rotulo_da_referencia(m.label));
    }
    // A result in text the new report does not bring stays too, by its label.
    std::unordered_set<std::size_t> textos_mantidos;
    for (const auto& t : resultados_em_texto(*guardado))
      if (!textos_novos.contains(t.label)) {
        // Texts are kept by detail index and their references by label, since a reference can only
        // be recognised by its label.
        textos_mantidos.insert(t.detalhe);
        referencias_mantidas.insert(rotulo_da_referencia(t.label));
      }
    std::vector<Detail> detalhes;
    // A stored reference stays only if its result stays and the new record has no detail with that
    // label. Otherwise an old range would be counted among the new references and shift which
    // result owns which.
    for (std::size_t k = 0; k < guardado->details.size(); ++k) {
      const Detail& d = guardado->details[k];
      if (textos_mantidos.contains(k) ||
          (detalhe_de_referencia(d) && referencias_mantidas.contains(d.label) && !rotulos.contains(d.label)))
        detalhes.push_back(d);
    }

    // Stored entries go ahead of the new ones in both lists, so metrics and references stay in the
    // same relative order.
    metricas.insert(metricas.end(), std::make_move_iterator(novo.metrics.begin()),
                    std::make_move_iterator(novo.metrics.end()));
    detalhes.insert(detalhes.end(), std::make_move_iterator(novo.details.begin()),
                    std::make_move_iterator(novo.details.end()));
    novo.metrics = std::move(metricas);
    novo.details = std::move(detalhes);
  }
  substituir_ou_acrescentar(historico, std::move(novo));
}

namespace {

// "1ª dosagem", "2ª dosagem", …
std::string ordem_da_dosagem(std::size_t n) {
  return std::to_string(n) + "ª dosagem";
}

}  // namespace

std::string rotulo_comum(const std::vector<std::string>& rotulos) {
  if (rotulos.empty()) return {};
  // Equal labels return before the split into words, so the label comes back exactly as written.
  if (std::ranges::all_of(rotulos, [&](const std::string& r) { return r == rotulos.front(); })) return rotulos.front();
  // These are views into the first label, so the caller's vector must outlive them; the result is
  // copied into a string at the end.
  std::vector<std::string_view> comuns = dividir_em_palavras(rotulos.front());
  for (const auto& r : rotulos) {
    const auto p = dividir_em_palavras(r);
    const auto [fim, _] = std::ranges::mismatch(comuns, p);
    // The shared run of words only ever shrinks. "Glicose - jejum" and "Glicose - 60 min" leave
    // "Glicose" and "-", and the dash is then dropped, which gives "Glicose".
    comuns.erase(fim, comuns.end());
  }
  // A dash or bracket left at the end says nothing ("Glicose -").
  while (!comuns.empty() && std::ranges::none_of(para_caracteres(comuns.back()), letra_ou_digito)) comuns.pop_back();
  if (comuns.empty()) return rotulos.front();
  std::string saida(comuns.front());
  for (std::size_t i = 1; i < comuns.size(); ++i) saida += " " + std::string(comuns[i]);
  return saida;
}

std::vector<std::string> partes_que_distinguem(const std::vector<DataHora>& coletas) {
  std::vector<std::string> partes(coletas.size());
  if (coletas.size() < 2) return partes;
  // The collection times, by minute when that tells them apart.
  std::vector<DataHora> horas;
  for (const auto& c : coletas)
    if (std::find(horas.begin(), horas.end(), c) == horas.end()) horas.push_back(c);
  std::unordered_set<std::string> minutos;
  for (const auto& h : horas) minutos.insert(formatar_data_hora(h, "%H:%M"));
  // The times 07:00:10 and 07:00:59 make two collections but a single minute text, so all parts
  // switch to seconds. The date is in neither format: the collections are expected to be of one
  // day.
  const char* formato = minutos.size() == horas.size() ? "%H:%M" : "%H:%M:%S";
  for (std::size_t k = 0; k < coletas.size(); ++k) {
    // The first counter is how many results share this collection time, the second the place of
    // this one among them, starting at 1. The times 07:00, 07:00 and 09:00 give "07:00, 1ª
    // dosagem", "07:00, 2ª dosagem" and "09:00".
    std::size_t na_coleta = 0, ordem = 0;
    for (std::size_t j = 0; j < coletas.size(); ++j)
      if (coletas[j] == coletas[k]) {
        ++na_coleta;
        if (j <= k) ++ordem;
      }
    if (horas.size() > 1) partes[k] = formatar_data_hora(coletas[k], formato);
    if (na_coleta > 1) partes[k] += (partes[k].empty() ? "" : ", ") + ordem_da_dosagem(ordem);
  }
  return partes;
}

std::vector<ResultadoDoDia> resultados_das_coletas(const std::vector<const Record*>& coletas) {
  std::vector<ResultadoDoDia> r;
  for (const Record* c : coletas) {
    // Ties are resolved on each stored record under its original labels, before the copies below
    // get their distinguishing suffix.
    const auto referencias = referencias_dos_resultados(*c);
    for (std::size_t k = 0; k < c->metrics.size(); ++k) {
      ResultadoDoDia d{c->metrics[k], std::nullopt, c->measuredAt};
      if (referencias[k]) d.referencia = c->details[*referencias[k]].value;
      r.push_back(std::move(d));
    }
  }

  // The results of each label, in order.
  std::unordered_map<std::string, std::vector<std::size_t>> do_rotulo;
  // Grouping covers all the collections together, so a label found once in each of two records
  // still counts as shared and gets its times.
  for (std::size_t k = 0; k < r.size(); ++k) do_rotulo[r[k].metrica.label].push_back(k);
  std::vector<std::string> partes(r.size());
  for (const auto& [rotulo, indices] : do_rotulo) {
    std::vector<DataHora> horas;
    for (const std::size_t k : indices) horas.push_back(r[k].coleta);
    const auto distinguem = partes_que_distinguem(horas);
    for (std::size_t i = 0; i < indices.size(); ++i) partes[indices[i]] = distinguem[i];
  }
  for (std::size_t k = 0; k < r.size(); ++k)
    if (!partes[k].empty()) r[k].metrica.label += " (" + partes[k] + ")";
  return r;
}

std::optional<Record> juntar_coletas_do_dia(const std::vector<Record>& records, Dia dia) {
  const Record* ultima = last_blood_record(records, dia);
  if (!ultima) return std::nullopt;
  std::vector<const Record*> coletas;
  // The day compared is that of the latest collection found, which may be earlier than the day
  // asked for. The stable sort below keeps collections of equal time in record order.
  for (const auto& r : records)
    if (r.kind == RecordKind::blood && r.measuredAt.dia == ultima->measuredAt.dia)
      coletas.push_back(&r);
  std::stable_sort(coletas.begin(), coletas.end(),
                   [](const Record* a, const Record* b) { return a->measuredAt < b->measuredAt; });

  // The copy brings the latest record's own fields; its metrics and details are cleared because
  // they come back in through the loop over all collections.
  Record junto = *ultima;
  junto.metrics.clear();
  junto.details.clear();
  for (auto& d : resultados_das_coletas(coletas)) {
    // The reference goes first because its label is read from the metric, which the next statement
    // moves away.
    if (d.referencia)
      junto.details.push_back({rotulo_da_referencia(d.metrica.label), std::move(*d.referencia)});
    junto.metrics.push_back(std::move(d.metrica));
  }
  // Details that are no result's reference stay, after them.
  for (const Record* c : coletas) {
    // The indices are valid only within their own record, so the ties are worked out again for
    // each collection.
    const auto referencias = referencias_dos_resultados(*c);
    for (std::size_t k = 0; k < c->details.size(); ++k)
      if (std::find(referencias.begin(), referencias.end(), std::optional<std::size_t>(k)) ==
          referencias.end())
        junto.details.push_back(c->details[k]);
  }
  return junto;
}

// --- Due status ------------------------------------------------------------------------

std::optional<BloodTestOverdue> blood_test_overdue(std::optional<Dia> coleta, std::uint32_t meses,
                                                   Dia hoje) {
  if (!coleta || meses == 0) return std::nullopt;
  const auto vencimento = somar_meses(*coleta, meses);
  // The due day itself is not overdue yet. A collection on 10/01 with an interval of 6 months is
  // due on 10/07, and the notice starts on 11/07, with 6 whole months elapsed.
  if (!vencimento || *vencimento >= hoje) return std::nullopt;
  const std::uint32_t desde = meses_desde(*coleta, hoje);
  BloodTestOverdue aviso;
  aviso.text = "Exame de sangue vencido: última coleta em " + formatar_dia(*coleta, "%d/%m/%Y") +
               ", há " + texto_de_meses(desde) + "; o combinado é reavaliar a cada " +
               texto_de_meses(meses) + ".";
  aviso.collectedOn = *coleta;
  aviso.dueOn = *vencimento;
  aviso.monthsSince = desde;
  aviso.intervalMonths = meses;
  return aviso;
}

Json para_json(const std::optional<BloodTestOverdue>& aviso) {
  if (!aviso) return Json();
  Json o = Json::objeto();
  o.com("collectedOn", para_json(aviso->collectedOn))
      .com("dueOn", para_json(aviso->dueOn))
      .com("monthsSince", aviso->monthsSince)
      .com("intervalMonths", aviso->intervalMonths)
      .com("note", aviso->text);
  return o;
}

// --- Iron stores -------------------------------------------------------------------------

std::optional<ReservaDeFerro> avaliar_reserva_de_ferro(std::optional<double> ferritina,
                                                       std::optional<double> hemoglobina, Sex sexo) {
  // Written as a negated comparison so that NaN is refused too; a test for "<= 0" would let it
  // through and grade it as adequate.
  if (!ferritina || !(*ferritina > 0)) return std::nullopt;
  ReservaDeFerro r;
  r.ferritinNgMl = *ferritina;
  // The limits belong to the upper band: 14.9 is deficiency, 15 is low and 50 is adequate.
  r.stores = *ferritina < 15   ? IronStores::deficiency
             : *ferritina < 50 ? IronStores::low
                               : IronStores::adequate;
  r.hemoglobinGdl = hemoglobina;
  // Any value of sexo other than female uses the 13.0 limit. A haemoglobin of 12.5 is therefore
  // anaemia there but not for female, and a value exactly on the limit is not anaemia.
  const double limiar = sexo == Sex::female ? 12.0 : 13.0;
  // A missing haemoglobin also gives false, so false alone does not mean a normal value:
  // hemoglobinGdl has to be read with it.
  r.anemia = hemoglobina && *hemoglobina > 0 && *hemoglobina < limiar;
  return r;
}

Json para_json(const std::optional<ReservaDeFerro>& reserva) {
  if (!reserva) return Json();
  Json o = Json::objeto();
  o.com("ferritinNgMl", reserva->ferritinNgMl)
      .com("stores", nome_da_reserva(reserva->stores))
      .com("hemoglobinGdl", numero_ou_nulo(reserva->hemoglobinGdl))
      .com("anemia", reserva->anemia);
  return o;
}

}  // namespace quorlane
