#pragma once
// The patients folder known as the clinic's own. It often lies on an
// external drive or a network share; when that is not mounted, its path
// leads to an empty folder (the mount point) on the machine's own disk, and
// an empty folder looks like a clinic without patients. So a folder is
// believed only when it shows itself to be the clinic's, by two things
// kept apart: the mark the program keeps in it ("kMarcaDaPastaDePacientes",
// which carries an identity of its own), and what the program remembers of
// it in its data folder, beside the preferences (LembrancaDaPasta: which
// folder, the identity of its mark, whether it has held patients).
//
// A folder remembered is the clinic's only with the mark remembered in it,
// whatever the index holds: a folder without it (a mount point where patient
// folders were left on the machine's own disk, folders moved onto a drive
// and the mark left behind) or with another is out of reach. A folder
// nothing is remembered of yet (a clinic that used an earlier version, a
// folder just chosen in the settings, a brand-new clinic) is judged as
// before: its mark, or a patient folder in it, makes it the clinic's, and it
// is remembered then; an empty one where the index knows none of its
// patients is a clinic with no patients yet, made and marked by the first
// store. Either way a folder that holds no patient folder while the index
// holds exams of her patients, or that is remembered to have held patients,
// is out of reach whatever marks it holds (the folder emptied, its patient
// folders moved away and the mark left). The refusals a clinic may answer
// itself name the way out: the clinic confirms the folder as it stands
// (ConhecimentoDaPasta::confirmada), which remembers it anew and takes its
// mark, and the index is rebuilt from what it holds.
//
// Otherwise (a folder missing where it is remembered or the index holds
// exams, a file in its place, one this user may not read) it is out of
// reach too, and every command that reads or writes patients refuses with
// texto_de_pasta_de_pacientes_inacessivel, changing nothing. No folder set
// counts as no patients folder, as before.
//
// The check holds for what is done after it: a patient folder is made only
// through the folder checked, as it was opened (never the patients folder
// anew once it was there, never onto the mount point of a drive unmounted
// since), and removed again when the patients folder's path no longer leads
// there; a patient folder, once locked, must lie right in the folder
// checked (its parent is that folder). A patient folder the program made
// never makes its parent the clinic's: it is made only in a folder the
// program has marked.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/files.hpp"
#include "core/common/result.hpp"

namespace quorlane {

// The file the program keeps in the patients folder: a plain file, whose
// text says what it is and carries the mark's identity ("identidade: " and
// 32 hexadecimal digits). A mark written before it carried one is given one
// at the first look.
inline constexpr std::string_view kMarcaDaPastaDePacientes = ".pasta-de-pacientes-quorlane";

// The patients folder when it counts as set: an absolute path.
std::optional<std::filesystem::path> ler_pasta_de_pacientes(const std::optional<std::string>& pasta_de_pacientes);

// Whether two texts name one folder: equal once a separator at the end is
// left out ("/x/Pacientes/" is "/x/Pacientes").
bool e_a_mesma_pasta(const std::filesystem::path& a, const std::filesystem::path& b);

// --- What the program remembers of the folder ---------------------------------------

// The document "pasta-de-pacientes.json" in the data folder:
// {"pasta": "/media/clinica/Pacientes", "marca": "9f…", "tevePacientes": true}.
inline constexpr std::string_view kArquivoDaLembranca = "pasta-de-pacientes.json";

struct LembrancaDaPasta {
  std::string pasta;           // the patients folder as the preferences named it
  std::string marca;           // the identity its mark carries
  bool tevePacientes = false;  // a patient folder has been seen in it
};

// The document's text (indented), and back; a text that is not such a
// document is its error.
std::string escrever_lembranca_da_pasta(const LembrancaDaPasta& lembranca);
[[nodiscard]] Resultado<LembrancaDaPasta> ler_lembranca_da_pasta(std::string_view texto);

// How many patients of this patients folder the measures index holds exams
// of; asked only when the folder itself cannot tell.
using PacientesDoIndice = std::function<std::size_t()>;

// Told what to remember of the folder from now on.
using LembrarDaPasta = std::function<void(const LembrancaDaPasta&)>;

// What the check knows beside the folder itself.
struct ConhecimentoDaPasta {
  ConhecimentoDaPasta() = default;
  // Not explicit: the index's count alone is what the core's callers know.
  ConhecimentoDaPasta(PacientesDoIndice p) : pacientes(std::move(p)) {}

  PacientesDoIndice pacientes;
  // What the program remembers (of whichever folder: one remembered for
  // another path counts as nothing remembered of this one).
  std::optional<LembrancaDaPasta> lembranca;
  LembrarDaPasta lembrar;
  // The clinic's own word that this folder, as it stands, is its patients
  // folder: it is taken, marked and remembered whatever it holds, and the
  // index is the caller's to rebuild from it.
  bool confirmada = false;
};

// --- The refusals -------------------------------------------------------------------

// "a pasta de pacientes {path} não está acessível ({motivo}): confira se o
// disco onde ela fica está conectado e se ela não foi renomeada ou movida,
// ou escolha a pasta certa em Configurações".
std::string texto_de_pasta_de_pacientes_inacessivel(const std::filesystem::path& pasta, std::string_view motivo);

// The label of the way out, the page's button above every section.
inline constexpr std::string_view kSaidaDaPastaDePacientes = "Esta é a pasta certa";

// The same for a folder that stands there and that the clinic may know to
// be the right one (no mark, another mark, emptied), followed by the way
// out: ". Se esta é mesmo a pasta de pacientes da clínica, como ela está
// agora (as pastas dos pacientes esvaziadas ou levadas para ela de
// propósito), clique em “Esta é a pasta certa”, no aviso do alto da página:
// ela passa a ser a pasta da clínica e o banco de medidas é refeito com o
// que ela guarda".
std::string texto_de_pasta_de_pacientes_a_confirmar(const std::filesystem::path& pasta, std::string_view motivo);

// The reason when the folder holds neither the mark nor a patient folder
// while the index holds `pacientes` of hers: "não há nenhuma pasta de
// paciente nela, mas o banco guarda exames de 3 pacientes dela; é um disco
// ou uma pasta de rede que não está conectado?" ("1 paciente").
std::string motivo_da_pasta_sem_pacientes(std::size_t pacientes);

// The reason when it holds no patient folder and is remembered to have held
// some: "não há nenhuma pasta de paciente nela, mas ela já guardou pacientes;
// é um disco ou uma pasta de rede que não está conectado, ou as pastas dos
// pacientes foram levadas para outro lugar?".
std::string motivo_da_pasta_esvaziada();

// The reason when the mark remembered is not in it: "a marca que o programa
// guarda nela (o arquivo .pasta-de-pacientes-quorlane) não está lá; é o lugar
// de um disco ou de uma pasta de rede que não está conectado, ou as pastas
// dos pacientes foram levadas para ela sem a marca?".
std::string motivo_da_marca_que_falta();

// The reason when it holds another mark: "a marca que ela guarda (o arquivo
// .pasta-de-pacientes-quorlane) é de outra pasta de pacientes, não da que a
// clínica usava aqui; é outro disco, ou uma cópia de outra época?".
std::string motivo_da_outra_marca();

// --- The check ----------------------------------------------------------------------

// The folder open at `pasta` (its path `base`) as the check above judges it:
// whether it bears the clinic's mark (a folder with no patients yet may
// not), or the refusal. A folder that holds patient folders and no mark
// gets the mark, and one remembered anew is told to `lembrar` (a failure to
// write either changes nothing of the answer).
[[nodiscard]] Resultado<bool> conferir_pasta_de_pacientes_aberta(int pasta, const std::filesystem::path& base,
                                                                 const ConhecimentoDaPasta& conhecimento);

// The patients folder as a command found it.
struct PastaDePacientes {
  std::optional<std::string> preferencia;  // as the preferences hold it
  // The folder checked (device, inode); none when no folder stood there and
  // nothing says it should (nothing to reach yet).
  std::optional<std::pair<dev_t, ino_t>> identidade = std::nullopt;
  // The folder checked, open: a patient folder is made through it.
  std::shared_ptr<const ArquivoAberto> aberta = nullptr;
  bool marcada = false;          // it bears the clinic's mark
  LembrarDaPasta lembrar = {};   // as the check was told
};

// The check of the preferences' patients folder: opened (it may itself be a
// link) and judged. No folder set, or one that is not an absolute path,
// passes with no identity. Errors: texto_de_pasta_de_pacientes_inacessivel,
// texto_de_pasta_de_pacientes_a_confirmar.
[[nodiscard]] Resultado<PastaDePacientes> conferir_pasta_de_pacientes(const std::optional<std::string>& preferencia,
                                                                      const ConhecimentoDaPasta& conhecimento);

// Makes the patient folder `pasta` (a child of the patients folder) when
// missing: through the folder checked, as it was opened, which gets the
// clinic's mark first when it has none yet, so that a patients folder gone
// since is never made anew (its refusal is the folder out of reach); with
// every missing parent when none stood there at the check (a clinic's first
// patient). A folder made and then found apart from the patients folder's
// path (a drive unmounted, a folder renamed meanwhile) is removed again
// and refused as conferir_pasta_de_pacientes_no_lugar refuses it. Whether
// it was made here. Errors: those, or criar_pasta's.
[[nodiscard]] Resultado<bool> criar_pasta_de_paciente(const PastaDePacientes& pacientes,
                                                      const std::filesystem::path& pasta);

// Removes the patient folder `pasta` made by criar_pasta_de_paciente, through
// the folder checked, when it holds nothing but empty folders (a refused
// store made it, and maybe its "transcricoes"): whatever else is there stays.
void desfazer_pasta_de_paciente(const PastaDePacientes& pacientes, const std::filesystem::path& pasta);

// Whether the locked patient folder lies right in the patients folder that
// was checked (its parent is that folder); otherwise the folder is out of
// reach: "ela foi desmontada ou trocada por outra durante a operação".
[[nodiscard]] Resultado<void> conferir_lugar_do_paciente(const PastaDePacientes& pacientes, const TravaDePasta& pasta);

// Whether the patients folder's path still leads to the folder checked; for
// a reader that found no patient folder there, which must not take a drive
// unmounted since for a patient without records.
[[nodiscard]] Resultado<void> conferir_pasta_de_pacientes_no_lugar(const PastaDePacientes& pacientes);

// Whether the folder open at `pasta` holds a folder that can be a patient's
// (pode_ser_paciente), and, with `atalho`, whether a link with such a name
// was seen before it; 0, or the errno of a listing that failed.
int procurar_pasta_de_paciente(int pasta, bool& achou, bool* atalho = nullptr);

}  // namespace quorlane
