#include "platform/updater/package_members.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/text.hpp"

namespace quorlane {

namespace {

constexpr std::size_t kBloco = 512;
// Long names and extended headers are small; more is not a package of ours.
constexpr std::uint64_t kMaximoDeMetadados = 1u << 20;
// Links followed inside one name before giving up (a loop, or a maze).
constexpr int kMaximoDeAtalhos = 32;

enum class Tipo { arquivo, pasta, atalho, vinculo };

struct MembroDoPacote {
  std::string nome;
  Tipo tipo = Tipo::arquivo;
  std::string alvo;  // of a symbolic or hard link
};

std::string mostrar(std::string_view s) {
  return citar_valor(substituir_utf8_invalido(s));
}

std::unexpected<std::string> fora(const MembroDoPacote& m) {
  switch (m.tipo) {
    case Tipo::atalho:
      return falha("o pacote de atualização tem um atalho que aponta para fora da pasta da instalação: " +
                   mostrar(m.nome) + " -> " + mostrar(m.alvo));
    case Tipo::vinculo:
      return falha("o pacote de atualização tem um vínculo que aponta para fora da pasta da instalação: " +
                   mostrar(m.nome) + " -> " + mostrar(m.alvo));
    default:
      return falha("o pacote de atualização tem um item fora da pasta da instalação: " + mostrar(m.nome));
  }
}

// The text of a NUL-terminated header field.
std::string campo(const unsigned char* b, std::size_t n) {
  std::size_t k = 0;
  while (k < n && b[k] != 0) ++k;
  return std::string(reinterpret_cast<const char*>(b), k);
}

// An octal number (spaces and NULs around it), or a base-256 one (first bit set).
std::optional<std::uint64_t> numero(const unsigned char* b, std::size_t n) {
  if (b[0] & 0x80) {
    if (b[0] != 0x80) return std::nullopt;  // negative, or too large for us
    std::uint64_t v = 0;
    for (std::size_t k = 1; k < n; ++k) {
      if (v >> 56) return std::nullopt;
      v = (v << 8) | b[k];
    }
    return v;
  }
  std::size_t k = 0;
  while (k < n && b[k] == ' ') ++k;
  std::uint64_t v = 0;
  bool algum = false;
  for (; k < n && b[k] >= '0' && b[k] <= '7'; ++k) {
    if (v >> 60) return std::nullopt;
    v = v * 8 + (b[k] - '0');
    algum = true;
  }
  for (; k < n; ++k)
    if (b[k] != ' ' && b[k] != 0) return std::nullopt;
  if (!algum) return std::nullopt;
  return v;
}

bool soma_confere(const unsigned char* h) {
  const auto gravada = numero(h + 148, 8);
  if (!gravada) return false;
  std::uint64_t sem_sinal = 0;
  std::int64_t com_sinal = 0;
  for (std::size_t k = 0; k < kBloco; ++k) {
    const unsigned char c = (k >= 148 && k < 156) ? ' ' : h[k];
    sem_sinal += c;
    com_sinal += static_cast<signed char>(c);
  }
  return *gravada == sem_sinal || static_cast<std::int64_t>(*gravada) == com_sinal;
}

// The records "LEN key=value\n" of an extended header, by key.
std::optional<std::map<std::string, std::string>> registros_pax(std::string_view d) {
  std::map<std::string, std::string> r;
  while (!d.empty()) {
    std::size_t k = 0;
    std::uint64_t tamanho = 0;
    while (k < d.size() && d[k] >= '0' && d[k] <= '9' && k < 12) tamanho = tamanho * 10 + (d[k++] - '0');
    if (k == 0 || k >= d.size() || d[k] != ' ' || tamanho <= k + 1 || tamanho > d.size() ||
        d[tamanho - 1] != '\n')
      return std::nullopt;
    const std::string_view registro = d.substr(k + 1, tamanho - k - 2);
    const std::size_t igual = registro.find('=');
    if (igual == std::string_view::npos) return std::nullopt;
    r[std::string(registro.substr(0, igual))] = std::string(registro.substr(igual + 1));
    d.remove_prefix(tamanho);
  }
  return r;
}

// Reads the tar stream block by block as it comes out of gzip, keeping only
// the members' names and links.
class LeitorDeTar {
 public:
  // Consumes decompressed bytes; an error ends the reading.
  Resultado<void> consumir(const unsigned char* p, std::size_t n) {
    while (n > 0 && !fim_) {
      if (a_pular_ > 0) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(a_pular_, n));
        a_pular_ -= k;
        p += k;
        n -= k;
        continue;
      }
      const std::size_t falta = static_cast<std::size_t>(esperado_ - bloco_.size());
      const std::size_t k = std::min(falta, n);
      bloco_.append(reinterpret_cast<const char*>(p), k);
      p += k;
      n -= k;
      if (bloco_.size() < esperado_) continue;
      QL_VERIFICAR(capturando_ ? terminar_captura() : ler_cabecalho());
    }
    return {};
  }

  // The archive ended where a member could end (after its end mark or a whole member).
  bool terminou_inteiro() const { return fim_ || (a_pular_ == 0 && bloco_.empty() && !capturando_); }

  const std::vector<MembroDoPacote>& membros() const { return membros_; }

 private:
  Resultado<void> ler_cabecalho() {
    const auto* h = reinterpret_cast<const unsigned char*>(bloco_.data());
    bool zeros = true;
    for (std::size_t k = 0; k < kBloco && zeros; ++k) zeros = h[k] == 0;
    if (zeros) {
      // tar stops at the first empty block; so do we, whatever follows.
      fim_ = true;
      return {};
    }
    if (!soma_confere(h)) return falha(std::string(kPacoteNaoAbriu));
    const std::string magica(reinterpret_cast<const char*>(h + 257), 8);
    const bool posix = magica.compare(0, 6, std::string("ustar\0", 6)) == 0;
    const bool gnu = magica == std::string("ustar  \0", 8);
    if (!posix && !gnu) return falha(std::string(kPacoteNaoAbriu));
    const auto tamanho = numero(h + 124, 12);
    if (!tamanho) return falha(std::string(kPacoteNaoAbriu));
    const char tipo = static_cast<char>(h[156]);

    MembroDoPacote m;
    m.nome = campo(h, 100);
    if (posix) {
      const std::string prefixo = campo(h + 345, 155);
      if (!prefixo.empty()) m.nome = prefixo + "/" + m.nome;
    }
    m.alvo = campo(h + 157, 100);
    std::uint64_t dados = *tamanho;

    switch (tipo) {
      case 'x':
      case 'g':
      case 'L':
      case 'K':
        if (dados > kMaximoDeMetadados) return falha(std::string(kPacoteNaoAbriu));
        capturando_ = true;
        tipo_capturado_ = tipo;
        preenchimento_ = (kBloco - dados % kBloco) % kBloco;
        bloco_.clear();
        esperado_ = dados;
        if (esperado_ == 0) return terminar_captura();
        return {};
      case '0':
      case '\0':
      case '7': m.tipo = Tipo::arquivo; break;
      case '5': m.tipo = Tipo::pasta; break;
      case '2': m.tipo = Tipo::atalho; break;
      case '1':
        m.tipo = Tipo::vinculo;
        break;
      case '3':
      case '4':
      case '6':
        return falha("o pacote de atualização tem um item que não é arquivo, pasta nem atalho: " +
                     mostrar(longo_.value_or(m.nome)));
      default: return falha(std::string(kPacoteNaoAbriu));  // sparse, multi-volume, labels…
    }

    // What the headers before this one said about it.
    if (longo_) m.nome = *std::exchange(longo_, std::nullopt);
    if (alvo_longo_) m.alvo = *std::exchange(alvo_longo_, std::nullopt);
    if (pax_.contains("path")) m.nome = pax_["path"];
    if (pax_.contains("linkpath")) m.alvo = pax_["linkpath"];
    if (pax_.contains("size")) {
      const std::string& s = pax_["size"];
      if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return falha(std::string(kPacoteNaoAbriu));
      dados = std::stoull(s);
    }
    pax_.clear();
    // Links and folders carry no data; one that says it does would be read
    // one way here and perhaps another way by tar.
    if (m.tipo != Tipo::arquivo && dados != 0) return falha(std::string(kPacoteNaoAbriu));
    if (m.tipo == Tipo::arquivo || m.tipo == Tipo::pasta) m.alvo.clear();
    membros_.push_back(std::move(m));
    a_pular_ = dados + (kBloco - dados % kBloco) % kBloco;
    bloco_.clear();
    esperado_ = kBloco;
    return {};
  }

  Resultado<void> terminar_captura() {
    capturando_ = false;
    std::string dados = std::move(bloco_);
    bloco_.clear();
    esperado_ = kBloco;
    a_pular_ = preenchimento_;
    switch (tipo_capturado_) {
      case 'L': longo_ = campo(reinterpret_cast<const unsigned char*>(dados.data()), dados.size()); break;
      case 'K': alvo_longo_ = campo(reinterpret_cast<const unsigned char*>(dados.data()), dados.size()); break;
      default: {
        auto registros = registros_pax(dados);
        if (!registros) return falha(std::string(kPacoteNaoAbriu));
        for (const auto& [chave, valor] : *registros) {
          // Names of sparse files live in their own keys; a global name or
          // size would apply to every member that follows.
          if (chave.starts_with("GNU.sparse")) return falha(std::string(kPacoteNaoAbriu));
          if (tipo_capturado_ == 'g') {
            if (chave == "path" || chave == "linkpath" || chave == "size") return falha(std::string(kPacoteNaoAbriu));
            continue;
          }
          pax_[chave] = valor;
        }
      }
    }
    return {};
  }

  std::string bloco_;
  std::uint64_t esperado_ = kBloco;
  std::uint64_t a_pular_ = 0;
  bool capturando_ = false;
  char tipo_capturado_ = 0;
  std::uint64_t preenchimento_ = 0;
  bool fim_ = false;
  std::optional<std::string> longo_, alvo_longo_;
  std::map<std::string, std::string> pax_;
  std::vector<MembroDoPacote> membros_;
};

Resultado<std::vector<MembroDoPacote>> ler_membros(std::string_view tar_gz) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return falha(std::string(kPacoteNaoAbriu));
  struct Fim {
    z_stream* z;
    ~Fim() { inflateEnd(z); }
  } fim{&z};
  LeitorDeTar leitor;
  std::vector<unsigned char> saida(1u << 16);
  if (tar_gz.size() > UINT32_MAX) return falha(std::string(kPacoteNaoAbriu));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(tar_gz.data()));
  z.avail_in = static_cast<uInt>(tar_gz.size());
  bool acabou_um_membro = false;
  while (true) {
    z.next_out = saida.data();
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && !(r == Z_BUF_ERROR && z.avail_in == 0))
      return falha(std::string(kPacoteNaoAbriu));
    QL_VERIFICAR(leitor.consumir(saida.data(), saida.size() - z.avail_out));
    acabou_um_membro = r == Z_STREAM_END;
    if (acabou_um_membro) {
      // gzip reads members written one after the other as one stream.
      if (z.avail_in == 0) break;
      if (inflateReset(&z) != Z_OK) return falha(std::string(kPacoteNaoAbriu));
      continue;
    }
    if (z.avail_in == 0 && z.avail_out != 0) break;  // the input ended inside a gzip member
  }
  if (!acabou_um_membro || !leitor.terminou_inteiro()) return falha(std::string(kPacoteNaoAbriu));
  return leitor.membros();
}

// The components of a relative path, "." and empty ones dropped (".." kept);
// none when the path is absolute, empty or holds a NUL.
std::optional<std::vector<std::string_view>> partes(std::string_view caminho) {
  if (caminho.empty() || caminho.front() == '/' || caminho.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> r;
  for (std::string_view resto = caminho; !resto.empty();) {
    const std::size_t barra = resto.find('/');
    const std::string_view c = resto.substr(0, barra);
    resto = barra == std::string_view::npos ? std::string_view() : resto.substr(barra + 1);
    if (!c.empty() && c != ".") r.push_back(c);
  }
  return r;
}

// The path's components; none when one is ".." or the path is absolute or empty.
std::optional<std::vector<std::string>> componentes_dentro(std::string_view nome) {
  const auto p = partes(nome);
  if (!p || std::find(p->begin(), p->end(), "..") != p->end()) return std::nullopt;
  return std::vector<std::string>(p->begin(), p->end());
}

std::string juntar(const std::vector<std::string>& c) {
  std::string r;
  for (const auto& p : c) r += (r.empty() ? "" : "/") + p;
  return r;
}

class Atalhos {
 public:
  explicit Atalhos(const std::vector<MembroDoPacote>& membros) {
    for (const auto& m : membros)
      if (m.tipo == Tipo::atalho)
        if (auto c = componentes_dentro(m.nome)) alvos_.emplace(juntar(*c), m.alvo);
  }

  // Where the link at `nome` (its components) leads, following the package's
  // other links on the way as the system would; none when it leaves the tree.
  std::optional<std::vector<std::string>> destino(const std::vector<std::string>& nome, int& passos) const {
    const auto it = alvos_.find(juntar(nome));
    if (it == alvos_.end()) return nome;
    return seguir(std::vector<std::string>(nome.begin(), nome.end() - 1), it->second, passos);
  }

 private:
  std::optional<std::vector<std::string>> seguir(std::vector<std::string> atual, std::string_view alvo,
                                                 int& passos) const {
    if (++passos > kMaximoDeAtalhos) return std::nullopt;
    const auto componentes = partes(alvo);
    if (!componentes) return std::nullopt;
    for (const std::string_view c : *componentes) {
      if (c == "..") {
        if (atual.empty()) return std::nullopt;
        atual.pop_back();
        continue;
      }
      atual.emplace_back(c);
      // A component that is itself a link of the package leads where it leads.
      const auto it = alvos_.find(juntar(atual));
      if (it != alvos_.end()) {
        atual.pop_back();
        auto adiante = seguir(std::move(atual), it->second, passos);
        if (!adiante) return std::nullopt;
        atual = std::move(*adiante);
      }
    }
    return atual;
  }

  std::map<std::string, std::string> alvos_;
};

}  // namespace

Resultado<void> conferir_membros_do_pacote(std::string_view tar_gz) {
  std::vector<MembroDoPacote> membros;
  QL_TENTAR(membros, ler_membros(tar_gz));
  std::map<std::string, int> atalhos;
  for (const auto& m : membros) {
    const auto nome = componentes_dentro(m.nome);
    if (!nome) return fora(MembroDoPacote{m.nome, Tipo::arquivo, {}});
    if (m.tipo == Tipo::atalho) {
      if (nome->empty()) return fora(m);
      // The same name twice as a link would leave us checking one target and
      // tar writing the other.
      if (++atalhos[juntar(*nome)] > 1) return fora(m);
    }
    if (m.tipo == Tipo::vinculo && !componentes_dentro(m.alvo)) return fora(m);
  }
  // Nothing is written through a link of the package: every folder on the
  // way to a member is a real folder, so a link's own folder is where its
  // name says.
  for (const auto& m : membros) {
    const auto nome = *componentes_dentro(m.nome);
    std::string caminho;
    for (std::size_t k = 0; k + 1 < nome.size(); ++k) {
      caminho += (k ? "/" : "") + nome[k];
      if (atalhos.contains(caminho))
        return falha("o pacote de atualização grava através de um atalho: " + mostrar(m.nome));
    }
  }
  const Atalhos resolvedor(membros);
  for (const auto& m : membros) {
    if (m.tipo != Tipo::atalho) continue;
    int passos = 0;
    if (!resolvedor.destino(*componentes_dentro(m.nome), passos)) return fora(m);
  }
  return {};
}

}  // namespace quorlane
