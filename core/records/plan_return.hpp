#pragma once
// The return a consultation's plan names, read as the clinician wrote it:
// a count of months, weeks or days ("Retorno em 3 meses", "Retornar em 8
// semanas", "Controle em 15 dias", "Ret. 3m", "1 mês e meio", "Retorno
// quinzenal"), a span ("Retorno em 3 a 4 meses"), a day ("Retorno dia
// 15/03/2027"), no return at all ("Sem necessidade de retorno"), a
// discharge ("Alta do acompanhamento"), a return only if needed ("Retorno
// se necessário"), or a return the program cannot count ("Retorno após os
// exames"), which it says rather than guess. Also which of the patient's
// interval, the plan's return and the clinic's default the patient handout
// and the recall list count with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"

namespace quorlane {

enum class FormaDoRetorno : std::uint8_t {
  prazo,         // a count: `de` of `unidade`
  faixa,         // a span: `de` to `ate` of `unidade`
  semRetorno,    // the plan says there is no return
  seNecessario,  // a return only if she needs it, no day set
  ilegivel,      // a return named that the program cannot count
  data,          // a day the plan names: `dia`
  alta,          // the plan discharges her from follow-up: no return
};

enum class UnidadeDoRetorno : std::uint8_t { meses, semanas, dias };

struct RetornoDaConduta {
  FormaDoRetorno forma = FormaDoRetorno::prazo;
  UnidadeDoRetorno unidade = UnidadeDoRetorno::meses;
  std::uint32_t de = 0;
  std::uint32_t ate = 0;  // a span's last count; `de` otherwise
  std::string trecho;     // unread: the plan's words about it, as written
  bool e_meio = false;    // a count of months and a half ("1 mês e meio")
  std::optional<Dia> dia;  // data: the day to come back
  friend bool operator==(const RetornoDaConduta&, const RetornoDaConduta&) = default;
};

// An interval of whole months (0: no return date).
RetornoDaConduta prazo_em_meses(std::uint32_t meses);

// The return the plan names. The first return it names that can be read
// decides ("Retorno em 3 meses; se piorar, voltar em 1 mês" is 3 months).
// Return words: retorno, retornar, volta, voltar, reavaliação, revisão,
// nova consulta, nova avaliação, "Ret."; and controle, seguimento and
// acompanhamento, which name a return only with a time ("Controle em 3
// meses", "Seguimento semestral"), never with a negation or "com" ("sem
// controle da dor", "acompanhamento com nutricionista"). A count is digits
// or written out ("três", "vinte e um"; "3 (três)" is one count; "3/3
// meses", every 3 months, too), of months, years, semesters, weeks or days,
// abbreviated as "3m", "2 sem", "15d"; half a month more as "1 mês e meio"
// or "1,5 mês"; an adjective is a count ("mensal", "quinzenal", "semanal",
// "semestral", "anual"). A day is "15/03/2027", "15/03/27", "15.03.2027",
// "15 de março de 2027", or without its year the next such day after the
// plan's `dia`. A discharge is "Alta" as a sentence, or followed by "do
// acompanhamento", "ambulatorial" and the like ("Alta da fisioterapia",
// "pressão alta" are none). A count past five years, a count of nothing
// ("Retorno em 0 meses"), a count without its unit, a half of weeks or
// days, a day not after the plan's or past five years after it, and a day
// without its year when the plan's day is not known are not read. Unread,
// when the plan names a return and none can be read; none when it names
// none.
std::optional<RetornoDaConduta> ler_retorno_da_conduta(std::string_view conduta,
                                                       std::optional<Dia> dia = std::nullopt);

// The plan's return when it is a whole number of months; none otherwise
// (none named, days, weeks, a span, no return, unread).
std::optional<std::uint32_t> intervalo_da_conduta(std::string_view conduta);

// The return as the clinician would say it: "3 meses", "1 semana", "90
// dias", "1 mês e meio", "3 a 4 meses", "15/03/2027", "sem necessidade de
// retorno", "alta do acompanhamento", "retorno se necessário"; the plan's
// own words when unread.
std::string texto_do_prazo(const RetornoDaConduta& r);

// The day a count of the return's unit after `desde` falls on (half a
// month more: fifteen days after the months; a span's first day; `ate`:
// its last); the plan's own day for a day; none for a return that sets
// none, or past the years a day text holds.
std::optional<Dia> dia_do_prazo(Dia desde, const RetornoDaConduta& r, bool ate = false);

// The return the patient handout and the recall list count with: the
// history's own interval (0 included: no return date), unless it is 0 and
// the plan says there is no return, discharges her, or returns only if
// needed, which the handout then says; else the plan's, when it can be
// read; else the preferences', else 6 months. Never unread.
RetornoDaConduta prazo_da_folha(std::optional<std::uint32_t> do_historico,
                                const std::optional<RetornoDaConduta>& da_conduta,
                                std::optional<std::uint32_t> das_preferencias);

// {"kind", "unit", "from", "to", "text"}: kind "count", "range", "none",
// "ifNeeded", "unread", "date" or "discharge"; unit "months", "weeks" or
// "days" (null for every kind but the first two, and from and to then null
// too); text texto_do_prazo. A day adds "date" ("2027-03-15"), and a count
// with its half "half": true.
Json para_json(const RetornoDaConduta& r);

}  // namespace quorlane
