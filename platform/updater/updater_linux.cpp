/*
 * Finds, fetches and installs a newer version of the program on Linux. The caller drives three
 * steps: the lookup turns the manifest into an offer, the download turns the offer into verified
 * bytes, and the install turns those bytes into a swapped tree. The version string from the
 * manifest travels along and is compared at the end with the one inside the package. The program's
 * path is read once at load; the restart uses it, and so does the install when the options name no
 * folder. The installed tree is touched only by the final rename, so an earlier failure leaves it
 * as it was.
 */
#include "platform/updater/updater.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <vector>

#include "core/common/files.hpp"
#include "core/common/json.hpp"
#include "core/common/text.hpp"
#include "platform/http/http_client.hpp"
#include "platform/process/process.hpp"
#include "platform/updater/minisign.hpp"
#include "platform/updater/package_members.hpp"

extern char** environ;

namespace quorlane {

namespace fs = std::filesystem;

namespace {

struct Versao {
  std::vector<unsigned long long> numeros;  // major, minor, patch
  // Empty means a release; "1.2.0-rc.1" gives {"rc", "1"}.
  std::vector<std::string> previa;          // dot-separated pre-release identifiers
};

bool so_digitos(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Empty pieces are kept: "1..2" gives "1", "", "2", and an empty text gives one empty piece.
// ler_versao relies on this to refuse doubled or trailing dots.
std::vector<std::string> partes(std::string_view s, char sep) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (true) {
    const std::size_t f = s.find(sep, i);
    r.emplace_back(s.substr(i, f == std::string_view::npos ? std::string_view::npos : f - i));
    if (f == std::string_view::npos) break;
    i = f + 1;
  }
  return r;
}

std::optional<Versao> ler_versao(std::string_view s) {
  if (!s.empty() && (s[0] == 'v' || s[0] == 'V')) s.remove_prefix(1);
  // The build metadata goes first because it may hold a hyphen: in "1.2.3+a-b" the search below
  // would otherwise take "b" for a pre-release.
  if (const auto mais = s.find('+'); mais != std::string_view::npos) s = s.substr(0, mais);
  Versao v;
  std::string_view nucleo = s;
  if (const auto menos = s.find('-'); menos != std::string_view::npos) {
    nucleo = s.substr(0, menos);
    v.previa = partes(s.substr(menos + 1), '.');
    for (const auto& p : v.previa)
      if (p.empty()) return std::nullopt;
  }
  const auto numeros = partes(nucleo, '.');
  // comparar_versoes indexes the three numbers without checking, so a shorter or longer core such
  // as "1.2" must stop here.
  if (numeros.size() != 3) return std::nullopt;
  for (const auto& n : numeros) {
    // Eighteen digits always fit in an unsigned long long, so the stoull below cannot throw. A
    // leading zero is refused ("01.2.3"), but a lone "0" is fine.
    if (!so_digitos(n) || (n.size() > 1 && n[0] == '0') || n.size() > 18) return std::nullopt;
    v.numeros.push_back(std::stoull(n));
  }
  return v;
}

// "2024-03-05T08:00:00Z", with an optional fraction and a numeric offset.
bool data_rfc3339(std::string_view s) {
  auto digitos = [&](std::size_t i, std::size_t n) {
    if (i + n > s.size()) return false;
    for (std::size_t k = i; k < i + n; ++k)
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
  };
  // Date and time take 19 characters and the zone at least one more, hence 20. The length test
  // comes first, so the fixed positions read after it exist.
  if (s.size() < 20 || !digitos(0, 4) || s[4] != '-' || !digitos(5, 2) || s[7] != '-' || !digitos(8, 2) ||
      (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digitos(11, 2) || s[13] != ':' || !digitos(14, 2) ||
      s[16] != ':' || !digitos(17, 2))
    return false;
  // Does no checking of its own: call it only on a range that digitos has accepted.
  auto num = [&](std::size_t i, std::size_t n) {
    int v = 0;
    std::from_chars(s.data() + i, s.data() + i + n, v);
    return v;
  };
  const int mes = num(5, 2), dia = num(8, 2), hora = num(11, 2), minuto = num(14, 2), segundo = num(17, 2);
  // Second 60 is let through for leap seconds.
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31 || hora > 23 || minuto > 59 || segundo > 60) return false;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    const std::size_t inicio = ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == inicio) return false;
  }
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) return i + 1 == s.size();
  // An offset is exactly six characters, as in "-03:00", and must end the text. The && order
  // matters: num reads the digits only after digitos has found them.
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    return i + 6 == s.size() && digitos(i + 1, 2) && s[i + 3] == ':' && digitos(i + 4, 2) && num(i + 1, 2) < 24 &&
           num(i + 4, 2) < 60;
  return false;
}

const Json* texto_em(const Json& o, std::string_view chave) {
  const Json* v = o.e_objeto() ? o.membro(chave) : nullptr;
  return v && v->e_texto() ? v : nullptr;
}

}  // namespace

// The three numbers decide first, then the pre-release identifiers from left to right. So
// 1.2.0-rc.2 < 1.2.0-rc.10 < 1.2.0 < 1.2.1, while "v1.2.0+a" and "1.2.0" compare as 0.
std::optional<int> comparar_versoes(std::string_view a, std::string_view b) {
  const auto va = ler_versao(a), vb = ler_versao(b);
  if (!va || !vb) return std::nullopt;
  for (std::size_t k = 0; k < 3; ++k)
    if (va->numeros[k] != vb->numeros[k]) return va->numeros[k] < vb->numeros[k] ? -1 : 1;
  // A release comes after its pre-releases.
  if (va->previa.empty() || vb->previa.empty())
    return va->previa.size() == vb->previa.size() ? 0 : (va->previa.empty() ? 1 : -1);
  for (std::size_t k = 0; k < std::min(va->previa.size(), vb->previa.size()); ++k) {
    const auto& x = va->previa[k];
    const auto& y = vb->previa[k];
    if (x == y) continue;
    const bool nx = so_digitos(x), ny = so_digitos(y);
    // Two numeric identifiers compare by value, since as text "10" would come before "2".
    if (nx && ny) return std::stoull(x) < std::stoull(y) ? -1 : 1;
    // A numeric identifier comes before one with letters: 1.0.0-1 < 1.0.0-beta.
    if (nx != ny) return nx ? -1 : 1;
    return x < y ? -1 : 1;
  }
  // With the shared identifiers equal, the shorter list is the lower: 1.0.0-alpha < 1.0.0-alpha.1.
  return va->previa.size() == vb->previa.size() ? 0 : (va->previa.size() < vb->previa.size() ? -1 : 1);
}

Resultado<std::optional<OfertaDeAtualizacao>> ler_manifesto(std::string_view texto, std::string_view versao_atual,
                                                            std::string_view plataforma) {
  auto json = ler_json(texto, {.posicoes = true});
  if (!json) return falha("o servidor de atualização respondeu algo que não é um manifesto: " + json.error());
  // This also refuses a manifest whose top level is not an object, so the direct lookups below run
  // on an object.
  const Json* versao = texto_em(*json, "version");
  if (!versao) return falha("o manifesto de atualização não diz a versão");
  OfertaDeAtualizacao oferta;
  oferta.versao = versao->texto();
  // A missing or null date is accepted, but a malformed one refuses the whole manifest, even when
  // its version is not newer.
  if (const Json* data = json->membro("pub_date"); data && !data->nulo()) {
    const std::string valor = data->e_texto() ? data->texto() : escrever_compacto(*data);
    if (!data->e_texto() || !data_rfc3339(valor)) return falha("invalid value for `pub_date`: " + citar_valor(valor));
    oferta.data = valor;
  }
  // Notes that are not text are dropped without an error, unlike the date.
  if (const Json* notas = texto_em(*json, "notes")) oferta.notas = notas->texto();
  const auto comparacao = comparar_versoes(oferta.versao, versao_atual);
  if (!comparacao) return falha("a versão oferecida não é uma versão: " + citar_valor(oferta.versao));
  // Decided before the platforms are looked at: a manifest that is not newer yields no offer
  // rather than an error, even if it lacks a package for this platform.
  if (*comparacao <= 0) return std::optional<OfertaDeAtualizacao>();
  const Json* plataformas = json->membro("platforms");
  const Json* entrada = plataformas && plataformas->e_objeto() ? plataformas->membro(plataforma) : nullptr;
  if (!entrada || !entrada->e_objeto())
    return falha("o servidor de atualização não oferece pacote para " + std::string(plataforma));
  const Json* url = texto_em(*entrada, "url");
  const Json* assinatura = texto_em(*entrada, "signature");
  if (!url || !assinatura)
    return falha("o pacote de atualização para " + std::string(plataforma) + " não tem endereço ou assinatura");
  oferta.url = url->texto();
  oferta.assinatura = assinatura->texto();
  return std::optional<OfertaDeAtualizacao>(std::move(oferta));
}

namespace {

Resultado<std::string> buscar(const OpcoesDoAtualizador& opcoes, const std::string& url,
                              std::chrono::milliseconds tempo, std::size_t limite) {
  PedidoHttp pedido;
  pedido.url = url;
  pedido.somente_https = true;
  pedido.tempo_limite = tempo;
  pedido.autoridades = opcoes.autoridades;
  pedido.limite_do_corpo = limite;
  // Release hosts commonly serve through a redirect; every hop is https with
  // the same checks and cap.
  pedido.redirecionamentos = 5;
  auto r = enviar_pedido_http(pedido);
  if (!r) return falha("não consegui falar com o servidor de atualização: " + r.error().texto);
  if (r->status < 200 || r->status > 299)
    return falha("o servidor de atualização respondeu " + std::to_string(r->status));
  return std::move(r->corpo);
}

}  // namespace

Resultado<std::optional<OfertaDeAtualizacao>> procurar_atualizacao(const OpcoesDoAtualizador& opcoes) {
  std::string texto;
  // The manifest's body is capped at 1 MiB.
  QL_TENTAR(texto, buscar(opcoes, opcoes.endereco, opcoes.tempo_limite, 1u << 20));
  return ler_manifesto(texto, opcoes.versao_atual, opcoes.plataforma);
}

Resultado<PacoteVerificado> baixar_atualizacao(const OpcoesDoAtualizador& opcoes, const OfertaDeAtualizacao& oferta) {
  std::string bytes;
  // The package gets its own, longer time limit and a cap of 512 MiB; it is held whole in memory.
  QL_TENTAR(bytes, buscar(opcoes, oferta.url, opcoes.tempo_do_pacote, 512u << 20));
  // Must stay ahead of the return: a failed check leaves the function here, so the bytes never
  // reach the caller as a PacoteVerificado.
  QL_VERIFICAR(verificar_minisign(bytes, oferta.assinatura, opcoes.chave_publica));
  return PacoteVerificado{oferta.versao, std::move(bytes)};
}

namespace {

// On failure the path is empty, which the functions below take as "unknown" and handle before
// using it.
fs::path ler_programa_em_execucao() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

// Taken when the program is loaded, before any update can move its tree.
const fs::path kProgramaNoInicio = ler_programa_em_execucao();

}  // namespace

const fs::path& programa_em_execucao() { return kProgramaNoInicio; }

// Drops the file name and then its folder: /opt/q/bin/prog gives /opt/q.
fs::path instalacao_do_programa() {
  const fs::path& exe = programa_em_execucao();
  if (exe.empty()) return {};
  return exe.parent_path().parent_path();
}

Resultado<void> iniciar_o_programa_de_novo(const std::vector<std::string>& argumentos) {
  const fs::path& programa = programa_em_execucao();
  if (programa.empty() || argumentos.empty())
    return falha("não consegui reiniciar o programa: " + texto_do_sistema(ENOENT));
  std::vector<char*> argv;
  // The pointers borrow from argumentos, which must stay unchanged until the spawn returns. The
  // cast is there because argv is declared as char*; posix_spawn does not write to the strings.
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself and does not report through errno. The path is
  // used as given, with no PATH search, so after a swap it starts the new program.
  const int erro = ::posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv.data(), environ);
  if (erro != 0) return falha("não consegui reiniciar o programa: " + texto_do_sistema(erro));
  return {};
}

Resultado<void> instalar_atualizacao(const OpcoesDoAtualizador& opcoes, const PacoteVerificado& pacote) {
  const fs::path instalacao = opcoes.instalacao.empty() ? instalacao_do_programa() : opcoes.instalacao;
  std::error_code ec;
  // Only a tree this updater installed is ever swapped: never a shared prefix such as /usr.
  if (instalacao.empty() || !fs::is_regular_file(instalacao / kArquivoDaVersaoInstalada, ec))
    return falha("esta instalação não veio do pacote do Quorlane Tools: instale a versão nova pelo instalador");
  // Checked again here because the package arrives as a plain struct: the same or an older version
  // is refused whatever the caller did before.
  const auto comparacao = comparar_versoes(pacote.versao, opcoes.versao_atual);
  if (!comparacao || *comparacao <= 0) return falha("a versão " + citar_valor(pacote.versao) + " não é mais nova que a instalada");
  // Our own reading of the members, before anything is written: tar's
  // defaults are not the only guard against a member that leaves the tree.
  QL_VERIFICAR(conferir_membros_do_pacote(pacote.bytes));

  // The new tree is unpacked beside the old one, on the same disk, so that the
  // swap is one rename.
  std::string modelo = (instalacao.parent_path() / (".quorlane-tools-nova-XXXXXX")).string();
  // mkdtemp writes the final name over the X's in modelo, so the path is copied from it only
  // afterwards. The folder it makes is open to its owner alone.
  if (!::mkdtemp(modelo.data()))
    return falha("não consegui preparar a instalação: " + texto_do_sistema(errno));
  const fs::path temporaria(modelo);
  struct Limpar {
    fs::path p;
    // Runs on every return from here on, success included. The error_code overload keeps a failed
    // removal from throwing out of a destructor; the folder then just stays behind.
    ~Limpar() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } limpar{temporaria};

  const fs::path arquivo = temporaria / "pacote.tar.gz";
  // A folder of its own, so that the archive lying beside it does not end up in the installed
  // tree.
  const fs::path arvore = temporaria / "arvore";
  QL_VERIFICAR(gravar_arquivo_atomico(arquivo, pacote.bytes));
  QL_VERIFICAR(criar_pasta(arvore));
  FimDoPrograma fim;
  // With --no-same-owner the files belong to whoever runs the update, even root, and not to the
  // owners recorded in the archive.
  QL_TENTAR(fim, executar_programa({"tar", "-xzf", arquivo.string(), "-C", arvore.string(), "--no-same-owner"},
                                   std::chrono::minutes(5), temporaria));
  if (fim.tempo_esgotado || fim.status != 0) return falha(std::string(kPacoteNaoAbriu));

  // What the package says it is must be what the manifest offered: an older,
  // validly signed package under a newer label is refused.
  auto lida = ler_arquivo_inteiro(arvore / kArquivoDaVersaoInstalada);
  // A missing or unreadable file becomes an empty string, which cannot match: pacote.versao has
  // already parsed as a version above. The match is on the exact text, so "v1.2.0" and "1.2.0"
  // differ.
  const std::string versao_do_pacote = lida && lida->conteudo ? aparar(*lida->conteudo) : std::string();
  if (versao_do_pacote != pacote.versao)
    return falha("o pacote diz ser da versão " +
                 (versao_do_pacote.empty() ? std::string("?") : citar_valor(versao_do_pacote)) + ", não da " +
                 citar_valor(pacote.versao) + " oferecida");

  // RENAME_EXCHANGE swaps both names atomically, so the installation's path never goes missing.
  // Both folders must exist on the same file system; if the call fails, neither has moved.
  if (::renameat2(AT_FDCWD, arvore.c_str(), AT_FDCWD, instalacao.c_str(), RENAME_EXCHANGE) != 0)
    return falha("não consegui trocar a instalação: " + texto_do_sistema(errno));
  // The old tree now lies where the new one was; it goes with the temporary folder.
  return {};
}

}  // namespace quorlane
