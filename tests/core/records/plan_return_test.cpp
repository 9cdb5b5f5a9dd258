/*
 * Checks how the return named in a clinician's free-text plan is read, and what is then done with
 * it. The text goes through ler_retorno_da_conduta, which yields an optional return compared here
 * by its JSON; intervalo_da_conduta is the narrower view that answers only in whole months. A read
 * return then feeds dia_do_prazo, which turns it into a calendar day counted from the
 * consultation, and prazo_da_folha, which weighs it against the patient's own interval and the
 * clinic's default. The tests share no state: each builds its own tables or helper lambdas.
 */
#include "core/records/plan_return.hpp"

#include <gtest/gtest.h>

#include "core/common/json.hpp"

namespace quorlane {
namespace {

// The return a plan names, as a clinician writes it; none where the handout
// could not count it in whole months.
TEST(RetornoDaConduta, ComoAConsultaEscreve) {
  // Years become months, so "2 anos" gives 24. The first return that can be read decides: "Retorno
  // em 3 meses; se piorar, voltar em 1 mês" gives 3, and "Retorno em 2 semanas, depois em 3 meses"
  // gives nothing, because the weeks come first and the later 3 must not be taken in their place.
  // A span such as "3 a 4 meses" also gives nothing rather than one of its ends. The count in
  // "Drenagem 2x por semana por 3 meses" belongs to the treatment, since no return word leads to
  // it.
  const struct {
    const char* conduta;
    // Empty is not the same as 0. "Retorno em 0 meses" has to come back empty, because an interval
    // of 0 means a reminder turned off when prazo_da_folha gets it from the history.
    std::optional<std::uint32_t> meses;
  } casos[] = {
      {"Retorno em 3 meses", 3},
      {"Meia de compressão 20-30 mmHg. Retorno em 3 meses com exames.", 3},
      {"retorno: 6 meses", 6},
      {"Voltar daqui a 6 meses", 6},
      {"RETORNO EM 1 MÊS", 1},
      {"Reavaliação em seis meses", 6},
      {"Retorno em 1 ano", 12},
      {"retornar em 2 anos", 24},
      {"Retorno semestral", 6},
      {"retorno anual, drenagem 2x por semana", 12},
      {"Nova consulta em 4 meses", 4},
      {"Orientada sobre o retorno. Volte em 3 meses.", 3},
      {"Retorno em 3 meses; se piorar, voltar em 1 mês", 3},
      {"Drenagem 2x por semana por 3 meses", std::nullopt},
      {"Retorno em 15 dias", std::nullopt},
      {"Retorno em 2 semanas, depois em 3 meses", std::nullopt},
      {"Retorno em 3 a 4 meses", std::nullopt},
      {"Retorno em 3 ou 4 meses", std::nullopt},
      {"Retorno em 0 meses", std::nullopt},
      {"Retorno em 120 meses", std::nullopt},
      {"Retorno", std::nullopt},
      {"", std::nullopt},
      {"Manter meia, compressão e exercícios", std::nullopt},
  };
  // The plan is streamed after the check so that a failure names its row; the line number alone is
  // the same for the whole table.
  for (const auto& c : casos) EXPECT_EQ(intervalo_da_conduta(c.conduta), c.meses) << c.conduta;
}

// Every form a plan writes its return in, read as it is written: the kind,
// its counts, and the words the page and the handout say it with.
TEST(RetornoDaConduta, EmTodasAsFormas) {
  // Amounts in years are stored in months, so "1 a 2 anos" becomes 12 to 24. The ends of a span
  // must rise: "3 a 4 meses" is a range, "4 a 3 meses" is unread. A discharge outranks a plan
  // without return, as in "Alta. Sem retorno.", and "Não há necessidade de retorno antes de 6
  // meses" is neither a refusal nor a count of 6, so it stays unread.
  const struct {
    const char* conduta;
    // The match is exact, so the order of the keys matters too, and a single count repeats its
    // number in from and to. An unread return carries only its own clause, without the sentence
    // before it or the final stop, and a long clause is cut after a whole word and ends in an
    // ellipsis.
    const char* lido;  // para_json, or null when the plan names no return
  } casos[] = {
      {"Retorno em 3 meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno em 1 mês", R"({"kind":"count","unit":"months","from":1,"to":1,"text":"1 mês"})"},
      {"Retorno em 1 ano", R"({"kind":"count","unit":"months","from":12,"to":12,"text":"12 meses"})"},
      {"Retornar em 8 semanas", R"({"kind":"count","unit":"weeks","from":8,"to":8,"text":"8 semanas"})"},
      {"retorno em uma semana", R"({"kind":"count","unit":"weeks","from":1,"to":1,"text":"1 semana"})"},
      {"Retorno em 90 dias", R"({"kind":"count","unit":"days","from":90,"to":90,"text":"90 dias"})"},
      {"Voltar em 15 dias", R"({"kind":"count","unit":"days","from":15,"to":15,"text":"15 dias"})"},
      {"Volte em quinze dias para ver o resultado", R"({"kind":"count","unit":"days","from":15,"to":15,"text":"15 dias"})"},
      {"Retorno em 2 semanas, depois em 3 meses", R"({"kind":"count","unit":"weeks","from":2,"to":2,"text":"2 semanas"})"},
      {"Retorno em 3 a 4 meses", R"({"kind":"range","unit":"months","from":3,"to":4,"text":"3 a 4 meses"})"},
      {"Retorno em 3 ou 4 meses", R"({"kind":"range","unit":"months","from":3,"to":4,"text":"3 a 4 meses"})"},
      {"Retorno em 3-4 meses", R"({"kind":"range","unit":"months","from":3,"to":4,"text":"3 a 4 meses"})"},
      {"Retorno em 3–4 meses", R"({"kind":"range","unit":"months","from":3,"to":4,"text":"3 a 4 meses"})"},
      {"Retorno entre 6 e 8 semanas", R"({"kind":"range","unit":"weeks","from":6,"to":8,"text":"6 a 8 semanas"})"},
      {"Retorno em 30 a 45 dias", R"({"kind":"range","unit":"days","from":30,"to":45,"text":"30 a 45 dias"})"},
      {"Retorno em 1 a 2 anos", R"({"kind":"range","unit":"months","from":12,"to":24,"text":"12 a 24 meses"})"},
      {"Sem necessidade de retorno", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Sem retorno. 3 sessões de drenagem", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Alta. Sem retorno.", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      {"Não há necessidade de nova consulta", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Não precisa retornar", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Retorno não é necessário", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Retorno desnecessário", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
      {"Retorno se necessário", R"({"kind":"ifNeeded","unit":null,"from":null,"to":null,"text":"retorno se necessário"})"},
      {"Voltar se precisar", R"({"kind":"ifNeeded","unit":null,"from":null,"to":null,"text":"retorno se necessário"})"},
      {"retorno SOS", R"({"kind":"ifNeeded","unit":null,"from":null,"to":null,"text":"retorno se necessário"})"},
      {"Retorno em caso de necessidade", R"({"kind":"ifNeeded","unit":null,"from":null,"to":null,"text":"retorno se necessário"})"},
      // Named, but not when: the plan's own words, to be shown as written.
      {"Meia 20-30 mmHg. Retorno após os exames.", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno após os exames"})"},
      {"Retorno em breve", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em breve"})"},
      {"Retorno a combinar", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno a combinar"})"},
      {"Retorno em 3", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 3"})"},
      {"Retorno em 0 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 0 meses"})"},
      {"Retorno em 120 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 120 meses"})"},
      {"Retorno em 4 a 3 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 4 a 3 meses"})"},
      {"Não há necessidade de retorno antes de 6 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Não há necessidade de retorno antes de 6 meses"})"},
      {"Retorno com os exames pedidos hoje, que a paciente fará no laboratório perto de casa",
       R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno com os exames pedidos hoje, que a paciente fará no…"})"},
      // An unread return gives way to one read later in the plan.
      {"Retorno após os exames; reavaliação em 6 meses", R"({"kind":"count","unit":"months","from":6,"to":6,"text":"6 meses"})"},
      // Words that tell no return.
      {"Voltar a usar a meia de compressão", nullptr},
      {"Melhora do retorno venoso com a drenagem", nullptr},
      {"Não esquecer a meia", nullptr},
      {"Drenagem 2x por semana por 3 meses", nullptr},
      {"", nullptr},
  };
  for (const auto& c : casos) {
    const auto r = ler_retorno_da_conduta(c.conduta);
    // An empty result and a null lido both become the word null before the comparison, so
    // para_json is called only on a return that exists and no null pointer is compared as a
    // string.
    EXPECT_EQ(r ? escrever_compacto(para_json(*r)) : "null", c.lido ? c.lido : "null") << c.conduta;
  }
}

// The return words clinicians write beside "retorno", their abbreviations,
// counts written out, a day, a rhythm and a discharge, as each plan reads
// on 24/12/2026; and the words that tell other things.
TEST(RetornoDaConduta, ComoOsClinicosEscrevem) {
  // The day sits a week before the year's end so that days written without a year fall on both
  // sides of it: "28/12" is still ahead and becomes 2026-12-28, while "15/03" has passed for 2026
  // and becomes 2027-03-15. Full dates are judged against it as well: 15/03/2019 lies behind it
  // and 15/03/2035 too far ahead, so both stay unread.
  const Dia consulta{2026, 12, 24};
  // A half is kept only where it can be counted: "1,5 mês" is 1 month with half set, "1 ano e
  // meio" is 12 + 6 = 18 plain months, and "1 semana e meia" is unread. "6/6 meses" repeats one
  // number and reads as 6, while "3/4 meses" is taken neither as a span nor as a count.
  const struct {
    // Controle and acompanhamento have other uses, so the words after them decide: "Seguimento
    // anual com exames" is 12 months, but "Acompanhamento mensal com a nutricionista" and
    // "Controle da dor com analgésico" give nothing. The same goes for alta: alone it is a
    // discharge, while "Pressão alta", "Alta da fisioterapia." and "Ainda sem alta." are not.
    const char* conduta;
    // The half and date keys appear only in the rows that have them; writing them empty elsewhere
    // would break the exact match. A date is given twice, day first in text and year first in
    // date, and "15/3/27" is filled out in both. Stops inside a date do not end the clause, so
    // "Retorno em 15.03.2019. Meia." keeps "Retorno em 15.03.2019" as its text.
    const char* lido;  // para_json, or null when the plan names no return
  } casos[] = {
      {"Controle em 3 meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Seguimento em 4 meses", R"({"kind":"count","unit":"months","from":4,"to":4,"text":"4 meses"})"},
      {"Acompanhamento em 2 meses", R"({"kind":"count","unit":"months","from":2,"to":2,"text":"2 meses"})"},
      {"Reavaliação em 3 meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Nova avaliação em 3 meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Ret. 3 meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno 3m", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno 3 m.", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Ret 15d", R"({"kind":"count","unit":"days","from":15,"to":15,"text":"15 dias"})"},
      {"Controle em 2 sem", R"({"kind":"count","unit":"weeks","from":2,"to":2,"text":"2 semanas"})"},
      {"Retorno quinzenal", R"({"kind":"count","unit":"days","from":15,"to":15,"text":"15 dias"})"},
      {"Retorno semanal", R"({"kind":"count","unit":"weeks","from":1,"to":1,"text":"1 semana"})"},
      {"Retorno mensal", R"({"kind":"count","unit":"months","from":1,"to":1,"text":"1 mês"})"},
      {"Controle semestral.", R"({"kind":"count","unit":"months","from":6,"to":6,"text":"6 meses"})"},
      {"Seguimento anual com exames", R"({"kind":"count","unit":"months","from":12,"to":12,"text":"12 meses"})"},
      {"Retorno em 1 mês e meio", R"({"kind":"count","unit":"months","from":1,"to":1,"text":"1 mês e meio","half":true})"},
      {"Retorno em 2 meses e meio", R"({"kind":"count","unit":"months","from":2,"to":2,"text":"2 meses e meio","half":true})"},
      {"Retorno em 1,5 mês", R"({"kind":"count","unit":"months","from":1,"to":1,"text":"1 mês e meio","half":true})"},
      {"Retorno em 1 ano e meio", R"({"kind":"count","unit":"months","from":18,"to":18,"text":"18 meses"})"},
      {"Retorno em 3 (três) meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno em 3 (tres) meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno em 6/6 meses", R"({"kind":"count","unit":"months","from":6,"to":6,"text":"6 meses"})"},
      {"Retorno em três meses", R"({"kind":"count","unit":"months","from":3,"to":3,"text":"3 meses"})"},
      {"Retorno em vinte e um dias", R"({"kind":"count","unit":"days","from":21,"to":21,"text":"21 dias"})"},
      {"Retorno em quarenta e cinco dias", R"({"kind":"count","unit":"days","from":45,"to":45,"text":"45 dias"})"},
      {"Retorno em cento e oitenta dias", R"({"kind":"count","unit":"days","from":180,"to":180,"text":"180 dias"})"},
      {"Retorno em dezoito meses", R"({"kind":"count","unit":"months","from":18,"to":18,"text":"18 meses"})"},
      {"Retorno em doze semanas", R"({"kind":"count","unit":"weeks","from":12,"to":12,"text":"12 semanas"})"},
      {"Retorno dia 15/03/2027", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno em 15/03/2027", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno: 15/3/27", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno marcado para o dia 15.03.2027.", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno em 15-03-2027", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno no dia 15/03", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Retorno dia 28/12", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"28/12/2026","date":"2026-12-28"})"},
      {"Retorno em 15 de março de 2027", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Controle dia 15/03/2027", R"({"kind":"date","unit":null,"from":null,"to":null,"text":"15/03/2027","date":"2027-03-15"})"},
      {"Alta do acompanhamento", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      {"Alta.", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      {"Melhora importante da dor. Alta, com orientações de autocuidado.", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      {"Recebe alta.", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      {"Alta ambulatorial", R"({"kind":"discharge","unit":null,"from":null,"to":null,"text":"alta do acompanhamento"})"},
      // Named, but not when; or a time the program cannot count.
      {"Controle após os exames", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Controle após os exames"})"},
      {"Controle em 1 semana e meia", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Controle em 1 semana e meia"})"},
      {"Retorno em 1,2 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 1,2 meses"})"},
      {"Retorno em 3/4 meses", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 3/4 meses"})"},
      {"Retorno em 15/03/2019", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 15/03/2019"})"},
      {"Retorno em 15.03.2019. Meia.", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 15.03.2019"})"},
      {"Retorno dia 31/02/2027", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno dia 31/02/2027"})"},
      {"Retorno em 15/03/2035", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 15/03/2035"})"},
      {"Retorno dia 15", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno dia 15"})"},
      {"Retorno em março", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em março"})"},
      {"Retorno no próximo mês", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno no próximo mês"})"},
      // Words that tell other things.
      {"Controle da dor com analgésico", nullptr},
      {"Sem controle da dor", nullptr},
      {"Acompanhamento com nutricionista", nullptr},
      {"Acompanhamento mensal com a nutricionista", nullptr},
      {"Acompanhamento nutricional mensal", nullptr},
      {"Acompanhamento de 3 sessões de drenagem", nullptr},
      {"Controle de peso", nullptr},
      {"Alta da fisioterapia.", nullptr},
      {"Pressão alta. Meia de alta compressão.", nullptr},
      {"Ainda sem alta.", nullptr},
      {"Drenagem semanal", nullptr},
      // The factory template: "até o retorno, com encaminhamento" says nothing of when.
      {"Combinadas metas de autocuidado para o período até o retorno, com encaminhamento para apoio psicológico e "
       "orientação sobre grupos de pacientes.",
       nullptr},
  };
  for (const auto& c : casos) {
    const auto r = ler_retorno_da_conduta(c.conduta, consulta);
    EXPECT_EQ(r ? escrever_compacto(para_json(*r)) : "null", c.lido ? c.lido : "null") << c.conduta;
  }
  // Without the plan's day a day without its year is not read; with its year it is.
  EXPECT_EQ(ler_retorno_da_conduta("Retorno dia 15/03")->forma, FormaDoRetorno::ilegivel);
  // The extra parentheses are needed: the preprocessor does not take braces as grouping, so the
  // commas in Dia{2027, 3, 15} would otherwise split the macro's arguments.
  EXPECT_EQ(ler_retorno_da_conduta("Retorno dia 15/03/2027")->dia, (Dia{2027, 3, 15}));
}

// The day each return falls on from a consultation.
TEST(RetornoDaConduta, ODiaDoPrazo) {
  // Starting late in December makes these counts of days and months carry into the next year,
  // apart from the one week that ends on the 31st.
  const Dia de{2026, 12, 24};
  // The same day serves to read the plan and to count from. With ate true, the far end of a span
  // is asked for.
  const auto dia = [&](const char* conduta, bool ate = false) {
    const auto r = ler_retorno_da_conduta(conduta, de);
    // Only a return that was read is counted; the result can still be empty, as a discharge has no
    // day.
    const auto d = r ? dia_do_prazo(de, *r, ate) : std::nullopt;
    // "nenhum" covers both a plan without a return and a return that fixes no day, so the checks
    // below compare plain strings.
    return d ? texto_do_dia(*d) : std::string("nenhum");
  };
  EXPECT_EQ(dia("Retorno em 3 meses"), "2027-03-24");
  // One month leads to 24 January and the half adds 15 days: 24 + 15 = 39, less January's 31, is 8
  // February.
  EXPECT_EQ(dia("Retorno em 1 mês e meio"), "2027-02-08");
  // Quinzenal counts as 15 days, not two weeks: 24 + 15 = 39, less December's 31, is 8 January.
  // Two weeks would end on the 7th.
  EXPECT_EQ(dia("Retorno quinzenal"), "2027-01-08");
  EXPECT_EQ(dia("Retorno semanal"), "2026-12-31");
  // A span counts to its near end, 3 months, unless ate asks for the far one, 4 months, as in the
  // next check.
  EXPECT_EQ(dia("Retorno em 3 a 4 meses"), "2027-03-24");
  EXPECT_EQ(dia("Retorno em 3 a 4 meses", true), "2027-04-24");
  EXPECT_EQ(dia("Retorno dia 15/03/2027"), "2027-03-15");
  EXPECT_EQ(dia("Alta."), "nenhum");
  EXPECT_EQ(dia("Retorno após os exames"), "nenhum");
  // February 2027 has no day 31, so the count stops at the month's last day instead of running
  // over into March.
  EXPECT_EQ(texto_do_dia(*dia_do_prazo(Dia{2027, 1, 31}, prazo_em_meses(1))), "2027-02-28");
}

// The arguments are the interval from the patient's history, the plan's return and the clinic's
// default, in that order. A history interval above 0 wins. Without one, a plan that could be read
// wins, then the default, then 6 months. A history of 0 keeps the reminder off, unless the plan
// itself names no return, a return if needed or a discharge.
TEST(RetornoDaConduta, AFolhaContaComODoHistoricoDepoisODaConduta) {
  // Turns a plain count into the deadline type that prazo_da_folha answers with; meses(0) is the
  // reminder turned off.
  const auto meses = [](std::uint32_t n) { return prazo_em_meses(n); };
  // Reads without a consultation day, so a date given here must carry its year. The result stays
  // optional, as the second argument may be empty, and the expected side unwraps it. Both sides
  // come from the same reading, so these checks are about which source is chosen.
  const auto da = [](const char* conduta) { return ler_retorno_da_conduta(conduta); };
  EXPECT_EQ(prazo_da_folha(12, meses(3), 6), meses(12));
  EXPECT_EQ(prazo_da_folha(0, meses(3), 6), meses(0));  // the reminder turned off stays off
  // The clinic's 12 differs from the plan's 3 so that the check shows which of the two was taken.
  EXPECT_EQ(prazo_da_folha(std::nullopt, meses(3), 12), meses(3));
  EXPECT_EQ(prazo_da_folha(std::nullopt, std::nullopt, 12), meses(12));
  // With all three empty the answer is still a deadline, 6 months.
  EXPECT_EQ(prazo_da_folha(std::nullopt, std::nullopt, std::nullopt), meses(6));
  // Weeks, days, a span and no return as the plan writes them, never the
  // clinic's default; unread, the default (the page says so and asks).
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retornar em 8 semanas"), 6), *da("Retornar em 8 semanas"));
  // A span comes back with both its ends, not reduced to 3 or 4 months.
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retorno em 3 a 4 meses"), 6), *da("Retorno em 3 a 4 meses"));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Sem necessidade de retorno"), 6), *da("Sem necessidade de retorno"));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retorno após os exames"), 6), meses(6));
  // Her own interval holds; turned off, a plan with no return says so.
  EXPECT_EQ(prazo_da_folha(6, da("Retornar em 8 semanas"), 12), meses(6));
  // The 0 gives way here, though it held against a plan of 3 months above: this plan asks for no
  // reminder either, and its own words say more than an interval of 0.
  EXPECT_EQ(prazo_da_folha(0, da("Sem necessidade de retorno"), 6), *da("Sem necessidade de retorno"));
  EXPECT_EQ(prazo_da_folha(0, da("Retorno se necessário"), 6), *da("Retorno se necessário"));
  // An interval of 6 in the history is not cancelled by the plan; only 0 or an empty history lets
  // a plan without return through.
  EXPECT_EQ(prazo_da_folha(6, da("Sem necessidade de retorno"), 6), meses(6));
  EXPECT_EQ(prazo_da_folha(0, da("Alta."), 6), *da("Alta."));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Alta."), 6), *da("Alta."));
  EXPECT_EQ(prazo_da_folha(6, da("Alta."), 6), meses(6));
  // A fixed day is passed on as a day, not converted into a number of months.
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retorno dia 15/03/2027"), 6), *da("Retorno dia 15/03/2027"));
}

}  // namespace
}  // namespace quorlane
