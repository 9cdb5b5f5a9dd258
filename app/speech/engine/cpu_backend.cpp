#include "app/speech/engine/cpu_backend.hpp"

#include "app/speech/engine/recognizer.hpp"

#include <dlfcn.h>
#include <ggml-backend.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

namespace quorlane {
namespace fs = std::filesystem;

namespace {

using FuncaoDeNota = int (*)();

struct Carga {
  std::mutex m;
  std::optional<fs::path> pasta_de_teste;
  std::optional<Resultado<std::string>> resultado;
  ggml_backend_reg_t registro = nullptr;
};

Carga& carga() {
  static Carga c;
  return c;
}

std::string variante_do_arquivo(const fs::path& arquivo) {
  std::string nome = arquivo.filename().string();
  nome.erase(0, kPrefixoDoPluginDaCpu.size());
  if (nome.ends_with(".so")) nome.resize(nome.size() - 3);
  return nome;
}

// Opens the file only long enough to ask its score. The score function of
// every variant is built to run on any x86-64 processor.
int nota_do_plugin(const fs::path& arquivo) {
  void* h = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return 0;
  int nota = 0;
  if (auto f = reinterpret_cast<FuncaoDeNota>(::dlsym(h, "ggml_backend_score"))) nota = f();
  ::dlclose(h);
  return std::max(nota, 0);
}

std::string texto_sem_plugin(const fs::path& pasta) {
  return "nenhuma versão do reconhecedor de fala roda neste processador (procurei " +
         std::string(kPrefixoDoPluginDaCpu) + "*.so em " + pasta.string() +
         "); reinstale o Quorlane Tools";
}

std::string texto_nenhum_carregou(const fs::path& pasta, const std::vector<std::string>& tentadas) {
  std::string nomes;
  for (const auto& n : tentadas) nomes += (nomes.empty() ? "" : ", ") + n;
  return "nenhuma versão do reconhecedor de fala deste processador carregou (tentei " + nomes + " em " +
         pasta.string() + "); reinstale o Quorlane Tools";
}

// Lock held.
Resultado<std::string> registrar(Carga& c, const fs::path& arquivo) {
  ggml_backend_reg_t r = ggml_backend_load(arquivo.c_str());
  if (!r) return falha("não consegui carregar " + arquivo.string());
  c.registro = r;
  return variante_do_arquivo(arquivo);
}

}  // namespace

fs::path pasta_das_bibliotecas_de_fala() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ggml_backend_load), &info) == 0 || !info.dli_fname)
    return {};
  std::error_code ec;
  fs::path biblioteca = fs::canonical(info.dli_fname, ec);
  if (ec) return {};
  return biblioteca.parent_path();
}

std::vector<PluginDaCpu> avaliar_plugins_da_cpu(const fs::path& pasta) {
  std::vector<PluginDaCpu> lista;
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string nome = p.filename().string();
    if (!nome.starts_with(kPrefixoDoPluginDaCpu) || !nome.ends_with(".so")) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    lista.push_back({variante_do_arquivo(p), p, nota_do_plugin(p)});
  }
  std::sort(lista.begin(), lista.end(), [](const PluginDaCpu& a, const PluginDaCpu& b) {
    return a.nota != b.nota ? a.nota > b.nota : a.variante < b.variante;
  });
  return lista;
}

Resultado<std::string> carregar_plugin_da_cpu() {
  Carga& c = carga();
  std::lock_guard t(c.m);
  if (c.resultado) return *c.resultado;
  silenciar_log_do_reconhecedor();  // ggml tells every load on standard error otherwise
  const fs::path pasta = c.pasta_de_teste ? *c.pasta_de_teste : pasta_das_bibliotecas_de_fala();
  // Best first; one that scores but cannot be registered (a damaged file)
  // costs speed, not speech: the next best is tried.
  std::vector<std::string> tentadas;
  for (const PluginDaCpu& p : avaliar_plugins_da_cpu(pasta)) {
    if (p.nota <= 0) break;
    if (auto r = registrar(c, p.arquivo)) {
      c.resultado = std::move(r);
      return *c.resultado;
    }
    tentadas.push_back(p.arquivo.filename().string());
  }
  c.resultado = falha(tentadas.empty() ? texto_sem_plugin(pasta) : texto_nenhum_carregou(pasta, tentadas));
  return *c.resultado;
}

Resultado<std::string> variante_da_cpu() {
  return carregar_plugin_da_cpu();
}

Resultado<std::string> trocar_plugin_da_cpu(const fs::path& arquivo) {
  silenciar_log_do_reconhecedor();
  Carga& c = carga();
  std::lock_guard t(c.m);
  if (c.registro) {
    ggml_backend_unload(c.registro);
    c.registro = nullptr;
  }
  c.resultado = registrar(c, arquivo);
  return *c.resultado;
}

void definir_pasta_dos_plugins_para_teste(fs::path pasta) {
  Carga& c = carga();
  std::lock_guard t(c.m);
  c.pasta_de_teste = std::move(pasta);
}

}  // namespace quorlane
