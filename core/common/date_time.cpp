#include "core/common/date_time.hpp"

#include <chrono>
#include <cstdio>
#include <limits>

#include "core/common/text.hpp"

namespace quorlane {

namespace {

std::chrono::year_month_day ymd(Dia d) {
  return std::chrono::year_month_day{std::chrono::year{d.ano}, std::chrono::month{d.mes},
                                     std::chrono::day{d.dia}};
}

void dois(std::string& s, unsigned v) {
  s += static_cast<char>('0' + (v / 10) % 10);
  s += static_cast<char>('0' + v % 10);
}

void quatro(std::string& s, int v) {
  if (v < 0) {
    s += '-';
    v = -v;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", v);
  s += buf;
}

bool e_branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool so_brancos(std::string_view s) {
  for (char c : s)
    if (!e_branco(c)) return false;
  return true;
}

// Reads exactly n digits at s[i].
bool digitos(std::string_view s, std::size_t& i, std::size_t n, unsigned& saida) {
  if (i + n > s.size()) return false;
  unsigned v = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const char c = s[i + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  i += n;
  saida = v;
  return true;
}

bool literal(std::string_view s, std::size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

std::optional<Dia> ler_dia_em(std::string_view s, std::size_t& i) {
  unsigned a = 0, m = 0, d = 0;
  if (!digitos(s, i, 4, a) || !literal(s, i, '-') || !digitos(s, i, 2, m) || !literal(s, i, '-') ||
      !digitos(s, i, 2, d))
    return std::nullopt;
  if (!dia_valido(static_cast<int>(a), m, d)) return std::nullopt;
  return Dia{static_cast<int>(a), m, d};
}

}  // namespace

bool dia_valido(int ano, unsigned mes, unsigned dia) {
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31) return false;
  return ymd(Dia{ano, mes, dia}).ok();
}

std::int64_t dias_desde_epoca(Dia d) {
  return std::chrono::sys_days(ymd(d)).time_since_epoch().count();
}

Dia dia_de_dias(std::int64_t dias) {
  const std::chrono::year_month_day y{std::chrono::sys_days{std::chrono::days{dias}}};
  return Dia{static_cast<int>(y.year()), static_cast<unsigned>(y.month()),
             static_cast<unsigned>(y.day())};
}

std::int64_t dias_entre(Dia de, Dia ate) {
  return dias_desde_epoca(ate) - dias_desde_epoca(de);
}

unsigned dia_da_semana(Dia d) {
  return std::chrono::weekday{std::chrono::sys_days(ymd(d))}.c_encoding();
}

std::int64_t segundos_desde_epoca(const DataHora& t) {
  return dias_desde_epoca(t.dia) * 86400 + t.hora * 3600 + t.minuto * 60 + t.segundo;
}

DataHora data_hora_de_segundos(std::int64_t segundos, std::uint32_t nanos) {
  std::int64_t dias = segundos / 86400;
  std::int64_t resto = segundos % 86400;
  if (resto < 0) {
    resto += 86400;
    --dias;
  }
  DataHora t;
  t.dia = dia_de_dias(dias);
  t.hora = static_cast<unsigned>(resto / 3600);
  t.minuto = static_cast<unsigned>((resto % 3600) / 60);
  t.segundo = static_cast<unsigned>(resto % 60);
  t.nanos = nanos;
  return t;
}

std::string texto_do_dia(Dia d) {
  std::string s;
  quatro(s, d.ano);
  s += '-';
  dois(s, d.mes);
  s += '-';
  dois(s, d.dia);
  return s;
}

namespace {

std::string data_hora_com(const DataHora& t, char separador) {
  std::string s = texto_do_dia(t.dia);
  s += separador;
  dois(s, t.hora);
  s += ':';
  dois(s, t.minuto);
  s += ':';
  dois(s, t.segundo);
  if (t.nanos != 0) {
    char buf[16];
    if (t.nanos % 1000000 == 0) {
      std::snprintf(buf, sizeof buf, ".%03u", t.nanos / 1000000);
    } else if (t.nanos % 1000 == 0) {
      std::snprintf(buf, sizeof buf, ".%06u", t.nanos / 1000);
    } else {
      std::snprintf(buf, sizeof buf, ".%09u", t.nanos);
    }
    s += buf;
  }
  return s;
}

}  // namespace

std::string texto_da_data_hora(const DataHora& t) { return data_hora_com(t, 'T'); }

std::string texto_da_data_hora_do_indice(const DataHora& t) { return data_hora_com(t, ' '); }

std::string formatar_data_hora(const DataHora& t, std::string_view formato) {
  std::string s;
  for (std::size_t i = 0; i < formato.size(); ++i) {
    if (formato[i] != '%' || i + 1 == formato.size()) {
      s += formato[i];
      continue;
    }
    switch (formato[++i]) {
      case 'Y': quatro(s, t.dia.ano); break;
      case 'y': dois(s, static_cast<unsigned>(((t.dia.ano % 100) + 100) % 100)); break;
      case 'm': dois(s, t.dia.mes); break;
      case 'd': dois(s, t.dia.dia); break;
      case 'H': dois(s, t.hora); break;
      case 'M': dois(s, t.minuto); break;
      case 'S': dois(s, t.segundo); break;
      case '%': s += '%'; break;
      default:
        s += '%';
        s += formato[i];
    }
  }
  return s;
}

std::string formatar_dia(Dia d, std::string_view formato) {
  return formatar_data_hora(DataHora{d, 0, 0, 0, 0}, formato);
}

std::optional<Dia> ler_dia(std::string_view texto) {
  std::size_t i = 0;
  auto d = ler_dia_em(texto, i);
  if (!d || !so_brancos(texto.substr(i))) return std::nullopt;
  return d;
}

std::optional<DataHora> ler_data_hora(std::string_view texto) {
  std::size_t i = 0;
  auto d = ler_dia_em(texto, i);
  if (!d || !literal(texto, i, 'T')) return std::nullopt;
  DataHora t;
  t.dia = *d;
  if (!digitos(texto, i, 2, t.hora) || !literal(texto, i, ':') ||
      !digitos(texto, i, 2, t.minuto) || !literal(texto, i, ':') ||
      !digitos(texto, i, 2, t.segundo))
    return std::nullopt;
  if (t.hora > 23 || t.minuto > 59 || t.segundo > 60) return std::nullopt;
  if (i < texto.size() && texto[i] == '.') {
    ++i;
    std::size_t n = 0;
    std::uint32_t nanos = 0;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
      if (n < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(texto[i] - '0');
      ++n;
      ++i;
    }
    if (n == 0) return std::nullopt;
    for (std::size_t k = n; k < 9; ++k) nanos *= 10;
    t.nanos = nanos;
  }
  if (!so_brancos(texto.substr(i))) return std::nullopt;
  return t;
}

namespace {

constexpr const char* kForaDoIntervalo = "input is out of range";
constexpr const char* kCaracteresInvalidos = "input contains invalid characters";
constexpr const char* kFimPrematuro = "premature end of input";
constexpr const char* kSobra = "trailing input";

// At least `minimo` and at most `maximo` digits at the start of s.
Resultado<std::int64_t> numero(std::string_view& s, std::size_t minimo, std::size_t maximo) {
  if (s.size() < minimo) return falha(kFimPrematuro);
  std::int64_t n = 0;
  std::size_t i = 0;
  for (; i < s.size() && i < maximo; ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') {
      if (i < minimo) return falha(kCaracteresInvalidos);
      break;
    }
    const int d = c - '0';
    if (n > (std::numeric_limits<std::int64_t>::max() - d) / 10) return falha(kForaDoIntervalo);
    n = n * 10 + d;
  }
  s.remove_prefix(i);
  return n;
}

// A field of up to `largura` digits within [minimo, maximo].
Resultado<unsigned> campo(std::string_view& s, std::size_t largura, unsigned minimo,
                          unsigned maximo) {
  s = aparar_inicio(s);
  std::int64_t v = 0;
  QL_TENTAR(v, numero(s, 1, largura));
  if (v < static_cast<std::int64_t>(minimo) || v > static_cast<std::int64_t>(maximo))
    return falha(kForaDoIntervalo);
  return static_cast<unsigned>(v);
}

Resultado<void> separador(std::string_view& s, char c) {
  s = aparar_inicio(s);
  if (s.empty()) return falha(kFimPrematuro);
  if (s.front() != c) return falha(kCaracteresInvalidos);
  s.remove_prefix(1);
  return {};
}

Resultado<int> ano(std::string_view& s) {
  s = aparar_inicio(s);
  std::int64_t v = 0;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    const bool negativo = s.front() == '-';
    s.remove_prefix(1);
    QL_TENTAR(v, numero(s, 1, std::numeric_limits<std::size_t>::max()));
    if (negativo) v = -v;
  } else {
    QL_TENTAR(v, numero(s, 1, 4));
  }
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return falha(kForaDoIntervalo);
  return static_cast<int>(v);
}

// The day's fields, not yet checked against the calendar.
Resultado<Dia> campos_do_dia(std::string_view& s) {
  Dia d;
  QL_TENTAR(d.ano, ano(s));
  QL_VERIFICAR(separador(s, '-'));
  QL_TENTAR(d.mes, campo(s, 2, 1, 12));
  QL_VERIFICAR(separador(s, '-'));
  QL_TENTAR(d.dia, campo(s, 2, 1, 31));
  return d;
}

// Only white space may be left; then the day must exist.
Resultado<void> conferir_fim(std::string_view resto, Dia d) {
  if (!aparar_inicio(resto).empty()) return falha(kSobra);
  if (d.ano < 0 || d.ano > 9999 || !dia_valido(d.ano, d.mes, d.dia)) return falha(kForaDoIntervalo);
  return {};
}

}  // namespace

Resultado<Dia> analisar_dia(std::string_view texto) {
  Dia d;
  QL_TENTAR(d, campos_do_dia(texto));
  QL_VERIFICAR(conferir_fim(texto, d));
  return d;
}

Resultado<DataHora> analisar_data_hora(std::string_view texto) {
  DataHora t;
  QL_TENTAR(t.dia, campos_do_dia(texto));
  QL_VERIFICAR(separador(texto, 'T'));
  QL_TENTAR(t.hora, campo(texto, 2, 0, 23));
  QL_VERIFICAR(separador(texto, ':'));
  QL_TENTAR(t.minuto, campo(texto, 2, 0, 59));
  QL_VERIFICAR(separador(texto, ':'));
  QL_TENTAR(t.segundo, campo(texto, 2, 0, 60));
  if (!texto.empty() && texto.front() == '.') {
    texto.remove_prefix(1);
    const std::size_t antes = texto.size();
    std::int64_t fracao = 0;
    QL_TENTAR(fracao, numero(texto, 1, 9));
    for (std::size_t k = antes - texto.size(); k < 9; ++k) fracao *= 10;
    t.nanos = static_cast<std::uint32_t>(fracao);
    // Digits past the ninth do not count.
    while (!texto.empty() && texto.front() >= '0' && texto.front() <= '9') texto.remove_prefix(1);
  }
  QL_VERIFICAR(conferir_fim(texto, t.dia));
  return t;
}

}  // namespace quorlane
