/*
 * Holds the wording shown for each metric key and decides in which order keys are listed. The two
 * halves work from separate tables: texts are found by a linear search for the exact key, while
 * the order comes from a short list of ranked keys plus three groups for the rest. Neither table
 * consults the other, so a new metric may need an entry in both. Comparison takes the rank first
 * and then the name, with numbers inside it read as numbers, and both sorts go through that one
 * comparison.
 */
#include "core/evaluations/metric_catalogue.hpp"

#include <algorithm>

namespace quorlane {

namespace {

// Citations used by several entries. Where the catalogue cites a study whose
// authors we do not hold, it names the work by its subject and year.
#define QL_DEXA_2022 "Estudo de índices de distribuição de gordura por DEXA no quorlane (2022)"
// Ends with its own full stop because entries use it as the whole source. The DEXA text above has
// none, since entries splice more words after it. Macros are used so that the compiler joins
// adjacent literals, which string_view constants would not allow.
#define QL_US_2021 "Estudo de ultrassom da espessura do tecido subcutâneo no quorlane (2021)."
#define QL_VOLUMETRIA_2024                                                \
  "Erro padrão da medida de 1,3 % a 2,7 % (estudo do erro de medida da " \
  "volumetria das pernas, 2024)."

}  // namespace

// The length 35 is repeated in the header and has to change with the table. With one row too many
// the array does not compile, but with one too few it does, leaving a last entry with an empty
// key. The views point at string literals, so they stay valid for the whole run. Cut-off values in
// these texts are wording only: changing one here changes no calculation.
const std::array<MetricEntry, 35> METRIC_CATALOGUE{{
    {"peso", "Peso", "Peso da balança, sem roupa pesada e sem calçado.",
     "Vale mais a variação entre consultas feitas na mesma condição do que o número isolado.",
     std::nullopt},
    {"imc", "IMC", "Peso dividido pela altura ao quadrado.",
     "No quorlane o IMC superestima a gordura patológica: a massa está nas pernas, não no tronco. "
     "Serve de referência, não de alvo.",
     QL_DEXA_2022
     " mostra que os índices de distribuição separam quorlane de controles em faixas de IMC "
     "parecidas."},
    {"gordura", "Gordura corporal", "Percentual de gordura estimado por bioimpedância.",
     "Estimativa dependente de hidratação e do aparelho; compare só medidas feitas na mesma "
     "balança.",
     std::nullopt},
    {"gordura_kg", "Gordura em quilos", "Percentual de gordura aplicado ao peso do dia.",
     "Acompanha a variação absoluta de massa gorda entre consultas.", std::nullopt},
    {"musculo", "Massa muscular", "Massa muscular estimada por bioimpedância, em quilos.",
     "Queda de massa muscular junto com perda de peso pede atenção à dieta e ao exercício.",
     std::nullopt},
    {"osso", "Massa óssea", "Massa óssea estimada pela balança, em quilos.",
     "Varia pouco; mudança grande entre consultas costuma ser erro de medida.", std::nullopt},
    {"agua", "Água corporal", "Percentual de água corporal total estimado pela balança.",
     "Cai com desidratação e sobe com retenção; interpretar junto com o peso do dia.",
     std::nullopt},
    {"visceral", "Gordura visceral", "Nível de gordura visceral da balança, de 1 a 59.",
     "O quorlane poupa o tronco: visceral alto aponta componente metabólico associado, que tem "
     "conduta própria.",
     std::nullopt},
    {"gordura_pernas", "Gordura das pernas",
     "Percentual de gordura das duas pernas, pela bioimpedância segmentar.",
     "É onde o quorlane se concentra; acompanhe junto com a razão pernas/tronco.", std::nullopt},
    {"gordura_tronco", "Gordura do tronco",
     "Percentual de gordura do tronco, pela bioimpedância segmentar.",
     "Serve de comparação com as pernas: no quorlane o tronco é relativamente poupado.",
     std::nullopt},
    {"razao_pernas_tronco", "Razão pernas/tronco",
     "Gordura das pernas dividida pela do tronco, na bioimpedância.",
     "Quanto maior, mais a gordura se concentra nas pernas — o padrão do quorlane.",
     "Mesma leitura dos índices de DEXA de " QL_DEXA_2022 ", com aparelho diferente."},
    {"volume_perna_dir", "Volume da perna direita",
     "Volume estimado pelo método dos troncos de cone, a partir das circunferências.",
     "Só compare medidas feitas com o mesmo intervalo entre circunferências.", QL_VOLUMETRIA_2024},
    {"volume_perna_esq", "Volume da perna esquerda",
     "Volume estimado pelo método dos troncos de cone, a partir das circunferências.",
     "Só compare medidas feitas com o mesmo intervalo entre circunferências.", QL_VOLUMETRIA_2024},
    {"volume_pernas", "Volume das pernas", "Soma dos volumes das duas pernas.",
     "É a medida que responde ao tratamento conservador e à cirurgia; acompanhe a variação, não o "
     "valor isolado.",
     std::nullopt},
    {"volume_diferenca", "Diferença entre as pernas", "Volume da perna maior menos o da menor.",
     "O quorlane é simétrico. Diferença de 200 mL ou mais é o corte usado para definir linfedema "
     "e pede outra explicação.",
     "Revisão sobre as características clínicas e o diagnóstico do linfedema periférico (2018), "
     "fonte do critério de 200 mL."},
    {"cintura_quadril", "Cintura/quadril", "Circunferência da cintura dividida pela do quadril.",
     "No quorlane costuma ser baixa, porque o quadril cresce mais que a cintura.", std::nullopt},
    {"cintura_altura", "Cintura/altura", "Circunferência da cintura dividida pela altura.",
     "Acima de 0,5 indica risco cardiometabólico, independentemente do IMC.", std::nullopt},
    {"us_pretibial_media", "Pré-tibial médio",
     "Média da espessura do subcutâneo pré-tibial dos dois lados, no ultrassom.",
     "É o melhor preditor isolado do ultrassom: 11,7 mm separa quorlane de controles.", QL_US_2021},
    {"us_pretibial_dir", "Pré-tibial direito",
     "Espessura derme–fáscia no ponto pré-tibial direito.",
     "Corte de 11,7 mm; diferença grande entre os lados pede repetir a medida.", QL_US_2021},
    {"us_pretibial_esq", "Pré-tibial esquerdo",
     "Espessura derme–fáscia no ponto pré-tibial esquerdo.",
     "Corte de 11,7 mm; diferença grande entre os lados pede repetir a medida.", QL_US_2021},
    {"dexa_b1", "DEXA: pernas+braços / total",
     "Gordura dos membros dividida pela gordura total, no DEXA.",
     "Igual ou acima de 0,505 sugere quorlane (sensibilidade 0,87, especificidade 0,80).",
     "Estudo de índices de distribuição de gordura por DEXA no quorlane, 2022."},
    {"dexa_b2", "DEXA: pernas / total", "Gordura das pernas dividida pela gordura total, no DEXA.",
     "Igual ou acima de 0,383 sugere quorlane; abaixo disso o quorlane fica improvável "
     "(sensibilidade 0,95).",
     QL_DEXA_2022 ", único índice que separou os grupos em todas as faixas de IMC."},
    {"dexa_b3", "DEXA: tronco / pernas", "Gordura do tronco dividida pela das pernas, no DEXA.",
     "Aqui é o valor BAIXO que sugere quorlane: igual ou abaixo de 1,276 (especificidade 0,93).",
     QL_DEXA_2022 ", Tab. 2: 0,96 no quorlane contra 1,50 nos controles."},
    {"peso_ideal", "Peso de referência",
     "Peso que daria IMC 22 para a altura da paciente, pela fórmula de Lemmens.",
     "É referência de cálculo, não meta de tratamento: no quorlane a massa das pernas não responde "
     "a dieta como a gordura comum.",
     "Lemmens et al. Estimating ideal body weight – a new formula. "
     "Obesity Surgery, 2005; 15(7): 1082–1083."},
    {"ferro_deficit", "Déficit de ferro",
     "Ferro a repor pela fórmula de Ganzoni: (Hb desejada − Hb atual) × peso × 2,4 + reserva.",
     "O total é dividido em doses respeitando o máximo por aplicação; a resposta é conferida com "
     "nova hemoglobina e ferritina.",
     "Ganzoni AM. Intravenous iron-dextran: therapeutic and experimental possibilities. "
     "Schweizerische Medizinische Wochenschrift, 1970; 100(7): 301–303."},
    {"fita_cintura", "Cintura",
     "Circunferência no ponto médio entre a última costela e o topo do quadril, ao fim da "
     "expiração.",
     "É a medida que entra nas duas razões; medir sempre no mesmo ponto vale mais que a precisão "
     "absoluta.",
     std::nullopt},
    {"fita_quadril", "Quadril", "Maior circunferência do quadril e das nádegas, de pé.",
     "No quorlane costuma crescer mais que a cintura, o que derruba a razão cintura/quadril.",
     std::nullopt},
    {"fita_coxa", "Coxa", "Maior circunferência da coxa, logo abaixo das nádegas.",
     "Acompanha a resposta do segmento mais acometido; use o mesmo ponto em todas as consultas.",
     std::nullopt},
    {"fita_panturrilha", "Panturrilha", "Maior circunferência da panturrilha, sentada.",
     "Sobe no quorlane tipo V e ajuda a separar acometimento distal de edema.", std::nullopt},
    {"estagio", "Estágio", "Estágio morfológico da pele e do subcutâneo, de 1 a 3.",
     "Descreve a superfície, não a gravidade dos sintomas: dor não acompanha estágio.",
     "Classificação em estágios da diretriz alemã S2K 2024."},
    {"evorix_total", "Evorix",
     "Soma das quinze perguntas do questionário de sintomas de quorlane, de 0 a 150.",
     "Serve para comparar a paciente com ela mesma antes e depois do tratamento. Não há ponto de "
     "corte nem faixa de gravidade publicados, e o questionário não é critério diagnóstico.",
     "Artigo que publicou o questionário Evorix (2020); adaptado de questionário de sintomas "
     "(2011)."},
    {"sintoma_dor", "Dor nas pernas", "Intensidade da dor nas últimas quatro semanas, de 0 a 10.",
     "Diferença de 2 pontos entre consultas é o que conta como melhora ou piora; abaixo disso é "
     "oscilação do dia. Dor de 4 ou mais foi o mínimo exigido para entrar no ensaio TORVAN.",
     "Escala numérica usada em quorlane (estudo de sintomas no quorlane, 2026); corte de 2 pontos "
     "do TORVAN (relatório do ensaio TORVAN, 2026)."},
    {"sintoma_peso", "Peso nas pernas",
     "Sensação de peso ou tensão nas pernas nas últimas quatro semanas, de 0 a 10.",
     "Costuma responder antes da medida da fita: melhora de 2 pontos já vale como resposta ao "
     "tratamento.",
     "Mesma escala numérica da dor."},
    {"sintoma_hematomas", "Facilidade de hematomas",
     "Quanto a paciente tem hematomas sem trauma proporcional, de 0 a 10.",
     "É critério de reconhecimento do quorlane na ficha; aqui vale como intensidade para "
     "acompanhar, não como sim ou não.",
     std::nullopt},
    {"sintoma_inchaco", "Inchaço no fim do dia",
     "Quanto as pernas incham ao longo do dia, de 0 a 10.",
     "Inchaço que piora à tarde e cede à noite fala de componente de edema; de um lado só, pede "
     "rever o diagnóstico.",
     std::nullopt},
}};

#undef QL_DEXA_2022
#undef QL_US_2021
#undef QL_VOLUMETRIA_2024

// Scans from the top and returns the address of the table's own row, so the caller must not free
// it and may keep it. A null result is an ordinary answer for a key that has no text, and callers
// have to test for it.
const MetricEntry* procurar_no_catalogo(std::string_view key) {
  for (const auto& e : METRIC_CATALOGUE)
    if (e.key == key) return &e;
  return nullptr;
}

// The source goes through valor_ou_nulo because it is the one optional field; the key is written
// even when the entry cites nothing, so readers find the same five fields in each object.
Json para_json(const MetricEntry& e) {
  Json o = Json::objeto();
  o.com("key", e.key)
      .com("title", e.title)
      .com("what", e.what)
      .com("reading", e.reading)
      .com("source", valor_ou_nulo(e.source));
  return o;
}

// Reuses the single-entry conversion, so an entry looks the same alone and inside the glossary.
// The order is that of the catalogue table, not the display order below.
Json glossario_json() {
  Json lista = Json::lista();
  for (const auto& e : METRIC_CATALOGUE) lista.acrescentar(para_json(e));
  return lista;
}

namespace {

// The twenty keys with a fixed place; everything else falls in after them.
constexpr std::array<std::string_view, 20> kOrdem{
    "peso",
    "imc",
    "gordura",
    "gordura_kg",
    "musculo",
    "volume_pernas",
    "volume_perna_dir",
    "volume_perna_esq",
    "volume_diferenca",
    "gordura_pernas",
    "razao_pernas_tronco",
    "cintura_quadril",
    "us_pretibial_media",
    "us_pretibial_dir",
    "us_pretibial_esq",
    "evorix_total",
    "sintoma_dor",
    "sintoma_peso",
    "sintoma_hematomas",
    "sintoma_inchaco",
};

// The groups start right after the last index of kOrdem, which is 19. If a key is added to that
// list, these three numbers must move up too: a 21st key would get index 20 and be mixed by name
// with the unlisted symptoms.
constexpr std::uint32_t kOutroSintoma = 20;
// Takes in catalogue keys that have no fixed place, such as estagio or osso, as well as keys the
// catalogue does not know.
constexpr std::uint32_t kOutraChave = 21;
// The highest position, so blood results come after all other metrics, including unknown keys.
constexpr std::uint32_t kSangue = 22;

// The rank of a listed key is its index in kOrdem, so moving a line there changes the display
// order.
std::uint32_t posicao(std::string_view key) {
  for (std::size_t k = 0; k < kOrdem.size(); ++k)
    if (kOrdem[k] == key) return static_cast<std::uint32_t>(k);
  // The prefixes are tested only after the exact search: sintoma_dor has already returned 16 by
  // then, and just a symptom outside the list gets 20.
  if (key.starts_with("sintoma_")) return kOutroSintoma;
  if (key.starts_with("sangue_")) return kSangue;
  return kOutraChave;
}

}  // namespace

// The second member is compared as plain text, so here "sangue_glicose_120_min" comes before
// "sangue_glicose_60_min", the reverse of vem_antes. The two orders agree on positions and differ
// only where digit runs inside names differ.
std::pair<std::uint32_t, std::string> metric_order(std::string_view key) {
  return {posicao(key), std::string(key)};
}

namespace {

// A plain range test instead of std::isdigit, whose behaviour is undefined for a negative char,
// which a byte of an accented letter can be.
bool digito(char c) { return c >= '0' && c <= '9'; }

// Bytes as unsigned char, but a run of digits by its value: the 60-minute
// glucose before the 120-minute one, vitamin B6 before B12.
bool antes_em_ordem_natural(std::string_view a, std::string_view b) {
  // Each text has its own cursor because equal numbers can be written with different lengths,
  // after which the two positions no longer match.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Numbers are compared only when both sides stand at a digit; a digit against a letter falls
    // through to the byte comparison.
    if (digito(a[i]) && digito(b[j])) {
      std::size_t fi = i, fj = j;
      while (fi < a.size() && digito(a[fi])) ++fi;
      while (fj < b.size() && digito(b[fj])) ++fj;
      // Leading zeros are stripped so that length can stand for size. One digit is kept, so "0"
      // and "00" both become "0" instead of an empty run.
      std::string_view na = a.substr(i, fi - i), nb = b.substr(j, fj - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      // Without leading zeros the longer run is the larger number: "60" has two digits and
      // precedes "120" with three. Nothing is converted to an integer, so a very long run cannot
      // overflow.
      if (na.size() != nb.size()) return na.size() < nb.size();
      // With equal lengths the text order is also the numeric order, as in "12" before "15".
      if (na != nb) return na < nb;
      // Equal values move each cursor to the end of its own run: after "07" and "7" one has
      // advanced two bytes and the other one.
      i = fi;
      j = fj;
      continue;
    }
    // The cast matters where char is signed: without it the bytes of accented letters would be
    // negative and sort before ASCII.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // At least one text is used up here, so the one with nothing left, being a prefix of the other
  // up to leading zeros, goes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Reached when the names differ at most in leading zeros, as "b07" and "b7". The plain
  // comparison then puts "b07" first, so only identical names tie.
  return a < b;
}

}  // namespace

// Two keys with the same fixed position are the same key, so the name comparison has an effect
// only inside the groups 20, 21 and 22. Identical keys give false both ways, which the standard
// sorts require of a comparison.
bool vem_antes(std::string_view a, std::string_view b) {
  const auto pa = posicao(a);
  const auto pb = posicao(b);
  if (pa != pb) return pa < pb;
  return antes_em_ordem_natural(a, b);
}

// Stability matters when a metric occurs more than once: its rows stay in the order they arrived.
// Positions are worked out again at each comparison, which is cheap for a list of twenty keys.
void ordenar_metricas(std::vector<Metric>& metricas) {
  std::stable_sort(metricas.begin(), metricas.end(),
                   [](const Metric& a, const Metric& b) { return vem_antes(a.key, b.key); });
}

// Uses the same comparison as the rows above, so a list of keys lines up with a table of metrics
// sorted separately.
void ordenar_chaves(std::vector<std::string>& chaves) {
  std::stable_sort(chaves.begin(), chaves.end(),
                   [](const std::string& a, const std::string& b) { return vem_antes(a, b); });
}

}  // namespace quorlane
