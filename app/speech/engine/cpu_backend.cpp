#include "app/speech/engine/cpu_backend.hpp"

#include "app/speech/engine/recognizer.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ggml-backend.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/common/digest.hpp"
#include "core/common/files.hpp"
#include "core/common/text.hpp"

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

using Digestos = std::map<std::string, std::string>;

bool elf_inteiro(int fd);

// What one look at a plug-in file found, and which file it looked at.
struct Conferencia {
  enum class Estado : std::uint8_t { bom, cortado, diferente } estado = Estado::cortado;
  dev_t dispositivo = 0;
  ino_t inode = 0;
};

// A plug-in file opened for reading, never through a link; none when it
// cannot be.
std::optional<ArquivoAberto> abrir_plugin(const fs::path& arquivo) {
  auto aberto = abrir_para_ler(arquivo, LinkSimbolico::recusar);
  if (!aberto || !*aberto) return std::nullopt;
  return std::move(**aberto);
}

// Opens `arquivo` once (never through a link): whole by its own ELF headers,
// then byte for byte the file whose digest `digestos` holds for its name.
Conferencia conferir_plugin(const fs::path& arquivo, const Digestos& digestos) {
  Conferencia c;
  const auto aberto = abrir_plugin(arquivo);
  if (!aberto) return c;
  const int fd = aberto->descritor();
  if (!elf_inteiro(fd)) return c;
  c.estado = Conferencia::Estado::diferente;
  const auto registrado = digestos.find(arquivo.filename().string());
  if (registrado == digestos.end()) return c;
  const auto digesto = sha256_do_descritor(fd);
  struct stat st {};
  if (!digesto || *digesto != registrado->second || ::fstat(fd, &st) != 0) return c;
  c.estado = Conferencia::Estado::bom;
  c.dispositivo = st.st_dev;
  c.inode = st.st_ino;
  return c;
}

// Whether the path still names the file that was checked: the loader opens
// it by its path, a moment later.
bool ainda_o_mesmo(const fs::path& arquivo, const Conferencia& c) {
  struct stat st {};
  return c.estado == Conferencia::Estado::bom && ::lstat(arquivo.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_dev == c.dispositivo && st.st_ino == c.inode;
}

// Opens the file only long enough to ask its score. The score function of
// every variant is built to run on any x86-64 processor.
int nota_do_plugin(const fs::path& arquivo, const Conferencia& conferido) {
  if (!ainda_o_mesmo(arquivo, conferido)) return 0;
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

constexpr std::string_view kNenhumaCarregou = "nenhuma versão do reconhecedor de fala deste processador carregou";
constexpr std::string_view kReinstale = "; reinstale o Quorlane Tools";

// What the files passed over had, by kind: "está incompleto", "não são os
// que foram instalados (não conferem com cpu-plugins.sha256)".
std::string dano(bool cortado, bool um) {
  if (cortado) return um ? "está incompleto" : "estão incompletos";
  return std::string(um ? "não é o que foi instalado (não confere" : "não são os que foram instalados (não conferem") +
         " com " + std::string(kDigestosDosPlugins) + ")";
}

// Counted by kind: "3 outros estão incompletos e 1 outro não é o que foi
// instalado (…)".
std::string dano_contado(std::size_t cortados, std::size_t diferentes, std::string_view outro) {
  const auto parte = [&](std::size_t n, bool cortado) {
    return std::to_string(n) + std::string(outro) + (n == 1 || outro.empty() ? "" : "s") + " " + dano(cortado, n == 1);
  };
  if (cortados && diferentes) return parte(cortados, true) + " e " + parte(diferentes, false);
  return cortados ? parte(cortados, true) : parte(diferentes, false);
}

// Nothing loaded: the files tried (they ran here but did not register) by
// name, and what the others passed over had, by its kind, never each name.
std::string texto_nenhum_carregou(const fs::path& pasta, const std::vector<std::string>& tentadas,
                                  std::size_t cortados, std::size_t diferentes) {
  const std::string em = "*.so em " + pasta.string();
  if (tentadas.empty()) {
    const std::size_t n = cortados + diferentes;
    const std::string arquivos = std::to_string(n) + " arquivos " + std::string(kPrefixoDoPluginDaCpu) + em;
    std::string texto;
    if (cortados && diferentes)
      texto = "dos " + arquivos + ", " + dano_contado(cortados, diferentes, "");
    else if (n == 1)
      texto = "o arquivo " + std::string(kPrefixoDoPluginDaCpu) + em + " " + dano(cortados > 0, true);
    else
      texto = "os " + arquivos + " " + dano(cortados > 0, false);
    return std::string(kNenhumaCarregou) + ": " + texto + std::string(kReinstale);
  }
  std::string nomes;
  for (const auto& n : tentadas) nomes += (nomes.empty() ? "" : ", ") + n;
  std::string texto = std::string(kNenhumaCarregou) + " (tentei " + nomes + " em " + pasta.string();
  if (cortados || diferentes) texto += ", e " + dano_contado(cortados, diferentes, " outro");
  return texto + ")" + std::string(kReinstale);
}

// Nothing loaded and the list of digests unusable: it is the cause.
std::string texto_da_lista_inutilizavel(const fs::path& pasta, std::string_view defeito) {
  return std::string(kNenhumaCarregou) + ": a lista de conferência " + (pasta / kDigestosDosPlugins).string() + " " +
         std::string(defeito) + ", e sem ela nenhuma versão é carregada" + std::string(kReinstale);
}

// Lock held. `conferido`: what conferir_plugin found of the file.
Resultado<std::string> registrar(Carga& c, const fs::path& arquivo, const Conferencia& conferido) {
  const std::string nao_carreguei = "não consegui carregar " + arquivo.string();
  if (conferido.estado == Conferencia::Estado::cortado) return falha(nao_carreguei + ": o arquivo está incompleto");
  if (conferido.estado == Conferencia::Estado::diferente)
    return falha(nao_carreguei + ": o arquivo não é o que foi instalado (não confere com " +
                 std::string(kDigestosDosPlugins) + ")");
  if (!ainda_o_mesmo(arquivo, conferido))
    return falha(nao_carreguei + ": o arquivo foi trocado durante a conferência");
  ggml_backend_reg_t r = ggml_backend_load(arquivo.c_str());
  if (!r) return falha("não consegui carregar " + arquivo.string());
  c.registro = r;
  return variante_do_arquivo(arquivo);
}

}  // namespace

bool arquivo_elf_inteiro(const fs::path& arquivo) {
  const auto aberto = abrir_plugin(arquivo);
  return aberto && elf_inteiro(aberto->descritor());
}

namespace {

bool elf_inteiro(int fd) {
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

bool digito_hexadecimal(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The check of every file, a few at a time: reading and hashing them all is
// most of what choosing a plug-in costs at start-up.
std::vector<Conferencia> conferir_todos(const std::vector<fs::path>& arquivos, const Digestos& digestos) {
  std::vector<Conferencia> conferidos(arquivos.size());
  std::atomic<std::size_t> proximo{0};
  const auto conferir_os_proximos = [&] {
    for (std::size_t i; (i = proximo.fetch_add(1)) < arquivos.size();)
      conferidos[i] = conferir_plugin(arquivos[i], digestos);
  };
  const std::size_t n = std::min<std::size_t>({arquivos.size(), std::max(1u, std::thread::hardware_concurrency()), 4});
  std::vector<std::thread> ajudantes;
  try {
    for (std::size_t k = 1; k < n; ++k) ajudantes.emplace_back(conferir_os_proximos);
  } catch (const std::system_error&) {
    // No thread to spare: this one checks them all.
  }
  conferir_os_proximos();
  for (auto& t : ajudantes) t.join();
  return conferidos;
}

// Every plug-in of `pasta`, each with what its check found against
// `digestos`; none loaded yet.
std::vector<std::pair<PluginDaCpu, Conferencia>> conferir(const fs::path& pasta, const Digestos& digestos) {
  std::vector<fs::path> arquivos;
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string nome = p.filename().string();
    if (!nome.starts_with(kPrefixoDoPluginDaCpu) || !nome.ends_with(".so")) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    arquivos.push_back(p);
  }
  const std::vector<Conferencia> conferidos = conferir_todos(arquivos, digestos);
  std::vector<std::pair<PluginDaCpu, Conferencia>> lista;
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const Conferencia& c = conferidos[i];
    lista.emplace_back(PluginDaCpu{variante_do_arquivo(arquivos[i]), arquivos[i], 0,
                                   c.estado != Conferencia::Estado::cortado,
                                   c.estado != Conferencia::Estado::diferente},
                       c);
  }
  return lista;
}

// The same, each that passed loaded, one at a time, to ask its score; best
// first.
std::vector<std::pair<PluginDaCpu, Conferencia>> avaliar(const fs::path& pasta, const Digestos& digestos) {
  auto lista = conferir(pasta, digestos);
  for (auto& [plugin, c] : lista)
    if (c.estado == Conferencia::Estado::bom) plugin.nota = nota_do_plugin(plugin.arquivo, c);
  std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) {
    return a.first.nota != b.first.nota ? a.first.nota > b.first.nota : a.first.variante < b.first.variante;
  });
  return lista;
}

}  // namespace

ListaDeDigestos ler_lista_de_digestos(const fs::path& pasta) {
  ListaDeDigestos lista;
  const fs::path arquivo = pasta / kDigestosDosPlugins;
  auto aberto = abrir_para_ler(arquivo, LinkSimbolico::recusar);
  if (!aberto) {
    // What the file is reads as it is; the system's reason for an open
    // that failed ("permissão negada") follows what failed.
    const std::string& motivo = aberto.error();
    lista.defeito = motivo == "é um link simbólico" || motivo == "não é um arquivo comum"
                        ? motivo
                        : "não pôde ser lida (" + motivo + ")";
    return lista;
  }
  if (!*aberto) {
    lista.defeito = "não existe";
    return lista;
  }
  if (struct stat st {}; ::fstat((*aberto)->descritor(), &st) == 0 && S_ISDIR(st.st_mode)) {
    lista.defeito = texto_do_sistema(EISDIR);
    return lista;
  }
  const auto lido = ler_arquivo_inteiro(arquivo, {.link = LinkSimbolico::recusar, .limite = 1 << 16});
  if (!lido || !lido->conteudo) {
    lista.defeito = lido ? "não existe" : "não pôde ser lida";
    return lista;
  }
  if (lido->cortado) {
    lista.defeito = "é grande demais para ser a lista";
    return lista;
  }
  std::size_t numero = 0;
  for (std::string_view linha : dividir_em_linhas(*lido->conteudo)) {
    ++numero;
    if (linha.ends_with('\r')) linha.remove_suffix(1);
    if (linha.empty()) continue;
    // "<64 hex digits>  <name>", or " *<name>" for a file read as binary.
    const std::string_view digesto = linha.substr(0, 64);
    if (linha.size() < 67 || linha[64] != ' ' || (linha[65] != ' ' && linha[65] != '*') ||
        !std::all_of(digesto.begin(), digesto.end(), digito_hexadecimal)) {
      if (!lista.defeito)
        lista.defeito = "tem uma linha que não é um digesto e um nome de arquivo (a linha " + std::to_string(numero) + ")";
      continue;
    }
    std::string minusculo(digesto);
    for (char& c : minusculo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lista.digestos[std::string(linha.substr(66))] = std::move(minusculo);
  }
  if (lista.digestos.empty() && !lista.defeito) lista.defeito = "está vazia";
  return lista;
}

std::map<std::string, std::string> ler_digestos_dos_plugins(const fs::path& pasta) {
  return ler_lista_de_digestos(pasta).digestos;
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

std::vector<PluginDaCpu> conferir_plugins_da_cpu(const fs::path& pasta) {
  std::vector<PluginDaCpu> lista;
  for (auto& [plugin, conferencia] : conferir(pasta, ler_digestos_dos_plugins(pasta))) lista.push_back(std::move(plugin));
  return lista;
}

std::vector<PluginDaCpu> avaliar_plugins_da_cpu(const fs::path& pasta) {
  std::vector<PluginDaCpu> lista;
  for (auto& [plugin, conferencia] : avaliar(pasta, ler_digestos_dos_plugins(pasta))) lista.push_back(std::move(plugin));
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
  // A file cut short, or not the one recorded, is never loaded; when none
  // loads, the answer says what the files had (or what the list of digests
  // has, when it cannot be used), not every name.
  const ListaDeDigestos lista = ler_lista_de_digestos(pasta);
  std::vector<std::string> tentadas;
  std::size_t arquivos = 0, cortados = 0, diferentes = 0;
  for (const auto& [p, conferencia] : avaliar(pasta, lista.digestos)) {
    ++arquivos;
    cortados += !p.inteiro;
    diferentes += p.inteiro && !p.confere;
    if (p.nota <= 0) continue;
    if (auto r = registrar(c, p.arquivo, conferencia)) {
      c.resultado = std::move(r);
      return *c.resultado;
    }
    tentadas.push_back(p.arquivo.filename().string());
  }
  if (arquivos == 0)
    c.resultado = falha(texto_sem_plugin(pasta));
  else if (lista.defeito && diferentes > 0)
    c.resultado = falha(texto_da_lista_inutilizavel(pasta, *lista.defeito));
  else
    c.resultado = falha(texto_nenhum_carregou(pasta, tentadas, cortados, diferentes));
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
  c.resultado = registrar(c, arquivo, conferir_plugin(arquivo, ler_digestos_dos_plugins(arquivo.parent_path())));
  return *c.resultado;
}

void definir_pasta_dos_plugins_para_teste(fs::path pasta) {
  Carga& c = carga();
  std::lock_guard t(c.m);
  c.pasta_de_teste = std::move(pasta);
}

}  // namespace quorlane
