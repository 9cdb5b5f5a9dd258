#pragma once
// A patient's photos: the image files lying directly in the patient folder,
// recognised by the extension of their names alone. Their day comes from a
// date written in the file name, else from the UTC day of their last write;
// their view (front, back, sides, detail) from words in the name. Photos of
// one day form a session. Nothing here writes, renames or converts a photo.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.hpp"
#include "core/common/json.hpp"
#include "core/common/result.hpp"
#include "core/patients/folder_entries.hpp"

namespace quorlane {

// --- Listing ---------------------------------------------------------------------------

struct Foto {
  std::filesystem::path path;           // the folder joined with the entry's own bytes
  std::string name;                     // the file name, always valid UTF-8
  std::optional<std::string> modified;  // "2024-01-15T13:05:09+00:00"; none before 1970
  std::uint64_t sizeBytes = 0;
  InstanteDoArquivo instante;  // full precision, for the order only
};

// Whether a file name has one of the photo extensions (any letter case); a
// name whose only dot is its first character has no extension.
bool e_nome_de_foto(std::string_view nome);

// The photos of a folder, and those left out because each may be another
// patient's photo (conferir_arquivo_proprio: a link, a mount, a second name
// in another patient's folder), with the reason, by name.
struct FotosDaPasta {
  std::vector<Foto> fotos;
  std::vector<ArquivoRecusado> recusadas;
};

// The photos of the folder itself, newest first (full-precision last-write
// time; equal times keep the listing's order). A file whose name is not
// valid UTF-8 is left out, and so is one that may be another patient's
// photo. A folder that cannot be listed gives none, and so does one that is
// a link: it is listed through its lock.
std::vector<Foto> listar_fotos_da_pasta(const std::filesystem::path& pasta);

// The same for a locked folder, listed through its descriptor.
std::vector<Foto> listar_fotos_da_pasta(const TravaDePasta& pasta);

// The same, with the photos left out and why.
FotosDaPasta ler_fotos_da_pasta(const std::filesystem::path& pasta);

// The reply of listar_fotos: [{"path", "name", "modified", "sizeBytes"}],
// then one {"name", "problem"} for each photo left out, which has no path
// to show it by; "path contains invalid UTF-8 characters" when a path is
// not text.
[[nodiscard]] Resultado<Json> responder_fotos(const std::vector<Foto>& fotos,
                                              const std::vector<ArquivoRecusado>& recusadas = {});

// --- Day and view from the file name ------------------------------------------------------

// The first valid date found scanning the name's characters: "YYYY?MM?DD" or
// "DD?MM?YYYY", each "?" one of space - . / _. A position whose year-first
// reading is no real date is given up without trying the day-first one.
std::optional<Dia> date_in_file_name(std::string_view nome);

enum class PhotoView : std::uint8_t { front, back, rightSide, leftSide, side, detail };

// "front", "back", "rightSide", "leftSide", "side", "detail".
std::string_view texto_da_vista(PhotoView vista);

// The view named by the name (folded as a patient name key, lower-cased,
// then searched for the view words); none when it names none.
std::optional<PhotoView> view_in_file_name(std::string_view nome);

// --- Sessions ---------------------------------------------------------------------------

// A photo to place in a session: its name and the day to use when the name
// holds no date.
struct ItemDeFoto {
  std::string name;
  std::optional<Dia> fallback;
};

struct PhotoEntry {
  std::string name;
  Dia day;
  std::optional<PhotoView> view;
};

struct PhotoSession {
  Dia day;
  std::vector<PhotoEntry> photos;  // by name, in byte order
};

// One item per photo, falling back on the UTC day of `modified`.
std::vector<ItemDeFoto> itens_das_fotos(const std::vector<Foto>& fotos);

// Sessions newest day first; an item with no day at all is left out.
std::vector<PhotoSession> group_photo_sessions(const std::vector<ItemDeFoto>& itens);

// The name of the photo printed for that day: the first front view of its
// session, else its first photo; none when no photo is of that day.
std::optional<std::string> photo_of_day(const std::vector<ItemDeFoto>& itens, Dia dia);

// The reply of sessoes_de_fotos: [{"date", "photos": [{"path", "name",
// "view"}]}], each photo's path taken from the first listed photo of that
// name; the path error as for responder_fotos.
[[nodiscard]] Resultado<Json> responder_sessoes_de_fotos(const std::vector<PhotoSession>& sessoes,
                                                         const std::vector<Foto>& fotos);

}  // namespace quorlane
