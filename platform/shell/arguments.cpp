/*
 * Looks up a command's named arguments and words the errors for those that are missing or
 * unreadable. Missing-key texts also pass through invalido, so both kinds share one prefix.
 */
#include "platform/shell/arguments.hpp"

namespace quorlane {

// A null result covers a payload that is not an object as well as a missing key; ausente tests
// e_objeto again to word the two cases differently.
const Json* Argumentos::procurar(std::string_view chave) const {
  return valores_.e_objeto() ? valores_.membro(chave) : nullptr;
}

std::string Argumentos::ausente(std::string_view chave) const {
  if (!valores_.e_objeto()) {
    // Only a JSON object carries named arguments.
    return invalido(chave, "command " + std::string(comando_) + " expected a value for key " +
                               std::string(chave) + " but the IPC call used a bytes payload");
  }
  return invalido(chave, "command " + std::string(comando_) + " missing required key " +
                             std::string(chave));
}

std::string Argumentos::invalido(std::string_view chave, std::string_view motivo) const {
  return "invalid args `" + std::string(chave) + "` for command `" + std::string(comando_) +
         "`: " + std::string(motivo);
}

namespace {

// The second element's reader is a template argument, so one body serves both pair types; a list
// of three is refused before its elements are read.
template <class Segundo, auto LeitorDoSegundo>
[[nodiscard]] Resultado<std::pair<double, Segundo>> ler_par(const Json& v) {
  if (!v.e_lista()) return erro_de_tipo(v, "a tuple of size 2");
  const auto& e = v.elementos();
  if (e.size() != 2) return erro_de_comprimento(v, e.size(), "a tuple of size 2");
  std::pair<double, Segundo> par;
  QL_TENTAR(par.first, ler_f64(e[0]));
  QL_TENTAR(par.second, LeitorDoSegundo(e[1]));
  return par;
}

}  // namespace

Resultado<std::pair<double, std::string>> Argumentos::ler_par_numero_texto(const Json& v) {
  return ler_par<std::string, ler_texto>(v);
}

Resultado<std::pair<double, double>> Argumentos::ler_par_de_numeros(const Json& v) {
  return ler_par<double, ler_f64>(v);
}

}  // namespace quorlane
