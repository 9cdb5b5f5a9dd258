#include "platform/clock/clock.hpp"

#include <ctime>
#include <mutex>

namespace quorlane::relogio {

namespace {

std::mutex g_trava;
std::optional<DataHora> g_fixo;

DataHora do_sistema() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DataHora t;
  t.dia = Dia{local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
              static_cast<unsigned>(local.tm_mday)};
  t.hora = static_cast<unsigned>(local.tm_hour);
  t.minuto = static_cast<unsigned>(local.tm_min);
  // A leap second shows as :59, never :60.
  t.segundo = static_cast<unsigned>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.nanos = static_cast<std::uint32_t>(ts.tv_nsec);
  return t;
}

}  // namespace

DataHora agora() {
  {
    std::lock_guard trava(g_trava);
    if (g_fixo) return *g_fixo;
  }
  return do_sistema();
}

Dia hoje() { return agora().dia; }

void fixar(std::optional<DataHora> instante) {
  std::lock_guard trava(g_trava);
  g_fixo = instante;
}

bool fixar_pelo_texto(std::string_view texto) {
  auto t = ler_data_hora(texto);
  if (!t) return false;
  fixar(*t);
  return true;
}

}  // namespace quorlane::relogio
