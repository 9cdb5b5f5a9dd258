/*
 * Checks how a photo's day and view are read from its file name, how photos are grouped by day,
 * and how a patient folder is listed and answered as JSON. The first tests work on plain strings
 * and ItemDeFoto values, with no disk. The folder tests write real files and links into a
 * temporary folder, set their modification times where order matters, and compare names, refusals
 * and the reply. Names that are not UTF-8 are followed through the listing to the reply, since the
 * two treat them differently.
 */
#include "core/patients/photos.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.hpp"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using teste::escrever_arquivo;

// Wrapped in an optional so that a table row or an item can hold either a day or std::nullopt in
// the same place.
std::optional<Dia> dia(int a, unsigned m, unsigned d) {
  return Dia{a, m, d};
}

// The name is searched for ten characters that form a date, year first or day first. A position
// that fails does not end the search: in "2024-13-15 05-06-2024.jpg" month 13 is refused at the
// start, then "05-06-2024" is read day first as 5 June. The two separators may differ, the day
// must exist in that year's calendar, and "+1" passes as month 1 while "-1" does not.
TEST(DataNoNomeDoArquivo, Tabela) {
  const struct {
    const char* nome;
    std::optional<Dia> esperado;
    const char* porque;
  } casos[] = {
      {"2024-01-15 frente.jpg", dia(2024, 1, 15), "year first"},
      {"15.01.2024_costas.JPG", dia(2024, 1, 15), "day first"},
      {"IMG_20240115.jpg", std::nullopt, "no separators"},
      {"2024-13-15 05-06-2024.jpg", dia(2024, 6, 5), "month 13 gives up that position only"},
      {"x2024-02-30.jpg", std::nullopt, "30 February"},
      {"2024-02-29.png", dia(2024, 2, 29), "leap year"},
      {"29-02-2023.png", std::nullopt, "no leap year"},
      {"2024/01_15", dia(2024, 1, 15), "two different separators"},
      {"foto 15/01/2024", dia(2024, 1, 15), "slashes"},
      {"15-01-24 costas.jpg", std::nullopt, "two-digit year"},
      {"2024-+1-15.jpg", dia(2024, 1, 15), "a plus sign before the month"},
      {"2024--1-15.jpg", std::nullopt, "a minus sign makes no month"},
      {"Sessão 2024-01-15.jpg", dia(2024, 1, 15), "accented text before"},
      {"Visão ~15.01.2024~", dia(2024, 1, 15), "accented text before, day first"},
      {"2024-01-15", dia(2024, 1, 15), "exactly ten characters"},
      {"2024-01-1", std::nullopt, "nine characters"},
      {"ÿ024-01-15", std::nullopt, "a letter is no digit"},
      {"", std::nullopt, "empty"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(date_in_file_name(c.nome), c.esperado) << c.nome << ": " << c.porque;
}

// Words are looked for in the name after case and accents are folded, and a word may sit inside a
// longer one, as "back" does in "backup". The front is found before the sides, so "Frente lado
// direito.jpg" is a front photo. A side word without a known left or right word gives the plain
// side view.
TEST(VistaDaFoto, Tabela) {
  const struct {
    const char* nome;
    std::optional<PhotoView> vista;
  } casos[] = {
      {"Perfil Esquerdo.png", PhotoView::leftSide},
      {"perfil.png", PhotoView::side},
      {"lateral direito.jpg", PhotoView::side},  // no right-side word
      {"Frente lado direito.jpg", PhotoView::front},
      {"backup.jpg", PhotoView::back},
      {"close-up.webp", PhotoView::detail},
      {"foto 1.jpg", std::nullopt},
      {"x lateral_direita.jpg", PhotoView::rightSide},  // through "direita"
      {"lado-direito.jpg", std::nullopt},               // a hyphen is no blank
      {"lateral:direita.jpg", PhotoView::rightSide},    // ":" folds to a blank
      {"Lado   Direito.jpg", PhotoView::rightSide},     // blank runs collapse
      {"VISÃO ANTERIOR.JPG", PhotoView::front},
      {"Póstérior.heic", PhotoView::back},  // accents dropped
      {"dorso.png", PhotoView::back},
      {"LATERAL ESQUERDA.tif", PhotoView::leftSide},
      {"esquerda frente.jpg", PhotoView::front},  // rows are tried in order
      {"Detalhe.gif", PhotoView::detail},
  };
  for (const auto& c : casos) EXPECT_EQ(view_in_file_name(c.nome), c.vista) << c.nome;
  // The two texts are pinned apart so that left and right cannot be swapped unnoticed.
  EXPECT_EQ(texto_da_vista(PhotoView::rightSide), "rightSide");
  EXPECT_EQ(texto_da_vista(PhotoView::leftSide), "leftSide");
}

// Sessions run from the newest day to the oldest. A date in the name beats the item's own day, and
// an item with neither joins no session: of these seven items six are placed, as 1 + 4 + 1.
TEST(SessoesDeFotos, AgrupaPorDiaEOrdenaNomesPorBytes) {
  const std::vector<ItemDeFoto> itens{
      {"a.jpg", dia(2024, 1, 15)},
      {"frente.jpg", dia(2024, 1, 15)},
      {"2023-12-01 costas.jpg", dia(2024, 1, 15)},  // the name's day wins
      {"B.jpg", dia(2024, 1, 15)},
      {"frente 2.jpg", dia(2024, 1, 15)},
      {"sem dia.jpg", std::nullopt},
      {"2024-02-01.png", std::nullopt},
  };
  const auto sessoes = group_photo_sessions(itens);
  // ASSERT and not EXPECT, because the lines below index the sessions and would read past the end
  // if one were absent.
  ASSERT_EQ(sessoes.size(), 3u);
  EXPECT_EQ(sessoes[0].day, Dia(2024, 2, 1));
  EXPECT_EQ(sessoes[1].day, Dia(2024, 1, 15));
  EXPECT_EQ(sessoes[2].day, Dia(2023, 12, 1));
  std::vector<std::string> nomes;
  for (const auto& p : sessoes[1].photos) nomes.push_back(p.name);
  // Byte order, not dictionary order: "B" (0x42) comes before "a" (0x61), and "frente 2.jpg"
  // before "frente.jpg" because a space (0x20) is lower than a dot (0x2E).
  EXPECT_EQ(nomes, (std::vector<std::string>{"B.jpg", "a.jpg", "frente 2.jpg", "frente.jpg"}));
  EXPECT_EQ(sessoes[2].photos[0].view, PhotoView::back);
  // The photo itself carries the day from its name, not the 15 January it was handed in with.
  EXPECT_EQ(sessoes[2].photos[0].day, Dia(2023, 12, 1));
}

// With no front view the day's first photo is chosen; once "c frente.jpg" is added it wins
// although it comes last. A day without photos gives nullopt, not the nearest day's photo.
TEST(FotoDoDia, FrenteAntesDaPrimeira) {
  std::vector<ItemDeFoto> itens{{"a.jpg", dia(2024, 1, 15)}, {"b costas.jpg", dia(2024, 1, 15)}};
  EXPECT_EQ(photo_of_day(itens, Dia{2024, 1, 15}), "a.jpg");
  itens.push_back({"c frente.jpg", dia(2024, 1, 15)});
  EXPECT_EQ(photo_of_day(itens, Dia{2024, 1, 15}), "c frente.jpg");
  EXPECT_EQ(photo_of_day(itens, Dia{2024, 1, 16}), std::nullopt);
}

// --- Listing a real folder -----------------------------------------------------------------

void definir_instante(const fs::path& p, std::int64_t segundos, long nanos = 0) {
  // utimensat takes the access time first and the modification time second; both are set alike,
  // and the nanoseconds are passed through so that order within one second can be tested.
  const timespec t[2] = {{static_cast<time_t>(segundos), nanos},
                         {static_cast<time_t>(segundos), nanos}};
  // ASSERT_EQ needs a function that returns void. A failure leaves this helper only; the calling
  // test goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

// The fields are taken as UTC, so the expected texts ending in +00:00 hold whatever time zone the
// machine is set to.
std::int64_t segundos_utc(int a, unsigned m, unsigned d, unsigned h, unsigned mi, unsigned s) {
  return segundos_desde_epoca(DataHora{{a, m, d}, h, mi, s, 0});
}

// Keeps the order it is given, so tests can compare the listing's order through it.
std::vector<std::string> nomes_das_fotos(const std::vector<Foto>& fotos) {
  std::vector<std::string> n;
  for (const auto& f : fotos) n.push_back(f.name);
  return n;
}

// The extension decides, in any case of letters. "._IMG_1.JPG" is listed though hidden, while
// ".jpg" is a name with no extension and "foto.jpg.icloud" ends in another one. Photos in
// subfolders stay out.
TEST(ListarFotos, SoPelaExtensaoENaPropriaPasta) {
  teste::PastaTemporaria tmp;
  const fs::path p = tmp.caminho();
  for (const char* n :
       {"a.JPG", "b.jpeg", "c.Png", "d.gif", "e.webp", "f.HEIC", "g.heif", "h.tif", "i.TIFF",
        "._IMG_1.JPG", ".jpg", "sem extensao", "foto.jpg.icloud", ".foto.jpg.icloud", "nota.pdf",
        "historico-quorlane.json", "contorno/dentro.jpg", "transcricoes/t.png"})
    escrever_arquivo(p / n, "x");
  fs::create_directories(p / "pasta.png");  // the name alone decides
  auto nomes = nomes_das_fotos(listar_fotos_da_pasta(p));
  // The files' times are not set here and a folder is read in no fixed order, so the names are
  // sorted before comparing.
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes,
            (std::vector<std::string>{"._IMG_1.JPG", "a.JPG", "b.jpeg", "c.Png", "d.gif", "e.webp",
                                      "f.HEIC", "g.heif", "h.tif", "i.TIFF", "pasta.png"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(listar_fotos_da_pasta(p / "nada").empty());
}

// Newest first, compared down to the nanosecond: the two files of the same second are told apart
// by 100 against 999999999 ns, although both show the same text, which has no fraction.
TEST(ListarFotos, HoraEmUtcSemFracaoEOrdemPelaPrecisaoInteira) {
  teste::PastaTemporaria tmp;
  const fs::path p = tmp.caminho();
  escrever_arquivo(p / "antiga.jpg", "12345");
  escrever_arquivo(p / "mesmo segundo, antes.jpg", "");
  escrever_arquivo(p / "mesmo segundo, depois.jpg", "");
  escrever_arquivo(p / "1969.png", "");
  const std::int64_t t = segundos_utc(2024, 1, 15, 13, 5, 9);
  definir_instante(p / "antiga.jpg", segundos_utc(2023, 6, 1, 0, 0, 0));
  definir_instante(p / "mesmo segundo, antes.jpg", t, 100);
  definir_instante(p / "mesmo segundo, depois.jpg", t, 999999999);
  // The nanoseconds count forward from the second, so half a second before the epoch is -1 s plus
  // 500000000 ns.
  definir_instante(p / "1969.png", -1, 500000000);  // 1969-12-31T23:59:59.5Z

  const auto fotos = listar_fotos_da_pasta(p);
  EXPECT_EQ(nomes_das_fotos(fotos),
            (std::vector<std::string>{"mesmo segundo, depois.jpg", "mesmo segundo, antes.jpg",
                                      "antiga.jpg", "1969.png"}));
  EXPECT_EQ(fotos[0].modified, "2024-01-15T13:05:09+00:00");
  EXPECT_EQ(fotos[1].modified, "2024-01-15T13:05:09+00:00");
  // A time before 1970 gives no text, but the photo stays in the list, in last place.
  EXPECT_EQ(fotos[3].modified, std::nullopt);
  EXPECT_EQ(fotos[2].sizeBytes, 5u);
  EXPECT_EQ(fotos[2].path, p / "antiga.jpg");

  // One photo with a time and one without cover both forms of "modified". The paths go through
  // texto_json because the temporary folder's name is not known beforehand.
  auto resposta = responder_fotos({fotos[2], fotos[3]});
  ASSERT_TRUE(resposta);
  EXPECT_EQ(
      escrever_compacto(*resposta),
      "[{\"path\":" + texto_json((p / "antiga.jpg").string()) +
          ",\"name\":\"antiga.jpg\",\"modified\":\"2023-06-01T00:00:00+00:00\",\"sizeBytes\":5},"
          "{\"path\":" +
          texto_json((p / "1969.png").string()) +
          ",\"name\":\"1969.png\",\"modified\":null,\"sizeBytes\":0}]");
}

// The sort by time must be stable: photos with equal times stay as the folder listing gave them,
// and are not put in order of name.
TEST(ListarFotos, HorasIguaisMantemAOrdemDaListagem) {
  teste::PastaTemporaria tmp;
  const fs::path p = tmp.caminho();
  for (const char* n : {"k.jpg", "b.jpg", "x.jpg", "a.jpg", "m.jpg"}) {
    escrever_arquivo(p / n, "");
    definir_instante(p / n, 1700000000);
  }
  // The expected order is read from the folder itself, since the file system decides it.
  std::vector<std::string> listagem;
  for (const auto& e : listar_entradas_da_pasta(p)) listagem.push_back(e.nome);
  EXPECT_EQ(nomes_das_fotos(listar_fotos_da_pasta(p)), listagem);
}

// A photo that may be another patient's is not listed; the reply says, after
// the photos and by name, which reason holds for each and where its other
// name lies, with no path to show it by.
TEST(ListarFotos, FotoQuePodeSerDeOutroPacienteDizPorQue) {
  teste::PastaTemporaria tmp;
  const fs::path ana = tmp.caminho() / "Ana", bia = tmp.caminho() / "Bia";
  escrever_arquivo(ana / "dela.jpg", "a");
  escrever_arquivo(bia / "da bia.jpg", "b");
  // A hard link gives one file two names of equal standing, so each folder's reading must refuse
  // its own name. The symbolic link below is refused for being a link, with another text.
  fs::create_hard_link(bia / "da bia.jpg", ana / "b ligada.jpg");
  fs::create_symlink(bia / "da bia.jpg", ana / "a atalho.png");
  const FotosDaPasta lidas = ler_fotos_da_pasta(ana);
  EXPECT_EQ(nomes_das_fotos(lidas.fotos), std::vector<std::string>{"dela.jpg"});
  ASSERT_EQ(lidas.recusadas.size(), 2u);
  const std::string atalho = texto_de_arquivo_ligado(ana / "a atalho.png");
  const std::string ligada = texto_de_arquivo_com_outro_nome(ana / "b ligada.jpg", bia / "da bia.jpg");
  EXPECT_EQ(lidas.recusadas[0].nome, "a atalho.png");
  EXPECT_EQ(lidas.recusadas[0].motivo, atalho);
  EXPECT_EQ(lidas.recusadas[1].nome, "b ligada.jpg");
  EXPECT_EQ(lidas.recusadas[1].motivo, ligada);
  // The plain listing leaves out the same photos but has no place for the reasons.
  EXPECT_EQ(listar_fotos_da_pasta(ana).size(), 1u);

  auto resposta = responder_fotos(lidas.fotos, lidas.recusadas);
  ASSERT_TRUE(resposta);
  // One photo and two refusals share one array; a refusal is told by its "problem" member.
  ASSERT_EQ(resposta->elementos().size(), 3u);
  EXPECT_EQ(escrever_compacto(resposta->elementos()[1]),
            R"({"name":"a atalho.png","problem":)" + texto_json(atalho) + "}");
  EXPECT_EQ(escrever_compacto(resposta->elementos()[2]),
            R"({"name":"b ligada.jpg","problem":)" + texto_json(ligada) + "}");
  // Bia's list says the same of her name of it.
  const FotosDaPasta dela = ler_fotos_da_pasta(bia);
  EXPECT_TRUE(dela.fotos.empty());
  ASSERT_EQ(dela.recusadas.size(), 1u);
  // Same text with the two paths swapped: the folder's own name comes first, then where the other
  // one lies.
  EXPECT_EQ(dela.recusadas[0].motivo, texto_de_arquivo_com_outro_nome(bia / "da bia.jpg", ana / "b ligada.jpg"));
}

// A photo that is a link leading nowhere now (to a drive not plugged in,
// to a file moved away) is said too, with where it leads and that it cannot
// be reached; a link of another name than a photo's is no photo.
TEST(ListarFotos, FotoQueEAtalhoParaNadaDizPorQue) {
  teste::PastaTemporaria tmp;
  const fs::path ana = tmp.caminho() / "Ana", disco = tmp.caminho() / "disco-desconectado";
  escrever_arquivo(ana / "dela.jpg", "a");
  // The folder "disco-desconectado" is never created, so both links lead nowhere. Only the one
  // with a photo's extension is refused aloud; "notas.txt" appears in neither list.
  fs::create_symlink(disco / "frente.jpg", ana / "frente 2025-03-01.jpg");
  fs::create_symlink(disco / "notas.txt", ana / "notas.txt");
  const FotosDaPasta lidas = ler_fotos_da_pasta(ana);
  EXPECT_EQ(nomes_das_fotos(lidas.fotos), std::vector<std::string>{"dela.jpg"});
  ASSERT_EQ(lidas.recusadas.size(), 1u);
  EXPECT_EQ(lidas.recusadas[0].nome, "frente 2025-03-01.jpg");
  EXPECT_EQ(lidas.recusadas[0].motivo,
            "o arquivo " + (ana / "frente 2025-03-01.jpg").string() + " é um atalho (link simbólico) para " +
                (disco / "frente.jpg").string() +
                ", que não está acessível agora (arquivo ou pasta inexistente; um disco desconectado?); por "
                "segurança, ele não é lido nem gravado. Para usá-lo, ponha no lugar do atalho uma cópia do arquivo "
                "certo");
}

// A file name that is not text is left out; the others stay.
TEST(ListarFotos, NomeQueNaoETextoFicaDeFora) {
  teste::PastaTemporaria tmp;
  // The byte 0xFF occurs nowhere in UTF-8, and 0xE9 would need two more bytes after it where a dot
  // follows here.
  escrever_arquivo(tmp.caminho() / "\xff foto.jpg", "");
  escrever_arquivo(tmp.caminho() / "foto \xe9.png", "");
  escrever_arquivo(tmp.caminho() / "foto.jpg", "");
  const auto fotos = listar_fotos_da_pasta(tmp.caminho());
  ASSERT_EQ(fotos.size(), 1u);
  EXPECT_EQ(fotos[0].name, "foto.jpg");
  EXPECT_TRUE(responder_fotos(fotos));
}

// A folder whose own path is not text still cannot be answered.
TEST(ListarFotos, PastaQueNaoETexto) {
  teste::PastaTemporaria tmp;
  escrever_arquivo(tmp.caminho() / "Jos\xe9" / "foto.jpg", "");
  const auto fotos = listar_fotos_da_pasta(tmp.caminho() / "Jos\xe9");
  ASSERT_EQ(fotos.size(), 1u);
  // The file's own name is text, so it is listed; the failure comes only when its full path, with
  // the folder's bad byte, has to be written as JSON.
  EXPECT_EQ(responder_fotos(fotos).error(), "path contains invalid UTF-8 characters");
  // Grouping needs only names and days and so still works; it is the sessions' reply that fails,
  // with the same error.
  const auto sessoes = group_photo_sessions(itens_das_fotos(fotos));
  EXPECT_EQ(responder_sessoes_de_fotos(sessoes, fotos).error(),
            "path contains invalid UTF-8 characters");
}

// The fallback day is cut from the "modified" text, so these paths need not exist. At UTC-3 the
// first photo's time would be 22:30 on 9 March, yet 10 March is expected. Without a time there is
// no fallback.
TEST(ItensDasFotos, DiaDeRecursoEODiaUtc) {
  // 01:30 UTC is still the day before in Brazil: the UTC day counts.
  Foto f{"/p/IMG_20240115.jpg", "IMG_20240115.jpg", "2024-03-10T01:30:00+00:00", 0, {}};
  Foto antiga{"/p/velha.jpg", "velha.jpg", std::nullopt, 0, {}};
  const auto itens = itens_das_fotos({f, antiga});
  EXPECT_EQ(itens[0].fallback, Dia(2024, 3, 10));
  EXPECT_EQ(itens[1].fallback, std::nullopt);
}

}  // namespace
}  // namespace quorlane
