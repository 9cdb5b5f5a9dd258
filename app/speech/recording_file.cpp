/*
 * Keeps a recording as a 16-bit PCM WAV file that can be continued later. Float samples are
 * converted into a memory buffer, which is appended after the data already on disk whenever it
 * fills and again at closing. Each flush then rewrites the two sizes in the header, so the file
 * stays readable while it grows. Opening either continues a regular file from the end of its data
 * or creates a new one with an empty header. A refused file is reported as an event and the
 * samples are dropped, leaving the recording itself to go on.
 */
#include "app/speech/recording_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/little_endian.hpp"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// The header of a file to continue lies within its first bytes.
constexpr std::size_t kInicioLido = 65536;

std::string falha_do_sistema(std::string_view verbo, const fs::path& caminho, int erro) {
  return "não consegui " + std::string(verbo) + " " + citar_caminho(caminho) + ": " +
         texto_do_sistema(erro);
}

// Writes at an explicit position, so the descriptor's own offset plays no part. Short writes
// continue from where they stopped and an interrupted call is repeated; on failure `errno` is left
// for the caller's message.
[[nodiscard]] bool escrever_em(int fd, const void* dados, std::size_t n, std::uint64_t posicao) {
  const auto* p = static_cast<const char*>(dados);
  while (n > 0) {
    const ssize_t k = ::pwrite(fd, p, n, static_cast<off_t>(posicao));
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
    posicao += static_cast<std::uint64_t>(k);
  }
  return true;
}

}  // namespace

// The name is fixed, so a continued recording finds the file of the earlier part.
Resultado<fs::path> arquivo_da_gravacao(const Aplicativo& app) {
  fs::path pasta;
  QL_TENTAR(pasta,
            criar_pasta_nos_dados(app, "gravacoes", "não consegui criar a pasta de gravações: "));
  return pasta / kArquivoDaGravacao;
}

// --- Writer ----------------------------------------------------------------------------

GravacaoWav::GravacaoWav(GravacaoWav&& o) noexcept
    : caminho_(std::move(o.caminho_)),
      fd_(std::exchange(o.fd_, -1)),
      dados_(o.dados_),
      no_disco_(o.no_disco_),
      limite_(o.limite_),
      buffer_(std::move(o.buffer_)) {}

// An open file of its own is closed first, or its buffered samples and descriptor would be lost.
// The source is left with -1, so its destructor does nothing.
GravacaoWav& GravacaoWav::operator=(GravacaoWav&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) (void)fechar_gravacao_wav(*this);
    caminho_ = std::move(o.caminho_);
    fd_ = std::exchange(o.fd_, -1);
    dados_ = o.dados_;
    no_disco_ = o.no_disco_;
    limite_ = o.limite_;
    buffer_ = std::move(o.buffer_);
  }
  return *this;
}

// Flushes and closes, but a failure here is lost; a caller that needs the outcome must call
// `fechar_gravacao_wav` first.
GravacaoWav::~GravacaoWav() {
  if (fd_ >= 0) (void)fechar_gravacao_wav(*this);
}

// The RIFF size sits at byte 4 and the data size at the position held in `dados_`. Both are
// computed from the bytes already on disk, leaving out what is still in the buffer.
bool GravacaoWav::atualizar_tamanhos() {
  std::byte riff[4], dados[4];
  escrever_u32_le(riff, tamanho_riff(dados_.posicao_do_tamanho, no_disco_));
  escrever_u32_le(dados, static_cast<std::uint32_t>(no_disco_));
  return escrever_em(fd_, riff, 4, 4) && escrever_em(fd_, dados, 4, dados_.posicao_do_tamanho);
}

// Data goes first and the sizes last, so the header does not claim bytes that are not yet written.
// Written bytes leave the buffer after each call, so a retry after a failure resumes at the right
// place without repeating any.
bool GravacaoWav::descarregar() {
  const std::uint64_t inicio = dados_.posicao_do_tamanho + 4;
  while (!buffer_.empty()) {
    const ssize_t k =
        ::pwrite(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(inicio + no_disco_));
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    no_disco_ += static_cast<std::uint64_t>(k);
    buffer_.erase(buffer_.begin(), buffer_.begin() + k);
  }
  return atualizar_tamanhos();
}

Resultado<GravacaoWav> abrir_arquivo_wav(const fs::path& caminho) {
  QL_VERIFICAR(conferir_caminho(caminho));
  GravacaoWav g;
  g.caminho_ = caminho;
  struct stat st {};
  const bool existe = ::lstat(caminho.c_str(), &st) == 0;
  // An existing regular file is continued, not truncated: its header is read to find where the
  // data ends.
  if (existe && S_ISREG(st.st_mode)) {
    g.fd_ = ::open(caminho.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // The size is taken again from the open descriptor, as the path may have changed since the
    // first look.
    if (g.fd_ < 0 || ::fstat(g.fd_, &st) != 0)
      return falha(falha_do_sistema("abrir", caminho, errno));
    const auto tamanho = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::byte> inicio(std::min<std::uint64_t>(tamanho, kInicioLido));
    std::size_t lidos = 0;
    while (lidos < inicio.size()) {
      const ssize_t k =
          ::pread(g.fd_, inicio.data() + lidos, inicio.size() - lidos, static_cast<off_t>(lidos));
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) return falha(falha_do_sistema("ler", caminho, errno));
      if (k == 0) break;
      lidos += static_cast<std::size_t>(k);
    }
    inicio.resize(lidos);
    auto dados = ler_cabecalho_da_gravacao(inicio, tamanho);
    if (!dados) {
      // Nothing was written: closing the descriptor leaves the file as it was.
      ::close(std::exchange(g.fd_, -1));
      return falha(citar_caminho(caminho) + ": " + dados.error());
    }
    g.dados_ = *dados;
    // New samples are placed after this many data bytes, so the earlier recording is kept.
    g.no_disco_ = dados->bytes_de_dados;
  } else if (existe && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
    return falha(caminho.string() + ": não é um arquivo comum");
  } else {
    // A folder or a link of that name is refused by the system, never replaced or followed.
    g.fd_ = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (g.fd_ < 0) return falha(falha_do_sistema("criar", caminho, errno));
    // A header for zero bytes of data makes the new file a valid, empty recording until the first
    // flush updates its sizes.
    const auto cabecalho = montar_cabecalho_wav(0);
    if (!escrever_em(g.fd_, cabecalho.data(), cabecalho.size(), 0))
      return falha(falha_do_sistema("gravar", caminho, errno));
  }
  // Both sizes are 32-bit: a recording stops growing before they overflow
  // (some 37 hours at 16 kHz).
  const std::uint64_t limite =
      std::min<std::uint64_t>(0xFFFFFFFFu, 0xFFFFFFFFu + 4 - g.dados_.posicao_do_tamanho);
  // Made even, so the cap falls between two samples and not in the middle of a 2-byte one.
  g.limite_ = limite - (limite & 1);
  g.buffer_.reserve(kBufferDaGravacao);
  return g;
}

std::optional<GravacaoWav> abrir_gravacao_wav(const Aplicativo& app, const fs::path& caminho) {
  auto g = abrir_arquivo_wav(caminho);
  if (g) return std::move(*g);
  try {
    app.emitir(kEventoDeErroDaTranscricao, Json(std::string(kAudioNaoVaiSerGuardado) + g.error()));
  } catch (...) {
    // The recording goes on without its file either way.
  }
  return std::nullopt;
}

void gravar_amostras_wav(std::optional<GravacaoWav>& gravacao, std::span<const float> amostras) {
  if (!gravacao || gravacao->fd_ < 0) return;
  GravacaoWav& g = *gravacao;
  for (float a : amostras) {
    // At the cap the remaining samples are dropped without an error, and what was already recorded
    // stays.
    if (g.bytes_de_dados() + 2 > g.limite_) return;
    if (g.buffer_.size() + 2 > kBufferDaGravacao) {
      // A refused flush keeps the buffer for the next try and drops this sample.
      (void)g.descarregar();
      // Checked again because a flush that failed halfway may still have made room.
      if (g.buffer_.size() + 2 > kBufferDaGravacao) continue;
    }
    // The conversion to unsigned keeps the bit pattern, and the low byte goes first as WAV
    // requires: -2 becomes 0xFFFE and is stored as FE FF.
    const auto v = static_cast<std::uint16_t>(amostra_para_pcm16(a));
    g.buffer_.push_back(static_cast<std::byte>(v & 0xFF));
    g.buffer_.push_back(static_cast<std::byte>(v >> 8));
  }
}

// Closing twice is harmless: with the descriptor at -1 the call succeeds at once.
Resultado<void> fechar_gravacao_wav(GravacaoWav& g) {
  if (g.fd_ < 0) return {};
  int erro = 0;
  if (!g.descarregar()) {
    // Saved at once, because the calls that follow may overwrite `errno`.
    erro = errno;
    // The sizes still cover what did reach the file.
    (void)g.atualizar_tamanhos();
  }
  const bool inteiro = g.no_disco_ % 2 == 0 && g.buffer_.empty();
  // The first error wins; a failure of the close itself is reported when the flush had none.
  if (::close(std::exchange(g.fd_, -1)) != 0 && erro == 0) erro = errno;
  if (erro != 0) return falha(falha_do_sistema("gravar", g.caminho_, erro));
  if (!inteiro)
    return falha(g.caminho_.string() + ": os dados não formam um número inteiro de amostras");
  return {};
}

// Runs inside the audio loop, where an escaping exception would end the whole recording.
void emitir_nivel(const Aplicativo& app, float nivel) {
  try {
    app.emitir(kEventoDeNivel, nivel_em_json(nivel));
  } catch (...) {
    // The meter simply misses one report.
  }
}

}  // namespace quorlane
