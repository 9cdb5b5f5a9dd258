/*
 * Compares one scale weighing with a patient's stored records and the clinician's choices, and
 * turns a weighing into a line for a spreadsheet. The history checks each return at most one
 * doubt, and conferir_pesagem_com_a_paciente runs them in a fixed order and stops at the first
 * one, so the order decides which doubt is shown. Records that fail pesagem_dela take no part in
 * those checks. Matching a weighing against a stored copy and wording the doubt about another
 * patient are separate steps that do not consult the history. The spreadsheet part builds a title
 * line and a value line that agree only by column position.
 */
#include "core/imports/weighing_check.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "core/common/date_time.hpp"
#include "core/common/numbers.hpp"

namespace quorlane {

namespace {

// The titles pair with the cells of linha_da_planilha by position alone. Adding, removing or
// moving one here needs the same change there, or values land under the wrong title with no
// compile error.
constexpr std::array<std::string_view, 36> kCabecalho{
    "Nome",
    "data",
    "hora",
    "idade",
    "altura",
    "Atividade",
    "peso(kg)",
    "imc",
    "Nível de gordura visceral",
    "gordura corporal",
    "gordura total",
    "braco esquerdo gordura",
    "braco direito gordura",
    "perna esquerda gordura",
    "perna direita gordura",
    "tronco gordura",
    "massa muscular",
    "braço esquerdo massa muscular",
    "braço direito massa muscular",
    "perna esquerda massa muscular",
    "perna direita massa muscular",
    "tronco massa muscular",
    "massa ossea",
    "gasto energético total",
    "idade metabolica",
    "total de agua corporal",
    "genero",
    "Razão MMII:Tronco",
    "Razão MMII:(Tronco+MMSS)",
    "Razão MMII:MMSS",
    "Volume MID",
    "Volume MIE",
    "Trunk to leg Volume Ratio",
    "Trunk to leg Volume Ratio diferenca do normal",
    "Trunk to Leg Fat Mass Ratio",
    "Trunk to Leg Fat Mass Ratio diferenca do normal",
};

// The stored weighings that say something of her.
bool pesagem_dela(const Record& r) { return r.kind == RecordKind::bioimpedance && !guardada_com_duvida(r); }

std::string sexo_por_extenso(Sex s) { return s == Sex::male ? "masculino" : "feminino"; }

std::string consulta_de(const Record& r) { return " (consulta de " + formatar_data_hora(r.measuredAt, "%d/%m/%Y") + ")"; }

// The height a record implies, from its weight and BMI; none without both.
std::optional<double> altura_do_registro(const Record& r) {
  const Metric* peso = primeira_metrica(r, "peso");
  const Metric* imc = primeira_metrica(r, "imc");
  // Written as !(x > 0) so that a NaN is turned away together with zero and negatives, before the
  // division and the square root.
  if (!peso || !imc || !(peso->value > 0) || !(imc->value > 0)) return std::nullopt;
  // BMI is kg/m², so the height in metres is the root of weight over BMI: 70 kg with a BMI of 25
  // gives sqrt(2.8) = 1.673, that is 167.3 cm.
  return std::sqrt(peso->value / imc->value) * 100;
}

}  // namespace

// The first record that yields a height settles the answer, whether it agrees or not; later ones
// are not consulted. Records without a usable weight and BMI are passed over, and with none left
// there is no doubt.
std::optional<IdentityCheck> conferir_altura_com_historico(const Measurement& pesagem,
                                                           const History& historico) {
  for (const Record& r : historico.records) {
    if (!pesagem_dela(r)) continue;
    const auto esperada = altura_do_registro(r);
    if (!esperada) continue;
    // Exactly 3 cm apart still agrees. Against an implied 167.3 cm, a weighing of 165.5 passes and
    // one of 171.0 is doubted.
    if (!(std::abs(pesagem.heightCm - *esperada) > 3)) return std::nullopt;
    return IdentityCheck{pesagem.slot,
                         "heightDiffersFromHistory",
                         "a pesagem tem " + numero_com_virgula(pesagem.heightCm, 1) +
                             " cm e as consultas guardadas indicam cerca de " +
                             numero_com_virgula(*esperada, 1) + " cm" + consulta_de(r),
                         {pesagem.id}};
  }
  return std::nullopt;
}

// Unlike the height and age checks, an agreeing record does not end the search: a single stored
// measurement of the other sex is enough to raise the doubt, wherever it stands in the history.
std::optional<IdentityCheck> conferir_sexo_com_historico(const Measurement& pesagem, const History& historico) {
  for (const Record& r : historico.records) {
    if (!pesagem_dela(r) || !r.measurement || r.measurement->sex == pesagem.sex) continue;
    return IdentityCheck{pesagem.slot,
                         "sexDiffersFromHistory",
                         "a pesagem é de sexo " + sexo_por_extenso(pesagem.sex) +
                             " e as consultas guardadas são de sexo " + sexo_por_extenso(r.measurement->sex) +
                             consulta_de(r),
                         {pesagem.id}};
  }
  return std::nullopt;
}

// Ages the first usable stored age by the time between the two dates and compares the result with
// the weighing's own age. As with height, that first record decides alone.
std::optional<IdentityCheck> conferir_idade_com_historico(const Measurement& pesagem, const History& historico) {
  // An age of zero or less counts as unknown, here and in the stored measurement below, so it
  // raises no doubt.
  if (!(pesagem.ageYears > 0)) return std::nullopt;
  for (const Record& r : historico.records) {
    if (!pesagem_dela(r) || !r.measurement || !(r.measurement->ageYears > 0)) continue;
    // Whole days between the two, as the card's own check counts them.
    const std::int64_t dias = (segundos_desde_epoca(pesagem.measuredAt) - segundos_desde_epoca(r.measuredAt)) / 86400;
    // The day count is negative when the weighing is older than the record, which lowers the
    // expected age. A stored age of 40 and 730 days give 40 + 1.9986 = 41.9986, so 41 and 42 pass
    // and 43 is doubted.
    const double esperada = r.measurement->ageYears + static_cast<double>(dias) / 365.25;
    if (!(std::abs(pesagem.ageYears - esperada) > 1)) return std::nullopt;
    return IdentityCheck{pesagem.slot,
                         "ageDiffersFromHistory",
                         "a pesagem tem " + numero_com_virgula(pesagem.ageYears, 0) +
                             " anos de idade e as consultas guardadas indicam cerca de " +
                             numero_com_virgula(esperada, 0) + consulta_de(r),
                         {pesagem.id}};
  }
  return std::nullopt;
}

// An empty result means no doubt was found. Picking the weighing on the card waives only the final
// notConfirmed; a disagreement in sex, height or age is still reported.
std::optional<IdentityCheck> conferir_pesagem_com_a_paciente(const Measurement& pesagem, const History& historico,
                                                             const EscolhasDoClinico& escolhas) {
  if (auto d = conferir_sexo_com_historico(pesagem, historico)) return d;
  if (escolhas.sexo && *escolhas.sexo != pesagem.sex)
    return IdentityCheck{pesagem.slot,
                         "sexDiffersFromChoice",
                         "a pesagem é de sexo " + sexo_por_extenso(pesagem.sex) + " e o sexo escolhido no topo é " +
                             (*escolhas.sexo == Sex::male ? "Masculino" : "Feminino"),
                         {pesagem.id}};
  if (auto d = conferir_altura_com_historico(pesagem, historico)) return d;
  if (auto d = conferir_idade_com_historico(pesagem, historico)) return d;
  // Must stay after the comparisons above, or a picked weighing would skip them.
  if (escolhas.pesagem_escolhida) return std::nullopt;
  // Nobody picked it for her: it is hers only if a weighing of hers agrees.
  // The sex chosen at the top agrees with every weighing of that sex, so on
  // its own it tells nobody apart.
  for (const Record& r : historico.records)
    if (pesagem_dela(r) && (r.measurement || altura_do_registro(r))) return std::nullopt;
  // Reached only when nothing disagreed, nobody picked the weighing and no usable record had a
  // measurement or an implied height to compare with.
  return IdentityCheck{pesagem.slot,
                       "notConfirmed",
                       escolhas.sexo ? "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada "
                                       "com que conferi-la (o sexo escolhido no topo, " +
                                           std::string(*escolhas.sexo == Sex::male ? "Masculino" : "Feminino") +
                                           ", não diz de quem é)"
                                     : "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada "
                                       "nem sexo escolhido no topo com que conferi-la",
                       {pesagem.id}};
}

// Equality is exact, with no tolerance on height or weight, and the id is left out of the
// comparison. A record stored with a doubt can match too, since pesagem_dela is not asked here.
bool e_a_mesma_pesagem(const Record& registro, const Measurement& pesagem) {
  if (registro.kind != RecordKind::bioimpedance || !registro.measurement) return false;
  const Measurement& guardada = *registro.measurement;
  return guardada.measuredAt == pesagem.measuredAt && guardada.slot == pesagem.slot && guardada.sex == pesagem.sex &&
         guardada.heightCm == pesagem.heightCm && guardada.weightKg == pesagem.weightKg;
}

// Expects at least one name, as the sentence ends with them.
IdentityCheck pesagem_de_outro_paciente(const Measurement& pesagem, const std::vector<std::string>& nomes) {
  std::string quem;
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    // Commas between names and " e " before the last: three names read "A, B e C", two read "A e
    // B".
    if (i > 0) quem += i + 1 == nomes.size() ? " e " : ", ";
    quem += nomes[i];
  }
  return IdentityCheck{pesagem.slot, "storedForAnotherPatient", "esta pesagem já está no histórico de " + quem,
                       {pesagem.id}};
}

// Missing and non-finite values give an empty string, which leaves an empty cell in the
// spreadsheet line.
std::string format_trimmed_number(std::optional<double> valor) {
  if (!valor || !std::isfinite(*valor)) return {};
  std::string t = numero_com_ponto(*valor, 6);
  while (!t.empty() && t.back() == '0') t.pop_back();
  // The zeros stop at the point, so whole numbers keep their own: "100.000000" becomes "100." and
  // then "100", and "0.000000" becomes "0".
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

std::string cabecalho_da_planilha() {
  std::string linha;
  for (const auto nome : kCabecalho) {
    // Testing for an empty line works as a first-item test because the first title is not empty.
    if (!linha.empty()) linha += '\t';
    linha += nome;
  }
  return linha;
}

std::string linha_da_planilha(const Measurement& m, const BioimpedanceEvaluation& a,
                              std::string_view nome) {
  using Razao = BioimpedanceEvaluation::RatioWithReference;
  const auto& razoes = a.ratios;
  const auto& volumes = a.volumes;
  // Takes a pointer to a member, so one lambda serves every ratio; when the evaluation has no
  // ratios, each of those cells comes out empty.
  const auto razao = [&](auto campo) -> std::optional<double> {
    if (!razoes) return std::nullopt;
    return (*razoes).*campo;
  };
  const auto volume = [&](auto campo) -> std::optional<double> {
    if (!volumes) return std::nullopt;
    return (*volumes).*campo;
  };
  // Two levels can be absent here: the volumes as a whole, and the single ratio inside them.
  const auto valor_de =
      [&](std::optional<Razao> BioimpedanceEvaluation::Volumes::*campo) -> std::optional<double> {
    if (!volumes || !((*volumes).*campo)) return std::nullopt;
    return ((*volumes).*campo)->value;
  };
  // Signed distance from the reference: a value of 1.2 against 1.0 gives 0.2, and a value below
  // its reference gives a negative number.
  const auto diferenca_de =
      [&](std::optional<Razao> BioimpedanceEvaluation::Volumes::*campo) -> std::optional<double> {
    if (!volumes || !((*volumes).*campo)) return std::nullopt;
    return ((*volumes).*campo)->value - ((*volumes).*campo)->reference;
  };
  using V = BioimpedanceEvaluation::Volumes;
  using R = BioimpedanceEvaluation::Ratios;
  const auto n = [](std::optional<double> v) { return format_trimmed_number(v); };

  // The order follows kCabecalho. A missing value still takes its place as an empty string, which
  // keeps the later columns aligned. Sex is written as "1" for male and "2" otherwise.
  const std::array<std::string, 36> celulas{
      std::string(nome),
      formatar_data_hora(m.measuredAt, "%Y-%m-%d"),
      formatar_data_hora(m.measuredAt, "%H:%M:%S"),
      n(m.ageYears),
      n(m.heightCm),
      m.activityLevel ? n(static_cast<double>(*m.activityLevel)) : std::string(),
      n(m.weightKg),
      n(a.bmi.value),
      n(m.visceralFatRating),
      n(m.bodyFatPercent),
      n(a.bodyFat.massKg),
      n(m.armLeftFatPercent),
      n(m.armRightFatPercent),
      n(m.legLeftFatPercent),
      n(m.legRightFatPercent),
      n(m.trunkFatPercent),
      n(m.muscleKg),
      n(m.armLeftMuscleKg),
      n(m.armRightMuscleKg),
      n(m.legLeftMuscleKg),
      n(m.legRightMuscleKg),
      n(m.trunkMuscleKg),
      n(m.boneKg),
      n(m.dailyEnergyKcal),
      n(m.metabolicAgeYears),
      n(m.bodyWaterPercent),
      m.sex == Sex::male ? "1" : "2",
      n(razao(&R::legsToTrunk)),
      n(razao(&R::legsToTrunkAndArms)),
      n(razao(&R::legsToArms)),
      n(volume(&V::legRight)),
      n(volume(&V::legLeft)),
      n(valor_de(&V::trunkToLegsVolume)),
      n(diferenca_de(&V::trunkToLegsVolume)),
      n(valor_de(&V::trunkToLegsFatMass)),
      n(diferenca_de(&V::trunkToLegsFatMass)),
  };
  std::string linha;
  for (std::size_t i = 0; i < celulas.size(); ++i) {
    // Tests the index rather than an empty line, because the name in the first cell may be empty
    // and its tab is still needed.
    if (i > 0) linha += '\t';
    linha += celulas[i];
  }
  return linha;
}

}  // namespace quorlane
