#include "platform/volumes/volumes.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/common/files.hpp"

namespace quorlane {

namespace {

// mountinfo escapes blanks and a few other bytes as \ooo.
std::string desescapar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string oct = s.substr(i + 1, 3);
      if (oct.find_first_not_of("01234567") == std::string::npos) {
        r.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    r.push_back(s[i]);
  }
  return r;
}

bool removivel_pelo_sysfs(const std::string& dispositivo) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A partition's folder sits inside its disk's; the flag is the disk's.
  fs::path p = fs::canonical(fs::path("/sys/class/block") / dispositivo, ec);
  for (int i = 0; !ec && i < 2; ++i, p = p.parent_path()) {
    std::ifstream f(p / "removable");
    int v = 0;
    if (f >> v) return v == 1;
  }
  return false;
}

class VolumesDoLinux final : public Volumes {
 public:
  std::vector<Volume> listar() override {
    auto lido = ler_arquivo_inteiro("/proc/self/mountinfo");
    const std::string mountinfo =
        lido && lido->conteudo ? std::move(*lido->conteudo) : std::string();
    return ler_volumes_removiveis(mountinfo, &removivel_pelo_sysfs);
  }
};

}  // namespace

std::vector<Volume> ler_volumes_removiveis(const std::string& mountinfo,
                                           bool (*removivel)(const std::string& dispositivo)) {
  std::vector<Volume> volumes;
  std::istringstream linhas(mountinfo);
  std::string linha;
  while (std::getline(linhas, linha)) {
    // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
    std::istringstream campos(linha);
    std::string id, pai, numeros, raiz, ponto;
    if (!(campos >> id >> pai >> numeros >> raiz >> ponto)) continue;
    std::string campo;
    while (campos >> campo && campo != "-") {
    }
    std::string tipo, origem;
    if (!(campos >> tipo >> origem)) continue;
    ponto = desescapar(ponto);
    origem = desescapar(origem);
    if (!origem.starts_with("/dev/")) continue;
    const std::string nome = origem.substr(5);
    const bool em_midia = ponto.starts_with("/media/") || ponto.starts_with("/run/media/");
    if (em_midia || (removivel && removivel(nome))) volumes.push_back(Volume{ponto, origem});
  }
  // Mount order changes with every re-insertion; the page and the watcher
  // want one order, as drive letters give, and a mount point only once.
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const Volume& a, const Volume& b) { return a.raiz < b.raiz; });
  volumes.erase(std::unique(volumes.begin(), volumes.end(),
                            [](const Volume& a, const Volume& b) { return a.raiz == b.raiz; }),
                volumes.end());
  return volumes;
}

std::unique_ptr<Volumes> volumes_do_sistema() {
  return std::make_unique<VolumesDoLinux>();
}

}  // namespace quorlane
