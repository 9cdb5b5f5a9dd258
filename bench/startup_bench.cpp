// Start-up to first paint: the program's window showing its shell, against a
// bare GTK + WebKitGTK window painting a blank page of the colour the probe
// waits for. Both are started as fresh processes, one after the other, five
// times each, in the same X server; the probe reads the screen until the
// colour of the shell's active section button appears in the section bar.
//   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bin/quorlane-startup-bench
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The soft accent of the active section's button (light theme).
constexpr unsigned long kCor = 0xf1e6ee;
constexpr int kLargura = 1280;
constexpr int kAltura = 860;

int abrir_janela_vazia(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), kLargura, kAltura);
  gtk_window_set_position(GTK_WINDOW(janela), GTK_WIN_POS_CENTER);
  GtkWidget* vista = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(janela), vista);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vista),
                            "<!doctype html><html style=\"background:#f1e6ee\"><body></body></html>",
                            "about:blank");
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}

// True while the colour shows somewhere on the column that crosses the
// section bar (and the whole bare window).
bool cor_na_tela(Display* tela) {
  const int x = 100;
  const int topo = (DisplayHeight(tela, DefaultScreen(tela)) - kAltura) / 2;
  XImage* imagem = XGetImage(tela, DefaultRootWindow(tela), x, std::max(topo, 0), 1, 400, AllPlanes, ZPixmap);
  if (!imagem) return false;
  bool achou = false;
  for (int y = 0; y < 400 && !achou; ++y) achou = (XGetPixel(imagem, 0, y) & 0xffffff) == kCor;
  XDestroyImage(imagem);
  return achou;
}

double medir(Display* tela, const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& a : ambiente) envp.push_back(const_cast<char*>(a.c_str()));
  envp.push_back(nullptr);
  const auto inicio = Relogio::now();
  pid_t filho = 0;
  if (posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "não consegui iniciar %s\n", argv[0]);
    std::exit(1);
  }
  double ms = -1;
  while (Relogio::now() - inicio < std::chrono::seconds(60)) {
    if (cor_na_tela(tela)) {
      ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(filho, SIGTERM);
  waitpid(filho, nullptr, 0);
  // The next run starts on a screen without the colour.
  while (cor_na_tela(tela)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ms < 0) {
    std::fprintf(stderr, "%s não pintou em 60 s\n", argv[0]);
    std::exit(1);
  }
  return ms;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--janela-vazia") return abrir_janela_vazia(argc, argv);

  const fs::path proprio = fs::canonical("/proc/self/exe");
  const fs::path programa = argc > 1 ? fs::path(argv[1]) : proprio.parent_path() / "quorlane-tools";
  Display* tela = XOpenDisplay(nullptr);
  if (!tela) {
    std::fprintf(stderr, "sem tela X: rode sob xvfb-run\n");
    return 1;
  }

  // The program as a user starts it, on a data folder of its own whose terms
  // are accepted, so that the shell is what shows.
  const fs::path base = fs::temp_directory_path() / ("quorlane-inicio-" + std::to_string(getpid()));
  const fs::path dados = base / "br.quorlane.tools";
  fs::create_directories(dados);
  std::ofstream(dados / "preferencias.json")
      << R"({"acceptedTerms":{"version":1,"at":"2026-01-01T10:00:00"}})";
  std::vector<std::string> ambiente;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("XDG_DATA_HOME=")) ambiente.emplace_back(*e);
  const std::vector<std::string> ambiente_vazia = ambiente;
  ambiente.push_back("XDG_DATA_HOME=" + base.string());
  const std::vector<std::string> real{programa.string()};
  const std::vector<std::string> vazia{proprio.string(), "--janela-vazia"};

  std::vector<double> tempos_real, tempos_vazia;
  for (int i = 0; i < 5; ++i) {
    tempos_vazia.push_back(medir(tela, vazia, ambiente_vazia));
    tempos_real.push_back(medir(tela, real, ambiente));
  }
  fs::remove_all(base);
  XCloseDisplay(tela);

  const double r = mediana(tempos_real), v = mediana(tempos_vazia);
  std::printf("janela vazia: mediana %.0f ms (", v);
  for (double t : tempos_vazia) std::printf(" %.0f", t);
  std::printf(" )\npágina real:  mediana %.0f ms (", r);
  for (double t : tempos_real) std::printf(" %.0f", t);
  std::printf(" )\nrazão: %.2f\n", r / v);
  return 0;
}
