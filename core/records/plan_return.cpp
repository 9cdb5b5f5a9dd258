#include "core/records/plan_return.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/common/text.hpp"
#include "core/records/follow_up.hpp"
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
// whole, so a word keeps the place of the run it came from; digits and
// letters run together are two words ("3m", "15d").
std::vector<Palavra> palavras_da_conduta(std::string_view conduta) {
  std::vector<Palavra> r;
  const auto de_palavra = [](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  const auto digito = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < conduta.size()) {
    if (!de_palavra(static_cast<unsigned char>(conduta[i]))) {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < conduta.size() && de_palavra(static_cast<unsigned char>(conduta[fim]))) ++fim;
    for (auto& p : palavras_ascii(minusculas(normalize_name(conduta.substr(i, fim - i))))) {
      std::size_t a = 0;
      for (std::size_t b = 1; b <= p.size(); ++b)
        if (b == p.size() || digito(p[b]) != digito(p[b - 1])) {
          r.push_back({p.substr(a, b - a), i, fim});
          a = b;
        }
    }
    i = fim;
  }
  return r;
}

template <std::size_t N>
bool uma_de(std::string_view p, const std::array<std::string_view, N>& lista) {
  return std::find(lista.begin(), lista.end(), p) != lista.end();
}

bool palavra_de_retorno(std::string_view p) {
  constexpr std::array<std::string_view, 15> kRetorno{
      "retorno", "retornar", "retorne",     "retornara", "retornos", "volta",    "voltar",    "volte",
      "voltara", "ret",      "reavaliacao", "reavaliar", "reavalie", "revisao",  "reconsulta"};
  return uma_de(p, kRetorno);
}

// Words that name a return only when a time follows them ("Controle em 3
// meses"); alone they tell other things ("controle da dor",
// "acompanhamento com nutricionista").
bool palavra_de_retorno_com_prazo(std::string_view p) {
  constexpr std::array<std::string_view, 3> kComPrazo{"controle", "seguimento", "acompanhamento"};
  return uma_de(p, kComPrazo);
}

using Palavras = std::vector<Palavra>;

const std::string& palavra(const Palavras& p, std::size_t i) {
  static const std::string kNada;
  return i < p.size() ? p[i].texto : kNada;
}

// The plan's characters between two words.
std::string_view entre(std::string_view conduta, const Palavras& p, std::size_t a, std::size_t b) {
  if (a >= p.size() || b >= p.size() || p[b].inicio < p[a].fim) return {};
  return conduta.substr(p[a].fim, p[b].inicio - p[a].fim);
}

// A sentence or a clause ends between word `a` and the next (or the plan ends).
bool fim_de_oracao(std::string_view conduta, const Palavras& p, std::size_t a) {
  if (a + 1 >= p.size()) return true;
  return entre(conduta, p, a, a + 1).find_first_of(".;!?\n,") != std::string_view::npos;
}

// A number: digits, or written out, "vinte e um" and "cento e oitenta"
// too; and how many words it takes.
struct Numero {
  std::uint32_t n = 0;
  std::size_t palavras = 1;
};

std::optional<std::uint32_t> unidade_por_extenso(std::string_view p) {
  constexpr std::array<std::pair<std::string_view, std::uint32_t>, 26> kNumeros{{
      {"um", 1},         {"uma", 1},        {"dois", 2},       {"duas", 2},       {"tres", 3},
      {"quatro", 4},     {"cinco", 5},      {"seis", 6},       {"sete", 7},       {"oito", 8},
      {"nove", 9},       {"dez", 10},       {"onze", 11},      {"doze", 12},      {"treze", 13},
      {"catorze", 14},   {"quatorze", 14},  {"quinze", 15},    {"dezesseis", 16}, {"dezasseis", 16},
      {"dezessete", 17}, {"dezassete", 17}, {"dezoito", 18},   {"dezenove", 19},  {"dezanove", 19},
      {"cem", 100}}};
  for (const auto& [palavra, n] : kNumeros)
    if (p == palavra) return n;
  return std::nullopt;
}

std::optional<std::uint32_t> dezena_por_extenso(std::string_view p) {
  constexpr std::array<std::pair<std::string_view, std::uint32_t>, 8> kDezenas{{{"vinte", 20},
                                                                               {"trinta", 30},
                                                                               {"quarenta", 40},
                                                                               {"cinquenta", 50},
                                                                               {"sessenta", 60},
                                                                               {"setenta", 70},
                                                                               {"oitenta", 80},
                                                                               {"noventa", 90}}};
  for (const auto& [palavra, n] : kDezenas)
    if (p == palavra) return n;
  return std::nullopt;
}

// "vinte", "vinte e um", "sete": a number below a hundred written out.
std::optional<Numero> abaixo_de_cem(const Palavras& p, std::size_t k) {
  if (const auto d = dezena_por_extenso(palavra(p, k))) {
    if (palavra(p, k + 1) == "e")
      if (const auto u = unidade_por_extenso(palavra(p, k + 2)); u && *u < 10) return Numero{*d + *u, 3};
    return Numero{*d, 1};
  }
  if (const auto u = unidade_por_extenso(palavra(p, k)); u && *u < 100) return Numero{*u, 1};
  return std::nullopt;
}

std::optional<Numero> ler_numero(const Palavras& p, std::size_t k) {
  const std::string& w = palavra(p, k);
  if (!w.empty() && w.size() <= 4 && w.find_first_not_of("0123456789") == std::string::npos)
    return Numero{static_cast<std::uint32_t>(std::stoul(w)), 1};
  if (w == "cento" && palavra(p, k + 1) == "e")
    if (const auto resto = abaixo_de_cem(p, k + 2)) return Numero{100 + resto->n, 2 + resto->palavras};
  if (w == "cem") return Numero{100, 1};
  return abaixo_de_cem(p, k);
}

// The unit of a count and how many of it one of the word is: "meses" 1
// month, "anos" 12, "semanas" 1 week, "dias" 1 day; "m", "sem" and "d"
// as clinicians shorten them ("3m", "2 sem", "15d").
struct Unidade {
  UnidadeDoRetorno unidade;
  std::uint32_t vezes;
};

std::optional<Unidade> unidade_da_palavra(std::string_view p) {
  if (p == "mes" || p == "meses" || p == "m") return Unidade{UnidadeDoRetorno::meses, 1};
  if (p == "ano" || p == "anos") return Unidade{UnidadeDoRetorno::meses, 12};
  if (p == "semestre" || p == "semestres") return Unidade{UnidadeDoRetorno::meses, 6};
  if (p == "trimestre" || p == "trimestres") return Unidade{UnidadeDoRetorno::meses, 3};
  if (p == "bimestre" || p == "bimestres") return Unidade{UnidadeDoRetorno::meses, 2};
  if (p == "semana" || p == "semanas" || p == "sem") return Unidade{UnidadeDoRetorno::semanas, 1};
  if (p == "dia" || p == "dias" || p == "d") return Unidade{UnidadeDoRetorno::dias, 1};
  return std::nullopt;
}

// "mensal", "quinzenal", "semestral": a return every so long.
std::optional<RetornoDaConduta> prazo_do_adjetivo(std::string_view p) {
  const auto de = [](UnidadeDoRetorno u, std::uint32_t n) {
    return RetornoDaConduta{FormaDoRetorno::prazo, u, n, n, {}, false, std::nullopt};
  };
  if (p == "semanal") return de(UnidadeDoRetorno::semanas, 1);
  if (p == "quinzenal") return de(UnidadeDoRetorno::dias, 15);
  if (p == "mensal") return de(UnidadeDoRetorno::meses, 1);
  if (p == "bimestral") return de(UnidadeDoRetorno::meses, 2);
  if (p == "trimestral") return de(UnidadeDoRetorno::meses, 3);
  if (p == "quadrimestral") return de(UnidadeDoRetorno::meses, 4);
  if (p == "semestral") return de(UnidadeDoRetorno::meses, 6);
  if (p == "anual") return de(UnidadeDoRetorno::meses, 12);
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
  constexpr std::array<std::string_view, 20> kLigacao{
      "em",   "de",   "daqui",  "a",       "para",    "apos",     "com",      "dentro",   "cerca",    "entre",
      "no",   "dia",  "o",      "ate",     "marcado", "marcada",  "agendado", "agendada", "previsto", "prevista"};
  return uma_de(p, kLigacao);
}

// The linking words after which a return is being told when: what follows
// them and cannot be counted ("Retorno após os exames", "retorno em
// breve") is a return the program cannot read. "a" and "de" are left out:
// "voltar a usar a meia" tells no return.
bool ligacao_de_quando(std::string_view p) {
  constexpr std::array<std::string_view, 10> kQuando{"em",     "daqui", "para",  "apos", "com",
                                                      "dentro", "cerca", "entre", "no",   "dia"};
  return uma_de(p, kQuando);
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

// "Alta.", "Alta do acompanhamento", "Recebe alta.", "alta ambulatorial":
// the discharge at p[i]. Not "alta da fisioterapia" (another service's),
// "pressão alta", "alta compressão" nor "ainda sem alta".
bool e_alta(std::string_view conduta, const Palavras& p, std::size_t i) {
  if (p[i].texto != "alta") return false;
  constexpr std::array<std::string_view, 6> kDoServico{"acompanhamento", "seguimento", "ambulatorio",
                                                        "clinica",        "consultorio", "servico"};
  constexpr std::array<std::string_view, 4> kDeAlta{"ambulatorial", "medica", "clinica", "definitiva"};
  const std::string& depois = palavra(p, i + 1);
  const bool cauda = (!fim_de_oracao(conduta, p, i) &&
                      (((depois == "do" || depois == "da") && uma_de(palavra(p, i + 2), kDoServico)) ||
                       uma_de(depois, kDeAlta) || (depois == "por" && palavra(p, i + 2) == "melhora")));
  if (!fim_de_oracao(conduta, p, i) && !cauda) return false;
  if (i == 0 || fim_de_oracao(conduta, p, i - 1)) return true;
  constexpr std::array<std::string_view, 8> kDar{"recebe", "recebeu", "dada", "dou", "teve", "tem", "de", "com"};
  constexpr std::array<std::string_view, 3> kNao{"nao", "sem", "ainda"};
  return uma_de(p[i - 1].texto, kDar) && !(i > 1 && uma_de(p[i - 2].texto, kNao));
}

// The plan's words about the return that starts at byte `inicio`: up to
// the end of its sentence, at most about sixty characters, as written.
std::string trecho_da_conduta(std::string_view conduta, std::size_t inicio) {
  std::size_t fim = conduta.find_first_of(".;!?\n", inicio);
  // A day's dots are no sentence's end: "Retorno em 15.03.2019".
  while (fim != std::string_view::npos && conduta[fim] == '.' && fim + 1 < conduta.size() &&
         conduta[fim + 1] >= '0' && conduta[fim + 1] <= '9')
    fim = conduta.find_first_of(".;!?\n", fim + 1);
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
// ("3 meses", "3 (três) meses", "3/3 meses", "1 mês e meio", "1,5 mês"), a
// span ("3 a 4 meses", "3 ou 4", "3-4", "entre 3 e 4"), or none when it
// cannot be read.
std::optional<RetornoDaConduta> ler_contagem(std::string_view conduta, const Palavras& p, std::size_t k) {
  const auto n = ler_numero(p, k);
  if (!n) return std::nullopt;
  std::size_t m = k + n->palavras;
  bool meio = false;
  std::optional<std::uint32_t> ate;
  constexpr std::array<std::string_view, 4> kAte{"a", "ou", "e", "ate"};
  const std::string_view separador = entre(conduta, p, m - 1, m);
  if (const auto seguinte = m < p.size() ? ler_numero(p, m) : std::nullopt) {
    const std::string_view sep = aparar(separador).empty() ? std::string_view{} : separador;
    if (seguinte->n == n->n && sep.contains('(')) {
      m += seguinte->palavras;  // "3 (três) meses": the count again, written out
    } else if (seguinte->n == n->n && aparar(sep) == "/") {
      m += seguinte->palavras;  // "3/3 meses": every 3 months
    } else if (aparar(sep) == "," || aparar(sep) == ".") {
      if (palavra(p, m) != "5" || seguinte->palavras != 1) return std::nullopt;  // "1,2 meses"
      meio = true;  // "1,5 mês"
      m += 1;
    } else if (sep.contains('/') || sep.contains('(')) {
      return std::nullopt;
    } else {
      ate = seguinte->n;  // "3-4 meses"
      m += seguinte->palavras;
    }
  } else if (uma_de(palavra(p, m), kAte)) {
    if (const auto seguinte = ler_numero(p, m + 1)) {
      ate = seguinte->n;
      m += 1 + seguinte->palavras;
    }
  }
  const auto unidade = unidade_da_palavra(palavra(p, m));
  if (!unidade) return std::nullopt;
  if (palavra(p, m + 1) == "e" && (palavra(p, m + 2) == "meio" || palavra(p, m + 2) == "meia")) meio = true;
  RetornoDaConduta r;
  r.unidade = unidade->unidade;
  r.de = n->n * unidade->vezes;
  r.ate = (ate ? *ate : n->n) * unidade->vezes;
  r.forma = ate ? FormaDoRetorno::faixa : FormaDoRetorno::prazo;
  if (meio) {
    // Half a year is six whole months; half a month, fifteen days more. A
    // half of weeks, days or a span is no count the program keeps.
    if (ate || r.unidade != UnidadeDoRetorno::meses || (unidade->vezes != 1 && unidade->vezes != 12))
      return std::nullopt;
    if (unidade->vezes == 12) {
      r.de = r.ate = r.de + 6;
    } else {
      r.e_meio = true;
    }
  }
  if (r.de == 0 || r.ate + (r.e_meio ? 1 : 0) > maximo_de(r.unidade) || (ate && r.ate <= r.de)) return std::nullopt;
  return r;
}

// A day the plan names at p[k]: "15/03/2027", "15/3/27", "15.03.2027",
// "15-03-2027", "15/03", "15 de março (de 2027)".
struct DiaNaConduta {
  bool e_dia = false;      // the words at k are written as a day
  std::optional<Dia> dia;  // and the day they name, when it can be read
};

std::optional<unsigned> mes_por_extenso(std::string_view p) {
  constexpr std::array<std::string_view, 12> kMeses{"janeiro", "fevereiro", "marco",    "abril",
                                                    "maio",    "junho",     "julho",    "agosto",
                                                    "setembro", "outubro",  "novembro", "dezembro"};
  for (std::size_t m = 0; m < kMeses.size(); ++m)
    if (p == kMeses[m]) return static_cast<unsigned>(m + 1);
  return std::nullopt;
}

DiaNaConduta ler_dia_da_conduta(std::string_view conduta, const Palavras& p, std::size_t k,
                                std::optional<Dia> da_conduta) {
  const auto digitos = [&](std::size_t i, std::size_t minimo, std::size_t maximo) -> std::optional<unsigned> {
    const std::string& w = palavra(p, i);
    if (w.size() < minimo || w.size() > maximo || w.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return static_cast<unsigned>(std::stoul(w));
  };
  const auto d = digitos(k, 1, 2);
  if (!d) return {};
  unsigned mes = 0;
  std::optional<int> ano;
  std::size_t fim = k;
  if (palavra(p, k + 1) == "de" && mes_por_extenso(palavra(p, k + 2))) {
    mes = *mes_por_extenso(palavra(p, k + 2));
    fim = k + 2;
    if (palavra(p, k + 3) == "de")
      if (const auto a = digitos(k + 4, 4, 4)) {
        ano = static_cast<int>(*a);
        fim = k + 4;
      }
  } else {
    const std::string_view sep = entre(conduta, p, k, k + 1);
    const auto m = digitos(k + 1, 1, 2);
    if (!m || (sep != "/" && sep != "." && sep != "-")) return {};
    mes = *m;
    fim = k + 1;
    if (entre(conduta, p, k + 1, k + 2) == sep)
      if (const auto a = digitos(k + 2, 2, 4); a && palavra(p, k + 2).size() != 3) {
        ano = static_cast<int>(*a < 100 ? 2000 + *a : *a);
        fim = k + 2;
      }
    // "3-4 meses", "3/3 meses", "2.5 meses": a count, not a day; and a
    // dash only with its year ("15-03-2027").
    if (unidade_da_palavra(palavra(p, fim + 1)) || (sep == "-" && !ano)) return {};
  }
  DiaNaConduta r{true, std::nullopt};
  if (!ano) {
    // Without its year, the next such day after the plan's.
    if (!da_conduta) return r;
    ano = da_conduta->ano;
    if (!dia_valido(*ano, mes, *d) || !(Dia{*ano, mes, *d} > *da_conduta)) ano = *ano + 1;
  }
  if (!dia_valido(*ano, mes, *d)) return r;
  const Dia dia{*ano, mes, *d};
  if (da_conduta && (!(dia > *da_conduta) || dias_desde_epoca(dia) - dias_desde_epoca(*da_conduta) >
                                                   static_cast<std::int64_t>(maximo_de(UnidadeDoRetorno::dias))))
    return r;
  r.dia = dia;
  return r;
}

// A unit of time among the few words after p[k]: the count is of time,
// even where it cannot be read ("Controle em 1 semana e meia").
bool tempo_adiante(const Palavras& p, std::size_t k) {
  for (std::size_t i = k; i < p.size() && i < k + 4; ++i)
    if (unidade_da_palavra(p[i].texto) && p[i].texto != "m" && p[i].texto != "d") return true;
  return false;
}

}  // namespace

RetornoDaConduta prazo_em_meses(std::uint32_t meses) {
  return RetornoDaConduta{FormaDoRetorno::prazo, UnidadeDoRetorno::meses, meses, meses, {}, false, std::nullopt};
}

std::optional<RetornoDaConduta> ler_retorno_da_conduta(std::string_view conduta, std::optional<Dia> dia) {
  const Palavras p = palavras_da_conduta(conduta);
  std::optional<RetornoDaConduta> ilegivel;
  const auto nao_lido = [&](std::size_t i) {
    if (!ilegivel)
      ilegivel = RetornoDaConduta{FormaDoRetorno::ilegivel, UnidadeDoRetorno::meses, 0, 0,
                                  trecho_da_conduta(conduta, p[i].inicio), false, std::nullopt};
  };
  const auto sem_dia = [](FormaDoRetorno f) {
    return RetornoDaConduta{f, UnidadeDoRetorno::meses, 0, 0, {}, false, std::nullopt};
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (e_alta(conduta, p, i)) return sem_dia(FormaDoRetorno::alta);
    const bool nova_consulta = (p[i].texto == "consulta" || p[i].texto == "avaliacao") && i > 0 &&
                               (p[i - 1].texto == "nova" || p[i - 1].texto == "proxima");
    const bool forte = palavra_de_retorno(p[i].texto) || nova_consulta;
    const bool com_prazo = !forte && palavra_de_retorno_com_prazo(p[i].texto);
    if (!forte && !com_prazo) continue;
    const std::size_t inicio = nova_consulta ? i - 1 : i;
    const std::size_t j = i + 1;
    if (forte) {
      const auto negacao = negacao_antes(p, inicio);
      if (negacao || negado_depois(p, j)) {
        // "Não há necessidade de retorno antes de 6 meses" is no plain "no
        // return": a count after it leaves it unread.
        const std::size_t fim_da_frase = conduta.find_first_of(".;!?\n", p[i].fim);
        bool conta = false;
        for (std::size_t k = j; k < p.size() && k < j + 4 && p[k].inicio < fim_da_frase && !conta; ++k)
          conta = ler_numero(p, k).has_value();
        if (conta) {
          nao_lido(negacao.value_or(inicio));
          continue;
        }
        return sem_dia(FormaDoRetorno::semRetorno);
      }
    }
    if (auto adjetivo = prazo_do_adjetivo(palavra(p, j))) {
      // "Acompanhamento mensal com a nutricionista" is no return here.
      const bool com_exames = palavra(p, j + 1) == "com" &&
                              (palavra(p, j + 2) == "exames" || palavra(p, j + 2) == "exame" || palavra(p, j + 2) == "os");
      if (forte || fim_de_oracao(conduta, p, j) || com_exames) return adjetivo;
      continue;
    }
    if (forte && so_se_precisar(p, j)) return sem_dia(FormaDoRetorno::seNecessario);
    // A few linking words ("em", "daqui a", "marcado para o dia"), then a
    // day, or a count and its unit.
    std::size_t k = j;
    for (int ligacoes = 0; k < p.size() && ligacoes < 4 && palavra_de_ligacao(p[k].texto); ++ligacoes) ++k;
    if (const auto no_dia = ler_dia_da_conduta(conduta, p, k, dia); no_dia.e_dia) {
      if (no_dia.dia) {
        RetornoDaConduta r = sem_dia(FormaDoRetorno::data);
        r.dia = no_dia.dia;
        return r;
      }
      nao_lido(inicio);
      continue;
    }
    if (ler_numero(p, k)) {
      if (auto r = ler_contagem(conduta, p, k)) return r;
      if (forte || tempo_adiante(p, k)) nao_lido(inicio);
      continue;
    }
    // "Retorno após os exames", "retorno em breve", "retorno a combinar":
    // a return is told, but not when. Not past a comma: "até o retorno,
    // com encaminhamento" tells nothing of when.
    if (!aparar(entre(conduta, p, i, j)).empty() && aparar(entre(conduta, p, i, j)) != ":") continue;
    constexpr std::array<std::string_view, 6> kACombinar{"combinar", "definir", "marcar", "criterio", "agendar", "ser"};
    if (forte && (ligacao_de_quando(palavra(p, j)) || (palavra(p, j) == "a" && uma_de(palavra(p, j + 1), kACombinar))))
      nao_lido(inicio);
    constexpr std::array<std::string_view, 3> kDepois{"apos", "daqui", "dentro"};
    if (com_prazo && uma_de(palavra(p, j), kDepois)) nao_lido(inicio);
  }
  return ilegivel;
}

std::optional<std::uint32_t> intervalo_da_conduta(std::string_view conduta) {
  const auto r = ler_retorno_da_conduta(conduta);
  if (!r || r->forma != FormaDoRetorno::prazo || r->unidade != UnidadeDoRetorno::meses || r->e_meio)
    return std::nullopt;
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
      return contagem(r.de, r.unidade, r.de != 1) + (r.e_meio ? " e meio" : "");
    case FormaDoRetorno::faixa:
      return std::to_string(r.de) + " a " + contagem(r.ate, r.unidade, true);
    case FormaDoRetorno::semRetorno:
      return "sem necessidade de retorno";
    case FormaDoRetorno::seNecessario:
      return "retorno se necessário";
    case FormaDoRetorno::ilegivel:
      return r.trecho;
    case FormaDoRetorno::data:
      return r.dia ? formatar_dia(*r.dia, "%d/%m/%Y") : std::string();
    case FormaDoRetorno::alta:
      return "alta do acompanhamento";
  }
  return {};
}

std::optional<Dia> dia_do_prazo(Dia desde, const RetornoDaConduta& r, bool ate) {
  if (r.forma == FormaDoRetorno::data) return r.dia;
  if (r.forma != FormaDoRetorno::prazo && r.forma != FormaDoRetorno::faixa) return std::nullopt;
  const std::uint32_t n = ate ? r.ate : r.de;
  std::optional<Dia> volta;
  if (r.unidade == UnidadeDoRetorno::meses) {
    volta = somar_meses(desde, n);
    if (volta && r.e_meio) volta = dia_de_dias(dias_desde_epoca(*volta) + 15);
  } else {
    volta = dia_de_dias(dias_desde_epoca(desde) + (r.unidade == UnidadeDoRetorno::semanas ? 7 : 1) * std::int64_t{n});
  }
  if (volta && volta->ano > 9999) return std::nullopt;
  return volta;
}

RetornoDaConduta prazo_da_folha(std::optional<std::uint32_t> do_historico,
                                const std::optional<RetornoDaConduta>& da_conduta,
                                std::optional<std::uint32_t> das_preferencias) {
  const bool sem_dia = da_conduta && (da_conduta->forma == FormaDoRetorno::semRetorno ||
                                      da_conduta->forma == FormaDoRetorno::seNecessario ||
                                      da_conduta->forma == FormaDoRetorno::alta);
  if (do_historico) return *do_historico == 0 && sem_dia ? *da_conduta : prazo_em_meses(*do_historico);
  if (da_conduta && da_conduta->forma != FormaDoRetorno::ilegivel) return *da_conduta;
  return prazo_em_meses(das_preferencias.value_or(6));
}

Json para_json(const RetornoDaConduta& r) {
  constexpr std::array<std::string_view, 7> kFormas{"count", "range", "none", "ifNeeded", "unread", "date", "discharge"};
  constexpr std::array<std::string_view, 3> kUnidades{"months", "weeks", "days"};
  const bool contada = r.forma == FormaDoRetorno::prazo || r.forma == FormaDoRetorno::faixa;
  Json o = Json::objeto();
  o.com("kind", Json(std::string(kFormas[static_cast<std::size_t>(r.forma)])))
      .com("unit", contada ? Json(std::string(kUnidades[static_cast<std::size_t>(r.unidade)])) : Json())
      .com("from", contada ? Json(static_cast<std::int64_t>(r.de)) : Json())
      .com("to", contada ? Json(static_cast<std::int64_t>(r.ate)) : Json())
      .com("text", Json(texto_do_prazo(r)));
  // Written only for a day and for a half, so every other reply reads as it always did.
  if (r.forma == FormaDoRetorno::data && r.dia) o.com("date", texto_do_dia(*r.dia));
  if (r.e_meio) o.com("half", Json(true));
  return o;
}

}  // namespace quorlane
