#include "core/records/plan_return.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// One word of the plan, folded (no accents, lower case, letters and digits
// only), with the bytes of the plan it came from.
struct Palavra {
  std::string texto;
  std::size_t inicio = 0;
  std::size_t fim = 0;
};

// The plan's words. A run of letters and digits ("mês", "20–30") is folded
// whole, so a word keeps the place of the run it came from.
std::vector<Palavra> palavras_da_conduta(std::string_view conduta) {
  std::vector<Palavra> r;
  const auto de_palavra = [](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  std::size_t i = 0;
  while (i < conduta.size()) {
    if (!de_palavra(static_cast<unsigned char>(conduta[i]))) {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < conduta.size() && de_palavra(static_cast<unsigned char>(conduta[fim]))) ++fim;
    for (auto& p : palavras_ascii(minusculas(normalize_name(conduta.substr(i, fim - i)))))
      r.push_back({std::move(p), i, fim});
    i = fim;
  }
  return r;
}

template <std::size_t N>
bool uma_de(std::string_view p, const std::array<std::string_view, N>& lista) {
  return std::find(lista.begin(), lista.end(), p) != lista.end();
}

bool palavra_de_retorno(std::string_view p) {
  constexpr std::array<std::string_view, 14> kRetorno{
      "retorno", "retornar", "retorne", "retornara", "retornos", "volta",     "voltar",
      "volte",   "voltara",  "reavaliacao", "reavaliar", "reavalie", "revisao", "reconsulta"};
  return uma_de(p, kRetorno);
}

std::optional<std::uint32_t> quantidade(std::string_view p) {
  constexpr std::array<std::pair<std::string_view, std::uint32_t>, 24> kNumeros{{
      {"um", 1},       {"uma", 1},      {"dois", 2},     {"duas", 2},      {"tres", 3},
      {"quatro", 4},   {"cinco", 5},    {"seis", 6},     {"sete", 7},      {"oito", 8},
      {"nove", 9},     {"dez", 10},     {"onze", 11},    {"doze", 12},     {"treze", 13},
      {"catorze", 14}, {"quatorze", 14}, {"quinze", 15}, {"vinte", 20},    {"trinta", 30},
      {"quarenta", 40}, {"sessenta", 60}, {"noventa", 90}, {"cem", 100}}};
  for (const auto& [palavra, n] : kNumeros)
    if (p == palavra) return n;
  if (p.empty() || p.size() > 4 || p.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(p)));
}

// The unit of a count and how many of it one of the word is: "meses" 1
// month, "anos" 12, "semanas" 1 week, "dias" 1 day.
struct Unidade {
  UnidadeDoRetorno unidade;
  std::uint32_t vezes;
};

std::optional<Unidade> unidade_da_palavra(std::string_view p) {
  if (p == "mes" || p == "meses") return Unidade{UnidadeDoRetorno::meses, 1};
  if (p == "ano" || p == "anos") return Unidade{UnidadeDoRetorno::meses, 12};
  if (p == "semestre" || p == "semestres") return Unidade{UnidadeDoRetorno::meses, 6};
  if (p == "trimestre" || p == "trimestres") return Unidade{UnidadeDoRetorno::meses, 3};
  if (p == "bimestre" || p == "bimestres") return Unidade{UnidadeDoRetorno::meses, 2};
  if (p == "semana" || p == "semanas") return Unidade{UnidadeDoRetorno::semanas, 1};
  if (p == "dia" || p == "dias") return Unidade{UnidadeDoRetorno::dias, 1};
  return std::nullopt;
}

std::optional<std::uint32_t> meses_do_adjetivo(std::string_view p) {
  if (p == "mensal") return 1;
  if (p == "bimestral") return 2;
  if (p == "trimestral") return 3;
  if (p == "semestral") return 6;
  if (p == "anual") return 12;
  return std::nullopt;
}

// Past five years a "return" is no follow-up (a year misread, say).
std::uint32_t maximo_de(UnidadeDoRetorno u) {
  switch (u) {
    case UnidadeDoRetorno::meses:
      return 60;
    case UnidadeDoRetorno::semanas:
      return 260;
    case UnidadeDoRetorno::dias:
      return 1830;
  }
  return 0;
}

bool palavra_de_ligacao(std::string_view p) {
  constexpr std::array<std::string_view, 11> kLigacao{"em",   "de",     "daqui", "a",    "para", "apos",
                                                       "com", "dentro", "cerca", "entre", "no"};
  return uma_de(p, kLigacao);
}

// The linking words after which a return is being told when: what follows
// them and cannot be counted ("Retorno após os exames", "retorno em
// breve") is a return the program cannot read. "a" and "de" are left out:
// "voltar a usar a meia" tells no return.
bool ligacao_de_quando(std::string_view p) {
  constexpr std::array<std::string_view, 9> kQuando{"em",     "daqui", "para",  "apos", "com",
                                                     "dentro", "cerca", "entre", "no"};
  return uma_de(p, kQuando);
}

using Palavras = std::vector<Palavra>;

const std::string& palavra(const Palavras& p, std::size_t i) {
  static const std::string kNada;
  return i < p.size() ? p[i].texto : kNada;
}

// "sem necessidade de retorno", "não há necessidade de nova consulta",
// "não precisa retornar", "dispensa retorno": the negation before the
// return word (at `inicio`), with only these words between.
std::optional<std::size_t> negacao_antes(const Palavras& p, std::size_t inicio) {
  constexpr std::array<std::string_view, 4> kNegacao{"sem", "nao", "dispensa", "dispensado"};
  constexpr std::array<std::string_view, 11> kEntre{"necessidade", "de", "ha", "precisa", "necessario",
                                                     "e", "mais", "do", "da", "um", "uma"};
  for (std::size_t k = inicio, passos = 0; k > 0 && passos < 5; --k, ++passos) {
    const std::string& w = p[k - 1].texto;
    if (uma_de(w, kNegacao)) return k - 1;
    if (!uma_de(w, kEntre)) return std::nullopt;
  }
  return std::nullopt;
}

// "retorno não necessário", "retorno desnecessário", "retorno dispensado".
bool negado_depois(const Palavras& p, std::size_t j) {
  constexpr std::array<std::string_view, 4> kDesnecessario{"desnecessario", "dispensado", "dispensavel",
                                                            "dispensada"};
  constexpr std::array<std::string_view, 3> kNecessario{"necessario", "necessaria", "e"};
  return uma_de(palavra(p, j), kDesnecessario) || (palavra(p, j) == "nao" && uma_de(palavra(p, j + 1), kNecessario));
}

// "retorno se necessário", "voltar se precisar", "retorno SOS", "retorno
// quando necessário", "retorno em caso de necessidade", "retorno livre".
bool so_se_precisar(const Palavras& p, std::size_t j) {
  constexpr std::array<std::string_view, 5> kPrecisar{"necessario", "necessaria", "precisar", "preciso",
                                                       "necessidade"};
  const std::string& w = palavra(p, j);
  if (w == "sos" || w == "livre") return true;
  if ((w == "se" || w == "quando") && uma_de(palavra(p, j + 1), kPrecisar)) return true;
  return w == "em" && palavra(p, j + 1) == "caso" && palavra(p, j + 2) == "de" &&
         uma_de(palavra(p, j + 3), kPrecisar);
}

// The plan's words about the return that starts at byte `inicio`: up to
// the end of its sentence, at most about sixty characters, as written.
std::string trecho_da_conduta(std::string_view conduta, std::size_t inicio) {
  std::size_t fim = conduta.find_first_of(".;!?\n", inicio);
  if (fim == std::string_view::npos) fim = conduta.size();
  std::string t = aparar(conduta.substr(inicio, fim - inicio));
  constexpr std::size_t kMaximo = 60;
  if (contar_caracteres(t) <= kMaximo) return t;
  const std::u32string c = para_caracteres(t);
  std::size_t corte = kMaximo;
  while (corte > 0 && c[corte] != U' ') --corte;
  return aparar(de_caracteres(c.substr(0, corte == 0 ? kMaximo : corte))) + "…";
}

// How the return that starts at the count p[k] reads: a count and its unit
// ("3 meses"), a span ("3 a 4 meses", "3 ou 4", "3-4", "entre 3 e 4"), or
// none when it cannot be read.
std::optional<RetornoDaConduta> ler_contagem(const Palavras& p, std::size_t k) {
  const auto n = quantidade(palavra(p, k));
  if (!n) return std::nullopt;
  std::size_t m = k + 1;
  std::optional<std::uint32_t> ate;
  constexpr std::array<std::string_view, 4> kAte{"a", "ou", "e", "ate"};
  if (uma_de(palavra(p, m), kAte) && quantidade(palavra(p, m + 1))) {
    ate = quantidade(palavra(p, m + 1));
    m += 2;
  } else if (quantidade(palavra(p, m))) {  // "3-4 meses"
    ate = quantidade(palavra(p, m));
    m += 1;
  }
  const auto unidade = unidade_da_palavra(palavra(p, m));
  if (!unidade) return std::nullopt;
  // "1 mês e meio" is no whole count of the unit.
  if (palavra(p, m + 1) == "e" && (palavra(p, m + 2) == "meio" || palavra(p, m + 2) == "meia")) return std::nullopt;
  RetornoDaConduta r;
  r.unidade = unidade->unidade;
  r.de = *n * unidade->vezes;
  r.ate = (ate ? *ate : *n) * unidade->vezes;
  r.forma = ate ? FormaDoRetorno::faixa : FormaDoRetorno::prazo;
  if (r.de == 0 || r.ate > maximo_de(r.unidade) || (ate && r.ate <= r.de)) return std::nullopt;
  return r;
}

}  // namespace

RetornoDaConduta prazo_em_meses(std::uint32_t meses) {
  return RetornoDaConduta{FormaDoRetorno::prazo, UnidadeDoRetorno::meses, meses, meses, {}};
}

std::optional<RetornoDaConduta> ler_retorno_da_conduta(std::string_view conduta) {
  const Palavras p = palavras_da_conduta(conduta);
  std::optional<RetornoDaConduta> ilegivel;
  const auto nao_lido = [&](std::size_t i) {
    if (!ilegivel)
      ilegivel = RetornoDaConduta{FormaDoRetorno::ilegivel, UnidadeDoRetorno::meses, 0, 0,
                                  trecho_da_conduta(conduta, p[i].inicio)};
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    const bool nova_consulta = p[i].texto == "consulta" && i > 0 && (p[i - 1].texto == "nova" || p[i - 1].texto == "proxima");
    if (!palavra_de_retorno(p[i].texto) && !nova_consulta) continue;
    const std::size_t inicio = nova_consulta ? i - 1 : i;
    const std::size_t j = i + 1;
    const auto negacao = negacao_antes(p, inicio);
    if (negacao || negado_depois(p, j)) {
      // "Não há necessidade de retorno antes de 6 meses" is no plain "no
      // return": a count after it leaves it unread.
      const std::size_t fim_da_frase = conduta.find_first_of(".;!?\n", p[i].fim);
      bool conta = false;
      for (std::size_t k = j; k < p.size() && k < j + 4 && p[k].inicio < fim_da_frase && !conta; ++k)
        conta = quantidade(p[k].texto).has_value();
      if (conta) {
        nao_lido(negacao.value_or(inicio));
        continue;
      }
      return RetornoDaConduta{FormaDoRetorno::semRetorno, UnidadeDoRetorno::meses, 0, 0, {}};
    }
    if (const auto adjetivo = meses_do_adjetivo(palavra(p, j))) return prazo_em_meses(*adjetivo);
    if (so_se_precisar(p, j)) return RetornoDaConduta{FormaDoRetorno::seNecessario, UnidadeDoRetorno::meses, 0, 0, {}};
    // A few linking words ("em", "daqui a"), then a count and its unit.
    std::size_t k = j;
    for (int ligacoes = 0; k < p.size() && ligacoes < 3 && palavra_de_ligacao(p[k].texto); ++ligacoes) ++k;
    if (quantidade(palavra(p, k))) {
      if (auto r = ler_contagem(p, k)) return r;
      nao_lido(inicio);
      continue;
    }
    // "Retorno após os exames", "retorno em breve", "retorno a combinar":
    // a return is told, but not when.
    constexpr std::array<std::string_view, 6> kACombinar{"combinar", "definir", "marcar", "criterio", "agendar", "ser"};
    if (ligacao_de_quando(palavra(p, j)) || (palavra(p, j) == "a" && uma_de(palavra(p, j + 1), kACombinar)))
      nao_lido(inicio);
  }
  return ilegivel;
}

std::optional<std::uint32_t> intervalo_da_conduta(std::string_view conduta) {
  const auto r = ler_retorno_da_conduta(conduta);
  if (!r || r->forma != FormaDoRetorno::prazo || r->unidade != UnidadeDoRetorno::meses) return std::nullopt;
  return r->de;
}

namespace {

std::string contagem(std::uint32_t n, UnidadeDoRetorno u, bool plural) {
  switch (u) {
    case UnidadeDoRetorno::meses:
      return std::to_string(n) + (plural ? " meses" : " mês");
    case UnidadeDoRetorno::semanas:
      return std::to_string(n) + (plural ? " semanas" : " semana");
    case UnidadeDoRetorno::dias:
      return std::to_string(n) + (plural ? " dias" : " dia");
  }
  return {};
}

}  // namespace

std::string texto_do_prazo(const RetornoDaConduta& r) {
  switch (r.forma) {
    case FormaDoRetorno::prazo:
      return contagem(r.de, r.unidade, r.de != 1);
    case FormaDoRetorno::faixa:
      return std::to_string(r.de) + " a " + contagem(r.ate, r.unidade, true);
    case FormaDoRetorno::semRetorno:
      return "sem necessidade de retorno";
    case FormaDoRetorno::seNecessario:
      return "retorno se necessário";
    case FormaDoRetorno::ilegivel:
      return r.trecho;
  }
  return {};
}

RetornoDaConduta prazo_da_folha(std::optional<std::uint32_t> do_historico,
                                const std::optional<RetornoDaConduta>& da_conduta,
                                std::optional<std::uint32_t> das_preferencias) {
  const bool sem_dia = da_conduta && (da_conduta->forma == FormaDoRetorno::semRetorno ||
                                      da_conduta->forma == FormaDoRetorno::seNecessario);
  if (do_historico) return *do_historico == 0 && sem_dia ? *da_conduta : prazo_em_meses(*do_historico);
  if (da_conduta && da_conduta->forma != FormaDoRetorno::ilegivel) return *da_conduta;
  return prazo_em_meses(das_preferencias.value_or(6));
}

Json para_json(const RetornoDaConduta& r) {
  constexpr std::array<std::string_view, 5> kFormas{"count", "range", "none", "ifNeeded", "unread"};
  constexpr std::array<std::string_view, 3> kUnidades{"months", "weeks", "days"};
  const bool contada = r.forma == FormaDoRetorno::prazo || r.forma == FormaDoRetorno::faixa;
  Json o = Json::objeto();
  o.com("kind", Json(std::string(kFormas[static_cast<std::size_t>(r.forma)])))
      .com("unit", contada ? Json(std::string(kUnidades[static_cast<std::size_t>(r.unidade)])) : Json())
      .com("from", contada ? Json(static_cast<std::int64_t>(r.de)) : Json())
      .com("to", contada ? Json(static_cast<std::int64_t>(r.ate)) : Json())
      .com("text", Json(texto_do_prazo(r)));
  return o;
}

}  // namespace quorlane
