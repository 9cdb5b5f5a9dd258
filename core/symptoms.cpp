#include "core/symptoms.hpp"

#include <cmath>

#include "core/numeros.hpp"

namespace quorlane {

std::optional<std::string> symptom_change_text(double anterior, double atual) {
  const double diferenca = std::fabs(atual - anterior);
  if (!(diferenca >= 2.0)) return std::nullopt;
  const std::string pontos =
      diferenca == std::trunc(diferenca) ? numero_com_virgula(diferenca, 0) : numero_com_virgula(diferenca, 1);
  return (atual < anterior ? "melhora de " : "piora de ") + pontos + " pontos";
}

}  // namespace quorlane
