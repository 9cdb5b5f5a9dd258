#pragma once
// Whole-file reading and the one safe way to write a document: the new text
// goes to "<file>.novo", is flushed to the disk and then renamed over the old
// file, so a reader (or a crash) meets either the old document or the new
// one, never half of one.
//
// Two writers (two windows, the program and quorlane-cli, two threads) must
// not interleave: every load-change-save of a document holds the exclusive
// lock of its folder (TravaDePasta, an flock on the folder's descriptor) from
// the read to the rename, and the ".novo" file is only ever written under it.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "core/common/result.hpp"
#include "core/common/system_reasons.hpp"

namespace quorlane {

// A path quoted in an error text: whole up to 200 characters; a longer one
// cut in its middle, its start, "…" and its last two parts whole (the
// patient's folder and the file name), so the message still says whose
// document and which.
std::string citar_caminho(const std::filesystem::path& caminho);

// What a read or a lock does with a symbolic link at the path's last component.
enum class LinkSimbolico : std::uint8_t { seguir, recusar };

// --- Reading -------------------------------------------------------------------------

// A file open for reading; closed when destroyed.
class ArquivoAberto {
 public:
  explicit ArquivoAberto(int fd = -1) : fd_(fd) {}
  ArquivoAberto(ArquivoAberto&& o) noexcept;
  ArquivoAberto& operator=(ArquivoAberto&& o) noexcept;
  ArquivoAberto(const ArquivoAberto&) = delete;
  ArquivoAberto& operator=(const ArquivoAberto&) = delete;
  ~ArquivoAberto();

  int descritor() const { return fd_; }

 private:
  int fd_ = -1;
};

// The first step of every read of a file: opened without waiting (a pipe or a
// device standing where a file should be would hold the command for ever)
// and its type checked before a byte is read. None when the file (or a folder
// above it) does not exist. The error is the reason alone: "não é um arquivo
// comum", "é um link simbólico" (with LinkSimbolico::recusar) or the system's
// text. A folder passes; reading it fails with the system's text.
[[nodiscard]] Resultado<std::optional<ArquivoAberto>> abrir_para_ler(
    const std::filesystem::path& caminho, LinkSimbolico link = LinkSimbolico::seguir);

struct LeituraDeArquivo {
  std::optional<std::string> conteudo;  // none when the file (or a folder above it) does not exist
  bool cortado = false;                 // the file holds more than the reading's limit
};

struct ComoLer {
  // A file larger than this is not read at all: texto_de_arquivo_grande_demais.
  std::optional<std::uint64_t> tamanho_maximo = std::nullopt;
  LinkSimbolico link = LinkSimbolico::seguir;
  // At most this many bytes are read (a file that holds more is `cortado`).
  std::uint64_t limite = std::numeric_limits<std::uint64_t>::max();
};

// The largest document of a patient folder (history, chart note) read:
// decades of consultations fill a few megabytes; anything this large is
// some other file saved under that name, and reading it whole could take
// all the memory of a small machine.
inline constexpr std::uint64_t kMaiorDocumento = std::uint64_t{64} << 20;
inline constexpr ComoLer kComoLerDocumento{.tamanho_maximo = kMaiorDocumento,
                                           .link = LinkSimbolico::seguir,
                                           .limite = std::numeric_limits<std::uint64_t>::max()};

// "o arquivo {path} tem 3,0 GB, muito mais do que um documento destes chega a
// ter (até 64 MB); por segurança, ele não é lido. Confira o que é esse
// arquivo: pode ser outro arquivo salvo com esse nome".
std::string texto_de_arquivo_grande_demais(const std::filesystem::path& arquivo, std::uint64_t tamanho,
                                           std::uint64_t maximo);

// The whole file (or its first `limite` bytes), through abrir_para_ler; a
// missing file is no error. The error is "não consegui ler {path}: {reason}".
[[nodiscard]] Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const std::filesystem::path& caminho,
                                                              const ComoLer& como = {});

// "<file>.novo", beside the file.
std::filesystem::path caminho_temporario(const std::filesystem::path& arquivo);

// --- Folder lock ---------------------------------------------------------------------

inline constexpr std::chrono::milliseconds kEsperaPelaPasta{10000};

// The exclusive lock of a folder, held until destroyed. Every process and
// every thread that opens its own lock waits for it; one thread must not take
// the lock of a folder it already holds.
//
// Unless told to follow one, the lock refuses a folder that is a symbolic
// link: everything written under it lands where the path says, never where a
// link planted there points (a patient folder linked to /etc, say). The
// refusal is texto_de_pasta_ligada.
class TravaDePasta {
 public:
  TravaDePasta() = default;
  TravaDePasta(TravaDePasta&& o) noexcept;
  TravaDePasta& operator=(TravaDePasta&& o) noexcept;
  TravaDePasta(const TravaDePasta&) = delete;
  TravaDePasta& operator=(const TravaDePasta&) = delete;
  ~TravaDePasta();

  const std::filesystem::path& pasta() const { return pasta_; }
  int descritor() const { return fd_; }

 private:
  friend Resultado<std::optional<TravaDePasta>> tentar_travar_em(int, const char*, const std::filesystem::path&,
                                                                 LinkSimbolico);
  std::filesystem::path pasta_;
  int fd_ = -1;
};

// "a pasta {path} é um atalho (link simbólico) para {alvo}; por segurança,
// nada é lido, gravado, movido ou apagado através dela. Para usá-la, troque
// o atalho pela própria pasta: apague o atalho e, se {alvo} for mesmo esta
// pasta, mova-a para o lugar dele"; a target that cannot be reached now adds
// ", que não está acessível agora ({system text}; um disco desconectado?)"
// after it, and with no link left there to read it says "para outro lugar"
// and ends after "através dela".
std::string texto_de_pasta_ligada(const std::filesystem::path& pasta);

// One try: the lock, or none when another holder has it. Errors: "não
// consegui abrir {path}: {system text}", texto_de_pasta_ligada.
[[nodiscard]] Resultado<std::optional<TravaDePasta>> tentar_travar_pasta(
    const std::filesystem::path& pasta, LinkSimbolico link = LinkSimbolico::recusar);

// Waits up to `espera` for the folder's lock. Errors: those of
// tentar_travar_pasta, or "a pasta {path} está em uso por outra gravação;
// tente de novo em instantes" when the wait runs out.
[[nodiscard]] Resultado<TravaDePasta> travar_pasta(const std::filesystem::path& pasta,
                                                   std::chrono::milliseconds espera = kEsperaPelaPasta,
                                                   LinkSimbolico link = LinkSimbolico::recusar);

// --- Inside a locked folder ----------------------------------------------------------
//
// A folder that was checked and locked is the folder used: everything below
// reaches its entries through the lock's descriptor and never through its
// path again, so a folder swapped for a link after the check (or a folder
// moved away meanwhile) leads at worst to a refusal, never into the link's
// target. `nome` is always one entry of the folder: not empty, no "/", not
// "." or ".."; any other is refused with the system's "Invalid argument".

// The sub-folder `nome` of the locked folder, made when missing, opened
// through the folder's descriptor without following a link, and locked in
// its turn (always after its parent, never before). Errors:
// texto_de_pasta_ligada, `ao_criar` (by default "não consegui criar {path}: ")
// followed by the system's text when it cannot be made or opened, and the
// lock's waiting text.
[[nodiscard]] Resultado<TravaDePasta> travar_subpasta(const TravaDePasta& pai, std::string_view nome,
                                                      std::optional<std::string> ao_criar = std::nullopt,
                                                      std::chrono::milliseconds espera = kEsperaPelaPasta);

// The same for a sub-folder that must already exist (a reading makes
// nothing): none when there is no entry `nome`; a file there is "não
// consegui abrir {path}: não é uma pasta".
[[nodiscard]] Resultado<std::optional<TravaDePasta>> travar_subpasta_existente(
    const TravaDePasta& pai, std::string_view nome, std::chrono::milliseconds espera = kEsperaPelaPasta);

// The folder of `pasta` when there is one, locked as travar_pasta locks it;
// none when nothing stands at the path (nothing is made).
[[nodiscard]] Resultado<std::optional<TravaDePasta>> travar_pasta_existente(
    const std::filesystem::path& pasta, std::chrono::milliseconds espera = kEsperaPelaPasta);

// The entry `nome` of the locked folder, as abrir_para_ler opens a path.
[[nodiscard]] Resultado<std::optional<ArquivoAberto>> abrir_para_ler(const TravaDePasta& pasta, std::string_view nome,
                                                                     LinkSimbolico link = LinkSimbolico::seguir);

// The entry `nome` of the locked folder, read as ler_arquivo_inteiro reads a
// path (the errors name the folder's path followed by `nome`).
[[nodiscard]] Resultado<LeituraDeArquivo> ler_arquivo_inteiro(const TravaDePasta& pasta, std::string_view nome,
                                                              const ComoLer& como = {});

// --- A patient folder's own files ----------------------------------------------------
//
// A file of a patient folder may be another patient's file: read under this
// patient's name it would put the other's values in this one's documents,
// and written back it would carry them into this one's history. So is
//   - a symbolic link;
//   - anything on another mount than her folder (a file or folder of
//     someone else's mounted there; its link count is 1);
//   - a regular file with a second name (a hard link) in another patient's
//     folder: a folder of the patients folder that the patient list knows
//     as a patient's (pode_ser_paciente), at any level below it that is not
//     hidden;
//   - a file opened at her name that the name no longer leads to once it is
//     judged (another file swapped in for the moment it was opened).
// Such a file is never opened through: the documents (history, chart note,
// structured notes) are refused with one of the texts below, and the other
// files (photos, transcripts, contour measurements) are passed over.
//
// A second name anywhere else is no one else's: outside the patients folder
// (a snapshot made with hard links, as backup tools make them), in her own
// folder, in a hidden folder (".snapshots", a sync client's), in the archive
// "Arquivados", or deeper than the walk looks (a copied photo library of
// more than 32 levels; the program reads nothing of a patient's that deep).
// The file is read as hers, and the next store's replace (a new file) gives
// her one of her own.

// Whether a name of the patients folder can be a patient's folder: not
// empty, not beginning with "." (so neither "." nor ".."), not the archive
// folder "Arquivados" nor a drive's own folder (e_pasta_do_disco) in any
// letter case.
bool pode_ser_paciente(std::string_view nome);

// Whether the name is one of the folders a drive or its system keeps at the
// drive's root ("lost+found", "System Volume Information", "$RECYCLE.BIN",
// "FOUND.000" and the like): no patient's, whatever it holds, when the
// patients folder is a drive's root.
bool e_pasta_do_disco(std::string_view nome);

// Where the other names of a patient's files are looked for: the patient
// folders around her folder (the folders of its parent), walked level by
// level at the first file with more than one name and kept, so one walk
// serves every file of a whole list of patients. A file named or unnamed
// since that walk (its number of names or the time of its last change is
// not what the walk saw) is walked for again.
class OutrosNomes {
 public:
  OutrosNomes();
  ~OutrosNomes();
  OutrosNomes(const OutrosNomes&) = delete;
  OutrosNomes& operator=(const OutrosNomes&) = delete;

  struct Procura {
    std::optional<std::filesystem::path> outro;           // a name in another patient's folder
    std::optional<std::filesystem::path> pasta_do_outro;  // that patient's folder
  };
  // Where the file `arquivo` (its status, links not followed), a file of the
  // patient folder open at `paciente` (whose path is `caminho_da_paciente`),
  // has a name in another patient's folder.
  Procura procurar(int paciente, const std::filesystem::path& caminho_da_paciente, const struct stat& arquivo);

  struct Indice;

 private:
  std::unique_ptr<Indice> indice_;
};

// The patient whose files are judged: her folder (when none, the folder the
// file lies in) and where its other names are looked for (when none, a walk
// of the call's own).
struct DonaDosArquivos {
  const TravaDePasta* pasta = nullptr;
  OutrosNomes* nomes = nullptr;
};

// Each refusal says what to do about it.
// "o arquivo {path} é um atalho (link simbólico) para {where it leads}; por
// segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do
// atalho uma cópia do arquivo certo"; a target that cannot be reached now
// adds ", que não está acessível agora ({system text}; um disco
// desconectado?)" after it; "…para outro arquivo…" when there is no link
// there to read.
std::string texto_de_arquivo_ligado(const std::filesystem::path& arquivo);

// "o arquivo {path} é o mesmo arquivo que {outro}, na pasta de outro
// paciente (link físico); por segurança, ele não é lido nem gravado. Para
// usá-lo, confira de quem ele é e ponha em cada pasta uma cópia própria";
// when `outro` lies deeper in `pasta_do_outro` than right in it, "…que
// {outro}, dentro da pasta {pasta_do_outro}, que a lista mostra como a de
// outro paciente (link físico); … Se essa pasta guarda uma cópia de
// segurança, mova-a para fora da pasta de pacientes; se não, confira de quem
// ele é e ponha em cada pasta uma cópia própria".
std::string texto_de_arquivo_com_outro_nome(const std::filesystem::path& arquivo, const std::filesystem::path& outro,
                                            const std::optional<std::filesystem::path>& pasta_do_outro = std::nullopt);

// "o arquivo {path} foi trocado por outro no momento em que era aberto; por
// segurança, ele não é lido nem gravado. Tente de novo em instantes; se
// voltar a acontecer, confira se algum programa (de sincronização, de cópia
// de segurança) está mexendo na pasta do paciente".
std::string texto_de_arquivo_trocado(const std::filesystem::path& arquivo);

// "o arquivo {path} vem de outro lugar montado dentro da pasta do paciente;
// por segurança, ele não é lido nem gravado. Para usá-lo, desmonte-o e
// ponha no lugar dele uma cópia do arquivo certo".
std::string texto_de_arquivo_montado(const std::filesystem::path& arquivo);

// "a pasta {path} vem de outro lugar montado dentro da pasta do paciente;
// por segurança, nada dela é lido. Para usá-la, desmonte-a e ponha no lugar
// dela uma cópia da pasta certa".
std::string texto_de_pasta_montada(const std::filesystem::path& pasta);

// Whether the entry `nome` of the locked folder is a file of her own:
// nothing there, or a folder or regular file that is hers, passes; anything
// else is refused with the texts above. Nothing is opened.
[[nodiscard]] Resultado<void> conferir_arquivo_proprio(const TravaDePasta& pasta, std::string_view nome,
                                                       const DonaDosArquivos& dona = {});

// The same for the file open at `arquivo`, the entry `nome` of the locked
// folder: the file opened is the one judged.
[[nodiscard]] Resultado<void> conferir_arquivo_aberto(const TravaDePasta& pasta, std::string_view nome, int arquivo,
                                                      const DonaDosArquivos& dona = {});

// The entry `nome` of the locked folder, read as ler_arquivo_inteiro reads it
// (up to `como.limite`) but never through a link, and refused (before a byte
// is read) when the file opened is not hers: the texts above, whole.
[[nodiscard]] Resultado<LeituraDeArquivo> ler_arquivo_proprio(const TravaDePasta& pasta, std::string_view nome,
                                                              const ComoLer& como = {},
                                                              const DonaDosArquivos& dona = {});

// The same for a path (its last component is not followed; the folder it
// lies in is hers).
[[nodiscard]] Resultado<LeituraDeArquivo> ler_arquivo_proprio(const std::filesystem::path& arquivo,
                                                              const ComoLer& como = {}, OutrosNomes* nomes = nullptr);

// The sub-folder `nome` of the locked folder (her folder, or one inside it),
// locked as travar_subpasta_existente locks it, when it is hers: none when
// there is none; a link is refused with texto_de_pasta_ligada, a folder on
// another mount than hers with texto_de_pasta_montada. Nothing is made.
[[nodiscard]] Resultado<std::optional<TravaDePasta>> travar_subpasta_propria(const TravaDePasta& pasta,
                                                                            std::string_view nome,
                                                                            const DonaDosArquivos& dona = {});

// The step under every move that must never replace: the entry `de` of the
// folder open at `de_pasta` (AT_FDCWD for a path) renamed to `para` in the
// folder open at `para_pasta` only when nothing of that name is there, in
// one step of the system (renameat2 with RENAME_NOREPLACE). Where the file
// system refuses that step (EINVAL: a user-space file system, as network
// and cloud shares are mounted, some network shares), a file gets its new
// name as a second name made where none is (a hard link), then loses the
// old one; a folder, or a file where second names are refused too, is
// renamed once its new name is seen free (the callers hold both folders'
// locks). True when moved; false when the name is taken, and then nothing
// changed. The error is the system's text alone, or, when no way works,
// "o disco ou a pasta de rede onde ela fica não aceitou nenhuma das formas
// de mover sem o risco de substituir o que já estiver lá (mover sem
// substituir: argumento inválido; criar um segundo nome para o arquivo: …;
// renomear depois de conferir que o nome está livre: …); nada foi movido".
[[nodiscard]] Resultado<bool> renomear_sem_substituir(int de_pasta, const char* de, int para_pasta, const char* para);

// Renames the entry `de` of the locked folder `origem` to `para` in the
// locked folder `destino` only when nothing of that name exists there
// (renomear_sem_substituir), then flushes both folders. True when moved;
// false when the name is taken, and then nothing changed. The error is
// renomear_sem_substituir's.
[[nodiscard]] Resultado<bool> mover_sem_substituir(const TravaDePasta& origem, std::string_view de,
                                                   const TravaDePasta& destino, std::string_view para);

// The names in the folder open at the descriptor `pasta` (which stays open),
// "." and ".." left out, read from its start through a copy of the
// descriptor; with QuaisNomes::pastas only those the listing may tell as
// folders, with QuaisNomes::pastas_e_atalhos as folders or symbolic links
// (the caller checks each). 0, or the errno of the failure with `nomes`
// untouched.
enum class QuaisNomes : std::uint8_t { todos, pastas, pastas_e_atalhos };
int ler_nomes_da_pasta_aberta(int pasta, std::vector<std::string>& nomes, QuaisNomes quais = QuaisNomes::todos);

// Each entry of the folder open at `pasta` the same way, "." and ".." left
// out, with its type as the listing tells it (a dirent d_type, DT_UNKNOWN
// where the file system does not say), until `ver` answers false. 0, or
// the errno of the failure.
int percorrer_pasta_aberta(int pasta, const std::function<bool(const char* nome, unsigned char tipo)>& ver);

// "a pasta {path} foi trocada por outra durante a operação; por segurança,
// nada é gravado, movido ou apagado através dela".
std::string texto_de_pasta_trocada(const std::filesystem::path& pasta);

// Whether the folder's path still names the locked folder itself (no link,
// no other folder put there since). Otherwise texto_de_pasta_ligada or
// texto_de_pasta_trocada.
[[nodiscard]] Resultado<void> conferir_lugar_da_pasta(const TravaDePasta& trava);

// Deletes the locked folder with everything in it: its entries through its
// descriptor (links removed, never followed; sub-folders opened without
// following a link), then its own entry, once conferir_lugar_da_pasta holds.
// The error is the system's text alone, or conferir_lugar_da_pasta's, in
// which case nothing was deleted.
[[nodiscard]] Resultado<void> apagar_pasta_travada(const TravaDePasta& trava);

// Deletes `pasta`, locked and open as the entry `nome` of the locked folder
// `pai`, when it holds regular files only (the leftover of a copy of ours):
// its files unlinked (never followed, never entered), then its own entry.
// Nothing is removed when the folder is not that entry any more, when it
// lies on another file system or mount than `pai` (a mount point: "os
// caminhos estão em discos diferentes"), or when it holds anything but regular
// files (a folder, a link: "a pasta não está vazia"); the error is the
// system's reason alone, or texto_de_pasta_trocada.
[[nodiscard]] Resultado<void> apagar_pasta_de_arquivos(const TravaDePasta& pai, std::string_view nome,
                                                       const TravaDePasta& pasta);

// Removes the file `nome` of the locked folder (a link there is removed,
// never followed; nothing there is no error), then flushes the folder. The
// error is "não consegui apagar {path}: {system text}".
[[nodiscard]] Resultado<void> apagar_arquivo(const TravaDePasta& pasta, std::string_view nome);

// --- Where a folder lies -------------------------------------------------------------

// Whether `caminho` is the folder `pasta` or lies inside it, reached in any
// way: by the paths with their links resolved (as far as they exist), and by
// the folders' identities (device and inode) from the nearest existing
// folder of `caminho` up to the root, so that a second mount of `pasta`, or a
// path that reaches it without a link, counts as well.
bool dentro_da_pasta(const std::filesystem::path& caminho, const std::filesystem::path& pasta);

// The same for the locked folder itself, whatever its path names now: by the
// identities of the folder and of every folder above it (".." crosses from a
// mount to the folder it is mounted on), and, when one of them is the root
// of a mount on the file system of `pasta`, by looking for them among the
// folders of `pasta`'s tree (links not followed), so that a second mount of
// a folder inside `pasta` counts as well.
bool dentro_da_pasta(const TravaDePasta& aberta, const std::filesystem::path& pasta);

// What a copy out of the program asks of the folder it is about to write
// into, once that folder is opened and locked: its refusal, or nothing.
using ConferirDestino = std::function<Resultado<void>(const TravaDePasta&)>;

// --- Writing -------------------------------------------------------------------------

// A patient's document is written only when it can be read back: a text
// over kMaiorDocumento, the reading's cap, is refused before anything is
// written, naming her (the locked folder's name) and the size: "o
// {documento} de Ana ficaria com 108 MB, mais do que o programa lê de volta
// (até 64 MB); por segurança, nada foi gravado. Confira o que há de tão
// grande em {folder}/{nome}".
[[nodiscard]] Resultado<void> conferir_tamanho_do_documento(std::string_view documento, const TravaDePasta& pasta,
                                                            std::string_view nome, std::string_view texto);

// Writes `conteudo` to "<nome>.novo" in the locked folder (a stale one is
// removed first, and a link there is never followed), flushes it, renames it
// over `nome` and flushes the folder. Errors: "não consegui gravar {path}:
// {system text}", naming the temporary file when writing it failed and the
// document when the rename or the folder's flush failed; the old document is
// untouched when the rename did not happen, and no ".novo" is left behind.
// With TextoDoErro::so_o_motivo the error is the system's text alone, for
// callers whose message names the file in their own words.
enum class TextoDoErro : std::uint8_t { com_caminho, so_o_motivo };

[[nodiscard]] Resultado<void> gravar_arquivo_atomico(const TravaDePasta& trava, std::string_view nome,
                                                     std::string_view conteudo,
                                                     TextoDoErro texto = TextoDoErro::com_caminho);

// The same in the caller's own words: the error is `ao_criar` when the
// temporary file cannot be created, else `ao_gravar` (writing, flushing or
// renaming failed), followed by the system's text.
struct PrefixosDoErro {
  std::string ao_criar;
  std::string ao_gravar;
};

[[nodiscard]] Resultado<void> gravar_arquivo_atomico(const TravaDePasta& trava, std::string_view nome,
                                                     std::string_view conteudo,
                                                     const PrefixosDoErro& prefixos);

// The same for a copy of the file `origem` (read to its end as it is now);
// a source that cannot be read: "não consegui ler {origem}: {system text}".
[[nodiscard]] Resultado<void> copiar_arquivo_atomico(const TravaDePasta& trava, const std::filesystem::path& origem,
                                                     std::string_view nome,
                                                     TextoDoErro texto = TextoDoErro::com_caminho);

// The same from a file the caller opened itself (without following a link,
// say), read from where it stands; `origem` only names it in the errors.
[[nodiscard]] Resultado<void> copiar_arquivo_atomico(const TravaDePasta& trava, int fonte,
                                                     const std::filesystem::path& origem, std::string_view nome,
                                                     TextoDoErro texto = TextoDoErro::com_caminho);

// The same for a one-off write: creates nothing, takes the lock of the
// file's folder for this one write.
[[nodiscard]] Resultado<void> gravar_arquivo_atomico(const std::filesystem::path& arquivo,
                                                     std::string_view conteudo);

// --- Moving ------------------------------------------------------------------------

// Renames `de` to `para` only when nothing of that name exists there
// (renomear_sem_substituir: in one step of the system where the file system
// allows it, so a file or folder that appears meanwhile is never replaced),
// then flushes both folders. True when moved; false when the name is taken,
// and then nothing changed. The error is renomear_sem_substituir's.
[[nodiscard]] Resultado<bool> mover_sem_substituir(const std::filesystem::path& de,
                                                   const std::filesystem::path& para);

// A path holding a NUL character cannot be given to the system (it would
// name another file): "caminho inválido (contém o caractere nulo): {path}".
[[nodiscard]] Resultado<void> conferir_caminho(const std::filesystem::path& caminho);

// Creates the folder with every missing parent; an existing folder is fine.
// Each folder it creates is made durable (its parent folder is flushed).
// Error: "não consegui criar {path}: {system text}", or the system's text alone.
[[nodiscard]] Resultado<void> criar_pasta(const std::filesystem::path& pasta,
                                          TextoDoErro texto = TextoDoErro::com_caminho);

}  // namespace quorlane
