#pragma once
// The return a consultation's plan names, read as the clinician wrote it:
// a count of months, weeks or days ("Retorno em 3 meses", "Retornar em 8
// semanas", "Voltar em 15 dias"), a span ("Retorno em 3 a 4 meses"), no
// return at all ("Sem necessidade de retorno"), a return only if needed
// ("Retorno se necessário"), or a return the program cannot count
// ("Retorno após os exames"), which it says rather than guess. Also which
// of the patient's interval, the plan's return and the clinic's default
// the patient handout counts with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.hpp"

namespace quorlane {

enum class FormaDoRetorno : std::uint8_t {
  prazo,         // a count: `de` of `unidade`
  faixa,         // a span: `de` to `ate` of `unidade`
  semRetorno,    // the plan says there is no return
  seNecessario,  // a return only if she needs it, no day set
  ilegivel,      // a return named that the program cannot count
};

enum class UnidadeDoRetorno : std::uint8_t { meses, semanas, dias };

struct RetornoDaConduta {
  FormaDoRetorno forma = FormaDoRetorno::prazo;
  UnidadeDoRetorno unidade = UnidadeDoRetorno::meses;
  std::uint32_t de = 0;
  std::uint32_t ate = 0;  // a span's last count; `de` otherwise
  std::string trecho;     // unread: the plan's words about it, as written
  friend bool operator==(const RetornoDaConduta&, const RetornoDaConduta&) = default;
};

// An interval of whole months (0: no return date).
RetornoDaConduta prazo_em_meses(std::uint32_t meses);

// The return the plan names. The first return it names that can be read
// decides ("Retorno em 3 meses; se piorar, voltar em 1 mês" is 3 months);
// years and semesters count as months; a count past five years, a count
// of nothing ("Retorno em 0 meses"), a count without its unit or a half
// ("1 mês e meio") is not read. Unread, when the plan names a return and
// none can be read; none when it names none.
std::optional<RetornoDaConduta> ler_retorno_da_conduta(std::string_view conduta);

// The plan's return when it is a whole number of months; none otherwise
// (none named, days, weeks, a span, no return, unread).
std::optional<std::uint32_t> intervalo_da_conduta(std::string_view conduta);

// The return as the clinician would say it: "3 meses", "1 semana", "90
// dias", "3 a 4 meses", "sem necessidade de retorno", "retorno se
// necessário"; the plan's own words when unread.
std::string texto_do_prazo(const RetornoDaConduta& r);

// The return the patient handout counts with: the history's own interval
// (0 included: no return date), unless it is 0 and the plan says there is
// no return, or only if needed, which the handout then says; else the
// plan's, when it can be read; else the preferences', else 6 months. Never
// unread.
RetornoDaConduta prazo_da_folha(std::optional<std::uint32_t> do_historico,
                                const std::optional<RetornoDaConduta>& da_conduta,
                                std::optional<std::uint32_t> das_preferencias);

// {"kind", "unit", "from", "to", "text"}: kind "count", "range", "none",
// "ifNeeded" or "unread"; unit "months", "weeks" or "days" (null for the
// last three kinds, and from and to then null too); text texto_do_prazo.
Json para_json(const RetornoDaConduta& r);

}  // namespace quorlane
