// With a session bus (every desktop), WebKit starts a D-Bus proxy before
// each page process, in a bubblewrap sandbox of its own, and waits until
// either the proxy says it is ready or its launcher ends. A launcher that
// ends with a failure first (killed or crashed at its birth) makes WebKit
// end this whole program ("Failed to fully launch dbus-proxy"), with the
// clinician's unsaved work. A launcher that ends cleanly first does not:
// WebKit goes on and starts the page process without the proxy.
//
// This g_subprocess_wait_check_finish stands in for GLib's. It forwards
// every call, and changes one outcome only: for WebKit's wait (the only
// call of it in WebKit's library), a launcher that ended with a failure is
// answered as one that ended cleanly. The page process then starts without
// its proxy: what it would reach through it (accessibility, the desktop's
// portal) is missing for that page only, and the page works.
#include "platform/shell/web_process_pid.hpp"

#include <dlfcn.h>
#include <gio/gio.h>

#include <cstdio>

namespace {

using EsperaDaGlib = gboolean (*)(GSubprocess*, GAsyncResult*, GError**);

}  // namespace

extern "C" __attribute__((visibility("default"))) gboolean g_subprocess_wait_check_finish(
    GSubprocess* processo, GAsyncResult* resultado, GError** erro) {
  static const auto real =
      reinterpret_cast<EsperaDaGlib>(dlsym(RTLD_NEXT, "g_subprocess_wait_check_finish"));
  if (real == nullptr) {
    g_set_error_literal(erro, G_IO_ERROR, G_IO_ERROR_FAILED, "g_subprocess_wait_check_finish");
    return FALSE;
  }
  GError* falha = nullptr;
  const gboolean ok = real(processo, resultado, &falha);
  if (ok || falha == nullptr) return ok;
  if (g_error_matches(falha, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
      !quorlane::chamada_do_webkit(__builtin_return_address(0))) {
    g_propagate_error(erro, falha);
    return ok;
  }
  std::fprintf(stderr, "quorlane-tools: o intermediário do D-Bus da página não começou (%s)\n",
               falha->message);
  g_error_free(falha);
  return TRUE;
}

namespace quorlane {

// Called by the shell when it builds the window, so that the linker keeps
// the stand-in above in every program that opens one.
void guardar_a_partida_do_intermediario() {}

}  // namespace quorlane
