/*
 * Gathers what the patient takes home from a consultation and words its return sentence.
 * montar_orientacoes is the entry point: it takes the plan text, asks retorno_da_folha for a day,
 * picks a fixed sentence for plans without one, and refuses when all three are missing. Only then
 * does it fill the list of things to bring and the measure and symptom lines. texto_do_retorno is
 * separate and words the return that montar_orientacoes stored. No state is kept between calls.
 */
#include "core/reports/patient_guidance.hpp"

#include <cmath>

#include "core/common/numbers.hpp"
#include "core/common/text.hpp"
#include "core/evaluations/symptoms.hpp"
#include "core/records/follow_up.hpp"
#include "core/reports/consultation_report.hpp"
#include "core/reports/printed_text.hpp"

namespace quorlane {

namespace {

constexpr std::string_view kChavesDasMedidas[] = {"peso", "imc", "volume_pernas"};

}  // namespace

std::string valor_da_orientacao(double valor, std::string_view unidade) {
  int casas = 1;
  if (unidade == "cm³") {
    casas = 0;
  } else if (unidade.empty()) {
    // An infinity equals its own truncation, so without the isfinite test it would pass for a
    // whole number. 72.0 gets no decimals here, 72.5 gets one.
    casas = std::isfinite(valor) && valor == std::trunc(valor) ? 0 : 1;
  }
  std::string s = numero_com_virgula_longe_do_zero(valor, casas);
  if (!unidade.empty()) s += " " + std::string(unidade);
  return s;
}

std::vector<LinhaDaOrientacao> guidance_measure_lines(
    const std::vector<ConsultationMetric>& linhas) {
  std::vector<LinhaDaOrientacao> r;
  // The outer loop runs over the keys, so their order decides the order on paper, whatever the
  // order of the rows. A key without a row simply gives no line.
  for (const auto chave : kChavesDasMedidas) {
    for (const auto& l : linhas) {
      if (l.key != chave) continue;
      r.push_back({l.label, valor_da_orientacao(l.value, l.unit)});
      break;
    }
  }
  return r;
}

std::vector<LinhaDaOrientacao> guidance_symptom_lines(
    const std::vector<ConsultationMetric>& linhas) {
  std::vector<LinhaDaOrientacao> r;
  for (const auto& l : linhas)
    if (const auto rotulo = symptom_short_label(l.key))
      r.push_back({capitalizar(*rotulo), numero_inteiro(l.value) + " de 10"});
  return r;
}

std::optional<RetornoCombinado> retorno_da_folha(Dia consulta, const RetornoDaConduta& prazo, Dia hoje) {
  // A day the plan names is the day: none once it has passed.
  if (prazo.forma == FormaDoRetorno::data) {
    // A plan's day that is today still counts; only an earlier one is dropped.
    if (!prazo.dia || *prazo.dia < hoje) return std::nullopt;
    return RetornoCombinado{*prazo.dia, prazo, std::nullopt};
  }
  if (prazo.forma != FormaDoRetorno::prazo && prazo.forma != FormaDoRetorno::faixa) return std::nullopt;
  if (prazo.de == 0) return std::nullopt;
  Dia desde = consulta;
  auto volta = dia_do_prazo(desde, prazo);
  // The first day alone decides: a span whose first day has passed is counted again from today,
  // even if its last day is still ahead. With one month from 10/01 and a handout made on 20/03,
  // 10/02 is past, so the count restarts at 20/03.
  if (volta && *volta < hoje) {
    desde = hoje;
    volta = dia_do_prazo(desde, prazo);
  }
  if (!volta) return std::nullopt;
  RetornoCombinado r{*volta, prazo, std::nullopt};
  if (prazo.forma == FormaDoRetorno::faixa) {
    // Counted from the same `desde` as the first day, so both ends move together. A span without a
    // last day gives no return at all, rather than half of one.
    r.ate = dia_do_prazo(desde, prazo, true);
    if (!r.ate) return std::nullopt;
  }
  return r;
}

Resultado<OrientacoesDaConsulta> montar_orientacoes(const History& historico,
                                                   const Consultation& consulta,
                                                   const RetornoDaConduta& prazo,
                                                   std::uint32_t meses_do_sangue, Dia hoje) {
  OrientacoesDaConsulta o;
  o.dia = consulta.date;
  // A plan that draws nothing on paper (only emoji) is no plan to print.
  if (consulta.plan && desenha_algo(*consulta.plan)) o.conduta = aparar(*consulta.plan);
  o.retorno = retorno_da_folha(consulta.date, prazo, hoje);
  if (prazo.forma == FormaDoRetorno::semRetorno) {
    o.sem_dia = "Sem necessidade de retorno.";
    o.sem_retorno = true;
  } else if (prazo.forma == FormaDoRetorno::alta) {
    // Discharged: no day, nothing to bring, said in so many words.
    o.sem_dia = "Alta do acompanhamento: não há retorno marcado.";
    o.sem_retorno = true;
  } else if (prazo.forma == FormaDoRetorno::seNecessario) {
    o.sem_dia = "Sem retorno marcado: volte quando precisar.";
  }
  // A fixed sentence is enough to print, so a discharge without plan text passes. A plan whose day
  // has gone, with no text, ends here.
  if (!o.conduta && !o.retorno && !o.sem_dia)
    return falha("escreva a conduta ou combine o retorno antes de imprimir a folha");

  // A return only if needed leaves sem_retorno false, so its handout still says what to bring.
  if (!o.sem_retorno) {
    if (const auto sangue = sangue_da_consulta(historico, consulta.date, meses_do_sangue); sangue.aviso)
      o.trazer.push_back("Os exames de sangue pedidos hoje: a última coleta é de " +
                         formatar_dia(sangue.aviso->collectedOn, "%d/%m/%Y") + ".");
    o.trazer.emplace_back("Os exames que fizer neste período, mesmo os pedidos por outro médico.");
    o.trazer.emplace_back("Roupas leves ou shorts: a consulta tem pesagem, medidas e fotos.");
  }
  o.medidas = guidance_measure_lines(consulta.metrics);
  o.sintomas = guidance_symptom_lines(consulta.metrics);
  return o;
}

std::string texto_do_retorno(const RetornoCombinado& retorno) {
  if (retorno.prazo.forma == FormaDoRetorno::data) return "Voltar em " + formatar_dia(retorno.dia, "%d/%m/%Y") + ".";
  const std::string prazo = " — " + texto_do_prazo(retorno.prazo) + " a partir de hoje.";
  if (retorno.ate)
    return "Voltar entre " + formatar_dia(retorno.dia, "%d/%m/%Y") + " e " + formatar_dia(*retorno.ate, "%d/%m/%Y") +
           prazo;
  return "Voltar em " + formatar_dia(retorno.dia, "%d/%m/%Y") + prazo;
}

}  // namespace quorlane
