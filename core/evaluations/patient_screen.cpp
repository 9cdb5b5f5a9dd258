/*
 * Turns one bioimpedance weighing into a screen of dials, fat by body part and a radar of the
 * limbs, compares it with an earlier weighing and writes the result as JSON. The weighing is
 * evaluated first, then the latest bioimpedance record from an earlier day is looked up, and both
 * go to the builder. If that record kept its measurement, it is evaluated again and passed through
 * the same dial code, so old and new values are matched by dial key. Parts whose data is missing
 * are left out, while the JSON keeps a field for each of them.
 */
#include "core/evaluations/patient_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/common/numbers.hpp"
#include "core/evaluations/metric_catalogue.hpp"

namespace quorlane {

namespace {

// A value printed whole, an exact half going to the even neighbour.
std::string inteiro(double v) {
  return numero_com_virgula(v, 0);
}

// A note that shows a number, or no note when the number is not finite (a
// weight or height near the limits of a double): "inf kg" tells nobody
// anything.
std::string nota_com(double v, std::string_view antes, std::string_view depois) {
  if (!std::isfinite(v)) return {};
  return std::string(antes) + inteiro(v) + std::string(depois);
}

// Labels come from the metric catalogue, so a title changed there changes here too; a key without
// an entry is shown as it is.
std::string titulo(std::string_view key) {
  const MetricEntry* e = procurar_no_catalogo(key);
  return e ? std::string(e->title) : std::string(key);
}

// Weight and BMI have a dial in each result; the others need both the measured value and the
// evaluation that supplies their limits. The keys must match the metric keys in the history,
// because build_patient_screen uses them to find earlier values.
std::vector<Dial> mostradores(const BioimpedanceEvaluation& a) {
  std::vector<Dial> d;
  const Measurement& p = a.measurement;
  const double w = p.weightKg;
  const double r = a.weight.referenceKg;

  // Zero and NaN both fail this test and take the branch without a reference.
  if (r > 0) {
    // The scale follows the reference weight: 60 kg gives 42 to 108. The lower end is held at 20
    // kg, so a reference of 25 gives 20 to 45 instead of starting at 17.5. No healthy limits are
    // passed, so the status is "unknown".
    d.push_back(dial_entry("peso", titulo("peso"), w, "kg", std::max(0.7 * r, 20.0), 1.8 * r,
                           std::nullopt, std::nullopt, r,
                           nota_com(r, "referência de ", " kg para a sua altura")));
  } else {
    // Without a reference the scale is built around the weight itself: 40 kg gives 24 to 64, which
    // puts the needle at 0.4. Below about 16.7 kg the floor of 10 kg takes over and the needle
    // moves lower.
    d.push_back(dial_entry("peso", titulo("peso"), w, "kg", std::max(0.6 * w, 10.0), 1.6 * w,
                           std::nullopt, std::nullopt, std::nullopt,
                           "sem peso de referência: em menor de 18 anos ele vem da curva de "
                           "crescimento"));
  }

  // A minor gets the same scale but no healthy limits, because the adult ones do not apply; the
  // status is therefore "unknown" and the note explains why.
  if (a.minor) {
    d.push_back(dial_entry("imc", titulo("imc"), a.bmi.value, "kg/m²", 15, 45, std::nullopt,
                           std::nullopt, std::nullopt,
                           "em menor de 18 anos, o IMC se lê por curva de crescimento"));
  } else {
    d.push_back(dial_entry("imc", titulo("imc"), a.bmi.value, "kg/m²", 15, 45, 18.5, 25.0,
                           std::nullopt,
                           "no quorlane o IMC conta só parte da história: a gordura das pernas "
                           "pesa aqui"));
  }

  // The reference serves both as upper limit and as mark on the dial. With no lower limit the
  // status cannot be "below": for a reference of 30, a value of 30 is "within" and 30.1 is
  // "above".
  if (p.bodyFatPercent && a.bodyFat.referencePercent) {
    const double ref = *a.bodyFat.referencePercent;
    d.push_back(dial_entry("gordura", titulo("gordura"), *p.bodyFatPercent, "%", 5, 60,
                           std::nullopt, ref, ref,
                           nota_com(ref, "referência de ", " % para a sua idade")));
  }

  // The unit is empty because this is a rating; nota_de_mudanca takes an empty unit as the sign to
  // speak in whole numbers.
  if (p.visceralFatRating && a.visceralFat) {
    const double maximo = a.visceralFat->healthyMax;
    d.push_back(dial_entry("visceral", titulo("visceral"), *p.visceralFatRating, "", 1, 30,
                           std::nullopt, maximo, std::nullopt, "saudável até " + inteiro(maximo)));
  }

  if (p.bodyWaterPercent && a.bodyWater) {
    const auto& agua = *a.bodyWater;
    std::string nota;
    // The note follows the status already set by the evaluation, whereas dial_entry derives the
    // dial's status from low and high. A change to how limits are treated has to reach both, or
    // words and status would disagree.
    switch (agua.status) {
      case WaterStatus::below:
        nota = "abaixo da faixa: beber água ao longo do dia";
        break;
      case WaterStatus::within:
        nota = "faixa de " + inteiro(agua.low) + " a " + inteiro(agua.high) + " %";
        break;
      case WaterStatus::above:
        nota = "acima da faixa";
        break;
    }
    d.push_back(dial_entry("agua", titulo("agua"), *p.bodyWaterPercent, "%", 30, 70, agua.low,
                           agua.high, std::nullopt, nota));
  }
  return d;
}

// Lists arms, trunk and legs in that order, using the mean of the two sides for the limbs. A part
// without a value is skipped, so the list may be empty.
std::vector<BodySegment> corpo(const BioimpedanceEvaluation& a) {
  std::vector<BodySegment> c;
  const auto& f = a.segments.fat;
  const auto& total = a.measurement.bodyFatPercent;
  auto acrescentar = [&](std::string_view key, std::string_view label, double gordura) {
    BodySegment s{std::string(key), std::string(label), gordura, std::nullopt};
    // Above 1 means the part is fatter than the body as a whole: legs at 45 % in a body at 36 %
    // give 1.25. The test keeps a zero or NaN total from being the divisor.
    if (total && *total > 0) s.relativeToBody = gordura / *total;
    c.push_back(std::move(s));
  };
  if (f.armsMean) acrescentar("bracos", "Braços", *f.armsMean);
  if (f.trunk) acrescentar("tronco", "Tronco", *f.trunk);
  if (f.legsMean) acrescentar("pernas", "Pernas", *f.legsMean);
  return c;
}

// Pointers to members let one table read the same limb from the current and from the earlier
// measurement.
struct EixoDoRadar {
  std::string_view key;
  std::string_view label;
  std::optional<double> Measurement::*gordura;
  std::optional<double> Measurement::*musculo;
};

// Around the body: trunk, left arm, left leg, right leg, right arm.
constexpr std::array<EixoDoRadar, 5> kEixos{{
    {"tronco", "Tronco", &Measurement::trunkFatPercent, &Measurement::trunkMuscleKg},
    {"braco_esq", "Braço esquerdo", &Measurement::armLeftFatPercent, &Measurement::armLeftMuscleKg},
    {"perna_esq", "Perna esquerda", &Measurement::legLeftFatPercent, &Measurement::legLeftMuscleKg},
    {"perna_dir", "Perna direita", &Measurement::legRightFatPercent,
     &Measurement::legRightMuscleKg},
    {"braco_dir", "Braço direito", &Measurement::armRightFatPercent,
     &Measurement::armRightMuscleKg},
}};

// The largest present value, NaN passed over; 0 when none.
double maior_presente(const std::vector<std::optional<double>>& valores) {
  std::optional<double> m;
  for (const auto& v : valores) {
    // A NaN taken first would stay as the maximum, since no later value compares greater than it.
    if (!v || std::isnan(*v)) continue;
    if (!m || *v > *m) m = *v;
  }
  return m.value_or(0.0);
}

// The negated test also turns away a NaN maximum. Finite values stay at or below 1, because the
// maximum was taken over the same set of values.
std::optional<double> fracao(const std::optional<double>& v, double maximo) {
  if (!v || !(maximo > 0)) return std::nullopt;
  return *v / maximo;
}

// Works in two passes: the first gathers the values of both exams to find one maximum for fat and
// one for muscle, the second divides by them. The shared scale makes the two outlines comparable:
// leg fat of 50 % now and 40 % before gives 1.0 and 0.8, where separate scales would hide the
// change.
std::optional<Radar> radar(const Measurement& atual, const Measurement* anterior) {
  std::vector<std::optional<double>> gorduras, musculos;
  for (const auto& e : kEixos) {
    gorduras.push_back(atual.*e.gordura);
    musculos.push_back(atual.*e.musculo);
    if (anterior) {
      gorduras.push_back(anterior->*e.gordura);
      musculos.push_back(anterior->*e.musculo);
    }
  }
  const double fat_max = maior_presente(gorduras);
  const double muscle_max = maior_presente(musculos);
  // One kind of value is enough for a radar; the positions of the other kind then stay empty
  // through fracao.
  if (fat_max <= 0 && muscle_max <= 0) return std::nullopt;

  Radar r;
  r.fatMax = fat_max;
  r.muscleMax = muscle_max;
  // Each axis is added even when its values are missing, so the five points keep their places
  // around the body.
  for (const auto& e : kEixos) {
    RadarAxis x;
    x.key = e.key;
    x.label = e.label;
    x.fatPercent = atual.*e.gordura;
    x.fatPosition = fracao(atual.*e.gordura, fat_max);
    x.muscleKg = atual.*e.musculo;
    x.musclePosition = fracao(atual.*e.musculo, muscle_max);
    if (anterior) {
      x.previousFatPosition = fracao(anterior->*e.gordura, fat_max);
      x.previousMusclePosition = fracao(anterior->*e.musculo, muscle_max);
    }
    r.axes.push_back(std::move(x));
  }

  // Right and left are compared for the current measurement only, and the trunk has no row because
  // it has no sides.
  struct Lado {
    std::string_view key, label;
    std::optional<double> Measurement::*direita;
    std::optional<double> Measurement::*esquerda;
    std::string_view unit;
  };
  constexpr std::array<Lado, 4> kLados{{
      {"gordura_bracos", "Gordura dos braços", &Measurement::armRightFatPercent,
       &Measurement::armLeftFatPercent, "%"},
      {"gordura_pernas", "Gordura das pernas", &Measurement::legRightFatPercent,
       &Measurement::legLeftFatPercent, "%"},
      {"musculo_bracos", "Músculo dos braços", &Measurement::armRightMuscleKg,
       &Measurement::armLeftMuscleKg, "kg"},
      {"musculo_pernas", "Músculo das pernas", &Measurement::legRightMuscleKg,
       &Measurement::legLeftMuscleKg, "kg"},
  }};
  // A pair with a missing side yields nothing, so the list holds from none to four rows.
  for (const auto& l : kLados)
    if (auto s = side_comparison(l.key, l.label, atual.*l.direita, atual.*l.esquerda, l.unit))
      r.sides.push_back(std::move(*s));
  return r;
}

// The pointer goes into the given vector and is valid only while that vector is neither changed
// nor destroyed.
const Dial* mostrador(const std::vector<Dial>& ds, std::string_view key) {
  for (const auto& d : ds)
    if (d.key == key) return &d;
  return nullptr;
}

Json dial_json(const Dial& d) {
  Json o = Json::objeto();
  o.com("key", d.key)
      .com("label", d.label)
      .com("value", numero_ou_nulo(d.value))
      .com("unit", d.unit)
      .com("position", numero_ou_nulo(d.position))
      .com("min", numero_ou_nulo(d.min))
      .com("max", numero_ou_nulo(d.max))
      .com("healthyLow", numero_ou_nulo(d.healthyLow))
      .com("healthyHigh", numero_ou_nulo(d.healthyHigh))
      .com("reference", numero_ou_nulo(d.reference))
      .com("status", d.status)
      .com("note", d.note)
      .com("previous", numero_ou_nulo(d.previous))
      .com("previousPosition", numero_ou_nulo(d.previousPosition))
      .com("changeNote", valor_ou_nulo(d.changeNote));
  return o;
}

}  // namespace

// The negated test covers an empty or reversed range as well as the NaN bounds set by dial_entry,
// and avoids a division by zero. On a scale of 42 to 108, a weight of 60 lies at 18/66, about
// 0.27, and one of 120 is held at 1.
double posicao_no_mostrador(double value, double minimo, double maximo) {
  if (!std::isfinite(value) || !(maximo > minimo)) return 0.0;
  return std::clamp((value - minimo) / (maximo - minimo), 0.0, 1.0);
}

Dial dial_entry(std::string_view key, std::string_view label, double value, std::string_view unit,
                double minimo, double maximo, std::optional<double> faixa_baixa,
                std::optional<double> faixa_alta, std::optional<double> reference,
                std::string_view note) {
  // A range turned around (an absurd height puts the weight's reference
  // near zero) or past the doubles' limits is left out, not drawn backwards.
  if (!(std::isfinite(minimo) && std::isfinite(maximo) && minimo < maximo))
    minimo = maximo = std::numeric_limits<double>::quiet_NaN();
  // The value is stored as measured; only its position is held within the scale, so a needle at
  // the end may stand for a number beyond it.
  Dial d;
  d.key = key;
  d.label = label;
  d.value = value;
  d.unit = unit;
  d.position = posicao_no_mostrador(value, minimo, maximo);
  d.min = minimo;
  d.max = maximo;
  d.healthyLow = faixa_baixa;
  d.healthyHigh = faixa_alta;
  d.reference = reference;
  // Both healthy limits count as inside, so a BMI of exactly 25 is "within". One limit is enough
  // to give a status, and the ends of the scale play no part in it.
  if (faixa_baixa && value < *faixa_baixa)
    d.status = "below";
  else if (faixa_alta && value > *faixa_alta)
    d.status = "above";
  else if (faixa_baixa || faixa_alta)
    d.status = "within";
  else
    d.status = "unknown";
  d.note = note;
  return d;
}

std::optional<SideBalance> side_comparison(std::string_view key, std::string_view label,
                                           std::optional<double> right, std::optional<double> left,
                                           std::string_view unit) {
  if (!right || !left) return std::nullopt;
  // A NaN side loses to the other.
  const double maior_lado = std::isnan(*right)  ? *left
                            : std::isnan(*left) ? *right
                                                : std::max(*right, *left);
  // The larger side is the divisor below, so it is checked before any figure is worked out.
  if (!utilizavel(maior_lado)) return std::nullopt;
  SideBalance s;
  s.key = key;
  s.label = label;
  s.right = *right;
  s.left = *left;
  s.unit = unit;
  // The sign is kept to tell which side is larger; the percentage drops it and is taken of the
  // larger side. Right 44 and left 40 give 4/44, about 9 %, and the note "direita 9 % maior".
  s.difference = *right - *left;
  s.percent = std::fabs(s.difference) / maior_lado * 100;
  // Differences under 3 % are worded as equal, though the figures are kept: 41 against 40 is 2.4
  // %. If one side is NaN the percentage is too, the test fails and nota_com leaves the note
  // empty.
  if (s.percent < 3)
    s.note = "os dois lados iguais";
  else
    s.note = nota_com(s.percent, s.difference > 0 ? "direita " : "esquerda ", " % maior");
  return s;
}

// The limits are placed so that the plural is right in each branch: 60 days over 30.4 rounds to 2
// months, 729 days to 24 months and 730 days to 2 years. Moving one lower could produce "1 meses"
// or "1 anos". Negative counts read as today.
std::string quando_foi(std::int64_t dias) {
  if (dias <= 0) return "hoje";
  if (dias == 1) return "ontem";
  if (dias < 60) return "há " + std::to_string(dias) + " dias";
  if (dias < 730) {
    return "há " + std::to_string(std::llround(static_cast<double>(dias) / 30.4)) + " meses";
  }
  return "há " + std::to_string(std::llround(static_cast<double>(dias) / 365.25)) + " anos";
}

std::optional<std::string> nota_de_mudanca(double atual, double anterior, std::string_view unit,
                                           std::string_view dia_anterior) {
  const int casas = unit.empty() ? 0 : 1;
  const double escala = unit.empty() ? 1.0 : 10.0;
  // Halves away from zero here, unlike the whole values of the notes.
  const double z = std::round(std::fabs(atual - anterior) * escala) / escala;
  if (!std::isfinite(z)) return std::nullopt;
  // The test is made after rounding, so a change too small to be printed counts as none: 70.04 kg
  // against 70.00 rounds to 0.0.
  if (z == 0) return "igual a " + std::string(dia_anterior);
  std::string quanto = numero_com_virgula(z, casas);
  if (!unit.empty()) quanto += " " + std::string(unit);
  // The amount has no sign, so the direction is put in words: 68.5 kg after 70.0 reads "1,5 kg a
  // menos que em" and the earlier day.
  return quanto + (atual >= anterior ? " a mais" : " a menos") + " que em " +
         std::string(dia_anterior);
}

// The earlier record may be null, and it may also lack a stored measurement. In the second case
// there is no earlier outline on the radar, but the dials can still be compared through the
// record's metrics.
PatientScreen build_patient_screen(const BioimpedanceEvaluation& atual, const Record* anterior) {
  PatientScreen t;
  t.dials = mostradores(atual);
  t.body = corpo(atual);
  if (atual.ratios) t.legsToTrunk = atual.ratios->legsToTrunk;

  std::optional<BioimpedanceEvaluation> p;
  // The earlier measurement is evaluated anew instead of reading stored results, so both exams are
  // judged by the same rules. The radar receives a pointer into this local value, which outlives
  // the call.
  if (anterior && anterior->measurement) p = evaluate_bioimpedance(*anterior->measurement);
  t.radar = radar(atual.measurement, p ? &p->measurement : nullptr);

  // Without an earlier record the dials keep no previous value or change note, and the earlier
  // exam stays empty.
  if (!anterior) return t;

  const std::string dia = formatar_data_hora(anterior->measuredAt, "%d/%m/%Y");
  std::vector<Dial> dials_de_antes;
  if (p) dials_de_antes = mostradores(*p);
  for (Dial& d : t.dials) {
    std::optional<double> x;
    // The earlier dials are built just for their values. When one is absent, the first metric with
    // the same key in the record stands in; when that is missing too, the dial goes without a
    // comparison.
    if (const Dial* antes = mostrador(dials_de_antes, d.key)) {
      x = antes->value;
    } else {
      for (const Metric& m : anterior->metrics) {
        if (m.key == d.key) {
          x = m.value;
          break;
        }
      }
    }
    if (!x) continue;
    d.previous = *x;
    // Placed on the current dial's scale, not on that of the earlier exam, whose weight limits may
    // come from another reference; two needles on one dial need one scale.
    d.previousPosition = posicao_no_mostrador(*x, d.min, d.max);
    d.changeNote = nota_de_mudanca(d.value, *x, d.unit, dia);
  }

  EarlierExam e;
  e.measuredAt = anterior->measuredAt;
  // Counted from the calendar days alone, without the time of day, so the wording from quando_foi
  // follows the date.
  e.days = dias_entre(anterior->measuredAt.dia, atual.measurement.measuredAt.dia);
  e.when = quando_foi(e.days);
  e.hasSegments = p.has_value();
  t.earlier = std::move(e);
  return t;
}

// Goes through the whole history, so the records need not be sorted. The result points into the
// history and lasts only as long as its records are left unchanged; it is null when nothing
// earlier exists.
const Record* pesagem_anterior(const History& historico, const Measurement& pesagem) {
  const Record* melhor = nullptr;
  for (const Record& r : historico.records) {
    if (r.kind != RecordKind::bioimpedance) continue;
    // Only the day is compared, so another weighing from the same day is passed over, as is this
    // very weighing if it is already in the history.
    if (!(r.measuredAt.dia < pesagem.measuredAt.dia)) continue;
    // Among earlier days the full time decides, so the last weighing of a day wins; with equal
    // times the first one found is kept.
    if (!melhor || r.measuredAt > melhor->measuredAt) melhor = &r;
  }
  return melhor;
}

// A null history is accepted and gives the screen without any comparison.
PatientScreen tela_da_pesagem(const Measurement& pesagem, const History* historico) {
  const auto avaliacao = evaluate_bioimpedance(pesagem);
  const Record* anterior = historico ? pesagem_anterior(*historico, pesagem) : nullptr;
  return build_patient_screen(avaliacao, anterior);
}

Json para_json(const PatientScreen& t) {
  Json dials = Json::lista();
  for (const auto& d : t.dials) dials.acrescentar(dial_json(d));

  Json body = Json::lista();
  for (const auto& s : t.body) {
    Json o = Json::objeto();
    o.com("key", s.key)
        .com("label", s.label)
        .com("fatPercent", numero_ou_nulo(s.fatPercent))
        .com("relativeToBody", numero_ou_nulo(s.relativeToBody));
    body.acrescentar(std::move(o));
  }

  // Left as constructed when there is no radar; the field is still written at the end, so a reader
  // tests its value and not its presence.
  Json radar_json;
  if (t.radar) {
    Json eixos = Json::lista();
    for (const auto& x : t.radar->axes) {
      Json o = Json::objeto();
      o.com("key", x.key)
          .com("label", x.label)
          .com("fatPercent", numero_ou_nulo(x.fatPercent))
          .com("fatPosition", numero_ou_nulo(x.fatPosition))
          .com("muscleKg", numero_ou_nulo(x.muscleKg))
          .com("musclePosition", numero_ou_nulo(x.musclePosition))
          .com("previousFatPosition", numero_ou_nulo(x.previousFatPosition))
          .com("previousMusclePosition", numero_ou_nulo(x.previousMusclePosition));
      eixos.acrescentar(std::move(o));
    }
    Json lados = Json::lista();
    for (const auto& s : t.radar->sides) {
      Json o = Json::objeto();
      o.com("key", s.key)
          .com("label", s.label)
          .com("right", numero_ou_nulo(s.right))
          .com("left", numero_ou_nulo(s.left))
          .com("unit", s.unit)
          .com("difference", numero_ou_nulo(s.difference))
          .com("percent", numero_ou_nulo(s.percent))
          .com("note", s.note);
      lados.acrescentar(std::move(o));
    }
    radar_json = Json::objeto();
    radar_json.com("axes", std::move(eixos))
        .com("fatMax", numero_ou_nulo(t.radar->fatMax))
        .com("muscleMax", numero_ou_nulo(t.radar->muscleMax))
        .com("sides", std::move(lados));
  }

  // Handled like the radar: the object is filled only when there was an earlier exam, and the
  // field is sent either way.
  Json antes;
  if (t.earlier) {
    antes = Json::objeto();
    antes.com("measuredAt", formatar_data_hora(t.earlier->measuredAt, "%Y-%m-%dT%H:%M:%S"))
        .com("days", t.earlier->days)
        .com("when", t.earlier->when)
        .com("hasSegments", t.earlier->hasSegments);
  }

  Json o = Json::objeto();
  o.com("dials", std::move(dials))
      .com("body", std::move(body))
      .com("legsToTrunk", numero_ou_nulo(t.legsToTrunk))
      .com("radar", std::move(radar_json))
      .com("earlier", std::move(antes));
  return o;
}

}  // namespace quorlane
