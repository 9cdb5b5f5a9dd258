// HEIC photos through the external converters: a real one (heif-enc makes
// the photo, heif-convert converts it) and stand-ins on a private PATH that
// fail, hang or succeed, to see the order, the time-out and the tried list.
#include "app/llm/photo_conversion.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "app/llm/report_photos.hpp"
#include "platform/process/process.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/test_images.hpp"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using teste::CaminhoDeBusca;
using teste::escrever_arquivo;
using teste::escrever_programa;
using teste::ler_arquivo;

// The expected refusal, word for word, with just the file name put in front and no folder path.
// The test where converters ran and failed appends " (tentei: ...)" to it, so this text has to end
// where that list would begin.
std::string mensagem(const std::string& nome) {
  return nome +
         " está em HEIC, o formato de foto do iPhone, e este computador não tem com que abrir. No "
         "iPhone, Ajustes → "
         "Câmera → Formatos → \"Mais compatível\" faz as próximas fotos saírem em JPEG; para as "
         "que já existem, o "
         "gerenciador de pacotes tem o \"libheif-examples\" (heif-convert), o ImageMagick e o "
         "ffmpeg, que ensinam "
         "este computador a abrir o formato. Enviar a foto como JPEG também resolve.";
}

// End to end with the real tools: PNG to HEIC, HEIC to JPEG, then the JPEG through preparar_foto
// as the application would send it. It fails rather than skips where heif-enc is not installed.
TEST(ConverterFotoHeic, FotoHeicDeVerdade) {
  teste::PastaTemporaria pasta;
  const auto png = pasta.caminho() / "foto.png";
  escrever_arquivo(png,
                   teste::bytes_da_imagem(teste::imagem_de_cor(64, 48, {30, 160, 90}), ".png"));
  // The space, the apostrophe, the accent and the upper-case extension would each expose a path
  // that was split or quoted on its way to a converter.
  const auto heic = pasta.caminho() / "IMG 0001 d'água.HEIC";
  // The photo has to be made before CaminhoDeBusca takes over the search path below, since
  // heif-enc is not in that private folder.
  auto feito = executar_programa({"heif-enc", "-o", heic.string(), png.string()}, 60s);
  ASSERT_TRUE(feito && feito->status == 0) << "heif-enc (libheif-examples) made no photo";
  ASSERT_GT(std::filesystem::file_size(heic), 0u);

  const auto programas = pasta.caminho() / "bin";
  std::filesystem::create_directories(programas);
  // With this one link in the folder, a success can come from heif-convert and from no other
  // converter installed on the machine.
  std::filesystem::create_symlink("/usr/bin/heif-convert", programas / "heif-convert");
  const CaminhoDeBusca caminho(programas);
  auto jpeg = converter_foto_heic(heic, ReportFileType::Heic);
  ASSERT_TRUE(jpeg) << jpeg.error();
  ASSERT_TRUE(jpeg->starts_with("\xFF\xD8\xFF"));
  auto preparada = preparar_foto(*jpeg);
  ASSERT_TRUE(preparada) << preparada.error();
  // 64 × 48 is far below the 2000-pixel limit of preparar_foto, so the size must come through both
  // steps unchanged.
  const auto imagem = teste::abrir_jpeg(*preparada);
  EXPECT_EQ(imagem.width(), 64);
  EXPECT_EQ(imagem.height(), 48);
}

TEST(ConverterFotoHeic, SemNenhumConversorNaoHaListaDeTentados) {
  teste::PastaTemporaria pasta;
  const auto heic = pasta.caminho() / "IMG_7.heic";
  escrever_arquivo(heic, "nao e heic");
  // Nothing creates this folder, so no converter can be found. The error must then be the bare
  // message, without an empty "(tentei: )" at its end.
  const CaminhoDeBusca caminho(pasta.caminho() / "vazia");
  auto r = converter_foto_heic(heic, ReportFileType::Heic);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), mensagem("IMG_7.heic"));
}

TEST(ConverterFotoHeic, ConversorTravadoEMortoEOsOutrosTentadosEmOrdem) {
  teste::PastaTemporaria pasta;
  const auto programas = pasta.caminho() / "bin";
  const auto registro = pasta.caminho() / "registro";
  // heif-convert hangs; magick fails; convert is missing; ffmpeg ends well
  // but leaves an empty file. Each records its arguments.
  escrever_programa(programas / "heif-convert", "echo $$ > '" + (pasta.caminho() / "pid").string() +
                                                    "'\nprintf '%s|' heif-convert \"$@\" >> '" +
                                                    registro.string() + "'\nexec /bin/sleep 30");
  // Records its arguments and fails at once, leaving no target file, so the search has to move on.
  escrever_programa(programas / "magick",
                    "printf '%s|' magick \"$@\" >> '" + registro.string() + "'\nexit 1");
  // For ffmpeg the arguments are -y, -i, source and target, so $4 is the target. An exit status of
  // 0 with an empty file must still count as a failure.
  escrever_programa(programas / "ffmpeg", "printf '%s|' ffmpeg \"$@\" >> '" + registro.string() +
                                              "'\n: > \"$4\"\nexit 0");
  const auto heic = pasta.caminho() / "fotos" / "laudo d'água.heic";
  escrever_arquivo(heic, "heic");

  const CaminhoDeBusca caminho(programas);
  const auto inicio = std::chrono::steady_clock::now();
  auto r = converter_foto_heic(heic, ReportFileType::Heic, 300ms);
  // The bound sits well under the 30 seconds of the sleep, so passing it shows that the 300 ms
  // limit cut the hung converter short.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), mensagem("laudo d'água.heic") + " (tentei: heif-convert, magick, ffmpeg)");

  // The hung converter is gone, not left running.
  const std::string pid = ler_arquivo(pasta.caminho() / "pid");
  // The script writes $$ and then replaces itself through exec, so this number is also that of the
  // sleep. An empty file would make the check below meaningless.
  ASSERT_FALSE(pid.empty());
  EXPECT_FALSE(teste::processo_rodando(pid.substr(0, pid.find('\n'))));

  // Every converter got the same source and target, each as one argument; the
  // target was in a private folder that is gone now.
  std::vector<std::string> argumentos;
  // The scripts end each argument with '|', so cutting up to the next bar gives back the arguments
  // exactly, spaces and apostrophe included.
  for (std::string r = ler_arquivo(registro); !r.empty();) {
    argumentos.push_back(r.substr(0, r.find('|')));
    r.erase(0, r.find('|') + 1);
  }
  // Three from heif-convert, three from magick and five from ffmpeg.
  ASSERT_EQ(argumentos.size(), 11u);
  const std::string alvo = argumentos[2];
  EXPECT_EQ(argumentos,
            (std::vector<std::string>{"heif-convert", heic.string(), alvo, "magick", heic.string(),
                                      alvo, "ffmpeg", "-y", "-i", heic.string(), alvo}));
  // The name is built from this process's id and the source's stem, with .jpg in place of .heic.
  EXPECT_EQ(std::filesystem::path(alvo).filename(),
            "quorlane-heic-" + std::to_string(::getpid()) + "-laudo d'água.jpg");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(alvo).parent_path()));
}

TEST(ConverterFotoHeic, PrimeiroQueDeixaUmArquivoGanha) {
  teste::PastaTemporaria pasta;
  const auto programas = pasta.caminho() / "bin";
  const auto registro = pasta.caminho() / "registro";
  escrever_programa(programas / "heif-convert", "printf x >> '" + registro.string() + "'\nexit 2");
  // Succeeds only if the source path it was given leads to a file, which is what proves the
  // relative path below was resolved. Its output is not a real JPEG: the conversion hands back the
  // bytes as they are.
  escrever_programa(programas / "magick", "printf y >> '" + registro.string() +
                                              "'\n[ -f \"$1\" ] && printf 'JPEG!' > \"$2\"");
  escrever_programa(programas / "ffmpeg", "printf z >> '" + registro.string() + "'\nexit 0");
  const auto avif = pasta.caminho() / "foto.avif";
  escrever_arquivo(avif, "avif");
  // A relative source still reaches the converters, which run elsewhere.
  const auto antes = std::filesystem::current_path();
  std::filesystem::current_path(pasta.caminho());
  const CaminhoDeBusca caminho(programas);
  auto r = converter_foto_heic("foto.avif", ReportFileType::Avif);
  // Put back before the assertions, because a failing ASSERT leaves the test at once and later
  // tests would start in a temporary folder.
  std::filesystem::current_path(antes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "JPEG!");
  EXPECT_EQ(ler_arquivo(registro), "xy");  // ffmpeg never ran
}

}  // namespace
}  // namespace quorlane
