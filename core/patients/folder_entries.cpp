#include "core/patients/folder_entries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace quorlane {

std::vector<EntradaDaPasta> listar_entradas_da_pasta_aberta(int pasta) {
  std::vector<EntradaDaPasta> entradas;
  const int copia = ::dup(pasta);
  if (copia < 0) return entradas;
  DIR* d = ::fdopendir(copia);
  if (!d) {
    ::close(copia);
    return entradas;
  }
  // The copy shares its position with the caller's descriptor: start afresh.
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(pasta, e->d_name, &st, 0) != 0) continue;
    EntradaDaPasta entrada;
    entrada.nome = e->d_name;
    entrada.tipo = S_ISREG(st.st_mode)   ? TipoDeEntrada::arquivo
                   : S_ISDIR(st.st_mode) ? TipoDeEntrada::pasta
                                         : TipoDeEntrada::outro;
    entrada.tamanho = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    entrada.modificado = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                          static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    entradas.push_back(std::move(entrada));
  }
  ::closedir(d);
  return entradas;
}

std::vector<EntradaDaPasta> listar_entradas_da_pasta(const std::filesystem::path& pasta) {
  const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  auto entradas = listar_entradas_da_pasta_aberta(fd);
  ::close(fd);
  return entradas;
}

std::vector<EntradaDaPasta> listar_entradas_da_pasta(const TravaDePasta& pasta) {
  if (pasta.descritor() < 0) return {};
  return listar_entradas_da_pasta_aberta(pasta.descritor());
}

}  // namespace quorlane
