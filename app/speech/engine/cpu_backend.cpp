#include "app/speech/engine/cpu_backend.hpp"

#include "app/speech/engine/recognizer.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ggml-backend.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// Reads `n` bytes at `posicao`, all or nothing.
bool ler_em(int fd, void* destino, std::size_t n, std::uint64_t posicao) {
  auto* p = static_cast<char*>(destino);
  while (n > 0) {
    const ssize_t k = ::pread(fd, p, n, static_cast<off_t>(posicao));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
    posicao += static_cast<std::uint64_t>(k);
  }
  return true;
}

// Whether `tamanho` bytes from `inicio` lie within a file of `total` bytes.
bool dentro(std::uint64_t inicio, std::uint64_t tamanho, std::uint64_t total) {
  return inicio <= total && tamanho <= total - inicio;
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
  if (!arquivo_elf_inteiro(arquivo)) return falha("não consegui carregar " + arquivo.string() + ": o arquivo está incompleto");
  ggml_backend_reg_t r = ggml_backend_load(arquivo.c_str());
  if (!r) return falha("não consegui carregar " + arquivo.string());
  c.registro = r;
  return variante_do_arquivo(arquivo);
}

}  // namespace

bool arquivo_elf_inteiro(const fs::path& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto total = static_cast<std::uint64_t>(st.st_size);

  Elf64_Ehdr e{};
  if (!ler_em(fd, &e, sizeof e, 0)) return false;
  if (std::memcmp(e.e_ident, ELFMAG, SELFMAG) != 0 || e.e_ident[EI_CLASS] != ELFCLASS64 ||
      e.e_ident[EI_DATA] != ELFDATA2LSB || e.e_type != ET_DYN || e.e_machine != EM_X86_64)
    return false;

  // Every segment the loader maps, whole in the file.
  if (e.e_phnum == 0 || e.e_phentsize != sizeof(Elf64_Phdr) ||
      !dentro(e.e_phoff, std::uint64_t{e.e_phnum} * sizeof(Elf64_Phdr), total))
    return false;
  std::vector<Elf64_Phdr> segmentos(e.e_phnum);
  if (!ler_em(fd, segmentos.data(), segmentos.size() * sizeof(Elf64_Phdr), e.e_phoff)) return false;
  const Elf64_Phdr* dinamico = nullptr;
  bool carregado = false;
  for (const Elf64_Phdr& p : segmentos) {
    if (!dentro(p.p_offset, p.p_filesz, total)) return false;
    if (p.p_type == PT_LOAD) {
      if (p.p_filesz > p.p_memsz) return false;
      carregado = true;
    }
    if (p.p_type == PT_DYNAMIC) dinamico = &p;
  }
  if (!carregado || !dinamico) return false;

  // Every section the file holds (its table comes last: a file cut anywhere
  // loses it).
  if (e.e_shnum == 0 || e.e_shentsize != sizeof(Elf64_Shdr) ||
      !dentro(e.e_shoff, std::uint64_t{e.e_shnum} * sizeof(Elf64_Shdr), total))
    return false;
  std::vector<Elf64_Shdr> secoes(e.e_shnum);
  if (!ler_em(fd, secoes.data(), secoes.size() * sizeof(Elf64_Shdr), e.e_shoff)) return false;
  for (const Elf64_Shdr& s : secoes)
    if (s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL && !dentro(s.sh_offset, s.sh_size, total)) return false;

  // The dynamic table, where the loader finds the library's symbols: a
  // stretch of zeros (what a full disk may leave) names none.
  std::vector<Elf64_Dyn> entradas(dinamico->p_filesz / sizeof(Elf64_Dyn));
  if (entradas.empty() || !ler_em(fd, entradas.data(), entradas.size() * sizeof(Elf64_Dyn), dinamico->p_offset))
    return false;
  bool simbolos = false, nomes = false;
  for (const Elf64_Dyn& d : entradas) {
    if (d.d_tag == DT_NULL) break;
    simbolos = simbolos || d.d_tag == DT_SYMTAB;
    nomes = nomes || d.d_tag == DT_STRTAB;
  }
  return simbolos && nomes;
}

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
    if (!arquivo_elf_inteiro(p)) {
      lista.push_back({variante_do_arquivo(p), p, 0, false});
      continue;
    }
    lista.push_back({variante_do_arquivo(p), p, nota_do_plugin(p), true});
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
  // A file cut short is never loaded: it counts as tried, after the rest.
  std::vector<std::string> tentadas, danificadas;
  for (const PluginDaCpu& p : avaliar_plugins_da_cpu(pasta)) {
    if (!p.inteiro) danificadas.push_back(p.arquivo.filename().string());
    if (p.nota <= 0) continue;
    if (auto r = registrar(c, p.arquivo)) {
      c.resultado = std::move(r);
      return *c.resultado;
    }
    tentadas.push_back(p.arquivo.filename().string());
  }
  tentadas.insert(tentadas.end(), danificadas.begin(), danificadas.end());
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
