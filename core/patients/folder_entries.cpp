#include "core/patients/folder_entries.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/common/text.hpp"

namespace quorlane {

std::vector<EntradaDaPasta> listar_entradas_da_pasta_aberta(int pasta) {
  std::vector<std::string> nomes;
  if (ler_nomes_da_pasta_aberta(pasta, nomes) != 0) return {};
  std::vector<EntradaDaPasta> entradas;
  for (std::string& nome : nomes) {
    struct stat st {};
    if (::fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::fstatat(pasta, nome.c_str(), &st, 0) != 0) continue;
    EntradaDaPasta entrada;
    entrada.link = link;
    entrada.nome = std::move(nome);
    entrada.tipo = S_ISREG(st.st_mode)   ? TipoDeEntrada::arquivo
                   : S_ISDIR(st.st_mode) ? TipoDeEntrada::pasta
                                         : TipoDeEntrada::outro;
    entrada.tamanho = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    entrada.modificado = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                          static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    entradas.push_back(std::move(entrada));
  }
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

std::string aviso_de_arquivos_ligados(const std::vector<std::string>& nomes, std::string_view participio) {
  std::string lista;
  for (const std::string& n : nomes) lista += (lista.empty() ? "" : ", ") + citar_valor(n);
  const bool um = nomes.size() == 1;
  return (um ? "não foi " : "não foram ") + std::string(participio) + (um ? "" : "s") +
         (um ? ", por ser atalho (link simbólico), vir de outro lugar montado na pasta ou ser o mesmo arquivo"
             : ", por serem atalhos (link simbólico), virem de outro lugar montado na pasta ou serem o mesmo arquivo") +
         " que um da pasta de outro paciente (link físico): " + lista;
}

}  // namespace quorlane
