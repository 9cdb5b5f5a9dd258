/*
 * Evaluates the clinical form in two steps. evaluate_clinical_criteria counts the answered and the
 * positive criteria and collects the alerts; clinical_findings_details then takes the same form
 * with that result and turns both into labelled rows, while para_json writes the result alone. One
 * table of criteria drives the counting and the labels, which keeps the two in step.
 */
#include "core/evaluations/clinical.hpp"

#include <string>

namespace quorlane {

namespace {

// The texts in this table and in the next are both indexed by ClinicalAlert: this one holds the
// keys for JSON, the next the wording of the rows. A new alert needs an entry in both, at the same
// position.
constexpr std::array<std::string_view, 4> kAlertas{"stemmerPositive", "persistentPitting",
                                                   "feetInvolved", "stageThreeRisk"};

constexpr std::array<std::string_view, 4> kTextosDosAlertas{
    "Stemmer positivo: pesquisar linfedema",
    "cacifo persistente: há componente de edema a esclarecer",
    "pés acometidos: rever o diagnóstico, o quorlane poupa os pés",
    "estágio 3: maior risco de lipolinfedema",
};

constexpr std::array<std::string_view, 5> kTextosDosTipos{
    "I, pelve, nádegas e quadris",    "II, do quadril aos joelhos",
    "III, do quadril aos tornozelos", "IV, membros superiores",
    "V, predomínio em panturrilhas",
};

constexpr std::array<std::string_view, 3> kTextosDosEstagios{
    "1, pele lisa com nódulos pequenos e homogêneos",
    "2, superfície irregular, aspecto de colchão",
    "3, lobos de gordura pendulares",
};

// Pairs a key and a label with a pointer to the matching member of Findings, so that one loop can
// read the answers without naming each field.
struct Criterio {
  std::string_view chave;
  std::string_view rotulo;
  std::optional<bool> Findings::*sinal;
};
// The position here is also the position in CriteriaResult::criteria, and the rows look up their
// label by it. The length must equal that array's six elements.
constexpr std::array<Criterio, 6> kCriterios{{
    {"symmetricDisproportion", "Desproporção simétrica", &Findings::symmetricDisproportion},
    {"pain", "Dor", &Findings::pain},
    {"easyBruising", "Equimoses fáceis", &Findings::easyBruising},
    {"hormonalOnset", "Início ou piora hormonal", &Findings::hormonalOnset},
    {"familyHistory", "História familiar", &Findings::familyHistory},
    {"feetSpared", "Pés poupados", &Findings::feetSpared},
}};

std::string sim_nao(bool b) {
  return b ? "sim" : "não";
}

}  // namespace

std::string_view nome_do_alerta(ClinicalAlert a) {
  return kAlertas[static_cast<std::size_t>(a)];
}

CriteriaResult evaluate_clinical_criteria(const ClinicalInput& ficha) {
  CriteriaResult r;
  const Findings& f = ficha.findings;
  for (std::size_t k = 0; k < kCriterios.size(); ++k) {
    const auto& resposta = f.*(kCriterios[k].sinal);
    r.criteria[k] = {kCriterios[k].chave, resposta};
    // The first test asks whether the sign was answered at all, the second whether the answer was
    // yes. With pain yes, feetSpared no and the rest unanswered, two are assessed and one is met.
    if (resposta) {
      ++r.criteriaAssessed;
      if (*resposta) ++r.criteriaMet;
    }
  }
  // An unanswered sign raises nothing.
  if (f.stemmerNegative == false) r.alerts.push_back(ClinicalAlert::stemmerPositive);
  // An empty optional equals neither true nor false, which is why these compare with a bool
  // instead of testing the optional itself.
  if (f.persistentPitting == true) r.alerts.push_back(ClinicalAlert::persistentPitting);
  // The polarity is reversed, as for Stemmer: the no is what raises the alert. The same no also
  // counts as assessed but not met above.
  if (f.feetSpared == false) r.alerts.push_back(ClinicalAlert::feetInvolved);
  if (ficha.stage == Stage::three) r.alerts.push_back(ClinicalAlert::stageThreeRisk);
  return r;
}

// r must come from the same form, since the answers to the six criteria are read from it and the
// other signs straight from the form.
std::vector<Detail> clinical_findings_details(const ClinicalInput& ficha, const CriteriaResult& r) {
  std::vector<Detail> linhas;
  const auto linha = [&](std::string_view rotulo, std::string valor) {
    linhas.push_back({std::string(rotulo), std::move(valor)});
  };
  if (ficha.quorlaneType)
    linha("Tipo", std::string(kTextosDosTipos[static_cast<std::size_t>(*ficha.quorlaneType)]));
  if (ficha.stage)
    linha("Estágio", std::string(kTextosDosEstagios[static_cast<std::size_t>(*ficha.stage)]));
  if (ficha.lipolymphedema) linha("Linfedema associado", "sim");
  for (std::size_t k = 0; k < kCriterios.size(); ++k)
    if (r.criteria[k].present) linha(kCriterios[k].rotulo, sim_nao(*r.criteria[k].present));
  const Findings& f = ficha.findings;
  // The field records a negative sign, so true prints "negativo"; sim_nao would show the opposite
  // sense.
  if (f.stemmerNegative) linha("Sinal de Stemmer", *f.stemmerNegative ? "negativo" : "positivo");
  if (f.cuffSign) linha("Sinal do manguito", sim_nao(*f.cuffSign));
  if (f.painfulPinch) linha("Pinçamento doloroso", sim_nao(*f.painfulPinch));
  if (f.persistentPitting) linha("Cacifo persistente", sim_nao(*f.persistentPitting));
  if (!ficha.comorbidities.empty()) {
    std::string juntas;
    for (const auto& c : ficha.comorbidities) {
      // The separator goes in before each item but the first, so the list has no trailing comma.
      if (!juntas.empty()) juntas += ", ";
      juntas += c;
    }
    linha("Comorbidades", std::move(juntas));
  }
  for (auto a : r.alerts)
    linha("Atenção", std::string(kTextosDosAlertas[static_cast<std::size_t>(a)]));
  return linhas;
}

Json para_json(const CriteriaResult& r) {
  Json criterios = Json::lista();
  for (const auto& c : r.criteria) {
    Json o = Json::objeto();
    // Not assessed is written as null and thus stays distinct from a no.
    o.com("criterion", c.criterion).com("present", valor_ou_nulo(c.present));
    criterios.acrescentar(std::move(o));
  }
  Json alertas = Json::lista();
  for (auto a : r.alerts) alertas.acrescentar(nome_do_alerta(a));
  Json o = Json::objeto();
  o.com("criteria", std::move(criterios))
      .com("criteriaMet", r.criteriaMet)
      .com("criteriaAssessed", r.criteriaAssessed)
      .com("alerts", std::move(alertas));
  return o;
}

}  // namespace quorlane
