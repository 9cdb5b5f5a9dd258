#include "core/patients/folder_entries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace quorlane {

std::vector<EntradaDaPasta> listar_entradas_da_pasta(const std::filesystem::path& pasta) {
  std::vector<EntradaDaPasta> entradas;
  DIR* d = ::opendir(pasta.c_str());
  if (!d) return entradas;
  const int fd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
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

}  // namespace quorlane
