#include "app/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "app/imports/card_watcher.hpp"
#include "app/records/preferences.hpp"
#include "app/speech/recording.hpp"

namespace quorlane {

namespace {

// The watcher thread's entry; it holds its own handle to the application.
void executar_vigia_de_cartoes(Aplicativo* app, std::shared_ptr<Volumes> volumes) {
  vigiar_cartoes(*app, *volumes);
}

}  // namespace

void configurar_aplicativo(Aplicativo& app) {
  configurar_aplicativo(app, app.volumes());
}

void configurar_aplicativo(Aplicativo& app, std::shared_ptr<Volumes> volumes) {
  Aplicativo* copia = &app;  // the application lives until the process exits
  {
    const Prefs prefs = carregar_preferencias(app);
    permitir_pasta_e_logo(app, prefs);
  }  // nothing of the preferences is kept: every command reads them again
  try {
    std::thread(executar_vigia_de_cartoes, copia, std::move(volumes)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", e.what());
    std::fflush(stderr);
    std::_Exit(1);
  }
}

void permitir_pasta_e_logo(Aplicativo& app, const Prefs& prefs) {
  app.permitir_pasta_e_logo(prefs);
}

void abrir_escopo_de_arquivos(EscopoDeArquivos& escopo, const Prefs& prefs) {
  if (prefs.patientsFolder) (void)escopo.permitir_pasta(*prefs.patientsFolder);
  if (prefs.reportHeader.logoPath) (void)escopo.permitir_arquivo(*prefs.reportHeader.logoPath);
}

void tratar_evento_da_janela(Aplicativo& app, EventoDaJanela evento) {
  if (evento != EventoDaJanela::pedido_de_fechar) return;
  // A failed stop ("estado da gravação travado", a worker that failed) is
  // neither shown nor logged: the window closes all the same.
  try {
    (void)parar_gravacao(app);
  } catch (...) {
  }
}

}  // namespace quorlane
