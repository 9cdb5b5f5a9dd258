/*
 * Turns a patient folder's entries into photo rows, day sessions and JSON replies. A listing
 * starts from a lock on the folder: the entries read through it are filtered by name, checked one
 * by one for belonging to another patient, and sorted by last write. Sessions take a second path,
 * in which itens_das_fotos reduces the photos to names with a fallback day, group_photo_sessions
 * reads day and view from each name, and responder_sessoes_de_fotos joins the result back to the
 * photos by name. No state is kept between calls.
 */
#include "core/patients/photos.hpp"

#include <algorithm>
#include <array>

#include "core/common/text.hpp"
#include "core/records/patient_name.hpp"

namespace quorlane {

namespace {

// e_nome_de_foto compares these with a lower-cased extension, so an entry with a capital letter
// would match nothing. The array size must equal the number of entries: a spare empty one would
// make "foto." count as a photo.
constexpr std::array<std::string_view, 9> kExtensoesDeFoto{"jpg",  "jpeg", "png", "gif", "webp",
                                                           "heic", "heif", "tif", "tiff"};

constexpr std::string_view kCaminhoInvalido = "path contains invalid UTF-8 characters";

// Whole seconds (cut, not rounded) in UTC, or none before the epoch.
std::optional<std::string> texto_do_instante(InstanteDoArquivo t) {
  if (t.segundos < 0) return std::nullopt;
  // itens_das_fotos reads the day back from the first ten characters of this text, so the format
  // has to keep starting with the year, month and day.
  return formatar_data_hora(data_hora_de_segundos(t.segundos), "%Y-%m-%dT%H:%M:%S") + "+00:00";
}

// --- Date scanner -----------------------------------------------------------------------

bool separador(char32_t c) {
  return c == U' ' || c == U'-' || c == U'.' || c == U'/' || c == U'_';
}

// A decimal whole number of ASCII digits with an optional leading sign.
std::optional<int> numero(std::u32string_view parte) {
  // There is no overflow check: the callers pass at most four characters, so the value stays
  // within 9999. A sign takes up one of those characters, so "+5" reads as 5 and "-5" as -5, which
  // dia_real then refuses as a month or day.
  bool negativo = false;
  if (!parte.empty() && (parte.front() == U'+' || parte.front() == U'-')) {
    negativo = parte.front() == U'-';
    parte.remove_prefix(1);
  }
  if (parte.empty()) return std::nullopt;
  int v = 0;
  for (char32_t c : parte) {
    if (c < U'0' || c > U'9') return std::nullopt;
    v = v * 10 + static_cast<int>(c - U'0');
  }
  return negativo ? -v : v;
}

std::optional<Dia> dia_real(int ano, int mes, int dia) {
  // Values below 1 are refused before the casts, since a negative int turned unsigned would become
  // a huge number.
  if (mes < 1 || dia < 1 ||
      !dia_valido(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)))
    return std::nullopt;
  return Dia{ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)};
}

struct LeituraNaPosicao {
  std::optional<Dia> dia;
  bool desistir = false;  // the year-first reading was numbers but no date
};

// Needs at least ten characters, as it indexes them without checking. In "2024-01-15" positions 4
// and 7 are separators, which selects the year-first reading; in "15-01-2024" they are 2 and 5,
// which selects the day-first one. Each separator is tested alone, so "2024-01_15" is also read.
// Parts that are not numbers make the year-first reading fall through to the day-first test.
LeituraNaPosicao ler_na_posicao(std::u32string_view c) {
  if (separador(c[4]) && separador(c[7])) {
    auto a = numero(c.substr(0, 4)), m = numero(c.substr(5, 2)), d = numero(c.substr(8, 2));
    if (a && m && d) {
      auto dia = dia_real(*a, *m, *d);
      return {dia, !dia};
    }
  }
  if (separador(c[2]) && separador(c[5])) {
    auto d = numero(c.substr(0, 2)), m = numero(c.substr(3, 2)), a = numero(c.substr(6, 4));
    if (a && m && d) return {dia_real(*a, *m, *d), false};
  }
  return {};
}

// --- Views ---------------------------------------------------------------------------------

struct PalavrasDaVista {
  PhotoView vista;
  std::array<std::string_view, 4> palavras;  // empty ones are unused
};

// The order of the rows decides the view, because view_in_file_name returns the first row with a
// word found anywhere in the name. "lateral direita" also contains "lateral", so the two sided
// rows must stay ahead of the plain side row or such a photo would lose its side.
constexpr std::array<PalavrasDaVista, 6> kPalavrasDasVistas{{
    {PhotoView::front, {"frente", "anterior", "front", ""}},
    {PhotoView::back, {"costas", "posterior", "back", "dorso"}},
    {PhotoView::rightSide, {"lateral direita", "lado direito", "perfil direito", "direita"}},
    {PhotoView::leftSide, {"lateral esquerda", "lado esquerdo", "perfil esquerdo", "esquerda"}},
    {PhotoView::side, {"lateral", "perfil", "", ""}},
    {PhotoView::detail, {"detalhe", "close", "", ""}},
}};

// The path as reply text, or the error when it is not UTF-8.
[[nodiscard]] Resultado<Json> texto_do_caminho(const std::filesystem::path& p) {
  if (!utf8_valido(p.native())) return falha(std::string(kCaminhoInvalido));
  return Json(p.native());
}

}  // namespace

// --- Listing ---------------------------------------------------------------------------

bool e_nome_de_foto(std::string_view nome) {
  const auto ponto = nome.rfind('.');
  if (ponto == std::string_view::npos || ponto == 0) return false;
  const std::string extensao = minusculas(nome.substr(ponto + 1));
  return std::find(kExtensoesDeFoto.begin(), kExtensoesDeFoto.end(), extensao) !=
         kExtensoesDeFoto.end();
}

namespace {

FotosDaPasta fotos_das_entradas(const TravaDePasta& pasta, std::vector<EntradaDaPasta> entradas) {
  FotosDaPasta r;
  OutrosNomes nomes;
  for (EntradaDaPasta& e : entradas) {
    // A name that is not text can be neither shown nor sent back to open the
    // photo: that one file is left out, never the whole list.
    if (!utf8_valido(e.nome) || !e_nome_de_foto(e.nome)) continue;
    // A link, a mount or a second name of another patient's file may be
    // another patient's photo: it is not shown, and the list says why.
    if (auto recusada = recusar_arquivo(pasta, e.nome, nomes)) {
      r.recusadas.push_back(std::move(*recusada));
      continue;
    }
    r.fotos.push_back(Foto{pasta.pasta() / e.nome, e.nome, texto_do_instante(e.modificado), e.tamanho, e.modificado});
  }
  // Sorted on the full instant, not on the text: two photos written at 13:05:09.2 and 13:05:09.7
  // show the same "modified", yet the second comes first. Photos from before 1970, which have no
  // text, still get their place this way.
  std::stable_sort(r.fotos.begin(), r.fotos.end(),
                   [](const Foto& a, const Foto& b) { return a.instante > b.instante; });
  std::sort(r.recusadas.begin(), r.recusadas.end(),
            [](const ArquivoRecusado& a, const ArquivoRecusado& b) { return a.nome < b.nome; });
  return r;
}

}  // namespace

FotosDaPasta ler_fotos_da_pasta(const std::filesystem::path& pasta) {
  auto trava = travar_pasta_existente(pasta);
  // A lock that failed and a lock that holds no folder both give an empty result, so the caller
  // cannot tell either from a folder without photos.
  if (!trava || !*trava) return {};
  return fotos_das_entradas(**trava, listar_entradas_da_pasta(**trava));
}

std::vector<Foto> listar_fotos_da_pasta(const std::filesystem::path& pasta) {
  return ler_fotos_da_pasta(pasta).fotos;
}

// Works under the caller's lock and takes none of its own. The refused files are dropped here; a
// caller that must show the reasons needs ler_fotos_da_pasta.
std::vector<Foto> listar_fotos_da_pasta(const TravaDePasta& pasta) {
  return fotos_das_entradas(pasta, listar_entradas_da_pasta(pasta)).fotos;
}

Resultado<Json> responder_fotos(const std::vector<Foto>& fotos, const std::vector<ArquivoRecusado>& recusadas) {
  Json lista = Json::lista();
  for (const Foto& f : fotos) {
    Json caminho;
    // One unreadable path fails the whole reply. The listing has already left out names that are
    // not UTF-8, so for its photos only the folder part can cause this.
    QL_TENTAR(caminho, texto_do_caminho(f.path));
    Json o = Json::objeto();
    o.com("path", std::move(caminho))
        .com("name", f.name)
        .com("modified", valor_ou_nulo(f.modified))
        .com("sizeBytes", f.sizeBytes);
    lista.acrescentar(std::move(o));
  }
  for (const ArquivoRecusado& r : recusadas) {
    Json o = Json::objeto();
    o.com("name", r.nome).com("problem", r.motivo);
    lista.acrescentar(std::move(o));
  }
  return lista;
}

// --- Day and view from the file name ------------------------------------------------------

std::optional<Dia> date_in_file_name(std::string_view nome) {
  // Decoded first so that positions count characters: an accented letter before the date takes one
  // place, not two bytes.
  const std::u32string c = para_caracteres(nome);
  // Written as i + 10 because size() - 10 would wrap round for a shorter name. In "foto
  // 15-01-2024.jpg" the windows from 0 to 4 give no date and the one at 5 gives 15 January 2024.
  // Digits run together, as in "20240115", have no separators and give none.
  for (std::size_t i = 0; i + 10 <= c.size(); ++i) {
    const LeituraNaPosicao l = ler_na_posicao(std::u32string_view(c).substr(i, 10));
    if (l.dia) return l.dia;
  }
  return std::nullopt;
}

std::string_view texto_da_vista(PhotoView vista) {
  switch (vista) {
    case PhotoView::front:
      return "front";
    case PhotoView::back:
      return "back";
    case PhotoView::rightSide:
      return "rightSide";
    case PhotoView::leftSide:
      return "leftSide";
    case PhotoView::side:
      return "side";
    case PhotoView::detail:
      return "detail";
  }
  // Reached only by a value outside the cases above, so a view added to the enum without a case
  // here would be sent as empty text.
  return "";
}

std::optional<PhotoView> view_in_file_name(std::string_view nome) {
  const std::string dobrado = minusculas(normalize_name(nome));
  for (const auto& linha : kPalavrasDasVistas)
    for (std::string_view palavra : linha.palavras)
      if (!palavra.empty() && dobrado.find(palavra) != std::string::npos) return linha.vista;
  return std::nullopt;
}

// --- Sessions ---------------------------------------------------------------------------

std::vector<ItemDeFoto> itens_das_fotos(const std::vector<Foto>& fotos) {
  std::vector<ItemDeFoto> itens;
  itens.reserve(fotos.size());
  for (const Foto& f : fotos) {
    // The day of the text as written, that is the UTC day.
    std::optional<Dia> dia;
    if (f.modified) dia = ler_dia(std::string_view(*f.modified).substr(0, 10));
    itens.push_back({f.name, dia});
  }
  return itens;
}

std::vector<PhotoSession> group_photo_sessions(const std::vector<ItemDeFoto>& itens) {
  std::vector<PhotoSession> sessoes;
  for (const ItemDeFoto& item : itens) {
    // The date in the name wins over the file's time, so "2024-01-15 frente.jpg" copied in March
    // stays in the session of 15 January.
    std::optional<Dia> dia = date_in_file_name(item.name);
    if (!dia) dia = item.fallback;
    if (!dia) continue;
    PhotoEntry entrada{item.name, *dia, view_in_file_name(item.name)};
    // Keeps one session per day, each created together with its first photo and so never empty;
    // photo_of_day relies on both.
    auto s = std::find_if(sessoes.begin(), sessoes.end(),
                          [&](const PhotoSession& x) { return x.day == *dia; });
    if (s == sessoes.end()) {
      sessoes.push_back({*dia, {std::move(entrada)}});
    } else {
      s->photos.push_back(std::move(entrada));
    }
  }
  for (auto& s : sessoes)
    std::stable_sort(s.photos.begin(), s.photos.end(),
                     [](const PhotoEntry& a, const PhotoEntry& b) { return a.name < b.name; });
  std::stable_sort(sessoes.begin(), sessoes.end(),
                   [](const PhotoSession& a, const PhotoSession& b) { return a.day > b.day; });
  return sessoes;
}

std::optional<std::string> photo_of_day(const std::vector<ItemDeFoto>& itens, Dia dia) {
  for (const PhotoSession& s : group_photo_sessions(itens)) {
    if (s.day != dia) continue;
    for (const PhotoEntry& p : s.photos)
      if (p.view == PhotoView::front) return p.name;
    // The photos are sorted by name, so without a front view this is the first name in byte order.
    return s.photos.front().name;
  }
  return std::nullopt;
}

Resultado<Json> responder_sessoes_de_fotos(const std::vector<PhotoSession>& sessoes,
                                           const std::vector<Foto>& fotos) {
  Json lista = Json::lista();
  for (const PhotoSession& s : sessoes) {
    Json daSessao = Json::lista();
    for (const PhotoEntry& p : s.photos) {
      auto f =
          std::find_if(fotos.begin(), fotos.end(), [&](const Foto& x) { return x.name == p.name; });
      // A photo missing from `fotos` is skipped, but its session is still sent, with an empty
      // "photos" list if none of its photos is found.
      if (f == fotos.end()) continue;
      Json caminho;
      QL_TENTAR(caminho, texto_do_caminho(f->path));
      Json o = Json::objeto();
      o.com("path", std::move(caminho))
          .com("name", f->name)
          .com("view", p.view ? Json(texto_da_vista(*p.view)) : Json());
      daSessao.acrescentar(std::move(o));
    }
    Json o = Json::objeto();
    o.com("date", texto_do_dia(s.day)).com("photos", std::move(daSessao));
    lista.acrescentar(std::move(o));
  }
  return lista;
}

}  // namespace quorlane
