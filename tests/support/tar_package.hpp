#pragma once
// Update packages written member by member (POSIX ustar headers, gzip), so a
// test can put in what tar itself would never write: names that climb out,
// absolute names, links that point out, names hidden in extended headers.

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorlane::teste {

struct MembroDeTar {
  MembroDeTar(std::string n, char t = '0', std::string c = {}, std::string a = {}, unsigned m = 0644)
      : nome(std::move(n)), tipo(t), conteudo(std::move(c)), alvo(std::move(a)), modo(m) {}
  std::string nome;
  char tipo;             // '0' file, '5' folder, '2' symbolic link, '1' hard link, 'x' extended header…
  std::string conteudo;  // of a file or an extended header
  std::string alvo;      // of a link
  unsigned modo;
};

// An extended header record "LEN key=value\n".
inline std::string registro_pax(const std::string& chave, const std::string& valor) {
  const std::string corpo = " " + chave + "=" + valor + "\n";
  std::size_t n = corpo.size() + 1;
  while (std::to_string(n).size() + corpo.size() != n) ++n;
  return std::to_string(n) + corpo;
}

inline std::string tar_de(const std::vector<MembroDeTar>& membros) {
  std::string tar;
  for (const auto& m : membros) {
    char h[512] = {};
    std::strncpy(h, m.nome.c_str(), 100);
    std::snprintf(h + 100, 8, "%07o", m.modo);
    std::snprintf(h + 108, 8, "%07o", 0u);
    std::snprintf(h + 116, 8, "%07o", 0u);
    const bool com_dados = m.tipo == '0' || m.tipo == 'x' || m.tipo == 'g' || m.tipo == 'L' || m.tipo == 'K';
    std::snprintf(h + 124, 12, "%011zo", com_dados ? m.conteudo.size() : std::size_t{0});
    std::snprintf(h + 136, 12, "%011o", 0u);
    h[156] = m.tipo;
    std::strncpy(h + 157, m.alvo.c_str(), 100);
    std::memcpy(h + 257, "ustar\0" "00", 8);
    std::memset(h + 148, ' ', 8);
    unsigned soma = 0;
    for (unsigned char c : h) soma += c;
    std::snprintf(h + 148, 8, "%06o", soma);
    tar.append(h, 512);
    if (com_dados) {
      tar += m.conteudo;
      tar.append((512 - m.conteudo.size() % 512) % 512, '\0');
    }
  }
  tar.append(1024, '\0');
  return tar;
}

inline std::string gzip(const std::string& dados) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string saida(deflateBound(&z, dados.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  const int r = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  return saida;
}

inline std::string tar_gz_de(const std::vector<MembroDeTar>& membros) {
  return gzip(tar_de(membros));
}

}  // namespace quorlane::teste
