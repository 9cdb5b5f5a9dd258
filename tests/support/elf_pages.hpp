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

// The file offset of the first byte of the page that holds that part: the
// page of the score function's first instruction; the first page that
// starts inside the relocations (".rela.dyn") or the dynamic symbols
// (".dynsym"), so that it holds them and nothing before them (the page of
// a table's start may hold the end of the version tables, whose loss the
// loader reports instead of loading).
inline std::optional<std::uint64_t> posicao_da_pagina(const std::string& bytes, PaginaDoPlugin qual) {
  const auto dentro = [](const Elf64_Shdr& s) {
    const std::uint64_t proxima = (s.sh_offset + kTamanhoDaPagina - 1) / kTamanhoDaPagina * kTamanhoDaPagina;
    return proxima < s.sh_offset + s.sh_size ? proxima : s.sh_offset / kTamanhoDaPagina * kTamanhoDaPagina;
  };
  switch (qual) {
    case PaginaDoPlugin::funcao_de_nota:
      if (const auto p = detalhe::posicao_do_simbolo(bytes, "ggml_backend_score"))
        return *p / kTamanhoDaPagina * kTamanhoDaPagina;
      return std::nullopt;
    case PaginaDoPlugin::relocacoes:
      if (const auto s = detalhe::secao(bytes, ".rela.dyn")) return dentro(*s);
      return std::nullopt;
    case PaginaDoPlugin::simbolos:
      if (const auto s = detalhe::secao(bytes, ".dynsym")) return dentro(*s);
      return std::nullopt;
  }
  return std::nullopt;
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
  const auto pagina = posicao_da_pagina(bytes, qual);
  if (!pagina || *pagina >= bytes.size()) return false;
  const std::uint64_t n = std::min<std::uint64_t>(kTamanhoDaPagina, bytes.size() - *pagina);
  std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(*pagina));
  f.write(std::string(n, '\0').data(), static_cast<std::streamsize>(n));
  return static_cast<bool>(f.flush());
}

}  // namespace quorlane::teste
