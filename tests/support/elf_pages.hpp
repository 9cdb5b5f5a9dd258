#pragma once
// Where the loader's inputs lie in a speech plug-in's file: the page holding
// the code of its score function, its relocations, its dynamic symbols. The
// tests zero one such page in place, at the same length, as a bad sector or
// a write cut short inside the file would leave it: the headers still agree
// with the file's length, so only the recorded digest tells.

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::teste {

enum class PaginaDoPlugin { funcao_de_nota, relocacoes, simbolos };

inline constexpr std::uint64_t kTamanhoDaPagina = 4096;

inline const char* nome_da_pagina(PaginaDoPlugin p) {
  switch (p) {
    case PaginaDoPlugin::funcao_de_nota: return "a função de nota";
    case PaginaDoPlugin::relocacoes: return "as relocações";
    case PaginaDoPlugin::simbolos: return "os símbolos";
  }
  return "";
}

namespace detalhe {

template <class T>
std::optional<T> ler_em(const std::string& bytes, std::uint64_t posicao) {
  if (posicao > bytes.size() || sizeof(T) > bytes.size() - posicao) return std::nullopt;
  T t;
  std::memcpy(&t, bytes.data() + posicao, sizeof t);
  return t;
}

// The section of that name.
inline std::optional<Elf64_Shdr> secao(const std::string& bytes, std::string_view nome) {
  const auto e = ler_em<Elf64_Ehdr>(bytes, 0);
  if (!e || e->e_shentsize != sizeof(Elf64_Shdr)) return std::nullopt;
  const auto nomes = ler_em<Elf64_Shdr>(bytes, e->e_shoff + std::uint64_t{e->e_shstrndx} * sizeof(Elf64_Shdr));
  if (!nomes) return std::nullopt;
  for (std::uint64_t k = 0; k < e->e_shnum; ++k) {
    const auto s = ler_em<Elf64_Shdr>(bytes, e->e_shoff + k * sizeof(Elf64_Shdr));
    if (!s) return std::nullopt;
    const std::uint64_t onde = nomes->sh_offset + s->sh_name;
    if (onde < bytes.size() && std::string_view(bytes.c_str() + onde) == nome) return s;
  }
  return std::nullopt;
}

// The file offset of the code of the dynamic symbol `nome`.
inline std::optional<std::uint64_t> posicao_do_simbolo(const std::string& bytes, std::string_view nome) {
  const auto simbolos = secao(bytes, ".dynsym");
  const auto textos = secao(bytes, ".dynstr");
  const auto e = ler_em<Elf64_Ehdr>(bytes, 0);
  if (!simbolos || !textos || !e) return std::nullopt;
  for (std::uint64_t k = 0; k < simbolos->sh_size / sizeof(Elf64_Sym); ++k) {
    const auto s = ler_em<Elf64_Sym>(bytes, simbolos->sh_offset + k * sizeof(Elf64_Sym));
    if (!s || s->st_value == 0) continue;
    const std::uint64_t onde = textos->sh_offset + s->st_name;
    if (onde >= bytes.size() || std::string_view(bytes.c_str() + onde) != nome) continue;
    for (std::uint64_t p = 0; p < e->e_phnum; ++p) {
      const auto ph = ler_em<Elf64_Phdr>(bytes, e->e_phoff + p * sizeof(Elf64_Phdr));
      if (ph && ph->p_type == PT_LOAD && s->st_value >= ph->p_vaddr && s->st_value < ph->p_vaddr + ph->p_filesz)
        return ph->p_offset + (s->st_value - ph->p_vaddr);
    }
  }
  return std::nullopt;
}

}  // namespace detalhe

// The bytes of the page that holds that part, as [inicio, fim) in the file:
// the page of the score function's first instruction; for the relocations,
// the page of ".rela.dyn" holding the entry that fixes the first
// constructor pointer (".init_array"), kept inside the table, so that what
// is lost is always something the loader uses while opening the file,
// wherever the build put the table; for the dynamic symbols, the first page
// that starts inside ".dynsym", so that it holds them and nothing before
// them (the page of a table's start may hold the end of the version tables,
// whose loss the loader reports instead of loading).
struct TrechoDoArquivo {
  std::uint64_t inicio = 0;
  std::uint64_t fim = 0;
};

namespace detalhe {

inline std::uint64_t inicio_da_pagina(std::uint64_t posicao) {
  return posicao / kTamanhoDaPagina * kTamanhoDaPagina;
}

// The file offset of the ".rela.dyn" entry whose target is the first
// ".init_array" slot.
inline std::optional<std::uint64_t> relocacao_do_construtor(const std::string& bytes, const Elf64_Shdr& tabela) {
  const auto construtores = secao(bytes, ".init_array");
  if (!construtores || construtores->sh_size == 0) return std::nullopt;
  for (std::uint64_t k = 0; k < tabela.sh_size / sizeof(Elf64_Rela); ++k) {
    const std::uint64_t onde = tabela.sh_offset + k * sizeof(Elf64_Rela);
    const auto r = ler_em<Elf64_Rela>(bytes, onde);
    if (r && r->r_offset == construtores->sh_addr) return onde;
  }
  return std::nullopt;
}

}  // namespace detalhe

inline std::optional<TrechoDoArquivo> trecho_da_pagina(const std::string& bytes, PaginaDoPlugin qual) {
  const auto primeira_pagina_dentro = [](const Elf64_Shdr& s) {
    const std::uint64_t proxima = detalhe::inicio_da_pagina(s.sh_offset + kTamanhoDaPagina - 1);
    const std::uint64_t inicio = proxima < s.sh_offset + s.sh_size ? proxima : detalhe::inicio_da_pagina(s.sh_offset);
    return TrechoDoArquivo{inicio, inicio + kTamanhoDaPagina};
  };
  std::optional<TrechoDoArquivo> trecho;
  switch (qual) {
    case PaginaDoPlugin::funcao_de_nota:
      if (const auto p = detalhe::posicao_do_simbolo(bytes, "ggml_backend_score")) {
        const std::uint64_t inicio = detalhe::inicio_da_pagina(*p);
        trecho = TrechoDoArquivo{inicio, inicio + kTamanhoDaPagina};
      }
      break;
    case PaginaDoPlugin::relocacoes:
      if (const auto s = detalhe::secao(bytes, ".rela.dyn")) {
        if (const auto r = detalhe::relocacao_do_construtor(bytes, *s)) {
          const std::uint64_t inicio = detalhe::inicio_da_pagina(*r);
          trecho = TrechoDoArquivo{std::max(inicio, s->sh_offset),
                                   std::min(inicio + kTamanhoDaPagina, s->sh_offset + s->sh_size)};
        } else {
          trecho = primeira_pagina_dentro(*s);
        }
      }
      break;
    case PaginaDoPlugin::simbolos:
      if (const auto s = detalhe::secao(bytes, ".dynsym")) trecho = primeira_pagina_dentro(*s);
      break;
  }
  if (!trecho || trecho->inicio >= bytes.size()) return std::nullopt;
  trecho->fim = std::min<std::uint64_t>(trecho->fim, bytes.size());
  return trecho;
}

// That page of `arquivo` made zeros in place; the file keeps its length.
// False when the part is not found or the file cannot be written.
inline bool zerar_pagina(const std::filesystem::path& arquivo, PaginaDoPlugin qual) {
  std::string bytes;
  {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  const auto trecho = trecho_da_pagina(bytes, qual);
  if (!trecho) return false;
  const std::uint64_t n = trecho->fim - trecho->inicio;
  std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(trecho->inicio));
  f.write(std::string(n, '\0').data(), static_cast<std::streamsize>(n));
  return static_cast<bool>(f.flush());
}

}  // namespace quorlane::teste
