#include "app/commands/preferences.hpp"

#include "app/records/preferences.hpp"

namespace quorlane {

Resultado<Json> responder_preferencias(const Resultado<Prefs>& prefs) {
  if (!prefs) return falha(prefs.error());
  return para_json(*prefs);
}

Resultado<Json> ler_preferencias(Aplicativo& app, const Argumentos&) {
  return responder_preferencias(carregar_preferencias(app));
}

Resultado<Json> salvar_preferencias(Aplicativo& app, const Argumentos& args) {
  Prefs prefs;
  QL_TENTAR(prefs, args.ler<ler_prefs>("preferencias"));
  auto gravadas = gravar_preferencias(app, std::move(prefs));
  if (gravadas) app.permitir_pasta_e_logo(*gravadas);
  return responder_preferencias(gravadas);
}

}  // namespace quorlane
