#include "core/records/plan_return.hpp"

#include <gtest/gtest.h>

#include "core/common/json.hpp"

namespace quorlane {
namespace {

// The return a plan names, as a clinician writes it; none where the handout
// could not count it in whole months.
TEST(RetornoDaConduta, ComoAConsultaEscreve) {
  const struct {
    const char* conduta;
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
  for (const auto& c : casos) EXPECT_EQ(intervalo_da_conduta(c.conduta), c.meses) << c.conduta;
}

// Every form a plan writes its return in, read as it is written: the kind,
// its counts, and the words the page and the handout say it with.
TEST(RetornoDaConduta, EmTodasAsFormas) {
  const struct {
    const char* conduta;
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
      {"Alta. Sem retorno.", R"({"kind":"none","unit":null,"from":null,"to":null,"text":"sem necessidade de retorno"})"},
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
      {"Retorno em 1 mês e meio", R"({"kind":"unread","unit":null,"from":null,"to":null,"text":"Retorno em 1 mês e meio"})"},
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
    EXPECT_EQ(r ? escrever_compacto(para_json(*r)) : "null", c.lido ? c.lido : "null") << c.conduta;
  }
}

TEST(RetornoDaConduta, AFolhaContaComODoHistoricoDepoisODaConduta) {
  const auto meses = [](std::uint32_t n) { return prazo_em_meses(n); };
  const auto da = [](const char* conduta) { return ler_retorno_da_conduta(conduta); };
  EXPECT_EQ(prazo_da_folha(12, meses(3), 6), meses(12));
  EXPECT_EQ(prazo_da_folha(0, meses(3), 6), meses(0));  // the reminder turned off stays off
  EXPECT_EQ(prazo_da_folha(std::nullopt, meses(3), 12), meses(3));
  EXPECT_EQ(prazo_da_folha(std::nullopt, std::nullopt, 12), meses(12));
  EXPECT_EQ(prazo_da_folha(std::nullopt, std::nullopt, std::nullopt), meses(6));
  // Weeks, days, a span and no return as the plan writes them, never the
  // clinic's default; unread, the default (the page says so and asks).
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retornar em 8 semanas"), 6), *da("Retornar em 8 semanas"));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retorno em 3 a 4 meses"), 6), *da("Retorno em 3 a 4 meses"));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Sem necessidade de retorno"), 6), *da("Sem necessidade de retorno"));
  EXPECT_EQ(prazo_da_folha(std::nullopt, da("Retorno após os exames"), 6), meses(6));
  // Her own interval holds; turned off, a plan with no return says so.
  EXPECT_EQ(prazo_da_folha(6, da("Retornar em 8 semanas"), 12), meses(6));
  EXPECT_EQ(prazo_da_folha(0, da("Sem necessidade de retorno"), 6), *da("Sem necessidade de retorno"));
  EXPECT_EQ(prazo_da_folha(0, da("Retorno se necessário"), 6), *da("Retorno se necessário"));
  EXPECT_EQ(prazo_da_folha(6, da("Sem necessidade de retorno"), 6), meses(6));
}

}  // namespace
}  // namespace quorlane
